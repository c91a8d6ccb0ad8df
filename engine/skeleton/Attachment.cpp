/*
 * Holds the vertex data of attachments and turns it into skeleton-space positions, either through
 * the slot's one bone or as a weighted blend of several.
 */
#include "engine/skeleton/Attachment.h"

#include "engine/skeleton/Bone.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/Slot.h"

namespace engine::skeleton {

Attachment::~Attachment() = default;

void VertexAttachment::setVertices(std::vector<int> bones, std::vector<float> vertices, int worldVerticesLength) {
    _bones = std::move(bones);
    _vertices = std::move(vertices);
    _worldVerticesLength = worldVerticesLength;
}

int VertexAttachment::getDeformLength() const {
    // A weighted influence stores x, y and weight but deforms just x and y: 12 floats are 4
    // influences, so 8 deform values.
    return static_cast<int>(isWeighted() ? _vertices.size() / 3 * 2 : _vertices.size());
}

void VertexAttachment::computeWorldVertices(const Slot& slot, float* out) const {
    const std::vector<float>& deform = slot.getDeform();
    // The size check keeps a deform array of another length from being read out of bounds.
    bool deformed = slot.getAttachment() == this && static_cast<int>(deform.size()) == getDeformLength() &&
                    !deform.empty();
    if (!isWeighted()) {
        const Bone& bone = slot.getBone();
        // Unweighted deform values replace the vertices; in the weighted path below they are
        // added.
        const float* local = deformed ? deform.data() : _vertices.data();
        const float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
        const float x = bone.getWorldX(), y = bone.getWorldY();
        for (int i = 0; i < _worldVerticesLength; i += 2) {
            float vx = local[i], vy = local[i + 1];
            out[i] = vx * a + vy * b + x;
            out[i + 1] = vx * c + vy * d + y;
        }
        return;
    }
    const Skeleton& skeleton = slot.getSkeleton();
    // Three cursors, because the arrays advance differently: v by one per count or bone index, w
    // by 3 and f by 2 per influence.
    size_t v = 0, w = 0, f = 0;
    for (int i = 0; i < _worldVerticesLength; i += 2) {
        int n = _bones[v++];
        float wx = 0, wy = 0;
        for (int k = 0; k < n; ++k, w += 3, f += 2) {
            const Bone& bone = skeleton.getBone(_bones[v++]);
            float vx = _vertices[w], vy = _vertices[w + 1], weight = _vertices[w + 2];
            if (deformed) {
                vx += deform[f];
                vy += deform[f + 1];
            }
            // Weights are applied as stored, with no normalising; a vertex with no bones lands at
            // 0, 0.
            wx += (vx * bone.getA() + vy * bone.getB() + bone.getWorldX()) * weight;
            wy += (vx * bone.getC() + vy * bone.getD() + bone.getWorldY()) * weight;
        }
        out[i] = wx;
        out[i + 1] = wy;
    }
}

}  // namespace engine::skeleton
