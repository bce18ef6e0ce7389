#pragma once
// Shapes in world space and the tests between them: contacts (overlap, push-out normal and depth)
// and rays. Physics builds these from the colliders each step; they know nothing of objects.
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

// An axis-aligned box in world space.
struct Bounds {
    vec3 min{0.0f};
    vec3 max{0.0f};

    vec3 center() const { return (min + max) * 0.5f; }
    vec3 extents() const { return (max - min) * 0.5f; }
    vec3 size() const { return max - min; }
    // Points on the faces count as inside.
    bool contains(vec3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    bool intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
               max.z >= o.min.z;
    }
    Bounds expanded(float amount) const { return {min - vec3(amount), max + vec3(amount)}; }
};

namespace collision {

struct Shape {
    enum class Kind : std::uint8_t { Sphere, Capsule, Box };
    Kind kind = Kind::Sphere;
    vec3 center{0.0f};       // the sphere's and box's centre, the midpoint of the capsule
    float radius = 0.0f;     // sphere and capsule
    vec3 p0{0.0f};           // capsule segment; both ends are the centre for a sphere
    vec3 p1{0.0f};
    glm::mat3 axes{1.0f};    // box: its local x, y and z in world space (columns, unit length)
    vec3 halfExtents{0.0f};  // box

    static Shape sphere(vec3 center, float radius);
    // A capsule whose segment has zero length is a sphere.
    static Shape capsule(vec3 a, vec3 b, float radius);
    static Shape box(vec3 center, vec3 halfExtents, quat rotation);

    Shape translated(vec3 delta) const;
    Bounds bounds() const;
    bool round() const { return kind != Kind::Box; }
};

struct Contact {
    vec3 normal{0.0f, 1.0f, 0.0f};  // unit; moving the first shape along it by `depth` separates them
    float depth = 0.0f;             // how deep they overlap; below 0 the width of the gap
    vec3 point{0.0f};               // where they meet, midway between the two surfaces
};

// True when a and b overlap, or lie closer than `margin` (then the depth is negative). `motion` is
// how far a moved relative to b since the shapes were last apart: when a is deep inside a box
// (its core inside), it is pushed back out of the face it came through instead of the nearest one,
// so a body moved through a thin wall between steps goes back to its own side. Box against box
// measures the gap along the separating axes, which is never more than the true gap.
bool contact(const Shape& a, const Shape& b, float margin, Contact& out, vec3 motion = vec3(0.0f));
// What contact() answers for the same shapes, margin and motion, without working out where.
bool overlaps(const Shape& a, const Shape& b, float margin, vec3 motion = vec3(0.0f));

struct RayHit {
    float distance = 0.0f;
    vec3 point{0.0f};
    vec3 normal{0.0f};
};

// The first point along the ray (unit `direction`) within `maxDistance` where it enters the shape.
// A ray that starts inside a shape does not hit it.
bool raycast(const Shape& shape, vec3 origin, vec3 direction, float maxDistance, RayHit& hit);

}  // namespace collision
}  // namespace engine
