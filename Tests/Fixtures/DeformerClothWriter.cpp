/*
 * Turns plain records into the byte blocks of mesh deformers, springs, pendulums and cloth. Public
 * functions fill a ByteWriter and hand back its buffer, so the order of the write calls is the
 * layout. The stream flag leaves out editor words and blank names, while the version or mode word
 * decides which optional fields follow and may end a block early. List lengths mostly come from
 * the vectors themselves, but a few counts are passed through as the caller gave them.
 */
#include "DeformerClothWriter.h"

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

// The editor word (none in a stream) and the version, mode or count word.
ByteWriter VersionedHead(uint32_t version, bool stream, bool byteSwap)
{
    // The writer is returned so that the caller goes on appending to it with the same byte-swap
    // setting.
    ByteWriter out(byteSwap);
    if (!stream)
        out.U32(0);
    out.U32(version);
    return out;
}

void Matrix(ByteWriter& out, const Matrix68& m)
{
    // Axes already holds each scale after its axis, so it goes out straight through: 12 floats, 3
    // of translation, w and the type are 17 words, 68 bytes.
    for (float f : m.Axes)
        out.F32(f);
    Vector(out, m.T);
    out.F32(m.W);
    out.U32(m.Type);
}

// Shared by the standalone block and by the gizmo and bump sway elements, so nested pendulums obey
// the same version rule. A version 1 pendulum without limits takes 36 bytes; each limit adds 48 in
// a stream and 68 otherwise.
void Pendulum(ByteWriter& out, const PendulumBlock& b, bool stream)
{
    out.U32(b.Version);
    out.U32(b.Flags);
    out.F32(b.Inertia);
    out.F32(b.TimeScale);
    Vector(out, b.Gravity);
    out.U32(static_cast<uint32_t>(b.Limits.size()));
    for (const PendulumLimitRec& l : b.Limits)
    {
        for (Vec3 n : {l.Na, l.Nb, l.Nd, l.Nc})
            Vector(out, n);
        if (!stream)
            for (int i = 0; i < 5; i++)
                out.U32(0);
    }
    // An equality test: with another version the data end after the limits.
    if (b.Version == 1)
        out.F32(b.WindFactor);
}
} // namespace

std::vector<uint8_t> SnapVerticesBlock(uint32_t sourceKey, const std::vector<SnapPair>& pairs, bool stream,
                                       bool byteSwap)
{
    ByteWriter out(byteSwap);
    if (!stream)
        out.U32(0);
    out.U32(sourceKey);
    // With two pairs the block is 12 + 2 x 8 = 28 bytes, or 24 in a stream.
    out.U32(static_cast<uint32_t>(pairs.size()));
    for (const SnapPair& p : pairs)
    {
        out.U32(p.Own);
        out.U32(p.Source);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> VertexWaveBlockBytes(const VertexWaveBlock& b, bool byteSwap)
{
    ByteWriter out(byteSwap);
    // Size is written as given, not measured; the default 28 matches the seven 4-byte words
    // written here.
    out.U32(b.Size);
    out.U32(b.Flags);
    for (float f : {b.Phase, b.Amplitude, b.Frequency, b.Speed})
        out.F32(f);
    out.I32(b.ElementMaterial);
    return out.TakeBuffer();
}

std::vector<uint8_t> MirrorBlock(uint32_t axis, float offset, bool stream, bool byteSwap)
{
    ByteWriter out(byteSwap);
    if (!stream)
        out.U32(0);
    out.U32(axis);
    out.F32(offset);
    return out.TakeBuffer();
}

std::vector<uint8_t> VerletChainBlockBytes(const VerletChainBlock& b, bool stream, bool byteSwap)
{
    ByteWriter out = VersionedHead(b.Version, stream, byteSwap);
    // Version 0 leaves just the head: 8 bytes, or 4 in a stream.
    if (b.Version == 0)
        return out.TakeBuffer();
    out.F32(b.SegmentLength);
    // The only difference between version 1 and later ones: one gravity float instead of three, so
    // the whole block is 244 bytes rather than 252 (4 fewer in a stream).
    if (b.Version == 1)
        out.F32(b.Gravity.z);
    else
        Vector(out, b.Gravity);
    for (float f : {b.Reserved3, b.FloorZ, b.Reserved2, b.Reserved1})
        out.F32(f);
    out.U32(b.Flags);
    out.U32(b.NumObjects);
    out.I32(b.AnchorIndex);
    // Always 50 slots, whatever NumObjects says. With MemberIndex {7, 3} the slots hold 7, 3, 2,
    // 3, 4 and so on up to 49; members past the fiftieth are dropped.
    for (int32_t i = 0; i < 50; i++)
        out.I32(i < static_cast<int32_t>(b.MemberIndex.size()) ? b.MemberIndex[static_cast<size_t>(i)] : i);
    return out.TakeBuffer();
}

std::vector<uint8_t> PositionSpringBlockBytes(const PositionSpringBlock& b, bool stream, bool byteSwap)
{
    ByteWriter out = VersionedHead(b.Mode, stream, byteSwap);
    if (b.Mode == 0)
        return out.TakeBuffer();
    out.F32(b.Stiffness);
    out.F32(b.Damping);
    Vector(out, b.BoxMin);
    Vector(out, b.BoxMax);
    Vector(out, b.Gravity);
    // Mode 2 makes the block 56 bytes instead of 52, before the editor word is left out for a
    // stream.
    if (b.Mode == 2)
        out.F32(b.WindFactor);
    return out.TakeBuffer();
}

std::vector<uint8_t> ChainFollowBlock(uint32_t count, float turnRate, float lengthRate, float turnRateStep,
                                      const std::vector<uint32_t>& indices, bool stream, bool byteSwap)
{
    // The count takes the place of the version word and is not checked against the indices, so the
    // caller keeps the two in step.
    ByteWriter out = VersionedHead(count, stream, byteSwap);
    out.F32(turnRate);
    out.F32(lengthRate);
    out.F32(turnRateStep);
    // Missing indices become 0 and those past the twentieth are dropped, which keeps the size
    // fixed.
    for (size_t i = 0; i < 20; i++)
        out.U32(i < indices.size() ? indices[i] : 0);
    return out.TakeBuffer();
}

std::vector<uint8_t> InertialTiltBlock(Vec3 returnRates, bool stream, bool byteSwap)
{
    ByteWriter out = VersionedHead(0, stream, byteSwap);
    Vector(out, returnRates);
    out.U32(0);
    return out.TakeBuffer();
}

std::vector<uint8_t> MorphingBlockBytes(const MorphingBlock& b, bool stream, bool byteSwap)
{
    ByteWriter out(byteSwap);
    // Both list sizes stand in the head, ahead of all targets and channels. NbPoints is the
    // caller's value and is not derived from the targets.
    for (uint32_t w : {b.Version, b.Spare, b.NbPoints, static_cast<uint32_t>(b.Targets.size()),
                       static_cast<uint32_t>(b.Channels.size())})
        out.U32(w);
    // The head before the first target is 20 bytes in version 1, 28 in version 2 and 44 in version
    // 3.
    if (b.Version == 2 || b.Version == 3)
    {
        out.F32(b.CycleDuration);
        out.F32(b.CycleOverlap);
    }
    if (b.Version == 3)
        for (float f : {b.IntervalMin, b.IntervalMax, b.NoiseFrequency, b.NoiseScale})
            out.F32(f);
    // The records carry no names, so targets and channels share this blank one.
    const std::vector<uint8_t> name(64, 0);
    for (const MorphTargetRec& t : b.Targets)
    {
        // The one count covers two runs, first all indices and then all deltas, and comes from
        // Index alone. Delta must have the same length, or the next record starts at a different
        // place than the count implies.
        out.U32(static_cast<uint32_t>(t.Index.size()));
        if (!stream)
            out.Bytes(name);
        for (uint32_t i : t.Index)
            out.U32(i);
        for (Vec3 d : t.Delta)
            Vector(out, d);
    }
    for (const MorphChannelRec& ch : b.Channels)
    {
        out.U32(static_cast<uint32_t>(ch.Keys.size()));
        out.F32(ch.Weight);
        out.F32(ch.Position);
        if (!stream)
            out.Bytes(name);
        for (uint32_t k : ch.Keys)
            out.U32(k);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> VertexSpringsBlockBytes(const VertexSpringsBlock& b, bool stream, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(b.Empty);
    if (b.Empty != 0)
        return out.TakeBuffer();
    out.U32(b.Flags);
    out.U32(static_cast<uint32_t>(b.RestPos.size()));
    for (float f : {b.RestLength, b.ContactForce, b.WindFactor})
        out.F32(f);
    Vector(out, b.BaseForce);
    for (Vec3 p : b.RestPos)
        Vector(out, p);
    // Here the editor word sits between the rest positions and the bindings instead of leading the
    // block.
    if (!stream)
        out.U32(0);
    // Each list has its own count, even when empty. A binding is 5 bytes with no padding, so two
    // bindings take 4 + 10 = 14 bytes and what follows may be unaligned.
    for (const auto* list : {&b.VertexBindings, &b.CobBindings})
    {
        out.U32(static_cast<uint32_t>(list->size()));
        for (const SpringBindingRec& r : *list)
        {
            out.U8(r.Node);
            out.F32(r.T);
        }
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> PendulumBlockBytes(const PendulumBlock& b, bool stream, bool byteSwap)
{
    ByteWriter out(byteSwap);
    Pendulum(out, b, stream);
    return out.TakeBuffer();
}

std::vector<uint8_t> GizmoPendulumBlock(uint32_t version, const std::vector<GizmoPendulumRec>& elements, bool stream,
                                        bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(version);
    // Any version but 1 leaves the version word alone, and the elements are ignored.
    if (version != 1)
        return out.TakeBuffer();
    out.U32(static_cast<uint32_t>(elements.size()));
    out.F32(0);
    for (const GizmoPendulumRec& e : elements)
    {
        // An element is the index, a 68-byte matrix and a pendulum: 108 bytes with a default
        // pendulum that has no limits.
        out.U32(e.Index);
        Matrix(out, e.Rest);
        Pendulum(out, e.Pendulum, stream);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> BumpSwayBlockBytes(const BumpSwayBlock& b, bool stream, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(b.Version);
    // Versions 0 and 1 still write everything except the sound fields; only those above 2 stop
    // here.
    if (b.Version > 2)
        return out.TakeBuffer();
    if (b.Version == 2)
    {
        out.U32(b.Sound);
        out.F32(b.SoundThreshold);
    }
    for (float f : {b.RangeSquared, b.PushFactor, b.VerticalPush})
        out.F32(f);
    out.U32(static_cast<uint32_t>(b.Elements.size()));
    for (const BumpSwayRec& e : b.Elements)
    {
        Matrix(out, e.M0);
        Matrix(out, e.M2);
        Pendulum(out, e.Pendulum, stream);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> ClothBlockBytes(const ClothBlock& b, bool stream, bool byteSwap)
{
    ByteWriter out = VersionedHead(b.Version, stream, byteSwap);
    if (b.Version == 0)
        return out.TakeBuffer();
    // Flags need exactly version 3, whereas the friction pair below is written from version 2 up.
    // Before the points that gives 84 bytes for version 1, 92 for version 2 and 96 for version 3,
    // each 4 less in a stream.
    if (b.Version == 3)
        out.U32(b.Flags);
    // The three counts stand together here, so the points (16 bytes each), links (12) and planes
    // (16) must follow in this same order with nothing between them.
    for (uint32_t w : {b.OuterIterations, b.LinkIterations, static_cast<uint32_t>(b.Points.size()),
                       static_cast<uint32_t>(b.Links.size()), static_cast<uint32_t>(b.Planes.size())})
        out.U32(w);
    Vector(out, b.Gravity);
    out.F32(b.DtSmoothing);
    Vector(out, b.WindMin);
    Vector(out, b.WindMax);
    for (float f : {b.NoiseScaleU, b.NoiseScaleV, b.NoiseSpeedU, b.NoiseSpeedV})
        out.F32(f);
    if (b.Version >= 2)
    {
        out.F32(b.FrictionSlow);
        out.F32(b.FrictionSlide);
    }
    for (const ClothPointRec& p : b.Points)
    {
        out.U32(p.Flags);
        out.U32(p.Index);
        out.F32(p.U);
        out.F32(p.V);
    }
    for (const ClothLinkRec& l : b.Links)
    {
        out.U32(l.A);
        out.U32(l.B);
        out.F32(l.Rest);
    }
    for (const ClothPlaneRec& p : b.Planes)
    {
        Vector(out, p.Normal);
        out.F32(p.D);
    }
    return out.TakeBuffer();
}
} // namespace fix
