// The level screen: the Easy ladder's 25 tiles in a grid of five columns that scrolls by drag and
// by the mouse wheel, each locked tile under a dark lock, the first locked one offering its unlock
// for a rewarded ad; the play button shows once an open level is chosen.
#include <algorithm>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/audio.h"
#include "game/menus/Levels.h"
#include "game/results/RewardManagerScript.h"
#include "game/scenes/builders.h"
#include "game/scenes/kit.h"
#include "game/scenes/menu_kit.h"
#include "game/scenes/menu_parts.h"

namespace game::scenes {

using engine::GameObject;
using engine::vec2;
using engine::vec4;
using engine::World;

namespace {

// The column count drives the row count, the tile positions and the scroll positions alike. Five
// tiles and their four gaps take 5 * 150 + 4 * 22 = 838 units, which fits the window's 900; a
// sixth column would not.
constexpr int kColumns = 5;
constexpr float kTile = 150.0f;
constexpr float kGap = 22.0f;
constexpr vec2 kView{900.0f, 470.0f};
// The division is done in whole numbers and rounds up before it becomes a float, so a part-filled
// last row still counts: 25 levels give 29 / 5 = 5 rows, and 26 would give 6.
constexpr float kRows = (Levels::kLevels + kColumns - 1) / kColumns;
// There is a gap above the first row, below the last and between rows, hence one gap more than
// rows: 5 * 150 + 6 * 22 = 882.
constexpr float kContentHeight = kRows * kTile + (kRows + 1) * kGap;

// The tile's centre in the content, whose pivot is its top middle.
vec2 tileAt(int index) {
    // The index counts from 0, left to right and then down. Index 7 is column 2, row 1: x = (2 -
    // 2) * 172 = 0 and y = -(22 + 172 + 75) = -269. Index 0 lands at (-344, -97).
    const int col = index % kColumns, row = index / kColumns;
    return {(static_cast<float>(col) - (kColumns - 1) * 0.5f) * (kTile + kGap),
            -(kGap + static_cast<float>(row) * (kTile + kGap) + kTile * 0.5f)};
}

// The content position that shows tile `index`'s row near the top of the window.
float contentYFor(int index) {
    const float row = static_cast<float>(index / kColumns);
    // Row 1 gives 172 - 22 = 150 and row 2 gives 322, which leaves the row 44 units below the
    // window's top. Row 0 would give -22 and is held at 0; rows 3 and 4 are held at 882 - 470 =
    // 412, the furthest the content scrolls. The clamp needs content at least as tall as the
    // window, which two rows (366) would not be.
    return std::clamp(row * (kTile + kGap) - kGap, 0.0f, kContentHeight - kView.y);
}

}  // namespace

// Puts the screen's scripts on one object, then builds the widgets and stores them in the Levels
// fields. Those arrays are indexed from 0, while the level passed to SelectedLevel counts from 1.
void buildLevelSelection(World& world) {
    GameObject* screenObject = world.createObject("Levels");
    auto* screen = screenObject->addComponent<Levels>();
    // It shares the object with Levels, so the tiles' ad events can reach it through
    // `screenObject`.
    screenObject->addComponent<RewardManagerScript>();
    screen->_Music = menuMusic();
    GameObject* sound = menuClickSound(world);
    screen->sound = sound;

    GameObject* canvas = menuCanvas(world, "Canvas");
    screenTitle(world, canvas, "SELECT LEVEL");
    backButton(world, canvas, screenObject, "Levels", "Back", sound);
    screen->Coins_Text = coinBadge(world, canvas, "Coins_Text");

    // The mode headers: Easy is the only ladder that is played.
    const struct {
        const char* name;
        const char* text;
        vec4 colour;
        float x;
    } headers[] = {{"E", "EASY", {0.25f, 0.72f, 0.36f, 1.0f}, 0.0f},
                   {"M", "MEDIUM", {0.95f, 0.7f, 0.2f, 1.0f}, 0.0f},
                   {"H", "HARD", {0.9f, 0.3f, 0.25f, 1.0f}, 0.0f}};
    // The three headers have the same x and so lie on one spot. The first letter of the name picks
    // the field, and whatever is neither E nor M goes to H.
    for (const auto& h : headers) {
        GameObject* header = widget(world, canvas, h.name, {0.5f, 1.0f}, {h.x, -112.0f}, {220.0f, 40.0f});
        picture(header, "", h.colour, false);
        darkLabel(group(world, header, "Text"), h.text, 24, engine::TextAlign::MiddleCenter);
        (h.name[0] == 'E' ? screen->E : h.name[0] == 'M' ? screen->M : screen->H) = header;
    }

    // The scrolled window over the ladder.
    GameObject* easy = widget(world, canvas, "Easy", {0.5f, 0.5f}, {0.0f, -40.0f}, kView);
    picture(easy, "menu_frame");  // takes the drags that start between tiles
    // Clips the content to the window; without it the rows scrolled out would be drawn over the
    // rest of the screen.
    easy->addComponent<engine::RectMask>();
    auto* scroll = easy->addComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    screen->Easy = easy;
    // Anchor and pivot are both the top middle, so y = 0 shows the first row and a larger y moves
    // the content up. tileAt and contentYFor both count on this.
    GameObject* content = widget(world, easy, "content", {0.5f, 1.0f}, {0.0f, 0.0f}, {kView.x, kContentHeight}, {0.5f, 1.0f});
    scroll->content = content->getComponent<engine::RectTransform>();
    screen->content = content;
    for (const char* name : {"Medium", "Hard"}) {
        // These take the same rect as the Easy window, so switching ladders swaps them in place.
        GameObject* o = widget(world, canvas, name, {0.5f, 0.5f}, {0.0f, -40.0f}, kView);
        label(group(world, o, "Text"), "This ladder is locked", 28, engine::TextAlign::MiddleCenter, kPale);
        (name[0] == 'M' ? screen->Medium : screen->Hard) = o;
    }

    for (int i = 0; i < Levels::kLevels; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const int level = i + 1;
        // The glow is made before its tile so that the tile is drawn over it. Being 14 units
        // larger, it shows as a rim of 7 around the tile.
        GameObject* glow = widget(world, content, fmt::format("glowIcon{}", i), {0.5f, 1.0f}, tileAt(i), vec2(kTile + 14.0f));
        picture(glow, "glow", kWhite, false);
        glow->setActive(false);
        screen->glowIcon[at] = glow;

        GameObject* tile = widget(world, content, fmt::format("Level{}", level), {0.5f, 1.0f}, tileAt(i), vec2(kTile));
        picture(tile, "level_tile");
        auto* tileClick = tile->addComponent<engine::Button>();
        tileClick->onClick.add(sound, "ClickSound", "Click");
        tileClick->onClick.add(screenObject, "Levels", "SelectedLevel", level);
        // Number and Caption are children 0 and 1 of the tile, which makes the lock child 2.
        // Another child added ahead of the lock would shift that index.
        label(widget(world, tile, "Number", vec2(0.5f), {0.0f, 12.0f}, {kTile, 70.0f}), std::to_string(level), 56,
              engine::TextAlign::MiddleCenter, kPale);
        label(widget(world, tile, "Caption", {0.5f, 0.0f}, {0.0f, 24.0f}, {kTile, 26.0f}), "LEVEL", 18,
              engine::TextAlign::MiddleCenter, {0.75f, 0.85f, 1.0f, 1.0f});

        // Child 2: the lock, a dark cover with a padlock; its child 1 offers the rewarded unlock.
        GameObject* lock = widget(world, tile, "Lock", vec2(0.5f), vec2(0.0f), vec2(kTile));
        // The cover takes no touches, so a press on a locked tile still reaches the tile's own
        // button.
        picture(lock, "level_lock", {0.05f, 0.06f, 0.08f, 0.62f}, false);
        // The padlock comes first so that the unlock button after it is child 1 of the lock.
        GameObject* body = widget(world, lock, "Padlock", {1.0f, 1.0f}, {-26.0f, -34.0f}, {30.0f, 26.0f});
        picture(body, "lock_unselected", kWhite, false);
        padlock(world, body, {0.75f, 0.78f, 0.85f, 1.0f});
        GameObject* marker = button(world, lock, "RewardUnlock", "reward_marker", {0.5f, 0.0f}, {0.0f, 22.0f},
                                    {kTile - 16.0f, 32.0f}, "WATCH AD", 16);
        marker->addComponent<IdSetter>()->ID = 2;
        auto* events = marker->addComponent<RewaredAdsEvents>();
        events->onRewardedAdsDisplayed.add(screenObject, "RewardManagerScript", "OnEndRewardedAds");
        // GetId is registered before the call that shows the ad; keep that order.
        marker->getComponent<engine::Button>()->onClick.add(marker, "IdSetter", "GetId");
        marker->getComponent<engine::Button>()->onClick.add(marker, "RewaredAdsEvents", "ShowRewaredAd");
        marker->setActive(false);
        screen->levels_E[at] = tile;

        // A marker of no size whose y is the content position for this tile. It has the content's
        // anchor and pivot, so the value carries over as it is, and it hangs from the window, not
        // the content, so scrolling does not move it. For level 11, index 10, it is 322.
        GameObject* anchor = widget(world, easy, fmt::format("level_position{}", i), {0.5f, 1.0f}, {0.0f, contentYFor(i)},
                                    vec2(0.0f), {0.5f, 1.0f});
        screen->level_position[at] = anchor;
    }

    GameObject* play = menuButton(world, canvas, {"NextBtn", "PLAY", {1.0f, 0.0f}, {-150.0f, 56.0f}, {220.0f, 64.0f},
                                                  "menu_button_green", 28},
                                  screenObject, "Levels", "Play", sound);
    // Hidden only after its click is wired, so showing it later is enough to make it work.
    play->setActive(false);
    screen->NextBtn = play;
    label(widget(world, canvas, "Hint", {0.0f, 0.0f}, {330.0f, 56.0f}, {560.0f, 30.0f}),
          "Drag or turn the wheel to see every level", 18, engine::TextAlign::MiddleLeft, kDim);
}

}  // namespace game::scenes
