/*
 * Turns skeleton data into a playing, drawable scene node. Initialisation builds a skeleton and an
 * animation state over the same data and routes the state's notifications through one callback.
 * Each update advances the state, applies it to the skeleton and recomputes world transforms; draw
 * then reads that pose, gathers the visible attachments into shared vertex and index buffers, and
 * hands the renderer one command per run. Listeners for single track entries sit in a map keyed by
 * entry and leave it on that entry's dispose notification. Playback and pose calls made before a
 * successful init do nothing and return null or false where they return a value.
 */
#include "engine/skeleton/SkeletonNode.h"

#include <limits>

#include "engine/base/Log.h"
#include "engine/base/MissingAsset.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/AttachmentLoader.h"
#include "engine/skeleton/MeshAttachment.h"
#include "engine/skeleton/RegionAttachment.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonTextureLoader.h"

namespace engine {

using namespace engine::skeleton;

namespace {

// What a node made from files owns; destroyed data first, then atlas, then loader.
class OwnedSkeletonData : public Ref {
public:
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<AtlasAttachmentLoader> loader;
    // Its attachments refer to regions of the atlas above, so the data must not be used once the
    // atlas is gone.
    std::unique_ptr<SkeletonData> data;

    ~OwnedSkeletonData() override {
        data.reset();
        atlas.reset();
        loader.reset();
    }
};

// Two triangles sharing the diagonal between corners 0 and 2, so the four corners must come in
// order around the quad. For a quad whose first vertex is 4 in its run, draw emits 4, 5, 6, 6, 7,
// 4.
constexpr uint16_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};
// Indices are 16 bits wide, which bounds how many vertices one run can address. With 65535
// vertices the highest index is 65534, which still fits.
constexpr size_t kMaxRunVertices = std::numeric_limits<uint16_t>::max();

}  // namespace

// Follows the autorelease convention: a caller who wants to keep the node must retain it or add it
// to a parent. When init fails the node is deleted here and null is returned; deleting null after
// a failed allocation is harmless.
SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                                     float scale) {
    auto* node = new (std::nothrow) SkeletonAnimation();
    if (node && node->initWithFile(skeletonFile, atlasFile, scale)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// Ownership of the returned node is as in createWithFile. Without keepAlive nothing here holds the
// data, so the caller must keep it alive longer than the node.
SkeletonAnimation* SkeletonAnimation::createWithData(const SkeletonData* data, Ref* keepAlive) {
    auto* node = new (std::nothrow) SkeletonAnimation();
    if (node && node->initWithData(data, keepAlive)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

SkeletonAnimation::SkeletonAnimation() = default;

// The state goes before the skeleton and both before the data they read.
SkeletonAnimation::~SkeletonAnimation() {
    _state.reset();
    _skeleton.reset();
    _dataOwner.reset();
}

// Builds everything in a local owner first and passes it to initWithData only when complete. On an
// early return the RefPtr drops the only reference, which frees whatever was loaded so far.
bool SkeletonAnimation::initWithFile(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    RefPtr<OwnedSkeletonData> owned;
    owned.reset(new OwnedSkeletonData());
    owned->release();  // the RefPtr holds the only reference
    // The atlas has to come first: the loader is constructed over it, and the reader makes
    // attachments through the loader.
    owned->atlas = Atlas::createFromFile(atlasFile, TextureCacheAtlasLoader::getShared());
    if (!owned->atlas) {
        ENGINE_LOG("skeleton atlas cannot be read: %s", atlasFile.c_str());
        return false;
    }
    owned->loader = std::make_unique<AtlasAttachmentLoader>(*owned->atlas);
    SkeletonJson reader(*owned->loader);
    // Scale is used while values are being read, so it must be set before the read; setting it
    // later would not change data already produced.
    reader.setScale(scale);
    owned->data = reader.readSkeletonDataFile(skeletonFile);
    if (!owned->data) {
        ENGINE_LOG("skeleton cannot be read: %s (%s)", skeletonFile.c_str(), reader.getError().c_str());
        return false;
    }
    if (!initWithData(owned->data.get(), owned.get())) return false;
    // Set after initWithData, which resets the flag to false for data supplied from outside.
    _ownsData = true;
    return true;
}

// Shared by both ways of creating a node. Null data is refused before the base node is
// initialised, and the skeleton and state are built over the same data object, so tracks and pose
// agree on its bones and slots.
bool SkeletonAnimation::initWithData(const SkeletonData* data, Ref* keepAlive) {
    if (!data || !Node::init()) return false;
    // Takes its own reference, so the owner made in initWithFile survives when that method's local
    // RefPtr goes out of scope.
    _dataOwner.reset(keepAlive);
    _data = data;
    _ownsData = false;
    _skeleton = std::make_unique<Skeleton>(*data);
    _state = std::make_unique<AnimationState>(*data);
    // Goes through the virtual method, so a subclass override sees each notification. The callback
    // holds a bare pointer to the node, which works because the node owns the state and destroys
    // it first.
    _state->setListener([this](int track, EventType type, const Event* event, int loopCount) {
        onAnimationStateEvent(track, type, event, loopCount);
    });
    // Registers for the per-frame update; without it the tracks would not advance by themselves.
    scheduleUpdate();
    return true;
}

// ---------------------------------------------------------------- playing

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    return _state ? _state->setAnimation(track, name, loop) : nullptr;
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    return _state ? _state->addAnimation(track, name, loop, delay) : nullptr;
}

TrackEntry* SkeletonAnimation::getCurrent(int track) const { return _state ? _state->getCurrent(track) : nullptr; }

// Reports a missing name as well as returning null, so it is a poor way to probe for optional
// animations. Before init it returns null without a report.
const Animation* SkeletonAnimation::findAnimation(const std::string& name) const {
    if (!_data) return nullptr;
    const Animation* animation = _data->findAnimation(name);
    if (!animation) reportMissingAsset("animation", name, _data->getFileName());
    return animation;
}

void SkeletonAnimation::clearTracks() {
    if (_state) _state->clearTracks();
}

void SkeletonAnimation::clearTrack(int track) {
    if (_state) _state->clearTrack(track);
}

bool SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration) {
    return _state && _state->getData().setMix(fromAnimation, toAnimation, duration);
}

// ---------------------------------------------------------------- listeners

SkeletonAnimation::EntryListeners& SkeletonAnimation::entryListeners(TrackEntry* entry) {
    // Creates the entry's record on first use and hooks the entry once; later calls for other
    // kinds fill in the same record. Setting start and then end on one entry therefore leaves one
    // hook and one record with two listeners.
    auto [it, inserted] = _entryListeners.try_emplace(entry);
    if (inserted) {
        entry->setListener([this, entry](int track, EventType type, const Event* event, int loopCount) {
            onTrackEntryEvent(entry, track, type, event, loopCount);
        });
    }
    return it->second;
}

void SkeletonAnimation::setTrackStartListener(TrackEntry* entry, StartListener listener) {
    if (entry) entryListeners(entry).start = std::move(listener);
}
void SkeletonAnimation::setTrackInterruptListener(TrackEntry* entry, InterruptListener listener) {
    if (entry) entryListeners(entry).interrupt = std::move(listener);
}
void SkeletonAnimation::setTrackEndListener(TrackEntry* entry, EndListener listener) {
    if (entry) entryListeners(entry).end = std::move(listener);
}
void SkeletonAnimation::setTrackDisposeListener(TrackEntry* entry, DisposeListener listener) {
    if (entry) entryListeners(entry).dispose = std::move(listener);
}
void SkeletonAnimation::setTrackCompleteListener(TrackEntry* entry, CompleteListener listener) {
    if (entry) entryListeners(entry).complete = std::move(listener);
}
void SkeletonAnimation::setTrackEventListener(TrackEntry* entry, EventListener listener) {
    if (entry) entryListeners(entry).event = std::move(listener);
}

namespace {

// Calls a copy: the listener may replace itself.
template <class Fn, class... Args>
void callCopy(const Fn& fn, Args... args) {
    // Kinds with no listener set are empty functions, and calling an empty std::function would
    // throw.
    if (!fn) return;
    Fn copy = fn;
    copy(args...);
}

}  // namespace

// Chooses the node-wide listener by kind. Only Complete passes the loop count on and only Event
// passes the event. An override that doesn't call this version silences the node-wide listeners.
void SkeletonAnimation::onAnimationStateEvent(int trackIndex, EventType type, const Event* event, int loopCount) {
    switch (type) {
        case EventType::Start: callCopy(_startListener, trackIndex); break;
        case EventType::Interrupt: callCopy(_interruptListener, trackIndex); break;
        case EventType::End: callCopy(_endListener, trackIndex); break;
        case EventType::Dispose: callCopy(_disposeListener, trackIndex); break;
        case EventType::Complete: callCopy(_completeListener, trackIndex, loopCount); break;
        case EventType::Event: callCopy(_eventListener, trackIndex, event); break;
    }
}

void SkeletonAnimation::onTrackEntryEvent(TrackEntry* entry, int trackIndex, EventType type, const Event* event,
                                          int loopCount) {
    auto it = _entryListeners.find(entry);
    // The record may already be gone, as after dispose, and then there is nobody to tell.
    if (it == _entryListeners.end()) return;
    EntryListeners listeners = it->second;  // a listener may change them
    switch (type) {
        case EventType::Start: callCopy(listeners.start, trackIndex); break;
        case EventType::Interrupt: callCopy(listeners.interrupt, trackIndex); break;
        case EventType::End: callCopy(listeners.end, trackIndex); break;
        case EventType::Dispose:
            // Erased before the listener runs, so the map no longer holds the entry's pointer as a
            // key when user code takes over. The local copy of the listeners keeps the dispose
            // function alive for the call below.
            _entryListeners.erase(entry);
            callCopy(listeners.dispose, trackIndex);
            break;
        case EventType::Complete: callCopy(listeners.complete, trackIndex, loopCount); break;
        case EventType::Event: callCopy(listeners.event, trackIndex, event); break;
    }
}

// ---------------------------------------------------------------- pose

void SkeletonAnimation::update(float dt) {
    if (!_state) return;
    RefPtr<Node> keep(this);  // a listener may remove and release this node
    // Order matters: time moves first, the new track positions are then written to the skeleton,
    // and world transforms are derived from that result. A dt of 0.5 with a time scale of -2
    // advances the state by -1.0; a scale of 0 holds the tracks still.
    _state->update(dt * _timeScale);
    _state->apply(*_skeleton);
    _skeleton->updateWorldTransform();
}

void SkeletonAnimation::updateWorldTransform() {
    if (_skeleton) _skeleton->updateWorldTransform();
}

void SkeletonAnimation::setToSetupPose() {
    // Tracks that are still playing are applied on top of this pose at the next update.
    if (_skeleton) _skeleton->setToSetupPose();
}

void SkeletonAnimation::setBonesToSetupPose() {
    if (_skeleton) _skeleton->setBonesToSetupPose();
}

void SkeletonAnimation::setSlotsToSetupPose() {
    if (_skeleton) _skeleton->setSlotsToSetupPose();
}

Bone* SkeletonAnimation::findBone(const std::string& name) const {
    if (!_skeleton) return nullptr;
    Bone* bone = _skeleton->findBone(name);
    // Init sets the data before the skeleton, so wherever the skeleton exists the data pointer can
    // be used for the file name.
    if (!bone) reportMissingAsset("bone", name, _data->getFileName());
    return bone;
}

Slot* SkeletonAnimation::findSlot(const std::string& name) const {
    if (!_skeleton) return nullptr;
    Slot* slot = _skeleton->findSlot(name);
    if (!slot) reportMissingAsset("slot", name, _data->getFileName());
    return slot;
}

bool SkeletonAnimation::setSkin(const std::string& skinName) {
    if (!_skeleton) return false;
    // Removing the skin counts as success, so an empty name returns true and is not reported as
    // missing.
    if (skinName.empty()) {
        _skeleton->setSkin(nullptr);
        return true;
    }
    const bool found = _skeleton->setSkin(std::string_view(skinName));
    if (!found) reportMissingAsset("skin", skinName, _data->getFileName());
    return found;
}

const Attachment* SkeletonAnimation::getAttachment(const std::string& slotName, const std::string& attachmentName) const {
    return _skeleton ? _skeleton->getAttachment(slotName, attachmentName) : nullptr;
}

bool SkeletonAnimation::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    return _skeleton && _skeleton->setAttachment(slotName, attachmentName);
}

// ---------------------------------------------------------------- geometry and drawing

Rect SkeletonAnimation::getSkeletonBounds() const { return _skeleton ? _skeleton->getBounds() : Rect::ZERO; }

// Computed from the current pose on each call, so the box changes as the animation plays.
Rect SkeletonAnimation::getBoundingBox() const { return getNodeToParentAffineTransform().apply(getSkeletonBounds()); }

// The premultiplied flag matters for Additive and Normal: colour already multiplied by alpha must
// not be multiplied again by the source factor. Multiply and Screen use the same factors either
// way.
BlendFunc SkeletonAnimation::blendFuncFor(BlendMode mode, bool premultipliedAlpha) {
    switch (mode) {
        case BlendMode::Additive: return {static_cast<GLenum>(premultipliedAlpha ? GL_ONE : GL_SRC_ALPHA), GL_ONE};
        // For a premultiplied source of 0.25 with alpha 0.5 over a destination of 0.8, this gives
        // 0.25 x 0.8 + 0.8 x 0.5 = 0.6.
        case BlendMode::Multiply: return {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
        case BlendMode::Screen: return {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
        case BlendMode::Normal: break;
    }
    // Reached by Normal through its break, and by a value that matches no case.
    return premultipliedAlpha ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void SkeletonAnimation::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_skeleton || !renderer) return;
    // Set up on first draw and only when absent, so a program state chosen by the user is kept.
    if (!getGLProgramState())
        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    // Clearing keeps the vectors' capacity, so a skeleton of steady size soon stops allocating per
    // frame.
    _vertices.clear();
    _indices.clear();
    _runs.clear();

    const Color4F& skeletonColor = _skeleton->getColor();
    // The factors common to all slots are combined once, outside the loop. Displayed colours are
    // bytes, so dividing by 255 brings them to the 0 to 1 scale of the other factors.
    const float nodeR = _displayedColor.r / 255.0f * skeletonColor.r;
    const float nodeG = _displayedColor.g / 255.0f * skeletonColor.g;
    const float nodeB = _displayedColor.b / 255.0f * skeletonColor.b;
    const float nodeA = _displayedOpacity / 255.0f * skeletonColor.a;

    // Draw order decides what covers what, so attachments are not sorted by texture; only
    // neighbours can share a run.
    for (const Slot* slot : _skeleton->getDrawOrder()) {
        const Attachment* attachment = slot->getAttachment();
        if (!attachment) continue;
        const AtlasRegion* region = nullptr;
        const float* uvs = nullptr;
        const uint16_t* triangles = nullptr;
        size_t triangleIndexCount = 0;
        size_t vertexCount = 0;
        const Color4F* attachmentColor = nullptr;
        if (attachment->getType() == AttachmentType::Region) {
            const auto* r = static_cast<const RegionAttachment*>(attachment);
            region = r->getRegion();
            if (!region) continue;
            // Four corners with an x and a y each. The buffer is scratch space, overwritten by the
            // next attachment.
            _worldVertices.resize(8);
            r->computeWorldVertices(slot->getBone(), _worldVertices.data());
            uvs = r->getUVs();
            triangles = kQuadTriangles;
            triangleIndexCount = 6;
            vertexCount = 4;
            attachmentColor = &r->getColor();
        } else if (attachment->getType() == AttachmentType::Mesh) {
            const auto* m = static_cast<const MeshAttachment*>(attachment);
            region = m->getRegion();
            vertexCount = static_cast<size_t>(m->getVertexCount());
            // Two texture coordinates are needed per vertex; with a shorter list the copy loop
            // below would read past its end. A mesh of 10 vertices needs at least 20 values.
            if (!region || vertexCount == 0 || m->getUVs().size() < vertexCount * 2) continue;
            _worldVertices.resize(vertexCount * 2);
            m->computeWorldVertices(*slot, _worldVertices.data());
            uvs = m->getUVs().data();
            triangles = m->getTriangles().data();
            triangleIndexCount = m->getTriangles().size();
            attachmentColor = &m->getColor();
        } else {
            // Other attachment types draw nothing and do not break the run, so regions on either
            // side of one can still be batched together.
            continue;
        }
        // Splitting a run cannot help a single attachment that exceeds the index range, so it is
        // left out whole.
        if (vertexCount > kMaxRunVertices) continue;

        const Color4F& slotColor = slot->getColor();
        const float alpha = nodeA * slotColor.a * attachmentColor->a;
        // Fully transparent attachments are skipped before the texture lookup, so they add no
        // vertices and cannot split a run.
        if (alpha <= 0) continue;
        Texture2D* texture = TextureCacheAtlasLoader::getPageTexture(*region->page);
        if (!texture) continue;
        const bool premultiplied = texture->hasPremultipliedAlpha();
        // Premultiplied textures need vertex colour scaled by the final alpha too. With slot and
        // attachment alpha both 0.5 and the rest 1, alpha is 0.25 and a red of 1 becomes 0.25; for
        // other textures red stays 1.
        const float rgbScale = premultiplied ? alpha : 1.0f;
        const Color4B color(colorFloatToByte(nodeR * slotColor.r * attachmentColor->r * rgbScale),
                            colorFloatToByte(nodeG * slotColor.g * attachmentColor->g * rgbScale),
                            colorFloatToByte(nodeB * slotColor.b * attachmentColor->b * rgbScale),
                            colorFloatToByte(alpha));
        const BlendFunc blend = blendFuncFor(slot->getData().blendMode, premultiplied);

        // A run ends when the texture or blend function changes, or when the attachment would
        // overflow its index range. A run of 65533 vertices plus a quad would make 65537, so the
        // quad starts a new run whose indices count from 0 again.
        if (_runs.empty() || _runs.back().texture != texture || _runs.back().blend != blend ||
            _runs.back().vertexCount + vertexCount > kMaxRunVertices)
            _runs.push_back({texture, blend, _vertices.size(), _indices.size(), 0, 0});
        Run& run = _runs.back();
        // Indices are relative to the run's first vertex, not to the whole buffer. The check above
        // keeps the run within 65535 vertices including this attachment, so the cast loses
        // nothing.
        const auto base = static_cast<uint16_t>(run.vertexCount);
        for (size_t i = 0; i < vertexCount; ++i)
            _vertices.push_back({Vec3(_worldVertices[2 * i], _worldVertices[2 * i + 1], 0), color,
                                 Tex2F(uvs[2 * i], uvs[2 * i + 1])});
        for (size_t i = 0; i < triangleIndexCount; ++i) {
            // An index past the mesh's vertices would read another attachment's: drop it.
            uint16_t index = triangles[i] < vertexCount ? triangles[i] : 0;
            // Shifts the attachment's own index to its place in the run: with base 8, index 2
            // becomes 10. An out-of-range index has been replaced by 0 and so points at the
            // attachment's first vertex; the index count stays the same.
            _indices.push_back(static_cast<uint16_t>(base + index));
        }
        // Updated only after the copy, because base had to be the count before this attachment.
        run.vertexCount += vertexCount;
        run.indexCount += triangleIndexCount;
    }

    while (_commands.size() < _runs.size()) _commands.emplace_back();
    // Pointers into the vectors are taken only now that all geometry is in place, since an earlier
    // push_back could have moved the storage. The commands live in a deque, where growing at the
    // end leaves existing elements at their addresses. Commands beyond the current number of runs
    // stay unused for later frames.
    for (size_t i = 0; i < _runs.size(); ++i) {
        const Run& run = _runs[i];
        TrianglesCommand::Triangles triangles{_vertices.data() + run.firstVertex, _indices.data() + run.firstIndex,
                                              run.vertexCount, run.indexCount};
        _commands[i].init(_globalZOrder, run.texture, getGLProgramState(), run.blend, triangles, transform);
        renderer->addCommand(&_commands[i]);
    }
}

}  // namespace engine
