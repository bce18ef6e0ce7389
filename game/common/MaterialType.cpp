/*
 * Builds the attribute that ties an editable field to one or more others. Each constructor fills
 * only what its arguments give: the single field name, the list of names or just the flags. The
 * other members keep their defaults, false or empty.
 */
#include "game/common/MaterialType.h"

namespace game {

ConditionalHideAttribute::ConditionalHideAttribute(std::string conditionalSourceField)
    : ConditionalSourceField(std::move(conditionalSourceField)) {}

ConditionalHideAttribute::ConditionalHideAttribute(std::string conditionalSourceField, bool hideInInspector)
    : ConditionalSourceField(std::move(conditionalSourceField)), HideInInspector(hideInInspector) {}

ConditionalHideAttribute::ConditionalHideAttribute(std::string conditionalSourceField, bool hideInInspector, bool inverse)
    : ConditionalSourceField(std::move(conditionalSourceField)), HideInInspector(hideInInspector), Inverse(inverse) {}

ConditionalHideAttribute::ConditionalHideAttribute(bool hideInInspector) : HideInInspector(hideInInspector) {}

// The inverse flags stand in a list beside the names, and `inverse` is stored apart from that
// list.
ConditionalHideAttribute::ConditionalHideAttribute(std::vector<std::string> conditionalSourceFields,
                                                   std::vector<bool> conditionalSourceFieldInverseBools,
                                                   bool hideInInspector, bool inverse)
    : ConditionalSourceFields(std::move(conditionalSourceFields)),
      ConditionalSourceFieldInverseBools(std::move(conditionalSourceFieldInverseBools)),
      HideInInspector(hideInInspector),
      Inverse(inverse) {}

// ConditionalSourceFieldInverseBools stays empty here, so code reading it must not expect one flag
// per name.
ConditionalHideAttribute::ConditionalHideAttribute(std::vector<std::string> conditionalSourceFields, bool hideInInspector,
                                                   bool inverse)
    : ConditionalSourceFields(std::move(conditionalSourceFields)), HideInInspector(hideInInspector), Inverse(inverse) {}

}  // namespace game
