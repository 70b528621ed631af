// Particle generator resources (graphic-object type 11) of versions 9 to 23.
#pragma once

#include <cstdint>

#include "TextureWriter.h"

namespace fix
{
struct ParticleGenerator
{
    uint32_t perSet = 32;
    uint32_t flags = 0x40;
    uint32_t flags2 = 0;
    uint8_t shape = 0;
    uint8_t velocityMode = 0;
    float offset = 0.0f;
    float shapeSize[3] = {1.0f, 2.0f, 3.0f};
    float rate = 10.0f;
    // Speed, spread, size, second size, main life, fade life, birth life: two each.
    float ranges[14] = {1, 2, 0.1f, 0.2f, 0.5f, 0.5f, 0.25f, 0.25f, 1, 1, 0.5f, 0.5f, 0, 0};
    float gravity[3] = {0.0f, 0.0f, -9.8f};
    float damping = 0.9f;
    float growth = 1.0f;
    // Birth, main, end, fade (versions 9 and 10 store the main colour only).
    uint32_t colours[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x00FFFFFFu};
    // Floor height and bounce, ceiling height and bounce, angle range, angular speed range.
    float floorToRotation[8] = {-10, 0.5f, 10, 0.5f, 0, 0, 0, 0};
    uint8_t atlas[3] = {1, 1, 8}; // columns, rows, frame duration
    uint32_t emitterKey = 0;      // a graphic object before version 12, else a game object
    uint32_t phaseEndKey = 0;
    uint16_t phaseEndCount = 0;
    uint32_t deathKeys[2] = {0, 0};
    uint16_t deathCounts[2] = {0, 0};
    uint32_t particleObjectKey = 0;
    float rotations23[8] = {};
    uint8_t axisChoice[2] = {0, 0};
    int32_t impactEvent = -1;
    uint8_t motionMode = 0;
    float motion[5] = {};
    float motionFactor = 1.0f;
    float motionVector[3] = {};
};

// The type data as version `version` stores it: for versions 9 to 20 the
// version word of the data follows the particle count; before 9 the count alone.
Bytes ParticleGeneratorData(const ParticleGenerator& g, uint32_t version);
// The whole resource, header included.
Bytes ParticleGeneratorResource(const ParticleGenerator& g, uint32_t version);
} // namespace fix
