#pragma once
// Marks what a surface is made of (for footsteps, impacts and the like); no behaviour of its own.
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace game {

enum class MaterialTypeEnum { plaster, metal, foliage, stone, wood, brick, concrete, dirt, glass, water };

class MaterialType : public engine::Component {
public:
    MaterialTypeEnum TypeOfMaterial = MaterialTypeEnum::plaster;
};

// Names the field or fields whose values decide whether an editable field is shown in a scene
// editor. No run-time behaviour.
struct ConditionalHideAttribute {
    std::string ConditionalSourceField;
    std::string ConditionalSourceField2;
    std::vector<std::string> ConditionalSourceFields;
    std::vector<bool> ConditionalSourceFieldInverseBools;
    bool HideInInspector = false;
    bool Inverse = false;
    bool UseOrLogic = false;
    bool InverseCondition1 = false;
    bool InverseCondition2 = false;

    explicit ConditionalHideAttribute(std::string conditionalSourceField);
    ConditionalHideAttribute(std::string conditionalSourceField, bool hideInInspector);
    ConditionalHideAttribute(std::string conditionalSourceField, bool hideInInspector, bool inverse);
    explicit ConditionalHideAttribute(bool hideInInspector);
    ConditionalHideAttribute(std::vector<std::string> conditionalSourceFields, std::vector<bool> conditionalSourceFieldInverseBools,
                             bool hideInInspector, bool inverse);
    ConditionalHideAttribute(std::vector<std::string> conditionalSourceFields, bool hideInInspector, bool inverse);
    // A field name written as a literal is a name, not a bool.
    explicit ConditionalHideAttribute(const char* conditionalSourceField)
        : ConditionalHideAttribute(std::string(conditionalSourceField)) {}
    ConditionalHideAttribute(const char* conditionalSourceField, bool hideInInspector)
        : ConditionalHideAttribute(std::string(conditionalSourceField), hideInInspector) {}
    ConditionalHideAttribute(const char* conditionalSourceField, bool hideInInspector, bool inverse)
        : ConditionalHideAttribute(std::string(conditionalSourceField), hideInInspector, inverse) {}
};

}  // namespace game
