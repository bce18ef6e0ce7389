/*
 * Sets the video's speed from the time scale each frame; while paused, a video still playing keeps
 * the speed it has.
 */
#include "game/common/VideoPlayerController.h"

#include "engine/core/time.h"

namespace game {

void VideoPlayerController::start() {
    if (!videoPlayer) videoPlayer = getComponent<engine::VideoPlayer>();
}

void VideoPlayerController::update() {
    if (!videoPlayer) return;
    if (time().timeScale != 0.0f)
        videoPlayer->playbackSpeed = 1.0f;
    else if (!videoPlayer->isPlaying())
        videoPlayer->playbackSpeed = 0.0f;
}

}  // namespace game
