// Writer of geometry (type 1) resource data, the part after the 8-byte
// graphic-object header, for every version.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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
    uint32_t spriteCount = 0; // stored count; the sprites' size when 0
    uint32_t packedWord = 0;  // version 7 and above
};

Bytes GeometryData(const Geometry& g, uint32_t version, bool byteSwap = false);
} // namespace fix
