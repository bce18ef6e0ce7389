// A wrestler's arms keep outside its own trunk through the free fight's common moves: no fist or
// forearm passes through the chest or the belly, whatever the build; and in a bout, no fist, foot
// or knee goes into the other wrestler's trunk or head.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "app/view/figure.h"
#include "app/view/look.h"
#include "engine/core/assets.h"
#include "engine/sim/pose_asset.h"
#include "app/view/scene_view.h"
#include "game/assets/embedded.h"
#include "tests/support/match_fixture.h"

using namespace app::view;
using engine::vec3;

namespace {

const engine::PoseLibrary& matchPoses() {
    static const auto library = [] {
        game::assets::installEmbedded();
        return engine::PoseLibrary::load("Match");
    }();
    return *library;
}

// The distance from `p` to the segment a-b.
float toSegment(vec3 p, vec3 a, vec3 b) {
    const vec3 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-8f), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab));
}

// How deep an arm goes into the trunk: the trunk a capsule from the hips to the base of the neck,
// as thick as a chest is deep, the arm its upper arm and forearm as capsules; 0 when clear of it.
float armInTrunk(const Skeleton& s, vec3 shoulder, vec3 elbow, vec3 hand, float bulk) {
    const float trunk = 0.12f * std::max(bulk, 1.0f), upper = 0.055f * bulk, fore = 0.045f * bulk;
    float deepest = 0.0f;
    for (int i = 1; i <= 10; ++i) {
        const float t = static_cast<float>(i) / 10.0f;
        // The upper arm from half-way (its top is the shoulder, which sits on the trunk), the forearm whole.
        const vec3 u = glm::mix(shoulder, elbow, 0.5f + 0.5f * t), f = glm::mix(elbow, hand, t);
        deepest = std::max(deepest, trunk + upper - toSegment(u, s.pelvis, s.neck));
        deepest = std::max(deepest, trunk + fore - toSegment(f, s.pelvis, s.neck));
    }
    return deepest;
}

struct MoveCase {
    const char* move;
    bool loop;
};
constexpr MoveCase kFreeFightMoves[] = {
    {"idle", true},       {"walk_forward", true}, {"side_step_right", true}, {"side_step_left", true},
    {"jab", false},       {"straight", false},    {"hook", false},           {"uppercut", false},
    {"front_kick", false}, {"side_kick", false},  {"round_kick", false},     {"low_kick", false},
    {"block", true},      {"dodge", false},       {"hit", false},            {"hit_head", false},
    {"hit_body", false},  {"hit_heavy", false},   {"dazed", true},
};

TEST(Limbs, TheMeasureSeesAnArmFoldedThroughTheChest) {
    const FighterLook& look = fighterLooks()[0];
    engine::Pose pose;
    EXPECT_LT(armInTrunk(skeletonOf(pose, look), skeletonOf(pose, look).shoulderL, skeletonOf(pose, look).elbowL,
                         skeletonOf(pose, look).handL, look.bulk),
              0.001f)
        << "arms hanging at the sides are clear of the trunk";
    pose.armL = {40.0f, -70.0f, 0.0f, 60.0f};  // swung in across the chest and bent back into it
    const Skeleton s = skeletonOf(pose, look);
    EXPECT_GT(armInTrunk(s, s.shoulderL, s.elbowL, s.handL, look.bulk), 0.05f);
}

TEST(Limbs, NoArmPassesThroughItsOwnTrunkInTheFreeFightsMoves) {
    const engine::PoseLibrary& poses = matchPoses();
    // Everyone's build: the lean and the heavyweights.
    for (std::size_t who = 0; who < fighterLooks().size(); ++who) {
        const FighterLook& look = fighterLooks()[who];
        for (const MoveCase& m : kFreeFightMoves) {
            const int move = poses.moveIndex(m.move);
            ASSERT_GE(move, 0) << m.move;
            float worst = 0.0f, worstAt = 0.0f;
            const char* side = "";
            for (int step = 0; step <= 40; ++step) {
                const float t = static_cast<float>(step) / 40.0f;
                const Skeleton s = skeletonOf(poses.poseAt(move, t, m.loop), look);
                for (auto [name, shoulder, elbow, hand] :
                     {std::tuple{"left", s.shoulderL, s.elbowL, s.handL}, {"right", s.shoulderR, s.elbowR, s.handR}}) {
                    const float depth = armInTrunk(s, shoulder, elbow, hand, look.bulk);
                    if (depth > worst) worst = depth, worstAt = t, side = name;
                }
            }
            EXPECT_LT(worst, 0.02f) << "wrestler " << who << ": the " << side << " arm goes " << fmt::format("{:.0f}", worst * 100)
                                    << " cm into the trunk in " << m.move << " at " << worstAt;
        }
    }
}

class BoutLimbs : public testing_support::MatchTest {};

TEST_F(BoutLimbs, NoFistFootOrKneeGoesIntoTheOtherWrestlersBody) {
    loadMatch();
    int close = 0;
    for (int frame = 0; frame < 60 * 25; ++frame) {
        // The player trades blows too: punches, then kicks, in turns.
        const int phase = (frame / 40) % 4;
        playerStats().Punch = phase == 1;
        playerStats().Kick = phase == 3;
        frames(1);
        if (frame % 2) continue;
        const SceneFrame f = describeScene(*world);
        if (f.bodies.size() != 2) continue;
        for (std::size_t a = 0; a < 2; ++a) {
            const Landmarks& me = f.bodies[a].landmarks;
            const Landmarks& them = f.bodies[1 - a].landmarks;
            // A fist about 5 cm round, a boot 6, a knee 7; a trunk 13 deep about its middle, a head 12.
            const struct {
                const char* name;
                vec3 at;
                float radius;
            } parts[] = {{"left fist", me.handL, 0.05f}, {"right fist", me.handR, 0.05f}, {"left foot", me.footL, 0.06f},
                         {"right foot", me.footR, 0.06f}, {"left knee", me.kneeL, 0.07f}, {"right knee", me.kneeR, 0.07f}};
            for (const auto& p : parts) {
                const float trunk = 0.13f + p.radius - toSegment(p.at, them.pelvis, them.chest);
                const float head = 0.12f + p.radius - glm::length(p.at - them.head);
                if (std::max(trunk, head) > -0.1f) ++close;
                EXPECT_LT(trunk, 0.03f) << f.fighters[a] << "'s " << p.name << " inside the other's trunk at "
                                        << world->time().time << " s";
                EXPECT_LT(head, 0.03f) << f.fighters[a] << "'s " << p.name << " inside the other's head at "
                                       << world->time().time << " s";
            }
        }
    }
    EXPECT_GT(close, 20) << "the wrestlers came close enough to touch";
}

}  // namespace
