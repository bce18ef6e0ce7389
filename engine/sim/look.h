#pragma once
// How a thing looks: the one component the renderer draws from. A scene builder attaches it to
// each object that shows in the picture, and the renderer draws every live object that carries
// one, where the object stands:
//   a shape - a box, a ball or a cylinder of its own size, colour and material;
//   a figure - a jointed body in an outfit, posed by what its animator plays;
//   a prop - a thing the renderer knows how to build (the ring, its ropes, the ring-side weapons).
// A figure or a prop with an animator shows its clips' poses as its pose library says.
#include <memory>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class PoseLibrary;

enum class LookKind { Shape, Figure, Prop };

enum class ShapeKind { Box, Ball, Cylinder };
// Solid: lit by the lamps and opaque. SeeThrough: drawn dark over what is under it, in its
// colour's alpha, unlit.
enum class Material { Solid, SeeThrough };

struct ShapeLook {
    ShapeKind kind = ShapeKind::Box;
    vec3 size{1.0f};  // metres: a box's sides, a ball's or a cylinder's diameters (its height along y)
    vec4 colour{1.0f};
    Material material = Material::Solid;
};

// A wrestler's outfit and build.
struct Outfit {
    vec3 skin{0.8f, 0.6f, 0.45f};
    vec3 primary{0.8f};    // tights (and singlet): the colour a player tells them apart by
    vec3 secondary{0.2f};  // boots, kneepads, trim, a mask
    vec3 hair{0.1f};
    bool singlet = false;  // the primary covers the chest too
    bool mask = false;     // the head is covered in the secondary
    bool bald = false;
    float bulk = 1.0f;  // how broad the body is
};

// What the window draws for a UI picture it has no image of: a shape in a colour of its own, an
// ellipse when the picture is round and its rect about square, else a rounded rect.
struct PictureLook {
    vec3 colour{1.0f};
    bool round = false;
};

// The ring: its mat is the object's box collider, and the arena is built around it. The ropes:
// they run between the posts where the object's child walls stand. The weapons stand where their
// object stands, upright along its y and facing its z: a sledgehammer (head up), a folding chair,
// a table, the ring stairs, and the broken pieces a smashed chair or table leaves.
enum class PropKind { Ring, Ropes, Hammer, Chair, Table, Stairs, Pieces };

// Where a figure reaches and looks this frame, on top of what its clips show: world points and
// weights from 0 (the clip's pose) to 1 (the hand on the point, the face turned to it).
struct Reach {
    vec3 leftHand{0.0f}, rightHand{0.0f}, lookAt{0.0f};
    float leftHandWeight = 0.0f, rightHandWeight = 0.0f, lookWeight = 0.0f;
};

class Look : public Component {
public:
    LookKind kind = LookKind::Shape;
    ShapeLook shape;  // a shape
    Outfit outfit;    // a figure
    PropKind prop = PropKind::Ring;
    Reach reach;      // a figure's hand and look targets
    // What the clips of the object's animator show (a figure's moves, a prop's shake); with none,
    // a figure stands in the neutral pose and a prop keeps still.
    std::shared_ptr<const PoseLibrary> poses;

    // The look of a shape / a figure / a prop on `o`.
    static Look* addShape(GameObject& o, const ShapeLook& shape);
    static Look* addFigure(GameObject& o, const Outfit& outfit, std::shared_ptr<const PoseLibrary> poses);
    static Look* addProp(GameObject& o, PropKind prop, std::shared_ptr<const PoseLibrary> poses = nullptr);
};

}  // namespace engine
