/*
 * Changes a slot's attachment and deform together and restores both, with the colour, from the
 * setup data.
 */
#include "engine/skeleton/Slot.h"

#include "engine/skeleton/Bone.h"
#include "engine/skeleton/Skeleton.h"

namespace engine::skeleton {

Slot::Slot(const SlotData& data, Bone& bone) : _data(&data), _bone(&bone), _color(data.color) {}

Skeleton& Slot::getSkeleton() const { return _bone->getSkeleton(); }

void Slot::setAttachment(const Attachment* attachment) {
    if (attachment == _attachment) return;
    _attachment = attachment;
    _deform.clear();
}

void Slot::setToSetupPose() {
    _color = _data->color;
    if (_data->attachmentName.empty()) setAttachment(nullptr);
    else setAttachment(getSkeleton().getAttachment(_data->index, _data->attachmentName));
    // setAttachment returns early when the setup attachment is already shown, so its deform has to
    // be dropped here.
    _deform.clear();
}

}  // namespace engine::skeleton
