// wrestle-make-icon: draws the game's icon (a ring under a gold star, on the arena's night blue)
// at each size asked and writes it as a PNG, for the application menu.
//   wrestle-make-icon OUT_DIR SIZE...     writes OUT_DIR/SIZExSIZE/apps/wrestle.png
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/view/png.h"

namespace {

// Each channel runs from 0 to 1; drawIcon scales it to a byte at the end.
struct Colour {
    float r, g, b;
};
struct Point {
    float x, y;
};

// A t of 0 gives a and 1 gives b. It is not clamped, so callers keep t within that range.
Colour mix(Colour a, Colour b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Even-odd rule, so a star's points count and its middle too.
bool inside(const std::vector<Point>& polygon, Point p) {
    // Counts the edges crossed by a ray going right from p; an odd count means inside. An edge
    // counts only when its ends lie on different sides of p.y, which skips level edges, so the
    // division never meets a zero height. For the apron and (0.5, 0.8), only the right edge at
    // 0.92 lies to the right, so the point is inside.
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Projects p onto the line and clamps t to 0..1, so beyond an end the distance is to that end and
// ropes get round tips. The two ends must differ, since their squared length is the divisor.
float distanceToSegment(Point p, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

std::vector<Point> star(Point c, float outer, float inner) {
    std::vector<Point> out;
    for (int i = 0; i < 10; ++i) {
        const float angle = -1.5707963f + static_cast<float>(i) * 0.62831853f;
        const float r = i % 2 == 0 ? outer : inner;
        out.push_back({c.x + r * std::cos(angle), c.y + r * std::sin(angle)});
    }
    return out;
}

// The icon's colour at a point of the unit square (y down).
Colour iconAt(Point p) {
    // The layers are painted from back to front, each overwriting c, so the order of the blocks
    // below decides what covers what.
    Colour c = mix({0.08f, 0.10f, 0.20f}, {0.16f, 0.19f, 0.36f}, p.y);
    // The spotlight over the ring.
    const float glow = std::max(0.0f, 1.0f - std::hypot(p.x - 0.5f, (p.y - 0.45f) * 1.3f) / 0.55f);
    // Squaring makes the light fade softly from half strength at its centre to nothing at a
    // distance of 0.55; the factor 1.3 above flattens it vertically.
    c = mix(c, {0.45f, 0.48f, 0.65f}, 0.5f * glow * glow);

    const std::vector<Point> apron{{0.08f, 0.78f}, {0.92f, 0.78f}, {0.92f, 0.88f}, {0.08f, 0.88f}};
    const std::vector<Point> mat{{0.22f, 0.53f}, {0.78f, 0.53f}, {0.92f, 0.78f}, {0.08f, 0.78f}};
    if (inside(apron, p)) c = {0.75f, 0.14f, 0.16f};
    // The mat spans 0.53 to 0.78 in height, so dividing by 0.25 runs the blend from 0 at its back
    // edge to 1 at its front.
    if (inside(mat, p)) c = mix({0.78f, 0.80f, 0.86f}, {0.92f, 0.93f, 0.96f}, (p.y - 0.53f) / 0.25f);

    // The ropes: the back ones behind the posts, the front ones in front of them.
    const std::array<Colour, 3> ropes{Colour{0.85f, 0.15f, 0.18f}, Colour{0.95f, 0.95f, 0.97f}, Colour{0.18f, 0.35f, 0.85f}};
    // Only the x of these corners is used; each rope supplies its own height.
    const Point backLeft{0.22f, 0.0f}, backRight{0.78f, 0.0f}, frontLeft{0.08f, 0.0f}, frontRight{0.92f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        // The front ropes are spaced wider than the back ones for depth: heights 0.36, 0.415 and
        // 0.47 behind, 0.56, 0.635 and 0.71 in front.
        const float back = 0.36f + 0.055f * static_cast<float>(i), front = 0.56f + 0.075f * static_cast<float>(i);
        if (distanceToSegment(p, {backLeft.x, back}, {backRight.x, back}) < 0.011f) c = ropes[static_cast<std::size_t>(i)];
        if (distanceToSegment(p, {backLeft.x, back}, {frontLeft.x, front}) < 0.012f) c = ropes[static_cast<std::size_t>(i)];
        if (distanceToSegment(p, {backRight.x, back}, {frontRight.x, front}) < 0.012f) c = ropes[static_cast<std::size_t>(i)];
    }
    const Colour post{0.62f, 0.64f, 0.70f};
    // Each row is the post's centre x, top, bottom and half width.
    for (const auto& [x, top, bottom, half] : {std::array{0.22f, 0.33f, 0.535f, 0.016f}, std::array{0.78f, 0.33f, 0.535f, 0.016f},
                                               std::array{0.08f, 0.52f, 0.80f, 0.024f}, std::array{0.92f, 0.52f, 0.80f, 0.024f}})
        if (std::abs(p.x - x) < half && p.y > top && p.y < bottom) c = post;
    for (int i = 0; i < 3; ++i) {
        const float front = 0.56f + 0.075f * static_cast<float>(i);
        if (distanceToSegment(p, {frontLeft.x, front}, {frontRight.x, front}) < 0.014f) c = ropes[static_cast<std::size_t>(i)];
    }

    // The gold star over the ring, with a darker rim.
    if (inside(star({0.5f, 0.2f}, 0.17f, 0.07f), p)) c = {0.72f, 0.50f, 0.08f};
    if (inside(star({0.5f, 0.2f}, 0.14f, 0.058f), p)) c = {0.98f, 0.78f, 0.22f};
    return c;
}

app::view::RgbImage drawIcon(int size) {
    // Sixteen samples are averaged per pixel, at 0.125, 0.375, 0.625 and 0.875 across and down it.
    constexpr int kSamples = 4;  // per side of a pixel, for smooth edges
    app::view::RgbImage im{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 3))};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Colour sum{0.0f, 0.0f, 0.0f};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Colour c = iconAt({(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) / static_cast<float>(size),
                                             (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) / static_cast<float>(size)});
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            const auto at = static_cast<std::size_t>((y * size + x) * 3);
            // The average stays within 0..1 as the colours do, so the rounded bytes stay within
            // 0..255.
            const float n = kSamples * kSamples;
            im.pixels[at] = static_cast<std::uint8_t>(std::lround(255.0f * sum.r / n));
            im.pixels[at + 1] = static_cast<std::uint8_t>(std::lround(255.0f * sum.g / n));
            im.pixels[at + 2] = static_cast<std::uint8_t>(std::lround(255.0f * sum.b / n));
        }
    return im;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: wrestle-make-icon OUT_DIR SIZE...\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        // atoi gives 0 for a text that does not start with a number, which the lower bound then
        // refuses. Sizes are checked one by one, so icons for earlier arguments are already
        // written when a later one fails.
        const int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::cerr << "wrestle-make-icon: a size is 16 to 1024, not \"" << argv[i] << "\"\n";
            return 2;
        }
        const std::filesystem::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(dir);
        if (const std::string problem = app::view::writePng(dir / "wrestle.png", drawIcon(size)); !problem.empty()) {
            std::cerr << "wrestle-make-icon: " << (dir / "wrestle.png").string() << ": " << problem << '\n';
            return 1;
        }
    }
    return 0;
}
