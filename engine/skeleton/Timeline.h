#pragma once
// Keyed values of an animation: one timeline per animated property (a bone's rotation, a slot's
// colour, the events, ...). Timelines are immutable once read and pose a Skeleton at a time.
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

class Skeleton;
class VertexAttachment;

// How the value moves from one key to the next: straight, held until the next key, or along a
// cubic Bezier from (0, 0) to (1, 1) with control points (cx1, cy1) and (cx2, cy2). A Bezier is
// sampled at 10 points when read and evaluated by interpolating between the samples.
class CurveTable {
public:
    static constexpr int kBezierSegments = 10;

    // One curve per key except the last (the curve leads to the next key). All start linear.
    void resize(int keyCount);
    void setLinear(int key);
    void setStepped(int key);
    void setBezier(int key, float cx1, float cy1, float cx2, float cy2);
    // Eased progress (0..1) for linear progress `percent` (0..1) between key and key + 1.
    float getPercent(int key, float percent) const;

private:
    enum Kind : int { Linear = 0, Stepped = 1, Bezier = 2 };
    static constexpr int kStride = 1 + kBezierSegments * 2;  // kind, then x, y per sample
    std::vector<float> _data;
};

class Timeline {
public:
    virtual ~Timeline();
    // Poses the skeleton at `time` (seconds into the animation). lastTime is the time of the
    // previous application (-1 before the first); when lastTime > time the animation has
    // wrapped around. Keys crossed in (lastTime, time] fire events into `events` (when given).
    // alpha 1 sets the keyed values; less mixes from the current pose towards them. Properties
    // no key touches, and every property before the first key, are left alone.
    virtual void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events,
                       float alpha) const = 0;

    int getKeyCount() const { return static_cast<int>(_times.size()); }
    const std::vector<float>& getTimes() const { return _times; }
    float getDuration() const { return _times.empty() ? 0 : _times.back(); }

protected:
    // Index of the last key at or before `time`, -1 when time is before the first key.
    int keyAtOrBefore(float time) const;
    std::vector<float> _times;
};

// A timeline of `stride` floats per key with a curve per key.
class CurveTimeline : public Timeline {
public:
    int getStride() const { return _stride; }
    const CurveTable& getCurves() const { return _curves; }
    CurveTable& getCurves() { return _curves; }
    void setKey(int key, float time, const float* values);
    const float* getValues(int key) const { return &_values[static_cast<size_t>(key * _stride)]; }

protected:
    CurveTimeline(int keyCount, int stride);
    // The interpolated values at `time` (at or after the first key) into out[stride].
    void sample(float time, float* out) const;

    int _stride;
    std::vector<float> _values;
    CurveTable _curves;
};

// Offset of the bone's rotation from its setup rotation, degrees; turns the short way round.
class RotateTimeline : public CurveTimeline {
public:
    RotateTimeline(int keyCount, int boneIndex) : CurveTimeline(keyCount, 1), _boneIndex(boneIndex) {}
    int getBoneIndex() const { return _boneIndex; }
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events,
               float alpha) const override;

private:
    int _boneIndex;
};

// Translate (added to the setup position), scale (multiplies the setup scale) and shear (added to
// the setup shear) of a bone.
class BoneVectorTimeline : public CurveTimeline {
public:
    enum class Property { Translate, Scale, Shear };
    BoneVectorTimeline(int keyCount, int boneIndex, Property property)
        : CurveTimeline(keyCount, 2), _boneIndex(boneIndex), _property(property) {}
    int getBoneIndex() const { return _boneIndex; }
    Property getProperty() const { return _property; }
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events,
               float alpha) const override;

private:
    int _boneIndex;
    Property _property;
};

// A slot's colour (r, g, b, a).
class ColorTimeline : public CurveTimeline {
public:
    ColorTimeline(int keyCount, int slotIndex) : CurveTimeline(keyCount, 4), _slotIndex(slotIndex) {}
    int getSlotIndex() const { return _slotIndex; }
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events,
               float alpha) const override;

private:
    int _slotIndex;
};

// Switches a slot's attachment when a key is reached (empty name: none). Only crossing a key
// switches, so an attachment set by game code stays until the next key.
class AttachmentTimeline : public Timeline {
public:
    AttachmentTimeline(int keyCount, int slotIndex);
    int getSlotIndex() const { return _slotIndex; }
    void setKey(int key, float time, std::string attachmentName);
    const std::string& getAttachmentName(int key) const { return _names[static_cast<size_t>(key)]; }
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events,
               float alpha) const override;

private:
    int _slotIndex;
    std::vector<std::string> _names;
};

class EventTimeline : public Timeline {
public:
    explicit EventTimeline(std::vector<Event> events);  // sorted by time
    const std::vector<Event>& getEvents() const { return _events; }
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events,
               float alpha) const override;

private:
    std::vector<Event> _events;
};

// Rearranges the draw order: each key holds slot indices back to front (empty: setup order).
class DrawOrderTimeline : public Timeline {
public:
    explicit DrawOrderTimeline(int keyCount);
    void setKey(int key, float time, std::vector<int> drawOrder);
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events,
               float alpha) const override;

private:
    std::vector<std::vector<int>> _orders;
};

// Moves the vertices of one mesh attachment of one slot. Keys hold the slot's deform array
// (see VertexAttachment::getDeformLength): absolute positions for an unweighted mesh, offsets
// for a weighted one.
class DeformTimeline : public Timeline {
public:
    DeformTimeline(int keyCount, int slotIndex, const VertexAttachment* attachment);
    int getSlotIndex() const { return _slotIndex; }
    const VertexAttachment* getAttachment() const { return _attachment; }
    const CurveTable& getCurves() const { return _curves; }
    CurveTable& getCurves() { return _curves; }
    void setKey(int key, float time, std::vector<float> vertices);
    const std::vector<float>& getKeyVertices(int key) const { return _keys[static_cast<size_t>(key)]; }
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events,
               float alpha) const override;

private:
    int _slotIndex;
    const VertexAttachment* _attachment;
    std::vector<std::vector<float>> _keys;
    CurveTable _curves;
};

}  // namespace engine::skeleton
