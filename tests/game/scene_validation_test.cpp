// Every name the scene data and the animation assets use must reach a named operation with a
// matching argument: button bindings, and every clip event on every body that plays the clip. And
// every clip's pose must be one the pose library of the scene's looks shows.
#include <gmock/gmock.h>

#include <map>
#include <set>

#include "engine/core/assets.h"
#include "engine/sim/animator.h"
#include "engine/sim/look.h"
#include "engine/sim/pose_asset.h"
#include "engine/ui/ui.h"
#include "game/assets/embedded.h"
#include "game/fight/ComboManager.h"
#include "game/menus/CombosSelection.h"
#include "game/fight/OnComboEnemy.h"
#include "game/state/scenes.h"
#include "tests/support/world_fixture.h"

namespace {

using testing_support::WorldTest;

// Whether some component of `o` has `operation` taking `type`.
bool reaches(const engine::GameObject& o, const std::string& operation, engine::ArgType type) {
    // A component that has the name but takes another type does not end the search; a later one
    // may still match. An Int argument is accepted by an operation taking Float, but not the other
    // way round.
    for (const auto& c : o.components()) {
        const engine::Op* op = c->operations().find(operation);
        if (!op) continue;
        if (op->type == type || (op->type == engine::ArgType::Float && type == engine::ArgType::Int)) return true;
    }
    return false;
}

// Both tests walk the world's build list and load each scene that is not empty, so a scene added
// to that list is checked without a change here. Names are resolved against the objects the loaded
// scene really holds.
class SceneValidation : public WorldTest {};

TEST_F(SceneValidation, EveryAssetLoadsAndEveryBindingAndClipEventResolves) {
    game::scenes::registerAll(*world);
    const auto assetNames = engine::AnimatorController::assetNames(engine::AssetCatalog::global());
    // Without this an empty catalogue would let the loops below pass without checking anything.
    ASSERT_FALSE(assetNames.empty());
    for (const auto& name : assetNames) EXPECT_NO_THROW(engine::AnimatorController::load(name)) << name;

    std::set<std::string> played;  // controllers some body of some scene plays
    for (const auto& sceneName : world->buildList()) {
        if (world->sceneIsEmpty(sceneName)) continue;
        world->loadSceneNow(sceneName);
        // One frame runs before the search, so objects are looked at after their first update and
        // not straight from the load.
        frames(1);

        for (auto* button : world->findObjectsOfType<engine::Button>(true))
            for (const engine::EventList* list : {&button->onClick, &button->onPress, &button->onRelease})
                for (const auto& binding : list->bindings())
                    EXPECT_EQ(binding.resolve().error, "") << sceneName << ": button " << button->name();

        // What each body may play: its own controller, and for combo fighters every combo and the
        // other exchanges' controllers the combo controller hands them.
        std::vector<game::Controller> comboControllers;
        // Gathered before the bodies are visited, because each combo fighter is then checked
        // against the whole list and not just against the combo it starts with.
        for (auto* cm : world->findObjectsOfType<game::ComboManager>(true)) {
            for (const auto& c : cm->comboPlayersAnimator) comboControllers.push_back(c);
            for (const auto& c : cm->comboEnemiesAnimator) comboControllers.push_back(c);
            for (const auto& c : {cm->winner, cm->loser, cm->hammerAttack, cm->hammerAttackRev, cm->chairTableAttack,
                                  cm->chairTableAttackRev, cm->HandTouch, cm->EntryAfterHandTouch, cm->idleState,
                                  cm->entry, cm->entryRev})
                comboControllers.push_back(c);
        }
        // The loadout hands its previews each combo's preview controllers.
        for (auto* loadout : world->findObjectsOfType<game::CombosSelection>(true))
            for (const auto* list : {&loadout->playerAnimator, &loadout->enemiesAnimator})
                for (const auto& c : *list)
                    if (c) played.insert(c->name());
        for (auto* animator : world->findObjectsOfType<engine::Animator>(true)) {
            // Starts with the body's own controller. Only a body with `OnComboEnemy` gets the
            // combo controllers added, so other animated objects need not answer the fight's clip
            // events.
            std::vector<game::Controller> plays{animator->controller()};
            if (animator->getComponent<game::OnComboEnemy>())
                plays.insert(plays.end(), comboControllers.begin(), comboControllers.end());
            for (const auto& controller : plays) {
                // A null controller ends the test before it is used below. This covers the combo
                // controllers as well, so once a scene has a combo fighter, an empty slot in its
                // `ComboManager` fails here, while empty preview entries of the loadout are
                // skipped.
                ASSERT_TRUE(controller) << sceneName << ": " << animator->name() << " plays nothing";
                played.insert(controller->name());
                // Each use pairs a clip with the function it raises and its argument type; a body
                // that plays the clip must have some component taking that call.
                for (const auto& use : controller->eventUses())
                    EXPECT_TRUE(reaches(animator->gameObject(), use.function, use.argumentType))
                        << sceneName << ": " << animator->name() << " plays " << controller->name() << ", whose clip "
                        << use.clip << " raises " << use.function << "(" << engine::argTypeName(use.argumentType)
                        << ") that nothing on it takes";
            }
        }
    }
    // The check in the other direction: an asset that no scene plays fails too. The loadout's
    // preview controllers count as played, although their events are not matched against a body
    // through that list.
    for (const auto& name : assetNames) EXPECT_TRUE(played.count(name)) << "no body plays the asset " << name;
}

TEST_F(SceneValidation, EveryPoseLibraryLoadsAndShowsEveryClipOfEveryAnimationAsset) {
    game::scenes::registerAll(*world);
    const auto libraries = engine::PoseLibrary::assetNames(engine::AssetCatalog::global());
    // With no libraries found, the loop below would have nothing to load and would pass.
    ASSERT_FALSE(libraries.empty());
    for (const auto& name : libraries) EXPECT_NO_THROW(engine::PoseLibrary::load(name)) << name;

    // The libraries the scenes' looks use.
    std::set<std::shared_ptr<const engine::PoseLibrary>> used;
    for (const auto& sceneName : world->buildList()) {
        if (world->sceneIsEmpty(sceneName)) continue;
        world->loadSceneNow(sceneName);
        frames(1);
        for (auto* look : world->findObjectsOfType<engine::Look>(true)) {
            // The set holds shared pointers, so a library used by many looks is checked once and
            // stays alive after the next scene replaces the looks that held it.
            if (look->poses) used.insert(look->poses);
            // A figure must have a pose library; looks of other kinds may go without one.
            if (look->kind == engine::LookKind::Figure) {
                EXPECT_TRUE(look->poses) << sceneName << ": the figure " << look->name() << " has no pose library";
            }
        }
    }
    // Guards the nested loops below, which would check nothing if no library had been gathered.
    ASSERT_FALSE(used.empty()) << "no look shows a clip";
    // Each library in use is held against the clips of all controllers, not just those played by
    // the looks that use it. A new clip therefore needs its pose in each of these libraries, even
    // if only one kind of body plays it.
    for (const auto& poses : used)
        for (const auto& name : engine::AnimatorController::assetNames(engine::AssetCatalog::global()))
            for (const auto& clip : engine::AnimatorController::load(name)->clips())
                EXPECT_TRUE(poses->findPose(clip.pose))
                    << poses->source() << " has no pose \"" << clip.pose << "\" for clip " << clip.name << " of " << name;
}

}  // namespace
