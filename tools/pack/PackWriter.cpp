/*
 * Writes a description out as the files of an asset pack: layout JSON, skeletons with their atlas
 * and page, particle and shape plists, PNG pictures and the sounds. writePack runs one Writer,
 * whose maps of pictures, skeletons and particles are shared by its steps. Writing a layout walks
 * its nodes and adds what they refer to, so layouts come before skeletons and particles, and
 * pictures are painted after those, once the last of them has been registered. Canvas paints the
 * placeholders in memory. Errors are thrown and end the run.
 */
#include "tools/pack/PackWriter.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "engine/renderer/Image.h"
#include "engine/scene/FontFreeType.h"
#include "tools/pack/PackSounds.h"

namespace fs = std::filesystem;

namespace pack {

namespace {

// ---------------------------------------------------------------- small helpers

struct Rgb {
    // Canvas::text reads the channels by index starting at r, so they must stay together and in
    // this order.
    uint8_t r = 255, g = 255, b = 255;
};

// The file name without its folder and last extension: "game/json/p064_popup.json" gives
// "p064_popup".
std::string stem(const std::string& path) { return fs::path(path).stem().string(); }

// A distinct, stable colour for a name: FNV-1a hash to a hue, pastel saturation.
Rgb colourOf(const std::string& name) {
    // The arithmetic is meant to wrap at 32 bits. Changing it, or the bit ranges used below,
    // recolours each picture that has no colour of its own.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    // Hue, saturation and value use different parts of the hash, so names with close hues can
    // still differ. Saturation falls in 0.35 to 0.64 and value in 0.80 to 0.94, which keeps the
    // colours light.
    const float hue = static_cast<float>(h % 360u);
    const float s = 0.35f + static_cast<float>((h >> 9) % 30u) / 100.0f;
    const float v = 0.80f + static_cast<float>((h >> 17) % 15u) / 100.0f;
    const float c = v * s;
    // The second strongest channel, which rises and falls within each pair of 60 degree sectors. A
    // hue of 90 lies in sector 1, where x is half of c, so green gets c and red half of it.
    const float x = c * (1 - std::fabs(std::fmod(hue / 60.0f, 2.0f) - 1));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    const int sector = static_cast<int>(hue / 60.0f);
    switch (sector) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    // Adding m lifts the channels from 0..c to m..v, the range that the chosen value and
    // saturation call for.
    auto byte = [&](float f) { return static_cast<uint8_t>(std::lround((f + m) * 255)); };
    return {byte(r), byte(g), byte(b)};
}

Rgb parseColour(const std::string& hex, const std::string& where) {
    // The length is checked first, so the shift below splits exactly three bytes: "ff8000" becomes
    // 255, 128, 0.
    if (hex.size() != 6) throw DescriptionError(where + ": a colour is written RRGGBB");
    const unsigned long v = std::stoul(hex, nullptr, 16);
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// A colour given in the options wins; otherwise the name decides, so the same name has the same
// colour wherever it is used.
Rgb colourFor(const Options& options, const std::string& name, const std::string& where) {
    return options.has("colour") ? parseColour(options.text("colour"), where) : colourOf(name);
}

// Numbers as the layouts and skeletons carry them: at most two decimals, no trailing zeros.
std::string num(float value) {
    // Two decimals are always printed first, so there is a point at which the stripping of zeros
    // stops: 1.5 goes from "1.50" to "1.5", and 100 from "100.00" to "100." and then "100",
    // keeping its own zeros.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    std::string s = buffer;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.001 rounds to "-0.00" and is stripped to "-0", which is written
    // as plain 0.
    return s == "-0" ? "0" : s;
}

// Returns the text with its surrounding quotes, so callers can join it in as a complete JSON
// value. Only quotes and backslashes are escaped; other bytes, UTF-8 included, are copied
// unchanged.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Escapes for text between tags. Quotes are left alone, so the result is not meant for attribute
// values.
std::string xmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened leaves the stream in a failed state, so this one check
    // covers opening as well as writing.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// ---------------------------------------------------------------- pictures

// The darker outline of a plain picture.
int outlineWidth(int w, int h) { return std::max(1, std::min(w, h) / 40); }

// An RGBA picture being painted: flat shapes and a name written across them.
class Canvas {
public:
    // A size below 1 is raised to 1, so the buffer is never empty. Pixels start at zero, alpha
    // included, which makes whatever is not painted transparent.
    Canvas(int width, int height) : _w(std::max(width, 1)), _h(std::max(height, 1)), _rgba(size_t(_w) * _h * 4, 0) {}

    // The right and bottom edges are exclusive, and the rectangle is clipped to the picture, so
    // callers may pass coordinates outside it. Pixels are replaced, alpha included, not blended.
    void fillRect(int x0, int y0, int x1, int y1, Rgb c, uint8_t a = 255) {
        for (int y = std::max(y0, 0); y < std::min(y1, _h); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, _w); ++x) set(x, y, c, a);
    }
    void fillEllipse(Rgb c) {
        const float rx = _w / 2.0f, ry = _h / 2.0f;
        for (int y = 0; y < _h; ++y)
            for (int x = 0; x < _w; ++x) {
                // Measures from the pixel's centre and scales both axes to a radius of 1, so one
                // circle test serves for an ellipse of any proportions.
                const float dx = (x + 0.5f - rx) / rx, dy = (y + 0.5f - ry) / ry;
                if (dx * dx + dy * dy <= 1.0f) set(x, y, c, 255);
            }
    }
    // Writes the text centred (at the top-left corner on a picture big enough to hold others, a
    // background, so nodes drawn over it leave its name readable), in black or white as the colour
    // under it asks, shrunk to fit.
    void text(const std::string& text, Rgb under) {
        const bool corner = _w >= 500 && _h >= 300;
        const std::string& font = engine::FontFreeType::systemFontPath();
        if (font.empty() || text.empty()) return;
        // 28% of the height, held between 8 and 30: a picture 100 high starts at 28.
        float size = std::clamp(std::floor(_h * 0.28f), 8.0f, 30.0f);
        engine::FontFreeType* face = nullptr;
        std::vector<engine::FontFreeType::Glyph> glyphs;
        float width = 0;
        // Measures the text at the current size and shrinks in proportion until it fits with 4
        // pixels to spare. On a picture 100 wide, text 192 wide at size 28 is tried again at 28 *
        // 96 / 192 = 14. Glyphs are rendered anew each time because their advances depend on the
        // size. The size stops at 8 even if the text is still too wide.
        for (int attempt = 0; attempt < 6; ++attempt) {
            face = faceOfSize(font, size);
            if (!face) return;
            glyphs.clear();
            width = 0;
            for (unsigned char c : text) {
                engine::FontFreeType::Glyph g;
                face->renderGlyph(c, g);
                width += g.advance;
                glyphs.push_back(std::move(g));
            }
            if (width <= _w - 4 || size <= 8) break;
            size = std::max(8.0f, std::floor(size * (_w - 4) / width));
        }
        // The weights add up to 1000, so the limit equals a brightness of 128 out of 255. The flag
        // means that the ink is dark, which is the case on a bright ground.
        const bool dark = under.r * 299 + under.g * 587 + under.b * 114 > 128000;
        const Rgb ink = dark ? Rgb{20, 20, 20} : Rgb{250, 250, 250};
        const float inset = static_cast<float>(outlineWidth(_w, _h) + 10);
        // Text that is still wider than the picture gives a negative start when centred; the
        // bounds check below then cuts it off at both sides.
        float pen = corner ? inset : (_w - width) / 2;
        // Glyphs are placed from their baseline. In the corner it lies one ascender below the
        // inset, so the tops of the letters start at the inset; otherwise it lies about half an
        // ascender below the middle.
        const int baseline = static_cast<int>(corner ? inset + face->getAscender() : _h / 2 + face->getAscender() / 2 - 1);
        for (const auto& g : glyphs) {
            const auto& b = g.fill;
            for (int y = 0; y < b.height; ++y)
                for (int x = 0; x < b.width; ++x) {
                    const uint8_t cover = b.coverage[size_t(y) * b.width + x];
                    if (!cover) continue;
                    const int px = static_cast<int>(pen) + b.left + x, py = baseline - b.top + y;
                    if (px < 0 || py < 0 || px >= _w || py >= _h) continue;
                    uint8_t* p = &_rgba[(size_t(py) * _w + px) * 4];
                    if (p[3] == 0) continue;  // ink only where there is paint: the opaque count stays
                    // Mixes ink and paint by the glyph's coverage: 255 gives pure ink, lower
                    // values a soft edge. Alpha is not touched.
                    for (int k = 0; k < 3; ++k)
                        p[k] = static_cast<uint8_t>((p[k] * (255 - cover) + (&ink.r)[k] * cover) / 255);
                }
            pen += g.advance;
        }
    }
    // Reads only this canvas and a local image, which lets writePictures call it from several
    // threads on different canvases.
    std::string png() const {
        engine::Image image;
        image.initWithRawData(_rgba.data(), _w, _h, false);
        const std::vector<uint8_t> bytes = image.encodePNG(false);
        if (bytes.empty()) throw std::runtime_error("PNG encoding failed");
        return std::string(bytes.begin(), bytes.end());
    }
    int width() const { return _w; }
    int height() const { return _h; }

    // Copies whole rows, alpha included, with no clipping: the source must fit inside this canvas
    // at the given position. writeSkeleton sizes its page from the same regions to guarantee that.
    void blit(const Canvas& from, int x0, int y0) {
        for (int y = 0; y < from._h; ++y)
            std::copy_n(&from._rgba[size_t(y) * from._w * 4], size_t(from._w) * 4, &_rgba[(size_t(y + y0) * _w + x0) * 4]);
    }

private:
    // Faces are made once per whole pixel size: making one is what costs.
    static engine::FontFreeType* faceOfSize(const std::string& font, float size) {
        // Shared by all canvases and not locked, so text may be painted by one thread at a time;
        // writePictures finishes painting before it starts its workers. The sizes passed in are
        // already whole numbers, so the integer key loses nothing.
        static std::map<int, std::unique_ptr<engine::FontFreeType>> faces;
        auto& face = faces[static_cast<int>(size)];
        // An entry left empty by a failed creation is tried again on the next call, and text()
        // draws nothing without a face.
        if (!face) face = engine::FontFreeType::create(font, size, 0);
        return face.get();
    }
    // Does no bounds check; the callers keep x and y inside the picture.
    void set(int x, int y, Rgb c, uint8_t a) {
        uint8_t* p = &_rgba[(size_t(y) * _w + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = a;
    }
    int _w, _h;
    std::vector<uint8_t> _rgba;
};

// Three fifths of each channel in whole numbers: 255 becomes 153 and 200 becomes 120.
Rgb darker(Rgb c) { return {uint8_t(c.r * 3 / 5), uint8_t(c.g * 3 / 5), uint8_t(c.b * 3 / 5)}; }

// A placeholder picture: rect (every pixel opaque, so its opaque count is width x height), ellipse,
// or frame (a border 8% of the shorter side around a transparent middle); a darker outline and the
// label written across it.
Canvas paintPicture(int w, int h, Rgb colour, const std::string& shape, const std::string& label) {
    Canvas canvas(w, h);
    // One fortieth of the shorter side and at least 1: a 200 x 80 picture gets a border of 2.
    const int border = outlineWidth(w, h);
    if (shape == "ellipse") {
        canvas.fillEllipse(colour);
    } else if (shape == "frame") {
        // A 100 x 50 frame has bars 50 * 8 / 100 = 4 thick; very small pictures still get 2.
        const int t = std::max(2, std::min(w, h) * 8 / 100);
        canvas.fillRect(0, 0, w, t, colour);
        canvas.fillRect(0, h - t, w, h, colour);
        canvas.fillRect(0, 0, t, h, colour);
        canvas.fillRect(w - t, 0, w, h, colour);
    } else {
        // The outline is what remains of a full darker rectangle once the inner one is painted
        // over it. If the picture is too small for an inner rectangle, it stays darker all over.
        canvas.fillRect(0, 0, w, h, darker(colour));
        canvas.fillRect(border, border, w - border, h - border, colour);
    }
    // Comes after the shapes because text colours only pixels that already have paint; the open
    // middle of a frame therefore gets no ink.
    canvas.text(label, colour);
    return canvas;
}

// ---------------------------------------------------------------- the writer

class Writer {
public:
    Writer(const Description& d, const fs::path& out) : _d(d), _out(out) {}

    // The order matters. Described items are registered first, so they win over the ones that
    // nodes would create under the same path, and emplace keeps the first of two equal paths.
    WriteReport run() {
        for (const Picture& p : _d.pictures) addPicture(p.path, p.width, p.height, p.options, p.where);
        for (const Skeleton& s : _d.skeletons) _skeletons.emplace(s.path, s);
        for (const Particle& p : _d.particles) _particles.emplace(p.path, p);
        // Collected for all layouts before the first is written, so a nested node may name a
        // layout that comes later in the description.
        for (const Layout& layout : _d.layouts) _layoutPaths.insert(layout.path);
        // Adds pictures, skeletons and particles to the maps as it goes, which is why the loops
        // over those maps follow.
        for (const Layout& layout : _d.layouts) writeLayout(layout);
        for (const auto& [path, skeleton] : _skeletons) writeSkeleton(skeleton);
        for (const auto& [path, particle] : _particles) writeParticle(particle);
        for (const ShapeList& list : _d.shapeLists) writeShapes(list);
        // Must follow the layouts and the particles, since both can still add pictures: nodes
        // their images, particles their shared spark.
        writePictures();
        _report.sounds = writeSounds(_out);
        return _report;
    }

private:
    // ---- pictures
    void addPicture(const std::string& path, int w, int h, const Options& options, const std::string& where) {
        if (_pictures.count(path)) return;  // the first description of a file wins
        Picture p;
        p.path = path;
        p.width = w;
        p.height = h;
        p.options = options;
        p.where = where;
        _pictures.emplace(path, p);
        // A clickable picture also gets a pressed twin beside it: "a/ok.png" adds "a/ok_click.png"
        // of the same size.
        if (options.has("click")) {
            const fs::path file(path);
            Options pressed = options;
            // Without this the twin would ask for a twin of its own and the call would never end.
            pressed.all().erase("click");
            const Rgb c = colourFor(options, stem(path), where);
            // The twin's colour is derived from the final colour of the normal picture, given or
            // hashed, and goes back into the options as text: c86432 becomes 783c1e.
            pressed.set("colour", {hex(darker(c))});
            pressed.set("label", {stem(path) + "_click"});
            addPicture((file.parent_path() / (file.stem().string() + "_click" + file.extension().string())).string(),
                       w, h, pressed, where);
        }
    }
    static std::string hex(Rgb c) {
        // Room for six digits and the closing zero. The form matches what parseColour reads.
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", c.r, c.g, c.b);
        return buffer;
    }
    // Painting writes text with FreeType, one face at a time; PNG encoding, nearly all the time the
    // pack takes, runs on a few threads, each file on its own.
    void writePictures() {
        // Canvases are all painted and kept in memory before encoding starts. The map is walked in
        // path order, so the report lists pictures in that order too.
        std::vector<std::pair<std::string, Canvas>> painted;
        for (const auto& [path, p] : _pictures) {
            const Rgb colour = colourFor(p.options, stem(p.path), p.where);
            painted.emplace_back(path, paintPicture(p.width, p.height, colour, p.options.text("shape", "rect"),
                                                    p.options.text("label", stem(p.path))));
            _report.pictures.push_back(path);
        }
        // Each worker takes the next index by raising this counter in one step, so no picture is
        // encoded twice and a thread that finishes early simply takes more work.
        std::atomic<size_t> next{0};
        // One slot for each picture: a slot is written only by the thread that took that index, so
        // the list needs no lock.
        std::vector<std::string> errors(painted.size());
        auto work = [&] {
            for (size_t i; (i = next++) < painted.size();) {
                // An exception that left a thread's function would end the whole program, so its
                // message is stored and thrown again after the join.
                try {
                    writeFile(_out / painted[i].first, painted[i].second.png());
                } catch (const std::exception& e) {
                    errors[i] = e.what();
                }
            }
        };
        std::vector<std::thread> threads;
        // The thread count may be reported as 0 when it is unknown; the clamp turns that into 1
        // and caps large machines at 4.
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        // Starts at 1 because the calling thread does a share of the work itself. With a count of
        // 1 no thread is created.
        for (unsigned t = 1; t < count; ++t) threads.emplace_back(work);
        work();
        for (std::thread& t : threads) t.join();
        // Reports the first failure in path order, so the message does not depend on which thread
        // failed first.
        for (const std::string& error : errors)
            if (!error.empty()) throw std::runtime_error(error);
    }

    // ---- layouts
    struct LayoutState {
        // Borrowed from the description for the time writeLayout runs.
        const Layout* layout;
        std::string folder;  // "game/p064_popup/": where the layout's own pictures go
        // Raised by one for each node. A new state is made for each layout, so tags are unique
        // only within one layout.
        int nextActionTag = 1000;
        std::map<std::string, int> actionTags;  // first node of a name
    };

    void writeLayout(const Layout& layout) {
        LayoutState state{&layout, "game/" + stem(layout.path) + "/", 1000, {}};
        std::string children;
        // Must run before timelineJson: nodeJson fills the table of action tags in which the
        // timeline looks up its nodes.
        for (const Node& node : layout.nodes) children += (children.empty() ? "" : ",\n") + nodeJson(node, state, 3);
        // The size of a layout that gives none is 1363 x 768.
        const float w = layout.options.number("size", 0, 1363), h = layout.options.number("size", 1, 768);
        std::string json = "{ \"Content\": { \"Content\": {\n  \"ObjectData\": { \"ctype\": \"LayerObjectData\", \"Name\": " +
                           jsonString(stem(layout.path)) + ", \"Size\": {\"X\": " + num(w) + ", \"Y\": " + num(h) +
                           "},\n    \"Children\": [\n" + children + " ] }";
        // Joins in beside ObjectData, inside the inner Content object; the three braces added next
        // close both Content objects and the root.
        json += timelineJson(layout, state);
        json += " } } }\n";
        writeFile(_out / layout.path, json);
        _report.layouts.push_back(layout.path);
    }

    std::string timelineJson(const Layout& layout, const LayoutState& state) {
        // A layout without animations gets neither the Animation nor the AnimationList member.
        if (layout.animations.empty()) return "";
        int duration = 0;
        std::string timelines, list;
        for (const TimelineAnimation& a : layout.animations) {
            // The timeline is as long as the latest end of its ranges: ranges 0 to 30 and 31 to 90
            // give 90.
            duration = std::max(duration, a.end);
            list += std::string(list.empty() ? "" : ", ") + "{\"Name\": " + jsonString(a.name) +
                    ", \"StartIndex\": " + std::to_string(a.start) + ", \"EndIndex\": " + std::to_string(a.end) + "}";
            for (const auto& key : a.keys) {
                // Keys name a node, but the file refers to it by number. With several nodes of one
                // name, the key applies to the first.
                auto tag = state.actionTags.find(key.node);
                if (tag == state.actionTags.end())
                    throw DescriptionError(layout.where + ": animation " + a.name + " keys an unknown node " + key.node);
                static const std::map<std::string, std::string> properties = {
                    {"alpha", "Alpha"}, {"scale", "Scale"}, {"move", "Position"}, {"visible", "VisibleForFrame"}};
                auto property = properties.find(key.property);
                if (property == properties.end())
                    throw DescriptionError(layout.where + ": key property is alpha, scale, move or visible");
                std::string frames;
                for (const auto& [index, v] : key.frames) {
                    std::string f = "{\"FrameIndex\": " + std::to_string(index) + ", \"Tween\": true";
                    if (v.empty()) throw DescriptionError(layout.where + ": a key frame without a value");
                    // Alpha takes one number and visible a true or false made from it. Scale and
                    // move take a pair, and a single value serves for both axes: 1.2 alone gives X
                    // 1.2 and Y 1.2.
                    if (key.property == "alpha") f += ", \"Value\": " + num(v[0]);
                    else if (key.property == "visible") f += std::string(", \"Value\": ") + (v[0] != 0 ? "true" : "false");
                    else f += ", \"X\": " + num(v[0]) + ", \"Y\": " + num(v.size() > 1 ? v[1] : v[0]);
                    frames += (frames.empty() ? "" : ", ") + f + "}";
                }
                timelines += std::string(timelines.empty() ? "" : ",\n    ") + "{\"ActionTag\": " +
                             std::to_string(tag->second) + ", \"Property\": " + jsonString(property->second) +
                             ", \"Frames\": [" + frames + "]}";
            }
        }
        // Begins with a comma because it is appended straight after another member.
        return ",\n  \"Animation\": { \"Duration\": " + std::to_string(duration) + ", \"Speed\": 1.0, \"Timelines\": [\n    " +
               timelines + " ] },\n  \"AnimationList\": [" + list + "]";
    }

    // Begins with a comma, like fileData, so it can only follow a member that is already written.
    static std::string pair(const char* member, const char* x, const char* y, float a, float b) {
        return std::string(", \"") + member + "\": {\"" + x + "\": " + num(a) + ", \"" + y + "\": " + num(b) + "}";
    }
    static std::string fileData(const char* member, const std::string& path) {
        return std::string(", \"") + member + "\": {\"Type\": \"Normal\", \"Path\": " + jsonString(path) + "}";
    }

    // Returns one node with its whole subtree, calling itself for the children. Along the way it
    // hands out action tags and registers the pictures, skeletons and particles that the node
    // needs. The depth affects only the indentation.
    std::string nodeJson(const Node& n, LayoutState& state, int depth) {
        static const std::map<std::string, std::string> ctypes = {
            {"layer", "PanelObjectData"},     {"node", "SingleNodeObjectData"}, {"sprite", "SpriteObjectData"},
            {"button", "ButtonObjectData"},   {"image", "ImageViewObjectData"}, {"label", "TextObjectData"},
            {"skeleton", "HVSpineObjectData"}, {"particle", "ParticleObjectData"}, {"nested", "ProjectNodeObjectData"},
            {"scroll", "ScrollViewObjectData"},
        };
        auto ctype = ctypes.find(n.kind);
        if (ctype == ctypes.end()) throw DescriptionError(n.where + ": unknown node kind \"" + n.kind + "\"");
        const Options& o = n.options;
        // Taken before the children are visited, so a parent is numbered ahead of them: the first
        // node gets 1000 and its first child 1001.
        const int actionTag = state.nextActionTag++;
        // Does nothing if the name is already there, so the first node of a name stays the one
        // that animations reach.
        state.actionTags.emplace(n.name, actionTag);
        const bool isLayer = n.kind == "layer" || n.kind == "node" || n.kind == "scroll";
        // Markers ("node") have no size unless given one; pictures default to 100 x 100.
        const float defaultSize = n.kind == "node" ? 0.0f : 100.0f;
        const float w = o.number("size", 0, defaultSize), h = o.number("size", 1, defaultSize);
        // Containers are placed by their lower left corner and other nodes by their centre, unless
        // an anchor is given.
        const float anchorDefault = isLayer ? 0.0f : 0.5f;

        std::string j = std::string(depth * 2, ' ') + "{ \"ctype\": " + jsonString(ctype->second) + ", \"Name\": " + jsonString(n.name) +
                        ", \"ActionTag\": " + std::to_string(actionTag);
        // Written without quotes, as alpha is further down, so the description has to give a
        // number here.
        if (o.has("tag")) j += ", \"Tag\": " + o.text("tag");
        j += pair("Position", "X", "Y", o.number("at", 0, 0), o.number("at", 1, 0));
        j += pair("AnchorPoint", "ScaleX", "ScaleY", o.number("anchor", 0, anchorDefault), o.number("anchor", 1, anchorDefault));
        // Only the first argument is read and it is used for both axes.
        if (o.has("scale")) j += pair("Scale", "ScaleX", "ScaleY", o.number("scale", 0, 1), o.number("scale", 0, 1));
        if (o.has("rotation")) {
            // The same angle on both skew axes turns the node without slanting it.
            const std::string r = num(o.number("rotation", 0, 0));
            j += ", \"RotationSkewX\": " + r + ", \"RotationSkewY\": " + r;
        }
        if (o.has("hidden")) j += ", \"VisibleForFrame\": false";
        if (o.has("alpha")) j += ", \"Alpha\": " + o.text("alpha");
        if (o.has("user")) j += ", \"UserData\": " + jsonString(o.text("user"));
        if (o.has("callback")) j += ", \"CallBackName\": " + jsonString(o.text("callback"));
        if (o.has("flipx")) j += ", \"FlipX\": true";

        // A node that names no image gets one of its own in the layout's folder, such as
        // "game/p064_popup/ok.png" for a node named ok. Naming an image lets several nodes share
        // one file.
        const std::string image = o.text("image", state.folder + n.name + ".png");
        if (isLayer) {
            j += pair("Size", "X", "Y", w, h);
            // A scroll list drags its children along one axis (horizontal unless vertical), cut
            // to its own rectangle with clip.
            if (n.kind == "scroll") {
                j += std::string(", \"ScrollDirectionType\": ") + (o.has("vertical") ? "\"Vertical\"" : "\"Horizontal\"");
                if (o.has("clip")) j += ", \"ClipAble\": true";
            }
            // A container is usually just a group, so it gets a background picture only when a
            // colour or an image is given.
            if (o.has("colour") || o.has("image")) {
                addPicture(image, static_cast<int>(w), static_cast<int>(h), pictureOptions(o, n.name), n.where);
                j += fileData("FileData", image);
            }
        } else if (n.kind == "sprite" || n.kind == "image" || n.kind == "button") {
            // If the path is already registered, the earlier picture stays, with its size and
            // label. This node then only refers to it.
            addPicture(image, static_cast<int>(w), static_cast<int>(h), pictureOptions(o, n.name), n.where);
            j += fileData(n.kind == "button" ? "NormalFileData" : "FileData", image);
            // A sprite's size serves for painting its picture but is not written to the layout.
            if (n.kind != "sprite") j += pair("Size", "X", "Y", w, h);
        } else if (n.kind == "label") {
            const Rgb ink = o.has("colour") ? parseColour(o.text("colour"), n.where) : Rgb{40, 40, 40};
            // A label without a height is 40 high, not the 100 that other nodes get, so the height
            // is read again here with its own default. The text falls back to the node's name.
            j += ", \"LabelText\": " + jsonString(o.text("text", n.name)) + ", \"FontSize\": " + o.text("font", "24") +
                 ", \"IsCustomSize\": true" + pair("Size", "X", "Y", w, o.number("size", 1, 40)) +
                 ", \"HorizontalAlignmentType\": \"HT_Center\", \"VerticalAlignmentType\": \"VT_Center\"" +
                 ", \"CColor\": {\"R\": " + std::to_string(ink.r) + ", \"G\": " + std::to_string(ink.g) +
                 ", \"B\": " + std::to_string(ink.b) + "}";
        } else if (n.kind == "skeleton") {
            const std::string base = skeletonFor(n, state);
            j += fileData("JsonFile", base + ".json");
            if (o.has("skin")) j += ", \"Skin\": " + jsonString(o.text("skin"));
            if (o.has("animation")) j += ", \"Animation\": " + jsonString(o.text("animation")) + ", \"Loop\": true";
            j += ", \"AutoPlay\": true";
        } else if (n.kind == "particle") {
            const std::string file = o.text("particle");
            if (file.empty()) throw DescriptionError(n.where + ": a particle node names its file with particle PATH");
            // A particle that is not described is registered with empty options, and run writes it
            // after the layouts with a colour hashed from its file name.
            if (!_particles.count(file)) _particles.emplace(file, Particle{file, Options{}, n.where});
            j += fileData("FileData", file) + ", \"BlendFunc\": {\"Src\": 770, \"Dst\": 1}";
        } else if (n.kind == "nested") {
            const std::string file = o.text("file");
            // Checked here so that a mistyped path stops the run with the node's position in the
            // message.
            if (!_layoutPaths.count(file)) throw DescriptionError(n.where + ": nested layout " + file + " is not described");
            j += fileData("FileData", file);
        }
        if (!n.children.empty()) {
            j += ",\n" + std::string(depth * 2 + 2, ' ') + "\"Children\": [\n";
            // Children use the same state, so their tags go on from the parent's and their names
            // can be keyed by the same timeline.
            for (size_t i = 0; i < n.children.size(); ++i)
                j += (i ? ",\n" : "") + nodeJson(n.children[i], state, depth + 2);
            j += " ]";
        }
        return j + " }";
    }

    // Passes on only what affects painting, so a node's position, scale and the like do not reach
    // the picture. The label is always set, since the picture would otherwise fall back to its
    // file name instead of the node's name.
    static Options pictureOptions(const Options& node, const std::string& name) {
        Options p;
        for (const char* key : {"colour", "shape", "click"})
            if (node.has(key)) p.set(key, node.args(key));
        p.set("label", {node.text("label", name)});
        return p;
    }

    // The skeleton base name of a skeleton node: its "skeleton PATH", or one made for it from its
    // own skeleton options under game/skeleton/<layout>/<name>.
    std::string skeletonFor(const Node& n, const LayoutState& state) {
        const Options& o = n.options;
        // A node that refers to a skeleton by path needs it to be described; such a skeleton is
        // never made up from the node's options.
        if (o.has("skeleton")) {
            const std::string base = o.text("skeleton");
            if (!_skeletons.count(base)) throw DescriptionError(n.where + ": skeleton " + base + " is not described");
            return base;
        }
        const std::string base = "game/skeleton/" + stem(state.layout->path) + "/" + n.name;
        // Two nodes of one name in the same layout share the skeleton made for the first, and the
        // options of the second are not used.
        if (!_skeletons.count(base)) {
            Skeleton s;
            s.path = base;
            s.label = n.name;
            s.where = n.where;
            // The options that writeSkeleton reads. A new option there has to be added here as
            // well, or it will have no effect on skeletons described within a node.
            for (const char* key : {"size", "colour", "bones", "slots", "slotsize", "skins", "anims", "events", "attachments"})
                if (o.has(key)) s.options.set(key, o.args(key));
            _skeletons.emplace(base, s);
        }
        return base;
    }

    // ---- skeletons
    void writeSkeleton(const Skeleton& s) {
        const Options& o = s.options;
        // This size is used for the body picture, its skin variants and the attachment in the
        // JSON, so picture and geometry agree.
        const int w = static_cast<int>(o.number("size", 0, 160)), h = static_cast<int>(o.number("size", 1, 160));
        const int sw = static_cast<int>(o.number("slotsize", 0, 100)), sh = static_cast<int>(o.number("slotsize", 1, 100));
        const Rgb colour = colourFor(o, s.label, s.where);
        const std::vector<std::string> bones = o.list("bones"), slots = o.list("slots"), skins = o.list("skins");

        // The page: the body, one body per skin, one region per extra slot, side by side.
        struct Region {
            std::string name;
            Canvas canvas;
        };
        std::vector<Region> regions;
        regions.push_back({"body", paintPicture(w, h, colour, "rect", s.label)});
        // The hash takes in the skin's name, so each skin is drawn in a colour chosen apart from
        // the body's.
        for (size_t i = 0; i < skins.size(); ++i)
            regions.push_back({"body_" + skins[i], paintPicture(w, h, colourOf(s.label + "/" + skins[i]), "rect",
                                                                s.label + " " + skins[i])});
        for (const std::string& slot : slots) regions.push_back({slot, paintPicture(sw, sh, colourOf(slot), "rect", slot)});
        for (const std::string& entry : o.list("attachments")) {
            // An entry without a colon yields the whole text as both slot and name here. It is
            // rejected further down, before a file is written.
            const std::string slot = entry.substr(0, entry.find(':')), name = entry.substr(entry.find(':') + 1);
            const bool onBody = slot == "body";
            regions.push_back({name, paintPicture(onBody ? w : sw, onBody ? h : sh, colourOf(name), "rect", name)});
        }
        int pageW = 0, pageH = 0;
        // Two transparent columns after each region keep linear filtering from mixing in its
        // neighbour. A body 160 wide and one slot of 100 make a page 162 + 102 = 264 wide.
        for (const Region& r : regions) pageW += r.canvas.width() + 2, pageH = std::max(pageH, r.canvas.height());
        Canvas page(pageW, pageH);
        const std::string pageName = stem(s.path) + ".png";
        std::string atlas = "\n" + pageName + "\nsize: " + std::to_string(pageW) + "," + std::to_string(pageH) +
                            "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
        int x = 0;
        for (const Region& r : regions) {
            page.blit(r.canvas, x, 0);
            const std::string size = std::to_string(r.canvas.width()) + ", " + std::to_string(r.canvas.height());
            atlas += r.name + "\n  rotate: false\n  xy: " + std::to_string(x) + ", 0\n  size: " + size + "\n  orig: " +
                     size + "\n  offset: 0, 0\n  index: -1\n";
            // Advances by the same step as the width sum above, so the last region still fits the
            // page and the atlas positions match the copied pixels.
            x += r.canvas.width() + 2;
        }

        std::string json = "{\n\"skeleton\": { \"hash\": " + jsonString(stem(s.path)) + ", \"spine\": \"3.4.02\", \"width\": " +
                           std::to_string(w) + ", \"height\": " + std::to_string(h) + ", \"images\": \"\" },\n";
        json += "\"bones\": [\n  { \"name\": \"root\" },\n  { \"name\": \"body\", \"parent\": \"root\" }";
        for (size_t i = 0; i < bones.size(); ++i) {
            // Spread over an ellipse inside the body, so every bone is on the picture.
            const double a = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(bones.size());
            json += ",\n  { \"name\": " + jsonString(bones[i]) + ", \"parent\": \"body\", \"x\": " +
                    num(static_cast<float>(std::cos(a) * w / 3)) + ", \"y\": " + num(static_cast<float>(std::sin(a) * h / 3)) + " }";
        }
        json += "\n],\n\"slots\": [\n  { \"name\": \"body\", \"bone\": \"body\", \"attachment\": \"body\" }";
        for (const std::string& slot : slots)
            json += ",\n  { \"name\": " + jsonString(slot) + ", \"bone\": \"body\", \"attachment\": " + jsonString(slot) + " }";
        // The default skin: each slot's own attachment, then the extra ones ("attachments SLOT:NAME"),
        // which take the place and size of the slot's own.
        std::map<std::string, std::string> geometry = {
            {"body", "\"width\": " + std::to_string(w) + ", \"height\": " + std::to_string(h)}};
        for (size_t i = 0; i < slots.size(); ++i) {
            // Extra slots sit in a row above the body.
            const float sx = (static_cast<float>(i) - (static_cast<float>(slots.size()) - 1) / 2) * (sw + 6);
            // Half of each height plus 4 leaves a small gap above the body: 80 + 50 + 4 = 134 for
            // the default sizes.
            geometry[slots[i]] = "\"x\": " + num(sx) + ", \"y\": " + num(h / 2.0f + sh / 2.0f + 4) + ", \"width\": " +
                                 std::to_string(sw) + ", \"height\": " + std::to_string(sh);
        }
        // Keeps the body first and the slots in their described order; walking the maps instead
        // would sort them by name.
        std::vector<std::string> slotOrder = {"body"};
        slotOrder.insert(slotOrder.end(), slots.begin(), slots.end());
        std::map<std::string, std::vector<std::string>> attachments;
        for (const std::string& slot : slotOrder) attachments[slot].push_back(slot);
        for (const std::string& entry : o.list("attachments")) {
            const size_t colon = entry.find(':');
            const std::string slot = entry.substr(0, colon);
            // The geometry table holds exactly the body and the extra slots by now, so it also
            // tells whether the slot exists.
            if (colon == std::string::npos || !geometry.count(slot))
                throw DescriptionError(s.where + ": attachments are written SLOT:NAME with a slot of the skeleton");
            attachments[slot].push_back(entry.substr(colon + 1));
        }
        json += "\n],\n\"skins\": {\n  \"default\": {";
        for (size_t i = 0; i < slotOrder.size(); ++i) {
            const std::string& slot = slotOrder[i];
            json += std::string(i ? "," : "") + "\n    " + jsonString(slot) + ": { ";
            // Attachments of one slot share its geometry, so swapping one for another changes the
            // picture but not its place.
            for (size_t k = 0; k < attachments[slot].size(); ++k)
                json += std::string(k ? ", " : "") + jsonString(attachments[slot][k]) + ": { " + geometry[slot] + " }";
            json += " }";
        }
        json += "\n  }";
        // A skin replaces the body's attachment under the same name and points it at the region
        // "body_" plus the skin, so this name must match the one given to the region above.
        for (const std::string& skin : skins)
            json += ",\n  " + jsonString(skin) + ": { \"body\": { \"body\": { \"path\": " + jsonString("body_" + skin) +
                    ", \"width\": " + std::to_string(w) + ", \"height\": " + std::to_string(h) + " } } }";
        json += "\n},\n";

        // Animations "name:seconds[:event@time...]": the body sways and breathes over the duration.
        std::set<std::string> events;
        // A set, so an event that is both listed and used in an animation is declared once.
        for (const std::string& e : o.list("events")) events.insert(e);
        std::string animations;
        int index = 0;
        for (const std::string& entry : o.list("anims")) {
            std::vector<std::string> parts;
            std::stringstream in(entry);
            for (std::string p; std::getline(in, p, ':');) parts.push_back(p);
            if (parts.size() < 2) throw DescriptionError(s.where + ": animations are written NAME:SECONDS[:EVENT@TIME]");
            const float d = std::stof(parts[1]);
            // The swing changes side and size with the position in the list: -6, 12, -18, 6, -12,
            // 18, then again from the start. Neighbouring animations can thus be told apart on
            // screen.
            const float angle = (index % 2 ? 6.0f : -6.0f) * static_cast<float>(1 + index % 3);
            // The pose at the end equals the one at the start, so the animation can loop without a
            // jump; the peak is at half the length.
            std::string a = "  " + jsonString(parts[0]) + ": {\n    \"bones\": { \"body\": {\n      \"rotate\": [ { \"time\": 0, \"angle\": 0 }, { \"time\": " +
                            num(d / 2) + ", \"angle\": " + num(angle) + " }, { \"time\": " + num(d) +
                            ", \"angle\": 0 } ],\n      \"scale\": [ { \"time\": 0, \"x\": 1, \"y\": 1 }, { \"time\": " + num(d / 2) +
                            ", \"x\": 1.06, \"y\": 0.94 }, { \"time\": " + num(d) + ", \"x\": 1, \"y\": 1 } ] } }";
            std::string keyed;
            for (size_t p = 2; p < parts.size(); ++p) {
                const size_t atSign = parts[p].find('@');
                if (atSign == std::string::npos) throw DescriptionError(s.where + ": an event is written NAME@TIME");
                const std::string name = parts[p].substr(0, atSign);
                // Events met in animations are added to the declared ones, so the description need
                // not list them separately.
                events.insert(name);
                keyed += std::string(keyed.empty() ? "" : ", ") + "{ \"time\": " + num(std::stof(parts[p].substr(atSign + 1))) +
                         ", \"name\": " + jsonString(name) + " }";
            }
            if (!keyed.empty()) a += ",\n    \"events\": [ " + keyed + " ]";
            animations += (animations.empty() ? "" : ",\n") + a + "\n  }";
            ++index;
        }
        // Built after the animations because they may add events. The Spine format wants an event
        // declared here before an animation can use it.
        std::string eventJson;
        for (const std::string& e : events) eventJson += (eventJson.empty() ? "" : ", ") + jsonString(e) + ": {}";
        json += "\"events\": { " + eventJson + " },\n\"animations\": {\n" + animations + "\n}\n}\n";

        writeFile(_out / (s.path + ".json"), json);
        writeFile(_out / (s.path + ".atlas"), atlas);
        // The page goes into the same folder as the atlas, which names it by file name alone.
        writeFile(_out / fs::path(s.path).parent_path() / pageName, page.png());
        _report.skeletons.push_back(s.path);
    }

    // ---- particles
    static std::string plistEntry(const std::string& key, const std::string& value) {
        // The type is read from the value's first character: "-60.0" becomes a real, "40" an
        // integer and "placeholder_spark.png" a string. Numbers therefore need a decimal point to
        // be written as real.
        const bool isText = !value.empty() && !std::isdigit(static_cast<unsigned char>(value[0])) && value[0] != '-';
        const bool isInteger = !isText && value.find('.') == std::string::npos;
        const char* type = isText ? "string" : isInteger ? "integer" : "real";
        return "\t<key>" + key + "</key>\n\t<" + type + ">" + xmlText(value) + "</" + type + ">\n";
    }
    void writeParticle(const Particle& p) {
        static const char* kSpark = "particles/placeholder_spark.png";
        // Particles share one white spark, registered by the first of them. A picture described
        // under that path is kept instead.
        if (!_pictures.count(kSpark)) {
            Options spark;
            spark.set("shape", {"ellipse"});
            spark.set("colour", {"ffffff"});
            // An empty label is set on purpose: with none, the file name would be written across
            // the spark.
            spark.set("label", {""});
            addPicture(kSpark, 24, 24, spark, p.where);
        }
        const Rgb c = colourFor(p.options, stem(p.path), p.where);
        const bool continuous = p.options.has("continuous");
        // Adds ".0" to whole numbers so that plistEntry writes a real: a full channel gives "1.0",
        // not the integer 1.
        auto f = [](float v) { return num(v).find('.') == std::string::npos ? num(v) + ".0" : num(v); };
        // A burst sends out 80 a second for 0.4 s, so about 32 sparks, and a continuous one has at
        // most 30 alive at 30 a second and a life of up to 1 s; both stay below the limit of 40.
        // Start and finish colours are equal, so a spark fades only through its alpha.
        std::map<std::string, std::string> entries = {
            {"angle", "90.0"}, {"angleVariance", "180.0"}, {"blendFuncDestination", "1"}, {"blendFuncSource", "770"},
            {"duration", continuous ? "-1.0" : "0.4"}, {"emissionRate", continuous ? "30.0" : "80.0"},
            {"emitterType", "0"}, {"finishColorAlpha", "0.0"}, {"finishColorBlue", f(c.b / 255.0f)},
            {"finishColorGreen", f(c.g / 255.0f)}, {"finishColorRed", f(c.r / 255.0f)}, {"finishParticleSize", "6.0"},
            {"gravityx", "0.0"}, {"gravityy", "-60.0"}, {"maxParticles", "40"},
            {"particleLifespan", "0.8"}, {"particleLifespanVariance", "0.2"}, {"sourcePositionVariancex", "20.0"},
            {"sourcePositionVariancey", "20.0"}, {"sourcePositionx", "0.0"}, {"sourcePositiony", "0.0"},
            {"speed", "120.0"}, {"speedVariance", "40.0"}, {"startColorAlpha", "1.0"}, {"startColorBlue", f(c.b / 255.0f)},
            {"startColorGreen", f(c.g / 255.0f)}, {"startColorRed", f(c.r / 255.0f)}, {"startParticleSize", "18.0"},
            {"startParticleSizeVariance", "6.0"}, {"textureFileName", "placeholder_spark.png"},
        };
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n";
        for (const auto& [key, value] : entries) xml += plistEntry(key, value);
        xml += "</dict>\n</plist>\n";
        writeFile(_out / p.path, xml);
        _report.particles.push_back(p.path);
    }

    // ---- shape lists
    void writeShapes(const ShapeList& list) {
        // Uses 32 when the list gives no ratio.
        const std::string ptm = num(list.options.number("ptm", 0, 32));
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n"
                          "  <key>bodies</key>\n  <dict>\n";
        for (const auto& body : list.bodies) {
            const Options& o = body.options;
            auto point = [](float x, float y) { return "<string>{" + num(x) + "," + num(y) + "}</string>"; };
            // The members that start a fixture. Density, friction and restitution come from the
            // body's options, so its circles and polygons share them.
            auto common = [&](const char* type) {
                return "          <key>density</key><real>" + num(o.number("density", 0, 1)) +
                       "</real>\n          <key>friction</key><real>" + num(o.number("friction", 0, 0.5f)) +
                       "</real>\n          <key>restitution</key><real>" + num(o.number("restitution", 0, 0.2f)) +
                       "</real>\n          <key>filter_categoryBits</key><integer>1</integer>\n"
                       "          <key>filter_groupIndex</key><integer>0</integer>\n"
                       "          <key>filter_maskBits</key><integer>65535</integer>\n"
                       "          <key>isSensor</key><false/>\n          <key>userdataCbValue</key><string></string>\n"
                       "          <key>fixture_type</key><string>" +
                       type + "</string>\n";
            };
            xml += "    <key>" + xmlText(body.name) + "</key>\n    <dict>\n      <key>anchorpoint</key>" +
                   point(o.number("anchor", 0, 0.5f), o.number("anchor", 1, 0.5f)) + "\n      <key>fixtures</key>\n      <array>\n";
            // Circles are written at once as fixtures of their own, while polygons are gathered
            // into a single fixture after the loop. A polygon, a circle and a polygon thus give
            // the circle first, then one fixture with two polygons.
            std::string polygons;
            for (const auto& fixture : body.fixtures) {
                if (fixture.type == "circle") {
                    if (fixture.values.size() != 3) throw DescriptionError(list.where + ": circle X Y RADIUS");
                    xml += "        <dict>\n" + common("CIRCLE") + "          <key>circle</key>\n          <dict>\n"
                           "            <key>radius</key><real>" + num(fixture.values[2]) +
                           "</real>\n            <key>position</key>" + point(fixture.values[0], fixture.values[1]) +
                           "\n          </dict>\n        </dict>\n";
                    continue;
                }
                // The values are X,Y pairs, so 6 to 16 of them and an even count make 3 to 8
                // points.
                if (fixture.values.size() < 6 || fixture.values.size() > 16 || fixture.values.size() % 2)
                    throw DescriptionError(list.where + ": a polygon has 3 to 8 points X,Y");
                polygons += "            <array>";
                for (size_t i = 0; i < fixture.values.size(); i += 2) polygons += point(fixture.values[i], fixture.values[i + 1]);
                polygons += "</array>\n";
            }
            // A body made only of circles gets no empty polygon fixture.
            if (!polygons.empty())
                xml += "        <dict>\n" + common("POLYGON") + "          <key>polygons</key>\n          <array>\n" +
                       polygons + "          </array>\n        </dict>\n";
            xml += "      </array>\n    </dict>\n";
        }
        xml += "  </dict>\n  <key>metadata</key>\n  <dict>\n    <key>format</key><integer>1</integer>\n"
               "    <key>ptm_ratio</key><real>" + ptm + "</real>\n  </dict>\n</dict>\n</plist>\n";
        writeFile(_out / list.path, xml);
        _report.shapeLists.push_back(list.path);
    }

    // Held by reference, so the description must outlive the writer; writePack uses the writer
    // within a single call.
    const Description& _d;
    fs::path _out;
    WriteReport _report;
    // Keyed by path, so a file is written once however many nodes use it, and in the same order on
    // each run.
    std::map<std::string, Picture> _pictures;
    std::map<std::string, Skeleton> _skeletons;
    std::map<std::string, Particle> _particles;
    // Complete before the first layout is written; nested nodes are checked against it.
    std::set<std::string> _layoutPaths;
};

}  // namespace

WriteReport writePack(const Description& description, const std::string& outputFolder) {
    return Writer(description, outputFolder).run();
}

}  // namespace pack
