/*
 * Gives the capture state its storage; both flags start out false.
 */
#include "toolkit/QXCaptureFlags.h"

bool QXCaptureFlags::s_isCaptureScreen = false;
bool QXCaptureFlags::s_isCaptureScreenFrameSize = false;
engine::Vec2 QXCaptureFlags::s_isCaptureScreenOffset;
