#pragma once
// What the world shows through its main camera this frame, as plain shapes for the renderer: every
// live object that carries a Look (the ring with the arena around it, the posed figures with their
// shadows, the shapes), and the particle bursts.
// Positions are in the game's frame (left-handed, y up, z forward); viewMatrix converts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/view/figure.h"
#include "engine/core/math.h"

namespace engine {
class World;
}

namespace app::view {

// Blob is a coarse sphere, for things too small on screen to need a round one. SoftDisc is a flat
// disc (diameter 1, in the xz plane) that fades from its centre to nothing at its rim: a soft
// shadow. A tube is a cylinder without its ends and fewer sides, for what is only seen from the
// side (the ropes).
enum class Mesh { Cube, Sphere, Cylinder, Blob, SoftDisc, Tube };

// The triangles of a unit mesh (side or diameter 1, centred on the origin; the cylinder along y),
// wound as the renderer draws them. A soft disc's normals carry how dark it is in their x.
struct MeshData {
    std::vector<float> vertices;  // position, normal
    std::vector<unsigned> indices;
    void vertex(engine::vec3 p, engine::vec3 n) { vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z}); }
    engine::vec3 position(unsigned i) const { return {vertices[6 * i], vertices[6 * i + 1], vertices[6 * i + 2]}; }
    engine::vec3 normal(unsigned i) const { return {vertices[6 * i + 3], vertices[6 * i + 4], vertices[6 * i + 5]}; }
    // Orders the triangle the same way round as seen from the side its normals point to.
    void triangle(unsigned a, unsigned b, unsigned c);
    unsigned count() const { return static_cast<unsigned>(vertices.size() / 6); }
};
const MeshData& unitMesh(Mesh mesh);
// A ball of diameter 1 with that many rings from pole to pole and sides round.
MeshData ballMesh(int stacks, int slices);
// A flat disc of radius 1 in the xy plane facing +z, a fan of `sides` triangles round its centre,
// with the normals of a ball's front half: +z at the centre, outwards in the plane at the rim. Turned
// to the camera it is shaded as the ball it stands for.
MeshData headDisc(int sides);

// The hall's light: a key light from above, a fill from the other side, and the lamps' pool round
// the ring (full inside `spotRadius` of `spotCentre`, dim beyond). The light is white, so a
// surface keeps its hue however brightly it is lit.
struct HallLight {
    engine::vec3 key{0.0f, 1.0f, 0.0f}, fill{0.0f, 1.0f, 0.0f};
    engine::vec3 spotCentre{0.0f};
    float spotRadius = 0.0f;
    // How brightly a surface facing `normal` (unit) at `at` is lit (about 0.15 .. 1.2).
    float at(engine::vec3 at, engine::vec3 normal) const;
};
HallLight hallLight(engine::vec3 spotCentre, float spotRadius);

// A unit mesh placed in the world.
struct Instance {
    Mesh mesh = Mesh::Cube;
    glm::mat4 model{1.0f};
    engine::vec4 color{1.0f};
    // Lower layers are drawn first: the fighters, then the ring, the stands, the hall's floor, so
    // what stands in front is drawn before what it hides.
    int layer = 0;
};

// A glowing dot facing the camera: a spark of a burst, a lamp.
struct Glow {
    engine::vec3 position{0.0f};
    float size = 0.1f;  // its diameter, in metres
    engine::vec4 color{1.0f};
};

// A wrestler's smooth body (see buildFigure): its skin posed by its bones, placed in the world by
// `model`.
struct Body {
    glm::mat4 model{1.0f};
    std::shared_ptr<const BodySkin> skin;
    BoneFrames bones{};   // in the fighter's frame
    Landmarks landmarks;  // where its joints are in the world
    // The posed body in the fighter's frame (what the graphics card draws, worked out here).
    BodyMesh mesh() const { return skin ? posedMesh(*skin, bones) : BodyMesh{}; }
};

// A soft round shadow on the floor: darkest (`strength`) at its centre, fading smoothly to nothing
// at `radius`.
struct ShadowDisc {
    engine::vec3 centre{0.0f};
    float radius = 0.5f;
    float strength = 0.3f;
};
// How dark the discs make the floor at `xz`, laid one over the other as see-through black.
float shadowAt(const std::vector<ShadowDisc>& discs, engine::vec2 xz);

// A body's shadow on the mat, in the world: the discs under its hips, chest, head, feet and hands
// as one see-through patch, dark at each corner as the discs together are there, so the floor
// under it is darkened once rather than once for every disc.
struct ShadowPatch {
    struct Vertex {
        engine::vec3 position{0.0f};
        float alpha = 0.0f;
    };
    std::vector<ShadowDisc> discs;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, only where some corner is dark
};
ShadowPatch shadowPatch(std::vector<ShadowDisc> discs);

// A vertex of the hall's fixed parts, with its light worked out once.
struct HallVertex {
    engine::vec3 position{0.0f};
    engine::vec3 color{1.0f};
    float light = 1.0f;
};

// A run of the hall's triangles drawn together, with the box round them (for leaving out what the
// camera cannot see).
struct HallPiece {
    std::uint32_t first = 0, count = 0;  // in `indices`
    engine::vec3 lo{0.0f}, hi{0.0f};
    // Seen only from where dot(xyz, eye) + w > 0 (the hall unlifted); a plane of zeros: from
    // anywhere. The apron's sides lie below the mat's edge: from most of the ring they are hidden.
    engine::vec4 seenFrom{0.0f};
    bool seenBy(engine::vec3 eye) const {
        return seenFrom == engine::vec4(0.0f) || glm::dot(engine::vec3(seenFrom), eye) + seenFrom.w > 0.0f;
    }
};

// One of the crowd: where they sit (the step under their feet), which way the ring is, their
// colours and how they move (see crowdPose).
struct CrowdMember {
    engine::vec3 base{0.0f};
    engine::vec3 along{1.0f, 0.0f, 0.0f}, facing{0.0f, 0.0f, 1.0f};  // along their row; away from the ring
    engine::vec3 shirt{0.3f}, skin{0.4f};
    float phase = 0.0f, rate = 4.0f;
    float eager = 0.5f;  // 0 the first to get up .. 1 the last
};
struct CrowdGroup {
    std::uint32_t first = 0, count = 0;  // in `crowd`
    engine::vec3 lo{0.0f}, hi{0.0f};
};

// How one of the crowd moves at `time` (seconds of game time) when the crowd is `excitement`
// (0..1) excited: the renderer moves each on the graphics card the same way.
struct CrowdPose {
    float wave = 0.0f;      // -1..1, their sway
    float standing = 0.0f;  // 0 seated .. 1 on their feet
    float bob = 0.0f;       // how far above their seat they are
    bool armsUp = false;
    engine::vec3 head{0.0f};                             // the centre of the head
    engine::vec3 shoulderL{0.0f}, shoulderR{0.0f}, handL{0.0f}, handR{0.0f};  // while the arms are up
};
CrowdPose crowdPose(const CrowdMember& m, double time, float excitement);

// What the ring and the hall round it look like where nothing of it moves by itself: the mat, the
// apron, posts and pads, the floor, the barricades, the stands and their crowd, the entrance way
// and the lighting rig. Built once for a ring and kept while the ring stays the same, so a frame
// neither works it out nor hands it to the graphics card again. Its pieces are in the order they
// are drawn, the ring's first: what stands in front is drawn before what it hides.
struct Hall {
    std::uint64_t id = 0;  // a new one for each hall built
    std::vector<HallVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<HallPiece> nearPieces;  // drawn before the crowd: the ring, the barricades
    std::vector<HallPiece> farPieces;   // after it: the stands, the entrance, the rig, the floor
    std::vector<CrowdMember> crowd;
    std::vector<CrowdGroup> crowdGroups;
    std::vector<Glow> lamps;  // the hall's lights
    struct Beam {
        engine::vec3 top{0.0f}, bottom{0.0f};  // where a lamp's light starts and where it meets the mat
        float topRadius = 0.1f, bottomRadius = 1.0f;
        engine::vec4 color{1.0f};
    };
    std::vector<Beam> beams;  // the light the lamps over the ring throw down through the air
};

struct SceneFrame {
    bool hasCamera = false;
    glm::mat4 cameraToWorld{1.0f};  // the main camera's position and rotation, without scale
    float fieldOfView = 60.0f;      // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    engine::vec4 background{0.0f, 0.0f, 0.0f, 1.0f};
    // The lamps light a circle this wide around this point fully, and the rest of the hall dimly;
    // a radius of 0 lights everything alike.
    engine::vec3 spotCentre{0.0f};
    float spotRadius = 0.0f;
    // 0 the crowd sits and watches .. 1 it is on its feet cheering: while a big effect plays (a
    // combo's finish), in slow motion, and once a wrestler is knocked out.
    float crowdExcitement = 0.0f;
    double crowdTime = 0.0;  // the game time the crowd moves by

    // The ring and the hall round it (empty without a ring), lifted by `hallLift` as the ring shakes.
    std::shared_ptr<const Hall> hall;
    float hallLift = 0.0f;

    std::vector<Instance> solids;   // lit and opaque: what moves (the ropes, the props, the shapes)
    std::vector<Body> bodies;       // lit and opaque, each in its own colours
    std::vector<Instance> shadows;  // dark and see-through, drawn over the floor
    std::vector<ShadowPatch> bodyShadows;  // the bodies' shadows, drawn over the floor after `shadows`
    std::vector<Glow> glows;        // added onto what is behind them
    std::vector<std::string> fighters;  // the names of the figures' objects drawn, in the order drawn
};

// Everything the world shows this frame. Without a main camera only `background` is meaningful.
SceneFrame describeScene(const engine::World& world);

// The game's frame to eye space of a camera looking down -z (y up, x right).
glm::mat4 viewMatrix(const SceneFrame& frame);
glm::mat4 projectionMatrix(const SceneFrame& frame, float aspect);
// Where a world point lands on the screen, in normalised device coordinates (-1..1, y up); empty
// when it is behind the camera.
std::optional<engine::vec2> projectToScreen(const SceneFrame& frame, float aspect, engine::vec3 world);

// The colours the arena is built in, for anyone checking a picture of it.
struct ArenaColors {
    static constexpr engine::vec3 mat{0.78f, 0.8f, 0.84f};
    static constexpr engine::vec3 apron{0.12f, 0.12f, 0.14f};
    static constexpr engine::vec3 rope{0.93f, 0.93f, 0.93f};
    static constexpr engine::vec3 post{0.55f, 0.56f, 0.6f};
    static constexpr engine::vec3 redCorner{0.78f, 0.1f, 0.1f};
    static constexpr engine::vec3 blueCorner{0.1f, 0.22f, 0.75f};
    static constexpr engine::vec3 lettering{0.95f, 0.78f, 0.22f};
    static constexpr engine::vec3 barricade{0.32f, 0.34f, 0.4f};
    static constexpr engine::vec3 screen{0.25f, 0.35f, 0.7f};
    static constexpr engine::vec3 stands{0.15f, 0.15f, 0.17f};
};

}  // namespace app::view
