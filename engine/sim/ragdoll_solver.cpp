#include "engine/sim/ragdoll_solver.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kGravity = 9.81f;

struct Bone {
    FallPoint a, b;
};
// The bones, and two braces that keep the legs under the hips and the head over the chest.
constexpr Bone kBones[] = {
    {FallPoint::FootL, FallPoint::KneeL}, {FallPoint::FootR, FallPoint::KneeR}, {FallPoint::KneeL, FallPoint::Pelvis},
    {FallPoint::KneeR, FallPoint::Pelvis}, {FallPoint::Pelvis, FallPoint::Chest}, {FallPoint::Chest, FallPoint::Head},
    {FallPoint::KneeL, FallPoint::KneeR},  {FallPoint::Pelvis, FallPoint::Head},   {FallPoint::FootL, FallPoint::FootR},
};

// A standing body in its own frame.
constexpr std::array<vec3, kFallPoints> kStanding{
    vec3{-0.1f, 0.07f, 0.0f}, vec3{0.1f, 0.07f, 0.0f}, vec3{-0.1f, 0.55f, 0.03f}, vec3{0.1f, 0.55f, 0.03f},
    vec3{0.0f, 1.03f, 0.0f},  vec3{0.0f, 1.48f, 0.0f}, vec3{0.0f, 1.83f, 0.01f},
};

std::size_t at(FallPoint p) { return static_cast<std::size_t>(p); }

}  // namespace

float FallSolver::radius(FallPoint p) {
    switch (p) {
        case FallPoint::FootL:
        case FallPoint::FootR: return 0.07f;
        case FallPoint::KneeL:
        case FallPoint::KneeR: return 0.08f;
        case FallPoint::Pelvis: return 0.14f;
        case FallPoint::Chest: return 0.15f;
        case FallPoint::Head: return 0.12f;
    }
    return 0.1f;
}

FallSolver::FallSolver(const FallSettings& settings) : settings_(settings) {
    now_ = kStanding;
    // The blow throws the upper body, most of all the head; the feet stay where they stood.
    vec3 push = settings.push;
    push.y = 0.0f;
    push = glm::length(push) > 1e-4f ? glm::normalize(push) : vec3(0, 0, -1);
    const float speed = std::sqrt(std::max(settings.distance, 0.0f)) * 0.9f;
    for (std::size_t i = 0; i < now_.size(); ++i) {
        const float share = std::clamp((now_[i].y - 0.3f) / 1.5f, 0.0f, 1.0f);
        const vec3 velocity = push * speed * share + vec3(0, 0.8f * share, 0);
        before_[i] = now_[i] - velocity * kStep;
    }
}

void FallSolver::advanceTo(float seconds) {
    const int want = static_cast<int>(std::floor(std::max(seconds, 0.0f) / kStep + 1e-4f));
    // A fall settles in a few seconds; past that nothing moves.
    for (int target = std::min(want, 400); steps_ < target;) step();
}

bool FallSolver::resting() const {
    float moving = 0.0f;
    for (std::size_t i = 0; i < now_.size(); ++i) moving = std::max(moving, glm::length(now_[i] - before_[i]));
    return moving < 0.001f && steps_ > 10;
}

void FallSolver::step() {
    ++steps_;
    for (std::size_t i = 0; i < now_.size(); ++i) {
        const vec3 velocity = (now_[i] - before_[i]) * 0.995f;
        before_[i] = now_[i];
        now_[i] += velocity - vec3(0, kGravity * kStep * kStep, 0);
    }
    for (int pass = 0; pass < 8; ++pass) {
        for (const Bone& bone : kBones) {
            vec3& a = now_[at(bone.a)];
            vec3& b = now_[at(bone.b)];
            const float rest = glm::length(kStanding[at(bone.a)] - kStanding[at(bone.b)]);
            const vec3 d = b - a;
            const float length = glm::length(d);
            if (length < 1e-6f) continue;
            const vec3 fix = d * (0.5f * (length - rest) / length);
            a += fix;
            b -= fix;
        }
        for (std::size_t i = 0; i < now_.size(); ++i) {
            vec3& p = now_[i];
            // The mat: no point sinks into it, and what touches it drags (the mat's grip).
            const float r = radius(static_cast<FallPoint>(i));
            if (p.y < r) {
                p.y = r;
                before_[i].x = glm::mix(before_[i].x, p.x, 0.35f);
                before_[i].z = glm::mix(before_[i].z, p.z, 0.35f);
                before_[i].y = std::max(before_[i].y, p.y);  // no bounce: a body lands dead
            }
            // The ropes stop it, and it sags against them.
            if (settings_.ropesMax.x > settings_.ropesMin.x) {
                p.x = std::clamp(p.x, settings_.ropesMin.x, settings_.ropesMax.x);
                p.z = std::clamp(p.z, settings_.ropesMin.y, settings_.ropesMax.y);
            }
        }
    }
    if (landedAt_ < 0.0f && now_[at(FallPoint::Chest)].y <= radius(FallPoint::Chest) + 0.01f) landedAt_ = elapsed();
}

}  // namespace engine
