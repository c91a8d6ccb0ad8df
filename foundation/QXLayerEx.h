#pragma once
// A toolkit layer that tells its owner whenever its position or scale changes (after the change),
// so that something drawn elsewhere can follow it.
#include <functional>

#include "toolkit/QXLayer.h"

class QXLayerEx : public QXLayer {
public:
    using ChangeCallback = std::function<void(QXLayerEx*)>;

    static QXLayerEx* create();
    // A new QXLayerEx in the layer's place: its properties, its children (moved, actions kept)
    // and its place and z-order in the parent; the old layer leaves the parent. Null for null.
    static QXLayerEx* replaceAniEx(QXLayer* layer);

    void setOnTransformChanged(ChangeCallback callback) { _onChanged = std::move(callback); }

    // Every scale setter of the engine node ends in setScale(x, y).
    void setPosition(const engine::Vec2& position) override;
    void setScale(float scaleX, float scaleY) override;
    using QXLayer::setScale;

private:
    void changed();

    ChangeCallback _onChanged;
};
