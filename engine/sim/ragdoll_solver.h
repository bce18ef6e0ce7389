#pragma once
// A small articulated fall: the body as seven points (the feet, the knees, the hips, the chest and
// the head) held at their bones' lengths, thrown by a blow and pulled down by gravity until it
// lies on the mat, kept inside the ropes. Verlet steps of a fixed length, so a fall is the same
// every time it is worked out from its start.
//
// Points are in the fighter's own frame at the moment it went down: the feet on y = 0, +z the
// way it faced.
#include <array>

#include "engine/core/math.h"

namespace engine {

enum class FallPoint { FootL, FootR, KneeL, KneeR, Pelvis, Chest, Head };
inline constexpr int kFallPoints = 7;

struct FallSettings {
    vec3 push{0.0f, 0.0f, -1.0f};  // the blow's direction, in the fighter's frame
    float distance = 5.0f;         // the ragdoll's knock-out distance: how hard it is thrown
    // The ropes: the points stay inside this box of (x, z) in the fighter's frame; an empty box
    // for no ropes.
    vec2 ropesMin{0.0f}, ropesMax{0.0f};
};

class FallSolver {
public:
    static constexpr float kStep = 0.02f;  // seconds

    // A standing body, just hit.
    explicit FallSolver(const FallSettings& settings);
    // Steps on to `seconds` after the blow (never back).
    void advanceTo(float seconds);
    vec3 point(FallPoint p) const { return now_[static_cast<std::size_t>(p)]; }
    float elapsed() const { return static_cast<float>(steps_) * kStep; }
    // Whether it has come to rest.
    bool resting() const;
    // Seconds after the blow when the trunk first hit the mat; below 0 while it has not.
    float landedAt() const { return landedAt_; }

    // The radius each point keeps from the mat: a foot, a knee, the hips, the chest, the head.
    static float radius(FallPoint p);

private:
    void step();
    std::array<vec3, kFallPoints> now_{}, before_{};
    FallSettings settings_;
    int steps_ = 0;
    float landedAt_ = -1.0f;
};

}  // namespace engine
