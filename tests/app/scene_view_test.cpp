// What the window shows of the match: the camera, the ring, the fighters on it in their colours,
// the bursts of the effects; and the UI's looks, the canvas in the window and the ad overlays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "app/view/look.h"
#include "app/view/scene_view.h"
#include "app/view/ui_view.h"
#include "engine/platform/ads.h"
#include "engine/services/local_ad_network.h"
#include "engine/sim/camera.h"
#include "engine/sim/look.h"
#include "engine/sim/particles.h"
#include "engine/sim/ragdoll.h"
#include "engine/ui/ui.h"
#include "game/fight/User_Stats.h"
#include "game/scenes/pictures.h"
#include "tests/support/match_fixture.h"

using namespace app::view;
using engine::vec2;
using engine::vec3;
using testing::ElementsAre;

namespace {

// The tests load a match, advance it frame by frame and check the SceneFrame that describeScene
// makes of the world, so nothing here needs a window or a GPU. A frame is a snapshot: it must be
// described again after the world has moved.
class MatchView : public testing_support::MatchTest {
protected:
    // A colour can reach the picture by three ways: as the colour of a solid, or baked into the
    // vertices of the hall or of a body's skin. All three are searched, a missing hall or skin
    // counts as not wearing it, and the tolerance allows for float rounding only.
    static bool wears(const SceneFrame& f, vec3 colour) {
        const auto near = [&](vec3 c) { return glm::length(c - colour) < 1e-5f; };
        return std::any_of(f.solids.begin(), f.solids.end(), [&](const Instance& i) { return near(vec3(i.color)); }) ||
               (f.hall && std::any_of(f.hall->vertices.begin(), f.hall->vertices.end(),
                                      [&](const HallVertex& v) { return near(v.color); })) ||
               std::any_of(f.bodies.begin(), f.bodies.end(), [&](const Body& b) {
                   return b.skin && std::any_of(b.skin->vertices.begin(), b.skin->vertices.end(),
                                                [&](const SkinVertex& v) { return near(v.color); });
               });
    }
    // Projects a point one unit above the object's origin, about the middle of a standing fighter.
    // A point that cannot be projected becomes (99, 99), which fails a check that it lies within
    // the picture instead of passing as a zero would.
    static vec2 screenOf(const SceneFrame& f, const engine::GameObject& o) {
        return projectToScreen(f, 16.0f / 9.0f, o.transform().position() + vec3(0, 1, 0)).value_or(vec2(99.0f));
    }
};

TEST_F(MatchView, TheCameraSeesTheRingAndBothFightersInTheirColours) {
    loadMatch();
    const SceneFrame f = describeScene(*world);
    ASSERT_TRUE(f.hasCamera);
    EXPECT_FLOAT_EQ(f.fieldOfView, 47.0f) << "the scene camera's own field of view";
    EXPECT_THAT(f.fighters, ElementsAre("Player0", "EnemyE1")) << "only the fighters in the bout";
    EXPECT_TRUE(wears(f, lookFor("Player0").primary));
    EXPECT_TRUE(wears(f, lookFor("EnemyE1").primary));
    EXPECT_FALSE(wears(f, lookFor("Player1").primary)) << "benched wrestlers are not drawn";
    EXPECT_TRUE(wears(f, ArenaColors::mat));
    EXPECT_TRUE(wears(f, ArenaColors::rope));
    ASSERT_EQ(f.bodyShadows.size(), 2u) << "a shadow for each body";
    for (const char* name : {"Player0", "EnemyE1"}) {
        const vec3 at = world->find(name)->transform().position();
        // A shadow patch belongs to a fighter when at least five of its discs lie within 1.2 of
        // the fighter along the floor and within 0.05 of its height. The patches are searched
        // because nothing here relies on their order.
        const auto shadow = std::find_if(f.bodyShadows.begin(), f.bodyShadows.end(), [&](const ShadowPatch& p) {
            return std::count_if(p.discs.begin(), p.discs.end(), [&](const ShadowDisc& d) {
                       return glm::length(vec3(d.centre.x - at.x, 0, d.centre.z - at.z)) < 1.2f && std::fabs(d.centre.y - at.y) < 0.05f;
                   }) >= 5;
        });
        ASSERT_NE(shadow, f.bodyShadows.end()) << "soft shadows on the mat under " << name << "'s hips, chest, head and feet";
        EXPECT_GT(shadowAt(shadow->discs, {at.x, at.z}), 0.3f) << "dark under " << name;
        EXPECT_FALSE(shadow->indices.empty());
        // The patch must lie flat at the height of the fighter's feet: a vertex much lower would
        // vanish under the mat, a higher one would float.
        for (const ShadowPatch::Vertex& v : shadow->vertices) ASSERT_NEAR(v.position.y, at.y, 0.05f) << "on the mat";
    }
    EXPECT_EQ(f.crowdExcitement, 0.0f) << "the crowd sits and watches the start";

    for (const char* name : {"Player0", "EnemyE1"}) {
        const vec2 p = screenOf(f, *world->find(name));
        EXPECT_LT(std::max(std::fabs(p.x), std::fabs(p.y)), 0.9f) << name << " is in the picture";
    }
    // The game's frame is left-handed: its +x is on the right of a camera looking down +z.
    const vec3 centre = f.spotCentre + vec3(0, 1, 0);
    const auto left = projectToScreen(f, 16.0f / 9.0f, centre - vec3(1, 0, 0));
    const auto right = projectToScreen(f, 16.0f / 9.0f, centre + vec3(1, 0, 0));
    ASSERT_TRUE(left && right);
    EXPECT_LT(left->x, right->x);
    EXPECT_FALSE(projectToScreen(f, 16.0f / 9.0f, world->find("Main Camera")->transform().position() - vec3(0, 0, 2)))
        << "behind the camera is not on screen";
}

TEST_F(MatchView, TheComboTwinsTakeOverAndAHitBurstsInSparks) {
    loadMatch();
    // The click answers with a text, and the tests take an empty one to mean that it went through.
    // Without this check a refused click would show only as a wait that runs out.
    ASSERT_TRUE(world->click("playerComboButton").empty());
    ASSERT_TRUE(runUntil([&] { return world->find("ComboPlayer0") != nullptr; }));
    SceneFrame f = describeScene(*world);
    EXPECT_THAT(f.fighters, ElementsAre("ComboPlayer0", "ComboEnemyE1"));
    EXPECT_TRUE(wears(f, lookFor("Player0").primary)) << "the combo twin wears the wrestler's colours";

    auto burning = [&] {
        for (auto* p : world->findObjectsOfType<engine::ParticleSystem>())
            if (p->isPlaying()) return true;
        return false;
    };
    // Counted after the twins have come but before the wait for an effect, so the sparks can be
    // told from the glows that are there anyway.
    const std::size_t quiet = f.glows.size();  // the lamps of the hall
    ASSERT_TRUE(runUntil(burning));
    f = describeScene(*world);
    EXPECT_GT(f.glows.size(), quiet + 20) << "sparks fly from the hit";
    // Both this count and the one after the burst include the lamps, so they cancel out and the
    // difference of 20 is made up of sparks.
    const std::size_t duringBurst = f.glows.size();
    ASSERT_TRUE(runUntil([&] { return !burning(); }));
    EXPECT_LT(describeScene(*world).glows.size(), duringBurst - 20) << "and are gone when the effect ends";
}

// The highest head of the crowd, and how many have their arms up, as the frame has them move.
float crowdTop(const SceneFrame& f) {
    // The pose is worked out from the member, the frame's crowd time and its excitement, so two
    // frames that share one hall can still give different heights. The frame must have a hall; an
    // empty crowd would give -1e9.
    float top = -1e9f;
    for (const CrowdMember& m : f.hall->crowd) top = std::max(top, crowdPose(m, f.crowdTime, f.crowdExcitement).head.y);
    return top;
}
long armsUp(const SceneFrame& f) {
    return std::count_if(f.hall->crowd.begin(), f.hall->crowd.end(),
                         [&](const CrowdMember& m) { return crowdPose(m, f.crowdTime, f.crowdExcitement).armsUp; });
}

TEST_F(MatchView, TheCrowdGetsUpAtAKnockOutAndEveryEffectSlotHasItsOwnLook) {
    loadMatch();
    // Kept to compare with the frame after the knock-out. No world frame runs between the two, so
    // the ragdoll's state is the one thing changed.
    const SceneFrame seated = describeScene(*world);
    // The knock-out: a wrestler's ragdoll is dead.
    auto* down = world->find("EnemyE1")->getComponent<engine::RagdollBehaviour>();
    ASSERT_NE(down, nullptr);
    // The state is set by hand, without a fight, and put back to Alive further down, so that the
    // checks of the effects do not run in a world with a knocked-out wrestler.
    down->state = engine::RagdollBehaviour::State::Dead;
    const SceneFrame cheering = describeScene(*world);
    EXPECT_EQ(cheering.crowdExcitement, 1.0f);
    ASSERT_TRUE(seated.hall && cheering.hall);
    // Compares the pointers, not the contents: rebuilding an equal hall on each frame would fail
    // here.
    EXPECT_EQ(seated.hall, cheering.hall) << "the hall is built once and kept";
    EXPECT_GT(seated.hall->crowd.size(), 400u);
    EXPECT_GT(crowdTop(cheering), crowdTop(seated) + 0.2f) << "on their feet";
    EXPECT_EQ(armsUp(seated), 0);
    EXPECT_GT(armsUp(cheering), 200) << "with their arms up";
    down->state = engine::RagdollBehaviour::State::Alive;

    // Each slot plays in a look of its own; the combo's finish brings the crowd up.
    std::set<engine::ParticleLook> looks;
    const engine::GameObject* registry = world->find("VFXManager");
    ASSERT_NE(registry, nullptr);
    int slots = 0;
    // The slots are the direct children of the registry that carry a particle system; other
    // children are passed over and do not count towards the eight.
    for (const engine::Transform* child : registry->transform().children()) {
        auto* p = child->gameObject().getComponent<engine::ParticleSystem>();
        if (!p) continue;
        ++slots;
        looks.insert(p->look);
        if (child->gameObject().name() == "combo") {
            EXPECT_EQ(p->excitement, 1.0f);
        }
        if (child->gameObject().name() == "punch_VFX") {
            EXPECT_EQ(p->look, engine::ParticleLook::Sparks);
        }
    }
    EXPECT_EQ(slots, 8);
    // Looks may be shared: with eight slots, five different looks are enough, so up to three slots
    // may repeat another's.
    EXPECT_GE(looks.size(), 5u);
}

// The renderer leaves out a piece of the hall, or a group of the crowd, whose box is out of sight:
// a box that does not hold all it draws would cut holes in the picture.
TEST_F(MatchView, TheHallsPiecesAndCrowdGroupsHoldAllTheyDraw) {
    loadMatch();
    const SceneFrame f = describeScene(*world);
    ASSERT_TRUE(f.hall);
    const Hall& hall = *f.hall;
    // One counter for each triangle. A triangle left at 0 would never be drawn, and one at 2 would
    // be drawn twice, so both are wrong.
    std::vector<int> drawn(hall.indices.size() / 3, 0);
    for (const auto* pieces : {&hall.nearPieces, &hall.farPieces})
        for (const HallPiece& p : *pieces) {
            // A piece must start on a whole triangle, since the loop takes each index divisible by
            // 3 as the start of one. A piece with first 6 and count 6 covers indices 6 to 11 and
            // so marks triangles 2 and 3.
            ASSERT_EQ(p.first % 3, 0u);
            ASSERT_LE(p.first + p.count, hall.indices.size());
            for (std::uint32_t i = p.first; i < p.first + p.count; ++i) {
                const vec3 at = hall.vertices[hall.indices[i]].position;
                // The limits count as inside, so a box may fit its vertices exactly. The check is
                // needed per vertex: one corner outside is enough for the piece to be culled while
                // part of it is in view.
                ASSERT_TRUE(glm::all(glm::greaterThanEqual(at, p.lo)) && glm::all(glm::lessThanEqual(at, p.hi)))
                    << "a vertex outside its piece's box";
                if (i % 3 == 0) ++drawn[i / 3];
            }
        }
    EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](int n) { return n == 1; })) << "every triangle in one piece";

    std::vector<int> seated(hall.crowd.size(), 0);
    for (const CrowdGroup& g : hall.crowdGroups)
        for (std::uint32_t i = g.first; i < g.first + g.count; ++i) {
            // Marks the member as belonging to this group; as with the triangles, a member in no
            // group would go missing and one in two would be drawn twice.
            ++seated[i];
            // On their feet, arms up, at the top of their bounce.
            CrowdPose p = crowdPose(hall.crowd[i], 0.0, 1.0f);
            // The farthest points of a member: the top of the head, 0.11 above its centre, both
            // raised hands and the base. The pose is taken at full excitement because a box fitted
            // to the seated crowd would be too low once it stands.
            for (const vec3 point : {p.head + vec3(0, 0.11f, 0), p.handL, p.handR, hall.crowd[i].base})
                EXPECT_TRUE(glm::all(glm::greaterThanEqual(point, g.lo)) && glm::all(glm::lessThanEqual(point, g.hi)));
        }
    EXPECT_TRUE(std::all_of(seated.begin(), seated.end(), [](int n) { return n == 1; })) << "everyone in one group";

    // The lamps over the ring throw their light down towards it, and it fades out above the
    // wrestlers' heads.
    ASSERT_EQ(hall.beams.size(), 8u);
    for (const Hall::Beam& b : hall.beams) {
        EXPECT_GT(b.top.y, f.spotCentre.y + 5.0f);
        EXPECT_GT(b.bottom.y, f.spotCentre.y + 2.5f);
        // The distance along the floor from the middle of the ring, heights left out, so the check
        // is on which way the beam leans and not on how long it is.
        const auto fromMiddle = [&](vec3 p) { return glm::length(vec2(p.x - f.spotCentre.x, p.z - f.spotCentre.z)); };
        EXPECT_LT(fromMiddle(b.bottom), fromMiddle(b.top)) << "aimed into the ring";
        EXPECT_TRUE(std::any_of(f.glows.begin(), f.glows.end(), [&](const Glow& g) { return glm::length(g.position - b.top) < 0.5f; }))
            << "from a lamp";
    }
    // Compares the shared pointers again, so the hall must be the same object and not merely an
    // equal one.
    EXPECT_EQ(describeScene(*world).hall, f.hall) << "kept from one frame to the next";
}

// A head of the crowd is a disc turned to the camera: every triangle must face it (wound as the
// renderer's culling keeps), the disc round and as wide as the ball it stands for, and its normals
// those of the ball's front half, so it is shaded as one.
TEST(CrowdHead, TheDiscFacesItsFrontAndCoversTheBall) {
    // The rule must hold for coarse and fine discs alike, since fewer sides make a polygon that
    // differs more from a circle.
    for (const int sides : {6, 8, 12}) {
        SCOPED_TRACE(sides);
        const MeshData d = headDisc(sides);
        ASSERT_EQ(d.indices.size(), static_cast<std::size_t>(3 * sides));
        float area = 0.0f;
        for (std::size_t t = 0; t < d.indices.size(); t += 3) {
            const vec3 a = d.position(d.indices[t]), b = d.position(d.indices[t + 1]), c = d.position(d.indices[t + 2]);
            // The z of the cross product is twice the triangle's area, positive when the corners
            // run counter-clockwise seen from +z. One value thus serves both the winding check and
            // the sum of the area.
            const float z = glm::cross(b - a, c - a).z;
            EXPECT_GT(z, 0.0f) << "a triangle wound away from the front";
            area += 0.5f * z;
        }
        // The disc stands for a ball of radius 1, whose outline covers pi. A hexagon with its
        // corners at radius 1 covers only about 2.6, so the rim has to lie farther out, at about
        // 1.10 for six sides, to make up for the flat edges.
        EXPECT_NEAR(area, 3.14159265f, 0.03f) << "as much as the ball covers";
        // Vertex 0 is the centre and faces straight to the front; the loop below starts at 1
        // because the others are the rim, where a ball's surface has turned fully sideways.
        EXPECT_EQ(d.normal(0), vec3(0, 0, 1));
        for (unsigned i = 1; i < d.count(); ++i) {
            EXPECT_NEAR(d.normal(i).z, 0.0f, 1e-6f);
            EXPECT_NEAR(glm::dot(glm::normalize(d.position(i)), d.normal(i)), 1.0f, 1e-5f) << "outwards at the rim";
        }
    }
}

// Whether the segment from a to b passes through the inside of the box from lo to hi.
bool passesThrough(vec3 a, vec3 b, vec3 lo, vec3 hi) {
    // t0 and t1 hold the part of the segment, as fractions from a to b, that is still inside the
    // box; each axis can only narrow it. From x -1 to x 3 through a box from 0 to 2, the x axis
    // leaves 0.25 to 0.75.
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float d = b[k] - a[k];
        // Along this axis the segment hardly moves, so dividing by d would give huge or undefined
        // values. It is either outside the slab all the way, or the axis sets no limit. Lying on a
        // face counts as outside.
        if (std::fabs(d) < 1e-9f) {
            if (a[k] <= lo[k] || a[k] >= hi[k]) return false;
            continue;
        }
        float u = (lo[k] - a[k]) / d, v = (hi[k] - a[k]) / d;
        // A segment running towards lower values meets the high face first, so the two crossings
        // are put in order before they narrow the range.
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
    }
    // Strictly less: a segment that just touches a corner or an edge has t0 equal to t1 and does
    // not pass through the inside.
    return t0 < t1;
}

// A piece of the hall drawn only from some places must be hidden behind the ring from all the
// others: a camera on the mat, or over it, sees none of the apron's sides, and a camera beyond a
// side (or looking down over its edge) sees that side.
TEST_F(MatchView, TheApronsSidesAreLeftOutOnlyWhereTheRingHidesThem) {
    loadMatch();
    const SceneFrame f = describeScene(*world);
    ASSERT_TRUE(f.hall);
    const Hall& hall = *f.hall;
    // The ring as solid blocks: the mat on top (its edge a little proud of the skirt), the apron's
    // skirt under it (its panels' outer faces 2 cm inside the mat's edge).
    vec3 matLo(1e9f), matHi(-1e9f);
    // The mat is known by its colour alone, and its box is gathered from those vertices. It starts
    // inside out, so if no vertex has that colour the check below fails.
    for (const HallVertex& v : hall.vertices)
        if (glm::length(v.color - ArenaColors::mat) < 1e-5f) matLo = glm::min(matLo, v.position), matHi = glm::max(matHi, v.position);
    ASSERT_LT(matLo.x, matHi.x);
    // The blocks are shrunk by 1 mm so that a corner lying on the surface of a block is not
    // counted as hidden by the very face it belongs to. The skirt's 0.021 is the 2 cm it stands
    // back plus that 1 mm.
    const vec3 inset{0.001f}, skirtInset{0.021f, 0.0f, 0.021f};
    const vec3 skirtLo = vec3(matLo.x, matHi.y - 1.2f, matLo.z) + skirtInset, skirtHi = vec3(matHi.x, matLo.y, matHi.z) - skirtInset;
    // A point is hidden when the line from the eye goes through either block. The skirt is raised
    // by 0.001 to meet the bottom of the shrunken mat; otherwise a line could slip through the gap
    // the shrinking left between them.
    const auto hidden = [&](vec3 eye, vec3 v) {
        return passesThrough(eye, v, matLo + inset, matHi - inset) || passesThrough(eye, v, skirtLo, skirtHi + vec3(0, 0.001f, 0));
    };
    const vec3 centre = (matLo + matHi) * 0.5f;

    int sides = 0;
    for (const HallPiece& p : hall.nearPieces) {
        // Pieces with a zero seenFrom are not tied to a viewing side, so there is nothing to check
        // about where they are left out.
        if (p.seenFrom == engine::vec4(0.0f)) continue;
        ++sides;
        // The way out of the ring this piece lies.
        const vec3 mid = (p.lo + p.hi) * 0.5f - centre;
        // The longer of the two horizontal offsets decides which side the piece is on: an offset
        // of (-3, 0, 0.2) gives the direction (-1, 0, 0).
        const vec3 out = std::fabs(mid.x) > std::fabs(mid.z) ? vec3(glm::sign(mid.x), 0, 0) : vec3(0, 0, glm::sign(mid.z));
        // Half the mat's width along that direction. The abs keeps it positive on the -x and -z
        // sides too, so adding to it moves outwards on each of the four.
        const float half = glm::dot(matHi - centre, glm::abs(out));
        EXPECT_TRUE(p.seenBy(centre + out * (half + 3.0f) + vec3(0, 1.0f, 0))) << "from beyond its side";
        EXPECT_TRUE(p.seenBy(centre + out * (half - 0.2f) + vec3(0, 2.5f, 0))) << "looking down over its edge";
        EXPECT_FALSE(p.seenBy(centre + vec3(0, 2.0f, 0))) << "from the middle of the ring";
        int hiddenEyes = 0;
        // The eyes form a grid of 17 by 17 places at six heights, 1734 in all, reaching 3 units
        // beyond the mat on each side. It therefore holds eyes on the ring, over its edge and well
        // outside.
        for (float x = -1.0f; x <= 1.0f; x += 0.125f)
            for (float z = -1.0f; z <= 1.0f; z += 0.125f)
                for (float y : {0.3f, 1.0f, 2.0f, 3.5f, 5.0f, 7.0f}) {
                    const vec3 eye = centre + vec3(x * (matHi.x - centre.x + 3.0f), y, z * (matHi.z - centre.z + 3.0f));
                    // Only the places from which the piece is left out are tested. Drawing a piece
                    // that is hidden costs time but cuts no hole, so it is not a failure here.
                    if (p.seenBy(eye)) continue;
                    ++hiddenEyes;
                    for (std::uint32_t i = p.first; i < p.first + p.count; ++i) {
                        const vec3 v = hall.vertices[hall.indices[i]].position;
                        ASSERT_TRUE(hidden(eye, v))
                            << "a corner of the apron at (" << v.x << ", " << v.y << ", " << v.z << ") is in sight of (" << eye.x
                            << ", " << eye.y << ", " << eye.z << ")";
                    }
                }
        // Guards against an empty proof: a piece drawn from nearly everywhere would pass the loop
        // above without a single corner being tested.
        EXPECT_GT(hiddenEyes, 100);
    }
    EXPECT_EQ(sides, 4);
}

// What the hall builds is filled on every frame it is in view, hidden or not: it builds no face that
// only ever lies behind another (the inside of the apron's skirt, the fronts of the steps behind the
// step before them), yet no hole where a face is seen (the ends of the steps at the entrance way).
TEST_F(MatchView, TheHallBuildsTheFacesThatCanBeSeenAndNoOthers) {
    loadMatch();
    const SceneFrame f = describeScene(*world);
    ASSERT_TRUE(f.hall);
    const Hall& hall = *f.hall;
    struct Face {
        vec3 a, b, c, normal, centre;
    };
    // The faces are sorted by colour, which is the one thing in the hall's mesh that tells its
    // parts apart; the first corner's colour stands for the whole triangle.
    std::vector<Face> apron, stands;
    vec3 centre(0.0f), matLo(1e9f), matHi(-1e9f);
    float floorY = 1e9f;
    for (std::size_t t = 0; t + 2 < hall.indices.size(); t += 3) {
        const HallVertex &a = hall.vertices[hall.indices[t]], &b = hall.vertices[hall.indices[t + 1]],
                         &c = hall.vertices[hall.indices[t + 2]];
        // The normal comes from the order of the corners, so its sign is not yet known to point
        // out of the solid. It is put right once the winding has been read from the mat.
        const Face face{a.position, b.position, c.position, glm::normalize(glm::cross(b.position - a.position, c.position - a.position)),
                        (a.position + b.position + c.position) / 3.0f};
        if (glm::length(a.color - ArenaColors::apron) < 1e-5f) apron.push_back(face);
        if (glm::length(a.color - ArenaColors::stands) < 1e-5f) {
            stands.push_back(face);
            // The lowest point of the stands serves as the floor, the height that heightAt answers
            // where no step stands.
            floorY = std::min({floorY, a.position.y, b.position.y, c.position.y});
        }
        if (glm::length(a.color - ArenaColors::mat) < 1e-5f)
            for (const vec3 p : {a.position, b.position, c.position}) matLo = glm::min(matLo, p), matHi = glm::max(matHi, p);
    }
    ASSERT_FALSE(apron.empty());
    ASSERT_FALSE(stands.empty());
    centre = (matLo + matHi) * 0.5f;
    // The winding the renderer keeps, from the mat's top: its normal must point up.
    float wound = 0.0f;
    // A second pass is needed because matHi is complete only after the first. The heights can be
    // compared exactly, since matHi.y was copied from one of these same vertices.
    for (std::size_t t = 0; t + 2 < hall.indices.size(); t += 3) {
        const HallVertex &a = hall.vertices[hall.indices[t]], &b = hall.vertices[hall.indices[t + 1]],
                         &c = hall.vertices[hall.indices[t + 2]];
        if (glm::length(a.color - ArenaColors::mat) < 1e-5f && a.position.y == matHi.y && b.position.y == matHi.y && c.position.y == matHi.y)
            wound = glm::sign(glm::cross(b.position - a.position, c.position - a.position).y);
    }
    // Still zero if no triangle lies flat on top of the mat; multiplying by it would wipe out all
    // the normals and make the checks below meaningless.
    ASSERT_NE(wound, 0.0f);
    // From here on each normal points to the side from which its face is drawn, whichever way
    // round the mesh is wound.
    for (std::vector<Face>* faces : {&apron, &stands})
        for (Face& face : *faces) face.normal *= wound;
    const auto outOfRing = [&](vec3 p) { return vec3(p.x - centre.x, 0.0f, p.z - centre.z); };

    // The skirt shows only its outside: its tops lie under the mat, its bottoms on the floor, the
    // inside of each panel behind the mat or the panel across the ring.
    for (const Face& face : apron) {
        EXPECT_LT(std::fabs(face.normal.y), 0.01f) << "a top or bottom of the skirt at y " << face.centre.y;
        // The face's normal is measured against the way out from the middle of the ring, so one
        // check serves all four sides; a positive product means that it is turned outwards.
        EXPECT_GT(glm::dot(face.normal, outOfRing(face.centre)), 0.0f)
            << "a face of the skirt turned to the middle at (" << face.centre.x << ", " << face.centre.y << ", " << face.centre.z << ")";
    }

    // How high the stands are at a spot on the floor: the highest top over it.
    const auto inTriangle = [](vec2 p, vec2 a, vec2 b, vec2 c) {
        // Twice the signed area of u, v, w: its sign tells on which side of the line from u to v
        // the point w lies.
        const auto side = [](vec2 u, vec2 v, vec2 w) { return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x); };
        const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
        // The point is outside only if it lies on different sides of different edges. Triangles of
        // either winding thus work, and a point on an edge counts as inside, so the seam between
        // two triangles is no hole.
        return !((d1 < -1e-6f || d2 < -1e-6f || d3 < -1e-6f) && (d1 > 1e-6f || d2 > 1e-6f || d3 > 1e-6f));
    };
    // Looks straight down on the stands: of the faces turned upwards that lie over or under the
    // spot, the highest wins. The tops are taken as flat, so one corner's height is enough.
    const auto heightAt = [&](vec3 p) {
        float top = floorY;
        for (const Face& s : stands)
            if (s.normal.y > 0.9f && inTriangle({p.x, p.z}, {s.a.x, s.a.z}, {s.b.x, s.b.z}, {s.c.x, s.c.z})) top = std::max(top, s.a.y);
        return top;
    };
    // A step's front reaches down to the top of the step before it, no further.
    int fronts = 0;
    for (const Face& face : stands) {
        // Turned to the ring: against the way out of it on its side.
        const vec3 out = outOfRing(face.centre);
        const vec3 side = std::fabs(out.x) > std::fabs(out.z) ? vec3(glm::sign(out.x), 0, 0) : vec3(0, 0, glm::sign(out.z));
        // Keeps the faces turned to the ring within about 8 degrees; tops, ends and faces turned
        // another way are passed over.
        if (glm::dot(face.normal, side) > -0.99f) continue;
        ++fronts;
        const float lowest = std::min({face.a.y, face.b.y, face.c.y});
        // A spot 5 cm in front of the face, on the ring's side, which falls on the step before it,
        // or on the floor for the first row.
        const vec3 before = face.centre + face.normal * 0.05f;
        // With the step before it 0.8 high, a front that starts at 0.8 passes, while one that
        // starts at 0.4 has 0.4 of its height buried and fails. The 1 mm allows for rounding.
        EXPECT_GE(lowest, heightAt(before) - 1e-3f)
            << "a step's front hidden behind the step before it, at (" << face.centre.x << ", " << lowest << ", " << face.centre.z << ")";
    }
    // Counts triangles, not steps. Six rows on four sides make 24 fronts, so more than that many
    // triangles must have been checked.
    EXPECT_GT(fronts, 24) << "six rows of steps a side";

    // The entrance way runs out through a gap in the stands along x: the steps' ends there face the
    // gap and are closed from the floor up to each step's top.
    std::vector<const Face*> ends;
    // An end is a face square to z, more than 4 out on the -x side and within 4 of the middle
    // line. The last condition asks that its normal point back to that line, into the gap and not
    // into the stands.
    for (const Face& face : stands)
        if (std::fabs(face.normal.z) > 0.99f && face.centre.x < centre.x - 4.0f && std::fabs(face.centre.z - centre.z) < 4.0f &&
            face.normal.z * (face.centre.z - centre.z) < 0.0f)
            ends.push_back(&face);
    ASSERT_FALSE(ends.empty()) << "the steps' ends at the entrance way";
    int checked = 0;
    for (const Face& top : stands) {
        // Only the steps on the side of the entrance way border on the gap, so the other tops have
        // no end to be closed there.
        if (top.normal.y < 0.9f || top.centre.x > centre.x - 4.0f) continue;
        for (const Face* end : ends) {
            // An end lies in one plane of z, so any of its corners gives the plane. A top borders
            // on the gap when its highest or lowest z is in that plane.
            const float gapZ = end->a.z;
            // The top's edge along the gap.
            if (std::fabs(glm::max(glm::max(top.a.z, top.b.z), top.c.z) - gapZ) > 1e-3f &&
                std::fabs(glm::min(glm::min(top.a.z, top.b.z), top.c.z) - gapZ) > 1e-3f)
                continue;
            // The samples are kept off the rim of the end, where rounding could put a point just
            // outside. For a top from x 0 to 0.9 they stand at 0.1, 0.4 and 0.7, and upwards at
            // every 0.2 from just over the floor.
            const float x0 = std::min({top.a.x, top.b.x, top.c.x}), x1 = std::max({top.a.x, top.b.x, top.c.x});
            for (float x = x0 + 0.1f; x < x1 - 0.05f; x += 0.3f)
                for (float y = floorY + 0.05f; y < top.a.y - 0.02f; y += 0.2f) {
                    ++checked;
                    // The point is tested in x and y against the ends in the same plane, since an
                    // end may be made of several triangles and any one of them closes it.
                    EXPECT_TRUE(std::any_of(ends.begin(), ends.end(), [&](const Face* e) {
                        return std::fabs(e->a.z - gapZ) < 1e-3f && inTriangle({x, y}, {e->a.x, e->a.y}, {e->b.x, e->b.y}, {e->c.x, e->c.y});
                    })) << "a hole in the end of a step at the entrance way, at (" << x << ", " << y << ", " << gapZ << ")";
                }
            // One matching end is enough: the samples above were already tested against all ends
            // in that plane, and going on would repeat them.
            break;
        }
    }
    // Shows that tops were matched to ends at all; had none been, no sample would have been taken
    // and the loops would pass silently.
    EXPECT_GT(checked, 40);
}

TEST_F(MatchView, ABodyHeldUpRestsOnTheHandsThatHoldIt) {
    loadMatch();
    ASSERT_TRUE(world->click("playerComboButton").empty());
    int held = 0;
    for (int frame = 0; frame < 600; ++frame) {
        frames(1);
        const SceneFrame f = describeScene(*world);
        // Frames before the twins take over, or after they have gone, are passed over. The
        // player's twin is first in the list and the opponent's second, which the two bodies below
        // rely on.
        if (f.bodies.size() != 2 || f.fighters.size() != 2 || f.fighters[1] != "ComboEnemyE1") continue;
        const Body& holder = f.bodies[0];
        const Body& lifted = f.bodies[1];
        float lowest = 1e9f;
        // Mesh vertices are in the body's own space and must go through its model matrix before
        // their height means anything; the landmarks below are compared as they are, being in the
        // world's space already.
        for (const BodyVertex& v : lifted.mesh().vertices) lowest = std::min(lowest, vec3(lifted.model * engine::vec4(v.position, 1.0f)).y);
        if (lowest < f.spotCentre.y + 1.0f) continue;  // on the mat, or on the way down to it in the slam
        ++held;
        // The point midway between the hands is where the weight should rest, so the hips are
        // compared with it and not with either hand, with the height and the distance along the
        // floor held to limits of their own.
        const vec3 hands = (holder.landmarks.handL + holder.landmarks.handR) * 0.5f;
        const vec3 hips = lifted.landmarks.pelvis;
        EXPECT_LT(std::fabs(hips.y - hands.y), 0.25f) << "at " << world->time().time << " s the lifted body is on the hands";
        EXPECT_LT(glm::length(vec3(hips.x - hands.x, 0, hips.z - hands.z)), 0.3f) << "at " << world->time().time << " s";
    }
    // Without enough frames in which the body is held up, the checks inside the loop would have
    // proved nothing.
    EXPECT_GT(held, 10) << "the combo lifts its victim";
}

TEST_F(MatchView, AFistStopsOnTheHeadOrChestItHitsNotInsideIt) {
    loadMatch();
    int near = 0;
    // Standing still: the opponent walks in and lays into the player.
    for (int frame = 0; frame < 60 * 25; ++frame) {
        frames(1);
        // The fight advances by each frame, but only every third is looked at: describing the
        // scene and measuring its bodies on all 1500 would add time and little else.
        if (frame % 3) continue;
        const SceneFrame f = describeScene(*world);
        if (f.bodies.size() != 2) continue;
        // Each body is taken once as the hitter and once as the one hit, since both may strike.
        for (int a = 0; a < 2; ++a) {
            const Landmarks& hitter = f.bodies[static_cast<std::size_t>(a)].landmarks;
            const Landmarks& hit = f.bodies[static_cast<std::size_t>(1 - a)].landmarks;
            for (const vec3 fist : {hitter.handL, hitter.handR}) {
                const float head = glm::length(fist - hit.head), chest = glm::length(fist - hit.chest);
                // Counts the fists that come within reach of a target. Without it the test would
                // pass if the two never met, as distant fists satisfy the limits below with ease.
                if (head < 0.4f || chest < 0.45f) ++near;
                // A head is about 0.12 round its centre, a chest 0.14 deep in front of it, a fist 0.05.
                EXPECT_GT(head, 0.17f) << "a fist inside the head at " << world->time().time << " s";
                // Made up of the chest's 0.14 and the fist's 0.05; the limit for the head is in
                // the same way 0.12 and 0.05. A smaller distance between the centres means that
                // the two overlap.
                EXPECT_GT(chest, 0.19f) << "a fist inside the chest at " << world->time().time << " s";
            }
        }
    }
    EXPECT_GT(near, 5) << "blows came close enough to land";
}

TEST_F(MatchView, AKnockedOutWrestlerFallsAsABodyOntoTheMat) {
    loadMatch();
    seconds(6.0);  // into the round
    engine::GameObject* enemy = world->find("EnemyE1");
    ASSERT_NE(enemy, nullptr);
    auto* stats = enemy->getComponent<game::User_Stats>();
    ASSERT_NE(stats, nullptr);
    // Names and bodies share their index, so the name found at i gives the body at i. The pointer
    // leads into the frame passed in, so that frame must be kept in a variable for as long as the
    // body is used.
    auto bodyOf = [&](const SceneFrame& f) -> const Body* {
        // The free fighter, or its combo twin that stands in for it once the bout is over.
        for (std::size_t i = 0; i < f.fighters.size(); ++i)
            if (f.fighters[i] == "EnemyE1" || f.fighters[i] == "ComboEnemyE1") return &f.bodies[i];
        return nullptr;
    };
    const SceneFrame standing = describeScene(*world);
    ASSERT_NE(bodyOf(standing), nullptr);
    const float mat = standing.spotCentre.y;
    // The mat's height is subtracted or added throughout, because the ring stands above the origin
    // of the world or may do so.
    EXPECT_GT(bodyOf(standing)->landmarks.head.y, mat + 1.5f);

    stats->Health = 2.0f;  // knocked out: the fight sees the health and calls it
    stats->Alive = false;
    // Both start far higher than the body can be, so the first frame measured replaces them.
    float lowestHead = 9.0f, sunk = 9.0f;
    int dusty = 0;
    for (int frame = 0; frame < 150; ++frame) {
        frames(1);
        const SceneFrame f = describeScene(*world);
        const Body* body = bodyOf(f);
        ASSERT_NE(body, nullptr);
        lowestHead = std::min(lowestHead, body->landmarks.head.y - mat);
        // Dust is found as blobs close to the mat that are not fully transparent; model[3][1] is
        // the height of the blob's position in its matrix. The count is summed over the frames, so
        // one puff seen in ten frames counts ten times.
        dusty += static_cast<int>(std::count_if(f.shadows.begin(), f.shadows.end(), [&](const Instance& i) {
            return i.mesh == Mesh::Blob && i.model[3][1] < mat + 0.4f && i.color.w > 0.0f;
        }));
        // Every vertex is measured in every frame, not only at the end, since a body could dip
        // through the mat during the fall and come up again.
        for (const BodyVertex& v : body->mesh().vertices)
            sunk = std::min(sunk, vec3(body->model * engine::vec4(v.position, 1.0f)).y - mat);
    }
    const SceneFrame after = describeScene(*world);
    ASSERT_NE(bodyOf(after), nullptr);
    const Body& down = *bodyOf(after);
    EXPECT_LT(down.landmarks.head.y - mat, 0.35f) << "it lies on the mat";
    EXPECT_LT(down.landmarks.chest.y - mat, 0.35f);
    EXPECT_GT(sunk, -0.03f) << "and never sinks into it";
    // Measured from the head's place in the frame kept from before the blow. A wrestler who merely
    // crumpled would also end low, so the distance is checked apart from the height.
    EXPECT_GT(glm::length(down.landmarks.head - bodyOf(standing)->landmarks.head), 1.0f) << "thrown by the blow";
    EXPECT_GT(dusty, 20) << "the landing raises dust";
    seconds(2.0);
    const SceneFrame later = describeScene(*world);
    // Checked against all blobs, without the limits of height and opacity used above, so that none
    // may linger unseen.
    EXPECT_EQ(std::count_if(later.shadows.begin(), later.shadows.end(), [](const Instance& i) { return i.mesh == Mesh::Blob; }), 0)
        << "and it settles";
}

// No match is loaded, so the world holds a single object and no camera. The frame must come back
// empty instead of failing on the camera it lacks.
TEST_F(MatchView, AWorldWithoutACameraShowsNoScene) {
    world->createObject("Lonely");
    const SceneFrame f = describeScene(*world);
    EXPECT_FALSE(f.hasCamera);
    EXPECT_TRUE(f.solids.empty());
}

// Uses a bare world in place of a match, so that the shapes a test adds are the sole things in the
// frame and can be counted exactly.
class ShapeLooks : public testing_support::WorldTest {};

TEST_F(ShapeLooks, AShapeIsDrawnWhereItsObjectStandsInItsSizeColourAndMaterial) {
    engine::GameObject* eye = world->createObject("Eye");
    // A scene without a camera gives an empty frame, as the test above shows, so the world needs
    // one before any shape can appear.
    eye->setTag("MainCamera");
    eye->addComponent<engine::Camera>();
    engine::GameObject* crate = world->createObject("Crate");
    crate->transform().setPosition({1.0f, 0.5f, 4.0f});
    engine::Look::addShape(*crate, {engine::ShapeKind::Box, {2.0f, 1.0f, 0.5f}, {0.3f, 0.6f, 0.9f, 1.0f}});
    engine::GameObject* puddle = world->createObject("Puddle");
    engine::Look::addShape(*puddle, {engine::ShapeKind::Cylinder, {1.0f, 0.01f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.4f},
                                     engine::Material::SeeThrough});
    frames(1);

    const SceneFrame f = describeScene(*world);
    // The two shapes go into different lists by their material: the opaque box into the solids,
    // the see-through cylinder into the shadows, which are blended.
    ASSERT_EQ(f.solids.size(), 1u);
    EXPECT_EQ(f.solids[0].mesh, Mesh::Cube);
    EXPECT_EQ(f.solids[0].color, engine::vec4(0.3f, 0.6f, 0.9f, 1.0f));
    // Follows a corner of the unit cube through size and position: x is 1 + 0.5 * 2 = 2, y is 0.5
    // + 0.5 * 1 = 1 and z is 4 + 0.5 * 0.5 = 4.25.
    EXPECT_EQ(vec3(f.solids[0].model * engine::vec4(0.5f, 0.5f, 0.5f, 1.0f)), vec3(2.0f, 1.0f, 4.25f));
    ASSERT_EQ(f.shadows.size(), 1u) << "see-through, over what is under it";
    EXPECT_EQ(f.shadows[0].mesh, Mesh::Cylinder);
    EXPECT_TRUE(f.fighters.empty()) << "a shape is no figure";

    puddle->setActive(false);
    EXPECT_TRUE(describeScene(*world).shadows.empty()) << "only live objects show";
}

TEST(CanvasInTheWindow, TheCanvasKeepsItsShapeCentredInAnyWindow) {
    // The canvas is 1280 by 720 and is scaled by the tighter side. A window 1280 by 1024 leaves
    // 1024 - 720 = 304 spare, 152 on each side. A window of no size still gives a viewport of 1 by
    // 1, so that nothing divides by zero.
    const struct {
        int w, h;
        CanvasViewport expected;
    } cases[] = {
        {1280, 720, {0, 0, 1280, 720}},
        {1920, 1080, {0, 0, 1920, 1080}},
        {1280, 1024, {0, 152, 1280, 720}},  // bands above and below
        {2000, 720, {360, 0, 1280, 720}},   // bands left and right
        {0, 0, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const CanvasViewport v = fitCanvas(c.w, c.h);
        EXPECT_EQ(std::tie(v.x, v.y, v.width, v.height), std::tie(c.expected.x, c.expected.y, c.expected.width, c.expected.height))
            << c.w << "x" << c.h;
    }
    // The mouse counts from the top left; the canvas from the bottom left.
    const CanvasViewport v = fitCanvas(1920, 1200);
    // In a window of 1920 by 1200 the canvas is 1080 high, scaled by 1.5, with a band of 60 above
    // and below. The window's y of 60 is thus the canvas's top, 720, and 1140 its bottom, 0.
    EXPECT_EQ(windowToCanvas(v, 1200, 0.0f, 60.0f), vec2(0.0f, 720.0f));
    EXPECT_EQ(windowToCanvas(v, 1200, 1920.0f, 1140.0f), vec2(1280.0f, 0.0f));
    EXPECT_EQ(windowToCanvas(v, 1200, 960.0f, 600.0f), vec2(640.0f, 360.0f));
}

class UiLooks : public testing_support::WorldTest {
protected:
    // Anchors the picture to the middle of its parent. Directly on the canvas that is (640, 360),
    // the spot where the tests press, so a button made here is under the pointer unless it is
    // placed again.
    engine::Image* image(const char* name, engine::GameObject* parent, const char* sprite, vec2 size,
                         engine::vec4 colour = engine::vec4(1.0f)) {
        engine::GameObject* o = world->createObject(name, parent);
        o->addComponent<engine::RectTransform>()->place({0.5f, 0.5f}, {0, 0}, size);
        auto* i = o->addComponent<engine::Image>();
        i->sprite = sprite;
        i->color = colour;
        return i;
    }
    // Draws the UI afresh on each call, so it shows the state after the latest frame. The
    // reference leads into items, which the next call replaces: copy what must outlast it. A name
    // that is not drawn throws, which fails the test.
    const engine::UiDrawItem& item(const std::string& name) {
        items = engine::UiSystem::drawList(*world);
        for (const auto& i : items)
            if (i.objectName == name) return i;
        throw std::runtime_error("nothing drawn for " + name);
    }
    engine::GameObject* canvas() {
        engine::GameObject* c = world->createObject("Canvas");
        c->addComponent<engine::Canvas>();
        c->addComponent<engine::RectTransform>();
        return c;
    }
    std::vector<engine::UiDrawItem> items;
};

TEST_F(UiLooks, PicturesAreShapesInTheirOwnColourOrTheGamesTint) {
    engine::GameObject* c = canvas();
    image("Panel", c, "", {300, 200}, {0.1f, 0.2f, 0.3f, 0.5f});
    image("JoyStick", c, "joystick_knob", {120, 120});
    image("HealthFill", c, "bar_fill", {395, 34}, {0.98f, 0.82f, 0.16f, 1.0f});
    image("Plain", c, "bar_fill", {395, 34});
    engine::Image* pressed = image("PunchButton", c, "punch_button", {130, 130});
    // Half grey, so that the colour of the pressed button can be foretold as the released one
    // times 0.5.
    pressed->gameObject().addComponent<engine::Button>()->pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
    frames(1);

    EXPECT_EQ(imageLook(item("Panel")).color, engine::vec4(0.1f, 0.2f, 0.3f, 0.5f)) << "no picture: its own colour";
    EXPECT_EQ(imageLook(item("JoyStick")).shape, UiShape::Ellipse);
    EXPECT_EQ(vec3(imageLook(item("JoyStick")).color), pictureColor("joystick_knob")) << "a white picture: its stand-in";
    EXPECT_EQ(imageLook(item("HealthFill")).color, engine::vec4(0.98f, 0.82f, 0.16f, 1.0f)) << "a tinted picture: the tint";
    EXPECT_EQ(imageLook(item("Plain")).shape, UiShape::Rounded);

    // Copied out of the look before the press, since the comparison needs the colour of an earlier
    // frame.
    const vec3 released = vec3(imageLook(item("PunchButton")).color);
    world->input().queuePointer(engine::PointerPhase::Down, {640, 360});
    // The press is only queued; it takes a frame for the button to receive it.
    frames(1);
    EXPECT_EQ(vec3(imageLook(item("PunchButton")).color), released * 0.5f) << "a pressed button darkens";

    EXPECT_NE(pictureColor("punch_button"), pictureColor("kick_button"));
    EXPECT_NE(pictureColor("joystick_pad"), pictureColor("joystick_knob"));
    // A picture that no one described still needs a steady colour: the same name must give the
    // same one each time, or it would flicker.
    EXPECT_EQ(pictureColor("some_picture"), pictureColor("some_picture"));
}

// Whether every stroke lies within `r` (a turned stroke by its centre).
bool within(const std::vector<UiStroke>& strokes, const engine::Rect& r) {
    // Grown by one unit on each side, so that a stroke along the very edge does not fail by
    // rounding.
    const engine::Rect grown{r.min - vec2(1.0f), r.max + vec2(1.0f)};
    return std::all_of(strokes.begin(), strokes.end(), [&](const UiStroke& s) {
        // The rect of a turned stroke is given before the turning, so its corners say nothing of
        // where it ends up; its centre does not move and can be checked.
        return s.rotation == 0.0f ? grown.contains(s.rect.min) && grown.contains(s.rect.max) : grown.contains(s.rect.center());
    });
}

TEST_F(UiLooks, ASignIsDrawnAsAnIconInsideItsPictureAndNeverAsItsName) {
    engine::GameObject* c = canvas();
    engine::Image* pad = image("Pad", c, "joystick_pad", {200, 200});
    image("Knob", &pad->gameObject(), "joystick_knob", {90, 90});
    engine::Image* button = image("KickButton", c, "round_button", {130, 130});
    button->gameObject().addComponent<engine::Button>();
    image("KickIcon", &button->gameObject(), "kick_icon", {60, 60});
    engine::Image* bar = image("Fill", c, "bar_fill", {395, 34});
    bar->fillMethod = engine::FillMethod::Horizontal;
    // A name that the table of pictures does not know, to see that such a picture is still more
    // than a flat patch.
    image("Unknown", c, "a_picture_of_a_later_screen", {120, 60});
    frames(1);

    for (const char* name : {"Pad", "Knob", "KickIcon"}) {
        const auto& i = item(name);
        // The item refers into the list that item() refills, so it is used up within this turn of
        // the loop, before the next name is looked for.
        const auto decor = pictureDecor(i);
        EXPECT_TRUE(within(decor, i.rect)) << name;
        const engine::Icon icon = game::scenes::pictureLookFor(i.sprite)->icon;
        EXPECT_NE(icon, engine::Icon::None) << name;
        // The decoration may add a rim or a sheen to the icon, so it must have at least as many
        // strokes as the icon alone, not exactly as many.
        EXPECT_GE(decor.size(), iconStrokes(icon, i.rect, 0.0f, engine::vec4(1.0f)).size()) << name << " wears its icon";
    }
    EXPECT_TRUE(pictureDecor(item("Fill")).empty()) << "a filling bar is a plain bar";
    EXPECT_FALSE(pictureDecor(item("Unknown")).empty()) << "a picture no one described still has its rim and sheen";

    // Every icon has strokes of its own, inside its rect however the rect is turned.
    const engine::Rect r{{100, 100}, {180, 160}};
    // Starts at 1 to leave out None, and ends at Bust: an icon added to the enumeration after Bust
    // would not be tested until this limit is moved.
    for (int k = 1; k <= static_cast<int>(engine::Icon::Bust); ++k) {
        const auto icon = static_cast<engine::Icon>(k);
        for (float turn : {0.0f, 90.0f}) {
            const auto strokes = iconStrokes(icon, r, turn, engine::vec4(1.0f));
            EXPECT_FALSE(strokes.empty()) << k;
            // The icon keeps to a square as wide as the rect's shorter side. The rect is 80 by 60
            // about (140, 130), so the square runs from (110, 100) to (170, 160) and is the same
            // after a quarter turn.
            const engine::Rect square{r.center() - vec2(30.0f), r.center() + vec2(30.0f)};
            EXPECT_TRUE(within(strokes, square)) << "icon " << k << " turned " << turn;
        }
    }
    EXPECT_NE(iconStrokes(engine::Icon::Plus, r, 0, engine::vec4(1.0f)).size(),
              iconStrokes(engine::Icon::Minus, r, 0, engine::vec4(1.0f)).size());
}

TEST_F(UiLooks, AButtonShowsWhetherItIsPressedOrCannotBeUsed) {
    engine::GameObject* c = canvas();
    engine::Image* punch = image("PunchButton", c, "zoom_in", {130, 130});
    punch->gameObject().addComponent<engine::Button>();
    // Has the same picture as the first button, so a difference in colour between them comes from
    // the state alone.
    engine::Image* off = image("OffButton", c, "zoom_in", {130, 130});
    // Moved from the middle to a corner, so that the press on the other button further down does
    // not land on this one.
    off->getComponent<engine::RectTransform>()->place({0.1f, 0.1f}, {0, 0}, {130, 130});
    off->gameObject().addComponent<engine::Button>()->interactable = false;
    engine::GameObject* bars = world->createObject("Bar", c);
    bars->addComponent<engine::RectTransform>()->place({0.5f, 0.9f}, {0, 0}, {395, 34});
    bars->addComponent<engine::Image>()->sprite = "health_frame";
    // The slider cannot be used either, but its object is no button, so it must not be greyed as
    // one.
    bars->addComponent<engine::Slider>()->interactable = false;
    frames(1);

    EXPECT_EQ(widgetState(item("PunchButton")), WidgetState::Normal);
    EXPECT_EQ(widgetState(item("OffButton")), WidgetState::Disabled);
    EXPECT_EQ(widgetState(item("Bar")), WidgetState::Normal) << "a bar the fight drives is not a greyed button";
    const vec3 onColour = vec3(imageLook(item("PunchButton")).color), offColour = vec3(imageLook(item("OffButton")).color);
    // The gap between the strongest and the weakest channel, which measures how colourful it is:
    // (0.9, 0.5, 0.1) gives 0.8 and a pure grey gives 0. Brightness alone would not tell grey from
    // a dark colour.
    auto spread = [](vec3 v) { return std::max({v.x, v.y, v.z}) - std::min({v.x, v.y, v.z}); };
    EXPECT_LT(spread(offColour), 0.5f * spread(onColour)) << "a disabled button is greyed";
    const float sheen = static_cast<float>(pictureDecor(item("PunchButton")).size());

    world->input().queuePointer(engine::PointerPhase::Down, {640, 360});
    frames(1);
    EXPECT_EQ(widgetState(item("PunchButton")), WidgetState::Pressed);
    // The item's rect is the button's place in the layout and stays as it was; the look's rect is
    // what gets drawn. The button therefore shrinks about the same centre without changing the
    // area that takes the touch.
    const ImageLook down = imageLook(item("PunchButton"));
    EXPECT_LT(down.rect.size().x, item("PunchButton").rect.size().x) << "a pressed button sinks";
    EXPECT_EQ(down.rect.center(), item("PunchButton").rect.center());
    EXPECT_LT(static_cast<float>(pictureDecor(item("PunchButton")).size()), sheen) << "and loses its sheen";
}

TEST_F(MatchView, EveryPictureOfTheMatchHudIsDescribed) {
    loadMatch();
    int pictures = 0;
    for (const auto& i : engine::UiSystem::drawList(*world)) {
        // Texts and plain coloured panels have no picture to describe and are passed over.
        if (i.kind != engine::UiDrawItem::Kind::Image || i.sprite.empty()) continue;
        ++pictures;
        EXPECT_NE(game::scenes::pictureLookFor(i.sprite), nullptr) << i.objectName << " shows \"" << i.sprite << "\"";
    }
    // Makes sure that the HUD was there; an empty draw list would pass the loop without a check.
    EXPECT_GT(pictures, 10);
}

// The tests drive a local ad network in a bare world and look at the boxes drawn over the canvas
// and at who gets a touch. Loading takes time in the world, so seconds have to pass between a
// request and its result.
class AdOverlayTest : public testing_support::WorldTest {
protected:
    engine::LocalAdNetwork& network() {
        engine::LocalAdNetworkSettings s;
        // With closing by itself turned off, an ad stays up until a test closes it, however many
        // frames that takes.
        s.autoClose = false;
        auto n = std::make_shared<engine::LocalAdNetwork>(s, engine::mainThreadPoster(*world));
        // The system is handed the shared pointer before this function's own copy goes; the
        // reference returned relies on that to stay valid for the rest of the test.
        world->system<engine::AdsSystem>().install(n);
        return *n;
    }
    std::shared_ptr<engine::FullScreenAd> showInterstitial(engine::LocalAdNetwork& n) {
        std::shared_ptr<engine::FullScreenAd> ad;
        // The callback writes to a local by reference, so it has to come before this function
        // returns; the second that passes below gives it the time. If the load fails, ad stays
        // null, nothing is shown and null is returned for the caller to check.
        n.loadInterstitial("wrestle/interstitial", {}, [&](std::shared_ptr<engine::FullScreenAd> a, auto) { ad = a; });
        seconds(1.0);
        if (ad) ad->show();
        frames(1);
        return ad;
    }
    void tap(AdOverlayPointer& p, engine::LocalAdNetwork& n, vec2 at, bool& reached) {
        reached = p.handle(n, engine::PointerPhase::Down, at);
        // The handler stands before the &&, so the release is delivered even if the press was not
        // taken; otherwise the pointer would be left thinking it is still down. reached ends true
        // only if the overlay took both.
        reached = p.handle(n, engine::PointerPhase::Up, at) && reached;
        frames(1);
    }
};

TEST_F(AdOverlayTest, AFullScreenAdCoversTheGameUntilItsCloseButtonIsPressed) {
    engine::LocalAdNetwork& n = network();
    AdOverlayPointer pointer;
    // Starts as true, so that the check below shows that the overlay really answered no.
    bool taken = true;
    tap(pointer, n, {640, 360}, taken);
    EXPECT_FALSE(taken) << "with no ad up, a touch is the game's";

    auto ad = showInterstitial(n);
    ASSERT_TRUE(ad && n.onScreen());
    int clicks = 0;
    ad->onClicked.add([&] { ++clicks; });
    const auto boxes = adOverlay(n);
    ASSERT_FALSE(boxes.empty());
    // The first box covers the canvas, and the close button is looked for among all the boxes,
    // wherever it stands in the list.
    EXPECT_EQ(boxes.front().rect, engine::Canvas::rect()) << "it covers the whole canvas";
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const OverlayBox& b) { return b.rect == adCloseButton(); }));

    tap(pointer, n, {640, 360}, taken);
    EXPECT_TRUE(taken) << "the game under the ad gets no touch";
    EXPECT_EQ(clicks, 1) << "a tap on the ad is a click on it";
    EXPECT_TRUE(n.onScreen());

    // Press and release are sent one by one here, because tap sends both to the same place and the
    // point is a release elsewhere. The overlay takes both, so the game under it sees neither
    // half.
    EXPECT_TRUE(pointer.handle(n, engine::PointerPhase::Down, adCloseButton().center()));
    EXPECT_TRUE(pointer.handle(n, engine::PointerPhase::Up, {640, 360}));
    EXPECT_TRUE(n.onScreen()) << "a press that slides off the close button closes nothing";
    EXPECT_EQ(clicks, 1) << "nor is it a click";

    tap(pointer, n, adCloseButton().center(), taken);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(n.onScreen());
    // Closing is no click on the ad, so the count stays at the one from the tap in the middle.
    EXPECT_EQ(clicks, 1);
}

TEST_F(AdOverlayTest, BannersSitWhereTheyWereAskedFor) {
    engine::LocalAdNetwork& n = network();
    auto bottom = n.createBanner("wrestle/banner", engine::AdSize::banner(), engine::AdPosition::Bottom);
    auto top = n.createBanner("wrestle/wide", engine::AdSize::smartBanner(), engine::AdPosition::Top);
    auto card = n.createBanner("wrestle/big", engine::AdSize::mediumRectangle(), engine::AdPosition::BottomLeft);
    // The three requests are made together and share the second that follows. The rects checked
    // below come in the order the banners were created.
    for (auto* b : {&bottom, &top, &card}) (*b)->load({});
    seconds(1.0);
    const std::vector<engine::Rect> rects = bannerRects(n);
    ASSERT_EQ(rects.size(), 3u);
    // A banner 320 wide is centred on the canvas of 1280: (1280 - 320) / 2 = 480, up to 800. The
    // wide one takes the whole width and, y counting upwards, the top 50 units from 670 to 720.
    EXPECT_EQ(rects[0], (engine::Rect{{480, 0}, {800, 50}}));
    EXPECT_EQ(rects[1], (engine::Rect{{0, 670}, {1280, 720}}));
    EXPECT_EQ(rects[2], (engine::Rect{{0, 0}, {300, 250}}));
    // Each is drawn inside its own rect, as an ad of the game's own with its mark: no unit's name.
    const auto boxes = adOverlay(n);
    for (const engine::Rect& r : rects) {
        int marks = 0, words = 0;
        for (const OverlayBox& b : boxes) {
            // A box belongs to the banner its centre lies in. Its edges are then held to that
            // banner's rect with half a unit to spare, so a box that sticks out is caught and not
            // passed over.
            if (!r.contains(b.rect.center())) continue;
            EXPECT_GE(b.rect.min.x, r.min.x - 0.5f);
            EXPECT_LE(b.rect.max.x, r.max.x + 0.5f);
            EXPECT_GE(b.rect.min.y, r.min.y - 0.5f);
            EXPECT_LE(b.rect.max.y, r.max.y + 0.5f);
            // The mark is a box whose whole text is "Ad"; other boxes with text count as words,
            // and boxes without text are just background.
            if (b.text == "Ad") ++marks;
            else if (!b.text.empty()) ++words;
        }
        EXPECT_EQ(marks, 1) << "an ad carries its mark";
        EXPECT_GE(words, 2) << "a line of the game's own and a button";
    }
    // The names of the units all begin with "wrestle/" here, so finding that in a text would mean
    // that one is shown to the player.
    for (const OverlayBox& b : boxes) EXPECT_EQ(b.text.find("wrestle/"), std::string::npos) << b.text;
}

// A full-screen ad is one of the game's own, marked as an ad, with its count; the consent form is
// not an ad and carries no mark. Neither shows a unit's name.
TEST_F(AdOverlayTest, FullScreenAdsAreTheGamesOwnAndMarked) {
    engine::LocalAdNetwork& n = network();
    auto ad = showInterstitial(n);
    ASSERT_TRUE(ad && n.onScreen());
    // Asks for the overlay again on each call and keeps the texts alone, leaving out the boxes
    // that are plain shapes.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const OverlayBox& b : adOverlay(n))
            if (!b.text.empty()) out.push_back(b.text);
        return out;
    };
    std::vector<std::string> shown = texts();
    EXPECT_THAT(shown, testing::Contains("Ad"));
    // The count is matched by its form, digits and then " s", since its value depends on how long
    // the ad has been up.
    EXPECT_THAT(shown, testing::Contains(testing::MatchesRegex("[0-9]+ s")));
    for (const std::string& t : shown) {
        EXPECT_EQ(t.find("wrestle/"), std::string::npos) << t;
        EXPECT_EQ(t.find("interstitial"), std::string::npos) << t;
    }
    // Closed through the network and not by a press, as the subject is what is drawn: once no ad
    // is up, the overlay must have no boxes left to cover the game.
    n.closeOnScreen();
    frames(1);
    ASSERT_FALSE(n.onScreen());
    EXPECT_TRUE(adOverlay(n).empty());
}

}  // namespace
