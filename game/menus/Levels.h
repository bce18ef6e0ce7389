#pragma once
// The level ladder: 25 tiles of Easy mode in a scrolled grid that opens at the player's progress.
// Open tiles can be chosen and played; the first locked tile offers a rewarded unlock.
#include <array>

#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "engine/ui/ui.h"

namespace game {

class Levels : public engine::Component {
public:
    static constexpr int kLevels = 25;
    static engine::WorldLocal<engine::Ref<Levels>> Instance;

    // Each tile's child 2 is its lock group; the lock group's child 1 is the rewarded-unlock marker.
    std::array<engine::Ref<engine::GameObject>, kLevels> levels_E;
    std::array<engine::Ref<engine::GameObject>, kLevels> glowIcon;
    int prevGowIcon = -1;
    std::array<engine::Ref<engine::GameObject>, kLevels> level_position;  // scroll anchors
    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::GameObject> E, Easy;
    engine::Ref<engine::GameObject> M, H, Medium, Hard;
    engine::Ref<engine::GameObject> NextBtn;
    engine::Ref<engine::Text> Coins_Text;
    engine::Prefab _Music;
    engine::Ref<engine::GameObject> mainSound;
    engine::Ref<engine::GameObject> sound;

    const engine::OpTable& operations() const override;
    void start() override;
    void onEnable() override;
    void update() override;

    void SelectedLevel(int levelNumber);
    void Play();
    void Back();
    void Unlock_Levels_Rewarded();
    void ChangeGlowIcon(int num);
    // What the screen does on entry, and again after a rewarded unlock.
    void Entry();

    // The lock group of tile `index` (0-based), or null.
    engine::GameObject* lockGroup(int index) const;
};

}  // namespace game
