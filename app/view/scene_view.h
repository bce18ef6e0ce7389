#pragma once
// What the world shows through its main camera this frame, as plain shapes for the renderer: every
// live object that carries a Look (the ring with the arena around it, the posed figures with their
// shadows, the shapes), and the particle bursts.
// Positions are in the game's frame (left-handed, y up, z forward); viewMatrix converts.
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
// shadow.
enum class Mesh { Cube, Sphere, Cylinder, Blob, SoftDisc };

// A unit mesh (side or diameter 1, centred on the origin; the cylinder along y) placed in the world.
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

// A wrestler's smooth body (see buildFigure), placed in the world by `model`.
struct Body {
    glm::mat4 model{1.0f};
    BodyMesh mesh;
    Landmarks landmarks;  // where its joints are in the world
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

    std::vector<Instance> solids;   // lit and opaque
    std::vector<Body> bodies;       // lit and opaque, each in its own colours
    std::vector<Instance> shadows;  // dark and see-through, drawn over the floor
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
};

}  // namespace app::view
