#include "game/services/AdBreaks.h"

namespace game {

engine::Ref<AdBreaks> AdBreaks::instance;

}  // namespace game
