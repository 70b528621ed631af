/*
 * Serialises game-object modifiers into byte buffers, field by field, through a ByteWriter given
 * the byte order when it is created. Each block function returns a separate buffer that a caller
 * places in ModifierRecord::Block. ModifierRecords then writes type and flags before each block,
 * and ModifierList adds the end word. The blocks are opaque bytes by then, so the same byteSwap
 * has to be passed to the block function and to the list.
 */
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
// Kind sets the length: 25 bytes for 1 (kind byte, A, B), 17 for 2 (kind byte, A, Radius), and the
// kind byte alone for other values.
void Shape(ByteWriter& out, const SoundZoneShape& z)
{
    out.U8(z.Kind);
    if (z.Kind == 1 || z.Kind == 2)
        Vector(out, z.A);
    if (z.Kind == 1)
        Vector(out, z.B);
    if (z.Kind == 2)
        out.F32(z.Radius);
}

// The leading word counts entries, not words: two entries take 4 + 2 * 4 = 12 bytes without kinds
// and 4 + 2 * 8 = 20 with them.
void Entries(ByteWriter& out, const std::vector<std::pair<uint32_t, uint32_t>>& list, bool kinds)
{
    out.U32(static_cast<uint32_t>(list.size()));
    for (const auto& [id, kind] : list)
    {
        out.U32(id);
        if (kinds)
            out.U32(kind);
    }
}
} // namespace

std::vector<uint8_t> SoundZoneBlockBytes(const SoundZoneBlock& b, bool byteSwap)
{
    // The body goes into its own writer because the size word in front of it is known only after
    // the variable-length lists and shapes are written.
    ByteWriter body(byteSwap);
    body.U32(b.Flags);
    Entries(body, b.Enter, b.Version > 1);
    Entries(body, b.Exit, b.Version > 1);
    if (b.Version < 3)
        body.Zeros(b.Version == 2 ? 16 : 8);
    Shape(body, b.EnterZone);
    // From version 3 on, the exit shape needs both a non-empty exit list and flag 0x10 clear;
    // otherwise ExitZone is dropped without notice.
    if (b.Version < 3 || (!b.Exit.empty() && !(b.Flags & 0x10)))
        Shape(body, b.ExitZone);
    ByteWriter out(byteSwap);
    // Counts the body only, not this word or the version. A default block has a body of 4 + 4 + 4
    // + 1 = 13 bytes and is 21 bytes long in all.
    out.U32(static_cast<uint32_t>(body.Size()));
    out.U32(b.Version);
    out.Bytes(body.Buffer());
    return out.TakeBuffer();
}

std::vector<uint8_t> GenericSoundBlock(uint32_t version, bool streamed, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(version);
    out.Zeros(streamed ? 104 : 188);
    return out.TakeBuffer();
}

std::vector<uint8_t> SoundSetBlock(uint32_t key, const std::vector<uint32_t>& ids, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(0);
    out.U32(key);
    out.U32(static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids)
        out.U32(id);
    return out.TakeBuffer();
}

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
    // Mode is a byte in the struct but takes a whole word here.
    out.U32(b.Mode);
    out.F32(b.Distance);
    // Form 24 gives 24 bytes, form 28 adds this index for 28, and form 4 stops after the key at
    // 16.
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
    // The order of this list is the order in the block; two words and ten floats make the 48
    // bytes.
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

std::vector<uint8_t> RopeBlockBytes(const RopeBlock& b, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(b.Version);
    // The tests run from newest to oldest because each version puts its fields in front of the
    // older ones. Version 5 has the same fields as 4, and version 0 gives the version word alone.
    if (b.Version >= 4)
    {
        out.F32(b.Amplitude);
        out.F32(b.Period);
    }
    if (b.Version >= 3)
    {
        out.F32(b.ReleaseDamping);
        out.F32(b.ReleaseStiffness);
    }
    if (b.Version >= 2)
    {
        out.F32(b.Reserved1);
        out.F32(b.Reserved2);
    }
    if (b.Version >= 1)
    {
        out.F32(b.SegmentLength);
        Vector(out, b.Gravity);
        out.F32(b.Reserved3);
        out.F32(b.Reserved4);
        out.U32(b.Flags);
        out.U32(static_cast<uint32_t>(b.Points.size()));
        for (const auto& [kind, index] : b.Points)
        {
            out.U32(kind);
            // Points differ in length, so the count alone does not give the size: {8, 0} and {2,
            // 5} take 4 + 8 = 12 bytes.
            if (kind != 8)
                out.U32(index);
        }
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> ModifierRecords(const std::vector<ModifierRecord>& records, bool byteSwap)
{
    ByteWriter out(byteSwap);
    for (const ModifierRecord& r : records)
    {
        out.U32(r.Type);
        out.U32(r.Flags);
        // No length precedes the block, so a block of the wrong size shifts every record after it.
        out.Bytes(r.Block);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> ModifierList(const std::vector<ModifierRecord>& records, bool byteSwap)
{
    std::vector<uint8_t> bytes = ModifierRecords(records, byteSwap);
    // Four equal bytes read as ModifierListEnd in either byte order, so byteSwap does not matter
    // here.
    bytes.insert(bytes.end(), 4, 0xFF);
    return bytes;
}
} // namespace fix
