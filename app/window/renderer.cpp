#include "app/window/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace app::window {
namespace {

using engine::vec2;
using engine::vec3;
using engine::vec4;

// Lit at the corners and blended across: the hall is drawn on software renderers too, where a
// light worked out for every pixel costs a third of the frame. The light is white, so a surface
// keeps its hue however brightly it is lit.
constexpr const char* kSolidVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
uniform bool uLit;
uniform bool uSoft;
uniform vec3 uKey;
uniform vec3 uFill;
uniform vec3 uSpotCentre;
uniform float uSpotRadius;
out vec4 vColor;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    gl_Position = uViewProj * world;
    if (!uLit) { vColor = vec4(iColor.rgb, iColor.a * (uSoft ? aNormal.x : 1.0)); return; }
    // The model's columns are at right angles (a rotation times a scale), so this is its normal matrix.
    mat3 m = mat3(iModel);
    vec3 n = normalize(m * (aNormal / vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]))));
    float light = 0.34 + 0.62 * max(dot(n, uKey), 0.0) + 0.2 * max(dot(n, uFill), 0.0);
    if (uSpotRadius > 0.0) {
        float d = length(world.xz - uSpotCentre.xz);
        light *= mix(0.45, 1.0, 1.0 - smoothstep(uSpotRadius * 0.8, uSpotRadius * 1.6, d));
    }
    vColor = vec4(iColor.rgb * light, iColor.a);
}
)";

// The wrestlers' bodies: each skin kept on the graphics card in the frames of its bones, moved
// here by the pose's bone matrices (the body's place in the world times each bone's frame), in the
// colours of its vertices, lit as the solids are.
constexpr const char* kBodyVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in float aBone;
uniform mat4 uViewProj;
uniform mat4 uBones[13];
uniform vec3 uKey;
uniform vec3 uFill;
uniform vec3 uSpotCentre;
uniform float uSpotRadius;
uniform vec3 uEye;
out vec4 vColor;
void main() {
    mat4 bone = uBones[int(aBone + 0.5)];
    vec4 world = bone * vec4(aPosition, 1.0);
    gl_Position = uViewProj * world;
    vec3 n = normalize(mat3(bone) * aNormal);
    float light = 0.3 + 0.62 * max(dot(n, uKey), 0.0) + 0.2 * max(dot(n, uFill), 0.0);
    // A rim of light from the lamps behind, so a body stands out of the dark hall.
    vec3 toEye = normalize(uEye - world.xyz);
    float rim = 1.0 - max(dot(n, toEye), 0.0);
    light += 0.28 * rim * rim * rim;
    if (uSpotRadius > 0.0) {
        float d = length(world.xz - uSpotCentre.xz);
        light *= mix(0.45, 1.0, 1.0 - smoothstep(uSpotRadius * 0.8, uSpotRadius * 1.6, d));
    }
    vColor = vec4(aColor * light, 1.0);
}
)";
static_assert(view::kBoneCount == 13, "the body shader's bone array");

// The bodies' shadows: see-through black, as dark at each corner as the patch says.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in float aAlpha;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    gl_Position = uViewProj * vec4(aPosition, 1.0);
    vColor = vec4(0.0, 0.0, 0.0, aAlpha);
}
)";

// The hall's fixed parts, their light worked out when the hall was built.
constexpr const char* kHallVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aColor;
layout(location = 2) in float aLight;
uniform mat4 uViewProj;
uniform float uLift;
out vec4 vColor;
void main() {
    gl_Position = uViewProj * vec4(aPosition + vec3(0.0, uLift, 0.0), 1.0);
    vColor = vec4(aColor * aLight, 1.0);
}
)";

// The crowd, one instance a person, moved here the way view::crowdPose moves them: a torso and a
// head (part 0 and 1), and the arms (parts 2 and 3, left and right) while they are on their feet.
// The torso is a box without its back (the side away from the ring), the head a disc turned to the
// camera and shaded as a ball (its centre lit as the face seen head on, its rim as the ball's
// edge): a head is a dozen pixels across, and a disc of 8 triangles is rounder there than a ball
// of 24 and half the triangles.
constexpr const char* kCrowdVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aPart;
layout(location = 3) in vec4 iBase;   // the step they stand on, and their phase
layout(location = 4) in vec4 iAxes;   // along their row (x, z), away from the ring (x, z)
layout(location = 5) in vec4 iShirt;  // their shirt's colour, and how fast they sway
layout(location = 6) in vec4 iSkin;   // their skin's colour, and how late they get up
uniform mat4 uViewProj;
uniform float uTime;
uniform float uUp;
uniform float uLift;
uniform vec3 uKey;
uniform vec3 uFill;
uniform vec3 uSpotCentre;
uniform float uSpotRadius;
uniform vec3 uEye;
out vec4 vColor;
void main() {
    float wave = sin(uTime * (iShirt.w + 4.0 * uUp) + iBase.w);
    float standing = clamp(uUp * 1.6 - iSkin.w * 0.6, 0.0, 1.0);
    float bob = 0.05 * wave + standing * (0.28 + 0.08 * abs(wave));
    vec3 base = iBase.xyz + vec3(0.0, uLift, 0.0);
    vec3 along = vec3(iAxes.x, 0.0, iAxes.y), facing = vec3(iAxes.z, 0.0, iAxes.w);
    vec3 world, n, colour = iShirt.rgb;
    if (aPart < 0.5) {
        // Across the row, up, away from the ring: turned as the unit box is, not mirrored. The box
        // keeps its place in the hall (0.46 m along x, 0.3 m along z) on every side of the ring.
        vec3 across = cross(vec3(0.0, 1.0, 0.0), facing);
        vec3 p = aPosition * (abs(facing.z) > 0.5 ? vec3(0.46, 0.62, 0.3) : vec3(0.3, 0.62, 0.46));
        world = base + vec3(0.0, 0.38 + bob, 0.0) + across * p.x + vec3(0.0, p.y, 0.0) + facing * p.z;
        n = across * aNormal.x + vec3(0.0, aNormal.y, 0.0) + facing * aNormal.z;
    } else if (aPart < 1.5) {
        vec3 centre = base + vec3(0.0, 0.84 + bob, 0.0);
        vec3 toEye = normalize(uEye - centre);
        vec3 right = normalize(cross(vec3(0.0, 1.0, 0.0), toEye));
        vec3 up = cross(toEye, right);
        world = centre + (right * aPosition.x + up * aPosition.y) * 0.11;
        n = normalize(right * aNormal.x + up * aNormal.y + toEye * aNormal.z);
        colour = iSkin.rgb;
    } else {
        float arm = aPart < 2.5 ? -1.0 : 1.0;
        vec3 shoulder = base + vec3(0.0, 0.64 + bob, 0.0) + along * (0.2 * arm);
        vec3 hand = shoulder + vec3(0.0, 0.5, 0.0) + along * (arm * (0.15 + 0.1 * wave)) - facing * 0.05;
        vec3 d = hand - shoulder;
        float len = length(d);
        vec3 axis = d / len;
        vec3 x = normalize(cross(abs(axis.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0), axis));
        vec3 z = cross(x, axis);
        world = (shoulder + hand) * 0.5 + x * (aPosition.x * 0.1) + axis * (aPosition.y * len) + z * (aPosition.z * 0.1);
        n = normalize(x * (aNormal.x / 0.1) + axis * (aNormal.y / len) + z * (aNormal.z / 0.1));
        // Seated, the arms are down in the lap: nothing of them shows.
        if (standing <= 0.3) world = base;
    }
    gl_Position = uViewProj * vec4(world, 1.0);
    float light = 0.34 + 0.62 * max(dot(n, uKey), 0.0) + 0.2 * max(dot(n, uFill), 0.0);
    if (uSpotRadius > 0.0) {
        float d = length(world.xz - uSpotCentre.xz);
        light *= mix(0.45, 1.0, 1.0 - smoothstep(uSpotRadius * 0.8, uSpotRadius * 1.6, d));
    }
    vColor = vec4(colour * light, 1.0);
}
)";

// The lamps' beams: each side of a cone brightest where it is seen face on and fading to nothing
// at its edges, so the cone reads as soft light in the air; added onto what is behind.
constexpr const char* kBeamVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform float uLift;
uniform vec3 uEye;
out vec4 vColor;
void main() {
    vec3 world = aPosition + vec3(0.0, uLift, 0.0);
    gl_Position = uViewProj * vec4(world, 1.0);
    float face = abs(dot(normalize(aNormal), normalize(uEye - world)));
    vColor = vec4(aColor.rgb, aColor.a * face * face);
}
)";

constexpr const char* kSolidFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr const char* kGlowVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec4 eye = uView * vec4(iPositionSize.xyz, 1.0);
    eye.xy += aCorner * iPositionSize.w * 0.5;
    vCorner = aCorner;
    vColor = iColor;
    gl_Position = uProj * eye;
}
)";

constexpr const char* kGlowFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 > 1.0) discard;
    float a = vColor.a * (1.0 - r2) * (1.0 - r2);
    fragColor = vec4(vColor.rgb, a);
}
)";

// A UI shape is drawn over no more than the pixels it can colour: a quad for a rect, a polygon
// just outside an ellipse, and only the band of a ring (a frame round a rect, an annulus round an
// ellipse). On a software renderer the UI's pixels cost more than the rest of the HUD together.
// Each vertex is a direction from the centre (x, y) and which edge it lies on (z: 1 outer, 0 inner).
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec3 aSpot;
uniform vec4 uRect;      // min x, min y, width, height in canvas units
uniform float uRotation; // radians, counter-clockwise about the centre
uniform vec2 uOuter;     // half extents of the outer and inner edges of what is drawn
uniform vec2 uInner;
out vec2 vLocal;
void main() {
    vec2 hs = uRect.zw * 0.5;
    vec2 p = aSpot.xy * mix(uInner, uOuter, aSpot.z);
    vLocal = hs + p;
    vec2 c = uRect.xy + hs;
    float s = sin(uRotation), k = cos(uRotation);
    vec2 at = c + vec2(k * p.x - s * p.y, s * p.x + k * p.y);
    gl_Position = vec4(at / vec2(1280.0, 720.0) * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Built once for each shape (SHAPE 0 rect, 1 rounded rect, 2 ellipse), fill (FILL 0 none, 1 along
// an axis, 3 radial) and whether only a ring is drawn (RING), so a pixel works out only what its
// shape needs.
constexpr const char* kUiFragment = R"(
in vec2 vLocal;
uniform vec4 uRect;
uniform vec4 uColor;
uniform float uRadius;
uniform int uFill;      // 1 horizontal, 2 vertical
uniform float uAmount;
uniform bool uReversed;
uniform float uPixel;   // one pixel in canvas units
uniform float uRing;    // only a band this wide inside the edge
out vec4 fragColor;
void main() {
    vec2 size = uRect.zw;
    vec2 p = vLocal - size * 0.5;
#if SHAPE == 2
    // The polygon reaches a little past the rect; the rect still bounds the shape.
    if (any(lessThan(vLocal, vec2(0.0))) || any(greaterThan(vLocal, size))) discard;
    vec2 r = max(size * 0.5, vec2(0.001));
    float d = (length(p / r) - 1.0) * min(r.x, r.y);
#else
#if SHAPE == 1
    float rad = min(uRadius, 0.5 * min(size.x, size.y));
#else
    float rad = 0.0;
#endif
    vec2 q = abs(p) - (size * 0.5 - rad);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - rad;
#endif
    float alpha = clamp(0.5 - d / uPixel, 0.0, 1.0);
#if RING
    alpha *= clamp(0.5 + (d + uRing) / uPixel, 0.0, 1.0);
#endif
#if FILL == 1
    vec2 uv = vLocal / max(size, vec2(0.001));
    float along = uFill == 1 ? uv.x : uv.y;
    if ((uReversed ? 1.0 - along : along) > uAmount) discard;
#elif FILL == 3
    float a = atan(p.x, p.y);
    float f = (a < 0.0 ? a + 6.2831853 : a) / 6.2831853;
    if ((uReversed ? 1.0 - f : f) > uAmount) discard;
#endif
    fragColor = vec4(uColor.rgb, uColor.a * alpha);
}
)";

constexpr const char* kTextVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
uniform vec2 uOffset;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4((aPosition + uOffset) / vec2(1280.0, 720.0) * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kTextFragment = R"(
in vec2 vUv;
uniform sampler2D uAtlas;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = vec4(uColor.rgb, uColor.a * texture(uAtlas, vUv).r); }
)";

// The HUD's layer laid over the picture: its colours are already multiplied by their coverage. It
// is sampled through texture coordinates, texel for pixel: software renderers do that quicker than
// they fetch texels one by one.
constexpr const char* kLayerVertex = R"(
layout(location = 0) in vec2 aPosition;
uniform vec2 uSize;
out vec2 vUv;
void main() {
    vUv = aPosition / uSize;
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kLayerFragment = R"(
uniform sampler2D uLayer;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uLayer, vUv); }
)";

// Titles and the words on buttons are set in the display face, everything else in the text face:
// a text is a title when it is large, a button's when a widget holds it.
Face faceOf(const engine::UiDrawItem& item) {
    constexpr int kTitleSize = 28;
    if (item.fontSize >= kTitleSize) return Face::Display;
    if (!item.graphic) return Face::Text;
    // The label itself or the button it sits on.
    const engine::Transform* t = &item.graphic->transform();
    for (int up = 0; t && up < 2; ++up, t = t->parent())
        if (t->gameObject().getComponent<engine::Selectable>()) return Face::Display;
    return Face::Text;
}

// Feeds the bytes of plain values into a running hash.
struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    void add(const engine::Rect& r) { add(r.min), add(r.max); }
    void add(std::string_view s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
};

GLuint compile(GLenum kind, const char* source, const std::string& defines = {}) {
    const GLuint s = glCreateShader(kind);
    const char* parts[] = {kShaderHeader, defines.c_str(), source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("a shader does not compile: ") + log);
    }
    return s;
}

GLuint program(const char* vertex, const char* fragment, const std::string& defines = {}) {
    const GLuint v = compile(GL_VERTEX_SHADER, vertex), f = compile(GL_FRAGMENT_SHADER, fragment, defines);
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("a shader program does not link: ") + log);
    }
    return p;
}

GLint at(GLuint p, const char* name) { return glGetUniformLocation(p, name); }

// The UI's shapes, as (direction, edge) vertices for kUiVertex, one after the other: a quad, a
// frame (a quad with a quad cut out of it) and an annulus of kUiSegments sides.
constexpr int kUiSegments = 48;
struct UiMeshes {
    std::vector<float> vertices;
    GLint quad = 0, frame = 0, annulus = 0;
    GLsizei quadCount = 0, frameCount = 0, annulusCount = 0;
    void add(vec3 v) { vertices.insert(vertices.end(), {v.x, v.y, v.z}); }
    void band(vec2 a, vec2 b) {  // the strip between a and b, outer and inner edges
        for (const vec3 v : {vec3(a, 1), vec3(b, 1), vec3(b, 0), vec3(a, 1), vec3(b, 0), vec3(a, 0)}) add(v);
    }
    GLint count() const { return static_cast<GLint>(vertices.size() / 3); }
    UiMeshes() {
        quad = count();
        for (const vec3 v : {vec3(-1, -1, 1), vec3(1, -1, 1), vec3(1, 1, 1), vec3(-1, -1, 1), vec3(1, 1, 1), vec3(-1, 1, 1)})
            add(v);
        quadCount = count() - quad;
        frame = count();
        const vec2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i) band(corners[i], corners[(i + 1) % 4]);
        frameCount = count() - frame;
        annulus = count();
        for (int i = 0; i < kUiSegments; ++i) {
            const float a0 = 6.2831853f * static_cast<float>(i) / kUiSegments;
            const float a1 = 6.2831853f * static_cast<float>(i + 1) / kUiSegments;
            band({std::cos(a0), std::sin(a0)}, {std::cos(a1), std::sin(a1)});
        }
        annulusCount = count() - annulus;
    }
};

// A vertex array with a vertex buffer and an index buffer of its own, all three left bound.
void makeIndexedArray(GLuint& vao, GLuint& vertices, GLuint& indices) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vertices);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glGenBuffers(1, &indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
}

}  // namespace

void Renderer::PassTimes::start() {
    if (!on) return;
#if defined(GL_SAMPLES_PASSED)
    if (samples) {
        // The query left open by the last frame's last pass counted nothing of a pass.
        if (query) glEndQuery(GL_SAMPLES_PASSED);
        else glGenQueries(1, &query);
        glBeginQuery(GL_SAMPLES_PASSED, query);
    }
#endif
    if (waits) glFinish();
    last = std::chrono::steady_clock::now();
    ++frames;
    frame.clear();
}

void Renderer::PassTimes::mark(const char* pass) {
    if (!on) return;
    if (waits) glFinish();
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
#if defined(GL_SAMPLES_PASSED)
    if (samples) {
        // Waits for the pass to be filled; the count goes to the pass, the next one starts.
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint count = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        const auto known = std::find_if(written.begin(), written.end(), [&](const auto& w) { return std::string_view(w.first) == pass; });
        if (known != written.end()) known->second += count;
        else written.emplace_back(pass, count);
    }
#endif
    frame.emplace_back(pass, ms);
    for (auto& [name, total] : totals)
        if (std::string_view(name) == pass) {
            total += ms;
            return;
        }
    totals.emplace_back(pass, ms);
}

std::string Renderer::lastPasses() const {
    std::string out;
    for (const auto& [name, ms] : passes_.frame) out += fmt::format("{}{}={:.2f}", out.empty() ? "" : ";", name, ms);
    return out;
}

std::string Renderer::PassTimes::report() const {
    std::string out = fmt::format("passes over {} frames, mean ms a frame:", frames);
    double sum = 0.0;
    for (const auto& [name, total] : totals) {
        out += fmt::format(" {} {:.2f};", name, total / static_cast<double>(std::max(frames, 1L)));
        sum += total;
    }
    out += fmt::format(" all {:.2f}", sum / static_cast<double>(std::max(frames, 1L)));
    if (!written.empty()) {
        out += "\npixels written a frame (thousands):";
        double all = 0.0;
        for (const auto& [name, total] : written) {
            out += fmt::format(" {} {:.1f};", name, total / 1000.0 / static_cast<double>(std::max(frames, 1L)));
            all += total;
        }
        out += fmt::format(" all {:.1f}", all / 1000.0 / static_cast<double>(std::max(frames, 1L)));
    }
    return out;
}

Renderer::Renderer() {
    if (const char* passTimes = std::getenv("WRESTLE_PASS_TIMES")) {
        passes_.on = true;
        const std::string_view mode(passTimes);
        passes_.waits = mode != "cpu" && mode != "samples";
        passes_.samples = mode == "samples";
    }
    solidProgram_ = program(kSolidVertex, kSolidFragment);
    bodyProgram_ = program(kBodyVertex, kSolidFragment);
    shadowProgram_ = program(kShadowVertex, kSolidFragment);
    hallProgram_ = program(kHallVertex, kSolidFragment);
    crowdProgram_ = program(kCrowdVertex, kSolidFragment);
    beamProgram_ = program(kBeamVertex, kSolidFragment);
    glowProgram_ = program(kGlowVertex, kGlowFragment);
    for (int shape = 0; shape < 3; ++shape)
        for (int fill = 0; fill < 3; ++fill)
            for (int ring = 0; ring < 2; ++ring) {
                UiProgram& u = uiPrograms_[uiVariant(shape, fill, ring != 0)];
                u.id = program(kUiVertex, kUiFragment,
                               "#define SHAPE " + std::to_string(shape) + "\n#define FILL " + std::to_string(fill == 2 ? 3 : fill) +
                                   "\n#define RING " + std::to_string(ring) + "\n");
                u.rect = at(u.id, "uRect");
                u.rotation = at(u.id, "uRotation");
                u.outer = at(u.id, "uOuter");
                u.inner = at(u.id, "uInner");
                u.color = at(u.id, "uColor");
                u.radius = at(u.id, "uRadius");
                u.fill = at(u.id, "uFill");
                u.amount = at(u.id, "uAmount");
                u.reversed = at(u.id, "uReversed");
                u.pixel = at(u.id, "uPixel");
                u.ring = at(u.id, "uRing");
            }
    textProgram_ = program(kTextVertex, kTextFragment);
    layerProgram_ = program(kLayerVertex, kLayerFragment);
    layerSize_ = at(layerProgram_, "uSize");
    layerTexture_ = at(layerProgram_, "uLayer");
    buildMeshes();

    const UiMeshes ui;
    uiQuad_ = {ui.quad, ui.quadCount};
    uiFrame_ = {ui.frame, ui.frameCount};
    uiAnnulus_ = {ui.annulus, ui.annulusCount};
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadVertices_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.vertices.size() * sizeof(float)), ui.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

    // Glows: the same quad, centred, with one position, size and colour per glow.
    const float centred[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &glowVao_);
    glBindVertexArray(glowVao_);
    GLuint glowQuad = 0;
    glGenBuffers(1, &glowQuad);
    glBindBuffer(GL_ARRAY_BUFFER, glowQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof centred, centred, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &glowInstances_);
    glBindBuffer(GL_ARRAY_BUFFER, glowInstances_);
    for (GLuint i = 0; i < 2; ++i) {
        glEnableVertexAttribArray(1 + i);
        glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(4 * i * sizeof(float))));
        glVertexAttribDivisor(1 + i, 1);
    }

    makeIndexedArray(shadowVao_, shadowVertices_, shadowIndices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(view::ShadowPatch::Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(view::ShadowPatch::Vertex),
                          reinterpret_cast<const void*>(offsetof(view::ShadowPatch::Vertex, alpha)));

    glGenVertexArrays(1, &textVao_);
    glBindVertexArray(textVao_);
    glGenBuffers(1, &textVertices_);
    glBindBuffer(GL_ARRAY_BUFFER, textVertices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(0);
}

Renderer::~Renderer() {
    if (passes_.on && passes_.frames > 0) std::fprintf(stderr, "%s\n", passes_.report().c_str());
    if (passes_.query) glDeleteQueries(1, &passes_.query);
    for (MeshBuffers& m : meshes_) {
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
        glDeleteBuffers(1, &m.instances);
        glDeleteVertexArrays(1, &m.vao);
    }
    glDeleteBuffers(1, &quadVertices_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &glowInstances_);
    glDeleteVertexArrays(1, &glowVao_);
    for (SkinBuffers& b : skins_) dropSkin(b);
    glDeleteBuffers(1, &shadowVertices_);
    glDeleteBuffers(1, &shadowIndices_);
    glDeleteVertexArrays(1, &shadowVao_);
    glDeleteBuffers(1, &textVertices_);
    for (GLuint b : quadBuffers_) glDeleteBuffers(1, &b);
    glDeleteVertexArrays(1, &textVao_);
    for (GLuint b : {hallVertices_, hallIndices_, crowdMesh_, crowdMeshIndices_, crowdInstances_, beamVertices_, beamIndices_})
        glDeleteBuffers(1, &b);
    for (GLuint a : {hallVao_, crowdVao_, beamVao_}) glDeleteVertexArrays(1, &a);
    for (GLuint p : {solidProgram_, bodyProgram_, shadowProgram_, glowProgram_, textProgram_, layerProgram_, hallProgram_, crowdProgram_,
                     beamProgram_})
        glDeleteProgram(p);
    if (uiLayer_.framebuffer) glDeleteFramebuffers(1, &uiLayer_.framebuffer);
    if (uiLayer_.texture) glDeleteTextures(1, &uiLayer_.texture);
    if (uiLayer_.shown) glDeleteTextures(1, &uiLayer_.shown);
    for (const UiProgram& u : uiPrograms_) glDeleteProgram(u.id);
}

void Renderer::buildMeshes() {
    for (int k = 0; k < kMeshes; ++k) {
        MeshBuffers& m = meshes_[k];
        const view::MeshData& d = view::unitMesh(static_cast<view::Mesh>(k));
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(float)), d.vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
        glGenBuffers(1, &m.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(unsigned)),
                     d.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(d.indices.size());
        // Per instance: the model matrix (four columns) and the colour.
        glGenBuffers(1, &m.instances);
        glBindBuffer(GL_ARRAY_BUFFER, m.instances);
        for (GLuint i = 0; i < 5; ++i) {
            glEnableVertexAttribArray(2 + i);
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                                  reinterpret_cast<const void*>(static_cast<std::uintptr_t>(4 * i * sizeof(float))));
            glVertexAttribDivisor(2 + i, 1);
        }
    }

    // One of the crowd: the torso (a unit box) and the head (a disc), then the two arms (unit
    // boxes); each vertex a position, a normal and which part it is.
    std::vector<float> person;
    std::vector<unsigned> personIndices;
    // Nobody sees the underside of a torso (it sits on the step) nor its back (it faces the ring,
    // and every camera is on the ring's side of the stands).
    auto addPart = [&](const view::MeshData& d, float part, bool hidden = false) {
        const auto base = static_cast<unsigned>(person.size() / 7);
        for (unsigned i = 0; i < d.count(); ++i) {
            const vec3 p = d.position(i), n = d.normal(i);
            person.insert(person.end(), {p.x, p.y, p.z, n.x, n.y, n.z, part});
        }
        for (std::size_t t = 0; t < d.indices.size(); t += 3) {
            const vec3 n = d.normal(d.indices[t]);
            if (hidden && (n.y < -0.9f || n.z > 0.9f)) continue;
            for (std::size_t k = 0; k < 3; ++k) personIndices.push_back(base + d.indices[t + k]);
        }
    };
    addPart(view::unitMesh(view::Mesh::Cube), 0.0f, true);
    addPart(view::headDisc(8), 1.0f);
    crowdBodyIndices_ = static_cast<GLsizei>(personIndices.size());
    addPart(view::unitMesh(view::Mesh::Cube), 2.0f);
    addPart(view::unitMesh(view::Mesh::Cube), 3.0f);
    crowdArmIndices_ = static_cast<GLsizei>(personIndices.size()) - crowdBodyIndices_;
    glGenVertexArrays(1, &crowdVao_);
    glBindVertexArray(crowdVao_);
    glGenBuffers(1, &crowdMesh_);
    glBindBuffer(GL_ARRAY_BUFFER, crowdMesh_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(person.size() * sizeof(float)), person.data(), GL_STATIC_DRAW);
    const GLint sizes[] = {3, 3, 1};
    for (GLuint i = 0, offset = 0; i < 3; offset += static_cast<GLuint>(sizes[i]), ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset * sizeof(float))));
    }
    glGenBuffers(1, &crowdMeshIndices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, crowdMeshIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(personIndices.size() * sizeof(unsigned)),
                 personIndices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &crowdInstances_);
    glBindBuffer(GL_ARRAY_BUFFER, crowdInstances_);
    for (GLuint i = 3; i < 7; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }

    makeIndexedArray(hallVao_, hallVertices_, hallIndices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(view::HallVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(view::HallVertex),
                          reinterpret_cast<const void*>(offsetof(view::HallVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(view::HallVertex),
                          reinterpret_cast<const void*>(offsetof(view::HallVertex, light)));

    makeIndexedArray(beamVao_, beamVertices_, beamIndices_);
    for (GLuint i = 0, offset = 0; i < 3; offset += i == 2 ? 4 : 3, ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, i == 2 ? 4 : 3, GL_FLOAT, GL_FALSE, 10 * sizeof(float),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset * sizeof(float))));
    }
    glBindVertexArray(0);
}

namespace {
// Whether any of the box from lo to hi lies inside all the planes.
bool boxInView(const glm::vec4 (&planes)[6], vec3 lo, vec3 hi) {
    for (const glm::vec4& p : planes) {
        const vec3 far{p.x > 0.0f ? hi.x : lo.x, p.y > 0.0f ? hi.y : lo.y, p.z > 0.0f ? hi.z : lo.z};
        if (glm::dot(vec3(p), far) + p.w < 0.0f) return false;
    }
    return true;
}
}  // namespace

void Renderer::uploadHall(const view::Hall& hall) {
    glBindVertexArray(hallVao_);
    glBindBuffer(GL_ARRAY_BUFFER, hallVertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(hall.vertices.size() * sizeof(view::HallVertex)),
                 hall.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, hallIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(hall.indices.size() * sizeof(std::uint32_t)),
                 hall.indices.data(), GL_STATIC_DRAW);

    std::vector<float> people;
    people.reserve(hall.crowd.size() * 16);
    for (const view::CrowdMember& m : hall.crowd)
        people.insert(people.end(), {m.base.x, m.base.y, m.base.z, m.phase, m.along.x, m.along.z, m.facing.x, m.facing.z,
                                     m.shirt.x, m.shirt.y, m.shirt.z, m.rate, m.skin.x, m.skin.y, m.skin.z, m.eager});
    glBindBuffer(GL_ARRAY_BUFFER, crowdInstances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(people.size() * sizeof(float)), people.data(), GL_STATIC_DRAW);

    // Each beam a cone of 16 sides open at both ends, bright at the lamp and fading to nothing at
    // its far end.
    std::vector<float> beam;
    std::vector<unsigned> beamIndices;
    constexpr int kSides = 16;
    for (const view::Hall::Beam& b : hall.beams) {
        const vec3 axis = glm::normalize(b.bottom - b.top);
        const vec3 u = glm::normalize(glm::cross(axis, std::fabs(axis.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0)));
        const vec3 v = glm::cross(axis, u);
        const float slope = (b.bottomRadius - b.topRadius) / glm::length(b.bottom - b.top);
        const auto base = static_cast<unsigned>(beam.size() / 10);
        for (int k = 0; k <= kSides; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / kSides;
            const vec3 out = std::cos(a) * u + std::sin(a) * v;
            const vec3 normal = glm::normalize(out - axis * slope);
            for (int end = 0; end < 2; ++end) {
                const vec3 p = (end ? b.bottom : b.top) + out * (end ? b.bottomRadius : b.topRadius);
                beam.insert(beam.end(), {p.x, p.y, p.z, normal.x, normal.y, normal.z, b.color.x, b.color.y, b.color.z,
                                         end ? 0.0f : b.color.w});
            }
        }
        for (unsigned k = 0; k < kSides; ++k) {
            const unsigned a = base + 2 * k;
            // Wound so that the side facing the camera is drawn (see MeshData::triangle).
            const unsigned tri[2][3] = {{a, a + 1, a + 2}, {a + 1, a + 3, a + 2}};
            for (const auto& t : tri) {
                const auto at = [&](unsigned i) { return vec3(beam[10 * i], beam[10 * i + 1], beam[10 * i + 2]); };
                const auto nm = [&](unsigned i) { return vec3(beam[10 * i + 3], beam[10 * i + 4], beam[10 * i + 5]); };
                const vec3 n = nm(t[0]) + nm(t[1]) + nm(t[2]);
                if (glm::dot(glm::cross(at(t[1]) - at(t[0]), at(t[2]) - at(t[0])), n) < 0.0f)
                    beamIndices.insert(beamIndices.end(), {t[0], t[2], t[1]});
                else
                    beamIndices.insert(beamIndices.end(), {t[0], t[1], t[2]});
            }
        }
    }
    glBindVertexArray(beamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, beamVertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(beam.size() * sizeof(float)), beam.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, beamIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(beamIndices.size() * sizeof(unsigned)),
                 beamIndices.data(), GL_STATIC_DRAW);
    beamIndexCount_ = static_cast<GLsizei>(beamIndices.size());
    glBindVertexArray(0);
}

void Renderer::drawHall(const view::SceneFrame& scene, const glm::mat4& viewProj, const std::vector<view::HallPiece>& pieces) {
    glUseProgram(hallProgram_);
    glUniformMatrix4fv(at(hallProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1f(at(hallProgram_, "uLift"), scene.hallLift);
    glBindVertexArray(hallVao_);
    const vec3 lift(0.0f, scene.hallLift, 0.0f);
    const vec3 eye = vec3(scene.cameraToWorld[3]) - lift;
    const auto seen = [&](const view::HallPiece& p) { return p.seenBy(eye) && boxInView(planes_, p.lo + lift, p.hi + lift); };
    // Pieces in view next to each other go in one draw.
    for (std::size_t i = 0; i < pieces.size();) {
        if (!seen(pieces[i])) {
            ++i;
            continue;
        }
        const std::uint32_t first = pieces[i].first;
        std::uint32_t end = first + pieces[i].count;
        for (++i; i < pieces.size() && pieces[i].first == end && seen(pieces[i]); ++i) end += pieces[i].count;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - first), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first * sizeof(std::uint32_t))));
    }
}

void Renderer::drawCrowd(const view::SceneFrame& scene, const glm::mat4& viewProj) {
    const view::Hall& hall = *scene.hall;
    const float up = std::clamp(scene.crowdExcitement, 0.0f, 1.0f);
    glUseProgram(crowdProgram_);
    const view::HallLight light = view::hallLight(scene.spotCentre, scene.spotRadius);
    glUniformMatrix4fv(at(crowdProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1f(at(crowdProgram_, "uTime"), static_cast<float>(scene.crowdTime));
    glUniform1f(at(crowdProgram_, "uUp"), up);
    glUniform1f(at(crowdProgram_, "uLift"), scene.hallLift);
    glUniform3f(at(crowdProgram_, "uKey"), light.key.x, light.key.y, light.key.z);
    glUniform3f(at(crowdProgram_, "uFill"), light.fill.x, light.fill.y, light.fill.z);
    glUniform3f(at(crowdProgram_, "uSpotCentre"), scene.spotCentre.x, scene.spotCentre.y, scene.spotCentre.z);
    glUniform1f(at(crowdProgram_, "uSpotRadius"), scene.spotRadius);
    const vec3 eye(scene.cameraToWorld[3]);
    glUniform3f(at(crowdProgram_, "uEye"), eye.x, eye.y, eye.z);
    glBindVertexArray(crowdVao_);
    glBindBuffer(GL_ARRAY_BUFFER, crowdInstances_);
    const vec3 lift(0.0f, scene.hallLift, 0.0f);
    // Nobody is on their feet until the crowd is this excited (see crowdPose).
    const bool armsUp = up * 1.6f > 0.3f;
    for (std::size_t i = 0; i < hall.crowdGroups.size();) {
        if (!boxInView(planes_, hall.crowdGroups[i].lo + lift, hall.crowdGroups[i].hi + lift)) {
            ++i;
            continue;
        }
        const std::uint32_t first = hall.crowdGroups[i].first;
        std::uint32_t end = first + hall.crowdGroups[i].count;
        for (++i; i < hall.crowdGroups.size() && hall.crowdGroups[i].first == end &&
                  boxInView(planes_, hall.crowdGroups[i].lo + lift, hall.crowdGroups[i].hi + lift);
             ++i)
            end += hall.crowdGroups[i].count;
        for (GLuint a = 0; a < 4; ++a)
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                                  reinterpret_cast<const void*>(static_cast<std::uintptr_t>((first * 16 + 4 * a) * sizeof(float))));
        glDrawElementsInstanced(GL_TRIANGLES, crowdBodyIndices_, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(end - first));
        if (armsUp)
            glDrawElementsInstanced(GL_TRIANGLES, crowdArmIndices_, GL_UNSIGNED_INT,
                                    reinterpret_cast<const void*>(static_cast<std::uintptr_t>(crowdBodyIndices_ * sizeof(unsigned))),
                                    static_cast<GLsizei>(end - first));
    }
}

void Renderer::drawBeams(const view::SceneFrame& scene, const glm::mat4& viewProj) {
    if (beamIndexCount_ == 0) return;
    glUseProgram(beamProgram_);
    const vec3 eye(scene.cameraToWorld[3]);
    glUniformMatrix4fv(at(beamProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1f(at(beamProgram_, "uLift"), scene.hallLift);
    glUniform3f(at(beamProgram_, "uEye"), eye.x, eye.y, eye.z);
    glBindVertexArray(beamVao_);
    // Only the side of each cone facing the camera, and no beam the camera stands in or next to:
    // from there it would be a haze over the whole picture, and cost as much.
    const auto perBeam = static_cast<std::uint32_t>(beamIndexCount_) / static_cast<std::uint32_t>(std::max<std::size_t>(1, scene.hall->beams.size()));
    const vec3 lift(0.0f, scene.hallLift, 0.0f);
    for (std::size_t i = 0; i < scene.hall->beams.size(); ++i) {
        const view::Hall::Beam& b = scene.hall->beams[i];
        const vec3 top = b.top + lift, bottom = b.bottom + lift;
        const vec3 axis = bottom - top;
        const float along = std::clamp(glm::dot(eye - top, axis) / glm::dot(axis, axis), 0.0f, 1.0f);
        const float radius = glm::mix(b.topRadius, b.bottomRadius, along);
        if (glm::length(eye - (top + axis * along)) < radius + 2.5f) continue;
        const vec3 r(b.bottomRadius);
        if (!boxInView(planes_, glm::min(top, bottom) - r, glm::max(top, bottom) + r)) continue;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(perBeam), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(i * perBeam * sizeof(unsigned))));
    }
}

void Renderer::drawInstances(const std::vector<view::Instance>& instances, const glm::mat4& viewProj, bool lit) {
    glUseProgram(solidProgram_);
    glUniformMatrix4fv(at(solidProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(at(solidProgram_, "uLit"), lit ? 1 : 0);
    // The six planes of the view, from the rows of the projection times the view; an instance whose
    // bounding sphere lies wholly outside one of them is not drawn.
    const glm::mat4 t = glm::transpose(viewProj);
    const glm::vec4 planes[] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    order_.clear();
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const glm::mat4& m = instances[i].model;
        const glm::vec3 centre(m[3]);
        const float radius = 0.5f * std::sqrt(glm::dot(glm::vec3(m[0]), glm::vec3(m[0])) +
                                              glm::dot(glm::vec3(m[1]), glm::vec3(m[1])) +
                                              glm::dot(glm::vec3(m[2]), glm::vec3(m[2])));
        bool outside = false;
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius * glm::length(glm::vec3(p))) {
                outside = true;
                break;
            }
        if (!outside) order_.push_back({instances[i].layer * kMeshes + static_cast<int>(instances[i].mesh), i});
    }
    // Layer by layer, one draw for each mesh in a layer.
    std::stable_sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    static constexpr const char* kLayerNames[] = {"near solids", "ring", "stands", "floor"};
    for (std::size_t run = 0; run < order_.size();) {
        const int key = order_[run].first;
        if (lit && run > 0 && order_[run - 1].first / kMeshes != key / kMeshes)
            passes_.mark(kLayerNames[std::clamp(order_[run - 1].first / kMeshes, 0, 3)]);
        scratch_.clear();
        std::size_t next = run;
        for (; next < order_.size() && order_[next].first == key; ++next) {
            const view::Instance& i = instances[order_[next].second];
            const float* m = glm::value_ptr(i.model);
            scratch_.insert(scratch_.end(), m, m + 16);
            scratch_.insert(scratch_.end(), {i.color.x, i.color.y, i.color.z, i.color.w});
        }
        MeshBuffers& mesh = meshes_[key % kMeshes];
        glUniform1i(at(solidProgram_, "uSoft"), key % kMeshes == static_cast<int>(view::Mesh::SoftDisc) ? 1 : 0);
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
                     GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(next - run));
        run = next;
    }
    if (lit && !order_.empty()) passes_.mark(kLayerNames[std::clamp(order_.back().first / kMeshes, 0, 3)]);
}

void Renderer::dropSkin(SkinBuffers& b) {
    glDeleteBuffers(1, &b.vertices);
    glDeleteBuffers(1, &b.indices);
    glDeleteVertexArrays(1, &b.vao);
    b = {};
}

const Renderer::SkinBuffers& Renderer::skinBuffers(const std::shared_ptr<const view::BodySkin>& skin) {
    for (SkinBuffers& b : skins_)
        if (b.skin == skin) {
            b.lastDrawn = frame_;
            return b;
        }
    // A skin not drawn for a while (its wrestler left the ring) gives its buffers to the new one.
    constexpr long kUnusedFrames = 600;
    auto spare = std::find_if(skins_.begin(), skins_.end(), [&](const SkinBuffers& b) { return frame_ - b.lastDrawn > kUnusedFrames; });
    if (spare != skins_.end()) dropSkin(*spare);
    SkinBuffers& b = spare != skins_.end() ? *spare : skins_.emplace_back();
    b.skin = skin;
    b.lastDrawn = frame_;
    b.count = static_cast<GLsizei>(skin->indices.size());
    glGenVertexArrays(1, &b.vao);
    glBindVertexArray(b.vao);
    glGenBuffers(1, &b.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin->vertices.size() * sizeof(view::SkinVertex)),
                 skin->vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &b.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin->indices.size() * sizeof(std::uint32_t)),
                 skin->indices.data(), GL_STATIC_DRAW);
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, i < 3 ? 3 : 1, GL_FLOAT, GL_FALSE, sizeof(view::SkinVertex),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(3 * i * sizeof(float))));
    }
    return b;
}

void Renderer::drawBodies(const view::SceneFrame& scene, const glm::mat4& viewProj) {
    ++frame_;
    if (scene.bodies.empty()) return;
    glUseProgram(bodyProgram_);
    const view::HallLight light = view::hallLight(scene.spotCentre, scene.spotRadius);
    const vec3 key = light.key, fill = light.fill;
    const vec3 eye(scene.cameraToWorld[3]);
    glUniformMatrix4fv(at(bodyProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(at(bodyProgram_, "uKey"), key.x, key.y, key.z);
    glUniform3f(at(bodyProgram_, "uFill"), fill.x, fill.y, fill.z);
    glUniform3f(at(bodyProgram_, "uSpotCentre"), scene.spotCentre.x, scene.spotCentre.y, scene.spotCentre.z);
    glUniform1f(at(bodyProgram_, "uSpotRadius"), scene.spotRadius);
    glUniform3f(at(bodyProgram_, "uEye"), eye.x, eye.y, eye.z);
    const GLint bones = at(bodyProgram_, "uBones");
    for (const view::Body& body : scene.bodies) {
        if (!body.skin || body.skin->indices.empty()) continue;
        const SkinBuffers& b = skinBuffers(body.skin);
        glm::mat4 placed[view::kBoneCount];
        for (int i = 0; i < view::kBoneCount; ++i) placed[i] = body.model * body.bones[static_cast<std::size_t>(i)];
        glUniformMatrix4fv(bones, view::kBoneCount, GL_FALSE, glm::value_ptr(placed[0]));
        glBindVertexArray(b.vao);
        glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
    }
}

void Renderer::drawShadows(const std::vector<view::ShadowPatch>& patches, const glm::mat4& viewProj) {
    shadowVertexData_.clear();
    shadowIndexData_.clear();
    for (const view::ShadowPatch& p : patches) {
        const auto base = static_cast<std::uint32_t>(shadowVertexData_.size());
        shadowVertexData_.insert(shadowVertexData_.end(), p.vertices.begin(), p.vertices.end());
        for (const std::uint32_t i : p.indices) shadowIndexData_.push_back(base + i);
    }
    if (shadowIndexData_.empty()) return;
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(at(shadowProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glBindVertexArray(shadowVao_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowVertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowVertexData_.size() * sizeof(view::ShadowPatch::Vertex)),
                 shadowVertexData_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shadowIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowIndexData_.size() * sizeof(std::uint32_t)),
                 shadowIndexData_.data(), GL_STREAM_DRAW);
    // A patch lies flat, seen from above: neither of its sides is turned away.
    glDisable(GL_CULL_FACE);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(shadowIndexData_.size()), GL_UNSIGNED_INT, nullptr);
    glEnable(GL_CULL_FACE);
}

void Renderer::drawGlows(const std::vector<view::Glow>& glows, const glm::mat4& view, const glm::mat4& proj) {
    if (glows.empty()) return;
    scratch_.clear();
    for (const view::Glow& g : glows)
        scratch_.insert(scratch_.end(), {g.position.x, g.position.y, g.position.z, g.size, g.color.x, g.color.y,
                                         g.color.z, g.color.w});
    glUseProgram(glowProgram_);
    glUniformMatrix4fv(at(glowProgram_, "uView"), 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(at(glowProgram_, "uProj"), 1, GL_FALSE, glm::value_ptr(proj));
    glBindVertexArray(glowVao_);
    glBindBuffer(GL_ARRAY_BUFFER, glowInstances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(glows.size()));
}

void Renderer::setClip(const std::optional<engine::Rect>& clip) {
    if (!clip && !limit_) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const float s = canvas_.scale();
    glEnable(GL_SCISSOR_TEST);
    int x0 = 0, y0 = 0, x1 = 1 << 20, y1 = 1 << 20;
    if (clip) {
        x0 = canvas_.x + static_cast<int>(std::floor(clip->min.x * s));
        y0 = canvas_.y + static_cast<int>(std::floor(clip->min.y * s));
        x1 = canvas_.x + static_cast<int>(std::ceil(clip->max.x * s));
        y1 = canvas_.y + static_cast<int>(std::ceil(clip->max.y * s));
    }
    if (limit_) {
        x0 = std::max(x0, limit_->x0), y0 = std::max(y0, limit_->y0);
        x1 = std::min(x1, limit_->x1), y1 = std::min(y1, limit_->y1);
    }
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void Renderer::drawBox(const engine::Rect& rect, float rotation, vec4 color, view::UiShape shape, float radius,
                       engine::FillMethod fill, float amount, bool reversed, float ring) {
    if (color.w <= 0.0f) return;
    const int fillKind = fill == engine::FillMethod::None ? 0 : fill == engine::FillMethod::Radial ? 2 : 1;
    const UiProgram& u = uiPrograms_[uiVariant(static_cast<int>(shape), fillKind, ring > 0.0f)];
    if (u.id != uiProgramInUse_) {
        glUseProgram(u.id);
        uiProgramInUse_ = u.id;
    }
    const vec2 size = rect.size(), hs = size * 0.5f;
    const float px = 1.0f / canvas_.scale();
    // What to cover: all the pixels the shape can colour, with a pixel and a half to spare for the
    // smoothed edge (see kUiVertex).
    const float spare = 1.5f * px;
    std::pair<GLint, GLsizei> mesh = uiQuad_;
    vec2 outer = hs, inner = hs;
    if (shape == view::UiShape::Ellipse) {
        const vec2 r = glm::max(hs, vec2(0.001f));
        const float k = std::min(r.x, r.y);
        // The polygon's sides run inside its corners; it is widened so they clear the ellipse.
        outer = r * ((1.0f + spare / k) / std::cos(3.14159265f / kUiSegments));
        // A ring's band reaches at most this far in along a line from the centre.
        inner = ring > 0.0f ? r * std::max(0.0f, 1.0f - (ring + spare) / k) : vec2(0.0f);
        mesh = uiAnnulus_;
    } else if (ring > 0.0f) {
        // Within a rounded corner the band bends inwards, by under 0.3 of the corner's radius.
        const float rad = shape == view::UiShape::Rounded ? std::min(radius, std::min(hs.x, hs.y)) : 0.0f;
        inner = glm::max(hs - vec2(ring + spare + 0.3f * rad), vec2(0.0f));
        if (inner.x > 0.0f && inner.y > 0.0f) mesh = uiFrame_;
    }
    glUniform4f(u.rect, rect.min.x, rect.min.y, size.x, size.y);
    glUniform1f(u.rotation, glm::radians(rotation));
    glUniform2f(u.outer, outer.x, outer.y);
    glUniform2f(u.inner, inner.x, inner.y);
    glUniform4f(u.color, color.x, color.y, color.z, color.w);
    glUniform1f(u.radius, radius);
    glUniform1i(u.fill, static_cast<int>(fill));
    glUniform1f(u.amount, amount);
    glUniform1i(u.reversed, reversed ? 1 : 0);
    glUniform1f(u.pixel, px);
    glUniform1f(u.ring, ring);
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLES, mesh.first, mesh.second);
}

void Renderer::uploadQuads(const std::vector<float>& vertices) {
    // Each upload of a frame goes into a buffer of its own, kept for the same upload of the next
    // frames: llvmpipe writes into a buffer a draw handed over still reads only once everything
    // handed over so far is filled (the whole picture, once the HUD is drawn), and the frame
    // before has gone to the screen by the time this one draws.
    if (quadBufferNext_ == quadBuffers_.size()) {
        GLuint b = 0;
        glGenBuffers(1, &b);
        quadBuffers_.push_back(b);
    }
    glBindVertexArray(textVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffers_[quadBufferNext_++]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<const void*>(2 * sizeof(float)));
}

void Renderer::drawText(std::string_view text, float fontSize, const engine::Rect& rect, engine::TextAlign align,
                        vec4 color, Face face) {
    glyphs_.clear();
    const GLuint atlas = text_.layout(text, fontSize, canvas_.scale(), rect, align, glyphs_, face);
    if (!atlas || glyphs_.empty() || color.w <= 0.0f) return;
    scratch_.clear();
    for (const GlyphQuad& q : glyphs_)
        scratch_.insert(scratch_.end(), {q.x0, q.y0, q.u0, q.v0, q.x1, q.y0, q.u1, q.v0, q.x1, q.y1, q.u1, q.v1,
                                         q.x0, q.y0, q.u0, q.v0, q.x1, q.y1, q.u1, q.v1, q.x0, q.y1, q.u0, q.v1});
    glUseProgram(textProgram_);
    uiProgramInUse_ = 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glUniform1i(at(textProgram_, "uAtlas"), 0);
    uploadQuads(scratch_);
    const auto count = static_cast<GLsizei>(scratch_.size() / 4);
    // A dark outline a pixel wide keeps light text readable on light ground, and dark text on dark.
    const float px = 1.0f / canvas_.scale();
    const float luminance = 0.3f * color.x + 0.59f * color.y + 0.11f * color.z;
    const float edge = luminance > 0.5f ? 0.0f : 1.0f;
    glUniform4f(at(textProgram_, "uColor"), edge, edge, edge, 0.7f * color.w);
    for (const vec2 d : {vec2(-px, -px), vec2(px, -px), vec2(-px, px), vec2(px, px)}) {
        glUniform2f(at(textProgram_, "uOffset"), d.x, d.y);
        glDrawArrays(GL_TRIANGLES, 0, count);
    }
    glUniform2f(at(textProgram_, "uOffset"), 0.0f, 0.0f);
    glUniform4f(at(textProgram_, "uColor"), color.x, color.y, color.z, color.w);
    glDrawArrays(GL_TRIANGLES, 0, count);
}

void Renderer::drawUiItem(const engine::UiDrawItem& item, std::size_t index) {
    setClip(item.clip);
    if (item.kind == engine::UiDrawItem::Kind::Text) {
        drawText(item.text, static_cast<float>(item.fontSize), item.rect, item.alignment, item.color, faceOf(item));
        return;
    }
    const UiEntry& e = uiLayer_.entries[index];
    drawBox(e.look.rect, item.rotation, e.look.color, e.look.shape, e.look.cornerRadius, item.fillMethod,
            item.fillAmount, item.fillReversed);
    for (const view::UiStroke& s : e.strokes)
        drawBox(s.rect, s.rotation, s.color, s.shape, s.radius, engine::FillMethod::None, 1.0f, false, s.ring);
}

Renderer::PixelBox Renderer::coverOf(const engine::UiDrawItem& item, const UiEntry& entry) {
    // In canvas units first: every shape's rect turned about its centre, every glyph; then a few
    // pixels more for the smoothed edges and the text's outline.
    vec2 lo(1e9f), hi(-1e9f);
    auto turned = [&](const engine::Rect& r, float degrees) {
        const float a = glm::radians(degrees), c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        const vec2 h = r.size() * 0.5f, e{c * h.x + s * h.y, s * h.x + c * h.y};
        lo = glm::min(lo, r.center() - e);
        hi = glm::max(hi, r.center() + e);
    };
    if (item.kind == engine::UiDrawItem::Kind::Text) {
        if (item.color.w <= 0.0f) return {};
        glyphs_.clear();
        text_.layout(item.text, static_cast<float>(item.fontSize), canvas_.scale(), item.rect, item.alignment, glyphs_,
                     faceOf(item));
        for (const GlyphQuad& q : glyphs_) {
            lo = glm::min(lo, vec2(std::min(q.x0, q.x1), std::min(q.y0, q.y1)));
            hi = glm::max(hi, vec2(std::max(q.x0, q.x1), std::max(q.y0, q.y1)));
        }
    } else {
        // What is wholly see-through (a touch area) colours nothing.
        if (entry.look.color.w > 0.0f) turned(entry.look.rect, item.rotation);
        for (const view::UiStroke& s : entry.strokes)
            if (s.color.w > 0.0f) turned(s.rect, s.rotation);
    }
    if (item.clip) lo = glm::max(lo, item.clip->min), hi = glm::min(hi, item.clip->max);
    if (hi.x <= lo.x || hi.y <= lo.y) return {};
    const float s = canvas_.scale();
    PixelBox b{static_cast<int>(std::floor(lo.x * s)) - 3, static_cast<int>(std::floor(lo.y * s)) - 3,
               static_cast<int>(std::ceil(hi.x * s)) + 3, static_cast<int>(std::ceil(hi.y * s)) + 3};
    b.x0 = std::max(b.x0, 0), b.y0 = std::max(b.y0, 0);
    b.x1 = std::min(b.x1, uiLayer_.width), b.y1 = std::min(b.y1, uiLayer_.height);
    return b.empty() ? PixelBox{} : b;
}

void Renderer::shapesOf(const engine::UiDrawItem& item, const UiEntry& entry, const PixelBox& cover,
                        std::vector<view::LayerShape>& out) const {
    out.clear();
    if (cover.empty()) return;
    if (item.kind == engine::UiDrawItem::Kind::Text) {
        out.push_back({cover, false, {}, false, {}});
        return;
    }
    // Three pixels round each shape for its smoothed edge.
    const float s = canvas_.scale();
    auto pixels = [&](vec2 lo, vec2 hi, int margin) {
        return PixelBox{static_cast<int>(std::floor(lo.x * s)) - margin, static_cast<int>(std::floor(lo.y * s)) - margin,
                        static_cast<int>(std::ceil(hi.x * s)) + margin, static_cast<int>(std::ceil(hi.y * s)) + margin};
    };
    PixelBox limit;
    if (item.clip) limit = pixels(item.clip->min, item.clip->max, 0);
    auto add = [&](const engine::Rect& r, float degrees, view::UiShape shape, float radius, float ring) {
        const float a = glm::radians(degrees), c = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
        const vec2 h = r.size() * 0.5f, e{c * h.x + sn * h.y, sn * h.x + c * h.y};
        view::LayerShape shape0{pixels(r.center() - e, r.center() + e, 3), false, {}, false, limit};
        // Turned, a shape is kept to the box round it; a circle turns into itself.
        const bool upright = sn < 1e-4f || (shape == view::UiShape::Ellipse && std::fabs(h.x - h.y) < 1e-3f);
        if (upright) {
            shape0.round = shape == view::UiShape::Ellipse;
            if (ring > 0.0f) {
                const float in = ring + (shape == view::UiShape::Rounded ? radius : 0.0f);
                const vec2 lo = r.min + vec2(in), hi = r.max - vec2(in);
                if (hi.x > lo.x && hi.y > lo.y) {
                    shape0.hole = pixels(lo, hi, -3);
                    shape0.roundHole = shape == view::UiShape::Ellipse;
                }
            }
        }
        out.push_back(shape0);
    };
    if (entry.look.color.w > 0.0f) add(entry.look.rect, item.rotation, entry.look.shape, entry.look.cornerRadius, 0.0f);
    for (const view::UiStroke& st : entry.strokes)
        if (st.color.w > 0.0f) add(st.rect, st.rotation, st.shape, st.radius, st.ring);
}

void Renderer::drawUi(const std::vector<engine::UiDrawItem>& ui) {
    UiLayer& layer = uiLayer_;
    if (!layer.framebuffer || layer.width != canvas_.width || layer.height != canvas_.height) {
        if (!layer.framebuffer) glGenFramebuffers(1, &layer.framebuffer);
        if (!layer.texture) glGenTextures(1, &layer.texture);
        glBindTexture(GL_TEXTURE_2D, layer.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, canvas_.width, canvas_.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (!layer.shown) glGenTextures(1, &layer.shown);
        glBindTexture(GL_TEXTURE_2D, layer.shown);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, canvas_.width, canvas_.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer.texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        layer.width = canvas_.width;
        layer.height = canvas_.height;
        layer.valid = false;
        layer.toShow.clear();
    }

    // What each item looks like now; an item whose look is the same as last frame's keeps its pixels.
    const view::CanvasViewport onScreen = canvas_;
    canvas_.x = canvas_.y = 0;
    layer.entries.resize(ui.size());
    layer.shapes.resize(ui.size());
    nextItems_.resize(ui.size());
    const bool sameItems = layer.valid && layer.items.size() == ui.size();
    for (std::size_t i = 0; i < ui.size(); ++i) {
        const engine::UiDrawItem& item = ui[i];
        UiEntry& e = layer.entries[i];
        Hash h;
        h.add(item.kind);
        h.add(item.rect);
        h.add(item.clip.has_value());
        if (item.clip) h.add(*item.clip);
        h.add(item.rotation);
        h.add(item.color);
        if (item.kind == engine::UiDrawItem::Kind::Text) {
            h.add(std::string_view(item.text));
            h.add(item.fontSize);
            h.add(item.alignment);
            h.add(faceOf(item));
            e.strokes.clear();
        } else {
            e.look = view::imageLook(item);
            e.strokes = view::pictureDecor(item);
            h.add(e.look.rect);
            h.add(e.look.color);
            h.add(e.look.shape);
            h.add(e.look.cornerRadius);
            h.add(item.fillMethod);
            // A bar that creeps (the trailing health) is drawn again once its edge moves by a
            // quarter of a pixel, not at every step too small to see.
            const float pixels = std::max(e.look.rect.size().x, e.look.rect.size().y) * canvas_.scale();
            h.add(std::lround(static_cast<double>(item.fillAmount) * pixels * 4.0));
            h.add(item.fillReversed);
            for (const view::UiStroke& s : e.strokes) {
                h.add(s.rect);
                h.add(s.rotation);
                h.add(s.color);
                h.add(s.shape);
                h.add(s.radius);
                h.add(s.ring);
            }
        }
        view::LayerItem& next = nextItems_[i];
        next.key = h.h;
        if (sameItems && layer.items[i].key == next.key) {
            next.cover = layer.items[i].cover;
        } else {
            next.cover = coverOf(item, e);
            shapesOf(item, e, next.cover, layer.shapes[i]);
        }
    }
    const bool fresh = !layer.valid;
    const std::vector<PixelBox> dirty = view::layerChanges(layer.items, nextItems_, fresh, layer.width, layer.height);
    std::swap(layer.items, nextItems_);
    hudPixelsRedrawn_ = 0;
    for (const PixelBox& d : dirty) hudPixelsRedrawn_ += static_cast<long>(d.x1 - d.x0) * (d.y1 - d.y0);
    // The tiles in which an item of the layer colours something: round buttons not in their
    // corners, rings not in their middles. The picture lays the copy over in the tiles of what the
    // copy holds, which in play is the layer of the frame before (showLayerChanges).
    constexpr int kTile = 16;
    const int cols = (layer.width + kTile - 1) / kTile, rows = (layer.height + kTile - 1) / kTile;
    allShapes_.clear();
    for (const auto& shapes : layer.shapes) allShapes_.insert(allShapes_.end(), shapes.begin(), shapes.end());
    view::markTiles(allShapes_, kTile, cols, rows, tilesUsed_);

    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    if (!dirty.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
        glViewport(0, 0, layer.width, layer.height);
        // Drawn over transparent black, the layer holds each pixel's colour already multiplied by
        // its coverage, and that coverage as its alpha.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        for (const PixelBox& d : dirty) {
            limit_ = d;
            glEnable(GL_SCISSOR_TEST);
            glScissor(d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
            glClear(GL_COLOR_BUFFER_BIT);
            uiProgramInUse_ = 0;
            for (const std::size_t i : view::itemsIn(layer.items, d)) drawUiItem(ui[i], i);
        }
        limit_.reset();
        glDisable(GL_SCISSOR_TEST);
        // The picture lays over a copy of what changed, never the texture drawn into: on llvmpipe,
        // laying over the very texture the layer is drawn into cost this thread several
        // milliseconds a frame on two cores, whether the layer was drawn into that frame or not.
        // The copy waits until all the picture handed over before it is filled; in play it is
        // made at the start of the next frame instead, when nothing is left to wait for, and the
        // HUD shows a frame after it is drawn (see bench/README.md).
        layer.toShow.insert(layer.toShow.end(), dirty.begin(), dirty.end());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // A layer just made shows at once: its copy holds nothing yet.
        if (!hudFrameBehind_ || fresh) showLayerChanges();
        layer.valid = true;
    }
    passes_.mark("hud redrawn");
    canvas_ = onScreen;

    // Laid over the picture in strips of the tiles where what the copy holds colours something
    // (see above).
    const std::vector<unsigned char>& used = shownTiles_;
    scratch_.clear();
    // (A copy not yet given a layer of this size holds nothing to lay over.)
    const bool copyFits = used.size() == static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    for (int ty = 0; copyFits && ty < rows; ++ty)
        for (int tx = 0; tx < cols;) {
            if (!used[static_cast<std::size_t>(ty * cols + tx)]) {
                ++tx;
                continue;
            }
            const int start = tx;
            while (tx < cols && used[static_cast<std::size_t>(ty * cols + tx)]) ++tx;
            const auto x0 = static_cast<float>(start * kTile), x1 = static_cast<float>(std::min(tx * kTile, layer.width));
            const auto y0 = static_cast<float>(ty * kTile), y1 = static_cast<float>(std::min((ty + 1) * kTile, layer.height));
            scratch_.insert(scratch_.end(), {x0, y0, 0, 0, x1, y0, 0, 0, x1, y1, 0, 0, x0, y0, 0, 0, x1, y1, 0, 0, x0, y1, 0, 0});
        }
    glViewport(canvas_.x, canvas_.y, canvas_.width, canvas_.height);
    if (scratch_.empty()) return;
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(layerProgram_);
    uiProgramInUse_ = 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layer.shown);
    glUniform1i(layerTexture_, 0);
    glUniform2f(layerSize_, static_cast<float>(layer.width), static_cast<float>(layer.height));
    uploadQuads(scratch_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scratch_.size() / 4));
}

void Renderer::showLayerChanges() {
    UiLayer& layer = uiLayer_;
    // The copy holds the layer as it was last drawn, so it is laid over in that layer's tiles: an
    // item that moved is shown whole where it was, not cut to the tiles of where it is now.
    shownTiles_ = tilesUsed_;
    if (layer.toShow.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
    glBindTexture(GL_TEXTURE_2D, layer.shown);
    for (const PixelBox& d : layer.toShow) glCopyTexSubImage2D(GL_TEXTURE_2D, 0, d.x0, d.y0, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    layer.toShow.clear();
}

void Renderer::draw(const view::SceneFrame& scene, const std::vector<engine::UiDrawItem>& ui,
                    const std::vector<view::OverlayBox>& overlay, int width, int height) {
    showLayerChanges();
    quadBufferNext_ = 0;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    const vec4 bg = scene.hasCamera ? scene.background : vec4(0.08f, 0.08f, 0.1f, 1.0f);
    glClearColor(bg.x, bg.y, bg.z, 1.0f);
    passes_.start();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    passes_.mark("clear");

    if (scene.hasCamera) {
        const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
        const glm::mat4 view = view::viewMatrix(scene), proj = view::projectionMatrix(scene, aspect);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        // The game's frame is left-handed: after the view's mirror, outward faces wind clockwise.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        glUseProgram(solidProgram_);
        const view::HallLight light = view::hallLight(scene.spotCentre, scene.spotRadius);
        const vec3 key = light.key, fill = light.fill;
        glUniform3f(at(solidProgram_, "uKey"), key.x, key.y, key.z);
        glUniform3f(at(solidProgram_, "uFill"), fill.x, fill.y, fill.z);
        glUniform3f(at(solidProgram_, "uSpotCentre"), scene.spotCentre.x, scene.spotCentre.y, scene.spotCentre.z);
        glUniform1f(at(solidProgram_, "uSpotRadius"), scene.spotRadius);
        const glm::mat4 viewProj = proj * view;
        {
            const glm::mat4 t = glm::transpose(viewProj);
            const glm::vec4 planes[] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
            std::copy(std::begin(planes), std::end(planes), planes_);
        }
        if (scene.hall && scene.hall != hall_) {
            uploadHall(*scene.hall);
            hall_ = scene.hall;
        }
        // A software renderer fills pixels on threads of its own once it is handed them, while
        // this thread goes on working out what comes next (the bodies' and the crowd's vertices,
        // the HUD's layer): so it is handed each large part of the picture as soon as that is
        // drawn, rather than the whole picture at the end. The ring goes first, though the
        // wrestlers hide a little of it: it is the most to fill and the quickest to hand over.
        // (On two cores, handing over every pass but the smallest kept the rasteriser's threads
        // busier than handing over three parts: fewer late frames, see bench/README.md.)
        if (scene.hall) {
            drawHall(scene, viewProj, scene.hall->nearPieces);
            passes_.mark("ring and barricades");
            glFlush();
        }
        drawBodies(scene, viewProj);
        passes_.mark("bodies");
        glFlush();
        drawInstances(scene.solids, viewProj, true);
        if (scene.hall) {
            drawCrowd(scene, viewProj);
            passes_.mark("crowd");
            glFlush();
            drawHall(scene, viewProj, scene.hall->farPieces);
            passes_.mark("stands, entrance, rig, floor");
            glFlush();
        }

        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawInstances(scene.shadows, viewProj, false);
        drawShadows(scene.bodyShadows, viewProj);
        passes_.mark("shadows");
        glFlush();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        if (scene.hall) drawBeams(scene, viewProj);
        passes_.mark("beams");
        glDisable(GL_CULL_FACE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawGlows(scene.glows, view, proj);
        passes_.mark("glows");
        glFlush();
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }

    canvas_ = view::fitCanvas(width, height);
    uiProgramInUse_ = 0;
    drawUi(panelFade_.apply(ui));
    passes_.mark("hud laid over");
    glViewport(canvas_.x, canvas_.y, canvas_.width, canvas_.height);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    setClip(std::nullopt);
    for (const view::OverlayBox& box : overlay) {
        if (box.color.w > 0.0f)
            drawBox(box.rect, box.rotation, box.color, box.shape, box.radius, engine::FillMethod::None, 1.0f, false, box.ring);
        if (!box.text.empty())
            drawText(box.text, static_cast<float>(box.fontSize), box.rect, box.align, box.textColor,
                     box.display ? Face::Display : Face::Text);
    }
    glDisable(GL_BLEND);
    passes_.mark("overlay");
}

view::RgbImage Renderer::readPixels(int width, int height) const {
    view::RgbImage image;
    image.width = width;
    image.height = height;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL reads from the bottom row up.
    image.pixels.resize(rows.size());
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * stride),
                    stride, image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * stride));
    return image;
}

}  // namespace app::window
