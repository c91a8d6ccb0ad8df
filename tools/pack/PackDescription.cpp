/*
 * Reads a folder of indented text files into one description of layouts, skeletons, pictures,
 * particles and shape lists. Each file is first cut into lines of tokens with their indents; a
 * recursive reader then walks those lines, using the indent to decide what belongs to what. Series
 * and templates are expanded during reading, so the resulting nodes are already multiplied and
 * filled in. Files are read in sorted order and share their templates, so a template must be read
 * before the line that uses it. Malformed structure is reported as a DescriptionError that names
 * the file and line.
 */
#include "tools/pack/PackDescription.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace pack {

// ---------------------------------------------------------------- options

const std::vector<std::string>& Options::args(const std::string& key) const {
    // The shared empty vector lets a missing key return a reference too. An option that takes no
    // arguments also yields an empty vector, so only has() tells a flag that is set from one that
    // is absent.
    static const std::vector<std::string> none;
    auto it = _values.find(key);
    return it == _values.end() ? none : it->second;
}

std::string Options::text(const std::string& key, const std::string& fallback) const {
    const auto& a = args(key);
    // Only the first argument is returned; a flag without arguments gives the fallback, just like
    // a missing key.
    return a.empty() ? fallback : a[0];
}

float Options::number(const std::string& key, size_t index, float fallback) const {
    const auto& a = args(key);
    // The fallback covers a missing argument, not a malformed one: std::stof throws on text that
    // does not start with a number.
    return index < a.size() ? std::stof(a[index]) : fallback;
}

std::vector<std::string> Options::list(const std::string& key) const {
    std::vector<std::string> out;
    std::stringstream in(text(key));
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

// Replaces the first placeholder, a % with optional digits and then d or s, by the value:
// "select%02d" with "3" becomes "select03". Text whose first % is not such a placeholder, like
// "50% off", comes back unchanged. Later placeholders stay, which lets an outer series fill what
// an inner one left.
std::string fillSeries(const std::string& text, const std::string& value) {
    const size_t at = text.find('%');
    if (at == std::string::npos) return text;
    size_t end = at + 1;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])))) ++end;
    if (end >= text.size() || (text[end] != 'd' && text[end] != 's')) return text;
    std::string formatted = value;
    // Only d goes through snprintf, and std::stoi throws if the value is not a number, so a list
    // of words needs %s. The format passed on is limited to %, digits and d by the scan above. For
    // s any digits are ignored and the value goes in as it is.
    if (text[end] == 'd') {
        const std::string spec = text.substr(at, end - at + 1);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, spec.c_str(), std::stoi(value));
        formatted = buffer;
    }
    return text.substr(0, at) + formatted + text.substr(end + 1);
}

namespace {

// Arguments each option takes.
const std::map<std::string, int>& optionArity() {
    static const std::map<std::string, int> arity = {
        {"hidden", 0},     {"click", 0},   {"continuous", 0}, {"noplay", 0},    {"flipx", 0},
        {"loop", 0},       {"vertical", 0}, {"clip", 0},     {"colour", 1},  {"callback", 1},   {"image", 1},     {"text", 1},
        {"font", 1},       {"tag", 1},     {"alpha", 1},      {"scale", 1},     {"rotation", 1},
        {"skeleton", 1},   {"skin", 1},    {"animation", 1},  {"particle", 1},  {"file", 1},
        {"count", 1},      {"from", 1},    {"values", 1},     {"user", 1},      {"bones", 1},
        {"slots", 1},      {"attachments", 1}, {"skins", 1},   {"anims", 1},      {"events", 1},    {"shape", 1},
        {"ptm", 1},        {"label", 1},   {"at", 2},         {"size", 2},      {"anchor", 2},
        {"step", 2},       {"slotsize", 2}, {"density", 1},   {"friction", 1},  {"restitution", 1},
    };
    return arity;
}

// One line that holds at least one token, so tokens[0] can be read without a check. The indent is
// counted in spaces, and where is the "file:line" text used in error messages.
struct Line {
    int indent = 0;
    std::vector<std::string> tokens;
    std::string where;
};

// Being noreturn, it lets callers use an iterator or pointer straight after the check that failed
// on it.
[[noreturn]] void fail(const std::string& where, const std::string& message) {
    throw DescriptionError(where + ": " + message);
}

std::vector<Line> readLines(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw DescriptionError(file.string() + ": cannot be read");
    std::vector<Line> lines;
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        ++number;
        Line line;
        line.where = file.filename().string() + ":" + std::to_string(number);
        size_t i = 0;
        while (i < text.size() && text[i] == ' ') ++i;
        line.indent = static_cast<int>(i);
        std::string token;
        bool quoted = false, inToken = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (quoted) {
                if (c == '"') quoted = false; else token += c;
            } else if (c == '"') {
                // Opening a quote already starts a token, so "" gives an empty argument instead of
                // nothing. Quoted and plain text that touch join into one token.
                quoted = inToken = true;
            } else if (c == '#') {
                // Outside quotes a # ends the line even in the middle of a token, so a value that
                // contains # must be quoted. The token begun before it is still kept after the
                // loop.
                break;
            } else if (c == ' ' || c == '\t') {
                if (inToken) line.tokens.push_back(token);
                token.clear();
                inToken = false;
            } else {
                token += c;
                inToken = true;
            }
        }
        if (quoted) fail(line.where, "unclosed quote");
        if (inToken) line.tokens.push_back(token);
        // Blank and comment lines are dropped before the indent check, so they may be indented in
        // any way.
        if (line.tokens.empty()) continue;
        if (line.indent % 2) fail(line.where, "indent by two spaces a level");
        lines.push_back(std::move(line));
    }
    return lines;
}

// Turns the tokens from first on into options, each a key followed by as many values as the table
// gives it. Values are taken without looking at them, so an option name in a value's place is read
// as the value.
Options parseOptions(const Line& line, size_t first) {
    Options options;
    const auto& arity = optionArity();
    for (size_t i = first; i < line.tokens.size();) {
        const std::string& key = line.tokens[i];
        auto it = arity.find(key);
        if (it == arity.end()) fail(line.where, "unknown option \"" + key + "\"");
        // The last value sits at i plus the count, which must still be a valid index: with 5
        // tokens, "at" at index 3 needs index 5 and fails.
        if (i + static_cast<size_t>(it->second) >= line.tokens.size() && it->second > 0)
            fail(line.where, "option \"" + key + "\" takes " + std::to_string(it->second) + " values");
        options.set(key, std::vector<std::string>(line.tokens.begin() + static_cast<long>(i) + 1,
                                                  line.tokens.begin() + static_cast<long>(i) + 1 + it->second));
        i += 1 + static_cast<size_t>(it->second);
    }
    return options;
}

// The values of a series line: "count N [from K]" numbers or a "values a,b,c" list; one empty
// value for a line that is not a series.
std::vector<std::string> seriesValues(const Options& options) {
    // A "values" list wins over "count". An empty list or a count of 0 gives no values, and the
    // series then produces nothing.
    if (options.has("values")) return options.list("values");
    if (!options.has("count")) return {""};
    const int count = static_cast<int>(options.number("count", 0, 1));
    // Numbering starts at 1 unless "from" says otherwise: count 3 gives 1, 2, 3, and count 3 from
    // 5 gives 5, 6, 7.
    const int from = static_cast<int>(options.number("from", 0, 1));
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i) values.push_back(std::to_string(from + i));
    return values;
}

// Fills the value into the name and all option arguments of the node and its descendants. Children
// were expanded before their parent, so a child "c%d_%d" that is itself a series has its own
// number in the first place and takes the parent's in the second.
void fillNode(Node& node, const std::string& value) {
    node.name = fillSeries(node.name, value);
    for (auto& [key, args] : node.options.all())
        for (auto& a : args) a = fillSeries(a, value);
    for (Node& child : node.children) fillNode(child, value);
}

// The search goes on behind the inserted text, so a value that contains its own key does not loop.
// from must not be empty, since an empty string matches everywhere and the loop would not end; the
// callers put a $ in front.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Replaces $key in names and option arguments, not in kinds. The parameters are applied one after
// the other, so a value that contains a later parameter's $key has that replaced as well.
void substitute(Node& node, const std::vector<std::pair<std::string, std::string>>& params) {
    for (const auto& [key, value] : params) {
        replaceAll(node.name, "$" + key, value);
        for (auto& [option, args] : node.options.all())
            for (auto& a : args) replaceAll(a, "$" + key, value);
    }
    for (Node& child : node.children) substitute(child, params);
}

// Expands a series node into one node per value, shifted by "step" each.
std::vector<Node> expandSeries(const Node& node) {
    const std::vector<std::string> values = seriesValues(node.options);
    // Not a series: the node passes through unchanged, with any "step" it has.
    if (values.size() == 1 && values[0].empty()) return {node};
    std::vector<Node> out;
    for (size_t i = 0; i < values.size(); ++i) {
        Node copy = node;
        // The series options have done their work and are removed, so that they do not end up on
        // the finished nodes or, for an "in" line, on the node it adds to.
        copy.options.all().erase("count");
        copy.options.all().erase("from");
        copy.options.all().erase("values");
        fillNode(copy, values[i]);
        if (node.options.has("step")) {
            // The shift depends on the position in the series, not on the value, so "from" does
            // not move anything. With at 10 20, step 30 0 and count 3 the nodes sit at 10 20, 40
            // 20 and 70 20. Without "at" the series starts from 0 0.
            const float x = node.options.number("at", 0, 0) + node.options.number("step", 0, 0) * static_cast<float>(i);
            const float y = node.options.number("at", 1, 0) + node.options.number("step", 1, 0) * static_cast<float>(i);
            copy.options.set("at", {std::to_string(x), std::to_string(y)});
            copy.options.all().erase("step");
        }
        out.push_back(std::move(copy));
    }
    return out;
}

// Recursive reader over the lines of one file at a time. _next is the shared position: each read
// method takes its own line and the lines below it that belong to it, and leaves _next on the
// first line that does not. Results are moved into the description when a statement is complete.
class Reader {
public:
    explicit Reader(Description& out) : _out(out) {}

    void readFile(const fs::path& file) {
        // The lines are replaced for each file, but _templates is kept, so later files can use the
        // templates of earlier ones.
        _lines = readLines(file);
        _next = 0;
        while (_next < _lines.size()) {
            // The line is only looked at here; the read method chosen below takes it again with
            // take().
            const Line& line = _lines[_next];
            // This also catches lines indented under a skeleton, picture or particle, since those
            // statements read no children.
            if (line.indent != 0) fail(line.where, "a statement starts at the left margin");
            const std::string& what = line.tokens[0];
            if (what == "layout") readLayout();
            else if (what == "template") readTemplate();
            else if (what == "skeleton") readSkeleton();
            else if (what == "picture") readPicture();
            else if (what == "particle") readParticle();
            else if (what == "shapes") readShapes();
            else fail(line.where, "unknown statement \"" + what + "\"");
        }
    }

private:
    // Moves past the line and returns a reference into _lines. It stays valid through nested reads
    // because _lines changes only when the next file starts.
    const Line& take() { return _lines[_next++]; }
    // Tests only for a deeper indent; whether it is exactly one level deeper is checked by
    // readNodes.
    bool childAhead(int indent) const { return _next < _lines.size() && _lines[_next].indent > indent; }

    // The first node of that name among the nodes and their children, depth first.
    static Node* findNode(std::vector<Node>& nodes, const std::string& name) {
        for (Node& node : nodes) {
            if (node.name == name) return &node;
            if (Node* found = findNode(node.children, name)) return found;
        }
        return nullptr;
    }

    static void needTokens(const Line& line, size_t count, const char* form) {
        if (line.tokens.size() < count) fail(line.where, std::string("expected: ") + form);
    }

    // Node lines at this indent and deeper, with their children; "use" lines expand templates.
    void readNodes(int indent, std::vector<Node>& into, Layout* layout) {
        while (_next < _lines.size() && _lines[_next].indent >= indent) {
            const Line& line = take();
            // The loop also accepts deeper lines so that they are reported here: a line that skips
            // a level, or one indented under a "use" line, ends up in this check.
            if (line.indent != indent) fail(line.where, "indent does not match its parent");
            const std::string& kind = line.tokens[0];
            if (kind == "animation") {
                if (!layout) fail(line.where, "timeline animations belong to a layout");
                // The animation goes to the layout itself, however deep among the nodes it is
                // written. Templates pass no layout, so they cannot hold animations.
                readAnimation(line, *layout);
                continue;
            }
            if (kind == "in") {
                // More options and children for a node written earlier (a template's, mostly);
                // a series ("in select%02d count 9") adds to each node of the series.
                needTokens(line, 2, "in NAME [options]");
                Node more;
                more.name = line.tokens[1];
                more.options = parseOptions(line, 2);
                more.where = line.where;
                // The children are collected in a list of their own, so an "in" nested here finds
                // only nodes added under this line, not the children the target already has.
                if (childAhead(indent)) readNodes(indent + 2, more.children, layout);
                for (Node& one : expandSeries(more)) {
                    // The search covers the nodes already read into this same list and their
                    // descendants. Series there are expanded by now, so the name must be the final
                    // one, such as "select03", which is why the "in" line is expanded first.
                    Node* node = findNode(into, one.name);
                    if (!node) fail(line.where, "no node \"" + one.name + "\" before this line");
                    for (const auto& [key, args] : one.options.all()) node->options.set(key, args);
                    for (Node& child : one.children) node->children.push_back(std::move(child));
                }
                continue;
            }
            if (kind == "use") {
                needTokens(line, 2, "use TEMPLATE [key=value ...]");
                auto it = _templates.find(line.tokens[1]);
                if (it == _templates.end()) fail(line.where, "no template \"" + line.tokens[1] + "\"");
                std::map<std::string, std::string> values = it->second.defaults;
                for (const auto& [key, value] : keyValues(line, 2)) {
                    // Only keys declared on the template line are accepted, so a misspelt key is
                    // an error instead of being ignored.
                    if (!values.count(key)) fail(line.where, "template " + line.tokens[1] + " has no value " + key);
                    values[key] = value;
                }
                std::vector<std::pair<std::string, std::string>> params(values.begin(), values.end());
                // Longer keys first, so that "$animal_x" is not taken for "$animal".
                std::sort(params.begin(), params.end(),
                          [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
                // Each node is copied before the values go in, so the stored template keeps its
                // $keys for the next use.
                for (Node node : it->second.nodes) {
                    substitute(node, params);
                    into.push_back(std::move(node));
                }
                continue;
            }
            needTokens(line, 2, "KIND NAME [options]");
            Node node;
            node.kind = kind;
            node.name = line.tokens[1];
            node.options = parseOptions(line, 2);
            node.where = line.where;
            // Children are read and expanded before the node itself is, so each copy of a series
            // node gets the full set of children, and fillNode then reaches them with the parent's
            // value.
            if (childAhead(indent)) readNodes(indent + 2, node.children, layout);
            for (Node& expanded : expandSeries(node)) into.push_back(std::move(expanded));
        }
    }

    void readAnimation(const Line& line, Layout& layout) {
        needTokens(line, 4, "animation NAME START END");
        TimelineAnimation animation;
        animation.name = line.tokens[1];
        animation.start = std::stoi(line.tokens[2]);
        animation.end = std::stoi(line.tokens[3]);
        // Each deeper line is one key line: a node, a property and its frames. A frame such as
        // 10:1,0.5 is stored as frame 10 with the values 1 and 0.5.
        while (childAhead(line.indent)) {
            const Line& keyLine = take();
            needTokens(keyLine, 4, "key NODE PROPERTY FRAME:VALUE[,VALUE] ...");
            if (keyLine.tokens[0] != "key") fail(keyLine.where, "expected a key line");
            TimelineAnimation::Key key;
            key.node = keyLine.tokens[1];
            key.property = keyLine.tokens[2];
            for (size_t i = 3; i < keyLine.tokens.size(); ++i) {
                const std::string& frame = keyLine.tokens[i];
                const size_t colon = frame.find(':');
                if (colon == std::string::npos) fail(keyLine.where, "key frames are written FRAME:VALUE");
                std::vector<float> values;
                std::stringstream in(frame.substr(colon + 1));
                for (std::string v; std::getline(in, v, ',');) values.push_back(std::stof(v));
                key.frames.emplace_back(std::stoi(frame.substr(0, colon)), values);
            }
            animation.keys.push_back(std::move(key));
        }
        layout.animations.push_back(std::move(animation));
    }

    void readLayout() {
        const Line& line = take();
        needTokens(line, 2, "layout PATH [options]");
        Layout layout;
        layout.path = line.tokens[1];
        layout.options = parseOptions(line, 2);
        layout.where = line.where;
        readNodes(2, layout.nodes, &layout);
        _out.layouts.push_back(std::move(layout));
    }

    // "key=value" tokens from the index on.
    static std::map<std::string, std::string> keyValues(const Line& line, size_t first) {
        std::map<std::string, std::string> values;
        for (size_t i = first; i < line.tokens.size(); ++i) {
            const size_t eq = line.tokens[i].find('=');
            if (eq == std::string::npos) fail(line.where, "template values are written key=value");
            // The split is at the first =, so the value may contain further ones. A key given
            // twice keeps the last value.
            values[line.tokens[i].substr(0, eq)] = line.tokens[i].substr(eq + 1);
        }
        return values;
    }

    void readTemplate() {
        const Line& line = take();
        needTokens(line, 2, "template NAME [key=default ...]");
        Template t;
        t.defaults = keyValues(line, 2);
        // Series inside a template are expanded now, before any $key has a value, so their count
        // and from must be plain numbers. A "use" in here is expanded now as well.
        readNodes(2, t.nodes, nullptr);
        // Stored only once its body is read, so a template cannot expand itself, though it can use
        // templates read before it. A later template of the same name replaces this one.
        _templates[line.tokens[1]] = std::move(t);
    }

    // One item per value of the statement's series ("count", ...), its path filled in from the
    // pattern; `more` fills in what else depends on the value.
    template <class Item, class More = void (*)(Item&, const std::string&)>
    static void addSeries(std::vector<Item>& out, const Item& item, const std::string& pathPattern,
                          More more = [](Item&, const std::string&) {}) {
        for (const std::string& value : seriesValues(item.options)) {
            // Only the path is filled in; the options are copied with their placeholders, unlike
            // those of nodes. Anything else that varies must be set by more, which runs after the
            // path so that it can use it.
            Item one = item;
            one.path = fillSeries(pathPattern, value);
            more(one, value);
            out.push_back(std::move(one));
        }
    }

    void readSkeleton() {
        const Line& line = take();
        needTokens(line, 2, "skeleton PATH [options]");
        Skeleton skeleton;
        skeleton.options = parseOptions(line, 2);
        skeleton.where = line.where;
        addSeries(_out.skeletons, skeleton, line.tokens[1], [](Skeleton& one, const std::string& value) {
            // Without a label the last part of the filled path is used: "hero/cat%d" with count 2
            // gives the labels cat1 and cat2.
            one.label = fillSeries(one.options.text("label", fs::path(one.path).filename().string()), value);
        });
    }

    void readPicture() {
        const Line& line = take();
        needTokens(line, 4, "picture PATH WIDTH HEIGHT [options]");
        Picture picture;
        // Width and height are fixed places before the options, which is why parsing the options
        // starts at token 4.
        picture.width = std::stoi(line.tokens[2]);
        picture.height = std::stoi(line.tokens[3]);
        picture.options = parseOptions(line, 4);
        picture.where = line.where;
        addSeries(_out.pictures, picture, line.tokens[1]);
    }

    void readParticle() {
        const Line& line = take();
        needTokens(line, 2, "particle PATH [options]");
        Particle particle;
        particle.options = parseOptions(line, 2);
        particle.where = line.where;
        addSeries(_out.particles, particle, line.tokens[1]);
    }

    void readShapes() {
        const Line& line = take();
        needTokens(line, 2, "shapes PATH [options]");
        ShapeList list;
        list.path = line.tokens[1];
        list.options = parseOptions(line, 2);
        list.where = line.where;
        // Bodies are the lines deeper than the statement, and fixtures the lines deeper than their
        // body. Unlike nodes, they need not be exactly one level deeper.
        while (childAhead(0)) {
            const Line& bodyLine = take();
            needTokens(bodyLine, 2, "body NAME [options]");
            if (bodyLine.tokens[0] != "body") fail(bodyLine.where, "expected a body line");
            ShapeList::Body body;
            body.name = bodyLine.tokens[1];
            body.options = parseOptions(bodyLine, 2);
            while (childAhead(bodyLine.indent)) {
                const Line& fixtureLine = take();
                ShapeList::Fixture fixture;
                fixture.type = fixtureLine.tokens[0];
                if (fixture.type != "polygon" && fixture.type != "circle")
                    fail(fixtureLine.where, "a fixture is a polygon X,Y X,Y ... or a circle X Y RADIUS");
                for (size_t i = 1; i < fixtureLine.tokens.size(); ++i) {
                    std::stringstream in(fixtureLine.tokens[i]);
                    // Commas and spaces separate numbers alike, and all go into one flat list:
                    // "polygon 0,0 10,0 10,5" gives 0, 0, 10, 0, 10, 5.
                    for (std::string v; std::getline(in, v, ',');) fixture.values.push_back(std::stof(v));
                }
                body.fixtures.push_back(std::move(fixture));
            }
            list.bodies.push_back(std::move(body));
        }
        _out.shapeLists.push_back(std::move(list));
    }

    // Filled in place; the description must outlive the reader.
    Description& _out;
    std::vector<Line> _lines;
    size_t _next = 0;
    struct Template {
        std::map<std::string, std::string> defaults;  // every key the template takes
        std::vector<Node> nodes;
    };
    // By name, and kept for the reader's whole life, across files.
    std::map<std::string, Template> _templates;
};

}  // namespace

Description readDescription(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".pack") files.push_back(entry.path());
    // A directory iterator gives entries in no set order. Sorting makes the result repeatable and
    // fixes which templates are known when a file is read.
    std::sort(files.begin(), files.end());
    Description description;
    Reader reader(description);
    for (const fs::path& file : files) reader.readFile(file);
    // Two statements writing one file would leave whichever came last, silently: a game would then
    // find another game's bones or animations missing. Every written path is described once.
    std::map<std::string, std::string> seen;
    // One map serves all the lists, so a path is also refused when two different kinds of
    // statement share it. emplace keeps the first entry, whose place the message then names.
    auto once = [&seen](const auto& items) {
        for (const auto& item : items) {
            const auto [at, fresh] = seen.emplace(item.path, item.where);
            if (!fresh)
                throw DescriptionError(item.where + ": \"" + item.path + "\" is already described at " + at->second);
        }
    };
    once(description.layouts);
    once(description.skeletons);
    once(description.pictures);
    once(description.particles);
    once(description.shapeLists);
    return description;
}

}  // namespace pack
