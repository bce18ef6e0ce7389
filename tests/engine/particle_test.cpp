// Particle effects: the playing flag the renderer and the game read.
#include <gtest/gtest.h>

#include "engine/sim/particles.h"
#include "tests/support/world_fixture.h"

using engine::ParticleSystem;
using testing_support::WorldTest;

namespace {

class ParticleTest : public WorldTest {
protected:
    ParticleSystem* effect(const char* name, bool playOnAwake = false) {
        GameObject* o = world->createObject(name);
        o->setActive(false);
        auto* p = o->addComponent<ParticleSystem>();
        p->playOnAwake = playOnAwake;
        p->duration = 0.5f;
        p->played.add([this] { ++heard; });
        return p;
    }
    using GameObject = engine::GameObject;
    int heard = 0;
};

TEST_F(ParticleTest, BurstPlaysForItsDurationInScaledTime) {
    ParticleSystem* p = effect("punch_VFX");
    p->play();
    EXPECT_FALSE(p->isPlaying()) << "an inactive effect does not play";
    p->gameObject().setActive(true);
    p->play();
    EXPECT_TRUE(p->isPlaying());
    seconds(0.25);
    world->time().timeScale = 0.0f;
    seconds(1.0);
    EXPECT_TRUE(p->isPlaying()) << "paused game, paused effect";
    EXPECT_NEAR(p->elapsed(), 0.25f, 1e-4f);
    world->time().timeScale = 1.0f;
    seconds(0.2);
    EXPECT_TRUE(p->isPlaying());
    seconds(0.1);
    EXPECT_FALSE(p->isPlaying());

    p->loop = true;
    p->play();
    seconds(3.0);
    EXPECT_TRUE(p->isPlaying());
    p->stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->playCount(), 2);
    EXPECT_EQ(heard, 2);
}

TEST_F(ParticleTest, PlayOnAwakeFiresOnEachActivationAndDeactivationStops) {
    ParticleSystem* p = effect("combo", true);
    p->gameObject().setActive(true);
    EXPECT_TRUE(p->isPlaying());
    seconds(0.3);
    p->play();  // played again while still playing: the burst starts over
    EXPECT_FLOAT_EQ(p->elapsed(), 0.0f);
    p->gameObject().setActive(false);
    EXPECT_FALSE(p->isPlaying());
    p->gameObject().setActive(true);
    EXPECT_EQ(p->playCount(), 3);
    EXPECT_EQ(heard, 3);
}

}  // namespace
