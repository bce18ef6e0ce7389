#pragma once
// A video on a surface or the screen. The engine decodes nothing: it keeps the playing state and
// the playback speed, which the window reads.
#include "engine/core/object.h"

namespace engine {

class VideoPlayer : public Component {
public:
    float playbackSpeed = 1.0f;

    void play() { playing_ = true; }
    void pause() { playing_ = false; }
    bool isPlaying() const { return playing_; }

private:
    bool playing_ = false;
};

}  // namespace engine
