#pragma once
// A toolkit sprite showing a rectangle of a picture with the texture repeated on both axes and
// linearly filtered, so a rectangle larger than the picture tiles it (GL ES 2 repeats only
// textures whose sides are powers of two; the engine clamps and logs others). Main thread only.
#include "toolkit/QXSprite.h"

class QXSpriteTile : public QXSprite {
public:
    // rect: pixels from the picture's top-left corner, may exceed the picture. Null when the
    // picture cannot be loaded.
    static QXSpriteTile* create(const std::string& file, const engine::Rect& rect);
};
