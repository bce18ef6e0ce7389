/*
 * Runs the roster screen from stored preferences, where a price of 0 means the wrestler is owned.
 * Selecting a tile only changes Counter, the highlight and the preview; update() then works out
 * the labels, lock plate and buttons from Counter and the stored price each frame. Buying and
 * rewards therefore just write the price key, and the screen follows on the next update.
 * Confirming stores the selection, and choosing a mode starts a timed load of the next scene.
 */
#include "game/menus/CharacterSelection.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/audio.h"
#include "game/common/objects.h"
#include "game/services/AdsManager.h"
#include "game/services/GameAnalytics.h"
#include "game/services/RemoteSwitches.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"

namespace game {

engine::WorldLocal<engine::Ref<CharacterSelection>> CharacterSelection::instance;

namespace {

bool valid(int index) { return index >= 0 && index < CharacterSelection::kRoster; }

void enableSource(engine::GameObject* o, bool on) {
    if (auto* source = componentOf<engine::AudioSource>(o)) source->setEnabled(on);
}

void setSprite(engine::GameObject* o, const std::string& sprite) {
    if (auto* image = componentOf<engine::Image>(o)) image->sprite = sprite;
}

// Passes null through, so calls can be nested down a hierarchy: childOf(childOf(plate, 0), 0) ends
// in null when either level is absent. Only the upper bound is checked, so the index must not be
// negative.
engine::GameObject* childOf(engine::GameObject* o, int index) {
    if (!o || index >= o->transform().childCount()) return nullptr;
    return &o->transform().child(index)->gameObject();
}

}  // namespace

// The delayed calls in this class name their targets by string ("Wait", "LoadingFalse",
// "LoadSceneAfterModeSelection"), so an entry renamed here has to be renamed in its invoke() too.
const engine::OpTable& CharacterSelection::operations() const {
    static const engine::OpTable table{
        engine::op("Counter", &CharacterSelection::SelectCounter),
        engine::op("OnBuyChar", &CharacterSelection::OnBuyChar),
        engine::op("NotEnoughCashPanelBack", &CharacterSelection::NotEnoughCashPanelBack),
        engine::op("SwitchToModeSelection", &CharacterSelection::SwitchToModeSelection),
        engine::op("ManageModeSelectionGlow", &CharacterSelection::ManageModeSelectionGlow),
        engine::op("OnSelect", &CharacterSelection::OnSelect),
        engine::op("Back", &CharacterSelection::Back),
        engine::op("Unlock_Rewarded_Char", &CharacterSelection::Unlock_Rewarded_Char),
        engine::op("LoadingFalse", &CharacterSelection::LoadingFalse),
        engine::op("LoadSceneAfterModeSelection", &CharacterSelection::LoadSceneAfterModeSelection),
        engine::op("Wait", &CharacterSelection::Wait),
        engine::op("SelectedCharacter", &CharacterSelection::SelectedCharacter),
    };
    return table;
}

// An index without a price key costs 0, which callers take as owned.
int CharacterSelection::priceOf(int index) const {
    const auto key = keys::wrestlerPriceKey(index);
    return key ? read(prefs(), *key) : 0;
}

void CharacterSelection::onEnable() {
    instance = this;
    world().time().timeScale = 1.0f;
}

void CharacterSelection::start() {
    world().time().timeScale = 1.0f;
    Counter = 0;
    setActive(buy.get(), false);
    SelectedCharacter();
    for (const auto& plate : BuyButton) setActive(plate.get(), true);
    // Stored text other than exactly "On" disables the source.
    enableSource(music.get(), read(prefs(), keys::Music) == "On");
    enableSource(sound.get(), read(prefs(), keys::Sound) == "On");
    if (auto* c = _canvas.get()) c->renderMode = engine::RenderMode::Camera;
    // Plate 0 is left out of this loop because wrestler 0 is never for sale; update() turns that
    // plate off while Counter is 0.
    for (int i = 1; i < kRoster; ++i) setActive(BuyButton[static_cast<std::size_t>(i)].get(), priceOf(i) != 0);
}

void CharacterSelection::update() {
    if (auto* t = coin.get()) t->text = fmt::format(" {}", read(prefs(), keys::Coin));
    for (int i = 1; i < kRoster; ++i) {
        // Indices 1 to 9 must have a price key, as the result is used without a check. The
        // first-run table has no entry for wrestler 0, so wrestler 1 reads entry 0 and wrestler 9
        // reads entry 8.
        const auto key = *keys::wrestlerPriceKey(i);
        // An unset key shows the first-run price, though the lock reads it as owned.
        const int shown = prefs().all().contains(std::string(key.name))
                              ? read(prefs(), key)
                              : keys::WrestlerFirstRunPrices[static_cast<std::size_t>(i - 1)];
        if (auto* t = Characters[static_cast<std::size_t>(i)].get()) t->text = fmt::format(" {}", shown);
    }
    if (Counter == 0) {
        setActive(BuyButton[0].get(), false);
        setActive(buy.get(), false);
        setActive(nextButton.get(), true);
    } else if (valid(Counter)) {
        // Next and buy are opposites: a price of 500 shows the plate and buy and hides next, and
        // once the key reads 0 the three flip. Only the selected wrestler's plate is refreshed
        // here; the others stay as start() or an earlier selection left them.
        const bool locked = priceOf(Counter) != 0;
        setActive(nextButton.get(), !locked);
        setActive(BuyButton[static_cast<std::size_t>(Counter)].get(), locked);
        setActive(buy.get(), locked);
    }
}

// Puts the whole roster back to its unselected look before marking the chosen tile, so the
// previous selection need not be known and picking the same tile twice still ends highlighted. The
// sprites sit on three levels: the plate, its first child (the bar) and that bar's first child.
void CharacterSelection::SelectCounter(int number) {
    if (!valid(number)) return;  // a tile wired off the roster selects nothing
    Counter = number;
    for (const auto& glow : glow_Images) setActive(glow.get(), false);
    for (int i = 0; i < kRoster; ++i) {
        engine::GameObject* plate = BuyButton[static_cast<std::size_t>(i)].get();
        setSprite(plate, blueRender[static_cast<std::size_t>(i)]);
        engine::GameObject* bar = childOf(plate, 0);
        setSprite(bar, unSelectedBar);
        setSprite(childOf(bar, 0), unSelectedLoack);
    }
    setActive(glow_Images[static_cast<std::size_t>(number)].get(), true);
    engine::GameObject* plate = BuyButton[static_cast<std::size_t>(number)].get();
    setSprite(plate, yellowRender[static_cast<std::size_t>(number)]);
    engine::GameObject* bar = childOf(plate, 0);
    setSprite(bar, selectedBar);
    setSprite(childOf(bar, 0), selectedLoack);
    SelectedCharacter();
    world().transcript(fmt::format("wrestler on show: {}", Counter));
}

void CharacterSelection::SelectedCharacter() {
    for (const auto& preview : SelectedCh) setActive(preview.get(), false);
    if (valid(Counter)) setActive(SelectedCh[static_cast<std::size_t>(Counter)].get(), true);
    // Wait() reads Counter when it runs, not when it is scheduled. If wrestler 2 and then 5 are
    // picked within 0.45 s, the call scheduled for 2 already acts on 5.
    invoke("Wait", 0.45f);
}

void CharacterSelection::Wait() {
    if (!valid(Counter)) return;
    // The animator is looked up on the preview's first child, not on the preview object itself.
    if (auto* a = animatorOf(childOf(SelectedCh[static_cast<std::size_t>(Counter)].get(), 0))) a->setBool("Combo", true);
}

void CharacterSelection::OnBuyChar() {
    setActive(buy_Button.get(), false);
    if (Counter == 0) return;
    const auto key = keys::wrestlerPriceKey(Counter);
    const int price = priceOf(Counter);
    const int coins = read(prefs(), keys::Coin);
    // Having exactly the price is enough: 500 coins against a price of 500 leaves 0. The price is
    // read before its key is overwritten with 0, so the deduction and the transcript use the
    // amount paid.
    if (key && price != 0 && coins >= price) {
        write(prefs(), keys::Coin, coins - price);
        write(prefs(), *key, 0);
        world().transcript(fmt::format("bought wrestler {} for {} coins; {} left", Counter, price, coins - price));
        return;
    }
    // The canvas goes to Overlay while the panel is up; NotEnoughCashPanelBack() has to put it
    // back to Camera.
    if (auto* c = _canvas.get()) c->renderMode = engine::RenderMode::Overlay;
    setActive(NotEnoughCashPanel.get(), true);
    world().transcript(fmt::format("not enough coins for wrestler {}: {} of {}", Counter, coins, price));
}

void CharacterSelection::NotEnoughCashPanelBack() {
    setActive(NotEnoughCashPanel.get(), false);
    if (auto* c = _canvas.get()) c->renderMode = engine::RenderMode::Camera;
}

void CharacterSelection::SwitchToModeSelection() {
    // Stores the roster index itself, 0 to 9, which Fight::lineUp() later uses as the index into
    // its own Player models. The two lists must therefore keep the same order.
    write(prefs(), keys::PlayerID, Counter);
    setActive(loadingWithBigBanner.get(), true);
    invoke("LoadingFalse", 5.0f);
    analytics::CharacterButtonClick(world());
    world().transcript(fmt::format("wrestler chosen: {}", Counter));
}

void CharacterSelection::ManageModeSelectionGlow(int number) {
    // A number outside the list gives null, so it lights nothing, and remembering it in
    // prevGlowNum does no harm on the next call.
    const auto lit = [this](int i) -> engine::GameObject* {
        return i >= 0 && i < static_cast<int>(glow_Images_Mode.size()) ? glow_Images_Mode[static_cast<std::size_t>(i)].get()
                                                                         : nullptr;
    };
    // The old highlight goes off before the new one comes on, so choosing mode 1 twice leaves it
    // lit. prevGlowNum starts at 0, which makes the first call clear highlight 0; the value -1
    // would skip this step.
    if (prevGlowNum != -1) setActive(lit(prevGlowNum), false);
    setActive(lit(number), true);
    prevGlowNum = number;
    setActive(nextBtn.get(), true);
}

void CharacterSelection::OnSelect() {
    // The ad depends on both the remote switch and a live AdsManager. The scene change below is
    // scheduled either way.
    if (readRemoteSwitch(world(), switches::interstitial_modebtn))
        if (AdsManager* m = AdsManager::Instance.get()) m->ShowInterstialAds();
    setActive(loadingWithBigBanner2.get(), true);
    invoke("LoadSceneAfterModeSelection", 1.5f);
    analytics::ModeButtonClick(world());
}

void CharacterSelection::Back() { world().loadScene(scenes::MainMenu); }

// Unlocks the wrestler selected at the moment the reward arrives, leaving the coins alone. Without
// a price key for Counter nothing is written.
void CharacterSelection::Unlock_Rewarded_Char() {
    const auto key = keys::wrestlerPriceKey(Counter);
    if (!key) return;
    write(prefs(), *key, 0);
    world().transcript(fmt::format("wrestler {} unlocked by a reward", Counter));
}

void CharacterSelection::LoadingFalse() { setActive(loadingWithBigBanner.get(), false); }

void CharacterSelection::LoadSceneAfterModeSelection() { world().loadScene(scenes::LevelSelection); }

}  // namespace game
