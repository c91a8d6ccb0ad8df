/*
 * Turns a UI layout file into a layer and answers lookups of its named nodes. create parses the
 * file, picks the reader class from the root, hands it the document through initFromJson and frees
 * the document before returning. Names live in one ordered list; the typed getters go through
 * getSubNode, which reports an unknown name, and then check the node's type. A list of files in
 * progress, one per thread, tells a nested load that its file is already being read. The animation
 * methods defined here are defaults for a reader without timelines.
 */
#include "toolkit/QXLayerJson.h"

#include <algorithm>
#include <optional>

#include "engine/base/Log.h"
#include "engine/base/MissingAsset.h"
#include "engine/data/Json.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/TMXTiledMap.h"
#include "toolkit/QXActionTimeline.h"
#include "toolkit/QXButton.h"
#include "toolkit/QXLayerJson1x.h"
#include "toolkit/QXLayerJson2x.h"
#include "toolkit/QXScrollLayer.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSkeletonData.h"
#include "toolkit/QXSkeletonDataCache.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXSpriteImageView.h"

using namespace engine;

namespace {

// Full paths of the layout files being read on this thread, outermost first.
thread_local std::vector<std::string> t_filesInProgress;

// Resolving first makes two spellings of one file compare equal; a name that does not resolve
// stands for itself.
std::string loadingKey(const std::string& fileName) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fileName);
    return full.empty() ? fileName : full;
}

// The named node as the asked kind; a node of another kind is reported like an absent one.
template <class T>
T* nodeAs(const QXLayerJson& layout, const std::string& name, const char* kind) {
    // getSubNode has already reported an unknown name, so only a node of the wrong kind is
    // reported below and a failed lookup gives one report.
    Node* node = layout.getSubNode(name);
    T* typed = dynamic_cast<T*>(node);
    if (node && !typed) reportMissingAsset(std::string("node of kind ") + kind, name, layout.getJsonFileName());
    return typed;
}

}  // namespace

// ---------------------------------------------------------------- creation and files

QXLayerJson* QXLayerJson::create(const std::string& fileName) {
    Json* json = readJsonFromFile(fileName);
    if (!json) return nullptr;
    QXLayerJson* layer = isJson1x(json) ? static_cast<QXLayerJson*>(new QXLayerJson1x())
                                        : static_cast<QXLayerJson*>(new QXLayerJson2x());
    // The document is freed right after this call whatever the result, so a reader must copy what
    // it wants to keep and hold no pointer into it.
    const bool ok = layer->initFromJson(json, fileName);
    disposeJson(json);
    if (!ok) {
        // Plain delete fits only because the layer is not yet in the autorelease pool; after
        // autorelease the pool would release it a second time.
        delete layer;
        return nullptr;
    }
    // The caller gets an autoreleased layer and has to retain it or add it to a parent to keep it.
    layer->autorelease();
    return layer;
}

std::vector<uint8_t> QXLayerJson::readJsonFileData(const std::string& fileName) {
    return FileUtils::getInstance()->getDataFromFile(fileName);  // resolves through the search paths
}

Json* QXLayerJson::readJsonFromFile(const std::string& fileName, bool* outFlag) {
    if (outFlag) *outFlag = false;
    // Read into the document's own memory and parsed where it lies: the bytes are never copied.
    std::optional<JsonText> text;
    // The callback is given the capacity needed, creates the text buffer of that size and returns
    // where the bytes are to be written.
    const int64_t size = FileUtils::getInstance()->readFile(fileName, [&text](size_t capacity) {
        text.emplace(capacity);
        return reinterpret_cast<uint8_t*>(text->data());
    });
    // Covers failed and empty reads alike, and keeps the parse below from using a text that the
    // callback never created.
    if (size <= 0) return nullptr;
    return text->parse(static_cast<size_t>(size));
}

void QXLayerJson::disposeJson(Json* json, bool) { Json_dispose(json); }

bool QXLayerJson::isJson1x(const Json* root) { return Json_getItem(root, "widgetTree") != nullptr; }

Json* QXLayerJson::Json_getItemAt(Json* json, int index) { return jsonGetItemAt(json, index); }

const Json* QXLayerJson::Json_getItemAt(const Json* json, int index) { return jsonGetItemAt(json, index); }

bool QXLayerJson::Json_getBool(const Json* json, const char* name, bool defaultValue) {
    return jsonGetBool(json, name, defaultValue);
}

// ---------------------------------------------------------------- nested files in progress

QXLayerJson::LoadingScope::LoadingScope(const std::string& fileName) {
    // An empty name adds nothing, and _pushed stays false so that the destructor does not pop the
    // entry of an enclosing scope.
    if (fileName.empty()) return;
    t_filesInProgress.push_back(loadingKey(fileName));
    _pushed = true;
}

QXLayerJson::LoadingScope::~LoadingScope() {
    // Removes the last entry without comparing names, so scopes on one thread must end in the
    // reverse order of their start, as local variables do.
    if (_pushed) t_filesInProgress.pop_back();
}

bool QXLayerJson::isLoadingFile(const std::string& fileName) {
    // With nothing in progress the path lookup is skipped.
    if (t_filesInProgress.empty()) return false;
    const std::string key = loadingKey(fileName);
    // When a.json includes b.json and that includes a.json again, the list holds a and b, and the
    // second a is found here.
    return std::find(t_filesInProgress.begin(), t_filesInProgress.end(), key) != t_filesInProgress.end();
}

// Only the first child is measured, as the topmost one: at y 380 with height 60 and anchor 0.5 its
// top is 410, so in a list 400 high each child moves down by 10. Scale is not taken into account.
void QXLayerJson::fitVerticalListItems(Node* node) {
    auto* list = dynamic_cast<QXScrollLayer*>(node);
    if (!list || list->isHScrollbox() || node->getChildren().empty()) return;
    const Node* first = node->getChildren().front();
    const float top = first->getPositionY() + first->getContentSize().height * (1 - first->getAnchorPoint().y);
    const float excess = top - node->getContentSize().height;
    if (excess <= 0) return;
    for (Node* child : node->getChildren()) {
        child->setPositionY(child->getPositionY() - excess);
        // Has to follow the move, or the old position would be the one saved.
        if (QXBase* base = QXBase::convertToQXBase(child)) base->saveCurrentPosition();
    }
}

// ---------------------------------------------------------------- registry

int QXLayerJson::getSubNodeIndexByKey(const std::string& name) const {
    // A linear scan in list order, so the cost of a lookup by name grows with the number of
    // entries.
    for (size_t i = 0; i < _subNodes.size(); ++i)
        if (_subNodes[i].name == name) return static_cast<int>(i);
    return -1;
}

Node* QXLayerJson::getSubNodeByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return _subNodes[static_cast<size_t>(index)].node.get();
}

// The pointer leads into the entry's own string, so adding or removing entries can make it
// invalid; copy the name to keep it longer.
const char* QXLayerJson::getSubKeyByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return _subNodes[static_cast<size_t>(index)].name.c_str();
}

const char* QXLayerJson::getSubKeyByNode(const Node* node) const {
    for (const SubNode& entry : _subNodes)
        if (entry.node.get() == node) return entry.name.c_str();
    return nullptr;
}

// An unknown name is reported as missing here; to test whether a name exists without a report, use
// getSubNodeIndexByKey.
Node* QXLayerJson::getSubNode(const std::string& name) const {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) {
        reportMissingAsset("node", name, _jsonFileName);
        return nullptr;
    }
    return getSubNodeByIndex(index);
}

QXBase* QXLayerJson::getSubBase(const std::string& name) const { return nodeAs<QXBase>(*this, name, "toolkit node"); }
QXSprite* QXLayerJson::getSubSprite(const std::string& name) const { return nodeAs<QXSprite>(*this, name, "sprite"); }
QXSpriteImageView* QXLayerJson::getSubImageView(const std::string& name) const {
    return nodeAs<QXSpriteImageView>(*this, name, "image view");
}
QXLayer* QXLayerJson::getSubLayer(const std::string& name) const { return nodeAs<QXLayer>(*this, name, "layer"); }
QXButton* QXLayerJson::getSubButton(const std::string& name) const { return nodeAs<QXButton>(*this, name, "button"); }
Label* QXLayerJson::getSubLabel(const std::string& name) const { return nodeAs<Label>(*this, name, "label"); }
QXSkeletonAnimation* QXLayerJson::getSubSkeleton(const std::string& name) const {
    return nodeAs<QXSkeletonAnimation>(*this, name, "skeleton");
}
QXScrollLayer* QXLayerJson::getSubScrollLayer(const std::string& name) const {
    return nodeAs<QXScrollLayer>(*this, name, "scroll layer");
}
ParticleSystemQuad* QXLayerJson::getSubParticle(const std::string& name) const {
    return nodeAs<ParticleSystemQuad>(*this, name, "particle system");
}
QXLayerJson* QXLayerJson::getSubLayerJson(const std::string& name) const {
    return nodeAs<QXLayerJson>(*this, name, "nested layout");
}
TMXTiledMap* QXLayerJson::getSubTMXTiledMap(const std::string& name) const {
    return nodeAs<TMXTiledMap>(*this, name, "tile map");
}

QXBase* QXLayerJson::setSubNodeOnClick(const std::string& name, QXBase::TouchCallback callback, int effect,
                                       int touchPriority, bool swallow) {
    QXBase* base = QXBase::convertToQXBase(getSubNode(name));
    if (!base) return nullptr;
    base->setOnClick(std::move(callback));
    if (effect == 0) {
        base->noClickMoveEffect();
    } else if (effect == 1) {
        base->defaultClickMoveEffect();
    }
    base->setTouchSwallowsTouches(swallow);
    base->setTouchPriority(touchPriority);
    return base;
}

int QXLayerJson::replaceSubNode(const std::string& name, Node* newNode, bool copyProperties) {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) return -1;
    // This reference keeps the old node alive after its parent and the registry have let go of it.
    RefPtr<Node> oldNode = _subNodes[static_cast<size_t>(index)].node;
    // A null or identical new node changes nothing, yet the index is returned just as after a
    // replacement.
    if (!newNode || newNode == oldNode.get()) return index;
    newNode->setName(name);
    if (copyProperties) {
        newNode->setPosition(oldNode->getPosition());
        newNode->setScaleX(oldNode->getScaleX());
        newNode->setScaleY(oldNode->getScaleY());
        newNode->setRotation(oldNode->getRotation());
        newNode->setOpacity(oldNode->getOpacity());
        newNode->setColor(oldNode->getColor());
    }
    // Leaving its former parent could drop the last reference to the new node, so one is held
    // until the new parent and the registry have theirs.
    RefPtr<Node> keep(newNode);
    if (newNode->getParent()) newNode->removeFromParentAndCleanup(false);
    if (Node* parent = oldNode->getParent()) {
        parent->addChild(newNode, oldNode->getLocalZOrder(), oldNode->getTag());
    } else {
        // An old node outside the tree gives no place to fill, so the new node ends up without a
        // parent and is reachable only through the registry.
        newNode->setTag(oldNode->getTag());
    }
    oldNode->removeFromParentAndCleanup(true);
    _subNodes[static_cast<size_t>(index)].node = newNode;
    return index;
}

void QXLayerJson::removeSubNode(const std::string& name, bool cleanup) {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) return;
    RefPtr<Node> node = _subNodes[static_cast<size_t>(index)].node;
    node->removeFromParentAndCleanup(cleanup);
    // Later entries move down by one: after removing index 3, the entry at 5 is found at 4, so
    // stored indexes go stale.
    _subNodes.erase(_subNodes.begin() + index);
}

void QXLayerJson::setSubNode(const std::string& name, Node* node) {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) {
        addSubNode(name, node);
        return;
    }
    // Only the registry changes: the old node stays where it is in the tree and the new one is not
    // added to it.
    _subNodes[static_cast<size_t>(index)].node = node;
}

void QXLayerJson::addSubNode(const std::string& name, Node* node) {
    // Duplicates are not checked: a second entry of the same name is hidden from lookups by name
    // but still reachable by index.
    _subNodes.emplace_back(name, node);
}

// ---------------------------------------------------------------- reading

Node* QXLayerJson::createJsonNodeByType(const std::string&, JsonNodeType type, const std::string& file,
                                        const std::string& secondFile, bool horizontal) {
    // Kinds 10 to 13 fall to the default and give null here, so a reader that supports them has to
    // create them in its override.
    switch (type) {
    case JsonNodeTypeLayer:
        return QXLayer::create();
    case JsonNodeTypeSprite: {
        if (file.empty()) return QXSprite::create();
        if (QXSprite* sprite = QXSprite::create(file, true)) return sprite;
        // A picture that cannot be loaded leaves an empty sprite that knows its file.
        QXSprite* sprite = QXSprite::create();
        if (sprite) sprite->setSpriteFileName(file);
        return sprite;
    }
    case JsonNodeTypeButton:
        return QXButton::create();
    case JsonNodeTypeLabel:
    case JsonNodeTypeBMFont:
        return Label::create();
    case JsonNodeTypeSpine: {
        // Skeleton data from the cache is used first, and the files are named only when it has
        // none.
        if (QXSkeletonData* data = QXSkeletonDataCache::getInstance()->getSkeletonData(file)) {
            QXSkeletonAnimation* skeleton = QXSkeletonAnimation::createWithData(data);
            if (skeleton) {
                // createWithData receives only the data, so the two file names are recorded on the
                // skeleton by hand.
                skeleton->setSkeletonDataFile(file);
                skeleton->setAtlasFile(secondFile);
            }
            return skeleton;
        }
        return QXSkeletonAnimation::createWithFile(file, secondFile, 1.0f);
    }
    case JsonNodeTypeScrollView:
    case JsonNodeTypeListView:
    case JsonNodeTypePageView:
        // The three kinds give the same class here; only the direction makes a difference.
        if (horizontal) return QXHScrollLayer::create();
        return QXVScrollLayer::create();
    default:
        return nullptr;
    }
}

void QXLayerJson::readJsonNodeCompleted(const std::string&, Node*) {}

bool QXLayerJson::initFromJson(Json*, const std::string& fileName) {
    _jsonFileName = fileName;
    // The children go first, while the registry still holds its references, so named nodes live
    // through their cleanup and are let go by the clear.
    removeAllChildrenWithCleanup(true);
    _subNodes.clear();
    return true;
}

// ---------------------------------------------------------------- animations

QXActionTimeline* QXLayerJson::playAnimationOnly(const char*, bool, bool, Node*, const AnimationCallback&) {
    // The callback is not called either, so a caller cannot wait for it to learn that nothing was
    // started.
    return nullptr;
}

QXActionTimeline* QXLayerJson::playAnimationFramesOnly(const char*, bool, bool, Node*, const AnimationCallback&) {
    return nullptr;
}

QXActionTimeline* QXLayerJson::playAnimationRelative(Node*, const char*, bool, bool, const AnimationCallback&) {
    return nullptr;
}

QXActionTimeline* QXLayerJson::getActionTimeline() { return nullptr; }

// getActionTimeline is virtual, so a reader that overrides it supplies the timeline for
// inner-action frames as well.
ActionTimeline* QXLayerJson::getInnerActionTimeline() { return getActionTimeline(); }
