// Where the bodies meet in the combos, as the window draws them: each blow lands on the head or
// the body it is aimed at (on it, not inside it, not in the air beside it), the grab takes the
// body by its sides, and a lifted body lies on the hands that hold it up.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "app/view/scene_view.h"
#include "engine/sim/animator.h"
#include "tests/support/match_fixture.h"

using namespace app::view;
using engine::vec3;

namespace {

// Which part of the attacker meets which part of the receiver.
enum class Striker { LeftFist, RightFist, RightFoot, BothHands };
enum class Target { Head, Hips, ChestSides };

struct Contact {
    const char* what;
    float at;  // the attacker's combo clip, normalised
    Striker striker;
    Target target;
    float nearest, farthest;  // the distance between their landmarks that is touching
};

// A fist (about 5 cm round) on a head (12 cm round its centre); a boot, whose toe is 15 cm ahead
// of its middle, on the front of the hips (13 cm deep); hands round the sides of a chest.
constexpr Contact kContacts[] = {
    {"the jab lands on the head", 0.08f, Striker::LeftFist, Target::Head, 0.14f, 0.22f},
    {"the straight lands on the head", 0.24f, Striker::RightFist, Target::Head, 0.14f, 0.22f},
    {"the hook lands on the head", 0.42f, Striker::RightFist, Target::Head, 0.14f, 0.22f},
    {"the kick lands on the stomach", 0.58f, Striker::RightFoot, Target::Hips, 0.3f, 0.42f},
    {"the grab takes the chest by its sides", 0.75f, Striker::BothHands, Target::ChestSides, 0.15f, 0.3f},
};

struct Measured {
    float distance = -1.0f;
    double time = 0.0;
};

class ComboContact : public testing_support::MatchTest, public testing::WithParamInterface<int> {
protected:
    static const Body* bodyOf(const SceneFrame& f, const char* name) {
        for (std::size_t i = 0; i < f.fighters.size(); ++i)
            if (f.fighters[i] == name) return &f.bodies[i];
        return nullptr;
    }
    static float distance(const Landmarks& a, const Landmarks& r, const Contact& c) {
        const vec3 target = c.target == Target::Head ? r.head : c.target == Target::Hips ? r.pelvis : r.chest;
        switch (c.striker) {
            case Striker::LeftFist: return glm::length(a.handL - target);
            case Striker::RightFist: return glm::length(a.handR - target);
            case Striker::RightFoot: return glm::length(a.footR - target);
            case Striker::BothHands: return std::max(glm::length(a.handL - target), glm::length(a.handR - target));
        }
        return -1.0f;
    }
};

TEST_P(ComboContact, EveryBlowLandsAndTheLiftedBodyLiesOnTheHands) {
    const int combo = GetParam();
    opponentFights = false;
    loadMatch();
    // Every slot of the loadout plays this combo.
    game::ComboManager& c = cm();
    for (auto& a : c.playerCombos_Animator) a = c.comboPlayersAnimator.at(static_cast<std::size_t>(combo - 1));
    for (auto& a : c.enemiesCombos_Animator) a = c.comboEnemiesAnimator.at(static_cast<std::size_t>(combo - 1));
    ASSERT_TRUE(world->click("playerComboButton").empty());

    const std::string attackState = fmt::format("Combo{}", combo);
    std::vector<Measured> measured(std::size(kContacts));
    std::optional<float> spacing;
    float previous = -1.0f;
    int held = 0;
    for (int frame = 0; frame < 60 * 6 && previous < 1.0f; ++frame) {
        frames(1);
        engine::GameObject* attacker = world->find("ComboPlayer0");
        engine::GameObject* receiver = world->find("ComboEnemyE1");
        if (!attacker || !receiver || !attacker->activeInHierarchy()) continue;
        auto* animator = attacker->getComponent<engine::Animator>();
        const engine::AnimState* state = animator->currentState(0);
        if (!state || state->name != attackState) {
            if (previous >= 0.0f) break;  // the attack is over
            continue;
        }
        if (!spacing) {
            const vec3 d = receiver->transform().position() - attacker->transform().position();
            spacing = glm::length(vec3(d.x, 0.0f, d.z));
        }
        const float t = animator->getCurrentAnimatorStateInfo().normalizedTime;
        const SceneFrame f = describeScene(*world);
        const Body* a = bodyOf(f, "ComboPlayer0");
        const Body* r = bodyOf(f, "ComboEnemyE1");
        ASSERT_TRUE(a && r);
        // The frame nearest each moment of contact.
        for (std::size_t i = 0; i < std::size(kContacts); ++i) {
            const float at = kContacts[i].at;
            const bool nearer = std::fabs(t - at) < std::fabs(previous - at);
            if (t >= at - 0.03f && t <= at + 0.03f && (measured[i].distance < 0.0f || nearer))
                measured[i] = {distance(a->landmarks, r->landmarks, kContacts[i]), world->time().time};
        }
        // Off the mat, the body lies on the holder's hands: its back on their midpoint.
        float lowest = 1e9f;
        for (const BodyVertex& v : r->mesh().vertices) lowest = std::min(lowest, vec3(r->model * engine::vec4(v.position, 1.0f)).y);
        if (lowest > f.spotCentre.y + 1.0f) {
            ++held;
            const vec3 hands = (a->landmarks.handL + a->landmarks.handR) * 0.5f, hips = r->landmarks.pelvis;
            EXPECT_GE(hips.y - hands.y, 0.0f) << "combo " << combo << ": the hips sink through the hands at "
                                              << world->time().time << " s";
            EXPECT_LE(hips.y - hands.y, 0.3f) << "combo " << combo << ": the body floats over the hands at "
                                              << world->time().time << " s";
            EXPECT_LT(glm::length(vec3(hips.x - hands.x, 0, hips.z - hands.z)), 0.3f)
                << "combo " << combo << " at " << world->time().time << " s";
        }
        previous = t;
    }
    ASSERT_TRUE(spacing) << "combo " << combo << " never started";
    EXPECT_NEAR(*spacing, game::ComboManager::kComboSpacing, 0.01f) << "the pair stands at the combo's spacing";
    EXPECT_GT(held, 10) << "combo " << combo << " lifts its victim";
    for (std::size_t i = 0; i < std::size(kContacts); ++i) {
        const Contact& k = kContacts[i];
        ASSERT_GE(measured[i].distance, 0.0f) << "combo " << combo << ": no frame near " << k.what;
        EXPECT_GE(measured[i].distance, k.nearest) << "combo " << combo << ": " << k.what << " (not inside it) at "
                                                   << measured[i].time << " s";
        EXPECT_LE(measured[i].distance, k.farthest) << "combo " << combo << ": " << k.what << " (not short of it) at "
                                                    << measured[i].time << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(EachCombo, ComboContact, testing::Values(1, 2, 3, 4, 5),
                         [](const testing::TestParamInfo<int>& p) { return fmt::format("Combo{}", p.param); });

}  // namespace

namespace {

class HammerContact : public testing_support::MatchTest {};

// Each clip the hammer is shown in, and how many frames of it at least show the hammer.
struct HeldIn {
    const char* state;
    int frames;
};
constexpr HeldIn kHeldIn[] = {
    {"HammerPick", 15},   // from the moment it comes up in the hand
    {"LightSwing", 40},
    {"HeavySwing", 50},
    {"Gloat", 60},
};

// The hammer is in the wielder's right hand through every clip it is shown in, at each strike its
// head comes down on the receiver's head, and the strike's burst is where the two meet.
TEST_F(HammerContact, TheHammerIsInTheHandAndItsHeadLandsOnTheHead) {
    opponentFights = false;
    loadMatch();
    ASSERT_TRUE(world->click("hammerAttackButton").empty());
    std::vector<int> held(std::size(kHeldIn), 0);
    struct Strike {
        float hammerToHead, burstToHammer, burstToHead;
    };
    std::vector<Strike> strikes;
    for (int frame = 0; frame < 60 * 9; ++frame) {
        const std::size_t before = stamped.size();
        frames(1);
        engine::GameObject* wielder = world->find("ComboPlayer0");
        engine::Transform* heldBy = wielder ? wielder->transform().find("Hammer") : nullptr;
        engine::GameObject* hammer = heldBy ? &heldBy->gameObject() : nullptr;
        if (!hammer || !hammer->activeInHierarchy()) continue;
        const SceneFrame f = describeScene(*world);
        const Body* a = nullptr;
        const Body* r = nullptr;
        for (std::size_t i = 0; i < f.fighters.size(); ++i) {
            if (f.fighters[i] == "ComboPlayer0") a = &f.bodies[i];
            if (f.fighters[i] == "ComboEnemyE1") r = &f.bodies[i];
        }
        ASSERT_TRUE(a && r);
        const glm::mat4 m = hammer->transform().localToWorldMatrix();
        const vec3 grip = vec3(m * engine::vec4(0.0f, 0.1f, 0.0f, 1.0f)), head = vec3(m * engine::vec4(0.0f, 0.82f, 0.0f, 1.0f));
        const engine::AnimState* state = wielder->getComponent<engine::Animator>()->currentState(0);
        for (std::size_t k = 0; k < std::size(kHeldIn); ++k)
            if (state && state->name == kHeldIn[k].state) {
                ++held[k];
                EXPECT_LT(glm::length(a->landmarks.handR - grip), 0.1f)
                    << "the hammer has left the hand in " << kHeldIn[k].state << " at " << world->time().time << " s";
            }
        for (std::size_t i = before; i < stamped.size(); ++i)
            if (stamped[i].line.find("strike by Player") != std::string::npos) {
                engine::GameObject* point = wielder->transform().find("HammerVFXPoint")
                                                ? &wielder->transform().find("HammerVFXPoint")->gameObject()
                                                : nullptr;
                ASSERT_NE(point, nullptr);
                const vec3 burst = point->transform().position();
                strikes.push_back({glm::length(head - r->landmarks.head), glm::length(burst - head),
                                   glm::length(burst - r->landmarks.head)});
            }
    }
    for (std::size_t k = 0; k < std::size(kHeldIn); ++k)
        EXPECT_GE(held[k], kHeldIn[k].frames) << "the hammer shown through " << kHeldIn[k].state;
    ASSERT_EQ(strikes.size(), 2u) << "a light and a heavy strike";
    for (const Strike& s : strikes) {
        EXPECT_LT(s.hammerToHead, 0.35f) << "the hammer's head lands on the head, not in the air before it";
        EXPECT_GT(s.hammerToHead, 0.1f) << "and not inside it";
        EXPECT_LT(s.burstToHammer, 0.3f) << "the burst at the hammer's head";
        EXPECT_LT(s.burstToHead, 0.25f) << "the burst on the head it strikes";
    }
}

}  // namespace
