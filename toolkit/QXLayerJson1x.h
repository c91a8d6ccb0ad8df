#pragma once
// The reader of the older layout format (the widget tree): "widgetTree" holds the root widget,
// each widget a "classname", an "options" object and its "children"; "textures" and
// "texturesPng" may list sprite-frame atlases (then images are sprite-frame names); and
// "animation"."actionlist" holds named animations, each a list of per-node action sequences
// (move, rotate, scale and fade together, eased), played by name.
//
// Positions: a child's "x", "y" are relative to its parent's anchor point: it lands at
// (parent width x anchor x + x, parent height x anchor y + y). Values are used as read.
//
// Animation records hold a reference to each animated node and to its action, so playing an
// animation after game code removed one of its nodes is safe. A looping animation whose frames
// all lie at frame 0 repeats a zero-length body, which the engine runs once per frame.
//
// Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "toolkit/QXLayerJson.h"

// One named animation of the older format: the animated nodes with the action each runs.
class QXJsonAnimation {
public:
    QXJsonAnimation(std::string name, bool loop) : _name(std::move(name)), _loop(loop) {}

    void addNodeAction(engine::Node* node, engine::Action* action);
    // Each node stops all its actions (stopAllFirst) or only the one with its action's tag, then
    // runs its action again from the start.
    void playAnimation(bool stopAllFirst);
    // Each node stops the action with its action's tag.
    void stopAnimation();
    // True while any node runs an action with its action's tag.
    bool isAnimationPlaying() const;

    const std::string& getName() const { return _name; }
    bool isLoop() const { return _loop; }
    float getDuration() const { return _duration; }
    void setDuration(float seconds) { _duration = seconds; }
    size_t getNodeCount() const { return _nodes.size(); }
    engine::Node* getNode(size_t index) const { return _nodes[index].get(); }
    engine::Action* getAction(size_t index) const { return _actions[index].get(); }

private:
    std::string _name;
    std::vector<engine::RefPtr<engine::Node>> _nodes;
    std::vector<engine::RefPtr<engine::Action>> _actions;  // parallel to _nodes
    float _duration = 0;
    bool _loop = false;
};

class QXLayerJson1x : public QXLayerJson {
public:
    // Builds the reader and loads the file (initFromJsonFile); null when that fails. Screens use
    // QXLayerJson::create, which picks the format.
    static QXLayerJson1x* create(const std::string& fileName);
    // The kind of a "classname" (exact match), JsonNodeTypeNone when it is not in the table.
    static JsonNodeType getJsonNodeType(const char* className);

    QXLayerJson1x() = default;
    ~QXLayerJson1x() override;

    // Plain layer initialisation, the base's, the sprite-frame atlases, the root widget (read into
    // the layer itself), then the animations. False only when the layer cannot be initialised.
    bool initFromJson(engine::Json* json, const std::string& fileName) override;
    // Reads the file and runs initFromJson; false when the file is missing or not JSON.
    virtual bool initFromJsonFile(const std::string& fileName);

    // The factory of kinds 1-9, with cascading colour and opacity on for every node made.
    engine::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const std::string& file,
                                       const std::string& secondFile, bool horizontal) override;

    // Plays the named animation; loop, target and callback play no part (the animation's own
    // "loop" applies). Returns null.
    QXActionTimeline* playAnimation(const char* name, bool stopOthersFirst, bool loop, engine::Node* target,
                                    const AnimationCallback& callback) override;
    // playAnimation for every animation in increasing name order. Returns null.
    QXActionTimeline* playAllAnimation(bool stopOthersFirst, bool loop, engine::Node* target,
                                       const AnimationCallback& callback) override;
    void stopAllAnimation() override;
    // The animation's duration in seconds; 0 for an unknown (or null) name.
    float getAnimationDuration(const char* name) override;
    virtual void stopAnimation(const char* name);
    virtual bool isAnimationLoop(const char* name);
    virtual bool isAnimationPlaying(const char* name);

    bool isSpriteFrameMode() const { return _spriteFrameMode; }
    // Null for an unknown name.
    const QXJsonAnimation* getJsonAnimation(const std::string& name) const;

protected:
    // Reads a widget's options into the node and then its children; null drops the widget.
    engine::Node* readJsonNode(const engine::Json* widget, engine::Node* node, int depth);
    engine::Node* createAndReadJsonNode(const engine::Json* widget, int depth);
    engine::Node* readJsonNodeOptions(const engine::Json* options, engine::Node* node);
    // The options of one node kind; null drops the widget.
    engine::Node* readJsonNodeOptionsSprite(const engine::Json* options, engine::Node* node);
    engine::Node* readJsonNodeOptionsButton(const engine::Json* options, engine::Node* node);
    engine::Node* readJsonNodeOptionsLayer(const engine::Json* options, engine::Node* node);
    engine::Node* readJsonNodeOptionsScrollLayer(const engine::Json* options, JsonNodeType type);
    void readJsonNodeOptionsLabel(const engine::Json* options, engine::Label* label);
    engine::Node* readJsonNodeOptionsSpine(const engine::Json* options);
    void readJsonNodeOptionsBMFont(const engine::Json* options, engine::Label* label);
    void readJsonNodeOptionsGeneral(const engine::Json* options, engine::Node* node, JsonNodeType type);
    void readAllJsonAnimation(const engine::Json* json);
    void readJsonAnimation(const engine::Json* animation);
    // The node's action over the frames; null without frames.
    engine::Action* readJsonNodeAnimation(engine::Node* node, const engine::Json* actionNode, bool loop,
                                          float unitTime, float* durationCandidate);
    engine::FiniteTimeAction* readJsonNodeAnimationFrame(engine::Node* node, const engine::Json* frame,
                                                         float duration);
    // Loads an image into a sprite or image view: a sprite-frame name in sprite-frame mode,
    // else a file (premultiplied).
    void setSpriteImage(engine::Node* node, const char* image);

    bool _spriteFrameMode = false;
    std::map<std::string, std::unique_ptr<QXJsonAnimation>> _animations;
};
