// Light resources (graphic-object type 2) of every version.
#pragma once

#include <cstdint>
#include <vector>

#include "TextureWriter.h"

namespace fix
{
struct LightListObject
{
    uint32_t key = 0xFFFFFFFFu;
    float v[3] = {};
};
struct LightListMatrix
{
    float a[3] = {};
    float b[3] = {};
    // The 16 float words of a matrix record (4 rows of vector and scale), then its type word.
    float m[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1};
};
struct Light
{
    uint32_t flags = 0x200100u;
    uint32_t colour = 0xFFFFFFu;
    float nearDistance = 2.0f;
    float farDistance = 5.0f;
    float factors[3] = {0.1f, 0.2f, 1.0f};
    // Kind-3 lights of version 8 and 9; the counts written may be overridden.
    std::vector<LightListObject> objects;
    std::vector<LightListMatrix> matrices;
    int64_t objectCount = -1;
    int64_t matrixCount = -1;
};
// The type data of a light as version `version` stores it (non-stream data).
Bytes LightData(const Light& l, uint32_t version, bool byteSwap = false);
} // namespace fix
