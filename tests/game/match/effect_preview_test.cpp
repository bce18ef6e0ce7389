// The effect preview on its real scene: the label, stepping through the templates with the arrows
// and the keys (wrapping at both ends), a click on the backdrop or the space key playing the effect,
// and the instructions gone with a click on them.
#include <gtest/gtest.h>

#include "engine/sim/particles.h"
#include "game/match/GameManager.h"
#include "game/state/scenes.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

class EffectPreviewTest : public testing_support::WorldTest {
protected:
    EffectPreviewTest() {
        scenes::registerAll(*world);
        world->loadSceneNow(scenes::EffectPreview);
        frames(1);
        manager = world->find("GameManager")->getComponent<GameManager>();
    }
    std::string label() const { return world->find("text_fx_name")->getComponent<engine::Text>()->text; }
    void key(const char* name) {
        world->input().queueKey(name, true);
        frames(1);
        world->input().queueKey(name, false);
        frames(1);
    }
    void tap(engine::vec2 at) {
        world->input().queuePointer(engine::PointerPhase::Down, at);
        world->input().queuePointer(engine::PointerPhase::Up, at);
        frames(1);
    }
    int bursts() const { return static_cast<int>(world->findObjectsOfType<engine::ParticleSystem>().size()); }
    GameManager* manager = nullptr;
};

TEST_F(EffectPreviewTest, TheArrowsAndKeysStepThroughTheTemplatesAndWrapAtBothEnds) {
    ASSERT_EQ(manager->fx_prefabs.size(), 8u);
    EXPECT_EQ(label(), "[1] punch_VFX");
    key("left");
    EXPECT_EQ(label(), "[8] playerChange") << "back from the first is the last";
    key("x");
    EXPECT_EQ(label(), "[1] punch_VFX") << "on from the last is the first";
    key("right");
    EXPECT_EQ(label(), "[2] kick_VFX");
    key("z");
    EXPECT_EQ(label(), "[1] punch_VFX");
    // The arrows themselves, where the camera shows them; the arrow bounces.
    const engine::vec3 arrow = world->find("UI-arrow-right")->transform().position();
    const float halfHeight = 10.0f * std::tan(glm::radians(20.0f)), halfWidth = halfHeight * 16.0f / 9.0f;
    tap({(arrow.x / halfWidth * 0.5f + 0.5f) * 1280.0f, (arrow.y / halfHeight * 0.5f + 0.5f) * 720.0f});
    EXPECT_EQ(label(), "[2] kick_VFX");
    EXPECT_LT(world->find("UI-arrow-right")->transform().localScale().x, 1.0f);
}

TEST_F(EffectPreviewTest, ABackdropClickPlaysTheEffectThereSpacePlaysItInTheMiddle) {
    EXPECT_EQ(bursts(), 0);
    tap({960.0f, 360.0f});  // right of the middle, on the backdrop
    ASSERT_EQ(bursts(), 1);
    const engine::vec3 at = world->findObjectsOfType<engine::ParticleSystem>()[0]->transform().position();
    EXPECT_GT(at.x, 1.0f);
    EXPECT_NEAR(at.y, 0.0f, 0.05f);
    EXPECT_EQ(at.z, 0.0f);
    key("space");
    EXPECT_EQ(bursts(), 2);
    EXPECT_TRUE(transcriptHas("effect spawned: punch_VFX(Clone) at (0.00, 0.00, 0.00)"));
    seconds(1.0);
    EXPECT_EQ(bursts(), 0) << "a played copy clears itself";
}

TEST_F(EffectPreviewTest, AClickOnNothingDoesNothingAndOneOnTheInstructionsRemovesThem) {
    tap({5.0f, 5.0f});  // the very corner: outside the backdrop
    EXPECT_EQ(bursts(), 0);
    EXPECT_EQ(label(), "[1] punch_VFX");
    ASSERT_NE(world->find("Instructions"), nullptr);
    tap({640.0f, 607.0f});
    EXPECT_EQ(world->find("Instructions"), nullptr);
    EXPECT_EQ(bursts(), 0) << "the click was the instructions', not the backdrop's";
}

}  // namespace
}  // namespace game
