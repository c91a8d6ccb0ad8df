#pragma once
// What a slot shows: the base of every attachment kind, and the vertex-based kinds' common part.
#include <string>
#include <vector>

namespace engine::skeleton {

class Slot;

// Mesh covers plain, weighted, linked and weighted linked meshes (see MeshAttachment).
enum class AttachmentType { Region, Mesh, BoundingBox };

class Attachment {
public:
    virtual ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    const std::string& getName() const { return _name; }
    AttachmentType getType() const { return _type; }

protected:
    Attachment(std::string name, AttachmentType type) : _name(std::move(name)), _type(type) {}

private:
    std::string _name;
    AttachmentType _type;
};

// An attachment made of vertices. Unweighted, getVertices() holds x, y per vertex in the space
// of the slot's bone. Weighted (getBones() not empty), each vertex is pulled by several bones:
// getBones() holds, per vertex, a count n followed by n bone indices, and getVertices() holds
// x, y, weight for each of those bones, the position in that bone's space.
class VertexAttachment : public Attachment {
public:
    const std::vector<int>& getBones() const { return _bones; }
    const std::vector<float>& getVertices() const { return _vertices; }
    bool isWeighted() const { return !_bones.empty(); }
    int getVertexCount() const { return _worldVerticesLength / 2; }
    // Floats computeWorldVertices writes: x, y per vertex.
    int getWorldVerticesLength() const { return _worldVerticesLength; }
    // Length a slot's deform array has for this attachment: absolute x, y per vertex when
    // unweighted, offsets x, y per bone influence when weighted.
    int getDeformLength() const;

    // The vertices in skeleton space, using the bones' world transforms (which must be up to
    // date) and the slot's deform when the slot shows this attachment.
    void computeWorldVertices(const Slot& slot, float* worldVertices) const;

    // Whether a deform timeline keyed for `source` moves this attachment's vertices.
    virtual bool appliesDeform(const VertexAttachment* source) const { return source == this; }

    void setVertices(std::vector<int> bones, std::vector<float> vertices, int worldVerticesLength);

protected:
    VertexAttachment(std::string name, AttachmentType type) : Attachment(std::move(name), type) {}

private:
    std::vector<int> _bones;
    std::vector<float> _vertices;
    int _worldVerticesLength = 0;
};

// A polygon for hit tests; never drawn.
class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::BoundingBox) {}
};

}  // namespace engine::skeleton
