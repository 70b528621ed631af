/*
 * Turns world files, world lists and the world-list index into bytes, field by field in file
 * order. Each writer fills one ByteWriter, made with the caller's byte-swap switch, and hands over
 * its buffer. Keys are written as given, without a check that they lead anywhere.
 */
#include "WorldFileWriter.h"

namespace fix
{
std::vector<uint8_t> WriteWow(const WowFile& world, DataForm form, bool byteSwap)
{
    ByteWriter out(byteSwap);
    WriteTag(out, ".wow");
    out.U32(world.Version);
    out.U32(world.ObjectCapacity);
    // The editor words make the whole difference between the forms: 4 + 4 + 44 = 52 bytes, which
    // is 228 less 176.
    WriteEditorZeros(out, form, 4);
    out.FixedString(world.Name, 60);
    out.U32(world.SilenceListKey);
    WriteMatrix(out, world.WorldMatrix);
    out.F32(world.Focal);
    out.U32(world.BackgroundColour);
    WriteEditorZeros(out, form, 4);
    out.I32(world.DisplayThreshold);
    WriteEditorZeros(out, form, 36 + 4 + 4);
    out.U32(world.GridKeyA);
    out.U32(world.GridKeyB);
    out.U32(world.ObjectListKey);
    out.U32(world.NetworkListKey);
    out.U32(world.TextKey);
    return out.TakeBuffer();
}

std::vector<uint8_t> WriteWol(const std::vector<WolEntry>& entries, bool byteSwap)
{
    ByteWriter out(byteSwap);
    // No count is written: the list is as long as its file, 8 bytes an entry, and an empty list
    // gives no bytes.
    for (const WolEntry& entry : entries)
    {
        out.U32(entry.Key);
        out.U32(entry.Tag);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> WriteWorldListIndex(const std::vector<WorldListIndexRecord>& records, bool byteSwap)
{
    ByteWriter out(byteSwap);
    // Counts lead here, unlike in the list: one record of two worlds takes 4 + 4 + 4 + 8 = 20
    // bytes.
    out.U32(static_cast<uint32_t>(records.size()));
    for (const WorldListIndexRecord& record : records)
    {
        out.U32(record.ListKey);
        out.U32(static_cast<uint32_t>(record.WorldKeys.size()));
        for (const uint32_t key : record.WorldKeys)
            out.U32(key);
    }
    return out.TakeBuffer();
}
} // namespace fix
