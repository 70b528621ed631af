// Writer of geometry (type 1) resource data, the part after the 8-byte
// graphic-object header, for every version.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "DataForm.h"

namespace fix
{
using Bytes = std::vector<uint8_t>;

struct GeoTriangle
{
    std::array<uint16_t, 3> index{};
    std::array<uint16_t, 3> uv{};
    uint32_t flags = 0;
};

struct GeoElement
{
    int32_t subMaterial = 0;
    std::vector<GeoTriangle> triangles;
    // With strips: per strip its points {vertex, uv}.
    std::vector<std::vector<std::pair<uint16_t, uint16_t>>> strips;
    uint32_t stripValue = 0;
};

struct GeoSprite
{
    uint32_t value1 = 0, value3 = 0, value4 = 0;
    std::vector<std::pair<uint16_t, uint16_t>> points;
};

// One bone entry of a skin: bone number, offset matrix, weights {point, weight}.
struct GeoSkinBone
{
    uint16_t bone = 0;
    Matrix offset;
    std::vector<std::pair<uint16_t, float>> weights;
};

struct GeoSkin
{
    uint16_t word = 0;
    std::vector<GeoSkinBone> bones; // in slot order; written from the last to the first
};

// Packed buffers: a vertex block (none when `vertexData` is empty and `format` 0)
// and per element its index triples.
struct GeoPacked
{
    uint32_t format = 0;
    uint32_t vertexCount = 0;
    uint32_t stride = 0;
    std::vector<uint8_t> vertexData;
    bool noVertexBlock = false;
    uint32_t blockSizeExtra = 0;                // added to the stored block size
    std::vector<std::vector<uint16_t>> indices; // per element; none when empty
    // Stream form: the element heads {material, triangle count} first.
    std::vector<std::pair<uint32_t, uint32_t>> elementHeads;
    bool withElementHeads = false;
};

// A visual's packed vertex buffer: a present flag, then the block size, the
// vertex count, the stride and the vertex data.
struct VisPacked
{
    bool present = true;
    uint32_t vertexCount = 0;
    uint32_t stride = 0;
    std::vector<uint8_t> vertexData;
    int32_t blockSizeExtra = 0; // added to the stored block size
};

struct Geometry
{
    uint32_t flags = 0;      // version 4 and above
    uint32_t extraFlags = 0; // version 7 and above
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<float, 3>> normals; // written when not empty (version 3 and above)
    std::vector<uint32_t> colours;             // present from version 3
    uint32_t colourCount = 0;                  // stored count; the colours' size when 0
    std::vector<std::pair<float, float>> uvs;
    std::vector<GeoElement> elements;
    bool strips = false; // element flag bit 0: elements give strips
    std::vector<GeoSprite> sprites;
    uint32_t spriteCount = 0;          // stored count; the sprites' size when 0
    uint32_t packedWord = 0;           // version 7 and above
    const GeoSkin* skin = nullptr;     // written after tag 0xC0DE2002 when set
    const GeoPacked* packed = nullptr; // written at the end (the stream form) when set
};

// The skin block after its tag, and the packed-buffer data (a resource of its
// own, or the end of a geometry in a stream).
Bytes GeoSkinData(const GeoSkin& skin, bool byteSwap = false);
Bytes GeoPackedData(const GeoPacked& packed, bool byteSwap = false);
// A visual's packed buffer block (a resource of its own, or in-line in a
// stream's object file).
Bytes VisPackedData(const VisPacked& packed, bool byteSwap = false);

Bytes GeometryData(const Geometry& g, uint32_t version, bool byteSwap = false);
} // namespace fix
