#pragma once
// A toolkit sprite that plays a frame animation of numbered image files (prefix + number
// zero-padded to digits + ".png", from QXUtils::createFileList), one frame every frame delay,
// forwards or reversed, a number of times or forever, under action tag kAnimationTag. Each frame
// is a synchronous picture swap that keeps the look. Main thread only.
#include <string>
#include <vector>

#include "toolkit/QXSprite.h"

class QXSpriteAni : public QXSprite {
public:
    static constexpr int kAnimationTag = 1331;

    // Shows the first frame; null when count < 1 or the first frame cannot be loaded.
    static QXSpriteAni* create(const char* prefix, int count, int start, int digits, float frameDelay);

    // Plays the frames (last to first when reversed) `times` times; 0 plays forever. Restarts a
    // running animation.
    void playAni(bool reversed = false, unsigned int times = 0);
    // Stops the animation; with restore the first frame is shown again.
    void stopAni(bool restore = true);
    bool isPlaying() const { return getActionByTag(kAnimationTag) != nullptr; }

    void setFrameDelay(float seconds) { _frameDelay = seconds; }
    float getFrameDelay() const { return _frameDelay; }
    const std::vector<std::string>& getFrameFiles() const { return _frameFiles; }

protected:
    void showFrame(size_t index);

    std::vector<std::string> _frameFiles;
    float _frameDelay = 0.1f;
};
