#pragma once
// Offers a text (`subject` and `body`) to the system's share target through the application
// service.
#include <string>

#include "engine/core/object.h"

namespace game {

class ShareApp : public engine::Component {
public:
    std::string subject;
    std::string body;

    const engine::OpTable& operations() const override;

    void shareText();
};

}  // namespace game
