#include "ModifierWriter.h"

namespace fix
{
namespace
{
void Vector(ByteWriter& out, Vec3 v)
{
    out.F32(v.x);
    out.F32(v.y);
    out.F32(v.z);
}
} // namespace

std::vector<uint8_t> SkipWordBlock(bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(0);
    return out.TakeBuffer();
}

std::vector<uint8_t> CameraLinkBlockBytes(const CameraLinkBlock& b, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(b.Form);
    out.U32(b.Mode);
    out.F32(b.Distance);
    if (b.Form == 28)
        out.I32(b.TargetIndex);
    out.U32(b.TargetKey);
    if (b.Form != 4)
    {
        out.F32(b.Param2);
        out.F32(b.Param3);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> NoiseScaleBlock(Vec3 minScale, Vec3 maxScale, Vec3 speed, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(0);
    Vector(out, minScale);
    Vector(out, maxScale);
    Vector(out, speed);
    return out.TakeBuffer();
}

std::vector<uint8_t> WindSourceBlockBytes(const WindSourceBlock& b, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(0);
    out.U32(0);
    for (float f : {b.MinStrength, b.MaxStrength, b.Spike, b.Bias, b.Jitter, b.GustFrequency, b.HalfWidthX,
                    b.HalfWidthZ, b.Turbulence, b.TurbulenceFrequency})
        out.F32(f);
    return out.TakeBuffer();
}

std::vector<uint8_t> WindSourceDefaultsBlock(bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(1);
    return out.TakeBuffer();
}

std::vector<uint8_t> TwoBoneIKBlockBytes(const TwoBoneIKBlock& b, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(0);
    out.U32(b.Root);
    out.U32(b.End);
    out.F32(b.Length1);
    out.F32(b.Length2);
    out.U32(b.Third);
    out.U32(b.Flags);
    return out.TakeBuffer();
}

std::vector<uint8_t> LimbIKBlock(uint32_t id, float reach, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(0);
    out.U32(0);
    out.U32(id);
    out.F32(reach);
    return out.TakeBuffer();
}

std::vector<uint8_t> ModifierRecords(const std::vector<ModifierRecord>& records, bool byteSwap)
{
    ByteWriter out(byteSwap);
    for (const ModifierRecord& r : records)
    {
        out.U32(r.Type);
        out.U32(r.Flags);
        out.Bytes(r.Block);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> ModifierList(const std::vector<ModifierRecord>& records, bool byteSwap)
{
    std::vector<uint8_t> bytes = ModifierRecords(records, byteSwap);
    bytes.insert(bytes.end(), 4, 0xFF);
    return bytes;
}
} // namespace fix
