// GameUtils members that work with skeletons, boards, labels, path and shape files, render
// textures and debug drawing.
#include <cmath>

#include "bridge/QXBezierPlist.h"
#include "bridge/QXJavaRequests.h"
#include "bridge/QXUtilsHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/data/PropertyList.h"
#include "engine/platform/Touch.h"
#include "engine/app/Director.h"
#include "engine/renderer/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/RegionAttachment.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/Slot.h"
#include "foundation/Common.h"
#include "foundation/GameUtils.h"
#include "foundation/MessageTemplate.h"
#include "toolkit/QXSkeletonAnimation.h"

using engine::Node;
using engine::Vec2;

namespace {

// Answers questions about slots, pictures and data files, and builds actions, labels and overlays
// for scenes, keeping no state between calls. Slot hit tests first turn the attachment into an
// outline and then count edge crossings, while slot picture changes first pass a check that
// reports failure to the player. The pixel scans rest on isTransparentPoint, which despite its
// name gives 1 for an opaque pixel. The board, zoom and countdown helpers only queue actions and
// return at once, so their effects come later, and a returned time tells the caller how long to
// wait. Missing input gives a null, false, zero or empty result.
constexpr float kBoardSeconds = 0.5f;
constexpr float kZoomSeconds = 0.5f;

// Even-odd rule; the outline is x, y pairs.
bool insidePolygon(const std::vector<float>& outline, const Vec2& p) {
    // Each edge crossed by a ray running right from p flips the flag, so an odd count means
    // inside. For the square (0,0), (10,0), (10,10), (0,10) and p = (5,5), only the edge at x = 10
    // lies to the right, so one flip gives true.
    bool inside = false;
    const size_t n = outline.size() / 2;
    // j trails i by one and starts at the last point, which closes the outline without repeating
    // its first point. With no points j wraps round, but the loop body never runs.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = outline[2 * i], yi = outline[2 * i + 1], xj = outline[2 * j], yj = outline[2 * j + 1];
        // The first test passes only when the edge's ends lie on different sides of p.y, so a
        // horizontal edge is dropped before the division by yj - yi. Counting one end strictly
        // above and the other not keeps a vertex level with p from being counted twice.
        if ((yi > p.y) != (yj > p.y) && p.x < (xj - xi) * (p.y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// The outline of the slot's attachment in skeleton space; empty when it shows nothing.
std::vector<float> slotOutline(const engine::skeleton::Slot& slot) {
    const engine::skeleton::Attachment* attachment = slot.getAttachment();
    std::vector<float> outline;
    if (!attachment) return outline;
    if (attachment->getType() == engine::skeleton::AttachmentType::Region) {
        // A region is a quad: four corners of x and y make eight floats, and the buffer must have
        // that size before the raw pointer is handed over.
        outline.resize(8);
        static_cast<const engine::skeleton::RegionAttachment*>(attachment)->computeWorldVertices(slot.getBone(),
                                                                                                 outline.data());
    } else {
        const auto* vertices = static_cast<const engine::skeleton::VertexAttachment*>(attachment);
        // The length counts floats, not points, so it sizes the buffer directly.
        outline.resize(static_cast<size_t>(vertices->getWorldVerticesLength()));
        vertices->computeWorldVertices(slot, outline.data());
    }
    return outline;
}

// Gate for both setSlotTexture overloads. A null skeleton takes the same path as an unknown slot
// and is reported as "not found"; a slot that exists but shows nothing, or shows something other
// than a region, gets the other text.
bool slotHasRegion(QXSkeletonAnimation* skeleton, const std::string& slotName) {
    engine::skeleton::Slot* slot = skeleton ? skeleton->findSlot(slotName) : nullptr;
    if (slot && slot->getAttachment() && slot->getAttachment()->getType() == engine::skeleton::AttachmentType::Region) {
        return true;
    }
    const std::string text = "slot " + slotName + (slot ? " has no picture to replace" : " not found");
    engine::logFormat(engine::LogPriority::Debug, "QXUtils", "%s: %s", "setSlotTexture", text.c_str());
    QXJavaRequests::showMessage(text.c_str());
    return false;
}

void zoomAbout(Node* node, const Vec2& worldPoint, float scale) {
    // The current x scale is the divisor of the ratio below, so a node scaled to zero is left
    // alone, and no sound is played.
    if (!node || node->getScaleX() == 0) return;
    const Vec2 pivot = node->getParent() ? node->getParent()->convertToNodeSpace(worldPoint) : worldPoint;
    const float ratio = scale / node->getScaleX();
    // The distance from the pivot to the node grows by the same ratio as the node. With the pivot
    // at x = 100, the node at x = 300 and scale 1 going to 2, the node moves to 100 + 200 * 2 =
    // 500; zooming out again gives 100 + 400 * 0.5 = 300.
    const Vec2 to = pivot + (node->getPosition() - pivot) * ratio;
    // Scale and move must run together, with equal length and the same easing, or the pivot would
    // drift on screen during the zoom even though the end state is right.
    node->runAction(engine::Spawn::create(engine::ScaleTo::create(kZoomSeconds, scale),
                                          engine::MoveTo::create(kZoomSeconds, to)));
    Common::sound.play("P007:001");
}

}  // namespace

// ---------------------------------------------------------------- render textures

int GameUtils::getCollideWidth(engine::RenderTexture* texture, int x, int y) {
    if (!texture) return 0;
    // The new image belongs to this function and is released below once the run has been counted.
    engine::Image* image = texture->newImage();
    if (!image) return 0;
    int run = 0;
    while (isTransparentPoint(image, x + run, y, 50) == 1) ++run;
    image->release();
    return run;
}

std::vector<bool> GameUtils::initBubble(const engine::Image* image, int cellSize) {
    std::vector<bool> cells;
    if (!image || cellSize <= 0) return cells;
    // Cells cut off by the right or top edge still count, so a row has width / cellSize cells,
    // rounded up. A 10 x 10 picture with cellSize 4 gives 3 x 3 cells, and the cell at column c
    // and row r is at index r * 3 + c.
    for (int y = 0; y < image->getHeight(); y += cellSize) {
        for (int x = 0; x < image->getWidth(); x += cellSize) {
            // Clamping keeps the sample of a cut-off cell inside the picture. In the 10 pixel
            // example the centres are 2, 6 and 10, and the last becomes 9; unclamped it would read
            // as outside and make the cell false.
            const int cx = std::min(x + cellSize / 2, image->getWidth() - 1);
            const int cy = std::min(y + cellSize / 2, image->getHeight() - 1);
            cells.push_back(isTransparentPoint(image, cx, cy, 50) == 1);
        }
    }
    return cells;
}

// ---------------------------------------------------------------- skeletons

bool GameUtils::isClickInSkeleton(QXSkeletonAnimation* skeleton, const std::string& slotName, const Vec2& worldPoint) {
    engine::skeleton::Slot* slot = skeleton ? skeleton->findSlot(slotName) : nullptr;
    if (!slot) return false;
    const std::vector<float> outline = slotOutline(*slot);
    // Fewer than six floats is less than a triangle and cannot hold a point. The world point is
    // brought into the skeleton's own space because the outline is expressed there.
    return outline.size() >= 6 && insidePolygon(outline, skeleton->convertToNodeSpace(worldPoint));
}

bool GameUtils::isTouchInSkeletonBox(QXSkeletonAnimation* skeleton, const std::string& slotName, engine::Touch* touch) {
    return touch && isClickInSkeleton(skeleton, slotName, touch->getLocation());
}

bool GameUtils::setSlotTexture(QXSkeletonAnimation* skeleton, const std::string& slotName, const std::string& file) {
    // The check must come first: it also turns away a null skeleton, which the next line would
    // dereference.
    if (!slotHasRegion(skeleton, slotName)) return false;
    skeleton->setSlotTexture(slotName, file);
    return true;
}

bool GameUtils::setSlotTexture(QXSkeletonAnimation* skeleton, const std::string& slotName, engine::Texture2D* texture) {
    // A null texture returns false before the slot is looked at, so this case shows no message
    // box.
    if (!texture || !slotHasRegion(skeleton, slotName)) return false;
    skeleton->setSlotTexture(slotName, texture);
    return true;
}

// ---------------------------------------------------------------- boards and zoom

float GameUtils::changeBoardKind(Node* board, const Vec2& offset, std::function<void()> swap) {
    if (!board) return 0;
    Common::sound.play("Common:itemIn");
    // The swap runs between the two moves, when the board is at its full offset, so the offset
    // should be large enough to hide the change. The second move is relative too and undoes the
    // first, whatever position the board started from. With a null board the swap never runs.
    board->runAction(engine::Sequence::create(
        engine::EaseSineIn::create(engine::MoveBy::create(kBoardSeconds, offset)),
        engine::CallFunc::create(std::move(swap)),
        engine::EaseSineOut::create(engine::MoveBy::create(kBoardSeconds, -offset))));
    return 2 * kBoardSeconds;
}

void GameUtils::nodeZoomIn(Node* node, const Vec2& worldPoint, float scale) { zoomAbout(node, worldPoint, scale); }
void GameUtils::nodeZoomOut(Node* node, const Vec2& worldPoint) { zoomAbout(node, worldPoint, 1); }

float GameUtils::playBeginNum(Node* parent, std::function<void()> done) {
    if (!parent) return 0;
    static const char* const kPictures[] = {"game/k01_ui/count/num3.png", "game/k01_ui/count/num2.png",
                                            "game/k01_ui/count/num1.png", "game/k01_ui/count/go.png"};
    // A parent without a width, such as a plain grouping node, falls back to the window size for
    // centring the pictures.
    const engine::Size size = parent->getContentSize().width > 0 ? parent->getContentSize()
                                                                 : engine::Director::getInstance()->getWinSize();
    float at = 0;
    for (const char* file : kPictures) {
        engine::Sprite* number = engine::Sprite::create(file);
        if (number) {
            number->setPosition(Vec2(size.width / 2, size.height / 2));
            number->setVisible(false);
            number->setScale(0);
            parent->addChild(number, 1000);
            // Each picture is added at once but waits, hidden, for its turn. Its 0.3 s growth, 0.4
            // s hold and 0.3 s fade add up to 1 s, so it goes just as the next one appears, and
            // then removes itself.
            number->runAction(engine::Sequence::create(
                {engine::DelayTime::create(at), engine::Show::create(),
                 engine::EaseBackOut::create(engine::ScaleTo::create(0.3f, 1)), engine::DelayTime::create(0.4f),
                 engine::FadeOut::create(0.3f), engine::RemoveSelf::create(true)}));
        }
        // Advances even when a picture failed to load, so the timing stays the same: starts at 0,
        // 1, 2 and 3, and done at 4.
        at += 1;
    }
    // done hangs on an action of the parent, so stopping the parent's actions before then also
    // cancels the callback.
    parent->runAction(engine::Sequence::create(engine::DelayTime::create(at), engine::CallFunc::create(std::move(done))));
    return at;
}

// ---------------------------------------------------------------- labels

engine::Label* GameUtils::copyLabel(engine::Label* label) {
    if (!label) return nullptr;
    // An empty font file path marks a label made with a system font, which has to be rebuilt from
    // its font name and size instead of a TTF configuration.
    engine::Label* copy = label->getTTFConfig().fontFilePath.empty()
                              ? engine::Label::createWithSystemFont(label->getString(), label->getSystemFontName(),
                                                                    label->getSystemFontSize())
                              : engine::Label::createWithTTF(label->getTTFConfig(), label->getString());
    if (!copy) return nullptr;
    copy->setTextColor(label->getTextColor());
    copy->setColor(label->getColor());
    copy->setOpacity(label->getOpacity());
    copy->setAnchorPoint(label->getAnchorPoint());
    copy->setPosition(label->getPosition());
    copy->setScaleX(label->getScaleX());
    copy->setScaleY(label->getScaleY());
    copy->setRotation(label->getRotation());
    return copy;
}

engine::Label* GameUtils::cloneTTFLabel(engine::Label* label, const std::string& judgement) {
    engine::Label* copy = copyLabel(label);
    if (!copy) return nullptr;
    // The match is exact and case-sensitive. Only the text colour is replaced; the rest stays as
    // copied.
    if (judgement == "perfect") {
        copy->setTextColor(engine::Color4B(255, 214, 0, 255));
    } else if (judgement == "great") {
        copy->setTextColor(engine::Color4B(0, 196, 255, 255));
    } else if (judgement == "good") {
        copy->setTextColor(engine::Color4B(110, 220, 60, 255));
    }
    return copy;
}

void GameUtils::setLableString(engine::Label* label, const std::string& key) {
    if (label) label->setString(MessageTemplate::textOf(key));
}

// ---------------------------------------------------------------- property lists

engine::BezierConfig GameUtils::GetOneBezierConfig(const std::string& file, size_t curve, size_t segment) {
    engine::BezierConfig config{};
    const QXBezierPath* path = QXBezierPlist::preReadBezierPlist(file);
    // Segment k joins points k and k + 1, so a curve of four points has segments 0 to 2. Adding
    // one to the segment, rather than subtracting one from the size, also keeps an empty curve
    // from wrapping round.
    if (!path || curve >= path->curves.size() || segment + 1 >= path->curves[curve].size()) return config;
    const QXBezierPoint& a = path->points[static_cast<size_t>(path->curves[curve][segment])];
    const QXBezierPoint& b = path->points[static_cast<size_t>(path->curves[curve][segment + 1])];
    // Curves hold indices into the shared point list. The cubic leaves the first point by its out
    // handle and arrives at the second by its in handle; the start point itself is not part of the
    // result.
    config.controlPoint1 = a.out;
    config.controlPoint2 = b.in;
    config.endPosition = b.point;
    return config;
}

engine::Sequence* GameUtils::readBezierAction(const std::string& file, size_t curve, float segmentSeconds) {
    const auto curves = QXBezierPlist::readBezierActionPlist(file, segmentSeconds);
    if (curve >= curves.size() || curves[curve].empty()) return nullptr;
    std::vector<engine::FiniteTimeAction*> steps;
    // These are bare pointers borrowed from curves, which must stay alive until the sequence has
    // been created from them.
    for (const auto& step : curves[curve]) steps.push_back(step.get());
    return engine::Sequence::create(steps);
}

// Polygons of all fixtures are gathered into one flat list, so which fixture a polygon came from
// is lost: fixtures with two and one polygons give three entries. Each level's type is checked
// before it is read; a wrong type above the fixtures ends with an empty result, while a malformed
// fixture or polygon is just skipped.
std::vector<std::vector<Vec2>> GameUtils::getPhysicalVec2WithFile(const std::string& file, const std::string& body) {
    std::vector<std::vector<Vec2>> polygons;
    const engine::ValueMap root = engine::PropertyList::valueMapFromFile(file);
    auto bodies = root.find("bodies");
    if (bodies == root.end() || bodies->second.getType() != engine::Value::Type::MAP) return polygons;
    auto entry = bodies->second.asValueMap().find(body);
    if (entry == bodies->second.asValueMap().end() || entry->second.getType() != engine::Value::Type::MAP) {
        return polygons;
    }
    auto fixtures = entry->second.asValueMap().find("fixtures");
    if (fixtures == entry->second.asValueMap().end() || fixtures->second.getType() != engine::Value::Type::VECTOR) {
        return polygons;
    }
    for (const engine::Value& fixture : fixtures->second.asValueVector()) {
        if (fixture.getType() != engine::Value::Type::MAP) continue;
        auto list = fixture.asValueMap().find("polygons");
        if (list == fixture.asValueMap().end() || list->second.getType() != engine::Value::Type::VECTOR) continue;
        for (const engine::Value& polygon : list->second.asValueVector()) {
            if (polygon.getType() != engine::Value::Type::VECTOR) continue;
            std::vector<Vec2> points;
            for (const engine::Value& point : polygon.asValueVector()) {
                points.push_back(QXUtilsHelpers::parsePositionString(point.asString()));
            }
            polygons.push_back(std::move(points));
        }
    }
    return polygons;
}

// ---------------------------------------------------------------- debug drawing

engine::LayerColor* GameUtils::createLayerColor(Node* node, Node* parent, const engine::Size& factors) {
    if (!node || !parent) return nullptr;
    // The parent is passed as the space node so that the rectangle's origin can serve directly as
    // the layer's position under it.
    const engine::Rect rect = getCollideRectInNode(node, parent, factors);
    const auto channel = [] { return static_cast<uint8_t>(QXUtilsHelpers::randomInt(256)); };
    engine::LayerColor* layer =
        engine::LayerColor::create(engine::Color4B(channel(), channel(), channel(), 120), rect.size.width, rect.size.height);
    layer->setPosition(rect.origin);
    parent->addChild(layer, 10000);
    return layer;
}
