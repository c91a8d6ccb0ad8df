#pragma once
// The static gateway to the Java side and the shared static helpers. Its members live in
// smaller classes by concern, each in its own files; QXUtils gathers them under one name
// (QXUtils::playEffect, QXUtils::canClick, ...).
#include "bridge/QXAudioManager.h"
#include "bridge/QXAdsManager.h"
#include "bridge/QXBezierPlist.h"
#include "bridge/QXJavaBridge.h"
#include "bridge/QXJavaRequests.h"
#include "bridge/QXUtilsHelpers.h"
#include "bridge/ui/QXScreenCapture.h"
#include "toolkit/QXCaptureFlags.h"

class QXUtils : public QXAudioManager, public QXJavaBridge, public QXJavaRequests, public QXAdsManager, public QXUtilsHelpers,
                public QXBezierPlist, public QXCaptureFlags, public QXScreenCapture {
public:
    QXUtils() = delete;
};
