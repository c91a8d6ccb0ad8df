/*
 * Turns an animation's keys into poses: apply finds the key at or before the given time by binary
 * search and writes to a bone, a slot, the draw order or an event list. Numeric timelines blend
 * towards the next key, with CurveTable easing the linear progress, then mix the result into the
 * current pose by alpha. Attachment and event timelines instead react to keys crossed since
 * lastTime, which after a wrap can include the end of the previous pass. Keys must be stored in
 * ascending time, since nothing here sorts them.
 */
#include "engine/skeleton/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Skeleton.h"

namespace engine::skeleton {

namespace {

// The same angle in (-180, 180].
float wrapDegrees(float degrees) { return degrees - std::ceil(degrees / 360.0f - 0.5f) * 360.0f; }

// From alpha 1 on, `to` itself is returned, free of the rounding that from + (to - from) can
// bring.
float mix(float from, float to, float alpha) { return alpha >= 1 ? to : from + (to - from) * alpha; }

}  // namespace

// ---- CurveTable

void CurveTable::resize(int keyCount) {
    // Zero is the Linear kind, so clearing the table makes the curves linear. Four keys give 3 *
    // 21 = 63 floats; one key or none gives an empty table.
    _data.assign(static_cast<size_t>(std::max(keyCount - 1, 0) * kStride), 0.0f);
}

void CurveTable::setLinear(int key) { _data[static_cast<size_t>(key * kStride)] = Linear; }

void CurveTable::setStepped(int key) { _data[static_cast<size_t>(key * kStride)] = Stepped; }

void CurveTable::setBezier(int key, float cx1, float cy1, float cx2, float cy2) {
    float* d = &_data[static_cast<size_t>(key * kStride)];
    d[0] = Bezier;
    for (int i = 1; i <= kBezierSegments; ++i) {
        float t = static_cast<float>(i) / kBezierSegments, u = 1 - t;
        float b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        d[2 * i - 1] = b1 * cx1 + b2 * cx2 + b3;
        d[2 * i] = b1 * cy1 + b2 * cy2 + b3;
    }
}

float CurveTable::getPercent(int key, float percent) const {
    size_t at = static_cast<size_t>(key * kStride);
    // The last key has no curve, so its progress passes through unchanged.
    if (at >= _data.size()) return percent;
    const float* d = &_data[at];
    switch (static_cast<int>(d[0])) {
        case Stepped: return 0;
        case Bezier: break;
        default: return percent;
    }
    float prevX = 0, prevY = 0;
    for (int i = 1; i <= kBezierSegments; ++i) {
        float x = d[2 * i - 1], y = d[2 * i];
        // The first sample at or past `percent` closes the segment. Between samples (0.2, 0.1) and
        // (0.4, 0.3), a percent of 0.3 gives 0.2. Samples sharing one x would divide by zero, so
        // the later y is taken.
        if (x >= percent) {
            float width = x - prevX;
            return width > 0 ? prevY + (y - prevY) * (percent - prevX) / width : y;
        }
        prevX = x;
        prevY = y;
    }
    return 1;
}

// ---- Timeline

Timeline::~Timeline() = default;

int Timeline::keyAtOrBefore(float time) const {
    // upper_bound skips keys equal to `time`, so a key counts as reached at its exact time, and
    // the last of several keys at one time wins.
    auto it = std::upper_bound(_times.begin(), _times.end(), time);
    return static_cast<int>(it - _times.begin()) - 1;
}

CurveTimeline::CurveTimeline(int keyCount, int stride) : _stride(stride) {
    _times.assign(static_cast<size_t>(keyCount), 0.0f);
    _values.assign(static_cast<size_t>(keyCount * stride), 0.0f);
    _curves.resize(keyCount);
}

void CurveTimeline::setKey(int key, float time, const float* values) {
    _times[static_cast<size_t>(key)] = time;
    std::copy(values, values + _stride, &_values[static_cast<size_t>(key * _stride)]);
}

// Needs a time at or after the first key: an earlier one gives key -1 and reads before the array.
// From the last key on, its values are held.
void CurveTimeline::sample(float time, float* out) const {
    int key = keyAtOrBefore(time);
    const float* a = getValues(key);
    if (key + 1 >= getKeyCount()) {
        std::copy(a, a + _stride, out);
        return;
    }
    const float* b = getValues(key + 1);
    float t0 = _times[static_cast<size_t>(key)], t1 = _times[static_cast<size_t>(key + 1)];
    float percent = t1 > t0 ? std::clamp((time - t0) / (t1 - t0), 0.0f, 1.0f) : 1.0f;
    percent = _curves.getPercent(key, percent);
    for (int i = 0; i < _stride; ++i) out[i] = a[i] + (b[i] - a[i]) * percent;
}

// ---- Bones

void RotateTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha) const {
    if (_times.empty() || time < _times.front()) return;
    Bone& bone = skeleton.getBone(_boneIndex);
    int key = keyAtOrBefore(time);
    float angle = _values[static_cast<size_t>(key)];
    if (key + 1 < getKeyCount()) {
        float t0 = _times[static_cast<size_t>(key)], t1 = _times[static_cast<size_t>(key + 1)];
        float percent = t1 > t0 ? std::clamp((time - t0) / (t1 - t0), 0.0f, 1.0f) : 1.0f;
        percent = _curves.getPercent(key, percent);
        // Plain interpolation would turn the long way here. From 170 to -170 the raw difference is
        // -340, wrapped to 20, so halfway the angle is 180.
        angle += wrapDegrees(_values[static_cast<size_t>(key + 1)] - angle) * percent;
    }
    float target = bone.getData().rotation + angle;
    if (alpha >= 1) bone.setRotation(target);
    else bone.setRotation(bone.getRotation() + wrapDegrees(target - bone.getRotation()) * alpha);
}

void BoneVectorTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha) const {
    if (_times.empty() || time < _times.front()) return;
    Bone& bone = skeleton.getBone(_boneIndex);
    const BoneData& setup = bone.getData();
    float v[2];
    sample(time, v);
    // Key values are relative to the setup pose, so a scale key of 1 keeps the setup scale. With
    // setup x 10, key value 5 and current x 0, alpha 0.5 gives 7.5.
    switch (_property) {
        case Property::Translate:
            bone.setX(mix(bone.getX(), setup.x + v[0], alpha));
            bone.setY(mix(bone.getY(), setup.y + v[1], alpha));
            break;
        case Property::Scale:
            bone.setScaleX(mix(bone.getScaleX(), setup.scaleX * v[0], alpha));
            bone.setScaleY(mix(bone.getScaleY(), setup.scaleY * v[1], alpha));
            break;
        case Property::Shear:
            bone.setShearX(mix(bone.getShearX(), setup.shearX + v[0], alpha));
            bone.setShearY(mix(bone.getShearY(), setup.shearY + v[1], alpha));
            break;
    }
}

// ---- Slots

void ColorTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha) const {
    if (_times.empty() || time < _times.front()) return;
    float v[4];
    sample(time, v);
    // Unlike the bone values, colour keys are absolute and take no account of the setup colour.
    Color4F& c = skeleton.getSlot(_slotIndex).getColor();
    c.r = mix(c.r, v[0], alpha);
    c.g = mix(c.g, v[1], alpha);
    c.b = mix(c.b, v[2], alpha);
    c.a = mix(c.a, v[3], alpha);
}

AttachmentTimeline::AttachmentTimeline(int keyCount, int slotIndex) : _slotIndex(slotIndex) {
    _times.assign(static_cast<size_t>(keyCount), 0.0f);
    _names.resize(static_cast<size_t>(keyCount));
}

void AttachmentTimeline::setKey(int key, float time, std::string attachmentName) {
    _times[static_cast<size_t>(key)] = time;
    _names[static_cast<size_t>(key)] = std::move(attachmentName);
}

void AttachmentTimeline::apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>*,
                               float) const {
    if (_times.empty()) return;
    Slot& slot = skeleton.getSlot(_slotIndex);
    auto show = [&](int key) {
        const std::string& name = _names[static_cast<size_t>(key)];
        slot.setAttachment(name.empty() ? nullptr : skeleton.getAttachment(_slotIndex, name));
    };
    if (lastTime > time) {  // wrapped around
        if (time < _times.front()) {
            // Nothing keyed yet in this pass: the previous pass's last key may not have been reached.
            int last = getKeyCount() - 1;
            // With keys at 0.2 and 0.9, going from 0.8 to 0.1 jumps over the key at 0.9, so it is
            // shown now; coming from 0.95, it was reached already.
            if (_times[static_cast<size_t>(last)] > lastTime) show(last);
            return;
        }
        // The test below is strict, so -1 rather than 0 lets a key at time 0 count as crossed.
        lastTime = -1;
    }
    if (time < _times.front()) return;
    int key = keyAtOrBefore(time);
    if (_times[static_cast<size_t>(key)] > lastTime) show(key);
}

// ---- Events and draw order

EventTimeline::EventTimeline(std::vector<Event> events) : _events(std::move(events)) {
    _times.reserve(_events.size());
    for (const Event& e : _events) _times.push_back(e.time);
}

// The pushed pointers lead into _events, so they are valid only while this timeline lives.
void EventTimeline::apply(Skeleton&, float lastTime, float time, std::vector<const Event*>* events, float) const {
    if (!events || _events.empty()) return;
    // With events at 0, 0.5 and 0.9, a step from 0.8 to 0.1 pushes the one at 0.9 and then the one
    // at 0.
    if (lastTime > time) {  // wrapped: the end of the previous pass first
        for (size_t i = static_cast<size_t>(keyAtOrBefore(lastTime) + 1); i < _events.size(); ++i)
            events->push_back(&_events[i]);
        lastTime = -1;
    }
    for (size_t i = static_cast<size_t>(keyAtOrBefore(lastTime) + 1); i < _events.size() && _times[i] <= time; ++i)
        events->push_back(&_events[i]);
}

DrawOrderTimeline::DrawOrderTimeline(int keyCount) {
    _times.assign(static_cast<size_t>(keyCount), 0.0f);
    _orders.resize(static_cast<size_t>(keyCount));
}

void DrawOrderTimeline::setKey(int key, float time, std::vector<int> drawOrder) {
    _times[static_cast<size_t>(key)] = time;
    _orders[static_cast<size_t>(key)] = std::move(drawOrder);
}

void DrawOrderTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float) const {
    if (_times.empty() || time < _times.front()) return;
    // A key that is not empty needs an index for each position of the draw order, as order[i] is
    // read unchecked.
    const std::vector<int>& order = _orders[static_cast<size_t>(keyAtOrBefore(time))];
    std::vector<Slot*>& drawOrder = skeleton.getDrawOrder();
    for (size_t i = 0; i < drawOrder.size(); ++i)
        drawOrder[i] = &skeleton.getSlot(order.empty() ? static_cast<int>(i) : order[i]);
}

// ---- Deform

DeformTimeline::DeformTimeline(int keyCount, int slotIndex, const VertexAttachment* attachment)
    : _slotIndex(slotIndex), _attachment(attachment) {
    _times.assign(static_cast<size_t>(keyCount), 0.0f);
    _keys.resize(static_cast<size_t>(keyCount));
    _curves.resize(keyCount);
}

void DeformTimeline::setKey(int key, float time, std::vector<float> vertices) {
    _times[static_cast<size_t>(key)] = time;
    _keys[static_cast<size_t>(key)] = std::move(vertices);
}

void DeformTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha) const {
    if (_times.empty() || time < _times.front()) return;
    Slot& slot = skeleton.getSlot(_slotIndex);
    const Attachment* shown = slot.getAttachment();
    if (!shown || (shown->getType() != AttachmentType::Mesh && shown->getType() != AttachmentType::BoundingBox))
        return;
    auto* target = static_cast<const VertexAttachment*>(shown);
    if (!target->appliesDeform(_attachment)) return;
    // The first key's length stands for the others, so the keys of one timeline need equal
    // lengths.
    const size_t n = _keys.front().size();
    if (static_cast<size_t>(target->getDeformLength()) != n) return;

    std::vector<float>& deform = slot.getDeform();
    // Slot::setAttachment empties the deform on a change, so the first application after it fills
    // in a start: zero offsets for a weighted mesh, its own vertices otherwise.
    if (deform.size() != n) {
        // Mixing starts from the undeformed mesh.
        if (target->isWeighted()) deform.assign(n, 0.0f);
        else deform = target->getVertices();
    }
    int key = keyAtOrBefore(time);
    const std::vector<float>& a = _keys[static_cast<size_t>(key)];
    if (key + 1 >= getKeyCount()) {
        for (size_t i = 0; i < n; ++i) deform[i] = mix(deform[i], a[i], alpha);
        return;
    }
    const std::vector<float>& b = _keys[static_cast<size_t>(key + 1)];
    float t0 = _times[static_cast<size_t>(key)], t1 = _times[static_cast<size_t>(key + 1)];
    float percent = t1 > t0 ? std::clamp((time - t0) / (t1 - t0), 0.0f, 1.0f) : 1.0f;
    percent = _curves.getPercent(key, percent);
    for (size_t i = 0; i < n; ++i) deform[i] = mix(deform[i], a[i] + (b[i] - a[i]) * percent, alpha);
}

}  // namespace engine::skeleton
