#pragma once
// The reader of the newer layout format (object data): root."Content"."Content" holds the root
// node object ("ObjectData"), the frame timeline ("Animation") and its named ranges
// ("AnimationList"). Every node object names its kind by "ctype" (exact match) and carries the
// general options (name, tag, anchor, position, scale, rotation skews, colour, visibility, alpha,
// user data, action tag, "CallBackName") and those of its kind; its "Children" are added with
// the local z-orders 10, 20, 30 ... in file order (skipped children use none).
//
// Numbers of positions, sizes, scales, anchors and rotations are rounded to hundredths toward
// zero, in single precision (12.345 -> 12.34, -7.891 -> -7.89, 0.29 stays 0.29).
//
// The layout keeps its timeline (QXActionTimeline, tag 32019) bound to itself and paused at frame
// 0; every play operation runs a copy of it, so several copies may run at once on different
// targets. A nested layout (kind 12) loads its file into a nested QXLayerJson2x with its own
// registry and timeline; a file that includes itself, directly or through other files, is not
// loaded again (logged) and its nested layer stays empty.
//
// Main thread only.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/data/Json.h"
#include "toolkit/QXActionTimeline.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXScrollLayer.h"

class QXLayerJson2x : public QXLayerJson {
public:
    // The action tag of the layout's timeline and of every copy it plays.
    static constexpr int kTimelineActionTag = QXActionTimeline::kActionTag;
    // The tag of the layout background nodes held in a layer's protected node (the one a scroll
    // layer keeps fixed in the window).
    static constexpr int kBackgroundTag = QXScrollLayer::kFixedBackgroundTag;

    // Builds the reader and loads the file (initFromJsonFile); null when that fails. Screens use
    // QXLayerJson::create, which picks the format.
    static QXLayerJson2x* create(const std::string& fileName);
    // The kind of a "ctype" (exact match), JsonNodeTypeNone when it is not in the table.
    static JsonNodeType getJsonNodeType(const char* ctype);
    // Hundredths toward zero, in single precision. Inline: a node reads a dozen numbers.
    static float roundValue(float value) {
        // Single precision throughout: 0.29f x 100 is 29 as a float, so 0.29 stays 0.29.
        const float hundredths = value * 100.0f;
        // Below 2^23 through an integer, which is what truncation does without a library call (the
        // sign kept for -0.x); every float from 2^23 up is whole already.
        if (std::fabs(hundredths) < 8388608.0f)
            return std::copysign(static_cast<float>(static_cast<int32_t>(hundredths)), hundredths) / 100.0f;
        return std::trunc(hundredths) / 100.0f;
    }

    QXLayerJson2x() = default;
    ~QXLayerJson2x() override;

    // Plain layer initialisation, the base's, the node tree (the root object read into the layer
    // itself), then the timeline, bound to the layer and paused at frame 0. False only when the
    // layer cannot be initialised.
    bool initFromJson(engine::Json* json, const std::string& fileName) override;
    // Reads the file and runs initFromJson; false when the file is missing or not JSON.
    virtual bool initFromJsonFile(const std::string& fileName);

    // The factory of kinds 1-13, with cascading colour and opacity on for every node made.
    engine::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const std::string& file,
                                       const std::string& secondFile, bool horizontal) override;

    // ---------------------------------------------------------------- animations
    // The named animation of a copy of the timeline, on the target (every node timeline bound to
    // it) or on the layer (bound by action tag). A null or empty name plays the whole timeline
    // (playAllAnimation, without the callback). stopOthersFirst stops the copies running on the
    // layer and every action of the nodes the timeline animates. The callback gets the copy
    // before it starts. Returns the copy, or null without a timeline.
    QXActionTimeline* playAnimation(const char* name, bool stopOthersFirst, bool loop, engine::Node* target,
                                    const AnimationCallback& callback) override;
    // The whole timeline from frame 0.
    QXActionTimeline* playAllAnimation(bool stopOthersFirst, bool loop, engine::Node* target,
                                       const AnimationCallback& callback) override;
    // playAnimationFramesOnly with framesOnly false.
    QXActionTimeline* playAnimationOnly(const char* name, bool stopOthersFirst, bool loop, engine::Node* target,
                                        const AnimationCallback& callback) override;
    // playAnimationFramesOnly with framesOnly true.
    QXActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthersFirst, bool loop,
                                              engine::Node* target, const AnimationCallback& callback) override;
    // Like playAnimation, but the copy first drops the node timelines the animation does not
    // touch and, with framesOnly, the frames outside its range. A name must be given.
    virtual QXActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthersFirst, bool loop,
                                                      engine::Node* target, const AnimationCallback& callback,
                                                      bool framesOnly);
    // Plays on the target (required) with every position frame moved by the target's current
    // position; stopOthersFirst stops the target's own actions. A null or empty name plays the
    // whole timeline.
    QXActionTimeline* playAnimationRelative(engine::Node* target, const char* name, bool stopOthersFirst, bool loop,
                                            const AnimationCallback& callback) override;
    // Stops every timeline copy running on the layer itself.
    void stopAllAnimation() override;
    // Seconds of the named range; the whole timeline for a null or empty name; 0 without a timeline.
    float getAnimationDuration(const char* name) override;
    QXActionTimeline* getActionTimeline() override;

    // ---------------------------------------------------------------- node options
    virtual void readJsonNodeOptionsGeneral(const engine::Json* object, engine::Node* node, JsonNodeType type);
    virtual engine::Node* readJsonNodeOptionsLayer(const engine::Json* object, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsSprite(const engine::Json* object, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsImageView(const engine::Json* object, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsButton(const engine::Json* object, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsParticle(const engine::Json* object, const std::string& name);
    virtual engine::Node* readJsonNodeOptionsSpine(const engine::Json* object, const std::string& name);
    virtual engine::Node* readJsonNodeOptionsLabel(const engine::Json* object, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsBMFont(const engine::Json* object, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsScrollLayer(const engine::Json* object, const std::string& name,
                                                         JsonNodeType type);
    virtual engine::Node* readJsonNodeOptionsTMXTiledMap(const engine::Json* object, const std::string& name);
    virtual engine::Node* readJsonNodeOptionsLayerJson(const engine::Json* object, engine::Node* node);

protected:
    // Reads a node object into the node (or makes it, for the kinds whose reader does), then its
    // children; null drops the object with its subtree.
    engine::Node* readJsonNode(const engine::Json* object, engine::Node* node, int depth);
    engine::Node* createAndReadJsonNode(const engine::Json* object, int depth);
    // readJsonNode for an object whose kind and name were already read.
    engine::Node* readJsonNodeOfType(const engine::Json* object, engine::Node* node, int depth, JsonNodeType type,
                                     const std::string& name);
    // Steps shared by the play operations: stop others, copy, trim, bind and run, callback.
    QXActionTimeline* startCopy(bool stopOthersFirst, engine::Node* target, const AnimationCallback& callback,
                                const char* trimName, bool framesOnly);

    engine::RefPtr<QXActionTimeline> _timeline;

private:
    // The members of the node object being read, found in one walk with its kind's set of names
    // and used by its creation, its options and its children. A sprite with a picture is made
    // from it at once (madeWithPicture), not made empty and then set up a second time.
    struct NodeMembers {
        const engine::Json* object = nullptr;
        const engine::JsonMemberNames* names = nullptr;
        const engine::Json* items[engine::JsonMemberNames::kMaxNames];
        engine::Node* madeWithPicture = nullptr;
    };
    // Finds them for the object, by the set of its kind.
    void findMembers(const engine::Json* object, JsonNodeType type);
    // The object's members by the given set: those found already, or found now into `buffer`.
    const engine::Json* const* membersOf(const engine::Json* object, const engine::JsonMemberNames& names,
                                         const engine::Json** buffer) const;

    NodeMembers _members;
};
