// The wrestlers as the window draws them: which move a clip's pose shows, that the moves read as
// what they are, and that every wrestler wears colours of their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "app/view/figure.h"
#include "app/view/look.h"
#include "app/view/scene_view.h"
#include "engine/core/assets.h"
#include "engine/sim/animation_asset.h"
#include "engine/sim/pose_asset.h"
#include "game/assets/embedded.h"

using namespace app::view;
using engine::vec3;

namespace {

// The match's pose library, as the scene's figures carry it.
const engine::PoseLibrary& poses() {
    // The lambda runs once, on the first call, and the static owner keeps the library alive for
    // the later tests, so the returned reference stays valid. The embedded assets go in before the
    // library is loaded by name.
    static const auto library = [] {
        game::assets::installEmbedded();
        return engine::PoseLibrary::load("Match");
    }();
    return *library;
}

// Builds on look 0 whatever the move, so two results differ by pose and not by body build. This
// overload does no caching, and it is the one to use for odd times such as NAN.
Landmarks at(Move m, float t, bool loop = false, engine::vec2 walk = {0.0f, 0.0f}) {
    return buildFigure(poseAt(poses(), m, t, loop, walk), fighterLooks()[0]).landmarks;
}

// The figure a clip's pose name draws. Each pose at each moment is built once: comparing every
// pose with every other asks for the same ones again and again.
Landmarks at(std::string_view pose, float t, bool loop = false) {
    // Times are compared as exact floats, which works because callers repeat the same literals. A
    // NaN has no order among map keys, so it must not be passed to this overload.
    static std::map<std::tuple<std::string, float, bool>, Landmarks> built;
    const auto key = std::make_tuple(std::string(pose), t, loop);
    if (const auto it = built.find(key); it != built.end()) return it->second;
    return built[key] = buildFigure(poses().poseAt(poses().moveForPose(pose), t, loop), fighterLooks()[0]).landmarks;
}

// How far apart two figures are over a clip: the largest distance of a hand, a foot or the head.
float apartOverTheClip(std::string_view a, std::string_view b) {
    // Starting from zero and only growing, the result is exactly 0 when both names draw the same
    // figure. The unknown-name test relies on that.
    float apart = 0.0f;
    // Both ends of the clip are sampled as well as the middle, and one moment with one limb apart
    // is enough to count as a difference.
    for (float t : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}) {
        const Landmarks x = at(a, t), y = at(b, t);
        for (auto [p, q] : {std::pair{x.handL, y.handL}, {x.handR, y.handR}, {x.footL, y.footL}, {x.footR, y.footR},
                            {x.head, y.head}})
            apart = std::max(apart, glm::length(p - q));
    }
    return apart;
}

// Every pose the wrestlers' clips name, from the game's own animation assets.
std::set<std::string> fighterPoses() {
    // Installed here too, since this function may run before poses() has been called, and the
    // catalogue has to be filled before its names are listed.
    game::assets::installEmbedded();
    // This local set hides the function poses() for the rest of the body. Clips that share a pose
    // name fall together into one entry.
    std::set<std::string> poses;
    for (const auto& name : engine::AnimatorController::assetNames(engine::AssetCatalog::global())) {
        // The camera's, the ring's and the coin-claim panel's timers.
        if (name == "CameraPivot" || name == "RingShake" || name == "ClaimPanel" || name == "CoinFlight") continue;
        for (const auto& clip : engine::AnimatorController::load(name)->clips()) poses.insert(clip.pose);
    }
    return poses;
}

TEST(PoseNames, EveryPoseTheWrestlersPlayShowsAMoveOfItsOwn) {
    const std::set<std::string> poses = fighterPoses();
    // With an empty or tiny set the loops below would pass while comparing next to nothing.
    ASSERT_GT(poses.size(), 20u);
    for (const auto& pose : poses) {
        // Idle is left out because its distance to itself is 0, which would fail the check.
        if (pose != "idle") {
            EXPECT_GT(apartOverTheClip(pose, "idle"), 0.15f) << pose << " would show standing idle";
        }
        for (const auto& other : poses) {
            // The bare family name of the get-ups is the get-up from the back.
            if (pose >= other || (pose == "getup" && other == "getup_supine")) continue;
            // Two real moves may resemble each other more than either resembles idle, so the bar
            // here is 0.05 and not 0.15. The "pose >= other" test above skips a pose against
            // itself and takes a pair once, in alphabetical order; that is why the get-up
            // exception needs only one direction.
            EXPECT_GT(apartOverTheClip(pose, other), 0.05f) << pose << " and " << other << " show the same move";
        }
    }
}

TEST(PoseNames, AnUnknownVariantShowsItsFamilysMoveAndAnUnknownNameStandsIdle) {
    const std::pair<const char*, const char*> cases[] = {
        {"punch_spinning_backfist", "punch_straight"}, {"kick_axe", "kick_front"}, {"hit_groin", "hit"},
        {"getup_sideways", "getup_supine"},            {"taunt7", "taunt1"},       {"shake", "idle"},
        {"moonwalk", "idle"},                          {"", "idle"},
    };
    // Exact equality is meant: both names must resolve to the same move, and the same move at the
    // same time builds the same figure.
    for (const auto& [pose, like] : cases) EXPECT_EQ(apartOverTheClip(pose, like), 0.0f) << pose << " as " << like;
    // If "hit" itself stood idle, the hit_groin case above would still match it, so this makes
    // sure the family's move is a visible one.
    EXPECT_GT(apartOverTheClip("hit", "idle"), 0.15f) << "the family's own move is a move";
}

TEST(PoseNames, EveryMoveIsInThePoseLibraryAndEveryPoseShowsOneOfThem) {
    // Walks the enum by number up to Lose, so a move placed after Lose would not be checked here
    // or in the other loops of this kind. A negative index means the library lacks the name.
    for (int m = 0; m <= static_cast<int>(Move::Lose); ++m)
        EXPECT_GE(poses().moveIndex(moveName(static_cast<Move>(m))), 0) << moveName(static_cast<Move>(m));
    // The opposite direction: a library entry whose name belongs to no Move makes moveForPose
    // throw.
    for (const engine::PoseEntry& entry : poses().poses()) EXPECT_NO_THROW(moveForPose(poses(), entry.name)) << entry.name;
}

// In these checks y is the height above the mat, z points the way the wrestler faces, and x runs
// sideways. The times are picked moments of the clips, so retiming a clip can break a check
// although its shape is still right.
TEST(Poses, EachMoveLooksLikeItself) {
    const Landmarks idle = at("idle", 0.0f, true);
    EXPECT_GT(idle.head.y, 1.6f) << "a standing wrestler";
    // The lower foot is taken. Its landmark lies a little above the mat, so 0.025 to 0.045 counts
    // as standing.
    EXPECT_NEAR(std::min(idle.footL.y, idle.footR.y), 0.035f, 0.01f) << "stands on the mat";

    const Landmarks jab = at("punch_jab", 0.4f);
    // Measured from the chest, so leaning or stepping forward does not pass for a reach. The next
    // check holds the rear hand back, which tells a left jab from a right one.
    EXPECT_GT(jab.handL.z - jab.chest.z, 0.45f) << "the jab reaches out with the lead hand";
    EXPECT_LT(jab.handR.z - jab.chest.z, 0.35f);
    const Landmarks straight = at("punch_straight", 0.45f);
    EXPECT_GT(straight.handR.z - straight.chest.z, 0.45f) << "the straight with the rear hand";
    const Landmarks uppercut = at("punch_uppercut", 0.55f);
    EXPECT_GT(uppercut.handR.y, uppercut.head.y) << "the uppercut ends above the head";

    const Landmarks front = at("kick_front", 0.4f);
    EXPECT_GT(front.footR.y, 0.7f) << "the front kick lifts the foot to the waist";
    EXPECT_GT(front.footR.z, 0.6f);
    const Landmarks side = at("kick_side", 0.42f);
    EXPECT_GT(side.footR.x, 0.6f) << "the side kick goes out to the side";

    const Landmarks block = at("block", 0.0f, true);
    // Taking the lower hand means that both hands have to be up; the win pose below is checked the
    // same way.
    EXPECT_GT(std::min(block.handL.y, block.handR.y), block.chest.y) << "the guard covers the face";

    const Landmarks down = at("fall", 1.0f);
    EXPECT_LT(down.head.y, 0.4f) << "a fall ends on the mat";
    EXPECT_LT(down.chest.y, 0.4f);
    EXPECT_LT(at("getup_supine", 0.0f).head.y, 0.4f);
    EXPECT_GT(at("getup_supine", 1.0f).head.y, 1.6f) << "a get-up ends standing";
    EXPECT_GT(at("getup_prone", 1.0f).head.y, 1.6f);
    // The pelvis must be higher than the 1.6 a standing head has to exceed, so merely standing or
    // hopping cannot pass.
    EXPECT_GT(at("combo_slam", 0.3f).pelvis.y, 1.8f) << "the slam holds its victim up high";
    EXPECT_LT(at("combo_slam", 1.0f).head.y, 0.4f) << "and puts them down on the mat";

    const Landmarks win = at("win", 0.0f, true);
    EXPECT_GT(std::min(win.handL.y, win.handR.y), win.head.y) << "the winner raises both arms";
    EXPECT_LT(at("lose", 0.0f, true).head.y, 1.3f) << "the loser sinks to the knees";
}

TEST(Poses, NoMoveLooksLikeStandingIdle) {
    // A move that fell back to the idle pose would show the player nothing of what happens.
    for (int m = static_cast<int>(Move::Walk); m <= static_cast<int>(Move::Lose); ++m) {
        float apart = 0.0f;
        for (float t : {0.2f, 0.4f, 0.6f, 0.8f}) {
            const Landmarks a = at(static_cast<Move>(m), t), b = at(Move::Idle, t, true);
            for (auto [p, q] : {std::pair{a.handL, b.handL}, {a.handR, b.handR}, {a.footL, b.footL}, {a.footR, b.footR},
                                {a.head, b.head}})
                apart = std::max(apart, glm::length(p - q));
        }
        EXPECT_GT(apart, 0.15f) << "move " << m;
    }
}

TEST(Poses, NoPoseSinksIntoTheMat) {
    for (int m = 0; m <= static_cast<int>(Move::Lose); ++m)
        for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
            // Played as a one-shot, so moves that normally loop are sampled along the same 0 to 1
            // stretch. Only landmarks are tested, with a small allowance below zero; the height of
            // the skin itself is checked in EveryPoseMovesOneSkinWithItsBones.
            const Figure f = buildFigure(poseAt(poses(), static_cast<Move>(m), t, false), fighterLooks()[3]);
            for (const vec3& p : {f.landmarks.head, f.landmarks.chest, f.landmarks.pelvis, f.landmarks.handL,
                                  f.landmarks.handR, f.landmarks.footL, f.landmarks.footR})
                EXPECT_GT(p.y, -0.005f) << "move " << m << " at " << t;
        }
}

TEST(Poses, LoopsWrapAndOneShotsHoldTheirEnds) {
    // Idle must repeat after 2 and the walk after 1: 0.3 and 2.3 are the same moment, and so are
    // 0.1 and 1.1. The tolerance absorbs float rounding, as 2.3 less 2 is not exactly 0.3.
    EXPECT_NEAR(at(Move::Idle, 0.3f, true).handL.z, at(Move::Idle, 2.3f, true).handL.z, 1e-4f);
    EXPECT_NEAR(at(Move::Walk, 0.1f, true).footL.z, at(Move::Walk, 1.1f, true).footL.z, 1e-4f);
    EXPECT_NEAR(at(Move::Fall, 1.0f).head.y, at(Move::Fall, 4.0f).head.y, 1e-5f) << "a fallen wrestler stays down";
    // A time before the start holds the first pose, just as a time past the end holds the last.
    EXPECT_NEAR(at(Move::Jab, 0.0f).handL.z, at(Move::Jab, -1.0f).handL.z, 1e-5f);
    EXPECT_NEAR(at(Move::Fall, NAN).head.y, at(Move::Fall, 0.0f).head.y, 1e-5f) << "a broken time starts the clip";
}

TEST(Poses, TheWalkFollowsItsDirection) {
    // Gives the widest gap between the feet over one walk cycle, along one axis of the figure: 0
    // is sideways, 2 is forward. The direction is a vec2 whose x is sideways and whose y is
    // forward, so its y drives the figure's z.
    auto spread = [](engine::vec2 dir, int axis) {
        float widest = 0.0f;
        for (float t = 0.0f; t < 1.0f; t += 0.05f) {
            const Landmarks l = at(Move::Walk, t, true, dir);
            widest = std::max(widest, std::fabs(l.footL[axis] - l.footR[axis]));
        }
        return widest;
    };
    EXPECT_GT(spread({1.0f, 0.0f}, 0), spread({0.0f, 1.0f}, 0) + 0.1f) << "a side-step opens the feet sideways";
    // At the end, stepping back at 0.3 has to match stepping forward at 0.7, because the reversed
    // stride is read at 1 - 0.3.
    EXPECT_GT(spread({0.0f, 1.0f}, 2), spread({1.0f, 0.0f}, 2)) << "a forward walk strides";
    // Stepping back plays the stride the other way round.
    EXPECT_NEAR(at(Move::Walk, 0.3f, true, {0.0f, -1.0f}).footL.z, at(Move::Walk, 0.7f, true, {0.0f, 1.0f}).footL.z, 1e-4f);
}

TEST(Looks, EveryWrestlerHasTheirOwnAndBothBodiesShareIt) {
    const struct {
        const char* object;
        std::optional<int> look;
    } cases[] = {
        {"Player0", 0},          {"ComboPlayer0", 0},     {"Player9", 9},         {"ComboPlayer9", 9},
        {"EnemyE1", 10},         {"ComboEnemyE1", 10},    {"EnemyE5", 14},        {"ComboEnemyE5", 14},
        {"Player10", std::nullopt}, {"EnemyE0", std::nullopt}, {"EnemyE6", std::nullopt}, {"E1", std::nullopt},
        {"PartnerPlayer3", std::nullopt}, {"Player", std::nullopt}, {"Player3x", std::nullopt}, {"Player-1", std::nullopt},
    };
    // Players 0 to 9 take looks 0 to 9, and enemies E1 to E5 follow at 10 + (n - 1), so E5 gets
    // 14. A leading "Combo" changes nothing. The whole name has to fit: another prefix, a missing
    // or out-of-range number or trailing letters give no look.
    for (const auto& c : cases) EXPECT_EQ(lookIndexFor(c.object), c.look) << c.object;
    // Addresses are compared, so it must be the very same look object and not merely an equal one.
    EXPECT_EQ(&lookFor("Referee"), &lookFor("Referee")) << "a stranger always gets the same look";
}

// Where a colour sits on the colour wheel whatever the light: its share of each channel.
vec3 chroma(vec3 c) { return c / (c.x + c.y + c.z); }

// Distances are taken between chroma values, so a lighter shade of the same hue does not count as
// different: (0.2, 0.1, 0.1) and (0.8, 0.4, 0.4) both become (0.5, 0.25, 0.25). A pure black
// primary would divide by zero and fail the comparisons.
TEST(Looks, TheWrestlersColoursAreTellableApartAndFromTheRing) {
    const auto& looks = fighterLooks();
    for (std::size_t i = 0; i < looks.size(); ++i) {
        for (std::size_t j = i + 1; j < looks.size(); ++j)
            EXPECT_GT(glm::length(chroma(looks[i].primary) - chroma(looks[j].primary)), 0.05f) << i << " and " << j;
        for (vec3 ring : {ArenaColors::mat, ArenaColors::apron, ArenaColors::rope, ArenaColors::post})
            EXPECT_GT(glm::length(chroma(looks[i].primary) - chroma(ring)), 0.15f) << i;
        EXPECT_GT(glm::length(chroma(looks[i].primary) - chroma(looks[i].skin)), 0.05f) << "tights on skin, " << i;
    }
}

// How wide a standing body is at the height of its chest.
float chestWidth(const engine::Outfit& outfit) {
    const Figure f = buildFigure(poseAt(poses(), Move::Idle, 0.0f, true), outfit);
    // The limits start outside any body, so the first vertex in the band replaces both. The band
    // is 0.05 above and below the chest, and the depth limit leaves out parts held well in front
    // of or behind it.
    float lo = 9.0f, hi = -9.0f;
    for (const BodyVertex& v : f.mesh().vertices)
        if (std::fabs(v.position.y - f.landmarks.chest.y) < 0.05f && std::fabs(v.position.z - f.landmarks.chest.z) < 0.3f)
            lo = std::min(lo, v.position.x), hi = std::max(hi, v.position.x);
    return hi - lo;
}

// The colour a look along the ray from `origin` towards `direction` first meets on the body (of
// the triangle it hits first), or -1s when it misses.
vec3 seenAlong(const Figure& f, vec3 origin, vec3 direction) {
    // With a unit direction, t below is a plain distance, so the smallest t is the nearest hit.
    const vec3 d = glm::normalize(direction);
    float first = 1e9f;
    vec3 colour(-1.0f);
    // The mesh is held in a named value because v refers into it for the whole loop.
    const BodyMesh body = f.mesh();
    const auto& v = body.vertices;
    for (std::size_t i = 0; i + 2 < body.indices.size(); i += 3) {
        const BodyVertex &a = v[body.indices[i]], &b = v[body.indices[i + 1]], &c = v[body.indices[i + 2]];
        const vec3 e1 = b.position - a.position, e2 = c.position - a.position, p = glm::cross(d, e2);
        const float det = glm::dot(e1, p);
        // A determinant near zero means the ray runs along the triangle's plane or the triangle
        // has no area, and dividing by it would be meaningless. Its sign is not looked at, so
        // triangles facing away are hit too.
        if (std::fabs(det) < 1e-9f) continue;
        const vec3 s = origin - a.position;
        const float u = glm::dot(s, p) / det;
        const vec3 q = glm::cross(s, e1);
        const float w = glm::dot(d, q) / det, t = glm::dot(e2, q) / det;
        // u and w are the hit's weights towards b and c; outside 0 to 1, or summing above 1, the
        // ray passes beside the triangle. Hits behind the origin, or no nearer than the best so
        // far, are dropped.
        if (u < 0.0f || w < 0.0f || u + w > 1.0f || t <= 0.0f || t >= first) continue;
        first = t;
        // The colour of one corner is taken without blending, which lets the callers compare it
        // with an outfit colour exactly.
        colour = a.color;
    }
    return colour;
}

TEST(Looks, EveryPoseMovesOneSkinWithItsBones) {
    const engine::Outfit& outfit = fighterLooks()[2];
    const auto skin = skinOf(outfit);
    ASSERT_TRUE(skin && !skin->indices.empty());
    // The argument is a copy at another address, so sharing has to go by the outfit's contents.
    EXPECT_EQ(skinOf(engine::Outfit(outfit)), skin) << "an equal outfit shares the skin";
    EXPECT_NE(skinOf(fighterLooks()[3]), skin);
    // The hands, feet and head a pose puts somewhere are where its skin is drawn: a part on the
    // wrong bone shows as a fist or a boot left behind.
    const struct {
        Move move;
        float t;
    } cases[] = {{Move::Idle, 0.0f}, {Move::Jab, 0.5f}, {Move::RoundKick, 0.5f}, {Move::Uppercut, 0.6f},
                 {Move::Fall, 1.0f}, {Move::ComboSlam, 0.5f}, {Move::GetUpProne, 0.3f}};
    for (const auto& c : cases) {
        const engine::Pose pose = poseAt(poses(), c.move, c.t, false);
        const Figure f = buildFigure(pose, outfit);
        EXPECT_EQ(f.skin, skin) << "a pose moves the bones, not the triangles";
        const BodyMesh body = f.mesh();
        ASSERT_EQ(body.vertices.size(), skin->vertices.size());
        // Measures to the nearest vertex, not to the surface between vertices, so the limits below
        // have to leave room for the mesh's spacing as well as for the limb's thickness.
        auto nearest = [&](vec3 p) {
            float d = 1e9f;
            for (const BodyVertex& v : body.vertices) d = std::min(d, glm::length(v.position - p));
            return d;
        };
        const Landmarks& l = f.landmarks;
        for (const vec3& p : {l.handL, l.handR, l.footL, l.footR}) EXPECT_LT(nearest(p), 0.07f) << moveName(c.move);
        // The head's landmark may lie deeper under its skin than a hand's or a foot's, hence the
        // wider limit.
        EXPECT_LT(nearest(l.head), 0.14f) << moveName(c.move);
        float lowest = 1e9f;
        for (const BodyVertex& v : body.vertices) lowest = std::min(lowest, v.position.y);
        // A pose that is airborne or lifted is meant to be off the floor, so only the others must
        // have their lowest vertex at height 0.
        if (pose.air <= 0.0f && pose.lift == 0.0f) {
            EXPECT_NEAR(lowest, 0.0f, 1e-4f) << moveName(c.move) << " rests on the floor";
        }
        // An assertion, so the first bad normal ends the test and does not report vertex after
        // vertex. Normals must keep unit length after the bones have turned them.
        for (const BodyVertex& v : body.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
    }
}

TEST(Shadows, APatchIsAsDarkAsItsDiscsLaidOneOverTheOther) {
    // Each disc fades from its strength at the centre to nothing at its rim, smoothly.
    auto fall = [](float t) { const float f = 1.0f - t; return f * f * (3.0f - 2.0f * f); };
    // A disc is its centre, its radius and its strength. The hips and chest overlap, while the
    // foot stands far off to leave a clear gap.
    const ShadowDisc hips{{0, 0, 0}, 0.4f, 0.4f}, chest{{0.2f, 0, 0}, 0.35f, 0.3f}, foot{{3.0f, 0, 0}, 0.2f, 0.35f};
    const std::vector<ShadowDisc> discs{hips, chest, foot};
    // Overlapping discs multiply the light they let through. At the origin the hips give their
    // full 0.4, and the chest, 0.2 / 0.35 of the way to its rim, gives 0.3 * 0.394 = 0.118. The
    // result is 1 - 0.6 * 0.882 = 0.471, where plain adding would give 0.518.
    const struct {
        engine::vec2 at;
        float dark;
    } cases[] = {
        {{0, 0}, 1.0f - (1.0f - 0.4f) * (1.0f - 0.3f * fall(0.2f / 0.35f))},
        {{0.2f, 0.2f}, 1.0f - (1.0f - 0.4f * fall(std::sqrt(0.08f) / 0.4f)) * (1.0f - 0.3f * fall(0.2f / 0.35f))},
        {{-0.4f, 0}, 0.0f},  // the hips' rim
        {{1.5f, 0}, 0.0f},   // between the discs
        {{3.0f, 0}, 0.35f},  // the foot's alone
    };
    for (const auto& c : cases) EXPECT_NEAR(shadowAt(discs, c.at), c.dark, 1e-4f) << c.at.x << ", " << c.at.y;
    const ShadowPatch patch = shadowPatch(discs);
    ASSERT_FALSE(patch.indices.empty());
    for (const ShadowPatch::Vertex& v : patch.vertices)
        ASSERT_NEAR(v.alpha, shadowAt(discs, {v.position.x, v.position.z}), 1e-5f);
    // Only where it darkens anything: no triangle in the clear gap between the hips and the foot.
    for (std::size_t i = 0; i < patch.indices.size(); i += 3) {
        // Holds the darkest of the three corners and the x of the triangle's middle. One dark
        // corner is enough to keep a triangle, so those along a rim may have corners of zero.
        float darkest = 0.0f, x = 0.0f;
        for (std::size_t k = 0; k < 3; ++k) {
            const ShadowPatch::Vertex& v = patch.vertices[patch.indices[i + k]];
            darkest = std::max(darkest, v.alpha);
            x += v.position.x / 3.0f;
        }
        // Half of one step in an 8-bit channel; anything fainter would round away to nothing.
        EXPECT_GE(darkest, 0.5f / 255.0f) << "a triangle that darkens nothing";
        // The chest's disc ends at x 0.55 and the foot's begins at 2.8. Testing from 0.7 to 2.7
        // leaves some room for triangles that straddle a rim.
        EXPECT_FALSE(x > 0.7f && x < 2.7f) << "a triangle at x " << x;
    }
    EXPECT_TRUE(shadowPatch({}).indices.empty());
}

TEST(Looks, EachBodyWearsItsOutfitWhereItShows) {
    for (const engine::Outfit& o : fighterLooks()) {
        const Figure f = buildFigure(poseAt(poses(), Move::Idle, 0.0f, true), o);
        const BodyMesh body = f.mesh();
        ASSERT_EQ(body.indices.size() % 3, 0u);
        // seenAlong uses these indices unchecked, so they must all lie inside the vertex list.
        EXPECT_TRUE(std::all_of(body.indices.begin(), body.indices.end(),
                                [&](std::uint32_t i) { return i < body.vertices.size(); }));
        const Landmarks& l = f.landmarks;
        const vec3 ahead{0, 0, -1};  // looking at the wrestler from the front
        // The rays are aimed from landmarks, so they follow the body's proportions: halfway from
        // pelvis to chest, and 0.6 of the way from hip to knee, where trunks should already have
        // ended.
        const vec3 belly = glm::mix(l.pelvis, l.chest, 0.5f), thigh = glm::mix(l.hipL, l.kneeL, 0.6f);
        // The order matters: a mask hides whatever is under it, and hair counts only when the
        // wrestler is neither masked nor bald.
        EXPECT_EQ(seenAlong(f, l.head + vec3(0, 1, 0), {0, -1, 0}), o.mask ? o.secondary : o.bald ? o.skin : o.hair)
            << "a mask, a bald head or hair on top";
        EXPECT_EQ(seenAlong(f, belly + vec3(0, 0, 1), ahead), o.singlet ? o.primary : o.skin) << "a singlet covers the stomach";
        EXPECT_EQ(seenAlong(f, thigh + vec3(0, 0, 1), ahead), o.trunks ? o.skin : o.primary)
            << "tights run down the legs, trunks leave them bare";
        EXPECT_EQ(seenAlong(f, glm::mix(l.kneeL, l.footL, 0.75f) + vec3(0, 0, 1), ahead), o.secondary) << "boots";
    }
    // Builds: a heavyweight is broader than a lean wrestler in the same gear.
    engine::Outfit lean = fighterLooks()[0], heavy = lean;
    lean.bulk = 0.88f;
    heavy.bulk = 1.25f;
    heavy.belly = 1.0f;
    // The bulks differ by 1.25 / 0.88, about 1.42, and the belly is added on top; the chest has to
    // show at least 1.25 of that.
    EXPECT_GT(chestWidth(heavy), chestWidth(lean) * 1.25f);
}

TEST(Looks, TheRosterComesInDifferentBuildsAndGear) {
    // The set keeps one entry per distinct combination, so its size counts how many different ones
    // the roster has.
    std::set<std::tuple<bool, bool, bool, int>> gear;
    float lightest = 9.0f, heaviest = 0.0f;
    for (int i = 0; i < kRosterLooks; ++i) {
        const engine::Outfit& o = fighterLooks()[static_cast<std::size_t>(i)];
        gear.insert({o.singlet, o.trunks, o.bald, static_cast<int>(o.hairStyle)});
        lightest = std::min(lightest, o.bulk);
        heaviest = std::max(heaviest, o.bulk);
    }
    EXPECT_GE(gear.size(), 7u) << "ten wrestlers, hardly two dressed and groomed alike";
    EXPECT_GT(heaviest - lightest, 0.3f);
    int masked = 0;
    // The looks after the roster's are the opponents', the same order that lookIndexFor follows.
    for (int k = kRosterLooks; k < kLookCount; ++k) masked += fighterLooks()[static_cast<std::size_t>(k)].mask ? 1 : 0;
    EXPECT_GE(masked, 1) << "an opponent in a mask";
}

}  // namespace
