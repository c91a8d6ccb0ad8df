/*
 * Builds a layer's node tree and its named animations from a parsed JSON layout. Loading runs in a
 * fixed order: atlases are registered first, so that images can be found by frame name, then the
 * widget tree is read recursively, then the animations, which look up their nodes by the names
 * registered during the tree walk. For each widget, one reader applies the options of its kind and
 * a general one applies placement and registration; the parent then attaches the child and
 * converts its position. Each animation becomes a record pairing nodes with ready-made actions,
 * and the play and stop calls at the end work on those records by name.
 */
#include "toolkit/QXLayerJson1x.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bridge/QXUtilsHelpers.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ColorActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/data/Json.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "toolkit/QXButton.h"
#include "toolkit/QXScrollLayer.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

using namespace engine;

namespace {

constexpr const char* kLogTag = "QXLayerJson";

// One row of the class name table that getJsonNodeType scans.
struct TypeName {
    const char* name;
    JsonNodeType type;
};

// A child widget whose class name is not listed here is dropped together with everything below it,
// because createAndReadJsonNode returns before looking at its children.
constexpr TypeName kClassNames[] = {
    {"Panel", JsonNodeTypeLayer},           {"ImageView", JsonNodeTypeSprite},
    {"Button", JsonNodeTypeButton},         {"Label", JsonNodeTypeLabel},
    {"HVSpineView", JsonNodeTypeSpine},     {"LabelBMFont", JsonNodeTypeBMFont},
    {"ScrollView", JsonNodeTypeScrollView}, {"ListView", JsonNodeTypeListView},
    {"PageView", JsonNodeTypePageView},
};

constexpr auto lowByte = layoutByte;

// A missing channel is read as 255, so options without any colour keys ask for white, which leaves
// a picture untinted.
Color3B readColor(const Json* o, const char* r, const char* g, const char* b) {
    return Color3B(lowByte(Json_getInt(o, r, 255)), lowByte(Json_getInt(o, g, 255)), lowByte(Json_getInt(o, b, 255)));
}

// The widget's "width" and "height".
Size optionsSize(const Json* o) { return Size(Json_getFloat(o, "width", 0), Json_getFloat(o, "height", 0)); }

// What sprites and buttons share: colour, opacity, flips and, unless ignored, the size.
void readSpriteLook(const Json* options, Node* node) {
    node->setColor(readColor(options, "colorR", "colorG", "colorB"));
    node->setOpacity(lowByte(Json_getInt(options, "opacity", 255)));
    // Flipping exists only on sprites; a node of another class still takes colour, opacity and
    // size.
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        sprite->setFlippedX(jsonGetBool(options, "flipX", false));
        sprite->setFlippedY(jsonGetBool(options, "flipY", false));
    }
    // "ignoreSize" counts as true when absent, so the layout's size is applied only where it is
    // explicitly false.
    if (!jsonGetBool(options, "ignoreSize", true)) node->setContentSize(optionsSize(options));
}

// "<member>"."path", or null when the object or its path is absent or empty.
const char* filePath(const Json* o, const char* member) {
    const char* path = Json_getString(Json_getItem(o, member), "path", nullptr);
    return path && *path ? path : nullptr;
}

// The label reader passes 1 when the key is absent, so a missing value ends up in the centre case,
// as does an unknown one. vAlignment works the same way.
TextHAlignment hAlignment(int value) {
    switch (value) {
    case 0: return TextHAlignment::LEFT;
    case 2: return TextHAlignment::RIGHT;
    default: return TextHAlignment::CENTER;
    }
}

TextVAlignment vAlignment(int value) {
    switch (value) {
    case 0: return TextVAlignment::TOP;
    case 2: return TextVAlignment::BOTTOM;
    default: return TextVAlignment::CENTER;
    }
}

// The ease of a frame's "tweenType"; the action itself for 0 and values outside 1..27.
ActionInterval* ease(ActionInterval* a, int tweenType) {
    // Up to 21 the numbers run in threes (in, out, in-out) per curve. From 22 they do not: 22 is
    // elastic in, 23 and 24 are back out and in-out, 25 to 27 are the bounce set. Look a number up
    // here rather than computing it.
    switch (tweenType) {
    case 1: return EaseSineIn::create(a);
    case 2: return EaseSineOut::create(a);
    case 3: return EaseSineInOut::create(a);
    case 4: return EaseQuadraticActionIn::create(a);
    case 5: return EaseQuadraticActionOut::create(a);
    case 6: return EaseQuadraticActionInOut::create(a);
    case 7: return EaseCubicActionIn::create(a);
    case 8: return EaseCubicActionOut::create(a);
    case 9: return EaseCubicActionInOut::create(a);
    case 10: return EaseQuarticActionIn::create(a);
    case 11: return EaseQuarticActionOut::create(a);
    case 12: return EaseQuarticActionInOut::create(a);
    case 13: return EaseQuinticActionIn::create(a);
    case 14: return EaseQuinticActionOut::create(a);
    case 15: return EaseQuinticActionInOut::create(a);
    case 16: return EaseExponentialIn::create(a);
    case 17: return EaseExponentialOut::create(a);
    case 18: return EaseExponentialInOut::create(a);
    case 19: return EaseCircleActionIn::create(a);
    case 20: return EaseCircleActionOut::create(a);
    case 21: return EaseCircleActionInOut::create(a);
    case 22: return EaseElasticIn::create(a);
    case 23: return EaseBackOut::create(a);
    case 24: return EaseBackInOut::create(a);
    case 25: return EaseBounceIn::create(a);
    case 26: return EaseBounceOut::create(a);
    case 27: return EaseBounceInOut::create(a);
    default: return a;
    }
}

// Where a point given relative to the parent's anchor lies in the parent's space.
Vec2 fromParentAnchor(const Node* parent, float x, float y) {
    if (!parent) return Vec2(x, y);
    const Size& size = parent->getContentSize();
    const Vec2& anchor = parent->getAnchorPoint();
    // For a parent of 200 x 100 with anchor (0.5, 0.5), the point (-30, 20) becomes (100 - 30, 50
    // + 20) = (70, 70).
    return Vec2(size.width * anchor.x + x, size.height * anchor.y + y);
}

}  // namespace

// ---------------------------------------------------------------- QXJsonAnimation

void QXJsonAnimation::addNodeAction(Node* node, Action* action) {
    // Both vectors grow together here and nowhere else, so one index is valid in both; the loops
    // below depend on that. The reference taken on the action keeps it usable between plays, while
    // no node is running it.
    _nodes.emplace_back(node);
    _actions.emplace_back(action);
}

void QXJsonAnimation::playAnimation(bool stopAllFirst) {
    for (size_t i = 0; i < _nodes.size(); ++i) {
        Node* node = _nodes[i].get();
        Action* action = _actions[i].get();
        if (stopAllFirst) {
            node->stopAllActions();
        } else {
            // Actions under other tags keep running on the node. The tag comes from the layout's
            // "ActionTag", so animations that give a node the same tag replace one another.
            node->stopActionByTag(action->getTag());
        }
        // The same action is reused on every play; one still running (another action held the tag)
        // is stopped too, so that it starts again from the beginning.
        node->stopAction(action);
        node->runAction(action);
    }
}

void QXJsonAnimation::stopAnimation() {
    // Stopping goes by tag and not by the stored action, so an action that other code started on
    // the node under the same tag can be the one stopped.
    for (size_t i = 0; i < _nodes.size(); ++i) _nodes[i]->stopActionByTag(_actions[i]->getTag());
}

// One node still running is enough, so an animation whose nodes have sequences of different
// lengths counts as playing until the longest has ended. A record without nodes is never playing.
bool QXJsonAnimation::isAnimationPlaying() const {
    for (size_t i = 0; i < _nodes.size(); ++i)
        if (_nodes[i]->getActionByTag(_actions[i]->getTag())) return true;
    return false;
}

// ---------------------------------------------------------------- creation

QXLayerJson1x* QXLayerJson1x::create(const std::string& fileName) {
    return engine::createObjectWith<QXLayerJson1x>(
        [&](QXLayerJson1x* layer) { return layer->initFromJsonFile(fileName); });
}

QXLayerJson1x::~QXLayerJson1x() = default;

// Null is accepted because callers pass on the result of a JSON lookup whose default is null.
JsonNodeType QXLayerJson1x::getJsonNodeType(const char* className) {
    if (!className) return JsonNodeTypeNone;
    for (const TypeName& entry : kClassNames)
        if (std::strcmp(entry.name, className) == 0) return entry.type;
    return JsonNodeTypeNone;
}

bool QXLayerJson1x::initFromJsonFile(const std::string& fileName) {
    Json* json = readJsonFromFile(fileName);
    if (!json) return false;
    const bool ok = initFromJson(json, fileName);
    // The result is kept in a variable first so that the parsed tree is released on success and on
    // failure alike.
    disposeJson(json);
    return ok;
}

bool QXLayerJson1x::initFromJson(Json* json, const std::string& fileName) {
    if (!QXLayer::init()) return false;
    QXLayerJson::initFromJson(json, fileName);
    // State from an earlier load has to go: old records hold references to nodes and actions, and
    // the frame mode is only ever switched on below, never off.
    _animations.clear();
    _spriteFrameMode = false;

    const Json* textures = Json_getItem(json, "textures");
    const Json* pictures = Json_getItem(json, "texturesPng");
    const int count = textures ? textures->size : 0;
    // The two lists are matched by position, so they must have the same length. With two entries
    // in "textures" and one in "texturesPng" no atlas is loaded, and image names are then treated
    // as files.
    if (count > 0 && pictures && pictures->size == count) {
        _spriteFrameMode = true;
        const std::string folder = QXUtilsHelpers::getFilePath(fileName);
        const Json* plist = textures->child;
        const Json* png = pictures->child;
        for (; plist && png; plist = plist->next, png = png->next) {
            // A pair with a non-string entry is skipped, but sprite-frame mode stays on for the
            // whole layout.
            if (plist->type != JsonType::String || png->type != JsonType::String) continue;
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder + plist->valueString,
                                                                     folder + png->valueString);
        }
    }

    // The root is read straight into this layer at depth 0 and does not pass through
    // createAndReadJsonNode, so no new node is made for it by the factory and its own "classname"
    // outside "options" is not consulted.
    if (const Json* root = Json_getItem(json, "widgetTree")) readJsonNode(root, this, 0);
    // This must follow the tree: animations find their nodes by registered name, and frame
    // positions are computed from the size and anchor of each node's parent.
    readAllJsonAnimation(json);
    return true;
}

// Nodes made by the scroll and spine readers come through here as well as those made by
// createAndReadJsonNode. Without cascading, fading or tinting a panel would not reach its
// children.
Node* QXLayerJson1x::createJsonNodeByType(const std::string& name, JsonNodeType type, const std::string& file,
                                          const std::string& secondFile, bool horizontal) {
    Node* node = QXLayerJson::createJsonNodeByType(name, type, file, secondFile, horizontal);
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// ---------------------------------------------------------------- the widget tree

Node* QXLayerJson1x::createAndReadJsonNode(const Json* widget, int depth) {
    const JsonNodeType type = getJsonNodeType(Json_getString(widget, "classname", nullptr));
    if (type == JsonNodeTypeNone) return nullptr;
    // Bounds the recursion between this method and readJsonNode, so a deeply nested layout cannot
    // exhaust the stack. The widget over the limit is dropped with its subtree, and the rest of
    // the layout still loads.
    if (depth > kMaxNodeDepth) {
        logFormat(LogPriority::Warn, kLogTag, "%s: widgets nested deeper than %d levels are skipped",
                  _jsonFileName.c_str(), kMaxNodeDepth);
        return nullptr;
    }
    const char* nameText = Json_getString(Json_getItem(widget, "options"), "name", "");
    // A std::string must not be built from a null pointer, so a null result is turned into an
    // empty name.
    const std::string name = nameText ? nameText : "";
    Node* node = nullptr;
    // These kinds need values from "options" before they can be built, such as the skeleton's
    // files or the scroll direction, so their readers call the factory themselves and start from a
    // null node.
    const bool readerMakesNode = type == JsonNodeTypeSpine || type == JsonNodeTypeScrollView ||
                                 type == JsonNodeTypeListView || type == JsonNodeTypePageView;
    if (!readerMakesNode) node = createJsonNodeByType(name, type, "", "", false);
    if (readerMakesNode || node) node = readJsonNode(widget, node, depth);
    // This also runs for a widget that was dropped, so an override must accept a null node. For a
    // live node the children are already in place, but the node has no parent yet and its position
    // is still the raw offset from the layout.
    readJsonNodeCompleted(name, node);
    return node;
}

Node* QXLayerJson1x::readJsonNode(const Json* widget, Node* node, int depth) {
    const Json* options = Json_getItem(widget, "options");
    // The returned node must be used from here on, since a reader may have created it. Its size
    // and anchor are set by now, which the placement of the children below relies on.
    node = readJsonNodeOptions(options, node);
    if (!node) return nullptr;

    const Json* children = Json_getItem(widget, "children");
    for (const Json* item = children ? children->child : nullptr; item; item = item->next) {
        Node* child = createAndReadJsonNode(item, depth + 1);
        if (!child) continue;
        node->addChild(child, child->getLocalZOrder());
        // Until this point the child holds its raw "x" and "y"; only now is the parent known, so
        // the offset can be converted. Doing it twice would add the anchor offset twice.
        child->setPosition(fromParentAnchor(node, child->getPositionX(), child->getPositionY()));
        // The general reader saved the child's properties with the raw offset, so the stored
        // position has to be refreshed after the conversion.
        if (QXBase* base = QXBase::convertToQXBase(child)) base->saveCurrentPosition();
        // A scroll layer is set up last, when its own children have been attached by the recursive
        // call and it has its final position. The clip setting made by its reader is passed back
        // in unchanged.
        if (auto* scroll = dynamic_cast<QXScrollLayer*>(child)) scroll->initWithSubNodes(scroll->isClipAreaEnabled());
    }

    // Fitting waits until all items are attached, as it works on the list's children.
    if (getJsonNodeType(Json_getString(options, "classname", nullptr)) == JsonNodeTypeListView) fitVerticalListItems(node);
    return node;
}

void QXLayerJson1x::setSpriteImage(Node* node, const char* image) {
    auto* sprite = dynamic_cast<QXSprite*>(node);
    // A node of another class, or a missing image path, leaves the node as the factory made it.
    if (!sprite || !image) return;
    if (_spriteFrameMode) {
        sprite->initWithSpriteFrameName(image);
    } else {
        sprite->initWithFile(image, true);
    }
}

// One reader per node kind, then the options every kind has. A label or bitmap-font node of
// another class is kept as it is.
Node* QXLayerJson1x::readJsonNodeOptions(const Json* options, Node* node) {
    // The reader is chosen by the "classname" inside "options", while createAndReadJsonNode chose
    // the node's class from the one beside it. If the inner one is missing or unknown, an existing
    // node still gets the general options.
    const JsonNodeType type = getJsonNodeType(Json_getString(options, "classname", nullptr));
    switch (type) {
    case JsonNodeTypeSprite: node = readJsonNodeOptionsSprite(options, node); break;
    case JsonNodeTypeButton: node = readJsonNodeOptionsButton(options, node); break;
    case JsonNodeTypeLayer: node = readJsonNodeOptionsLayer(options, node); break;
    case JsonNodeTypeScrollView:
    case JsonNodeTypeListView:
    case JsonNodeTypePageView: node = readJsonNodeOptionsScrollLayer(options, type); break;
    case JsonNodeTypeLabel:
        if (auto* label = dynamic_cast<Label*>(node)) {
            readJsonNodeOptionsLabel(options, label);
            break;
        }
        // Returning here skips the general options too, so such a node is neither placed by its
        // "x" and "y" nor registered under its name.
        return node;
    case JsonNodeTypeSpine: node = readJsonNodeOptionsSpine(options); break;
    case JsonNodeTypeBMFont:
        if (auto* label = dynamic_cast<Label*>(node)) {
            readJsonNodeOptionsBMFont(options, label);
            break;
        }
        return node;
    default: break;
    }
    if (!node) return nullptr;
    readJsonNodeOptionsGeneral(options, node, type);
    return node;
}

Node* QXLayerJson1x::readJsonNodeOptionsSprite(const Json* options, Node* node) {
    if (!node) return nullptr;
    // The image is loaded before the look is applied, so that colour, flips and an explicit size
    // are the last values written.
    setSpriteImage(node, filePath(options, "fileNameData"));
    readSpriteLook(options, node);
    return node;
}

Node* QXLayerJson1x::readJsonNodeOptionsButton(const Json* options, Node* node) {
    if (!node) return nullptr;
    if (QXBase* base = QXBase::convertToQXBase(node)) {
        if (const char* normal = filePath(options, "normalData")) {
            base->setNormalFileName(normal);
            setSpriteImage(node, normal);
        }
        // A pressed picture replaces the movement on click as the button's feedback, so the two
        // are set together.
        if (const char* pressed = filePath(options, "pressedData")) {
            base->setSelectedFileName(pressed);
            base->noClickMoveEffect();
        }
        if (const char* disabled = filePath(options, "disabledData")) base->setDisabledFileName(disabled);
        const char* text = Json_getString(options, "text", nullptr);
        const char* font = Json_getString(options, "fontName", nullptr);
        auto* button = dynamic_cast<QXButton*>(node);
        // A title needs both the text and a font name; with either missing the button keeps no
        // title from the layout. The font size falls back to 20.
        if (button && text && font)
            button->setTitle(text, font, Json_getFloat(options, "fontSize", 20),
                             readColor(options, "textColorR", "textColorG", "textColorB"));
    }
    readSpriteLook(options, node);
    return node;
}

Node* QXLayerJson1x::readJsonNodeOptionsLayer(const Json* options, Node* node) {
    if (!node) return nullptr;
    const Size size = optionsSize(options);
    node->setContentSize(size);
    // The clip area covers the panel's own size from its lower left corner, so it relies on the
    // same width and height as the content size above.
    if (jsonGetBool(options, "clipAble", false)) {
        if (auto* layer = dynamic_cast<QXLayer*>(node)) layer->setClipArea(Rect(0, 0, size.width, size.height), false);
    }
    return node;
}

Node* QXLayerJson1x::readJsonNodeOptionsScrollLayer(const Json* options, JsonNodeType type) {
    const char* name = Json_getString(options, "name", "");
    // Only 1 means vertical. An absent "direction" is read as 2 and gives a horizontal layer.
    const bool horizontal = Json_getInt(options, "direction", 2) != 1;
    Node* node = createJsonNodeByType(name ? name : "", type, "", "", horizontal);
    auto* scroll = dynamic_cast<QXScrollLayer*>(node);
    if (!scroll) return nullptr;
    scroll->setContentSize(optionsSize(options));
    if (jsonGetBool(options, "editorClipAble", false)) scroll->setClipArea(Rect::ZERO, false);
    // Paging is written for all three kinds that share this reader, so scroll and list views have
    // it turned off explicitly.
    scroll->setPaged(type == JsonNodeTypePageView);
    return node;
}

void QXLayerJson1x::readJsonNodeOptionsLabel(const Json* options, Label* label) {
    // The font settings are edited in a copy and applied in one call at the end, after colour,
    // alignment and text.
    TTFConfig config = label->getTTFConfig();
    const float areaWidth = Json_getFloat(options, "areaWidth", 0);
    const float areaHeight = Json_getFloat(options, "areaHeight", 0);
    // Both sides must be non-zero for a fixed text area; with one of them 0 the label's dimensions
    // are left alone. Fractions are cut off, so 120.7 becomes 120.
    if (areaWidth != 0 && areaHeight != 0) label->setDimensions(std::trunc(areaWidth), std::trunc(areaHeight));
    const Color3B color = readColor(options, "colorR", "colorG", "colorB");
    // The text colour stays fully opaque because transparency is carried by the node's opacity
    // alone, set on the next line.
    label->setTextColor(Color4B(color.r, color.g, color.b, 255));
    label->setOpacity(lowByte(Json_getInt(options, "opacity", 255)));
    config.fontSize = std::trunc(Json_getFloat(options, "fontSize", 20));
    if (const char* font = Json_getString(options, "fontName", nullptr)) config.fontFilePath = font;
    // setAlignment takes both axes at once, so each of these two calls passes the current value of
    // the other axis back in.
    label->setAlignment(hAlignment(Json_getInt(options, "hAlignment", 1)), label->getVerticalAlignment());
    label->setAlignment(label->getHorizontalAlignment(), vAlignment(Json_getInt(options, "vAlignment", 1)));
    if (const char* text = Json_getString(options, "text", nullptr)) label->setString(text);
    // A font that cannot be loaded leaves the system font, at the size asked for.
    if (!label->setTTFConfig(config)) label->setSystemFontSize(config.fontSize);
}

Node* QXLayerJson1x::readJsonNodeOptionsSpine(const Json* options) {
    const char* property = Json_getString(options, "customProperty", nullptr);
    // "customProperty" is a string that itself contains JSON, so it is parsed separately. The
    // result must stay alive to the end of the method, because the file, skin and animation names
    // are read from it.
    JsonPtr custom(property ? Json_create(property) : nullptr);
    const char* jsonFile = Json_getString(custom.get(), "JsonFile", nullptr);
    const char* atlasFile = Json_getString(custom.get(), "AtlasFile", nullptr);
    // Both files are required; without either one the widget is dropped along with its children.
    if (!jsonFile || !atlasFile) return nullptr;
    const char* name = Json_getString(options, "name", "");
    Node* node = createJsonNodeByType(name ? name : "", JsonNodeTypeSpine, jsonFile, atlasFile, false);
    auto* skeleton = dynamic_cast<QXSkeletonAnimation*>(node);
    if (!skeleton) return nullptr;
    // The skin is set before the animation starts, so playback begins with the right look.
    if (const char* skin = Json_getString(custom.get(), "Skin", nullptr)) skeleton->setSkin(skin);
    if (const char* animation = Json_getString(custom.get(), "Animation", nullptr))
        skeleton->playAnimation(animation, jsonGetBool(custom.get(), "AniLoop", false), 0);
    return node;
}

void QXLayerJson1x::readJsonNodeOptionsBMFont(const Json* options, Label* label) {
    label->setColor(readColor(options, "colorR", "colorG", "colorB"));
    label->setOpacity(lowByte(Json_getInt(options, "opacity", 255)));
    if (const char* font = filePath(options, "fileNameData")) label->setBMFontFilePath(font, Vec2::ZERO);
    const char* text = Json_getString(options, "text", nullptr);
    // Missing text clears the label, unlike in the plain label reader, which then keeps what the
    // label had.
    label->setString(text ? text : "");
    // The size is written after font and text, so that an explicit one is not replaced by the
    // measured size of the text.
    if (!jsonGetBool(options, "ignoreSize", true)) label->setContentSize(optionsSize(options));
}

// Place, scale, turn, tag and visibility; registration under the node's name.
void QXLayerJson1x::readJsonNodeOptionsGeneral(const Json* options, Node* node, JsonNodeType type) {
    node->setLocalZOrder(Json_getInt(options, "ZOrder", 0));
    // This is the raw offset from the parent's anchor; readJsonNode converts it once the node is
    // attached. The root keeps the values as they are.
    node->setPosition(Json_getFloat(options, "x", 0), Json_getFloat(options, "y", 0));
    node->setScaleX(Json_getFloat(options, "scaleX", 1));
    node->setScaleY(Json_getFloat(options, "scaleY", 1));
    node->setAnchorPoint(Vec2(Json_getFloat(options, "anchorPointX", 0.5f), Json_getFloat(options, "anchorPointY", 0.5f)));
    node->setRotation(Json_getFloat(options, "rotation", 0));
    node->setTag(Json_getInt(options, "tag", 0));
    node->setVisible(jsonGetBool(options, "visible", true));
    if (type == JsonNodeTypeSpine && !jsonGetBool(options, "ignoreSize", true)) {
        if (auto* skeleton = dynamic_cast<QXSkeletonAnimation*>(node)) skeleton->setTouchAbleSize(optionsSize(options));
    }
    // Saved after all transform values are written, so the stored state is the one the layout
    // describes.
    if (QXBase* base = QXBase::convertToQXBase(node)) base->saveCurrentProperties();

    // The layer itself is the root and is not registered as one of its own sub-nodes, so an
    // animation cannot find it through its layout name here.
    if (node != this) {
        const char* name = Json_getString(options, "name", "");
        addSubNode(name ? name : "", node);
        node->setName(name ? name : "");
    }
}

// ---------------------------------------------------------------- animations

void QXLayerJson1x::readAllJsonAnimation(const Json* json) {
    const Json* list = Json_getItem(Json_getItem(json, "animation"), "actionlist");
    for (const Json* item = list ? list->child : nullptr; item; item = item->next) readJsonAnimation(item);
}

void QXLayerJson1x::readJsonAnimation(const Json* animation) {
    const char* name = Json_getString(animation, "name", nullptr);
    const Json* nodes = Json_getItem(animation, "actionnodelist");
    // An animation without a name could not be played, and one without nodes has nothing to run,
    // so neither gets a record.
    if (!name || !nodes || !nodes->child) return;
    const bool loop = jsonGetBool(animation, "loop", false);
    const float unitTime = Json_getFloat(animation, "unittime", 0.1f);

    auto record = std::make_unique<QXJsonAnimation>(name, loop);
    float duration = 0;
    for (const Json* actionNode = nodes->child; actionNode; actionNode = actionNode->next) {
        const char* nodeName = Json_getString(actionNode, "name", nullptr);
        Node* node = nodeName ? getSubNode(nodeName) : nullptr;
        // A node that was dropped while reading the tree, or was never in it, is left out; the
        // animation still works for the others.
        if (!node) continue;
        float candidate = 0;
        Action* action = readJsonNodeAnimation(node, actionNode, loop, unitTime, &candidate);
        if (!action) continue;
        record->addNodeAction(node, action);
        // The animation lasts as long as its longest node: candidates of 0.5 and 1.5 seconds give
        // 1.5.
        duration = std::max(duration, candidate);
    }
    record->setDuration(duration);
    // A later animation of the same name replaces the earlier record. A record is stored even if
    // no node yielded an action; playing it then does nothing and its duration is 0.
    _animations[name] = std::move(record);
}

Action* QXLayerJson1x::readJsonNodeAnimation(Node* node, const Json* actionNode, bool loop, float unitTime,
                                             float* durationCandidate) {
    const Json* frames = Json_getItem(actionNode, "actionframelist");
    if (!frames || !frames->child) return nullptr;
    std::vector<FiniteTimeAction*> steps;
    int previousId = 0;
    int lastId = 0;
    for (const Json* frame = frames->child; frame; frame = frame->next) {
        // A frame's duration is its distance from the previous id times unitTime. Ids 0, 5 and 15
        // at 0.1 give steps of 0, 0.5 and 1 second, and a candidate of 1.5. A first frame at id 0
        // therefore puts the node in its start pose at once. The subtraction is done in double so
        // that extreme ids cannot overflow an int.
        const int id = Json_getInt(frame, "frameid", 0);
        // Frame ids that go backwards give a frame of no length.
        float duration = static_cast<float>(std::max(0.0, (static_cast<double>(id) - previousId) * unitTime));
        if (!std::isfinite(duration)) duration = 0;
        previousId = lastId = id;
        if (FiniteTimeAction* step = readJsonNodeAnimationFrame(node, frame, duration)) steps.push_back(step);
    }
    if (steps.empty()) return nullptr;
    Sequence* sequence = Sequence::create(steps);
    if (!sequence) return nullptr;
    Action* action = sequence;
    // The loop wraps the finished sequence, so the duration reported further down is that of a
    // single pass.
    if (loop) action = RepeatForever::create(sequence);
    if (!action) return nullptr;
    // The tag goes on the outermost action, since that is the one the node runs and the one a stop
    // by tag has to find.
    action->setTag(Json_getInt(actionNode, "ActionTag", 0));
    const float candidate = static_cast<float>(lastId) * unitTime;
    *durationCandidate = std::isfinite(candidate) ? candidate : 0;
    return action;
}

FiniteTimeAction* QXLayerJson1x::readJsonNodeAnimationFrame(Node* node, const Json* frame, float duration) {
    // The target is fixed at load time from the parent's current size and anchor; resizing the
    // parent later does not move it.
    const Vec2 position =
        fromParentAnchor(node->getParent(), Json_getFloat(frame, "positionx", 0), Json_getFloat(frame, "positiony", 0));
    // The targets are absolute, and a missing key means its default, not "unchanged": a frame
    // without "opacity" fades to 255, and one without a position moves to the parent's anchor
    // point.
    Spawn* spawn = Spawn::create(MoveTo::create(duration, position),
                                 RotateTo::create(duration, Json_getFloat(frame, "rotation", 0)),
                                 ScaleTo::create(duration, Json_getFloat(frame, "scalex", 1), Json_getFloat(frame, "scaley", 1)),
                                 FadeTo::create(duration, lowByte(Json_getInt(frame, "opacity", 255))));
    if (!spawn) return nullptr;
    // The ease wraps the whole spawn, so move, turn, scale and fade follow the same curve.
    return ease(spawn, Json_getInt(frame, "tweenType", 0));
}

// ---------------------------------------------------------------- playing

QXActionTimeline* QXLayerJson1x::playAnimation(const char* name, bool stopOthersFirst, bool, Node*,
                                               const AnimationCallback&) {
    // The map is keyed by std::string, so a null name must be turned away before the lookup. An
    // unknown name is ignored silently.
    if (!name) return nullptr;
    auto it = _animations.find(name);
    if (it != _animations.end()) it->second->playAnimation(stopOthersFirst);
    return nullptr;
}

QXActionTimeline* QXLayerJson1x::playAllAnimation(bool stopOthersFirst, bool, Node*, const AnimationCallback&) {
    // With stopOthersFirst, each record clears its nodes before starting, so a node shared by
    // several animations ends up with the action of the last one in name order.
    for (auto& [name, record] : _animations) record->playAnimation(stopOthersFirst);
    return nullptr;
}

void QXLayerJson1x::stopAllAnimation() {
    for (auto& [name, record] : _animations) record->stopAnimation();
}

void QXLayerJson1x::stopAnimation(const char* name) {
    if (!name) return;
    auto it = _animations.find(name);
    if (it != _animations.end()) it->second->stopAnimation();
}

float QXLayerJson1x::getAnimationDuration(const char* name) {
    // Null is filtered out before the call because getJsonAnimation takes a std::string; the two
    // queries below do the same.
    const QXJsonAnimation* record = name ? getJsonAnimation(name) : nullptr;
    return record ? record->getDuration() : 0;
}

bool QXLayerJson1x::isAnimationLoop(const char* name) {
    const QXJsonAnimation* record = name ? getJsonAnimation(name) : nullptr;
    return record && record->isLoop();
}

bool QXLayerJson1x::isAnimationPlaying(const char* name) {
    const QXJsonAnimation* record = name ? getJsonAnimation(name) : nullptr;
    return record && record->isAnimationPlaying();
}

// The map keeps ownership. The pointer becomes invalid when the layer is loaded again or
// destroyed, so it should not be stored.
const QXJsonAnimation* QXLayerJson1x::getJsonAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second.get();
}
