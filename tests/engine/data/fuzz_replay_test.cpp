// Runs the fuzz targets without libFuzzer: every seed file, then a fixed, seeded set of
// mutations of them, so the sanitizer builds catch out-of-bounds reads in the readers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "fuzz/FuzzTargets.h"
#include "support/LogCapture.h"

namespace {

using Target = std::function<int(const uint8_t*, size_t)>;

// Every file of a folder under the test data folder (only those of one extension, when given).
// Sorted by name: a folder's listing order differs between machines, and the seeds' order decides
// the mutations, so a failure on one machine replays the same on another.
std::vector<std::string> seedsIn(const std::string& folder, const std::string& extension = "") {
    // Paths are collected first and read only after sorting, so the listing order never reaches
    // the seeds.
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(CLINIC_TEST_DATA_DIR "/" + folder))
        if (extension.empty() || entry.path().extension() == extension) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> seeds;
    for (const auto& path : paths)
        seeds.push_back(engine::FileUtils::getInstance()->getStringFromFile(path.string()));
    return seeds;
}

// Seed files by their path under the test data folder.
std::vector<std::string> seedFiles(const std::vector<std::string>& paths) {
    // The order given by the caller is kept, and like the sorted order above it decides which
    // mutations come out.
    std::vector<std::string> seeds;
    for (const auto& path : paths)
        seeds.push_back(engine::FileUtils::getInstance()->getStringFromFile(CLINIC_TEST_DATA_DIR "/" + path));
    return seeds;
}

// The engine's temporary folder for one test: a folder of its own (on a memory file system when
// there is one, as some targets write and sync a file per input), removed at the end with
// everything the targets wrote into it.
class ScratchFolder {
public:
    // The test's name and the process id together keep apart the folders of different tests and of
    // test processes running at the same time.
    explicit ScratchFolder(const std::string& name) {
        // The name is appended directly, so the base has to end in a slash.
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : ::testing::TempDir();
        _dir = base + name + std::to_string(::getpid()) + "/";
        engine::FileUtils::getInstance()->setTemporaryPath(_dir);
    }
    ~ScratchFolder() { std::filesystem::remove_all(_dir); }
    // A copy would remove the same folder a second time, and while the other object still needs
    // it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    std::string _dir;
};

// Makes damaged variants of an input from a seeded generator. The same seed and the same sequence
// of calls give the same variants, so adding a case or an extra draw changes every input that
// follows.
class Mutator {
public:
    Mutator(uint32_t seed, std::vector<std::string> tokens) : _rng(seed), _tokens(std::move(tokens)) {}

    // Returns a changed copy and leaves the input and corpus alone. The token list and the corpus
    // must each hold at least one entry, because pick returns 0 for an empty range and that
    // element is then read. The result can equal the input, for instance when an edit needs a byte
    // and the string is empty.
    std::string mutate(const std::string& input, const std::vector<std::string>& corpus) {
        std::string s = input;
        // The draw is 0, 1 or 2, and halving it gives 0, 0 or 1, so two variants in three get one
        // edit and the third gets two.
        for (int ops = 1 + static_cast<int>(pick(3) / 2); ops > 0; --ops) {
            // Nine equally likely draws, of which 7 and 8 share one body, so the syntax-keeping
            // edit comes up twice as often as each of the others.
            switch (pick(9)) {
                case 0:
                    // Flips a single bit, so '0' can become '1' or 'p' but the length stays the
                    // same.
                    if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << pick(8));
                    break;
                case 1:
                    if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256));
                    break;
                // The range includes the position after the last byte, so a token can also be
                // appended, and an empty string can grow again.
                case 2: s.insert(pick(s.size() + 1), _tokens[pick(_tokens.size())]); break;
                case 3:
                    // Removes 1 to 16 bytes; erase stops at the end of the string when fewer
                    // remain.
                    if (!s.empty()) s.erase(pick(s.size()), 1 + pick(16));
                    break;
                case 4:
                    if (!s.empty()) {
                        size_t at = pick(s.size());
                        // Copies 1 to 32 bytes, fewer near the end, and puts them back at another
                        // position, which repeats keys, tags or brackets. The copy is taken before
                        // the insert shifts the bytes.
                        std::string chunk = s.substr(at, 1 + pick(32));
                        s.insert(pick(s.size() + 1), chunk);
                    }
                    break;
                // The new size is at most the old one, so this only cuts the tail off and never
                // pads with zero bytes.
                case 5: s.resize(pick(s.size() + 1)); break;
                case 6: {
                    const std::string& other = corpus[pick(corpus.size())];
                    // Joins a head of this string to a tail of a corpus entry. Both cuts may fall
                    // at either end, so the result ranges from empty to both texts in full.
                    s = s.substr(0, pick(s.size() + 1)) + other.substr(pick(other.size() + 1));
                    break;
                }
                case 7:
                case 8: {
                    // Letters for letters and digits for digits: mostly keeps the syntax valid, so
                    // the deeper paths of the readers see changed values.
                    if (s.empty()) break;
                    size_t at = pick(s.size());
                    unsigned char c = static_cast<unsigned char>(s[at]);
                    // A byte outside these three ranges, such as a quote or a bracket, is left as
                    // it is, and the edit then changes nothing.
                    if (c >= '0' && c <= '9') s[at] = static_cast<char>('0' + pick(10));
                    else if (c >= 'a' && c <= 'z') s[at] = static_cast<char>('a' + pick(26));
                    else if (c >= 'A' && c <= 'Z') s[at] = static_cast<char>('A' + pick(26));
                    break;
                }
            }
        }
        return s;
    }

private:
    // Returns a value from 0 to n - 1, or 0 when n is 0, which avoids a division by zero. An empty
    // range draws nothing from the generator.
    size_t pick(size_t n) { return n == 0 ? 0 : static_cast<size_t>(_rng() % n); }

    // Carries on from one call to the next, so a variant depends on all the calls before it and
    // cannot be rebuilt alone from its base text.
    std::mt19937 _rng;
    std::vector<std::string> _tokens;
};

// Feeds the target every seed unchanged, then the given number of mutations. The target's return
// value is ignored, so a run fails only when the target crashes, throws or reports a failure
// itself. The seed list must not be empty, since its size is used as a divisor.
void replay(const Target& target, std::vector<std::string> seeds, const std::vector<std::string>& tokens,
            int mutations) {
    testing_support::LogCapture quiet;  // malformed inputs log; keep the output readable
    for (const auto& s : seeds) target(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    // Each call builds a new generator from the same number, so a test gets the same inputs
    // whether it runs alone or after others.
    Mutator mutator(20240501u, tokens);
    // The pool starts as the seeds and grows with mutants, while the seeds themselves stay
    // unchanged for the whole run.
    std::vector<std::string> pool = seeds;
    for (int i = 0; i < mutations; ++i) {
        // Odd turns take a seed and even turns take a pool entry, each list walked in order: pool
        // 0, seed 0, pool 1, seed 1 and so on. Half of the inputs thus stay close to well-formed
        // text however far the pool has drifted.
        const std::string& base = i % 2 ? seeds[static_cast<size_t>(i / 2) % seeds.size()]
                                        : pool[static_cast<size_t>(i / 2) % pool.size()];
        // The seeds are passed as the corpus, so a splice takes its tail from an original text and
        // not from a mutant.
        std::string input = mutator.mutate(base, seeds);
        // Copied into an exact-size buffer, so reading one byte past the input is caught.
        std::vector<uint8_t> bytes(input.begin(), input.end());
        // For an empty input the vector may hand over a null pointer with size 0, which every
        // target must accept.
        target(bytes.data(), bytes.size());
        // Every eighth input is kept until the pool holds 256. Eight divides only even turns, so
        // each kept mutant was itself made from a pool entry and changes build up. With nine seeds
        // and 2000 mutations, 250 inputs are offered and 247 fit. The input is moved away and the
        // push may reallocate the pool, so neither input nor base may be used after this line.
        if (i % 8 == 0 && pool.size() < 256) pool.push_back(std::move(input));  // mutate mutants too
    }
}

// Fragments shared by the tests of XML-based formats; those needing more words extend a copy. The
// zero byte is built with a count because a plain literal would end at it and give an empty token.
const std::vector<std::string> kXmlTokens = {
    "<", ">", "</", "/>", "<dict>", "</dict>", "<key>", "</key>", "<array>", "</array>", "<string>",
    "</string>", "<integer>", "<real>", "<data>", "</data>", "<true/>", "<date>", "&amp;", "&#", "&#x", "&#0;",
    ";", "<![CDATA[", "]]>", "<!--", "-->", "=\"", "\"", "'", "<entry key=\"", " value=\"", "<userdefault>",
    "</userdefault>", "<?xml", "?>", "<plist>", "{", "}", ",", "=", std::string(1, '\0'), "\xff",
};

}  // namespace

TEST(FuzzReplay, JsonReader) {
    std::vector<std::string> seeds = seedsIn("data/json");
    // Adds an empty input, 64 arrays that are opened and never closed, and an object whose keys
    // repeat or differ only in case.
    seeds.insert(seeds.end(), {"", "[]", "{\"a\":{\"b\":[1,2.5e3,-0,\"\\u00e9\"]}}", std::string(64, '['),
                               "{\"x\":1,\"X\":2,\"x\":true}"});
    // The tokens include each half of a surrogate pair on its own, 1e999, which is too large for a
    // double, and a 20-digit integer beyond the signed 64-bit range.
    replay(clinic_fuzz::fuzzJson, seeds,
           {"{", "}", "[", "]", "\"", ":", ",", "\\", "\\u", "\\ud83d", "\\udc00", "true", "false", "null", "-",
            "1e999", "0.5", "12345678901234567890", "\xEF\xBB\xBF", "\"Name\":", std::string(1, '\0'), "\xff"},
           10000);
}

TEST(FuzzReplay, PropertyListReader) {
    std::vector<std::string> seeds = seedsIn("data/plist");
    // Covers an empty input, a list without content, and a dictionary that stands without the
    // enclosing plist element.
    seeds.insert(seeds.end(), {"", "<plist/>", "<dict><key>a</key><data>AAEC/w==</data></dict>"});
    replay(clinic_fuzz::fuzzPlist, seeds, kXmlTokens, 6000);
}

TEST(FuzzReplay, UserDefaultFile) {
    ScratchFolder scratch("fuzz_replay_");  // the first input goes through the store's file
    std::vector<std::string> seeds = seedsIn("data/userdefault");
    // One entry has a key but no value and the next a value but no key, so both incomplete forms
    // are present before any mutation.
    seeds.insert(seeds.end(), {"", "<userdefault/>", "<userdefault><entry key=\"k\"/><entry value=\"v\"/></userdefault>"});
    replay(clinic_fuzz::fuzzUserDefault, seeds, kXmlTokens, 6000);
    // The store is reached through getInstance and outlasts this test, so its path is changed
    // here, before the scratch folder is removed at the end of the scope.
    engine::UserDefault::getInstance()->setFilePath("");
}

TEST(FuzzReplay, XmlTableFile) {
    ScratchFolder scratch("fuzz_replay_xml_");
    std::vector<std::string> seeds;
    // The tables of all three folders form one seed list, so a splice can join tables of different
    // kinds.
    for (const char* folder : {"foundation/xml", "foundation/messages/configXml", "foundation/settings/configXml"}) {
        std::vector<std::string> more = seedsIn(folder);
        seeds.insert(seeds.end(), more.begin(), more.end());
    }
    // A table without rows, then rows with an empty key, with a value beside an empty key, and
    // with no attributes at all.
    seeds.insert(seeds.end(), {"<XML_TABLE/>", "<XML_TABLE><R K=\"\"/><R K=\"\" V=\"x\"/><R/></XML_TABLE>"});
    std::vector<std::string> tokens = kXmlTokens;
    // The reference &#x4E2D; and the three raw bytes at the end are the same character, once
    // escaped and once as UTF-8.
    tokens.insert(tokens.end(), {"<XML_TABLE>", "</XML_TABLE>", "<Row Key=\"", " Text=\"", " Key=\"a\"", "&lt;",
                                 "&#x4E2D;", "&#10;", "\xE4\xB8\xAD"});
    replay(clinic_fuzz::fuzzXmlTable, seeds, tokens, 5000);
}

TEST(FuzzReplay, SkeletonAtlasText) {
    std::vector<std::string> seeds = seedFiles({"skeleton/patient.atlas"});
    // The last seed holds two pages parted by an empty line. Its first region gives xy and size
    // separately and its second gives one bounds entry, so both notations are mutated.
    seeds.insert(seeds.end(), {"", "\np.png\na\n  xy: 0, 0\n  size: 4, 4\n",
                               "\np.png\nsize: 8,8\na\n  rotate: 90\n  xy: 1, 2\n  size: 3, 4\n  split: 1, 1, 1, 1\n"
                               "  pad: 0, 0, 0, 0\n  index: 2\n\nq.png\nb\n  bounds: 0, 0, 2, 2\n"});
    // 2147483647 is the largest 32-bit signed integer and 99999999999 lies beyond it, while 1e9 is
    // a number that an integer parser may stop reading at the letter.
    replay(clinic_fuzz::fuzzAtlas, seeds,
           {"\n", "\n\n", ":", ",", " ", "  ", "\r\n", "\t", "page.png\n", "size: ", "format: ", "Alpha", "RGB565",
            "filter: ", "MipMapLinearLinear", "repeat: ", "xy", "rotate: ", "true", "90", "270", "xy: ", "orig: ",
            "offset: ", "index: ", "split: ", "pad: ", "-", "0", "-1", "2147483647", "99999999999", "1e9",
            std::string(1, '\0'), "\xff"},
           5000);
}

TEST(FuzzReplay, SkeletonJsonReader) {
    std::vector<std::string> seeds = seedFiles({"skeleton/patient.json"});
    // The mesh has three vertices, as its six uvs show, but 15 vertex numbers: five each for the
    // bone count, bone index, x, y and weight. The animation swaps the slot to the bounding box at
    // time 0 and still deforms the mesh at 0.5, so the deformed attachment is not the one shown.
    seeds.insert(seeds.end(),
                 {"{}", "{\"bones\":[{\"name\":\"root\"}],\"slots\":[{\"name\":\"s\",\"bone\":\"root\","
                  "\"attachment\":\"a\"}],\"skins\":{\"default\":{\"s\":{\"a\":{\"type\":\"mesh\","
                  "\"uvs\":[0,0,1,0,1,1],\"triangles\":[0,1,2],\"vertices\":[1,0,0,0,1,1,0,10,0,1,1,0,10,10,1],"
                  "\"hull\":3},\"box\":{\"type\":\"boundingbox\",\"vertexCount\":2,\"vertices\":[0,0,5,5]}}}},"
                  "\"animations\":{\"x\":{\"slots\":{\"s\":{\"attachment\":[{\"time\":0,\"name\":\"box\"}]}},"
                  "\"deform\":{\"default\":{\"s\":{\"a\":[{\"time\":0.5,\"offset\":1,\"vertices\":[2,2]}]}}}}}}"});
    // Several tokens are two spellings of one section, such as ffd and deform or drawOrder and
    // draworder, so either can land in a file that uses the other.
    replay(clinic_fuzz::fuzzSkeletonJson, seeds,
           {"{", "}", "[", "]", "\"", ":", ",", "-1", "0", "1", "0.5", "65536", "1e30", "-1e30", "null", "true",
            "\"name\":", "\"parent\":\"root\"", "\"bone\":\"body\"", "\"attachment\":", "\"type\":\"mesh\"",
            "\"type\":\"linkedmesh\"", "\"type\":\"boundingbox\"", "\"type\":\"skinnedmesh\"", "\"vertices\":",
            "\"triangles\":", "\"uvs\":", "\"hull\":", "\"edges\":", "\"vertexCount\":", "\"path\":",
            "\"skin\":\"default\"", "\"time\":", "\"curve\":", "\"stepped\"", "\"offset\":", "\"offsets\":",
            "\"slot\":", "\"color\":\"ff00ff80\"", "\"angle\":", "\"x\":", "\"rotate\":", "\"translate\":",
            "\"scale\":", "\"shear\":", "\"ffd\":", "\"deform\":", "\"drawOrder\":", "\"draworder\":",
            "\"events\":", "\"ik\":", "\"transform\":", "\"path\":", "\"blend\":\"screen\"",
            std::string(1, '\0'), "\xff"},
           8000);
}

TEST(FuzzReplay, BitmapFontText) {
    std::vector<std::string> seeds = seedFiles({"scene/font.fnt"});
    // The last seed uses page id 2 with no pages 0 and 1, the highest Unicode code point, 1114111,
    // and a glyph on the last pixel of a 4 by 4 texture.
    seeds.insert(seeds.end(), {"", "common lineHeight=1\npage id=0 file=\"p.png\"\nchar id=65 width=1 height=1\n",
                               "info face=\"a b\" size=-3\ncommon scaleW=4 scaleH=4\npage id=2 file=x.png\n"
                               "char id=1114111 x=3 y=3 width=1 height=1 page=2\nkerning first=1 second=1 amount=9999\n"});
    // The numbers sit on limits: 255 and 256 around one byte, 1114112 just past the last code
    // point, and the ends of the 32-bit and 64-bit signed ranges.
    replay(clinic_fuzz::fuzzBitmapFont, seeds,
           {"\n", "\r\n", " ", "\t", "=", "\"", "info ", "common ", "page ", "char ", "chars count=", "kerning ",
            "id=", "x=", "y=", "width=", "height=", "xoffset=", "yoffset=", "xadvance=", "page=", "file=",
            "lineHeight=", "base=", "scaleW=", "scaleH=", "first=", "second=", "amount=", "-", "0", "-1", "255",
            "256", "1114112", "2147483647", "-2147483648", "9223372036854775807", std::string(1, '\0'), "\xff"},
           6000);
}

TEST(FuzzReplay, TileMapXml) {
    ScratchFolder scratch("fuzz_replay_tmx_");
    // The folder also holds fonts and particle files, so only the maps are taken.
    std::vector<std::string> seeds = seedsIn("scene", ".tmx");
    // The first map has one external and one inline tileset. Gid 5 is the first tile of the inline
    // one, and 3221225473 is tile 1 with the two highest bits set, which mark flips in this
    // format. The second map has an opacity outside 0 to 1 and a single empty cell.
    seeds.insert(seeds.end(),
                 {"<map width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" "
                  "source=\"tiles.tsx\"/><tileset firstgid=\"5\" tilewidth=\"4\" tileheight=\"4\"><image "
                  "source=\"tiles.png\"/></tileset><layer><data><tile gid=\"5\"/><tile gid=\"3221225473\"/></data>"
                  "</layer></map>",
                  "<map orientation=\"hexagonal\" width=\"1\" height=\"1\" tilewidth=\"1\" tileheight=\"1\"><layer "
                  "visible=\"0\" opacity=\"7\" offsetx=\"-3\"><data encoding=\"csv\">0</data></layer></map>",
                  // A picture wider than an int can count columns of.
                  "<map width=\"1\" height=\"1\" tilewidth=\"1\" tileheight=\"1\"><tileset tilewidth=\"1\" "
                  "tileheight=\"1\"><image source=\"tiles.png\" width=\"2147483647\"/></tileset><layer><data "
                  "encoding=\"csv\">1</data></layer></map>"});
    // 2147483647 and 4294967295 are the largest signed and unsigned 32-bit values, placed where
    // sizes, gids and spacings are read.
    replay(clinic_fuzz::fuzzTmx, seeds,
           {"<", ">", "</", "/>", "\"", "=\"", "<map ", "</map>", "<tileset ", "</tileset>", "<image ", "<layer ",
            "</layer>", "<data>", "<data encoding=\"csv\">", "<data encoding=\"base64\">",
            " compression=\"zlib\"", " compression=\"gzip\"", "</data>", "<tile gid=\"", "<tileoffset ", "<chunk>",
            " width=\"", " height=\"", " tilewidth=\"", " tileheight=\"", " firstgid=\"", " spacing=\"",
            " margin=\"", " source=\"tiles.tsx\"", " source=\"tiles.png\"", " infinite=\"1\"", ",", "0", "-1",
            "4096", "4097", "16777216", "2147483647", "4294967295", "eJ", "H4sI", "AAAA", "=", "&#", std::string(1, '\0'),
            "\xff"},
           5000);
}

TEST(FuzzReplay, ParticlePropertyList) {
    std::vector<std::string> seeds = seedFiles(
        {"scene/burst.plist", "scene/fountain.plist", "scene/embedded_gzip.plist", "scene/embedded_zlib.plist"});
    // The first list combines a huge emission rate with a negative radius.
    seeds.insert(seeds.end(), {"<plist><dict><key>maxParticles</key><integer>16383</integer><key>emissionRate</key>"
                               "<real>1e30</real><key>particleLifespan</key><real>1</real><key>emitterType</key>"
                               "<integer>1</integer><key>minRadius</key><real>-1</real></dict></plist>",
                               // Whole-number settings beyond int.
                               "<plist><dict><key>maxParticles</key><integer>1</integer><key>emitterType</key>"
                               "<real>1e30</real><key>blendFuncSource</key><real>3e9</real><key>positionType</key>"
                               "<real>-3e9</real></dict></plist>"});
    // A copy, since the shared list is constant and other tests use it as it stands.
    std::vector<std::string> tokens = kXmlTokens;
    tokens.insert(tokens.end(), {"<key>maxParticles</key>", "<key>emitterType</key>", "<key>duration</key>",
                                 "<key>emissionRate</key>", "<key>textureImageData</key>", "<real>", "</real>",
                                 "</integer>", "-1", "0", "1", "16383", "16384", "1e38", "-1e38", "nan", "inf",
                                 "H4sI", "eJ", "iVBORw0KGgo"});
    replay(clinic_fuzz::fuzzParticlePlist, seeds, tokens, 3000);
}

TEST(FuzzReplay, PhysicsShapeList) {
    ScratchFolder scratch("fuzz_replay_shapes_");
    std::vector<std::string> seeds = seedsIn("foundation/physics");
    // The first three corners lie almost on a line, as the third is only 0.0001 above the edge
    // between the other two. The far corner (9, 9) then makes the outline turn the other way at
    // the third point, so the polygon is not convex.
    const std::string fixture =
        "<dict><key>density</key><real>1</real><key>friction</key><real>0</real><key>restitution</key><real>0</real>"
        "<key>filter_categoryBits</key><integer>1</integer><key>filter_maskBits</key><integer>65535</integer>"
        "<key>filter_groupIndex</key><integer>0</integer><key>isSensor</key><false/><key>userdataCbValue</key>"
        "<string></string><key>fixture_type</key><string>POLYGON</string><key>polygons</key><array><array>"
        "<string>{0,0}</string><string>{0.1,0}</string><string>{0.05,0.0001}</string><string>{9,9}</string>"
        "</array></array></dict>";
    // One body holds the same fixture twice, and the second list has valid metadata but no bodies.
    seeds.insert(seeds.end(),
                 {"<plist><dict><key>metadata</key><dict><key>format</key><integer>1</integer><key>ptm_ratio</key>"
                  "<real>1</real></dict><key>bodies</key><dict><key>a</key><dict><key>anchorpoint</key><string>{0,0}"
                  "</string><key>fixtures</key><array>" + fixture + fixture + "</array></dict></dict></dict></plist>",
                  "<plist><dict><key>metadata</key><dict><key>format</key><integer>1</integer><key>ptm_ratio</key>"
                  "<real>32</real></dict><key>bodies</key><dict/></dict></plist>"});
    std::vector<std::string> tokens = kXmlTokens;
    tokens.insert(tokens.end(), {"<string>{0,0}</string>", "<string>{1e4,0}</string>", "<string>{0,-1e-3}</string>",
                                 "<array>", "</array>", "<real>", "</real>", "<integer>", "</integer>",
                                 "<string>CIRCLE</string>", "<string>POLYGON</string>", "<key>radius</key>",
                                 "<key>position</key>", "<key>polygons</key>", "<key>circle</key>", "<dict>",
                                 "{", "}", ",", "-", "0", "1e38", "1e-38", "nan", "inf", "-1", "65536", "0.0001"});
    replay(clinic_fuzz::fuzzShapeList, seeds, tokens, 4000);
    // The loader is shared through getInstance and outlasts this test, so it is reset once the
    // last input has gone through.
    PhysicsLoader::getInstance()->reset();
}

TEST(FuzzReplay, LayoutFile) {
    ScratchFolder scratch("fuzz_replay_layout_");
    std::vector<std::string> seeds = seedFiles({"layout/render_new.json", "layout/render_old.json",
                                                "layout/new_nodes.json", "layout/old_widgets.json",
                                                "layout/nested_outer.json"});
    // Besides the real layouts come an empty input, an empty object, and both kinds of root with
    // nothing inside.
    seeds.insert(seeds.end(), {"", "{}", "{\"widgetTree\":{}}", "{\"Content\":{\"Content\":{}}}"});
    // The tokens mix the key names of both layout styles, such as ctype and Children with
    // classname and children, so one file can end up holding parts of each. 2147483648 is one more
    // than a 32-bit signed integer can hold.
    replay(clinic_fuzz::fuzzLayout, seeds,
           {"{", "}", "[", "]", "\"", ":", ",", "\"ctype\":", "\"SpriteObjectData\"", "\"ButtonObjectData\"",
            "\"TextObjectData\"", "\"ProjectNodeObjectData\"", "\"ParticleObjectData\"", "\"children\":[",
            "\"Children\":[", "\"widgetTree\":", "\"classname\":", "\"Sprite\"", "\"Panel\"", "\"Label\"",
            "\"ScrollView\"", "\"FileData\":{\"Path\":\"layout.json\"}", "\"Tag\":", "\"ActionTag\":",
            "\"Animation\":", "\"Timelines\":[", "\"Frames\":[", "\"Duration\":", "-1", "0", "1e9",
            "2147483648", "true", "null"},
           2000);
}
