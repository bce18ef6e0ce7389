/*
 * Passes the component's subject and body, as they stand at the call, to the application service.
 */
#include "game/common/ShareApp.h"

#include "engine/platform/application.h"

namespace game {

const engine::OpTable& ShareApp::operations() const {
    static const engine::OpTable table{engine::op("shareText", &ShareApp::shareText)};
    return table;
}

void ShareApp::shareText() { engine::application(world()).shareText(subject, body); }

}  // namespace game
