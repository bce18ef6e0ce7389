#pragma once
// The match's line-up keeper. When it becomes active it turns the chosen ladder level into the
// match's line-up (the kind of match, the opponents, and on six levels the wrestler the player
// must use), stores it for everything else in the match, and shows the fighters' portraits. It
// shows the touch controls, keeps the tag-team portraits and the waiting partners' badges up to
// date during the fight, and calls in the opponents' partner once the lead opponent is worn down
// on a tag-team level.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "engine/ui/ui.h"
#include "game/common/scene_types.h"

namespace game {

class LevelSelections : public engine::Component {
public:
    static inline engine::WorldLocal<engine::Ref<LevelSelections>> levelSelection_Instance;

    // Per ladder level (0-24): the kind of match and the wrestler the player must use there.
    struct LevelPlan {
        int players;                // 1 one-on-one, 2 tag team, 3 two-on-one
        std::optional<int> forced;  // the roster index forced on the player, if any
    };
    static LevelPlan planFor(int level);

    Controller singlePlayerAnimator, twoPlayerAnimator;
    ObjArray levels;
    ObjRef mobileController;       // the touch controls
    ObjRef mobileControllerDummy;  // and their placeholder
    ObjRef fade;
    engine::Ref<engine::Image> p1, p2, E1, E2, E2Frame;
    ObjRef _P1, _P2, _E1, _E2;
    engine::Ref<engine::Image> P1Fill, P2Fill, E1Fill, E2Fill;
    std::vector<std::string> playerImages;  // portrait per roster index
    std::vector<std::string> enemyImages;   // opponent portraits, named like the opponent keys
    bool enemyIsCalled = false;
    bool enableUpdate = false;

    ObjRef partnerCall;  // the partner-call button, offered on tag-team levels only
    // The line-up panel's words for the kind of match, and the second opponent's card that a
    // two-on-one shows beside the first (the tag-team portraits are for the tag team only).
    engine::Ref<engine::Text> matchKind;
    engine::Ref<engine::Image> twoOnOneE2;
    // The quick fight keeps the line-up already stored instead of drawing one.
    bool keepStoredLineUp = false;

    void onEnable() override;
    void start() override;
    void update() override;

private:
    std::uint64_t modeStamp_ = 0;  // the saved game's stamp tagTeam_ was read at (stamps start at 1)
    bool tagTeam_ = false;

public:

    void Scenario01();
    void Scenario02();
    void Scenario03();
    void TrueForUpdate();
    void EnableUpdate() { TrueForUpdate(); }

    const engine::OpTable& operations() const override;

private:
    void lineUp();
    void showPortraits();
    void tagHud();
    std::string drawOpponentOtherThan(const std::string& previous);
    bool keepOpponents(bool pair) const;
    void setPortrait(engine::Image* image, const std::string& sprite) const;
    std::string playerSprite(int rosterIndex) const;
    std::string enemySprite(const std::string& key) const;
};

}  // namespace game
