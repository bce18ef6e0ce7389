/*
 * Drives the panel before a match, where the chosen wrestlers are lined up and one of three
 * entrances is picked, bought or unlocked. Counter holds the entrance on show, while the stored
 * Entry is the same choice counted from 1. A price of 0 means unlocked, so update() derives the
 * lock, buy and select buttons from the current price, and a purchase or reward only has to clear
 * it. LetsFight() ends the panel by activating allCutSceneManager.
 */
#include "game/menus/Fight.h"

#include <optional>

#include "engine/core/world.h"
#include "game/common/objects.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"

namespace game {

namespace {

// The price key of entrance `counter` (0 dance, 1 car, 2 run-in); the dance has none.
std::optional<IntKey> priceKeyOf(int counter) {
    if (counter == 1) return keys::DanceCar;
    if (counter == 2) return keys::PlayerRun;
    return std::nullopt;
}

}  // namespace

const engine::OpTable& Fight::operations() const {
    static const engine::OpTable table{{
                                           engine::op("BackToDoneFight", &Fight::BackToDoneFight),
                                           engine::op("CutSceneManager_Dance", &Fight::CutSceneManager_Dance),
                                           engine::op("CutSceneManager_CarDance", &Fight::CutSceneManager_CarDance),
                                           engine::op("CutSceneManager_Victory", &Fight::CutSceneManager_Victory),
                                           engine::op("DoneFight", &Fight::DoneFight),
                                           engine::op("LetsFight", &Fight::LetsFight),
                                           engine::op("Back", &Fight::Back),
                                           engine::op("BuyClick", &Fight::BuyClick),
                                           engine::op("OnRewardedCompleted", &Fight::OnRewardedCompleted),
                                           engine::op("SettingPrice", &Fight::SettingPrice),
                                       },
                                       &Component::operations()};
    return table;
}

void Fight::SettingPrice() {
    // start() calls this only while the marker reads 0. Any nonzero value keeps later visits from
    // overwriting the two prices again.
    write(prefs(), keys::SettingPriceCut, 2);
    write(prefs(), keys::DanceCar, 0);
    write(prefs(), keys::PlayerRun, 0);
}

void Fight::start() {
    // Matches the Counter of 0 set below, so a visit begins on the dance whatever was chosen last
    // time.
    write(prefs(), keys::Entry, 1);
    setActive(unlockReward.get(), false);
    if (read(prefs(), keys::SettingPriceCut) == 0) SettingPrice();
    if (read(prefs(), keys::DanceCar) == 0) setActive(lockForCar.get(), false);
    // Goes by the PlayerRun price despite the name lockForDance; update() pairs the same lock with
    // entrance 2.
    if (read(prefs(), keys::PlayerRun) == 0) setActive(lockForDance.get(), false);
    Counter = 0;
    setActive(camera.get(), true);
    lineUp();
    showPreview(-1);
    for (const ObjRef& o : {letFightUI, letsFightChar, cutSelection, player_Dance, car_Dance, victory_Dance})
        setActive(o.get(), false);
}

void Fight::lineUp() {
    // A two-on-one shows the player alone against both opponents (the panel would otherwise
    // stand nobody on its stage); any other kind keeps the scene's arrangement.
    const int kind = read(prefs(), keys::Players);
    // Kind 1 is the player against Enemy1, kind 2 adds SPlayer and Enemy2, and kind 3 adds Enemy2
    // alone.
    if (kind < 1 || kind > 3) return;
    const std::string lead = read(prefs(), keys::Enemy1);
    const std::string second = read(prefs(), keys::Enemy2);
    for (const ObjRef& ref : Enemy) {
        engine::GameObject* model = ref.get();
        if (!model) continue;
        // Hides each model first, so only those matched by name below remain from an earlier
        // arrangement. The stored names must equal the object names exactly. If both names are the
        // same in kind 2 or 3, the one model takes EP2 and then EP1, and ends on EP1.
        model->setActive(false);
        if (model->name() == lead) {
            takePose(model, EP2.get());
            model->setActive(true);
        }
        if (kind != 1 && model->name() == second) {
            takePose(model, EP1.get());
            model->setActive(true);
        }
    }
    for (const ObjRef& model : Player) setActive(model.get(), false);
    // Models are picked by roster index on this side, not by name, so the order of Player has to
    // follow the roster's.
    engine::GameObject* mine = at(Player, read(prefs(), keys::PlayerID));
    takePose(mine, PP2.get());
    setActive(mine, true);
    if (kind == 2) {
        engine::GameObject* partner = at(Player, read(prefs(), keys::SPlayer));
        takePose(partner, PP1.get());
        setActive(partner, true);
    }
}

// Shows one entrance's preview with its UI and hides the other two in the same pass. An index that
// matches none, such as the -1 used by start(), DoneFight() and LetsFight(), hides all three.
void Fight::showPreview(int entrance) {
    const std::array<std::pair<ObjRef, ObjRef>, 3> previews{
        {{playerDance, playerDanceUI}, {carDance, carDanceUI}, {victoryDance, victoryDanceUI}}};
    for (int k = 0; k < 3; ++k) {
        setActive(previews[static_cast<std::size_t>(k)].first.get(), k == entrance);
        setActive(previews[static_cast<std::size_t>(k)].second.get(), k == entrance);
    }
}

void Fight::BackToDoneFight() {
    for (const ObjRef& o : {camera, cutSelection, letsFightObj, player_Dance, car_Dance, victory_Dance})
        setActive(o.get(), true);
    for (const ObjRef& o : {letFightUI, letsFightChar, allCutSceneManager}) setActive(o.get(), false);
    showPreview(0);
}

void Fight::choose(int entrance) {
    Counter = entrance;
    // Entrances 0, 1 and 2 are stored as 1, 2 and 3.
    write(prefs(), keys::Entry, entrance + 1);
    showPreview(entrance);
}

// Swaps the entrance chooser for the fight view. BackToDoneFight() reverses the same set of
// objects, except for the camera, which both leave on.
void Fight::DoneFight() {
    for (const ObjRef& o : {camera, letFightUI, letsFightChar}) setActive(o.get(), true);
    for (const ObjRef& o : {letsFightObj, cutSelection, player_Dance, car_Dance, victory_Dance})
        setActive(o.get(), false);
    showPreview(-1);
}

void Fight::LetsFight() {
    showPreview(-1);
    for (const ObjRef& o : {camera, letFightUI, letsFightChar, cutSelection, player_Dance, car_Dance, victory_Dance})
        setActive(o.get(), false);
    // The entrance the player chose is the one that plays, and it stays stored.
    setActive(allCutSceneManager.get(), true);
    setActive(comboSelection.get(), false);
}

void Fight::Back() { world().loadScene(scenes::LevelSelection); }

void Fight::BuyClick() {
    const std::optional<IntKey> key = priceKeyOf(Counter);
    // The dance has no price key, so there is nothing to buy.
    if (!key) return;
    const int price = read(prefs(), *key);
    const int balance = read(prefs(), keys::Coin);
    // As for the wrestlers: the coins must cover the price, to the last coin.
    if (price <= 0 || balance < price) return;
    write(prefs(), keys::Coin, balance - price);
    write(prefs(), *key, 0);
}

void Fight::OnRewardedCompleted() {
    // Unlocks the entrance on show when the reward arrives and takes no coins; for the dance it
    // does nothing.
    if (const std::optional<IntKey> key = priceKeyOf(Counter)) write(prefs(), *key, 0);
}

void Fight::update() {
    if (engine::Text* shown = coin.get()) shown->text = " " + std::to_string(read(prefs(), keys::Coin));
    const std::optional<IntKey> key = priceKeyOf(Counter);
    // The dance counts as price 0, so it is selectable without a special case.
    const int price = key ? read(prefs(), *key) : 0;
    const bool locked = price != 0;
    setActive(BuyButton.get(), locked);
    setActive(unlockReward.get(), locked);
    setActive(SelectButton.get(), !locked);
    // Only the lock of the entrance on show is updated; the other keeps its state until its
    // entrance is selected.
    if (Counter == 1) setActive(lockForCar.get(), locked);
    if (Counter == 2) setActive(lockForDance.get(), locked);
    // Once nothing is locked the label keeps the last price written to it.
    if (locked)
        if (engine::Text* shown = buyCoin.get()) shown->text = " " + std::to_string(price);
}

}  // namespace game
