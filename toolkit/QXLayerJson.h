#pragma once
// A layer built from a UI-editor layout file. QXLayerJson::create reads the file, picks the
// reader of its format (a root member "widgetTree" means the older widget-tree format,
// QXLayerJson1x; anything else the newer object-data format, QXLayerJson2x), builds the node tree
// into the layer and keeps a registry of the named nodes, which game code reaches through the
// typed getters (getSubSprite ("name"), ...). The loaded layout is itself a touchable QXLayer.
//
// Registry: entries (name, node) in pre-order of the file (a parent before its children, children
// in file order); names may repeat and lookups take the first. The nodes of a nested layout are
// registered in the nested layer only; the nested layer itself in the outer one. The registry
// holds a reference to each node, so a node that game code removed from the tree is still a
// valid node when looked up again (it is released with the layer or with removeSubNode).
//
// Node kinds (JsonNodeType) are shared by both readers, the factory and the preloader; a type
// string that is not in a reader's table gives JsonNodeTypeNone, and such a node is skipped with
// its whole subtree.
//
// The static file helpers are thread-safe (the preloader's workers call them); everything else
// runs on the main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/timeline/TimelineTargets.h"
#include "toolkit/QXLayer.h"

namespace engine {
struct Json;
class Label;
class Node;
class ParticleSystemQuad;
class TMXTiledMap;
}  // namespace engine

class QXActionTimeline;
class QXButton;
class QXScrollLayer;
class QXSkeletonAnimation;
class QXSprite;
class QXSpriteImageView;

// A colour or opacity channel as both readers take it from a layout: the low byte of the number.
constexpr uint8_t layoutByte(int value) { return static_cast<uint8_t>(value & 0xff); }

enum JsonNodeType : int {
    JsonNodeTypeNone = 0,
    JsonNodeTypeLayer = 1,        // QXLayer
    JsonNodeTypeSprite = 2,       // QXSprite
    JsonNodeTypeButton = 3,       // QXButton
    JsonNodeTypeLabel = 4,        // engine label
    JsonNodeTypeSpine = 5,        // QXSkeletonAnimation
    JsonNodeTypeBMFont = 6,       // engine label with a bitmap font
    JsonNodeTypeScrollView = 7,   // scroll layer
    JsonNodeTypeListView = 8,     // scroll layer
    JsonNodeTypePageView = 9,     // paged scroll layer
    JsonNodeTypeImageView = 10,   // QXSpriteImageView (newer format only)
    JsonNodeTypeParticle = 11,    // engine particle system (newer format only)
    JsonNodeTypeLayerJson = 12,   // nested QXLayerJson2x (newer format only)
    JsonNodeTypeTMXTiledMap = 13, // engine tile map (newer format only)
};

class QXLayerJson : public QXLayer, public engine::TimelineInnerActionTarget {
public:
    // Called with the timeline copy that a play operation started (the older format never calls it).
    using AnimationCallback = std::function<void(QXActionTimeline*)>;

    // ---------------------------------------------------------------- creation and files
    // The layout of the file in the reader of its format; null when the file is missing, is not
    // JSON or cannot be read. Nothing is logged for a missing or malformed file.
    static QXLayerJson* create(const std::string& fileName);

    // Thread-safe. The whole file (resolved through the search paths); empty when missing.
    static std::vector<uint8_t> readJsonFileData(const std::string& fileName);
    // Thread-safe. The parsed document or null; the caller frees it with disposeJson. The out
    // flag, when given, is always set false.
    static engine::Json* readJsonFromFile(const std::string& fileName, bool* outFlag = nullptr);
    // Thread-safe. Frees a document (null is ignored; the flag is not used).
    static void disposeJson(engine::Json* json, bool flag = false);
    // Thread-safe. True when the root has a member "widgetTree" (any case).
    static bool isJson1x(const engine::Json* root);
    // Thread-safe. The index-th child (from 0) of an array or object, null past the end.
    static engine::Json* Json_getItemAt(engine::Json* json, int index);
    static const engine::Json* Json_getItemAt(const engine::Json* json, int index);
    // Thread-safe. True only for the literal true; any other present value is false; the default
    // when the member is absent.
    static bool Json_getBool(const engine::Json* json, const char* name, bool defaultValue);

    // The name given to create (not the full path); empty until loaded.
    const std::string& getJsonFileName() const { return _jsonFileName; }

    // ---------------------------------------------------------------- registry
    // Names compare exactly (byte for byte).
    int getSubNodeCount() const { return static_cast<int>(_subNodes.size()); }
    int getSubNodeIndexByKey(const std::string& name) const;
    // Null for an index outside 0 .. count-1.
    engine::Node* getSubNodeByIndex(int index) const;
    // Null for an index outside 0 .. count-1.
    const char* getSubKeyByIndex(int index) const;
    // The name of the first entry holding the node, or null.
    const char* getSubKeyByNode(const engine::Node* node) const;
    // The node of the first entry with that name, or null.
    engine::Node* getSubNode(const std::string& name) const;

    // getSubNode cast to the asked type; null when absent or of another type.
    QXBase* getSubBase(const std::string& name) const;
    QXSprite* getSubSprite(const std::string& name) const;  // buttons and image views included
    QXSpriteImageView* getSubImageView(const std::string& name) const;
    QXLayer* getSubLayer(const std::string& name) const;  // nested layouts and scroll layers included
    QXButton* getSubButton(const std::string& name) const;
    engine::Label* getSubLabel(const std::string& name) const;
    QXSkeletonAnimation* getSubSkeleton(const std::string& name) const;
    QXScrollLayer* getSubScrollLayer(const std::string& name) const;
    engine::ParticleSystemQuad* getSubParticle(const std::string& name) const;
    QXLayerJson* getSubLayerJson(const std::string& name) const;
    engine::TMXTiledMap* getSubTMXTiledMap(const std::string& name) const;

    // Makes the named toolkit node clickable: the callback; effect 0 no press effect, 1 the
    // default one, any other value leaves it; the swallow flag; the touch priority. Null, nothing
    // changed, when the name is unknown or names a plain engine node.
    QXBase* setSubNodeOnClick(const std::string& name, QXBase::TouchCallback callback, int effect, int touchPriority,
                              bool swallow);

    // Puts newNode in the named node's place (its name, parent, z-order and tag; with
    // copyProperties also position, scale, rotation, opacity and colour), removes the old node
    // with cleanup and points the entry at the new one. The entry's index; -1 for an unknown name.
    int replaceSubNode(const std::string& name, engine::Node* newNode, bool copyProperties);
    // Removes the named node from its parent and its entry from the registry.
    void removeSubNode(const std::string& name, bool cleanup);
    // Points the first entry of that name at the node; a new name adds an entry.
    void setSubNode(const std::string& name, engine::Node* node);
    // Appends an entry.
    void addSubNode(const std::string& name, engine::Node* node);

    // ---------------------------------------------------------------- reading (the readers' part)
    // The node factory for a kind: a new node or null. file and secondFile name the skeleton's
    // JSON and atlas (kind 5); file, when given for a sprite (kind 2), is its picture (a picture
    // that cannot be loaded leaves an empty sprite with that file name); horizontal chooses the
    // scroll direction (kinds 7-9). The readers extend it.
    virtual engine::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const std::string& file,
                                               const std::string& secondFile, bool horizontal);
    // Called after a child node has been read (null when it was dropped, older format). Does nothing.
    virtual void readJsonNodeCompleted(const std::string& name, engine::Node* node);

    // ---------------------------------------------------------------- animations
    // Every play operation takes the stop-others-first flag before the loop flag. The newer
    // format plays copies of the layout's timeline and returns the copy started; the older format
    // plays its node actions and returns null.
    virtual QXActionTimeline* playAllAnimation(bool stopOthersFirst, bool loop, engine::Node* target,
                                               const AnimationCallback& callback) = 0;
    // A null or empty name plays everything (without calling the callback).
    virtual QXActionTimeline* playAnimation(const char* name, bool stopOthersFirst, bool loop, engine::Node* target,
                                            const AnimationCallback& callback) = 0;
    // Newer format only (null here): the copy keeps only the node timelines the animation touches.
    virtual QXActionTimeline* playAnimationOnly(const char* name, bool stopOthersFirst, bool loop,
                                                engine::Node* target, const AnimationCallback& callback);
    // Newer format only (null here): ... and only the frames inside the animation's range.
    virtual QXActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthersFirst, bool loop,
                                                      engine::Node* target, const AnimationCallback& callback);
    // Newer format only (null here): plays on the target with every position frame moved by the
    // target's position.
    virtual QXActionTimeline* playAnimationRelative(engine::Node* target, const char* name, bool stopOthersFirst,
                                                    bool loop, const AnimationCallback& callback);
    virtual void stopAllAnimation() = 0;
    // Seconds.
    virtual float getAnimationDuration(const char* name) = 0;
    // The layout's timeline (newer format), or null.
    virtual QXActionTimeline* getActionTimeline();

    // The reader's initialisation from a parsed document; both readers run this first: stores
    // the file name, removes every child (with cleanup) and empties the registry.
    virtual bool initFromJson(engine::Json* json, const std::string& fileName);

    // TimelineInnerActionTarget: the layout's own timeline, for inner-action key frames.
    engine::ActionTimeline* getInnerActionTimeline() override;

protected:
    QXLayerJson() = default;

    // While a layout file is being read: keeps its full path on this thread's list of files in
    // progress, so that a nested layout that includes a file already in progress (itself, or
    // through a cycle) is refused instead of recursing forever.
    class LoadingScope {
    public:
        explicit LoadingScope(const std::string& fileName);
        ~LoadingScope();
        LoadingScope(const LoadingScope&) = delete;
        LoadingScope& operator=(const LoadingScope&) = delete;

    private:
        bool _pushed = false;
    };
    // True when the file is being read on this thread.
    static bool isLoadingFile(const std::string& fileName);
    // A vertical list view whose first item sticks out above the list's top: every item moves
    // down by the excess (toolkit items save their new positions).
    static void fitVerticalListItems(engine::Node* list);

    // Deeper node nesting than this is not read (logged): it keeps the recursive readers off
    // the end of the stack on a malformed file.
    static constexpr int kMaxNodeDepth = 256;

    struct SubNode {
        std::string name;
        engine::RefPtr<engine::Node> node;
    };
    std::string _jsonFileName;
    std::vector<SubNode> _subNodes;
};
