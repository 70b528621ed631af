// Particle generator resources, the inverse of the generator loader.
#include "ParticleWriter.h"

#include "ByteWriter.h"

namespace fix
{
namespace
{
void Floats(ByteWriter& w, const float* f, int n)
{
    for (int i = 0; i < n; i++)
        w.F32(f[i]);
}
} // namespace

// Fields go out in one fixed order and the version only decides which are present, so a new field
// has to be inserted at its place in the stream.
Bytes ParticleGeneratorData(const ParticleGenerator& g, uint32_t version)
{
    ByteWriter w;
    w.U32(g.perSet);
    if (version < 9)
        return w.TakeBuffer();
    if (version < 21)
        w.U32(version);
    // Version 9 keeps the low 16 bits only: 0x10040 is stored as 0x0040.
    if (version == 9)
        w.U16(static_cast<uint16_t>(g.flags));
    else
        w.U32(g.flags);
    if (version >= 20)
        w.U32(g.flags2);
    w.U8(g.shape);
    w.U8(g.velocityMode);
    w.F32(g.offset);
    Floats(w, g.shapeSize, 3);
    w.F32(g.rate);
    Floats(w, g.ranges, 14);
    Floats(w, g.gravity, 3);
    w.F32(g.damping);
    w.F32(g.growth);
    if (version <= 10)
        w.U32(g.colours[1]);
    else
        for (uint32_t c : g.colours)
            w.U32(c);
    Floats(w, g.floorToRotation, 8);
    // Versions up to 11 end with the emitter key and have no atlas, phase-end or death fields.
    if (version <= 11)
    {
        w.U32(g.emitterKey);
        return w.TakeBuffer();
    }
    for (uint8_t b : g.atlas)
        w.U8(b);
    w.U32(g.emitterKey);
    w.U32(g.phaseEndKey);
    w.U16(g.phaseEndCount);
    w.U32(g.deathKeys[0]);
    w.U16(g.deathCounts[0]);
    if (version >= 16)
    {
        w.U32(g.deathKeys[1]);
        w.U16(g.deathCounts[1]);
    }
    if (version >= 14)
        w.U32(g.particleObjectKey);
    if (version >= 15)
        Floats(w, g.rotations23, 8);
    if (version >= 17)
    {
        w.U8(g.axisChoice[0]);
        w.U8(g.axisChoice[1]);
    }
    if (version >= 18)
        w.I32(g.impactEvent);
    // A constant word with no field behind it in ParticleGenerator.
    if (version >= 19)
        w.U32(1);
    if (version >= 22)
    {
        w.U8(g.motionMode);
        Floats(w, g.motion, 5);
        // The factor sits between the two arrays, so motionVector starts 25 bytes after the start
        // of motionMode in version 23, against 21 in version 22.
        if (version >= 23)
            w.F32(g.motionFactor);
        Floats(w, g.motionVector, 3);
    }
    return w.TakeBuffer();
}

Bytes ParticleGeneratorResource(const ParticleGenerator& g, uint32_t version)
{
    // Both calls need the same version: from 21 on the data no longer contains it, so a mismatch
    // would not show there.
    return GraphicObject(11, version, ParticleGeneratorData(g, version));
}
} // namespace fix
