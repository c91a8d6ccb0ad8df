/*
 * Builds a node tree and an animation timeline from a JSON layout document. A document comes from
 * a file, or from a per-thread cache for nested layouts; its root object is read onto the layer
 * itself, and child objects are then made recursively. For each object the reader of its kind
 * applies its own options, the general options follow, and its children come last. The members of
 * the object being read are found in one pass and kept in _members, which the readers reach
 * through membersOf. The play methods need the timeline created at the end of loading and run
 * clones of it.
 */
#include "toolkit/QXLayerJson2x.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/base/CachedCast.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/data/Json.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TMXTiledMap.h"
#include "engine/timeline/ActionTimeline.h"
#include "toolkit/QXActionTimeline.h"
#include "toolkit/QXButton.h"
#include "toolkit/QXScrollLayer.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXSpriteImageView.h"

using namespace engine;

namespace {

constexpr const char* kLogTag = "QXLayerJson";

struct TypeName {
    const char* name;
    JsonNodeType type;
};

// Several object names can share one kind: panels, layers and single nodes are all read as layers.
// A "ctype" that is not listed gives JsonNodeTypeNone, and a child object of that kind is dropped
// together with its children. A new kind needs a case in readJsonNodeOfType too, and one in
// createAndReadJsonNode when its reader makes the node.
constexpr TypeName kCTypes[] = {
    {"PanelObjectData", JsonNodeTypeLayer},
    {"LayerObjectData", JsonNodeTypeLayer},
    {"SingleNodeObjectData", JsonNodeTypeLayer},
    {"SpriteObjectData", JsonNodeTypeSprite},
    {"HVSpriteObjectData", JsonNodeTypeSprite},
    {"ButtonObjectData", JsonNodeTypeButton},
    {"TextObjectData", JsonNodeTypeLabel},
    {"HVSpineObjectData", JsonNodeTypeSpine},
    {"TextBMFontObjectData", JsonNodeTypeBMFont},
    {"ScrollViewObjectData", JsonNodeTypeScrollView},
    {"ListViewObjectData", JsonNodeTypeListView},
    {"PageViewObjectData", JsonNodeTypePageView},
    {"ImageViewObjectData", JsonNodeTypeImageView},
    {"ParticleObjectData", JsonNodeTypeParticle},
    {"ProjectNodeObjectData", JsonNodeTypeLayerJson},
    {"GameMapObjectData", JsonNodeTypeTMXTiledMap},
};

// Nested layouts often repeat one file (the items of a list, a shared button): while a layout
// loads, each file it nests is read and parsed once, and the document is dropped when the
// outermost layout is built.
struct NestedDocuments {
    // The number of initFromJson calls active on this thread. Zero tells initFromJsonFile that the
    // file it is asked for is the outermost one.
    int loadsInProgress = 0;
    std::vector<std::pair<std::string, JsonPtr>> documents;  // null: the file cannot be read
};
// One per thread, so layouts loading on different threads keep separate counts and documents and
// need no lock here.
thread_local NestedDocuments t_nested;

// Ties the count to a scope, so that each way out of initFromJson, a failed init included, lowers
// it again. The documents go when the count is back at zero, since until then an outer load may
// still be walking one of them.
class NestedLoadScope {
public:
    NestedLoadScope() { ++t_nested.loadsInProgress; }
    ~NestedLoadScope() {
        if (--t_nested.loadsInProgress == 0) t_nested.documents.clear();
    }
    // A copy would lower the count twice for a single raise and could drop documents that are
    // still being read.
    NestedLoadScope(const NestedLoadScope&) = delete;
    NestedLoadScope& operator=(const NestedLoadScope&) = delete;
};

constexpr auto lowByte = layoutByte;

float rounded(const Json* item, float defaultValue) { return QXLayerJson2x::roundValue(jsonFloat(item, defaultValue)); }

// A member holding {"X", "Y"} (position, size) or {"ScaleX", "ScaleY"} (scale, anchor point),
// rounded; the default when the member is absent.
Vec2 pairValue(const Json* value, const char* const (&names)[2], float memberDefault, const Vec2& objectDefault) {
    if (!value) return objectDefault;
    // Each half has its own fallback: {"X": 12} read with a default of 0 gives (12, 0), and
    // {"ScaleX": 2} read with a default of 1 gives (2, 1). objectDefault counts only when the
    // whole member is missing.
    const auto xy = jsonFindFew(value, names);
    return Vec2(rounded(xy[0], memberDefault), rounded(xy[1], memberDefault));
}

constexpr const char* kXY[] = {"X", "Y"};
constexpr const char* kScaleXY[] = {"ScaleX", "ScaleY"};

Vec2 positionValue(const Json* value) { return pairValue(value, kXY, 0, Vec2::ZERO); }
// Scale falls back to 1, so that a missing half leaves that axis unscaled. The anchor point uses
// the same two names but falls back to 0, which is why readJsonNodeOptionsGeneral calls pairValue
// for it directly.
Vec2 scaleValue(const Json* value) { return pairValue(value, kScaleXY, 1, Vec2::ONE); }
Vec2 readScale(const Json* o, const char* member) { return scaleValue(Json_getItem(o, member)); }

// "Size" when present.
bool readSize(const Json* o, Size* size) {
    // The size is stored as "X" and "Y", like a position. When the member is missing *size is left
    // as it was, and the false result lets callers keep the node's present size.
    const Json* value = Json_getItem(o, "Size");
    if (!value) return false;
    *size = Size(positionValue(value));
    return true;
}

// No colour at all means white, and a missing channel counts as 255: {"G": 128, "B": 0} gives
// (255, 128, 0).
Color3B colorValue(const Json* value) {
    if (!value) return Color3B::WHITE;
    static constexpr const char* kRGB[] = {"R", "G", "B"};
    const auto rgb = jsonFindFew(value, kRGB);
    return Color3B(lowByte(jsonInt(rgb[0], 255)), lowByte(jsonInt(rgb[1], 255)), lowByte(jsonInt(rgb[2], 255)));
}

Color3B readColor(const Json* o, const char* member) { return colorValue(Json_getItem(o, member)); }

Color4B opaque(const Color3B& c) { return Color4B(c.r, c.g, c.b, 255); }

// The file data's "Path", or null when there is none (or it is empty).
const char* fileValue(const Json* value) {
    const char* path = Json_getString(value, "Path", nullptr);
    return path && *path ? path : nullptr;
}

const char* readFile(const Json* o, const char* member) { return fileValue(Json_getItem(o, member)); }

BlendFunc blendFuncValue(const Json* value) {
    static constexpr const char* kSrcDst[] = {"Src", "Dst"};
    const auto srcDst = jsonFindFew(value, kSrcDst);
    BlendFunc blend;
    blend.src = static_cast<GLenum>(jsonInt(srcDst[0], 1));
    blend.dst = static_cast<GLenum>(jsonInt(srcDst[1], 771));
    return blend;
}

BlendFunc readBlendFunc(const Json* o) { return blendFuncValue(Json_getItem(o, "BlendFunc")); }

Rect readCapInsets(const Json* o) {
    return Rect(Json_getFloat(o, "Scale9OriginX", 0), Json_getFloat(o, "Scale9OriginY", 0),
                Json_getFloat(o, "Scale9Width", 0), Json_getFloat(o, "Scale9Height", 0));
}

// The members every node object is read by. Each kind's set starts with them, so these indices
// hold in every set; a kind's own members follow.
enum NodeMember { kName, kChildren, kTag, kAnchor, kPosition, kScale, kSkewX, kSkewY, kColor, kVisible,
                  kAlpha, kActionTag, kUserData, kCallBack, kNodeMemberCount };
// Numbering goes on from the common members, so these values overlap those of LabelMember:
// kEditorOnly and kSize are both 14. An index is only good for items found with its own set of
// names.
enum SpriteMember { kEditorOnly = kNodeMemberCount, kLayoutOnly, kFile, kFlipX, kFlipY, kBlend };
// With the 14 common members this makes 28, the largest set here. Arrays sized by
// JsonMemberNames::kMaxNames have to hold at least that many.
enum LabelMember { kSize = kNodeMemberCount, kCustomSize, kFontSize, kFont, kOutline, kOutlineColor, kOutlineSize,
                   kHorizontal, kVertical, kShadow, kShadowX, kShadowY, kShadowColor, kText };

// The order of the strings must match NodeMember one for one, as a member is found by its index;
// the sprite and label lists are bound to their enums in the same way. Each set is a single static
// object, which lets membersOf tell sets apart by address.
const JsonMemberNames& nodeMemberNames() {
    static const JsonMemberNames names{"Name",          "Children",      "Tag",             "AnchorPoint", "Position",
                                       "Scale",         "RotationSkewX", "RotationSkewY",   "CColor",      "VisibleForFrame",
                                       "Alpha",         "ActionTag",     "UserData",        "CallBackName"};
    return names;
}

const JsonMemberNames& spriteMemberNames() {
    static const JsonMemberNames names(nodeMemberNames(),
                                       {"EditorOnly", "LayoutOnly", "FileData", "FlipX", "FlipY", "BlendFunc"});
    return names;
}

const JsonMemberNames& labelMemberNames() {
    static const JsonMemberNames names(
        nodeMemberNames(),
        {"Size", "IsCustomSize", "FontSize", "FontResource", "OutlineEnabled", "OutlineColor", "OutlineSize",
         "HorizontalAlignmentType", "VerticalAlignmentType", "ShadowEnabled", "ShadowOffsetX", "ShadowOffsetY",
         "ShadowColor", "LabelText"});
    return names;
}

// Kinds without a set of their own get the common members and look up the rest by name. Image
// views are among them: readJsonNodeOptionsSprite searches their object a second time with the
// sprite names.
const JsonMemberNames& memberNames(JsonNodeType type) {
    switch (type) {
    case JsonNodeTypeSprite: return spriteMemberNames();
    case JsonNodeTypeLabel: return labelMemberNames();
    default: return nodeMemberNames();
    }
}

std::string nameValue(const Json* item) {
    // The null check is needed because a std::string cannot be built from a null pointer.
    const char* name = jsonString(item, "");
    return name ? name : "";
}

// The picture a sprite object is made with: none for nodes the editor alone shows and for plain
// stand-ins.
const char* spritePicture(const Json* const* m) {
    if (jsonBool(m[kEditorOnly], false) || jsonBool(m[kLayoutOnly], false)) return nullptr;
    return fileValue(m[kFile]);
}

}  // namespace

// ---------------------------------------------------------------- creation

QXLayerJson2x* QXLayerJson2x::create(const std::string& fileName) {
    return engine::createObjectWith<QXLayerJson2x>(
        [&](QXLayerJson2x* layer) { return layer->initFromJsonFile(fileName); });
}

QXLayerJson2x::~QXLayerJson2x() = default;

JsonNodeType QXLayerJson2x::getJsonNodeType(const char* ctype) {
    if (!ctype) return JsonNodeTypeNone;
    // Every node asks: the first two letters rule out nearly all the table without a call (the
    // second is read only after a first that is not the end).
    for (const TypeName& entry : kCTypes)
        if (entry.name[0] == ctype[0] && entry.name[1] == ctype[1] && std::strcmp(entry.name, ctype) == 0)
            return entry.type;
    return JsonNodeTypeNone;
}

bool QXLayerJson2x::initFromJsonFile(const std::string& fileName) {
    // The outermost file is read and disposed of here and does not enter the cache. Files nested
    // in it arrive while the count is above zero and take the path below.
    if (t_nested.loadsInProgress == 0) {
        Json* json = readJsonFromFile(fileName);
        if (!json) return false;
        const bool ok = initFromJson(json, fileName);
        disposeJson(json);
        return ok;
    }
    Json* json = nullptr;
    auto& documents = t_nested.documents;
    auto it = std::find_if(documents.begin(), documents.end(), [&](const auto& d) { return d.first == fileName; });
    if (it != documents.end()) {
        json = it->second.get();
    } else {
        json = readJsonFromFile(fileName);
        // A failed read is stored as well, so a missing file used by many items is tried once per
        // load. The JsonPtr owns the document, so the raw pointer stays good when deeper nested
        // files make the vector grow and move its entries.
        documents.emplace_back(fileName, JsonPtr(json));
    }
    return json && initFromJson(json, fileName);
}

bool QXLayerJson2x::initFromJson(Json* json, const std::string& fileName) {
    // Taken before anything is read, so that layouts nested in this document find the count above
    // zero and share the cache, even when a caller passes in a document it parsed itself.
    const NestedLoadScope nestedFiles;
    if (!QXLayer::init()) return false;
    QXLayerJson::initFromJson(json, fileName);
    // Dropped first, so that a layer loaded again with a document that has no content does not
    // keep the animations of the earlier one.
    _timeline.reset();

    // Marks the file as loading until this function returns. readJsonNodeOptionsLayerJson checks
    // that mark to stop a layout from nesting itself, directly or through another file.
    const LoadingScope loading(fileName);
    const Json* content = Json_getItem(Json_getItem(json, "Content"), "Content");
    // A document without content is not a failure: the layer stays empty and has no timeline.
    if (!content) return true;
    // The root object makes no node; its options and children go onto this layer, at depth 0.
    if (const Json* root = Json_getItem(content, "ObjectData")) readJsonNode(root, this, 0);
    _members.object = nullptr;  // the document goes; another may take its memory

    // Made after the tree, so that going to frame 0 finds the nodes it has to pose. Without a
    // timeline _timeline stays null, and the play methods return null.
    if (QXActionTimeline* timeline = QXActionTimeline::createActionTimeline(content)) {
        timeline->setTag(kTimelineActionTag);
        _timeline = timeline;
        timeline->gotoFrame(this, 0);
    }
    return true;
}

// Makes the kinds this format adds or builds differently and leaves the others to the base class.
// Particles and tile maps cannot be made without a file, so an empty path gives null. The node
// carries no options yet; the reader of its kind applies them.
Node* QXLayerJson2x::createJsonNodeByType(const std::string& name, JsonNodeType type, const std::string& file,
                                          const std::string& secondFile, bool horizontal) {
    Node* node = nullptr;
    switch (type) {
    case JsonNodeTypeImageView:
        node = QXSpriteImageView::create();
        break;
    case JsonNodeTypeParticle:
        node = file.empty() ? nullptr : ParticleSystemQuad::create(file);
        break;
    case JsonNodeTypeLayerJson:
        node = createObject<QXLayerJson2x>();  // empty: its options load the file
        break;
    case JsonNodeTypeTMXTiledMap:
        node = file.empty() ? nullptr : TMXTiledMap::create(file);
        break;
    default:
        node = QXLayerJson::createJsonNodeByType(name, type, file, secondFile, horizontal);
        break;
    }
    if (node) {
        // Set on every node made here, so that tinting or fading a parent carries on to the nodes
        // below it.
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// ---------------------------------------------------------------- the node tree

Node* QXLayerJson2x::createAndReadJsonNode(const Json* object, int depth) {
    const JsonNodeType type = getJsonNodeType(Json_getString(object, "ctype", nullptr));
    // Only the unknown object and what it contains are lost; the caller goes on with the next
    // sibling.
    if (type == JsonNodeTypeNone) return nullptr;
    if (depth > kMaxNodeDepth) {
        logFormat(LogPriority::Warn, kLogTag, "%s: nodes nested deeper than %d levels are skipped",
                  _jsonFileName.c_str(), kMaxNodeDepth);
        return nullptr;
    }
    findMembers(object, type);
    const std::string name = nameValue(_members.items[kName]);
    Node* node = nullptr;
    // The kinds listed first need a file or a scroll direction to be created, so their readers
    // make the node from the options. The others are made here and handed to their reader to be
    // filled in.
    switch (type) {
    case JsonNodeTypeSpine:
    case JsonNodeTypeScrollView:
    case JsonNodeTypeListView:
    case JsonNodeTypePageView:
    case JsonNodeTypeParticle:
    case JsonNodeTypeTMXTiledMap:
        break;  // made by the kind's reader
    default: {
        // Passing the picture at creation spares the sprite an empty start followed by a second
        // set-up. madeWithPicture records that node, and readJsonNodeOptionsSprite then skips
        // initWithFile for it.
        const char* picture = type == JsonNodeTypeSprite ? spritePicture(_members.items) : nullptr;
        node = createJsonNodeByType(name, type, picture ? picture : "", "", false);
        if (!node) return nullptr;
        if (picture) _members.madeWithPicture = node;
        break;
    }
    }
    // The reader's result replaces the node, because it may be another one (a plain Node for a
    // "LayoutOnly" sprite) or null. The completion hook runs with the children in place, but
    // before the caller adds the node to its parent.
    node = readJsonNodeOfType(object, node, depth, type, name);
    if (node) readJsonNodeCompleted(name, node);
    return node;
}

// Fills the one cache this layer has. It holds a single object, so reading a child overwrites the
// parent's entry; whatever the parent still needs must be taken out before its children are read.
void QXLayerJson2x::findMembers(const Json* object, JsonNodeType type) {
    const JsonMemberNames& names = memberNames(type);
    names.find(object, _members.items);
    _members.object = object;
    _members.names = &names;
    _members.madeWithPicture = nullptr;
}

const Json* const* QXLayerJson2x::membersOf(const Json* object, const JsonMemberNames& names,
                                            const Json** buffer) const {
    // The cached items serve only when both the object and the set of names match, since the same
    // index means different members in different sets. Otherwise the lookup goes to the caller's
    // buffer and leaves the cache alone, so the general options of an image view can still use it
    // after the sprite lookup.
    if (object && object == _members.object && &names == _members.names) return _members.items;
    names.find(object, buffer);
    return buffer;
}

Node* QXLayerJson2x::readJsonNode(const Json* object, Node* node, int depth) {
    const JsonNodeType type = getJsonNodeType(Json_getString(object, "ctype", nullptr));
    // A root of unknown kind gets no options, yet its children are still read onto the given node.
    // Child objects of unknown kind are refused earlier, in createAndReadJsonNode.
    if (type == JsonNodeTypeNone) return readJsonNodeOfType(object, node, depth, type, std::string());
    findMembers(object, type);
    return readJsonNodeOfType(object, node, depth, type, nameValue(_members.items[kName]));
}

// The order matters: the kind's reader first, as it may make or replace the node and sets its
// size, then the name and general options, then the children. A null from the reader ends the work
// here, so an editor-only object takes its children with it.
Node* QXLayerJson2x::readJsonNodeOfType(const Json* object, Node* node, int depth, JsonNodeType type,
                                        const std::string& name) {
    if (type != JsonNodeTypeNone) {
        switch (type) {
        case JsonNodeTypeLayer: node = readJsonNodeOptionsLayer(object, node); break;
        case JsonNodeTypeSprite: node = readJsonNodeOptionsSprite(object, node); break;
        case JsonNodeTypeButton: node = readJsonNodeOptionsButton(object, node); break;
        case JsonNodeTypeLabel: node = readJsonNodeOptionsLabel(object, node); break;
        case JsonNodeTypeSpine: node = readJsonNodeOptionsSpine(object, name); break;
        case JsonNodeTypeBMFont: node = readJsonNodeOptionsBMFont(object, node); break;
        case JsonNodeTypeScrollView:
        case JsonNodeTypeListView:
        case JsonNodeTypePageView: node = readJsonNodeOptionsScrollLayer(object, name, type); break;
        case JsonNodeTypeImageView: node = readJsonNodeOptionsImageView(object, node); break;
        case JsonNodeTypeParticle: node = readJsonNodeOptionsParticle(object, name); break;
        case JsonNodeTypeLayerJson: node = readJsonNodeOptionsLayerJson(object, node); break;
        case JsonNodeTypeTMXTiledMap: node = readJsonNodeOptionsTMXTiledMap(object, name); break;
        default: break;
        }
        if (!node) return nullptr;
        node->setName(name);
        // For a nested layout the reader has already loaded the file, root options included. Name,
        // position, scale and the other general values of the placing object are applied after
        // that and win; the size from the file stays, as nothing general sets it.
        readJsonNodeOptionsGeneral(object, node, type);
        if (node != this) addSubNode(name, node);
    }
    if (!node) return nullptr;

    const Json* found[JsonMemberNames::kMaxNames];
    // Taken before the loop, because findMembers overwrites the cached items with those of the
    // first child.
    const Json* children = membersOf(object, memberNames(type), found)[kChildren];
    if (children && children->size > 0) node->reserveChildren(node->getChildrenCount() + static_cast<size_t>(children->size));
    int zOrder = 0;
    for (const Json* item = children ? children->child : nullptr; item; item = item->next) {
        Node* child = createAndReadJsonNode(item, depth + 1);
        if (!child) continue;
        // Raised only for children that were made, so a skipped object leaves no gap: of three
        // children with the second dropped, the others get 10 and 20. The steps of ten leave room
        // to put nodes in between.
        zOrder += 10;
        node->addChild(child, zOrder);
        if (QXBase* base = QXBase::convertToQXBase(child)) {
            // Saved once the child has all its options and its place in the parent, so these count
            // as its starting properties.
            base->saveCurrentProperties();
            // Every scroll layer is a QXBase, so nodes that are not skip the second cast.
            if (auto* scroll = cachedDynamicCast<QXScrollLayer>(child)) scroll->initWithSubNodes(scroll->isClipAreaEnabled());
        }
    }
    // Waits until every item has been added, as it works on the finished list.
    if (type == JsonNodeTypeListView) fitVerticalListItems(node);
    return node;
}

// ---------------------------------------------------------------- node options

void QXLayerJson2x::readJsonNodeOptionsGeneral(const Json* o, Node* node, JsonNodeType type) {
    const Json* found[JsonMemberNames::kMaxNames];
    const Json* const* m = membersOf(o, memberNames(type), found);

    node->setTag(jsonInt(m[kTag], -1));
    const Vec2 anchor = pairValue(m[kAnchor], kScaleXY, 0, Vec2::ZERO);
    node->setAnchorPoint(anchor);
    // A layer with a zero anchor point keeps its own setting; one with any other anchor is placed
    // by that point.
    if (type == JsonNodeTypeLayer && anchor != Vec2::ZERO) node->setIgnoreAnchorPointForPosition(false);
    node->setPosition(positionValue(m[kPosition]));
    const Vec2 scale = scaleValue(m[kScale]);
    node->setScale(scale.x, scale.y);
    // The rotation is the two skews the editor writes (a "Rotation" beside them would only be
    // overwritten, so it is not read); nearly equal ones are a plain rotation.
    const float skewX = rounded(m[kSkewX], 0);
    const float skewY = rounded(m[kSkewY], 0);
    node->setRotationSkewX(skewX);
    const float difference = skewX - skewY;
    // The comparison uses the rounded values: 30.1 and 30 become 30.1 on both axes, while 30 and
    // 45 are kept as they are.
    node->setRotationSkewY(difference > -0.25f && difference < 0.25f ? skewX : skewY);
    // readJsonNodeOptionsLabel uses the same member as the text colour; setting it on the node too
    // would apply it a second time.
    if (type != JsonNodeTypeLabel) node->setColor(colorValue(m[kColor]));
    node->setVisible(jsonBool(m[kVisible], true));
    node->setOpacity(lowByte(jsonInt(m[kAlpha], 255)));

    const int actionTag = jsonInt(m[kActionTag], 0);
    // The action tag is stored either way: in the QXBase part when the node has one, otherwise in
    // the user data ActionTimeline keeps for plain nodes.
    if (QXBase* base = QXBase::convertToQXBase(node)) {
        const char* userData = jsonString(m[kUserData], "");
        base->setUserString(userData ? userData : "");
        base->setAnimationActionTag(actionTag);
        const Json* callback = m[kCallBack];
        // Only the presence of a string makes the node clickable; the name itself is not read
        // here. The touch area is taken from the content size, so the kind's reader must have set
        // the size by now.
        if (callback && callback->type == JsonType::String) {
            base->setTouchSwallowsTouches(true);
            base->setClickAble(true);
            base->noClickMoveEffect();
            base->setCustomizeTouchRect(Rect(Vec2::ZERO, node->getContentSize()), true);
        }
    } else {
        ActionTimeline::setUserDataActionTag(node, actionTag);
    }
}

// Also used by readJsonNodeOptionsScrollLayer, since scroll layers store size, clipping and
// background in the same members. A node that is not a QXLayer gets only its size.
Node* QXLayerJson2x::readJsonNodeOptionsLayer(const Json* o, Node* node) {
    Size size;
    if (readSize(o, &size)) node->setContentSize(size);
    auto* layer = cachedDynamicCast<QXLayer>(node);
    if (!layer) return node;
    if (jsonGetBool(o, "ClipAble", false)) layer->setClipArea(Rect(0, 0, size.width, size.height), false);

    const Vec2 centre(size.width / 2, size.height / 2);
    const uint8_t alpha = lowByte(Json_getInt(o, "BackColorAlpha", 255));
    const int background = Json_getInt(o, "ComboBoxIndex", 0);
    // Index 1 is a single colour and 2 a gradient; any other value gives no colour. The colour and
    // the picture are independent, so a layer can have both, and the colour is added first at the
    // same order.
    Node* colour = nullptr;
    if (background == 1) {
        const Color3B c = readColor(o, "SingleColor");
        colour = LayerColor::create(Color4B(c.r, c.g, c.b, alpha), size.width, size.height);
    } else if (background == 2) {
        const Color3B first = readColor(o, "FirstColor");
        const Color3B end = readColor(o, "EndColor");
        LayerGradient* gradient = LayerGradient::create(Color4B(first.r, first.g, first.b, alpha),
                                                        Color4B(end.r, end.g, end.b, alpha), readScale(o, "ColorVector"));
        if (gradient) gradient->setContentSize(size);
        colour = gradient;
    }
    if (colour) {
        colour->setIgnoreAnchorPointForPosition(false);
        colour->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        colour->setPosition(centre);
        // Backgrounds go into the protected node, apart from the children that readJsonNodeOfType
        // adds to the layer itself.
        layer->getProtectedNode()->addChild(colour, 0, kBackgroundTag);
    }
    if (const char* file = readFile(o, "FileData")) {
        Node* image = nullptr;
        // With "Scale9Enable" the picture is stretched to the layer's size; otherwise it keeps its
        // own size and is only centred.
        if (jsonGetBool(o, "Scale9Enable", false)) {
            if (Scale9Sprite* nine = Scale9Sprite::create(file)) {
                nine->setScale9Enabled(true);
                nine->setContentSize(size);
                nine->setCapInsets(readCapInsets(o));
                image = nine;
            }
        } else {
            image = Sprite::create(file);
        }
        if (image) {
            image->setPosition(centre);
            layer->getProtectedNode()->addChild(image, 0, kBackgroundTag);
        }
    }
    return node;
}

Node* QXLayerJson2x::readJsonNodeOptionsSprite(const Json* o, Node* node) {
    const Json* found[JsonMemberNames::kMaxNames];
    const Json* const* m = membersOf(o, spriteMemberNames(), found);
    // Trusted only when the members came from the cache. An image view's object is looked up in
    // the local buffer, so this is null for it and its picture is loaded below.
    Node* const madeWithPicture = m == _members.items ? _members.madeWithPicture : nullptr;
    // Null drops the object and its children. "LayoutOnly" differs: the plain node returned still
    // gets a name, general options and children, but draws nothing itself.
    if (jsonBool(m[kEditorOnly], false)) return nullptr;
    if (jsonBool(m[kLayoutOnly], false)) return Node::create();
    auto* sprite = cachedDynamicCast<QXSprite>(node);
    if (!sprite) return node;
    // A sprite made with its picture is set up already.
    if (const char* file = fileValue(m[kFile]); file && node != madeWithPicture) sprite->initWithFile(file, true);
    sprite->setFlippedX(jsonBool(m[kFlipX], false));
    sprite->setFlippedY(jsonBool(m[kFlipY], false));
    const BlendFunc blend = blendFuncValue(m[kBlend]);
    if (auto* view = cachedDynamicCast<QXSpriteImageView>(sprite)) {
        view->setBlendFunc(blend);
    } else {
        sprite->setBlendFunc(blend);
    }
    return sprite;
}

// Reads the object as a sprite first. If that gave a plain layout node or null, the cast fails and
// the result is passed on unchanged.
Node* QXLayerJson2x::readJsonNodeOptionsImageView(const Json* o, Node* node) {
    node = readJsonNodeOptionsSprite(o, node);
    auto* view = cachedDynamicCast<QXSpriteImageView>(node);
    if (!view) return node;
    Size size;
    if (readSize(o, &size)) view->setContentSize(size);
    if (jsonGetBool(o, "Scale9Enable", false)) {
        view->setScale9Enabled(true);
        view->setCapInsets(readCapInsets(o));
    }
    return view;
}

// Builds on the image view reader, which in turn builds on the sprite reader, so a button object
// may carry the members of all three.
Node* QXLayerJson2x::readJsonNodeOptionsButton(const Json* o, Node* node) {
    node = readJsonNodeOptionsImageView(o, node);
    auto* button = cachedDynamicCast<QXButton>(node);
    if (!button) return node;
    const char* normal = readFile(o, "NormalFileData");
    if (normal) {
        button->initWithFile(normal, true);
        button->setNormalFileName(normal);
    }
    if (const char* disabled = readFile(o, "DisabledFileData")) button->setDisabledFileName(disabled);
    if (const char* pressed = readFile(o, "PressedFileData")) {
        button->setSelectedFileName(pressed);
        // A different pressed picture already shows the click, so the move effect is turned off.
        // With the same picture for both, or without a normal one, the effect stays.
        if (normal && std::strcmp(normal, pressed) != 0) button->noClickMoveEffect();
    }
    const char* text = Json_getString(o, "ButtonText", "");
    if (!text) text = "";
    const Color3B color = readColor(o, "TextColor");
    const int fontSize = Json_getInt(o, "FontSize", 14);
    if (const char* font = readFile(o, "FontResource")) {
        button->setTitle(text, font, static_cast<float>(fontSize), color);
    } else {
        button->setTitle(text);
        button->setTitleFontSize(static_cast<float>(fontSize));
        button->setTitleColor(color);
    }
    button->setEnabled(jsonGetBool(o, "DisplayState", true), true);
    return button;
}

Node* QXLayerJson2x::readJsonNodeOptionsLabel(const Json* o, Node* node) {
    auto* label = cachedDynamicCast<Label>(node);
    if (!label) return node;
    const Json* found[JsonMemberNames::kMaxNames];
    const Json* const* m = membersOf(o, labelMemberNames(), found);
    // Laid out once, when every option is set.
    const Label::LayoutBatch batch(label);

    // Needs both the flag and a size; without them no dimensions are set on the label.
    if (m[kSize] && jsonBool(m[kCustomSize], false)) {
        const Size size(positionValue(m[kSize]));
        label->setDimensions(size.width, size.height);
    }

    // The font first: the label then fetches one atlas, the one it keeps.
    const float fontSize = static_cast<float>(jsonInt(m[kFontSize], 14));
    if (const char* font = fileValue(m[kFont])) {
        TTFConfig config = label->getTTFConfig();
        config.fontFilePath = font;
        config.fontSize = fontSize;
        // A font that cannot be loaded leaves the system font, at the size asked for.
        if (!label->setTTFConfig(config)) label->setSystemFontSize(fontSize);
        // The outline members are read only for a label with a font file; a system font label
        // ignores them.
        if (jsonBool(m[kOutline], false))
            label->enableOutline(opaque(colorValue(m[kOutlineColor])), jsonInt(m[kOutlineSize], 1));
    } else {
        label->setSystemFontSize(fontSize);
    }
    const char* h = jsonString(m[kHorizontal], nullptr);
    const char* v = jsonString(m[kVertical], nullptr);
    // A missing type means left and top. Of the values present only the centre ones are compared,
    // so any other string gives right or bottom.
    label->setAlignment(!h                                 ? TextHAlignment::LEFT
                        : std::strcmp(h, "HT_Center") == 0 ? TextHAlignment::CENTER
                                                           : TextHAlignment::RIGHT,
                        !v                                 ? TextVAlignment::TOP
                        : std::strcmp(v, "VT_Center") == 0 ? TextVAlignment::CENTER
                                                           : TextVAlignment::BOTTOM);

    if (jsonBool(m[kShadow], false)) {
        const Size offset(static_cast<float>(jsonInt(m[kShadowX], 2)), static_cast<float>(jsonInt(m[kShadowY], -2)));
        label->enableShadow(opaque(colorValue(m[kShadowColor])), offset, 0);
    }
    label->setTextColor(opaque(colorValue(m[kColor])));
    if (const char* text = jsonString(m[kText], nullptr)) label->setString(text);
    return label;
}

Node* QXLayerJson2x::readJsonNodeOptionsBMFont(const Json* o, Node* node) {
    auto* label = cachedDynamicCast<Label>(node);
    if (!label) return node;
    // Without a font file the text shows in the system font.
    if (const char* font = readFile(o, "LabelBMFontFile_CNB")) label->setBMFontFilePath(font, Vec2::ZERO);
    if (const char* text = Json_getString(o, "LabelText", nullptr)) label->setString(text);
    return label;
}

// Returning null for a missing "JsonFile" skips the object and its children, as there is nothing
// to animate.
Node* QXLayerJson2x::readJsonNodeOptionsSpine(const Json* o, const std::string& name) {
    if (jsonGetBool(o, "EditorOnly", false)) return nullptr;
    if (jsonGetBool(o, "LayoutOnly", false)) return Node::create();
    const char* jsonFile = readFile(o, "JsonFile");
    if (!jsonFile) return nullptr;
    std::string atlasFile = jsonFile;
    // The atlas is expected beside the skeleton under the same name: "hero.json" gives
    // "hero.atlas". The 5 is the length of ".json".
    const size_t extension = atlasFile.find(".json");
    if (extension != std::string::npos) atlasFile.replace(extension, 5, ".atlas");
    auto* skeleton = cachedDynamicCast<QXSkeletonAnimation>(createJsonNodeByType(name, JsonNodeTypeSpine, jsonFile,
                                                                             atlasFile, false));
    if (!skeleton) return nullptr;
    const char* skin = Json_getString(o, "Skin", nullptr);
    // The skin is set before the animation starts, so playback begins with it.
    if (skin && *skin) skeleton->setSkin(skin);
    if (jsonGetBool(o, "AutoPlay", true)) {
        const char* animation = Json_getString(o, "Animation", nullptr);
        if (animation && *animation) skeleton->playAnimation(animation, jsonGetBool(o, "Loop", true), 0);
    }
    return skeleton;
}

Node* QXLayerJson2x::readJsonNodeOptionsScrollLayer(const Json* o, const std::string& name, JsonNodeType type) {
    const char* direction =
        Json_getString(o, type == JsonNodeTypeScrollView ? "ScrollDirectionType" : "DirectionType", nullptr);
    // Anything but exactly "Vertical" scrolls horizontally, a missing direction included. Scroll
    // views keep the direction under a different member from lists and page views.
    const bool horizontal = !(direction && std::strcmp(direction, "Vertical") == 0);
    auto* scroll = cachedDynamicCast<QXScrollLayer>(createJsonNodeByType(name, type, "", "", horizontal));
    if (!scroll) return nullptr;
    readJsonNodeOptionsLayer(o, scroll);
    if (scroll->hasProtectedNode()) scroll->lockLayerJsonBackground();
    scroll->setPaged(type == JsonNodeTypePageView);
    return scroll;
}

Node* QXLayerJson2x::readJsonNodeOptionsParticle(const Json* o, const std::string& name) {
    const char* file = readFile(o, "FileData");
    if (!file) return nullptr;
    auto* particles = cachedDynamicCast<ParticleSystemQuad>(createJsonNodeByType(name, JsonNodeTypeParticle, file, "", false));
    if (!particles) return nullptr;
    particles->setBlendFunc(readBlendFunc(o));
    return particles;
}

Node* QXLayerJson2x::readJsonNodeOptionsTMXTiledMap(const Json* o, const std::string& name) {
    const char* file = readFile(o, "FileData");
    if (!file) return nullptr;
    return createJsonNodeByType(name, JsonNodeTypeTMXTiledMap, file, "", false);
}

Node* QXLayerJson2x::readJsonNodeOptionsLayerJson(const Json* o, Node* node) {
    auto* nested = cachedDynamicCast<QXLayerJson2x>(node);
    const char* file = readFile(o, "FileData");
    // Without a file the node stays as an empty layer, which still gets its general options and
    // children.
    if (!nested || nested == this || !file) return node;
    // If A nests B and B nests A, the mark for A is still set when B's object is read. Loading it
    // again would recurse without end.
    if (isLoadingFile(file)) {
        logFormat(LogPriority::Warn, kLogTag, "%s: the nested layout %s includes itself; it is left empty",
                  _jsonFileName.c_str(), file);
        return node;
    }
    // The result is not checked: a nested file that cannot be read leaves an empty layer in its
    // place, and the outer layout goes on loading.
    nested->initFromJsonFile(file);
    return node;
}

// ---------------------------------------------------------------- animations

QXActionTimeline* QXLayerJson2x::getActionTimeline() { return _timeline.get(); }

float QXLayerJson2x::getAnimationDuration(const char* name) {
    return _timeline ? _timeline->getAnimationDuration(name) : 0;
}

// Reaches only actions run by this layer. A copy started on another target runs on that node and
// is not stopped by this call.
void QXLayerJson2x::stopAllAnimation() { stopAllActionsByTag(kTimelineActionTag); }

// The shared first half of the play methods: it clones the timeline, runs the clone and leaves
// starting the playback to the caller. _timeline must not be null, which the callers check first.
QXActionTimeline* QXLayerJson2x::startCopy(bool stopOthersFirst, Node* target, const AnimationCallback& callback,
                                           const char* trimName, bool framesOnly) {
    if (stopOthersFirst) {
        stopAllAnimation();
        _timeline->stopAllNodeAction(this);
    }
    // Each call plays its own copy, so trimming or retargeting one does not touch the loaded
    // timeline or copies already running.
    QXActionTimeline* copy = _timeline->clone();
    copy->setTag(kTimelineActionTag);
    if (trimName) copy->removeOtherAnimationTimeline(trimName, framesOnly);
    if (target) {
        copy->setAnimationTarget(target);
        target->runAction(copy);
    } else {
        runAction(copy);
    }
    // Called after the copy has been handed to its node but before the caller picks the frames, so
    // the callback can prepare it ahead of playback.
    if (callback) callback(copy);
    return copy;
}

QXActionTimeline* QXLayerJson2x::playAnimation(const char* name, bool stopOthersFirst, bool loop, Node* target,
                                               const AnimationCallback& callback) {
    if (!_timeline) return nullptr;
    if (!name || !*name) return playAllAnimation(stopOthersFirst, loop, target, nullptr);
    QXActionTimeline* copy = startCopy(stopOthersFirst, target, callback, nullptr, false);
    copy->play(name, loop);
    return copy;
}

QXActionTimeline* QXLayerJson2x::playAllAnimation(bool stopOthersFirst, bool loop, Node* target,
                                                  const AnimationCallback& callback) {
    if (!_timeline) return nullptr;
    QXActionTimeline* copy = startCopy(stopOthersFirst, target, callback, nullptr, false);
    copy->gotoFrameAndPlay(0, loop);
    return copy;
}

// Unlike playAnimation, this trims the other animations from the copy before it runs. It differs
// from playAnimationFramesOnly only in the flag given to removeOtherAnimationTimeline.
QXActionTimeline* QXLayerJson2x::playAnimationOnly(const char* name, bool stopOthersFirst, bool loop, Node* target,
                                                   const AnimationCallback& callback) {
    return playAnimationFramesOnly(name, stopOthersFirst, loop, target, callback, false);
}

QXActionTimeline* QXLayerJson2x::playAnimationFramesOnly(const char* name, bool stopOthersFirst, bool loop,
                                                         Node* target, const AnimationCallback& callback) {
    return playAnimationFramesOnly(name, stopOthersFirst, loop, target, callback, true);
}

QXActionTimeline* QXLayerJson2x::playAnimationFramesOnly(const char* name, bool stopOthersFirst, bool loop,
                                                         Node* target, const AnimationCallback& callback,
                                                         bool framesOnly) {
    if (!_timeline) return nullptr;
    const char* animation = name ? name : "";
    QXActionTimeline* copy = startCopy(stopOthersFirst, target, callback, animation, framesOnly);
    copy->play(animation, loop);
    return copy;
}

// Does its own set-up instead of using startCopy, because the position frames must be made
// relative to the target before the copy runs. A target is required here.
QXActionTimeline* QXLayerJson2x::playAnimationRelative(Node* target, const char* name, bool stopOthersFirst,
                                                       bool loop, const AnimationCallback& callback) {
    if (!_timeline || !target) return nullptr;
    // Stops every action on the target, not only timelines, so other movement on that node ends as
    // well.
    if (stopOthersFirst) target->stopAllActions();
    QXActionTimeline* copy = _timeline->clone();
    copy->setTag(kTimelineActionTag);
    // Without a name the copy keeps all animations and plays from frame 0; with one it is trimmed
    // first and only that animation is played.
    const bool named = name && *name;
    if (named) copy->removeOtherAnimationTimeline(name, true);
    copy->setAnimationTarget(target);
    copy->setPositionFrameRelative(target);
    target->runAction(copy);
    if (callback) callback(copy);
    if (named) {
        copy->play(name, loop);
    } else {
        copy->gotoFrameAndPlay(0, loop);
    }
    return copy;
}
