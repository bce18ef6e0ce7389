/*
 * Each factory adds a new Look to the object and fills only the fields its kind uses; the rest
 * keep their defaults.
 */
#include "engine/sim/look.h"

#include "engine/sim/pose_asset.h"

namespace engine {

Look* Look::addShape(GameObject& o, const ShapeLook& shape) {
    Look* l = o.addComponent<Look>();
    l->kind = LookKind::Shape;
    l->shape = shape;
    return l;
}

Look* Look::addFigure(GameObject& o, const Outfit& outfit, std::shared_ptr<const PoseLibrary> poses) {
    Look* l = o.addComponent<Look>();
    l->kind = LookKind::Figure;
    l->outfit = outfit;
    // The pointer is moved to spare a reference count; a null one leaves the figure in its neutral
    // pose.
    l->poses = std::move(poses);
    return l;
}

Look* Look::addProp(GameObject& o, PropKind prop, std::shared_ptr<const PoseLibrary> poses) {
    Look* l = o.addComponent<Look>();
    l->kind = LookKind::Prop;
    l->prop = prop;
    l->poses = std::move(poses);
    return l;
}

}  // namespace engine
