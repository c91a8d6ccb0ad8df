#pragma once
// The asset pack's description, as read from the text files of assets/pack/ (the format is
// described in assets/pack/README.md). Series ("icon%02d" with a count) are already expanded and
// templates already filled in when the reader hands the description over.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace pack {

// A description error, with the file and line it comes from.
struct DescriptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The options of one line: a key and its arguments ("at 100 200", "hidden", "callback ok").
class Options {
public:
    bool has(const std::string& key) const { return _values.count(key) != 0; }
    const std::vector<std::string>& args(const std::string& key) const;
    std::string text(const std::string& key, const std::string& fallback = "") const;
    float number(const std::string& key, size_t index, float fallback) const;
    // A comma-separated list ("bones eyel,eyer"); empty when absent.
    std::vector<std::string> list(const std::string& key) const;
    void set(const std::string& key, std::vector<std::string> args) { _values[key] = std::move(args); }
    std::map<std::string, std::vector<std::string>>& all() { return _values; }
    const std::map<std::string, std::vector<std::string>>& all() const { return _values; }

private:
    std::map<std::string, std::vector<std::string>> _values;
};

struct Node {
    std::string kind;  // layer, node, sprite, button, image, label, skeleton, particle, nested
    std::string name;
    Options options;
    std::vector<Node> children;
    std::string where;  // file:line, for messages
};

// A named range of a layout's timeline, with the key frames it holds.
struct TimelineAnimation {
    struct Key {
        std::string node;
        std::string property;                          // alpha, scale, move, visible
        std::vector<std::pair<int, std::vector<float>>> frames;  // frame index, values
    };
    std::string name;
    int start = 0;
    int end = 0;
    std::vector<Key> keys;
};

struct Layout {
    std::string path;  // "game/json/p064_popup.json"
    std::string where;
    Options options;
    std::vector<Node> nodes;
    std::vector<TimelineAnimation> animations;
};

struct Skeleton {
    std::string path;  // base name: ".json", ".atlas" and ".png" are added
    std::string label;  // what its pictures say
    Options options;
    std::string where;
};

struct Picture {
    std::string path;
    int width = 0;
    int height = 0;
    Options options;
    std::string where;
};

struct Particle {
    std::string path;
    Options options;
    std::string where;
};

struct ShapeList {
    struct Fixture {
        std::string type;  // polygon or circle
        std::vector<float> values;
    };
    struct Body {
        std::string name;
        Options options;
        std::vector<Fixture> fixtures;
    };
    std::string path;
    Options options;
    std::vector<Body> bodies;
    std::string where;
};

struct Description {
    std::vector<Layout> layouts;
    std::vector<Skeleton> skeletons;
    std::vector<Picture> pictures;
    std::vector<Particle> particles;
    std::vector<ShapeList> shapeLists;
};

// Reads every "*.pack" file of the folder, in name order. Throws DescriptionError.
Description readDescription(const std::string& folder);

// "%02d" (or "%d", "%03d", "%s") in text replaced by the value; text without one stays.
std::string fillSeries(const std::string& text, const std::string& value);

}  // namespace pack
