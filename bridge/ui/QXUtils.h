#pragma once
// The static gateway to the Java side and the shared static helpers. Its members live in
// smaller classes by concern, each in its own files; QXUtils gathers them under one name
// (QXUtils::playEffect, QXUtils::canClick, ...). It is for the screens, the games and the SDK
// dialogs; the layers below it use the smaller classes.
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

    using QXUtilsHelpers::playParticle;
    // With atTouchRect, at the centre of the toolkit node's touch rectangle (its custom one when
    // set, else its content rectangle); otherwise, and for other nodes, as QXUtilsHelpers places it.
    static engine::ParticleSystemQuad* playParticle(const char* file, engine::Node* node, bool atTouchRect);
};
