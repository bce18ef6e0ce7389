#pragma once
// Keeps a video in step with the game's pause: it runs at normal speed while the game runs; when the
// game is paused a stopped video is held at speed 0 and a playing one plays on.
#include "engine/core/object.h"
#include "engine/sim/video.h"

namespace game {

class VideoPlayerController : public engine::Component {
public:
    engine::Ref<engine::VideoPlayer> videoPlayer;  // the one on this object when left empty

    void start() override;
    void update() override;
};

}  // namespace game
