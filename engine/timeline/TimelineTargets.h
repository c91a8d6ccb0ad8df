#pragma once
// What the frame timeline asks of the nodes it animates beyond what every Node offers. A node
// class implements the interface next to its engine base, and the timeline finds it with a
// dynamic_cast, so node classes never depend on the timeline's internals:
//
//     class Sprite : public Node, public TimelineTextureTarget { ... };
#include <string>

namespace engine {

class ActionTimeline;

// A node whose image a texture key frame can change (sprites).
class TimelineTextureTarget {
public:
    // `textureName` is what the key frame names: a full file path, or a sprite-frame name.
    virtual void setTimelineTexture(const std::string& textureName) = 0;

protected:
    ~TimelineTextureTarget() = default;
};

// A node that plays its own content with a timeline of its own (a nested layout). Inner-action
// key frames start that timeline; walks that bind an outer timeline to nodes stop at such a
// node, since what lies below it belongs to its own timeline.
class TimelineInnerActionTarget {
public:
    // The node's own timeline, or null when it has none.
    virtual ActionTimeline* getInnerActionTimeline() = 0;

protected:
    ~TimelineInnerActionTarget() = default;
};

}  // namespace engine
