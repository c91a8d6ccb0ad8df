#pragma once
// The bodies of the fuzz targets for the readers of outside files. Each libFuzzer entry
// point in this folder calls one of them; the replay test in tests/engine/data runs them over the
// seed files and seeded mutations, so the sanitizer builds exercise them without libFuzzer.
// Every target aborts when the reader breaks one of its own promises.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Json.h"
#include "engine/data/PropertyList.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/renderer/Image.h"
#include "engine/scene/Base64Inflate.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/TMXXMLParser.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/MeshAttachment.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/Skin.h"
#include "foundation/PhysicsLoader.h"
#include "foundation/XmlTable.h"
#include "toolkit/QXLayerJson.h"

namespace clinic_fuzz {

inline void check(bool condition) {
    if (!condition) std::abort();
}

// Parses, then walks every node: child counts match the links, object members have names, every
// string is terminated, and the getters stay inside the tree.
inline int fuzzJson(const uint8_t* data, size_t size) {
    using namespace engine;
    JsonPtr doc(Json_createWithLength(reinterpret_cast<const char*>(data), size));
    if (!doc) {
        check(std::strlen(Json_getError()) > 0);
        return 0;
    }
    std::vector<const Json*> pending{doc.get()};
    while (!pending.empty()) {
        const Json* node = pending.back();
        pending.pop_back();
        int count = 0;
        for (const Json* c = node->child; c; c = c->next) {
            ++count;
            check(node->type == JsonType::Object ? c->name != nullptr : c->name == nullptr);
            if (c->name) (void)std::strlen(c->name);
            check((c->type == JsonType::String) == (c->valueString != nullptr));
            if (c->valueString) (void)std::strlen(c->valueString);
            pending.push_back(c);
        }
        check(count == node->size);
        check(jsonGetItemAt(node, node->size) == nullptr);
        if (node->size > 0) check(jsonGetItemAt(node, node->size - 1) != nullptr);
        (void)Json_getString(node, "name", "");
        (void)Json_getInt(node, "x", 0);
        (void)Json_getFloat(node, "scaleX", 1.0f);
        (void)jsonGetBool(node, "visible", true);
    }
    return 0;
}

// Parses as any plist; a dict is written back and read again, and the second writing must equal
// the first (writing what was read is stable).
inline int fuzzPlist(const uint8_t* data, size_t size) {
    using namespace engine;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    Value root = PropertyList::valueFromString(text, &ok);
    check(ok == !root.isNull());
    if (root.getType() == Value::Type::MAP) {
        std::string first = PropertyList::toXml(root.asValueMap());
        std::string second = PropertyList::toXml(PropertyList::valueMapFromString(first));
        check(first == second);
    }
    for (const Value& item : root.asValueVector()) {
        (void)PointFromString(item.asString());
        (void)RectFromString(item.asString());
    }
    return 0;
}

inline std::string fuzzFolder() {
    static const std::string folder = [] {
        std::string f = engine::FileUtils::getInstance()->getTemporaryPath() + "fuzz-userdefault-" +
                        std::to_string(::getpid()) + "/";
        engine::FileUtils::getInstance()->createDirectory(f);
        return f;
    }();
    return folder;
}

// Loads the bytes as the store's text, reads and writes through it, and checks that the text the
// store writes reads back to the same store. The first input of a process takes the way through
// the file (written, read, flushed, read again), so that path stays covered; the others stay in
// memory, where the fuzzer runs at the parser's speed.
inline int fuzzUserDefault(const uint8_t* data, size_t size) {
    using namespace engine;
    static bool throughFile = true;
    auto* files = FileUtils::getInstance();
    const std::string path = fuzzFolder() + "UserDefault.xml";
    UserDefault* store = UserDefault::getInstance();
    store->setFilePath(path);
    if (throughFile) {
        check(files->writeDataToFile(std::vector<uint8_t>(data, data + size), path));
    } else {
        store->loadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    // Writes the store and reads it back; returns the text it then holds.
    auto roundTrip = [&] {
        if (!throughFile) {
            std::string text = store->toText();
            store->loadFromText(text);
            return text;
        }
        check(store->flush());
        store->reload();
        return store->toText();
    };
    (void)store->getIntegerForKey("heartNum", 7);
    (void)store->getBoolForKey("isFirstPlay", true);
    (void)store->getFloatForKey("volume", 0.5f);
    (void)store->getDoubleForKey("volume", 0.5);
    (void)store->getStringForKey("gotGifts", "0");
    const std::string value = "a&<\"'>\n\r\t\x01 end ";
    store->setStringForKey("fuzz key", value);
    const std::string written = roundTrip();
    check(store->getStringForKey("fuzz key") == value);
    store->deleteValueForKey("fuzz key");
    store->setStringForKey("fuzz key", value);
    check(roundTrip() == written);
    throughFile = false;
    return 0;
}

// Reads the bytes as a table file: every row is found under its key, carries that key as one of
// its values, and answers every conversion. The first input of a process is read from a file in
// the temporary folder, the others from memory.
inline int fuzzXmlTable(const uint8_t* data, size_t size) {
    using namespace engine;
    static bool throughFile = true;
    XmlTable table;
    if (throughFile) {
        auto* files = FileUtils::getInstance();
        std::string path = files->getTemporaryPath() + "fuzz-xmltable-" + std::to_string(::getpid()) + ".xml";
        check(files->writeDataToFile(std::vector<uint8_t>(data, data + size), path));
        table.parse(path);
        throughFile = false;
    } else {
        table.parseText(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    for (const auto& [key, row] : table.queryAttributes()) {
        check(!row.empty());
        check(table.queryAttribute(key) == &row);
        bool keyIsAValue = false;
        for (const auto& [name, value] : row) {
            keyIsAValue = keyIsAValue || value == key;
            check(row.convertToString(name) == value);
            (void)row.convertToInt(name);
            (void)row.convertToFloat(name);
            (void)row.convertToBool(name);
        }
        check(keyIsAValue);
    }
    return 0;
}

// Page pictures for the atlas targets: a fake handle for every page, counted so that every
// texture handed out is seen handed back.
class FuzzTextureLoader : public engine::skeleton::AtlasTextureLoader {
public:
    engine::skeleton::AtlasTexture load(const engine::skeleton::AtlasPage&, const std::string&) override {
        ++loaded;
        return {&_handle, 64, 64};
    }
    void unload(const engine::skeleton::AtlasPage& page) override {
        check(page.texture == &_handle);
        ++unloaded;
    }
    int loaded = 0;
    int unloaded = 0;

private:
    int _handle = 0;
};

// Reads atlas text: every region sits on one of the atlas's pages and is found by its name, and
// the atlas hands back every texture it was given, whether the read succeeded or not.
inline int fuzzAtlas(const uint8_t* data, size_t size) {
    using namespace engine::skeleton;
    FuzzTextureLoader loader;
    {
        std::unique_ptr<Atlas> atlas =
            Atlas::createFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", &loader);
        if (atlas) {
            check(atlas->getPageCount() > 0);
            for (int i = 0; i < atlas->getRegionCount(); ++i) {
                const AtlasRegion& region = atlas->getRegion(i);
                bool onPage = false;
                for (int p = 0; p < atlas->getPageCount(); ++p) onPage = onPage || region.page == &atlas->getPage(p);
                check(onPage);
                const AtlasRegion* found = atlas->findRegion(region.name);
                check(found != nullptr && found->name == region.name);
                check(region.packedWidth() == (region.rotate ? region.height : region.width));
                float u, v;
                region.imageToPage(0.5f, 0.5f, u, v);
            }
        }
    }
    check(loader.unloaded == loader.loaded);
    return 0;
}

// The atlas the skeleton target reads against: one page, with the regions the seed skeletons
// name (patient.json and the inline seeds of the replay test).
inline const engine::skeleton::Atlas& fuzzSkeletonAtlas() {
    static FuzzTextureLoader loader;
    static const std::unique_ptr<engine::skeleton::Atlas> atlas = [] {
        std::string text = "\npage.png\nsize: 256,256\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
        int x = 0;
        for (const char* name : {"body", "head", "head02", "tail", "belly", "belly02", "a"}) {
            text += std::string(name) + "\n  rotate: " + (x % 64 ? "true" : "false") + "\n  xy: " + std::to_string(x) +
                    ", 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n";
            x += 32;
        }
        return engine::skeleton::Atlas::createFromText(text, "", &loader);
    }();
    check(atlas != nullptr);
    return *atlas;
}

// Every vertex attachment's arrays agree with each other and with the skeleton: what drawing
// and posing index into is inside the data.
inline void checkVertexAttachment(const engine::skeleton::SkeletonData& data,
                                  const engine::skeleton::VertexAttachment& a) {
    const int length = a.getWorldVerticesLength();
    check(length >= 0 && length % 2 == 0);
    if (!a.isWeighted()) {
        check(a.getVertices().size() == static_cast<size_t>(length));
        return;
    }
    const std::vector<int>& bones = a.getBones();
    size_t influences = 0;
    int vertices = 0;
    for (size_t i = 0; i < bones.size(); ++vertices) {
        const int n = bones[i++];
        check(n >= 0 && static_cast<size_t>(n) <= bones.size() - i);
        for (int k = 0; k < n; ++k, ++i) check(bones[i] >= 0 && bones[i] < data.getBoneCount());
        influences += static_cast<size_t>(n);
    }
    check(vertices * 2 == length);
    check(a.getVertices().size() == influences * 3);
}

// Reads skeleton JSON against the fixed atlas. A refused text says why; accepted data keeps
// its promises (indices, parents, mesh arrays), then is posed in every skin at the start, the
// middle and the end of every animation.
inline int fuzzSkeletonJson(const uint8_t* data, size_t size) {
    using namespace engine::skeleton;
    SkeletonJson reader(fuzzSkeletonAtlas());
    std::unique_ptr<SkeletonData> skeletonData =
        reader.readSkeletonData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!skeletonData) {
        check(!reader.getError().empty());
        return 0;
    }
    check(reader.getError().empty());
    const SkeletonData& sd = *skeletonData;
    for (int i = 0; i < sd.getBoneCount(); ++i) {
        const BoneData* bone = sd.getBone(i);
        check(bone->index == i);
        check(!bone->parent || (bone->parent->index < sd.getBoneCount() && sd.getBone(bone->parent->index) == bone->parent));
        check(sd.findBone(bone->name) != nullptr);
    }
    for (int i = 0; i < sd.getSlotCount(); ++i) {
        const SlotData* slot = sd.getSlot(i);
        check(slot->index == i && slot->bone != nullptr);
        check(sd.getBone(slot->bone->index) == slot->bone);
    }
    for (int s = 0; s < sd.getSkinCount(); ++s) {
        const Skin* skin = sd.getSkin(s);
        check(skin->getSlotCount() <= sd.getSlotCount());
        for (int slot = 0; slot < skin->getSlotCount(); ++slot) {
            for (const Skin::Entry& e : skin->getEntries(slot)) {
                check(e.slotIndex == slot && e.attachment != nullptr);
                if (e.attachment->getType() == AttachmentType::Region) continue;
                const auto& vertexAttachment = static_cast<const VertexAttachment&>(*e.attachment);
                checkVertexAttachment(sd, vertexAttachment);
                if (e.attachment->getType() != AttachmentType::Mesh) continue;
                const auto& mesh = static_cast<const MeshAttachment&>(*e.attachment);
                const size_t uvs = mesh.getRegionUVs().size();
                check(uvs == static_cast<size_t>(mesh.getWorldVerticesLength()));
                check(mesh.getUVs().empty() || mesh.getUVs().size() == uvs);
                check(mesh.getTriangles().size() % 3 == 0);
                for (uint16_t t : mesh.getTriangles()) check(t < uvs / 2);
                check(mesh.getHullLength() >= 0 && static_cast<size_t>(mesh.getHullLength()) <= uvs);
            }
        }
    }

    Skeleton skeleton(sd);
    std::vector<const Skin*> skins{nullptr};
    for (int s = 0; s < sd.getSkinCount(); ++s) skins.push_back(sd.getSkin(s));
    std::vector<const engine::skeleton::Event*> events;
    for (const Skin* skin : skins) {
        skeleton.setSkin(skin);
        skeleton.setToSetupPose();
        skeleton.updateWorldTransform();
        (void)skeleton.getBounds();
        for (int a = 0; a < sd.getAnimationCount(); ++a) {
            const Animation* animation = sd.getAnimation(a);
            const float d = animation->getDuration();
            float last = -1;
            for (float t : {0.0f, d * 0.5f, d, d * 1.5f}) {
                events.clear();
                animation->apply(skeleton, last, t, true, &events);
                for (const auto* e : events) check(e != nullptr && e->data != nullptr);
                last = t;
            }
            skeleton.updateWorldTransform();
            (void)skeleton.getBounds();
            skeleton.setToSetupPose();
        }
    }
    return 0;
}

// Reads a bitmap-font description: a refused text says why; an accepted one has a page and a
// character, every character sits on a declared page and inside the page size when one is
// given, and every kerning pair is found again by its two letters.
inline int fuzzBitmapFont(const uint8_t* data, size_t size) {
    using namespace engine;
    BitmapFontConfiguration config;
    std::string error;
    if (!config.parse(std::string_view(reinterpret_cast<const char*>(data), size), &error)) {
        check(!error.empty());
        return 0;
    }
    check(!config.pages.empty() && !config.chars.empty());
    check(config.lineHeight >= 0 && config.scaleW >= 0 && config.scaleH >= 0);
    for (const auto& [code, c] : config.chars) {
        check(code <= 0x10FFFF);
        check(c.page >= 0 && static_cast<size_t>(c.page) < config.pages.size() &&
              !config.pages[static_cast<size_t>(c.page)].empty());
        check(c.x >= 0 && c.y >= 0 && c.width >= 0 && c.height >= 0);
        if (config.scaleW > 0) check(int64_t{c.x} + c.width <= config.scaleW);
        if (config.scaleH > 0) check(int64_t{c.y} + c.height <= config.scaleH);
    }
    for (const auto& [key, amount] : config.kerning)
        check(config.getKerning(static_cast<char32_t>(key >> 32), static_cast<char32_t>(key & 0xFFFFFFFFu)) == amount);
    return 0;
}

// The folder the tile-map target resolves names in: the tileset picture "tiles.png" (the reader
// only needs it to exist) and an external tileset "tiles.tsx" that names it.
inline const std::string& fuzzTmxFolder() {
    static const std::string folder = [] {
        auto* files = engine::FileUtils::getInstance();
        std::string f = files->getTemporaryPath() + "fuzz-tmx-" + std::to_string(::getpid()) + "/";
        files->createDirectory(f);
        const std::string png = "\x89PNG\r\n\x1a\n";
        check(files->writeDataToFile(std::vector<uint8_t>(png.begin(), png.end()), f + "tiles.png"));
        const std::string tsx = "<?xml version=\"1.0\"?>\n<tileset name=\"ext\" tilewidth=\"8\" tileheight=\"8\" "
                                "spacing=\"2\" margin=\"1\">\n <tileoffset x=\"1\" y=\"-2\"/>\n <image "
                                "source=\"tiles.png\" width=\"20\" height=\"20\"/>\n</tileset>\n";
        check(files->writeDataToFile(std::vector<uint8_t>(tsx.begin(), tsx.end()), f + "tiles.tsx"));
        return f;
    }();
    return folder;
}

// Reads a TMX map against the fuzz folder: a refused map says why; an accepted one has sizes in
// range, every layer holds exactly its width x height tiles, and every tile of a layer maps to a
// rectangle of finite numbers in the tileset it belongs to.
inline int fuzzTmx(const uint8_t* data, size_t size) {
    using namespace engine;
    TMXMapInfo map;
    if (!map.initWithXML(std::string_view(reinterpret_cast<const char*>(data), size), fuzzTmxFolder())) {
        check(!map.getError().empty());
        return 0;
    }
    check(map.getError().empty());
    check(map.getMapWidth() > 0 && map.getMapHeight() > 0);
    check(map.getTileSize().width > 0 && map.getTileSize().height > 0);
    for (const TMXTilesetInfo& set : map.getTilesets()) {
        check(set.firstGid >= 1 && set.tileSize.width > 0 && set.tileSize.height > 0);
        check(!set.sourceImage.empty() && set.columns() >= 1);
    }
    for (const TMXLayerInfo& layer : map.getLayers()) {
        check(layer.width > 0 && layer.height > 0);
        check(layer.tiles.size() == static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height));
        for (uint32_t gid : layer.tiles) {
            const uint32_t id = gid & kTMXFlippedMask;
            const TMXTilesetInfo* owner = nullptr;  // the set with the largest first GID not above id
            for (const TMXTilesetInfo& set : map.getTilesets())
                if (id != 0 && set.firstGid <= id && (!owner || set.firstGid > owner->firstGid)) owner = &set;
            if (!owner) continue;
            Rect r = owner->rectForGID(gid);
            check(std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && r.size.width > 0 && r.size.height > 0);
        }
    }
    return 0;
}

// Reads a particle property list into a particle system and runs it for two seconds. Drawing and
// the picture need GL, so the target gives the system no picture: it decodes an embedded
// picture's bytes as the system would (base64, then zlib or gzip, then PNG or JPEG) without
// making a texture. The system never holds more particles than its total, nor more than the
// engine allows.
inline int fuzzParticlePlist(const uint8_t* data, size_t size) {
    using namespace engine;
    ValueMap settings = PropertyList::valueMapFromString(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string embedded;
    if (auto it = settings.find("textureImageData"); it != settings.end()) embedded = it->second.asString();
    settings.erase("textureFileName");
    settings.erase("textureImageData");

    auto* system = new ParticleSystem();
    if (system->initWithDictionary(settings)) {
        check(system->getTotalParticles() >= 0 && system->getTotalParticles() <= ParticleSystem::kMaxParticles);
        check(system->getTexture() == nullptr && system->getEmissionRate() >= 0);
        for (int frame = 0; frame < 8; ++frame) {
            system->update(0.25f);
            check(system->getParticleCount() >= 0 && system->getParticleCount() <= system->getTotalParticles());
        }
    }
    system->release();

    if (embedded.empty()) return 0;
    // The inflater keeps to its limit whatever the stream claims.
    std::vector<uint8_t> packed, inflated;
    if (codec::base64Decode(embedded, packed) && codec::looksCompressed(packed.data(), packed.size())) {
        constexpr size_t kLimit = 4u << 20;
        const bool ok = codec::inflate(packed.data(), packed.size(), kLimit, inflated);
        check(ok ? inflated.size() <= kLimit : inflated.empty());
    }
    if (RefPtr<Image> image = ParticleSystem::decodeEmbeddedImage(embedded, "fuzz"))
        check(image->getWidth() > 0 && image->getHeight() > 0 &&
              image->getDataLen() == static_cast<size_t>(image->getWidth()) * image->getHeight() * 4);
    return 0;
}

// Builds a layout of either format from the input, written to a file in a folder of its own
// (layouts are read by name). The folder holds no pictures, so no texture is made and no GL is
// needed; what is built must have a consistent name registry.
inline int fuzzLayout(const uint8_t* data, size_t size) {
    auto* files = engine::FileUtils::getInstance();
    static const std::string path = [files] {
        std::string folder = files->getTemporaryPath() + "fuzz-layout-" + std::to_string(::getpid()) + "/";
        files->createDirectory(folder);
        return folder + "layout.json";
    }();
    check(files->writeDataToFile(std::vector<uint8_t>(data, data + size), path));
    files->purgeCachedEntries();
    if (QXLayerJson* layout = QXLayerJson::create(path)) {
        for (int i = 0; i < layout->getSubNodeCount(); ++i) {
            const char* key = layout->getSubKeyByIndex(i);
            check(key != nullptr && layout->getSubNodeByIndex(i) != nullptr);
            check(layout->getSubNodeIndexByKey(key) <= i);
        }
    }
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}

// Loads the bytes as a shape file. A file is taken whole or not at all: every shape it names is
// found after a load that succeeded and none after one that failed. Every record is one the
// physics library takes (polygons of 3 to 8 corners with an area, circles of a length, densities
// not negative); the shapes become the fixtures of a static ground, and a ball dropped onto them
// runs a second of steps.
inline int fuzzShapeList(const uint8_t* data, size_t size) {
    auto* files = engine::FileUtils::getInstance();
    static const std::string path =
        files->getTemporaryPath() + "fuzz-shapes-" + std::to_string(::getpid()) + ".plist";
    check(files->writeDataToFile(std::vector<uint8_t>(data, data + size), path));
    files->purgeCachedEntries();
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    loader->reset();
    const bool loaded = loader->addShapesWithFile(path);
    const engine::ValueMap root =
        engine::PropertyList::valueMapFromString(std::string_view(reinterpret_cast<const char*>(data), size));
    auto bodies = root.find("bodies");
    if (bodies == root.end()) {
        check(!loaded);
        return 0;
    }
    b2World world(b2Vec2(0, -10));
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    size_t fixtures = 0;
    for (const auto& [name, body] : bodies->second.asValueMap()) {
        const PhysicsLoader::BodyRecord* record = loader->findShape(name);
        check((record != nullptr) == loaded);
        if (!record) continue;
        for (const PhysicsLoader::FixtureRecord& f : record->fixtures) {
            check(f.shape && f.fixture.shape == f.shape.get() && f.fixture.density >= 0);
            if (f.shape->GetType() == b2Shape::e_polygon) {
                const auto& polygon = static_cast<const b2PolygonShape&>(*f.shape);
                check(polygon.m_count >= 3 && polygon.m_count <= b2_maxPolygonVertices);
                check(std::isfinite(polygon.m_centroid.x) && std::isfinite(polygon.m_centroid.y));
            } else {
                check(f.shape->GetType() == b2Shape::e_circle && f.shape->m_radius >= 0);
            }
        }
        loader->addFixturesToBody(ground, name, 1, 0xFFFF, 0);
        fixtures += record->fixtures.size();
        size_t onGround = 0;
        for (b2Fixture* f = ground->GetFixtureList(); f; f = f->GetNext()) ++onGround;
        check(onGround == fixtures);
    }
    b2BodyDef ballDef;
    ballDef.type = b2_dynamicBody;
    ballDef.position.Set(0, 4);
    b2CircleShape ball;
    ball.m_radius = 0.5f;
    world.CreateBody(&ballDef)->CreateFixture(&ball, 1);
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60, 8, 1);
    return 0;
}

}  // namespace clinic_fuzz
