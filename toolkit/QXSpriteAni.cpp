/*
 * Plays a numbered series of picture files on one sprite. Creation loads the first file and keeps
 * the list; playing turns the list into a tagged action sequence whose callbacks load one frame
 * each, and stopping finds the run by that tag.
 */
#include "toolkit/QXSpriteAni.h"

#include <algorithm>

#include "bridge/QXUtilsHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"

QXSpriteAni* QXSpriteAni::create(const char* prefix, int count, int start, int digits, float frameDelay) {
    if (!prefix || count < 1) return nullptr;
    std::vector<std::string> files = QXUtilsHelpers::createFileList(prefix, count, start, digits);
    if (files.empty()) return nullptr;
    QXSpriteAni* sprite = engine::createObjectWith<QXSpriteAni>(
        [&](QXSpriteAni* s) { return s->initWithFile(files.front(), true); });
    if (!sprite) return nullptr;
    sprite->_frameFiles = std::move(files);
    sprite->_frameDelay = std::max(frameDelay, 0.0f);
    return sprite;
}

void QXSpriteAni::showFrame(size_t index) {
    // The range check also covers an empty list, where restoring frame 0 does nothing.
    if (index < _frameFiles.size()) loadSpriteTexture(_frameFiles[index], false, true);
}

void QXSpriteAni::playAni(bool reversed, unsigned int times) {
    stopActionByTag(kAnimationTag);
    if (_frameFiles.empty()) return;
    std::vector<engine::FiniteTimeAction*> steps;
    const size_t n = _frameFiles.size();
    for (size_t i = 0; i < n; ++i) {
        // With three files, i = 0, 1, 2 gives frames 2, 1, 0 when reversed.
        const size_t index = reversed ? n - 1 - i : i;
        steps.push_back(engine::CallFunc::create([this, index] { showFrame(index); }));
        // The last frame gets its delay too, so a repeat does not replace it at once.
        steps.push_back(engine::DelayTime::create(_frameDelay));
    }
    engine::FiniteTimeAction* once = engine::Sequence::create(steps);
    engine::Action* action = times == 0 ? static_cast<engine::Action*>(engine::RepeatForever::create(once))
                                        : engine::Repeat::create(once, times);
    action->setTag(kAnimationTag);
    runAction(action);
}

void QXSpriteAni::stopAni(bool restore) {
    stopActionByTag(kAnimationTag);
    if (restore) showFrame(0);
}
