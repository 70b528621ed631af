/*
 * Serialises the data blocks of several modifier types into byte vectors, one independent function
 * per type. Each starts a fresh ByteWriter, writes the fields in stored order and hands over the
 * buffer; no state is shared between calls. Blocks carry no field names or offsets, so a version,
 * mode or streamed test that adds or drops a field moves whatever comes after it. Words without a
 * parameter or struct field behind them are written as constants to keep the later fields in
 * place.
 */
#include "ModifierEffectsWriter.h"

#include "ByteWriter.h"

namespace fix
{
// The head takes 28 bytes and each placement 76 (16 matrix floats and three words), so two
// placements give 180 bytes.
std::vector<uint8_t> InstancerBlock(const uint32_t (&keys)[5], const std::vector<InstancerPlacement>& placements,
                                    bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(0);
    for (uint32_t k : keys)
        out.U32(k);
    out.I32(static_cast<int32_t>(placements.size()));
    for (const InstancerPlacement& p : placements)
    {
        for (float f : p.Matrix)
            out.F32(f);
        out.U32(p.MatrixType);
        out.U32(p.SubObject);
        out.U32(p.Enabled);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> StoredParamsBlock(uint32_t version, const uint32_t (&values)[9], bool streamed, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(version);
    // A version other than 256 yields the version word alone, and the values are ignored. Version
    // 256 gives 40 bytes streamed and 296 otherwise.
    if (version != 256)
        return out.TakeBuffer();
    for (uint32_t v : values)
        out.U32(v);
    if (!streamed)
        for (int i = 0; i < 256; i++)
            out.U8(0xEE);
    return out.TakeBuffer();
}

std::vector<uint8_t> GlowBlockBytes(const GlowBlock& b, bool byteSwap)
{
    ByteWriter out(byteSwap);
    const bool old = b.Version <= 2;
    out.U32(b.Version);
    out.F32(b.ProbeSize);
    // Up to version 2 a zero word follows both the probe size and the size, which puts the size at
    // offset 12 instead of 8.
    if (old)
        out.U32(0);
    out.F32(b.Size);
    if (old)
        out.U32(0);
    out.F32(b.CameraOffset);
    for (float f : b.Centre)
        out.F32(f);
    out.F32(b.Low);
    out.F32(b.High);
    out.U32(b.MaterialKey);
    return out.TakeBuffer();
}

std::vector<uint8_t> ShadowBlockBytes(const ShadowBlock& b, bool streamed, bool byteSwap)
{
    ByteWriter out(byteSwap);
    if (!streamed)
        out.U32(0);
    out.U32(b.Flags);
    out.U32(b.TextureKey);
    out.F32(b.ScaleA);
    out.F32(b.ScaleB);
    out.U32(0x5A5A5A5A); // replaced by the texture index when read
    if (!streamed)
    {
        out.U32(0);
        out.U32(0);
    }
    out.F32(b.Distance);
    out.F32(b.ValueC);
    out.U32(b.ValueD);
    for (float f : b.Vector)
        out.F32(f);
    out.F32(b.ValueE);
    out.F32(b.ValueF);
    out.U8(b.ValueG);
    // Pads the single byte before it, taking the block from 65 to 68 bytes, a whole number of
    // words.
    if (!streamed)
        for (int i = 0; i < 3; i++)
            out.U8(0);
    return out.TakeBuffer();
}

// There is no byte-swap parameter here: this block is written with swapping off. Version 0 is the
// version word alone.
std::vector<uint8_t> ParticleGeneratorBlockBytes(const ParticleGeneratorBlock& b)
{
    ByteWriter out(false);
    out.U32(b.Version);
    if (b.Version >= 1)
    {
        out.U32(b.Flags);
        out.U32(b.Mode);
        // The mode selects the fields between the mode word and the shared tail of floats, colours
        // and keys. A mode above 5 adds none, and the tail follows at once.
        if (b.Mode == 0 || b.Mode == 2 || b.Mode == 5)
        {
            out.U32(b.CountU);
            out.U32(b.CountV);
        }
        else if (b.Mode == 1)
        {
            // Mode 1 stores the two counts in the opposite order to modes 0, 2 and 5.
            out.U32(b.CountV);
            out.U32(b.CountU);
        }
        else if (b.Mode == 3)
        {
            out.U32(0);
            out.U32(static_cast<uint32_t>(b.Strands.size()));
            for (const auto& s : b.Strands)
                for (float f : s)
                    out.F32(f);
        }
        else if (b.Mode == 4)
        {
            // Stored in 16 bits here, unlike the other modes, so a CountU above 65535 loses its
            // upper half.
            out.U16(static_cast<uint16_t>(b.CountU));
            out.F32(0.0f);
            out.U32(b.SourceKey);
            // The options take two bytes from version 3 and a single zero byte before it, so the
            // fields after them start one byte earlier in old versions and are not word aligned.
            if (b.Version >= 3)
                out.U16(b.Options);
            else
                out.U8(0);
            out.U32(0);
            if (b.Version >= 6)
                out.U16(b.Bone);
            out.U32(static_cast<uint32_t>(b.Weights.size()));
            for (const auto& w : b.Weights)
            {
                // Before version 7 an entry is one zero word and its contents are dropped; from
                // version 7 it takes 20 bytes. The count above is the number of entries in both
                // cases.
                if (b.Version < 7)
                {
                    out.U32(0);
                    continue;
                }
                for (float f : w.Rest)
                    out.F32(f);
                out.U32(w.Bones);
                out.U32(w.Weights);
            }
        }
        for (float f : b.Floats)
            out.F32(f);
        out.U32(b.BaseColour);
        out.U32(b.TipColour);
        out.U32(b.GroundColour);
        out.U32(b.MaterialKey);
        if (b.Version >= 2)
            out.U32(b.Id);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> TrailBlockBytes(const TrailBlock& b, bool streamed, bool byteSwap)
{
    ByteWriter out(byteSwap);
    if (!streamed)
        out.U32(0);
    out.U32(b.Version);
    out.U32(b.Flags);
    out.U32(static_cast<uint32_t>(b.Segments.size()));
    for (const auto& [index, width] : b.Segments)
    {
        out.U32(index);
        out.F32(width);
    }
    out.U32(b.MaterialKey);
    // The version tests add up, each newer field going behind the older ones. Without segments, a
    // version 4 block has 44 bytes, or 40 streamed; each segment adds 8.
    if (b.Version >= 1)
        out.U32(b.PointMode);
    if (b.Version >= 2)
        out.F32(b.Interval);
    if (b.Version >= 3)
        out.U32(0);
    if (b.Version >= 4)
        for (float f : b.Offset)
            out.F32(f);
    return out.TakeBuffer();
}

std::vector<uint8_t> RippleBlock(const std::vector<uint8_t>* maskRows, const std::vector<uint8_t>* maskCells,
                                 bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(0);
    out.U32(maskRows ? 1 : 0);
    if (!maskRows)
        return out.TakeBuffer();
    // Reached with row counts present, but the cells may still be null: they are then written as a
    // zero count with no bytes. Nothing is padded, so 2 rows and 5 cells make 8 + 4 + 2 + 4 + 5 =
    // 23 bytes.
    for (const std::vector<uint8_t>* bytes : {maskRows, maskCells})
    {
        out.U32(bytes ? static_cast<uint32_t>(bytes->size()) : 0);
        if (bytes)
            out.Bytes(bytes->data(), bytes->size());
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> WaveGridBlockBytes(const WaveGridBlock& b, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(b.Version);
    for (int i = 0; i < 16; i++)
        out.F32(i % 5 == 0 ? 1.0f : 0.0f); // the identity
    out.U32(0);
    for (float f : {b.Damping, b.Stiffness, b.SourceDropScale, b.SourceValueScale, b.RandomAmplitude})
        out.F32(f);
    out.I32(b.RandomDrops);
    out.I32(b.Density);
    out.F32(b.NearDistance);
    out.F32(b.FarDamping);
    out.U32(b.NoDropsWhenFar);
    out.F32(b.FarDistance);
    if (b.Version >= 4)
        out.U32(0);
    return out.TakeBuffer();
}

std::vector<uint8_t> WaveSourceBlock(uint32_t version, uint32_t randomMode, float amplitude, float interval,
                                     bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(version);
    out.U32(0);
    // Older versions end after two words, and the random settings passed in are ignored.
    if (version < 2)
        return out.TakeBuffer();
    out.U32(randomMode);
    out.F32(amplitude);
    out.F32(interval);
    for (int i = 0; i < 3; i++)
    {
        out.F32(0.0f);
        out.F32(0.0f);
        out.U32(0);
    }
    out.F32(0.0f);
    return out.TakeBuffer();
}

std::vector<uint8_t> SectorPortalBlock(bool present, uint32_t mode, uint32_t sectorA, uint32_t sectorB, uint32_t flags,
                                       bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(present ? 1 : 0);
    // When the portal is absent, the mode, sectors and flags are ignored and the block stays at 4
    // bytes.
    if (present)
        for (uint32_t w : {mode, sectorA, sectorB, flags})
            out.U32(w);
    return out.TakeBuffer();
}

std::vector<uint8_t> WaterBlockBytes(const WaterBlock& b, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(0);
    out.U32(b.Version);
    out.F32(b.GlobalSize);
    out.F32(b.GlobalRatio);
    // Fields accumulate with the version, giving 16 bytes for version 0, 28 for 1, 32 for 2, 36
    // for 3, 68 for 4, 132 for 5, then 136, 140, 144, 172 and 184 for version 10.
    if (b.Version >= 1)
    {
        out.F32(b.Level);
        out.F32(b.EdgeLength);
        out.I32(b.MaxLevel);
    }
    if (b.Version >= 2)
        out.U32(b.ElementMask);
    if (b.Version >= 3)
        out.F32(b.Jitter);
    if (b.Version >= 4)
        for (int i = 0; i < 32; i++)
            out.U8(uint8_t(i));
    if (b.Version >= 5)
        for (int i = 0; i < 4; i++)
        {
            out.U32(uint32_t(i));
            out.F32(b.LayerSizes[i]);
            out.F32(0.0f);
            out.F32(1.0f);
        }
    if (b.Version >= 6)
        out.F32(b.FadeFactor);
    if (b.Version >= 7)
        out.U32(b.Flags);
    if (b.Version >= 8)
        out.F32(0.0f);
    if (b.Version >= 9)
    {
        out.F32(b.Grazing);
        out.F32(b.Steep);
        out.U32(b.RiverMode);
        for (int i = 0; i < 4; i++)
            out.F32(0.0f);
    }
    if (b.Version >= 10)
        for (int i = 0; i < 3; i++)
            out.F32(1.0f);
    return out.TakeBuffer();
}
// A 12-byte head of version, key and mode comes first, and the mode picks what follows; a mode
// above 3 leaves the head alone. The streamed flag matters for mode 0 of versions 4 to 7 and
// nowhere else.
std::vector<uint8_t> TriggeredEffectBlockBytes(const TriggeredEffectBlock& b, bool streamed, bool byteSwap)
{
    ByteWriter out(byteSwap);
    const uint32_t v = b.Version;
    out.U32(v);
    out.U32(b.Key);
    out.U32(b.Mode);
    if (b.Mode == 0)
    {
        out.U32(b.Options);
        out.F32(b.RiseDuration);
        if (v >= 3)
            out.F32(b.EndDuration);
        if (v >= 4 && v <= 7 && !streamed)
            out.U32(0);
        // The third key is older than the second: version 0 writes key 0, versions 1 to 4 write
        // keys 0 and 2, and from version 5 all three are written in index order.
        out.U32(b.ParticleKeys[0]);
        if (v >= 5)
            out.U32(b.ParticleKeys[1]);
        if (v >= 1)
            out.U32(b.ParticleKeys[2]);
        if (v >= 6)
        {
            out.F32(b.DissolveDuration);
            out.F32(b.HoldDuration);
            out.F32(b.Kept);
        }
        if (v >= 7)
        {
            out.F32(b.Softness);
            out.U32(b.Tint);
        }
        if (v >= 8)
            for (float f : {b.FlickerSpeed, b.FlickerAmplitude, b.DissolveIntensityScale, b.RiseIntensityDuration,
                            b.GlowOutDuration})
                out.F32(f);
        if (v >= 10)
            out.U32(b.Dissolved);
        // Stored order is not version order here: this version 17 word stands ahead of the path
        // fields that came with versions 11 to 16.
        if (v >= 17)
            out.U32(b.Dissolved2);
        if (v >= 11)
        {
            // Number of values per node end and of next links. Below version 14 the first three of
            // each array are written and the other four dropped.
            const uint32_t k = v < 14 ? 3 : 7;
            out.U32(b.StartNode);
            // An explicit NodeCount replaces just this word; the records below still follow Nodes,
            // so the two can differ.
            out.U32(b.NodeCount == 0xFFFFFFFFu ? static_cast<uint32_t>(b.Nodes.size()) : b.NodeCount);
            for (const EffectNode& n : b.Nodes)
            {
                // A node takes 32 bytes at version 11, 33 at 13, 69 at 14 and 77 from 15. The
                // byte-sized links leave later floats unaligned.
                out.F32(n.StartTime);
                for (uint32_t i = 0; i < k; i++)
                    out.F32(n.Start[i]);
                for (uint32_t i = 0; i < k; i++)
                    out.F32(n.End[i]);
                out.U8(0);
                for (uint32_t i = 0; i < k; i++)
                    out.U8(n.Next[i]);
                if (v >= 13)
                    out.U8(n.Mask);
                if (v >= 15)
                {
                    out.F32(n.EndTime);
                    out.F32(n.FinalLength);
                }
            }
        }
        if (v >= 12)
            out.U32(b.ProgressOffset);
        if (v >= 16)
            out.U32(b.TargetKey);
    }
    else if (b.Mode == 1)
    {
        for (int i = 0; i < 3; i++)
            out.U32(b.ParticleKeys[i]);
        out.F32(b.Delay);
        if (v >= 9)
            for (int i = 0; i < 3; i++)
                for (float f : b.Offsets[i])
                    out.F32(f);
        // The fourth key and its offset come as a pair at the end, not beside the first three, so
        // a version 9 block of 64 bytes is the beginning of the 80-byte version 10 layout.
        if (v >= 10)
        {
            out.U32(b.ParticleKeys[3]);
            for (float f : b.Offsets[3])
                out.F32(f);
        }
    }
    else if (b.Mode == 2)
    {
        // Modes 2 and 3 have the same fields in every version, 28 and 20 bytes with the head.
        for (float f : b.Vector)
            out.F32(f);
        out.F32(b.Value);
    }
    else if (b.Mode == 3)
    {
        out.U32(b.Colour);
        out.U32(b.SubMaterial);
    }
    return out.TakeBuffer();
}
} // namespace fix
