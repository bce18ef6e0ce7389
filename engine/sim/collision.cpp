#include "engine/sim/collision.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace collision {
namespace {

constexpr float kTiny = 1e-6f;

float lengthSquared(vec3 v) { return glm::dot(v, v); }

// Parameters s, t of the closest points between the segments p1-q1 and p2-q2. For parallel
// segments it takes the middle of the stretch they share, so side-by-side capsules meet midway.
void closestOnSegments(vec3 p1, vec3 q1, vec3 p2, vec3 q2, float& s, float& t) {
    const vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    constexpr float eps = 1e-12f;
    if (a <= eps && e <= eps) {
        s = t = 0.0f;
        return;
    }
    if (a <= eps) {
        s = 0.0f;
        t = std::clamp(f / e, 0.0f, 1.0f);
        return;
    }
    const float c = glm::dot(d1, r);
    if (e <= eps) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
        return;
    }
    const float b = glm::dot(d1, d2);
    const float denom = a * e - b * b;
    if (denom <= 1e-6f * a * e) {
        const float sp = glm::dot(p2 - p1, d1) / a, sq = glm::dot(q2 - p1, d1) / a;
        const float lo = std::clamp(std::min(sp, sq), 0.0f, 1.0f), hi = std::clamp(std::max(sp, sq), 0.0f, 1.0f);
        s = 0.5f * (lo + hi);
        t = std::clamp(glm::dot(p1 + d1 * s - p2, d2) / e, 0.0f, 1.0f);
        s = std::clamp(glm::dot(p2 + d2 * t - p1, d1) / a, 0.0f, 1.0f);
        return;
    }
    s = std::clamp((b * f - c * e) / denom, 0.0f, 1.0f);
    t = (b * s + f) / e;
    if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
    } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
    }
}

vec3 segmentDirection(const Shape& s) {
    const vec3 d = s.p1 - s.p0;
    const float len = glm::length(d);
    return len > kTiny ? d / len : vec3(0.0f);
}

// A push-out direction for round shapes whose cores meet: away from where b is, as a was before
// it moved, else as it is now, across b's axis; straight up for two spheres on the same spot.
vec3 fallbackNormal(const Shape& a, const Shape& b, vec3 motion) {
    const vec3 axis = segmentDirection(b);
    const auto across = [&](vec3 v) { return v - axis * glm::dot(v, axis); };
    for (const vec3 v : {a.center - motion - b.center, a.center - b.center}) {
        const vec3 f = across(v);
        if (glm::length(f) > kTiny) return glm::normalize(f);
    }
    if (lengthSquared(axis) > 0.0f)
        return glm::normalize(glm::cross(axis, std::fabs(axis.y) < 0.9f ? kUp : kRight));
    return kUp;
}

// The tests below answer whether the shapes meet the same way with `kWhere` false, but leave
// `out` alone and skip the work that only says where.
template <bool kWhere>
bool roundRound(const Shape& a, const Shape& b, float margin, Contact& out, vec3 motion) {
    float s = 0.0f, t = 0.0f;
    closestOnSegments(a.p0, a.p1, b.p0, b.p1, s, t);
    const vec3 ca = glm::mix(a.p0, a.p1, s), cb = glm::mix(b.p0, b.p1, t);
    const float dist = glm::length(ca - cb);
    const float depth = a.radius + b.radius - dist;
    if (depth <= -margin) return false;
    if constexpr (!kWhere) return true;
    out.normal = dist > kTiny ? (ca - cb) / dist : fallbackNormal(a, b, motion);
    out.depth = depth;
    out.point = 0.5f * ((ca - out.normal * a.radius) + (cb + out.normal * b.radius));
    return true;
}

// Whether the segment l0-l1 passes through (or touches) the box [-he, he].
bool segmentMeetsBox(vec3 l0, vec3 l1, vec3 he) {
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = l1[i] - l0[i];
        if (std::fabs(d) < 1e-9f) {
            if (std::fabs(l0[i]) > he[i]) return false;
            continue;
        }
        float t1 = (-he[i] - l0[i]) / d, t2 = (he[i] - l0[i]) / d;
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi) return false;
    }
    return true;
}

// The parameter of the segment point nearest the box [-he, he]. Between the points where the
// segment crosses the planes of the box's faces, the squared distance is a quadratic in the
// parameter; the least of their minima is the answer.
float nearestParamToBox(vec3 l0, vec3 l1, vec3 he) {
    const vec3 d = l1 - l0;
    if (lengthSquared(d) < 1e-12f) return 0.0f;
    float cuts[8] = {0.0f, 1.0f};
    int n = 2;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) continue;
        for (const float side : {-he[i], he[i]})
            if (const float t = (side - l0[i]) / d[i]; t > 0.0f && t < 1.0f) cuts[n++] = t;
    }
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    const auto distanceSquared = [&](float t) {
        const vec3 p = l0 + d * t;
        return lengthSquared(p - glm::clamp(p, -he, he));
    };
    float best = 0.0f, bestValue = std::numeric_limits<float>::infinity();
    for (int k = 0; k + 1 < n; ++k) {
        const float lo = cuts[k], hi = cuts[k + 1];
        const vec3 mid = l0 + d * (0.5f * (lo + hi));
        // On this stretch each axis is either within the slab (adds nothing) or beyond one face.
        float num = 0.0f, den = 0.0f;
        for (int i = 0; i < 3; ++i) {
            if (mid[i] > -he[i] && mid[i] < he[i]) continue;
            const float face = mid[i] >= he[i] ? he[i] : -he[i];
            num += d[i] * (face - l0[i]);
            den += d[i] * d[i];
        }
        const float t = den > 0.0f ? std::clamp(num / den, lo, hi) : 0.5f * (lo + hi);
        if (const float value = distanceSquared(t); value < bestValue) best = t, bestValue = value;
    }
    return best;
}

// Flattened: the box's axes and the helpers below worked inline, the very same float operations
// in the same order, without a call for each product.
template <bool kWhere>
[[gnu::flatten]] bool roundBox(const Shape& r, const Shape& box, float margin, Contact& out, vec3 motion) {
    const glm::mat3 toLocal = glm::transpose(box.axes);
    const vec3 l0 = toLocal * (r.p0 - box.center), l1 = toLocal * (r.p1 - box.center);
    const vec3 he = box.halfExtents;
    const vec3 localMotion = toLocal * motion;
    const bool moved = glm::length(localMotion) > kTiny;
    // A core that went through the box since the last step counts as inside it.
    const vec3 middle = 0.5f * (l0 + l1);
    const bool crossed = moved && segmentMeetsBox(middle - localMotion, middle, he);
    if (!crossed && !segmentMeetsBox(l0, l1, he)) {
        const vec3 p = glm::mix(l0, l1, nearestParamToBox(l0, l1, he));
        const vec3 q = glm::clamp(p, -he, he);
        const float dist = glm::length(p - q);
        if (dist > kTiny) {
            const float depth = r.radius - dist;
            if (depth <= -margin) return false;
            if constexpr (!kWhere) return true;
            out.normal = box.axes * ((p - q) / dist);
            out.depth = depth;
            const vec3 qWorld = box.center + box.axes * q, pWorld = box.center + box.axes * p;
            out.point = 0.5f * (qWorld + pWorld - out.normal * r.radius);
            return true;
        }
    }

    // The core is inside the box: push it out through one face, the whole segment plus the radius.
    const auto pushThrough = [&](int axis, float sign) {
        return sign > 0.0f ? he[axis] - std::min(l0[axis], l1[axis]) + r.radius
                           : std::max(l0[axis], l1[axis]) + he[axis] + r.radius;
    };
    int axis = -1;
    float sign = 1.0f;
    if (moved) {
        // The face it came through: the one the shape was furthest beyond before it moved.
        const vec3 m0 = l0 - localMotion, m1 = l1 - localMotion;
        float bestGap = -std::numeric_limits<float>::infinity();
        for (int i = 0; i < 3; ++i) {
            for (const float s : {1.0f, -1.0f}) {
                const float gap = s > 0.0f ? std::min(m0[i], m1[i]) - he[i] : -he[i] - std::max(m0[i], m1[i]);
                if (gap > bestGap) bestGap = gap, axis = i, sign = s;
            }
        }
        if (bestGap <= -r.radius) axis = -1;  // it was already deep in: no side to go back to
    }
    if (axis < 0) {
        float least = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 3; ++i)
            for (const float s : {1.0f, -1.0f})
                if (const float push = pushThrough(i, s); push < least) least = push, axis = i, sign = s;
    }
    // No face to push it through: a place or size that is not a finite number.
    if (axis < 0) return false;
    if constexpr (!kWhere) return true;
    out.depth = pushThrough(axis, sign);
    out.normal = box.axes[axis] * sign;
    vec3 face = glm::clamp(0.5f * (l0 + l1), -he, he);
    face[axis] = sign * he[axis];
    out.point = box.center + box.axes * face - out.normal * (0.5f * out.depth);
    return true;
}

vec3 closestInBox(const Shape& box, vec3 p) {
    const vec3 local = glm::transpose(box.axes) * (p - box.center);
    return box.center + box.axes * glm::clamp(local, -box.halfExtents, box.halfExtents);
}

// Separating axes: the three faces of each box and the nine edge crossings. The axis of least
// overlap gives the normal; a crossing wins over a face only when clearly shallower, so boxes
// resting on each other get the face normal.
template <bool kWhere>
bool boxBox(const Shape& a, const Shape& b, float margin, Contact& out) {
    const vec3 between = a.center - b.center;
    float best = std::numeric_limits<float>::infinity();
    vec3 bestAxis = kUp;
    const auto test = [&](vec3 axis, bool face) {
        const float len = glm::length(axis);
        if (len < kTiny) return true;  // parallel edges: their faces cover it
        axis /= len;
        float ra = 0.0f, rb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            ra += a.halfExtents[i] * std::fabs(glm::dot(a.axes[i], axis));
            rb += b.halfExtents[i] * std::fabs(glm::dot(b.axes[i], axis));
        }
        const float along = glm::dot(between, axis);
        const float overlap = ra + rb - std::fabs(along);
        if (overlap <= -margin) return false;
        if (face ? overlap < best : overlap < best - 1e-3f) {
            best = overlap;
            bestAxis = along >= 0.0f ? axis : -axis;
        }
        return true;
    };
    for (int i = 0; i < 3; ++i)
        if (!test(a.axes[i], true)) return false;
    for (int i = 0; i < 3; ++i)
        if (!test(b.axes[i], true)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(glm::cross(a.axes[i], b.axes[j]), false)) return false;
    if constexpr (!kWhere) return true;
    out.normal = bestAxis;
    out.depth = best;
    out.point = 0.5f * (closestInBox(b, a.center) + closestInBox(a, b.center));
    return true;
}

bool raySphere(vec3 center, float radius, vec3 origin, vec3 dir, float maxDistance, float& t) {
    const vec3 m = origin - center;
    const float b = glm::dot(m, dir);
    const float c = glm::dot(m, m) - radius * radius;
    if (c < 0.0f) return false;
    if (b > 0.0f) return false;
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return t <= maxDistance;
}

bool rayCapsule(const Shape& s, vec3 origin, vec3 dir, float maxDistance, RayHit& hit) {
    float sParam = 0.0f, unused = 0.0f;
    closestOnSegments(origin, origin, s.p0, s.p1, unused, sParam);
    if (glm::length(origin - glm::mix(s.p0, s.p1, sParam)) < s.radius) return false;

    float best = std::numeric_limits<float>::infinity();
    float t = 0.0f;
    if (raySphere(s.p0, s.radius, origin, dir, maxDistance, t)) best = std::min(best, t);
    if (raySphere(s.p1, s.radius, origin, dir, maxDistance, t)) best = std::min(best, t);
    const vec3 axisVec = s.p1 - s.p0;
    const float len = glm::length(axisVec);
    if (len > kTiny) {
        const vec3 u = axisVec / len;
        const vec3 m = origin - s.p0;
        const vec3 mAcross = m - u * glm::dot(m, u), dAcross = dir - u * glm::dot(dir, u);
        const float a = glm::dot(dAcross, dAcross);
        if (a > 1e-12f) {
            const float b = glm::dot(mAcross, dAcross);
            const float c = glm::dot(mAcross, mAcross) - s.radius * s.radius;
            const float disc = b * b - a * c;
            if (disc >= 0.0f) {
                const float tc = (-b - std::sqrt(disc)) / a;
                const float along = glm::dot(m + dir * tc, u);
                if (tc >= 0.0f && tc <= maxDistance && along >= 0.0f && along <= len) best = std::min(best, tc);
            }
        }
    }
    if (!(best <= maxDistance)) return false;
    hit.distance = best;
    hit.point = origin + dir * best;
    float onAxis = 0.0f;
    closestOnSegments(hit.point, hit.point, s.p0, s.p1, unused, onAxis);
    hit.normal = glm::normalize(hit.point - glm::mix(s.p0, s.p1, onAxis));
    return true;
}

bool rayBox(const Shape& s, vec3 origin, vec3 dir, float maxDistance, RayHit& hit) {
    const glm::mat3 toLocal = glm::transpose(s.axes);
    const vec3 o = toLocal * (origin - s.center), d = toLocal * dir;
    const vec3 he = s.halfExtents;
    if (std::fabs(o.x) < he.x && std::fabs(o.y) < he.y && std::fabs(o.z) < he.z) return false;
    float lo = -std::numeric_limits<float>::infinity(), hi = maxDistance;
    int enterAxis = -1;
    float enterSign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-9f) {
            if (std::fabs(o[i]) > he[i]) return false;
            continue;
        }
        const float t1 = (-he[i] - o[i]) / d[i], t2 = (he[i] - o[i]) / d[i];
        const float tNear = std::min(t1, t2), tFar = std::max(t1, t2);
        if (tNear > lo) {
            lo = tNear;
            enterAxis = i;
            enterSign = d[i] > 0.0f ? -1.0f : 1.0f;
        }
        hi = std::min(hi, tFar);
        if (lo > hi) return false;
    }
    if (enterAxis < 0 || lo < -1e-6f) return false;
    hit.distance = std::max(0.0f, lo);
    hit.point = origin + dir * hit.distance;
    hit.normal = s.axes[enterAxis] * enterSign;
    return true;
}

}  // namespace

Shape Shape::sphere(vec3 center, float radius) {
    Shape s;
    s.kind = Kind::Sphere;
    s.center = s.p0 = s.p1 = center;
    s.radius = radius;
    return s;
}

Shape Shape::capsule(vec3 a, vec3 b, float radius) {
    if (lengthSquared(b - a) < 1e-12f) return sphere(0.5f * (a + b), radius);
    Shape s;
    s.kind = Kind::Capsule;
    s.center = 0.5f * (a + b);
    s.p0 = a;
    s.p1 = b;
    s.radius = radius;
    return s;
}

Shape Shape::box(vec3 center, vec3 halfExtents, quat rotation) {
    Shape s;
    s.kind = Kind::Box;
    s.center = s.p0 = s.p1 = center;
    s.halfExtents = halfExtents;
    s.axes = glm::mat3_cast(glm::normalize(rotation));
    return s;
}

Shape Shape::translated(vec3 delta) const {
    Shape s = *this;
    s.center += delta;
    s.p0 += delta;
    s.p1 += delta;
    return s;
}

Bounds Shape::bounds() const {
    if (kind == Kind::Box) {
        vec3 ext{0.0f};
        for (int j = 0; j < 3; ++j) ext += glm::abs(axes[j]) * halfExtents[j];
        return {center - ext, center + ext};
    }
    return {glm::min(p0, p1) - vec3(radius), glm::max(p0, p1) + vec3(radius)};
}

bool contact(const Shape& a, const Shape& b, float margin, Contact& out, vec3 motion) {
    if (a.round() && b.round()) return roundRound<true>(a, b, margin, out, motion);
    if (a.round()) return roundBox<true>(a, b, margin, out, motion);
    if (b.round()) {
        if (!roundBox<true>(b, a, margin, out, -motion)) return false;
        out.normal = -out.normal;
        return true;
    }
    return boxBox<true>(a, b, margin, out);
}

bool overlaps(const Shape& a, const Shape& b, float margin, vec3 motion) {
    Contact unused;
    if (a.round() && b.round()) return roundRound<false>(a, b, margin, unused, motion);
    if (a.round()) return roundBox<false>(a, b, margin, unused, motion);
    if (b.round()) return roundBox<false>(b, a, margin, unused, -motion);
    return boxBox<false>(a, b, margin, unused);
}

bool raycast(const Shape& shape, vec3 origin, vec3 direction, float maxDistance, RayHit& hit) {
    switch (shape.kind) {
        case Shape::Kind::Sphere: {
            float t = 0.0f;
            if (!raySphere(shape.center, shape.radius, origin, direction, maxDistance, t)) return false;
            hit.distance = t;
            hit.point = origin + direction * t;
            hit.normal = glm::normalize(hit.point - shape.center);
            return true;
        }
        case Shape::Kind::Capsule:
            return rayCapsule(shape, origin, direction, maxDistance, hit);
        case Shape::Kind::Box:
            return rayBox(shape, origin, direction, maxDistance, hit);
    }
    return false;
}

}  // namespace collision
}  // namespace engine
