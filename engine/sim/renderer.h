#pragma once
// What a drawn surface holds beyond its look: its material slots (each with the offset of its main
// texture, which a scrolling effect moves) and, for a skinned mesh, the names of its blend shapes.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

struct MaterialSlot {
    std::string name;
    vec2 mainTextureOffset{0.0f};
};

class MeshRenderer : public Component {
public:
    std::vector<std::shared_ptr<MaterialSlot>> materials;

    // The slot at `index`, or null when there is none.
    MaterialSlot* material(std::size_t index) const {
        return index < materials.size() ? materials[index].get() : nullptr;
    }
};

class SkinnedMeshRenderer : public MeshRenderer {
public:
    std::string meshName;
    std::vector<std::string> blendShapes;
};

}  // namespace engine
