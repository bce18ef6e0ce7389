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
#include "engine/core/ref.h"
#include "engine/sim/ragdoll.h"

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

// How a wrestler wears their hair; a bald head or a mask shows none of it.
enum class HairStyle { Crop, Mohawk, Long, Ponytail };

// A wrestler's outfit and build.
struct Outfit {
    vec3 skin{0.8f, 0.6f, 0.45f};
    vec3 primary{0.8f};    // tights, trunks (and singlet): the colour a player tells them apart by
    vec3 secondary{0.2f};  // boots, a mask
    vec3 hair{0.1f};
    bool singlet = false;  // the primary covers the chest too
    bool mask = false;     // the head is covered in the secondary
    bool bald = false;
    float bulk = 1.0f;  // how broad the body is: about 0.85 lean to 1.25 heavy
    // Added with the smooth bodies; the defaults dress a body as before.
    vec3 accent{0.92f};      // knee pads, the waistband, a mask's eye patches, wrist tape
    bool trunks = false;     // short trunks and bare legs instead of full tights
    HairStyle hairStyle = HairStyle::Crop;
    bool beard = false;
    bool kneePads = true;
    bool wristTape = true;
    float belly = 0.0f;  // 0 a flat stomach .. 1 a heavyweight's
};

// A sign drawn over a picture in strokes of its own (never as the picture's name).
enum class Icon {
    None,
    Fist,     // punch
    Boot,     // kick
    Shield,   // block, defend
    Dodge,    // a figure slipping aside
    Plus,     // zoom in
    Minus,    // zoom out
    Star,     // a combo
    Bell,     // a round
    Pad,      // a joystick's pad: a ring with its four directions
    Knob,     // a joystick's knob: a domed cap
    Lock,     // a padlock
    Play,     // go on, start
    Back,     // go back
    Cross,    // close
    Hammer,      // a sledgehammer
    Chair,       // a folding chair
    ComboBurst,  // a fist in a burst
    Tag,         // two hands meeting
    Bust,        // a wrestler's head and shoulders: a portrait
};

// What the window draws for a UI picture it has no image of: a shape in a colour of its own, an
// ellipse when the picture is round and its rect about square, else a rounded rect, lit from the
// top with a darker rim, and the picture's icon over it. The widget's state shows on it: pressed
// sinks it, disabled greys it, and a locked widget (disabled, with `lockable` set) wears a
// padlock. `colour` and `round` alone describe a plain picture as before.
struct PictureLook {
    vec3 colour{1.0f};
    bool round = false;
    Icon icon = Icon::None;
    vec3 iconColour{1.0f};
    bool lockable = false;
    bool plain = false;  // a bar or a panel: no bevel, no rim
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
    // The ragdoll that makes a figure fall when its wrestler is knocked out: its own object's when
    // this is empty, or that of the body it stands in for.
    Ref<RagdollBehaviour> ragdoll;

    // The look of a shape / a figure / a prop on `o`.
    static Look* addShape(GameObject& o, const ShapeLook& shape);
    static Look* addFigure(GameObject& o, const Outfit& outfit, std::shared_ptr<const PoseLibrary> poses);
    static Look* addProp(GameObject& o, PropKind prop, std::shared_ptr<const PoseLibrary> poses = nullptr);
};

}  // namespace engine
