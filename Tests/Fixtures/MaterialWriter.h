// Writers of material (type 5) and multi-material (type 4) resource data,
// the part after the 8-byte graphic-object header.
#pragma once

#include <cstdint>
#include <vector>

namespace fix
{
using Bytes = std::vector<uint8_t>;

struct MaterialLayer
{
    uint16_t genParams = 0;
    uint32_t flags = 0;
    uint32_t uWord = 0x3F800000u;
    uint32_t vWord = 0x3F800000u;
    uint32_t anim = 0; // written for version 3 and above
    uint32_t textureKey = 0xFFFFFFFFu;
};

struct Material
{
    uint32_t colour = 0xFFFFFFFFu;
    uint32_t flags = 0;
    uint32_t summary = 0;
    std::vector<MaterialLayer> layers;
    // The single word before the layers: written for versions above 1, and
    // for version 1 only when asked.
    bool extraWord = false;
};

// Material data as a version writes it.
Bytes MaterialData(const Material& m, uint32_t version, bool byteSwap = false);
// Multi-material data: the count and the sub-material keys (-1: empty slot).
Bytes MultiMaterialData(const std::vector<uint32_t>& keys, bool byteSwap = false);
} // namespace fix
