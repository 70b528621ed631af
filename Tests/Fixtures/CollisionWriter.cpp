/*
 * Turns collision descriptions into bytes, field by field, on the end of the caller's ByteWriter,
 * which also decides the byte order. Nested parts are written depth first, mostly as a count
 * followed by its entries, with the counts taken from the vectors and cut to the width of their
 * field. The caller must therefore keep each list within that width, for instance 255 zones in a
 * set. The chosen form decides whether names, editor fields and the neighbour marker appear.
 */
#include "CollisionWriter.h"

namespace fix
{
namespace
{
void WriteFloats(ByteWriter& out, const std::vector<float>& values)
{
    for (float v : values)
        out.F32(v);
}

// A zone record; own zones of a set carry an editor byte before the name length.
void WriteZone(ByteWriter& out, const Zone& zone, DataForm form, bool ownZone)
{
    out.U8(zone.Flags);
    out.U8(zone.Kind);
    out.U8(zone.Byte2);
    out.U8(zone.Value);
    if (ownZone)
        WriteEditorZeros(out, form, 1);
    // The length is written in both forms, but a stream goes straight on to the shape without the
    // characters. It leaves out the closing 0: the name "ab" gives length 2 and then 3 bytes.
    out.U32(static_cast<uint32_t>(zone.Name.size()));
    if (form == DataForm::Direct)
    {
        out.Bytes(zone.Name.data(), zone.Name.size());
        out.U8(0);
    }
    WriteFloats(out, zone.Shape);
}
} // namespace

void WriteGameMaterialTable(ByteWriter& out, const std::vector<GameMaterial>& materials)
{
    out.U32(static_cast<uint32_t>(materials.size()));
    // All ids come first as one block; the records follow in the same order, so the position alone
    // ties a record to its id.
    for (const GameMaterial& m : materials)
        out.U32(m.Id);
    for (const GameMaterial& m : materials)
    {
        out.U32(m.Flags);
        out.F32(m.Factor1);
        out.F32(m.Factor2);
        out.U8(m.SoundMaterial);
        out.U8(m.Byte);
        out.U16(m.IdField);
    }
}

void WriteCob(ByteWriter& out, const Cob& cob, DataForm form)
{
    out.U32(cob.MaterialTableKey);
    out.U8(cob.Kind);
    out.U8(cob.Flags);
    // Only kinds 1-3 and 5 have a shape part; for another kind the line events follow the flags at
    // once.
    if (cob.Kind == 5)
    {
        out.U32(static_cast<uint32_t>(cob.Points.size()));
        for (const Vector3& p : cob.Points)
            WriteVector(out, p);
        out.U32(static_cast<uint32_t>(cob.FaceNormals.size()));
        for (const Vector3& n : cob.FaceNormals)
            WriteVector(out, n);
        out.U32(static_cast<uint32_t>(cob.Elements.size()));
        for (const MeshElement& e : cob.Elements)
        {
            out.U16(static_cast<uint16_t>(e.Triangles.size()));
            out.U16(e.Word);
            out.U32(e.MaterialId);
            for (const auto& t : e.Triangles)
                for (uint16_t i : t)
                    out.U16(i);
        }
        const bool neighbours = form == DataForm::Stream || cob.WithNeighbours;
        if (neighbours)
        {
            // Read by key, the block is optional and the marker announces it; a stream has it
            // without a marker.
            if (form == DataForm::Direct)
                out.U32(kNeighbourMarker);
            for (const auto& n : cob.Neighbours)
                for (uint16_t i : n)
                    out.U16(i);
            // The partition sits inside the neighbour block: read by key without neighbours, none
            // is written even when the flag is set.
            if (cob.Flags & 0x08)
            {
                out.I32(static_cast<int32_t>(cob.Partition.size()));
                for (const PartitionBox& b : cob.Partition)
                {
                    // The number of lists stands before the box's corners, the lists themselves
                    // after them.
                    out.I32(static_cast<int32_t>(b.Lists.size()));
                    WriteVector(out, b.Max);
                    WriteVector(out, b.Min);
                    for (const PartitionList& l : b.Lists)
                    {
                        out.U16(l.Element);
                        out.U16(static_cast<uint16_t>(l.Triangles.size()));
                        for (uint16_t t : l.Triangles)
                            out.U16(t);
                    }
                }
            }
        }
    }
    else if (cob.Kind >= 1 && cob.Kind <= 3)
    {
        out.U32(cob.MaterialId);
        // No count goes before the shape words, so their number must fit the kind: 6 for a box, 4
        // for a sphere, 5 for a cylinder.
        WriteFloats(out, cob.Shape);
    }
    out.U32(static_cast<uint32_t>(cob.LineEvts.size()));
    for (const LineEvt& e : cob.LineEvts)
    {
        out.U32(e.Type);
        // HasData alone decides bit 31, whatever Flags holds there: 0x80000005 without data is
        // written as 0x00000005, so the flag word and the optional last word agree.
        out.U32(e.HasData ? (e.Flags | 0x80000000u) : (e.Flags & 0x7FFFFFFFu));
        WriteVector(out, e.End0);
        WriteVector(out, e.End1);
        WriteVector(out, e.Direction);
        out.F32(e.Length);
        if (e.HasData)
            out.U32(e.Data);
    }
}

void WriteColMapOneKey(ByteWriter& out, uint32_t cobKey)
{
    out.U32(cobKey);
}

void WriteColMap(ByteWriter& out, const std::vector<uint32_t>& cobKeys, uint8_t activeMask, uint8_t byte2,
                 uint8_t byte3)
{
    // Four single bytes come before the keys, so one key takes 8 bytes here and two keys take 12.
    out.U8(static_cast<uint8_t>(cobKeys.size()));
    out.U8(activeMask);
    out.U8(byte2);
    out.U8(byte3);
    for (uint32_t key : cobKeys)
        out.U32(key);
}

void WriteZoneSet(ByteWriter& out, const ZoneSet& descriptor, DataForm form)
{
    out.U8(static_cast<uint8_t>(descriptor.Zones.size()));
    out.U8(descriptor.Byte1);
    WriteEditorZeros(out, form, 2);
    out.Bytes(descriptor.IdTable.data(), descriptor.IdTable.size());
    for (const Zone& z : descriptor.Zones)
        WriteZone(out, z, form, false);
}

void WriteDetectionZoneSet(ByteWriter& out, const DetectionZoneSet& set, DataForm form)
{
    out.U32(set.DescriptorKey);
    out.U8(set.NbZones);
    out.U8(set.NbShared);
    // This count follows the vector, while the two before it are written as given and may be set
    // to disagree with it.
    out.U8(static_cast<uint8_t>(set.OwnZones.size()));
    out.U8(set.Priority);
    out.Bytes(set.Slots.data(), set.Slots.size());
    for (const Zone& z : set.OwnZones)
        WriteZone(out, z, form, true);
    out.U16(set.ActiveMask);
    out.U16(set.OwnMask);
    WriteEditorZeros(out, form, 2);
    out.U16(set.MaterialMask);
    out.U16(set.ContactWord);
    out.U8(set.Byte1);
    out.U8(set.Byte2);
}

void WriteDetectionZoneSetShort(ByteWriter& out, uint32_t descriptorKey)
{
    out.U32(descriptorKey);
}
} // namespace fix
