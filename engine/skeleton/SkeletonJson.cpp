/*
 * Turns skeleton JSON, from text or a file, into a SkeletonData, or returns null and leaves a
 * message in _error. Each call builds a Reader, which parses the text and fills the data section
 * by section: header, bones, slots, skins, linked meshes, events, animations. Later sections look
 * up names stored by earlier ones, so that order is fixed. A step that fails records its message
 * and returns false, and the false travels up to read(). Attachments come from the loader.
 * Features that are not handled are logged and read past rather than refused.
 */
#include "engine/skeleton/SkeletonJson.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/MeshAttachment.h"
#include "engine/skeleton/RegionAttachment.h"
#include "engine/skeleton/Skin.h"

namespace engine::skeleton {

namespace {

using JValue = rapidjson::Value;

// Shared by the skeleton-level and the animation-level checks, so both report the same text and
// notSupported() logs it once.
constexpr const char* kConstraints = "IK, transform and path constraints";

// The object test comes first because FindMember asserts on other kinds of value. Thanks to it the
// getters below can be called on an array entry that turns out to be a number or a string: they
// see a missing key and return their fallback.
const JValue* member(const JValue& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Narrowing a double beyond float range is undefined, so the value is clamped first: 1e300 becomes
// FLT_MAX.
float toFloat(const JValue& v) { return static_cast<float>(std::clamp(v.GetDouble(), -double(FLT_MAX), double(FLT_MAX))); }

// Whole numbers may be written as decimals; anything out of int range is refused.
bool toInt(const JValue& v, int& out) {
    // Plain integers take this path, including the lowest int, which the strict lower bound
    // further down would refuse when written as a decimal.
    if (v.IsInt()) {
        out = v.GetInt();
        return true;
    }
    if (!v.IsNumber()) return false;
    double d = v.GetDouble();
    // The bounds are tested before the cast, as converting an out-of-range double to int is
    // undefined. The cast then drops the fraction: 3.0 gives 3, and so does 3.9.
    if (!(d > -2147483648.0 && d < 2147483648.0)) return false;
    out = static_cast<int>(d);
    return true;
}

// A missing key and a value of the wrong type both give the fallback, without an error. Callers
// that must refuse bad input have to test for it themselves, as readColor() and readFloats() do.
float getFloat(const JValue& object, const char* key, float fallback) {
    const JValue* v = member(object, key);
    return v && v->IsNumber() ? toFloat(*v) : fallback;
}

int getInt(const JValue& object, const char* key, int fallback) {
    const JValue* v = member(object, key);
    // Left unset on purpose: it is read only after toInt() has returned true and filled it.
    int out;
    return v && toInt(*v, out) ? out : fallback;
}

bool getBool(const JValue& object, const char* key, bool fallback) {
    const JValue* v = member(object, key);
    return v && v->IsBool() ? v->GetBool() : fallback;
}

std::string getString(const JValue& object, const char* key, const std::string& fallback = {}) {
    const JValue* v = member(object, key);
    // The explicit length keeps any zero character inside a JSON string from cutting it short.
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : fallback;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rrggbbaa" (or "rrggbb", opaque).
bool parseColor(std::string_view hex, Color4F& out) {
    // The length test also makes hex[i + 1] valid below, since both allowed sizes are even.
    if (hex.size() != 8 && hex.size() != 6) return false;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // Two digits make one channel: "ff8000" gives 255/255 = 1, 128/255 = about 0.5 and 0,
        // while the fourth channel keeps its initial 1.
        channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only once every digit has been accepted, so a bad string leaves the caller's colour
    // as it was.
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace

// One read: the document being walked, the data being filled, and the first error.
class SkeletonJson::Reader {
public:
    // The loader and the source name are held by reference, so both must outlive the Reader. The
    // scale multiplies lengths and positions as they are read.
    Reader(AttachmentLoader& loader, float scale, const std::string& source)
        : _loader(loader), _scale(scale), _source(source) {}

    std::unique_ptr<SkeletonData> read(std::string_view json) {
        // Local to this call. The strings kept in the data are copied out of it, so the result
        // does not depend on the document once this returns.
        rapidjson::Document doc;
        // Iterative parsing: no recursion, so deeply nested input cannot exhaust the stack.
        doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
        if (doc.HasParseError()) {
            fail(stringFormat("invalid JSON at offset %zu: %s", doc.GetErrorOffset(),
                              rapidjson::GetParseError_En(doc.GetParseError())));
            return nullptr;
        }
        if (!doc.IsObject()) {
            fail("the document is not an object");
            return nullptr;
        }
        _data = std::make_unique<SkeletonData>();
        // The chain stops at the first step that returns false. Slots need the bones, skins need
        // the slots and the bone count, linked meshes need every skin, and animations look up
        // bones, slots, skins and events, so a step moved ahead of what it needs would report
        // names as not found.
        if (!readHeader(doc) || !readBones(doc) || !readSlots(doc) || !readSkins(doc) || !resolveLinkedMeshes() ||
            !readEvents(doc) || !readAnimations(doc))
            return nullptr;
        // An empty constraint list is common and loses nothing, so it gives no message.
        for (const char* kind : {"ik", "transform", "path"}) {
            const JValue* constraints = member(doc, kind);
            if (constraints && constraints->IsArray() && !constraints->Empty()) notSupported(kConstraints);
        }
        // _data is a member, so it has to be moved out explicitly. That leaves the Reader without
        // data, and it serves one read.
        return std::move(_data);
    }

    const std::string& error() const { return _error; }

private:
    // A linked mesh whose parent is still to be looked up. Its parent may sit in a skin that comes
    // later in the file, so the names are kept until all skins are read.
    struct PendingLink {
        // Not owned: the mesh belongs to the skin it was added to. The entry must go if that
        // attachment is replaced.
        MeshAttachment* mesh;
        std::string skin;  // empty: the default skin
        // The parent is looked up under this same slot.
        int slotIndex;
        std::string parent;
    };

    // Returns false so that a caller can report and leave in one statement. The first message
    // wins, as it is nearest to the cause; callers that want to add context prepend to _error
    // directly, since a second fail() would be dropped.
    bool fail(const std::string& message) {
        if (_error.empty()) _error = message;
        return false;
    }

    // Features this runtime reads past: said once per file.
    void notSupported(const std::string& what) {
        if (std::find(_warned.begin(), _warned.end(), what) != _warned.end()) return;
        _warned.push_back(what);
        ENGINE_LOG("skeleton %s: %s not supported, ignored", _source.c_str(), what.c_str());
    }

    // Stricter than the plain getters: a missing key succeeds and leaves `out` at the caller's
    // default, but a value that is present and malformed fails the whole read.
    bool readColor(const JValue& object, const char* key, Color4F& out) {
        const JValue* v = member(object, key);
        if (!v) return true;
        if (!v->IsString() || !parseColor(std::string_view(v->GetString(), v->GetStringLength()), out))
            return fail(stringFormat("bad colour \"%s\"", key));
        return true;
    }

    bool readHeader(const JValue& doc) {
        const JValue* header = member(doc, "skeleton");
        if (!header) return true;
        if (!header->IsObject()) return fail("\"skeleton\" is not an object");
        _data->_hash = getString(*header, "hash");
        _data->_version = getString(*header, "spine");
        // The size is brought to the same scale as the bones and attachments.
        _data->_width = getFloat(*header, "width", 0) * _scale;
        _data->_height = getFloat(*header, "height", 0) * _scale;
        _data->_imagesPath = getString(*header, "images");
        return true;
    }

    bool readBones(const JValue& doc) {
        const JValue* bones = member(doc, "bones");
        if (!bones) return true;
        if (!bones->IsArray()) return fail("\"bones\" is not an array");
        for (const JValue& b : bones->GetArray()) {
            std::string name = getString(b, "name");
            if (name.empty()) return fail("a bone has no name");
            auto bone = std::make_unique<BoneData>();
            // Taken before the bone is appended, so the index equals its position in the list: the
            // first bone gets 0. Weighted vertices refer to bones by this number.
            bone->index = _data->getBoneCount();
            bone->name = name;
            std::string parent = getString(b, "parent");
            if (!parent.empty()) {
                // Parents come before their children, so a parent not read yet does not exist.
                bone->parent = _data->findBone(parent);
                if (!bone->parent) return fail("parent bone not found: " + parent);
            }
            // Lengths and positions follow the load scale; angles, scale factors and shear have no
            // unit of length and stay as written. With a scale of 0.5, an x of 40 becomes 20 and a
            // rotation of 90 stays 90.
            bone->length = getFloat(b, "length", 0) * _scale;
            bone->x = getFloat(b, "x", 0) * _scale;
            bone->y = getFloat(b, "y", 0) * _scale;
            bone->rotation = getFloat(b, "rotation", 0);
            bone->scaleX = getFloat(b, "scaleX", 1);
            bone->scaleY = getFloat(b, "scaleY", 1);
            bone->shearX = getFloat(b, "shearX", 0);
            bone->shearY = getFloat(b, "shearY", 0);
            // Older flags, both on by default. The mode below can turn them off but does not turn
            // them on again.
            bone->inheritRotation = getBool(b, "inheritRotation", true);
            bone->inheritScale = getBool(b, "inheritScale", true);
            // Later files name the inheritance as one transform mode.
            std::string mode = getString(b, "transform");
            // The reflection part of a mode has no flag of its own, so "noScale" and
            // "noScaleOrReflection" have the same result. An unknown mode is logged and the flags
            // stay as read.
            if (mode == "onlyTranslation") {
                bone->inheritRotation = bone->inheritScale = false;
            } else if (mode == "noRotationOrReflection") {
                bone->inheritRotation = false;
            } else if (mode == "noScale" || mode == "noScaleOrReflection") {
                bone->inheritScale = false;
            } else if (!mode.empty() && mode != "normal") {
                notSupported("bone transform mode " + mode);
            }
            if (!readColor(b, "color", bone->color)) return false;
            // Appended at the end of each round, so the next bone can already name this one as its
            // parent.
            _data->_bones.push_back(std::move(bone));
        }
        return true;
    }

    bool readSlots(const JValue& doc) {
        const JValue* slots = member(doc, "slots");
        if (!slots) return true;
        if (!slots->IsArray()) return fail("\"slots\" is not an array");
        for (const JValue& s : slots->GetArray()) {
            std::string name = getString(s, "name");
            if (name.empty()) return fail("a slot has no name");
            std::string boneName = getString(s, "bone");
            const BoneData* bone = _data->findBone(boneName);
            // Every slot must hang on a bone that exists; unlike a bone's parent, this link is not
            // optional.
            if (!bone) return fail("slot " + name + ": bone not found: " + boneName);
            auto slot = std::make_unique<SlotData>();
            // As with bones, the index is the position in the list. Skins, slot timelines and draw
            // order keys all work with it.
            slot->index = _data->getSlotCount();
            slot->name = name;
            slot->bone = bone;
            if (!readColor(s, "color", slot->color)) return false;
            slot->attachmentName = getString(s, "attachment");
            // A missing blend and an unknown one both end up as Normal, without a message.
            std::string blend = getString(s, "blend", "normal");
            if (blend == "additive") slot->blendMode = BlendMode::Additive;
            else if (blend == "multiply") slot->blendMode = BlendMode::Multiply;
            else if (blend == "screen") slot->blendMode = BlendMode::Screen;
            else slot->blendMode = BlendMode::Normal;
            _data->_slots.push_back(std::move(slot));
        }
        return true;
    }

    bool readSkins(const JValue& doc) {
        const JValue* skins = member(doc, "skins");
        if (!skins) return true;
        // Older files key the skins by name: { "default": { ... } }. Both shapes end in
        // readSkin(), which sees a name and an object of slots.
        if (skins->IsObject()) {
            for (const auto& m : skins->GetObject())
                if (!readSkin(std::string(m.name.GetString(), m.name.GetStringLength()), m.value)) return false;
        } else if (skins->IsArray()) {  // newer files: [{ "name": ..., "attachments": {...} }]
            for (const JValue& s : skins->GetArray()) {
                const JValue* attachments = member(s, "attachments");
                // Stands in when an entry has no attachments, so the skin still exists and can be
                // found by name. It has to live until readSkin() returns, as it is passed by
                // reference.
                JValue empty(rapidjson::kObjectType);
                if (!readSkin(getString(s, "name"), attachments ? *attachments : empty)) return false;
            }
        } else {
            return fail("\"skins\" is neither an object nor an array");
        }
        return true;
    }

    // Slots map to attachments, and attachments are stored under slot index and key. The skin
    // joins _data only once all of them have been read, so a failure leaves no half-filled skin
    // there.
    bool readSkin(const std::string& skinName, const JValue& slots) {
        if (skinName.empty()) return fail("a skin has no name");
        if (!slots.IsObject()) return fail("skin " + skinName + " is not an object");
        auto skin = std::make_unique<Skin>(skinName);
        for (const auto& s : slots.GetObject()) {
            std::string slotName(s.name.GetString(), s.name.GetStringLength());
            // Skins name slots but store them by index, which is why the slots must have been read
            // already.
            int slotIndex = _data->findSlotIndex(slotName);
            if (slotIndex < 0) return fail("skin " + skinName + ": slot not found: " + slotName);
            if (!s.value.IsObject()) return fail("skin " + skinName + ", slot " + slotName + " is not an object");
            for (const auto& a : s.value.GetObject()) {
                std::string key(a.name.GetString(), a.name.GetStringLength());
                std::unique_ptr<Attachment> attachment;
                if (!readAttachment(*skin, slotIndex, key, a.value, attachment)) {
                    // Prepends the place to the message set deeper down, giving for example: skin
                    // default, slot arm, attachment hand: bad "uvs".
                    _error = "skin " + skinName + ", slot " + slotName + ", attachment " + key + ": " + _error;
                    return false;
                }
                // Null with a true result means a kind that is read past, so the skin gets no
                // entry for this key.
                if (!attachment) continue;
                // A repeated name replaces the earlier attachment: a link still pending for it
                // would point at freed memory.
                if (const Attachment* replaced = skin->getAttachment(slotIndex, key))
                    std::erase_if(_links, [replaced](const PendingLink& link) { return link.mesh == replaced; });
                skin->addAttachment(slotIndex, key, std::move(attachment));
            }
        }
        // The pointer must be taken before the move in the next line empties `skin`. Ownership
        // passes to _skins, and the object itself stays where it is.
        if (skinName == "default") _data->_defaultSkin = skin.get();
        _data->_skins.push_back(std::move(skin));
        return true;
    }

    // Leaves `out` null for kinds read past (paths, points, clipping).
    bool readAttachment(const Skin& skin, int slotIndex, const std::string& key, const JValue& a,
                        std::unique_ptr<Attachment>& out) {
        if (!a.IsObject()) return fail("not an object");
        // Each name falls back on the one before: key "hand" with name "hand2" and no path gives
        // the path "hand2", and with neither given all three are "hand". A missing type means a
        // region.
        std::string name = getString(a, "name", key);
        std::string path = getString(a, "path", name);
        std::string type = getString(a, "type", "region");
        if (type == "region") {
            std::unique_ptr<RegionAttachment> region = _loader.newRegionAttachment(&skin, name, path);
            // The loader may refuse an attachment by returning null. Its own message is used when
            // it has one.
            if (!region) return fail(_loader.getError().empty() ? "region refused" : _loader.getError());
            region->setX(getFloat(a, "x", 0) * _scale);
            region->setY(getFloat(a, "y", 0) * _scale);
            region->setScaleX(getFloat(a, "scaleX", 1));
            region->setScaleY(getFloat(a, "scaleY", 1));
            region->setRotation(getFloat(a, "rotation", 0));
            // The fallback size is scaled too: at a scale of 0.5, a region without a width becomes
            // 16 wide.
            region->setWidth(getFloat(a, "width", 32) * _scale);
            region->setHeight(getFloat(a, "height", 32) * _scale);
            Color4F color{1, 1, 1, 1};
            if (!readColor(a, "color", color)) return false;
            region->setColor(color);
            // Runs after all the setters, so it works from the final position, size, scale and
            // rotation.
            region->updateOffset();
            out = std::move(region);
            return true;
        }
        // The older weighted name is accepted too; whether the vertices are weighted depends on
        // the parent's data, not on this type name.
        bool linked = type == "linkedmesh" || type == "weightedlinkedmesh";
        // The three unlinked names share one path. readVertices() tells plain from weighted
        // vertices by the length of the array, so the type name does not decide it.
        if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh" || linked) {
            std::unique_ptr<MeshAttachment> mesh = _loader.newMeshAttachment(&skin, name, path);
            if (!mesh) return fail(_loader.getError().empty() ? "mesh refused" : _loader.getError());
            Color4F color{1, 1, 1, 1};
            if (!readColor(a, "color", color)) return false;
            mesh->setColor(color);
            mesh->setWidth(getFloat(a, "width", 0) * _scale);
            mesh->setHeight(getFloat(a, "height", 0) * _scale);
            if (linked) {
                // "deform" is looked up first, then the older key "ffd"; with neither, the mesh
                // inherits.
                mesh->setInheritDeform(getBool(a, "deform", getBool(a, "ffd", true)));
                std::string parent = getString(a, "parent");
                if (parent.empty()) return fail("linked mesh without a parent");
                // The raw pointer is recorded before ownership moves to `out`; moving the
                // unique_ptr does not move the mesh, so the pointer stays good. No vertices or
                // triangles are read here, since those come with the parent in
                // resolveLinkedMeshes().
                _links.push_back({mesh.get(), getString(a, "skin"), slotIndex, parent});
                out = std::move(mesh);
                return true;
            }
            std::vector<float> uvs;
            // Texture coordinates are not lengths, so they are read with a scale of 1. They come
            // as u, v pairs, and half their number is the vertex count that everything below is
            // checked against.
            if (!readFloats(a, "uvs", uvs, 1) || uvs.size() % 2 != 0) return fail("bad \"uvs\"");
            const int vertexCount = static_cast<int>(uvs.size() / 2);
            // Triangle indices are stored as uint16_t: 65536 vertices give a highest index of
            // 65535, the last that fits.
            if (vertexCount > 65536) return fail("too many vertices");
            if (!readVertices(a, *mesh, vertexCount)) return false;
            std::vector<int> indices;
            if (!readInts(a, "triangles", indices) || indices.size() % 3 != 0) return fail("bad \"triangles\"");
            std::vector<uint16_t> triangles;
            triangles.reserve(indices.size());
            for (int i : indices) {
                // With this test and the vertex limit above, the cast cannot lose bits and no
                // triangle points past the vertices.
                if (i < 0 || i >= vertexCount) return fail("triangle index out of range");
                triangles.push_back(static_cast<uint16_t>(i));
            }
            // The file counts hull vertices, while the mesh is given the number of coordinates: a
            // hull of 4 is stored as 8.
            int hull = getInt(a, "hull", 0);
            if (hull < 0 || hull > vertexCount) return fail("bad \"hull\"");
            std::vector<int> edges;
            // Edges are optional: absent is fine and leaves the list empty, but a list that is
            // present must be readable.
            if (member(a, "edges") && !readInts(a, "edges", edges)) return fail("bad \"edges\"");
            mesh->setRegionUVs(std::move(uvs));
            mesh->setTriangles(std::move(triangles));
            mesh->setHullLength(hull * 2);
            mesh->setEdges(std::move(edges));
            // Follows setRegionUVs(), because it works from the coordinates set there.
            mesh->updateUVs();
            out = std::move(mesh);
            return true;
        }
        if (type == "boundingbox") {
            std::unique_ptr<BoundingBoxAttachment> box = _loader.newBoundingBoxAttachment(&skin, name);
            if (!box) return fail(_loader.getError().empty() ? "bounding box refused" : _loader.getError());
            // The -1 marks a missing or unusable count, as no real count is negative.
            int vertexCount = getInt(a, "vertexCount", -1);
            if (vertexCount < 0) {  // older files: plain x, y pairs only
                const JValue* v = member(a, "vertices");
                // Eight numbers give 4 vertices, and readVertices() then finds exactly 4 * 2
                // numbers and takes the plain path. Without an array the count is 0 and
                // readVertices() reports the bad "vertices".
                vertexCount = v && v->IsArray() ? static_cast<int>(v->Size() / 2) : 0;
            }
            if (!readVertices(a, *box, vertexCount)) return false;
            out = std::move(box);
            return true;
        }
        if (type == "path" || type == "point" || type == "clipping") {
            notSupported(type + " attachments");
            // True with `out` still null: readSkin() skips the attachment and goes on.
            return true;
        }
        notSupported("attachment type " + type);
        return true;
    }

    // Returns false without setting a message, so each caller must call fail() with its own. `out`
    // may be partly filled by then.
    bool readFloats(const JValue& object, const char* key, std::vector<float>& out, float scale) {
        const JValue* v = member(object, key);
        if (!v || !v->IsArray()) return false;
        out.clear();
        out.reserve(v->Size());
        for (const JValue& f : v->GetArray()) {
            if (!f.IsNumber()) return false;
            out.push_back(toFloat(f) * scale);
        }
        return true;
    }

    // Same contract as readFloats(): no message on failure. Numbers pass through toInt(), so 2.0
    // is accepted as 2 and a value beyond int range is refused.
    bool readInts(const JValue& object, const char* key, std::vector<int>& out) {
        const JValue* v = member(object, key);
        if (!v || !v->IsArray()) return false;
        out.clear();
        out.reserve(v->Size());
        for (const JValue& f : v->GetArray()) {
            int i;
            if (!toInt(f, i)) return false;
            out.push_back(i);
        }
        return true;
    }

    // Plain x, y pairs when the array has exactly two numbers per vertex; otherwise weighted:
    // per vertex a bone count, then bone index, x, y, weight for each bone.
    bool readVertices(const JValue& object, VertexAttachment& attachment, int vertexCount) {
        std::vector<float> raw;
        // Read unscaled, because a weighted array mixes positions with counts, bone indices and
        // weights, which must keep their values. The scale is applied below to the positions
        // alone.
        if (!readFloats(object, "vertices", raw, 1)) return fail("bad \"vertices\"");
        const size_t length = static_cast<size_t>(vertexCount) * 2;
        if (raw.size() == length) {
            for (float& f : raw) f *= _scale;
            // Plain vertices go in with an empty bone list.
            attachment.setVertices({}, std::move(raw), static_cast<int>(length));
            return true;
        }
        // Even a plain mesh needs two numbers per vertex, so a shorter array fits neither layout.
        if (raw.size() < length) return fail("fewer vertices than texture coordinates");
        std::vector<int> bones;
        std::vector<float> weighted;
        size_t i = 0;
        int vertices = 0;
        while (i < raw.size()) {
            // For one bone, the numbers 1, 0, 10, 20, 1 mean: one bone, index 0, x 10, y 20,
            // weight 1. At a scale of 1 they add 1, 0 to `bones` and 10, 20, 1 to `weighted`.
            float countValue = raw[i++];
            // Range before conversion: a float beyond int range must not reach static_cast.
            if (!(countValue >= 0 && countValue * 4 <= static_cast<float>(raw.size() - i)) ||
                countValue != std::floor(countValue))
                return fail("bad weighted vertex");
            int count = static_cast<int>(countValue);
            // The same limit again in whole numbers: a large remaining size can be rounded when
            // held as a float, and the loop below must not read past the end of `raw`.
            if (static_cast<size_t>(count) * 4 > raw.size() - i) return fail("bad weighted vertex");
            bones.push_back(count);
            for (int k = 0; k < count; ++k, i += 4) {
                float boneValue = raw[i];
                // The index must name a bone already read, and must be whole, since the numbers
                // were all read as floats.
                if (!(boneValue >= 0 && boneValue < static_cast<float>(_data->getBoneCount())) ||
                    boneValue != std::floor(boneValue))
                    return fail("bad vertex bone index");
                int bone = static_cast<int>(boneValue);
                bones.push_back(bone);
                weighted.push_back(raw[i + 1] * _scale);
                weighted.push_back(raw[i + 2] * _scale);
                // The weight is a share, not a length, so it is not scaled.
                weighted.push_back(raw[i + 3]);
            }
            ++vertices;
        }
        // The loop stops at the end of the array, not at a count, so this is where too many or too
        // few vertices show up.
        if (vertices != vertexCount) return fail("weighted vertex count does not match the texture coordinates");
        // The last argument is still two per vertex, however many bones each one has: 3 vertices
        // give 6.
        attachment.setVertices(std::move(bones), std::move(weighted), static_cast<int>(length));
        return true;
    }

    // A linked mesh may name another linked mesh: resolve in passes until all are done.
    bool resolveLinkedMeshes() {
        // Takes over the whole list. With A linked to B and B linked to a plain mesh C, the first
        // pass leaves A waiting and links B to C; the second pass links A.
        std::vector<PendingLink> pending = std::move(_links);
        while (!pending.empty()) {
            std::vector<PendingLink> waiting;
            for (PendingLink& link : pending) {
                // Looked up by name now rather than when the link was read, so the parent's skin
                // may stand anywhere in the file.
                const Skin* skin = link.skin.empty() ? _data->getDefaultSkin() : _data->findSkin(link.skin);
                if (!skin) return fail("linked mesh " + link.mesh->getName() + ": skin not found: " + link.skin);
                const Attachment* parent = skin->getAttachment(link.slotIndex, link.parent);
                // The type test is what makes the static_cast below valid: other kinds of
                // attachment can share the slot.
                if (!parent || parent->getType() != AttachmentType::Mesh)
                    return fail("linked mesh " + link.mesh->getName() + ": parent mesh not found: " + link.parent);
                auto* parentMesh = static_cast<const MeshAttachment*>(parent);
                // A parent still in the list counts as ready if an earlier step of this same pass
                // has linked it, so a chain listed in the right order is done in one pass.
                bool parentWaiting = std::any_of(pending.begin(), pending.end(), [&](const PendingLink& other) {
                    return other.mesh == parentMesh && !other.mesh->isLinked();
                });
                if (parentWaiting) {
                    waiting.push_back(link);
                    continue;
                }
                // Links are flattened: if the parent is itself linked, its own parent is used.
                // Every linked mesh so points straight at a mesh with its own data, with no chain
                // to follow later.
                link.mesh->setParentMesh(parentMesh->isLinked() ? parentMesh->getParentMesh() : parentMesh);
            }
            // A pass that settles nothing would repeat forever. This catches A linked to B linked
            // to A, and also a mesh that names itself.
            if (waiting.size() == pending.size()) return fail("linked meshes refer to each other in a circle");
            pending = std::move(waiting);
        }
        return true;
    }

    bool readEvents(const JValue& doc) {
        const JValue* events = member(doc, "events");
        if (!events) return true;
        if (!events->IsObject()) return fail("\"events\" is not an object");
        for (const auto& m : events->GetObject()) {
            auto event = std::make_unique<EventData>();
            event->name.assign(m.name.GetString(), m.name.GetStringLength());
            // These are the defaults of the event; a key in an animation may override each of
            // them.
            event->intValue = getInt(m.value, "int", 0);
            event->floatValue = getFloat(m.value, "float", 0);
            event->stringValue = getString(m.value, "string");
            _data->_events.push_back(std::move(event));
        }
        return true;
    }

    bool readAnimations(const JValue& doc) {
        const JValue* animations = member(doc, "animations");
        if (!animations) return true;
        if (!animations->IsObject()) return fail("\"animations\" is not an object");
        for (const auto& m : animations->GetObject()) {
            std::string name(m.name.GetString(), m.name.GetStringLength());
            if (!readAnimation(name, m.value)) {
                // Adds the animation's name in front of the message, as readSkin() does for
                // attachments.
                _error = "animation " + name + ": " + _error;
                return false;
            }
        }
        return true;
    }

    // The keys of one timeline: a non-empty array of objects in time order.
    bool keyList(const JValue& v, const std::string& what) {
        if (!v.IsArray() || v.Empty()) return fail(what + ": keys are not a non-empty array");
        // toFloat() cannot return less than this, so the first key passes whatever its time.
        float last = -FLT_MAX;
        for (const JValue& key : v.GetArray()) {
            if (!key.IsObject()) return fail(what + ": a key is not an object");
            // A missing time counts as 0, which suits a first key but fails after a key with a
            // positive time. Equal times are allowed.
            float t = getFloat(key, "time", 0);
            if (t < last) return fail(what + ": keys out of time order");
            last = t;
        }
        return true;
    }

    // The curve shapes the stretch from this key to the next. A missing curve or an unknown form
    // leaves the table's entry untouched.
    void readCurve(const JValue& key, CurveTable& curves, int index, int keyCount) {
        // The last key has no next key, so there is no stretch to describe: with 3 keys, only
        // indices 0 and 1 carry a curve.
        if (index >= keyCount - 1) return;
        const JValue* curve = member(key, "curve");
        if (!curve) return;
        if (curve->IsString() && std::string_view(curve->GetString()) == "stepped") {
            curves.setStepped(index);
        } else if (curve->IsArray() && curve->Size() == 4 && (*curve)[0].IsNumber() && (*curve)[1].IsNumber() &&
                   (*curve)[2].IsNumber() && (*curve)[3].IsNumber()) {
            curves.setBezier(index, toFloat((*curve)[0]), toFloat((*curve)[1]), toFloat((*curve)[2]),
                             toFloat((*curve)[3]));
        }
    }

    // Collects the timelines locally and adds the animation to _data at the very end, so a failure
    // halfway leaves nothing behind there.
    bool readAnimation(const std::string& name, const JValue& anim) {
        if (!anim.IsObject()) return fail("not an object");
        std::vector<std::unique_ptr<Timeline>> timelines;
        float duration = 0;
        // Every finished timeline goes through here. The duration is read before the move empties
        // the pointer, and the longest one counts: timelines ending at 0.5 and 1.2 give 1.2.
        auto keep = [&](std::unique_ptr<Timeline> timeline) {
            duration = std::max(duration, timeline->getDuration());
            timelines.push_back(std::move(timeline));
        };

        if (const JValue* bones = member(anim, "bones")) {
            if (!bones->IsObject()) return fail("\"bones\" is not an object");
            for (const auto& b : bones->GetObject()) {
                std::string boneName(b.name.GetString(), b.name.GetStringLength());
                int boneIndex = _data->findBoneIndex(boneName);
                if (boneIndex < 0) return fail("bone not found: " + boneName);
                if (!b.value.IsObject()) return fail("bone " + boneName + " is not an object");
                for (const auto& t : b.value.GetObject()) {
                    std::string kind(t.name.GetString(), t.name.GetStringLength());
                    // Tested before keyList(), so a kind that is not handled is skipped without
                    // its keys having to be valid.
                    if (kind != "rotate" && kind != "translate" && kind != "scale" && kind != "shear") {
                        notSupported("bone timeline " + kind);
                        continue;
                    }
                    if (!keyList(t.value, boneName + " " + kind)) return false;
                    const int n = static_cast<int>(t.value.Size());
                    std::unique_ptr<CurveTimeline> timeline;
                    // A missing scale component means 1, no change, while the other kinds use 0.
                    // Translation is the one kind measured in lengths, so it alone takes the load
                    // scale.
                    float fallback = kind == "scale" ? 1.0f : 0.0f, scale = kind == "translate" ? _scale : 1.0f;
                    if (kind == "rotate") {
                        timeline = std::make_unique<RotateTimeline>(n, boneIndex);
                    } else {
                        auto property = kind == "translate" ? BoneVectorTimeline::Property::Translate
                                        : kind == "scale"   ? BoneVectorTimeline::Property::Scale
                                                            : BoneVectorTimeline::Property::Shear;
                        timeline = std::make_unique<BoneVectorTimeline>(n, boneIndex, property);
                    }
                    for (int i = 0; i < n; ++i) {
                        const JValue& key = t.value[static_cast<rapidjson::SizeType>(i)];
                        // Sized for the x, y kinds; a rotate key fills just the first value.
                        float values[2];
                        if (kind == "rotate") {
                            values[0] = getFloat(key, "angle", 0);
                        } else {
                            values[0] = getFloat(key, "x", fallback) * scale;
                            values[1] = getFloat(key, "y", fallback) * scale;
                        }
                        timeline->setKey(i, getFloat(key, "time", 0), values);
                        readCurve(key, timeline->getCurves(), i, n);
                    }
                    keep(std::move(timeline));
                }
            }
        }

        if (const JValue* slots = member(anim, "slots")) {
            if (!slots->IsObject()) return fail("\"slots\" is not an object");
            for (const auto& s : slots->GetObject()) {
                std::string slotName(s.name.GetString(), s.name.GetStringLength());
                int slotIndex = _data->findSlotIndex(slotName);
                if (slotIndex < 0) return fail("slot not found: " + slotName);
                if (!s.value.IsObject()) return fail("slot " + slotName + " is not an object");
                for (const auto& t : s.value.GetObject()) {
                    std::string kind(t.name.GetString(), t.name.GetStringLength());
                    if (kind == "attachment") {
                        // Must pass before the loop, which relies on at least one key, each an
                        // object, in time order.
                        if (!keyList(t.value, slotName + " attachment")) return false;
                        const int n = static_cast<int>(t.value.Size());
                        auto timeline = std::make_unique<AttachmentTimeline>(n, slotIndex);
                        for (int i = 0; i < n; ++i) {
                            const JValue& key = t.value[static_cast<rapidjson::SizeType>(i)];
                            // Names cannot be blended, so no curve is read here. A key whose name
                            // is null or missing stores an empty string.
                            timeline->setKey(i, getFloat(key, "time", 0), getString(key, "name"));
                        }
                        keep(std::move(timeline));
                    } else if (kind == "color") {
                        if (!keyList(t.value, slotName + " color")) return false;
                        const int n = static_cast<int>(t.value.Size());
                        auto timeline = std::make_unique<ColorTimeline>(n, slotIndex);
                        for (int i = 0; i < n; ++i) {
                            const JValue& key = t.value[static_cast<rapidjson::SizeType>(i)];
                            // Reset for each key, so a key without a colour is opaque white rather
                            // than a copy of the key before.
                            Color4F c{1, 1, 1, 1};
                            if (!readColor(key, "color", c)) return false;
                            float values[4] = {c.r, c.g, c.b, c.a};
                            timeline->setKey(i, getFloat(key, "time", 0), values);
                            readCurve(key, timeline->getCurves(), i, n);
                        }
                        keep(std::move(timeline));
                    } else {
                        notSupported("slot timeline " + kind);
                    }
                }
            }
        }

        for (const char* kind : {"ik", "transform", "paths", "path"})
            if (member(anim, kind)) notSupported(kConstraints);

        const JValue* deform = member(anim, "deform");
        // Older files use this key; it is looked at only when "deform" is absent.
        if (!deform) deform = member(anim, "ffd");
        if (deform && !readDeform(*deform, keep)) return false;

        const JValue* drawOrder = member(anim, "drawOrder");
        // Both spellings occur in files; the first one found is used.
        if (!drawOrder) drawOrder = member(anim, "draworder");
        if (drawOrder) {
            if (!keyList(*drawOrder, "draw order")) return false;
            const int n = static_cast<int>(drawOrder->Size());
            auto timeline = std::make_unique<DrawOrderTimeline>(n);
            for (int i = 0; i < n; ++i) {
                const JValue& key = (*drawOrder)[static_cast<rapidjson::SizeType>(i)];
                // Starts empty for each key, and readDrawOrderKey() leaves it so when the key asks
                // for the setup order.
                std::vector<int> order;
                if (!readDrawOrderKey(key, order)) return false;
                timeline->setKey(i, getFloat(key, "time", 0), std::move(order));
            }
            keep(std::move(timeline));
        }

        if (const JValue* events = member(anim, "events")) {
            if (!keyList(*events, "events")) return false;
            std::vector<Event> keys;
            for (const JValue& key : events->GetArray()) {
                std::string eventName = getString(key, "name");
                const EventData* data = _data->findEvent(eventName);
                if (!data) return fail("event not found: " + eventName);
                Event e;
                // Points at the event held in _data and does not own it.
                e.data = data;
                e.time = getFloat(key, "time", 0);
                // A value missing from the key comes from the event: if the event's int is 5 and
                // the key gives none, the key fires with 5.
                e.intValue = getInt(key, "int", data->intValue);
                e.floatValue = getFloat(key, "float", data->floatValue);
                e.stringValue = getString(key, "string", data->stringValue);
                keys.push_back(std::move(e));
            }
            keep(std::make_unique<EventTimeline>(std::move(keys)));
        }

        _data->_animations.push_back(std::make_unique<Animation>(name, std::move(timelines), duration));
        return true;
    }

    // Walks skin, slot and attachment, and hands each timeline to the caller's `keep`. It is a
    // template because a lambda's type has no name to write in the signature.
    template <class Keep>
    bool readDeform(const JValue& deform, Keep& keep) {
        if (!deform.IsObject()) return fail("\"deform\" is not an object");
        for (const auto& sk : deform.GetObject()) {
            std::string skinName(sk.name.GetString(), sk.name.GetStringLength());
            const Skin* skin = _data->findSkin(skinName);
            if (!skin) return fail("deform: skin not found: " + skinName);
            if (!sk.value.IsObject()) return fail("deform: skin " + skinName + " is not an object");
            for (const auto& s : sk.value.GetObject()) {
                std::string slotName(s.name.GetString(), s.name.GetStringLength());
                int slotIndex = _data->findSlotIndex(slotName);
                if (slotIndex < 0) return fail("deform: slot not found: " + slotName);
                if (!s.value.IsObject()) return fail("deform: slot " + slotName + " is not an object");
                for (const auto& t : s.value.GetObject()) {
                    std::string attachmentName(t.name.GetString(), t.name.GetStringLength());
                    const Attachment* a = skin->getAttachment(slotIndex, attachmentName);
                    // Both accepted kinds are VertexAttachments, which is what the cast below
                    // relies on.
                    if (!a || (a->getType() != AttachmentType::Mesh && a->getType() != AttachmentType::BoundingBox))
                        return fail("deform: mesh not found: " + attachmentName);
                    auto* mesh = static_cast<const VertexAttachment*>(a);
                    if (!keyList(t.value, "deform " + attachmentName)) return false;
                    const int n = static_cast<int>(t.value.Size());
                    const size_t length = static_cast<size_t>(mesh->getDeformLength());
                    auto timeline = std::make_unique<DeformTimeline>(n, slotIndex, mesh);
                    for (int i = 0; i < n; ++i) {
                        const JValue& key = t.value[static_cast<rapidjson::SizeType>(i)];
                        // Keys give offsets from the setup vertices, starting at "offset". An
                        // unweighted mesh's keys are stored as absolute positions.
                        std::vector<float> vertices(length, 0.0f);
                        if (member(key, "vertices")) {
                            std::vector<float> given;
                            // The setup vertices were scaled when read, so the offsets take the
                            // same scale to match them.
                            if (!readFloats(key, "vertices", given, _scale)) return fail("deform: bad \"vertices\"");
                            int offset = getInt(key, "offset", 0);
                            // The order of the tests matters: `length - offset` is unsigned and
                            // would wrap to a huge number if offset were larger than length. With
                            // length 8 and offset 2, up to 6 numbers fit.
                            if (offset < 0 || static_cast<size_t>(offset) > length || given.size() > length - offset)
                                return fail("deform: vertices out of range");
                            std::copy(given.begin(), given.end(), vertices.begin() + offset);
                        }
                        // A setup x of 10 with an offset of 2 is stored as 12, and a key without
                        // "vertices" stores the setup shape itself. Weighted meshes keep bare
                        // offsets.
                        if (!mesh->isWeighted())
                            for (size_t v = 0; v < length; ++v) vertices[v] += mesh->getVertices()[v];
                        timeline->setKey(i, getFloat(key, "time", 0), std::move(vertices));
                        readCurve(key, timeline->getCurves(), i, n);
                    }
                    keep(std::move(timeline));
                }
            }
        }
        return true;
    }

    // Offsets move listed slots from their setup place; the others keep their order in the
    // places left.
    bool readDrawOrderKey(const JValue& key, std::vector<int>& order) {
        const JValue* offsets = member(key, "offsets");
        if (!offsets || offsets->IsNull()) return true;  // back to the setup order
        if (!offsets->IsArray()) return fail("draw order: \"offsets\" is not an array");
        const int slotCount = _data->getSlotCount();
        // The result gives the slot index to draw at each place; -1 marks a place still free.
        order.assign(static_cast<size_t>(slotCount), -1);
        std::vector<int> unchanged;
        int original = 0;
        for (const JValue& o : offsets->GetArray()) {
            std::string slotName = getString(o, "slot");
            int slotIndex = _data->findSlotIndex(slotName);
            if (slotIndex < 0) return fail("draw order: slot not found: " + slotName);
            // `original` is already past the last slot handled, so this refuses a list out of
            // order as well as the same slot listed twice.
            if (slotIndex < original) return fail("draw order: offsets out of slot order");
            while (original != slotIndex) unchanged.push_back(original++);
            // Summed in 64 bits, as a huge offset in the file could overflow an int before the
            // range test.
            int64_t place = int64_t{original} + getInt(o, "offset", 0);
            // Two slots moved to the same place are refused too, since the second would overwrite
            // the first.
            if (place < 0 || place >= slotCount || order[static_cast<size_t>(place)] != -1)
                return fail("draw order: bad offset for slot " + slotName);
            order[static_cast<size_t>(place)] = original++;
        }
        while (original < slotCount) unchanged.push_back(original++);
        // With 4 slots and slot 1 moved by +2, place 3 holds 1 and `unchanged` is 0, 2, 3. Filling
        // from the back puts 3 at place 2, 2 at place 1 and 0 at place 0, giving 0, 2, 3, 1. Going
        // backwards lets pop_back() hand the slots out in their kept order.
        for (int i = slotCount - 1; i >= 0; --i) {
            if (order[static_cast<size_t>(i)] != -1) continue;
            // Guards back(), which must not be called on an empty vector.
            if (unchanged.empty()) return fail("draw order: bad offsets");
            order[static_cast<size_t>(i)] = unchanged.back();
            unchanged.pop_back();
        }
        return true;
    }

    AttachmentLoader& _loader;
    float _scale;
    // A reference, not a copy; used to name the skeleton in the log.
    const std::string& _source;
    std::unique_ptr<SkeletonData> _data;
    // Filled while skins are read and taken over by resolveLinkedMeshes().
    std::vector<PendingLink> _links;
    std::vector<std::string> _warned;
    std::string _error;
};

// The caller owns this loader and must keep it alive as long as this object reads with it.
SkeletonJson::SkeletonJson(AttachmentLoader& loader) : _loader(&loader) {}

// Builds and owns a loader for the atlas. _loader is initialized from _ownLoader, and members are
// initialized in the order of their declaration, so _ownLoader has to be declared first.
SkeletonJson::SkeletonJson(const Atlas& atlas)
    : _ownLoader(std::make_unique<AtlasAttachmentLoader>(atlas)), _loader(_ownLoader.get()) {}

SkeletonJson::~SkeletonJson() = default;

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(std::string_view json) {
    // Static, so the reference kept by the Reader stays valid; it stands where a file path would
    // be in log messages.
    static const std::string kSource = "(text)";
    Reader reader(*_loader, _scale, kSource);
    std::unique_ptr<SkeletonData> data = reader.read(json);
    // A success clears the message of an earlier failed read, so _error describes the latest call.
    _error = data ? std::string() : reader.error();
    if (!data) ENGINE_LOG("skeleton json: %s", _error.c_str());
    return data;
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path) {
    bool ok = false;
    std::string json = FileUtils::getInstance()->getStringFromFile(path, &ok);
    // The flag decides, not the text: an empty file that was read goes on to the parser and is
    // reported there as invalid JSON.
    if (!ok) {
        _error = "file not found: " + path;
        ENGINE_LOG("skeleton json: %s", _error.c_str());
        return nullptr;
    }
    Reader reader(*_loader, _scale, path);
    std::unique_ptr<SkeletonData> data = reader.read(json);
    // Set on this path alone; data read from text has no file to name.
    if (data) data->_fileName = path;
    _error = data ? std::string() : reader.error();
    if (!data) ENGINE_LOG("skeleton json %s: %s", path.c_str(), _error.c_str());
    return data;
}

}  // namespace engine::skeleton
