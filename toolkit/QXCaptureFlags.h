#pragma once
// Process-wide state of a screen capture in progress, read by the clipped layers' scissor set-up
// (a capture draws the scene into a render texture, where screen scissor boxes do not apply).
// Only the screen capture sets them, for the length of one capture. Main thread only.
#include "engine/base/Types.h"

class QXCaptureFlags {
public:
    // A capture renders now.
    static bool s_isCaptureScreen;
    // The capture renders at device (frame) resolution: scissor boxes are not scaled back.
    static bool s_isCaptureScreenFrameSize;
    // The captured node's position, added to every scissor box during a capture.
    static engine::Vec2 s_isCaptureScreenOffset;
};
