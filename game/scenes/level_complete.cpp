// The level-complete coin claim: a panel over the frozen game with the coin total and the coins
// the level earned, a claim button and a double-by-ad button, and the coins that fly into the
// total while the count runs.
#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "engine/sim/audio.h"
#include "engine/sim/tween.h"
#include "game/results/LevelCompletePolicies.h"
#include "game/results/RewardManagerScript.h"
#include "game/scenes/builders.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_kit.h"
#include "game/scenes/menu_parts.h"
#include "game/state/keys.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec2;
using engine::vec4;
using engine::World;

namespace {

// Coins a level earns, by its number (1-25); a harder level pays more.
std::vector<int> levelCoins() {
    // One entry more than there are levels, so a level number indexes the list directly. Entry 0
    // stays at 0 and stands for no level.
    std::vector<int> coins(keys::kLevelCount + 1, 0);
    // The pay rises by 20 a level from 100: level 1 gives 100, level 2 gives 120 and level 25
    // gives 100 + 20 * 24 = 580.
    for (int level = 1; level <= keys::kLevelCount; ++level) coins[static_cast<std::size_t>(level)] = 100 + 20 * (level - 1);
    return coins;
}

// Adds an Animator playing `controller` to `o` and returns it, so that the caller can hand it to
// the claim script. The claim panel and the coin flight share it.
engine::Animator* timing(GameObject* o, const char* controller) {
    auto* a = o->addComponent<engine::Animator>();
    a->applyRootMotion = false;
    a->unscaledTime = true;  // the game behind the panel is frozen
    a->setController(engine::AnimatorController::load(controller));
    return a;
}

}  // namespace

// Builds the panel from the top down and fills in the fields of its LevelCompletePolicies as the
// widgets come into being. The clicks reach that script by component and method name, given as
// strings, so a renamed method has to be renamed here too.
void buildLevelComplete(World& world) {
    // The level just won is the one the ladder last chose.
    const int level = std::clamp(read(world.prefs(), keys::ELevelNumber) + 1, 1, keys::kLevelCount);

    GameObject* canvas = menuCanvas(world, "Canvas");
    GameObject* panelObject = widget(world, canvas, "LevelCompletePanel", vec2(0.5f), {0.0f, 0.0f}, {720.0f, 520.0f});
    picture(panelObject, "menu_panel", kWhite, false);
    auto* claim = panelObject->addComponent<LevelCompletePolicies>();
    claim->animationcompletetime = timing(panelObject, "ClaimPanel");
    auto* pop = panelObject->addComponent<engine::TweenScale>();
    pop->from = {0.6f, 0.6f, 1.0f};
    pop->to = {1.0f, 1.0f, 1.0f};
    pop->duration = 0.5f;
    pop->ease = engine::Ease::EaseOut;
    // Like the animators, the half-second pop runs on unscaled time; on game time it would stay at
    // its small starting scale while the game is frozen.
    pop->ignoreTimeScale = true;

    label(widget(world, panelObject, "Heading", {0.5f, 1.0f}, {0.0f, -58.0f}, {680.0f, 64.0f}),
          fmt::format("LEVEL {} COMPLETE", level), 44, engine::TextAlign::MiddleCenter, kGold);

    // Makes one line of the panel and returns the text for its amount, empty until the script
    // writes to it. `name` serves twice, for that text and, with "Row" added, for the line itself.
    // `y` is measured from the panel's top edge, so it is negative.
    const auto row = [&](const char* name, const char* caption, float y, vec4 colour) {
        GameObject* r = widget(world, panelObject, std::string(name) + "Row", {0.5f, 1.0f}, {0.0f, y}, {560.0f, 70.0f});
        picture(r, "roster_tile", kWhite, false);
        label(widget(world, r, "Caption", {0.0f, 0.5f}, {110.0f, 0.0f}, {200.0f, 50.0f}), caption, 26,
              engine::TextAlign::MiddleLeft, kPale);
        // The icon and the amount both hang from the row's right edge: the icon covers 20 to 60
        // units in from it and the amount 72 to 272, which keeps a long number clear of the coin.
        GameObject* icon = widget(world, r, "CoinIcon", {1.0f, 0.5f}, {-40.0f, 0.0f}, {40.0f, 40.0f});
        picture(icon, "coin_icon", kWhite, false);
        label(group(world, icon, "Mark"), "$", 24, engine::TextAlign::MiddleCenter, {0.45f, 0.3f, 0.02f, 1.0f});
        return label(widget(world, r, name, {1.0f, 0.5f}, {-172.0f, 0.0f}, {200.0f, 56.0f}), "", 40,
                     engine::TextAlign::MiddleRight, colour);
    };
    // The rows are 70 high and their centres 90 apart, which leaves a gap of 20 between them.
    claim->earnedcoinstxt = row("earnedcoinstxt", "EARNED", -160.0f, kGold);
    claim->totalcoinstxt = row("totalcoinstxt", "TOTAL", -250.0f, kPale);

    GameObject* sound = menuClickSound(world);
    // With the sound setting off the source is disabled but the object stays, because the buttons
    // below still need it as the target of their click.
    if (read(world.prefs(), keys::Sound) != "On") sound->getComponent<engine::AudioSource>()->setEnabled(false);
    GameObject* claimButton = menuButton(world, panelObject, {"claimbtn", "CLAIM", {0.5f, 0.0f}, {-150.0f, 80.0f},
                                                              {250.0f, 70.0f}, "menu_button_green", 30},
                                         panelObject, "LevelCompletePolicies", "claim_btn_pressed", sound);
    claim->claimbtn = claimButton->getComponent<engine::Button>();
    // The button gets no action of its own here, since its click needs two calls on different
    // objects; both are added below.
    GameObject* doubleButton = menuButton(world, panelObject, {"doublecoinsbtn", "DOUBLE (AD)", {0.5f, 0.0f}, {150.0f, 80.0f},
                                                               {250.0f, 70.0f}},
                                          nullptr, nullptr, nullptr, sound);
    auto* doubleClick = doubleButton->getComponent<engine::Button>();
    auto* adEvents = doubleButton->addComponent<RewaredAdsEvents>();
    // The doubling hangs on the ad's own event, not on the click, so pressing the button does not
    // by itself call onrewardComplete.
    adEvents->onRewardedAdsDisplayed.add(panelObject, "LevelCompletePolicies", "onrewardComplete");
    // The panel's handler is registered ahead of the call that shows the ad; keep the two in this
    // order.
    doubleClick->onClick.add(panelObject, "LevelCompletePolicies", "reward_btn_pressed");
    doubleClick->onClick.add(doubleButton, "RewaredAdsEvents", "ShowRewaredAd");
    claim->doublecoinsbtn = doubleClick;

    // The coin flight: two coins by the total that come on and fade as its clip plays.
    GameObject* flight = widget(world, panelObject, "CoinsEffect", {0.5f, 1.0f}, {150.0f, -250.0f}, {200.0f, 80.0f});
    // The two coins are handed to this component by field, so a third coin would need a field of
    // its own as well as a longer loop.
    auto* images = flight->addComponent<Coin_Image_Event>();
    for (int i = 0; i < 2; ++i) {
        // The second coin sits 50 to the right of the first and 30 higher: (-60, 40), then (-10,
        // 70).
        GameObject* c = widget(world, flight, fmt::format("Coin_Img_{}", i + 1), {0.5f, 0.5f},
                               {-60.0f + 50.0f * static_cast<float>(i), 40.0f + 30.0f * static_cast<float>(i)}, {34.0f, 34.0f});
        picture(c, "coin_flight", kWhite, false);
        c->setActive(false);
        (i == 0 ? images->Coin_Img_1 : images->Coin_Img_2) = c;
    }
    claim->coinseffect = timing(flight, "CoinFlight");

    claim->coinsanimationSpeed = 0.02f;
    // The list is indexed by level number, and `level` was clamped to 1..kLevelCount above, so
    // current_level_no is a valid index into it.
    claim->levelpoints = levelCoins();
    // The script is given the names of the saved values, not the values themselves.
    claim->playerprefscoinsname = std::string(keys::Coin.name);
    claim->playerprefslevelname = std::string(keys::EUnlockLevel.name);
    claim->current_level_no = level;
    claim->total_levels = keys::kLevelCount;
}

}  // namespace game::scenes
