/*
 * Builds small binary files in memory, fields packed in the order a reader meets them, and returns
 * the bytes. Variable-length lists have their count written ahead of them, apart from key lists,
 * whose layout is left to WriteKeyEntries. Callers supply sorting and valid keys, as neither is
 * checked here.
 */
#include "ListFileWriter.h"

#include <stdexcept>

namespace fix
{
namespace
{
std::vector<uint8_t> TwoWordFile(uint32_t first, uint32_t second, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(first);
    out.U32(second);
    return out.TakeBuffer();
}
} // namespace

std::vector<uint8_t> WriteKeyList(const std::vector<uint32_t>& keys, DataForm form, bool byteSwap)
{
    ByteWriter out(byteSwap);
    WriteKeyEntries(out, keys, form);
    return out.TakeBuffer();
}

std::vector<uint8_t> WriteNetworkRecord(const NetworkRecordFile& network, bool byteSwap)
{
    return TwoWordFile(network.FirstNodeKey, network.Flags, byteSwap);
}

std::vector<uint8_t> WriteLinkTable(const std::vector<LinkTableEntryFile>& entries, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(static_cast<uint32_t>(entries.size()));
    for (const LinkTableEntryFile& entry : entries)
    {
        out.U32(entry.NetworkKey);
        // The link count is written even when zero, so the next entry's start can be found. An
        // entry with two links takes 8 + 2 * 9 = 26 bytes.
        out.U32(static_cast<uint32_t>(entry.Links.size()));
        for (const LinkFile& link : entry.Links)
        {
            out.U16(link.Flags);
            out.U32(link.TargetKey);
            out.U8(link.Value);
            out.U16(link.Extra);
        }
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> WriteGroup(const GroupFile& group, bool byteSwap)
{
    return TwoWordFile(group.ObjectTableKey, group.Value, byteSwap);
}

std::vector<uint8_t> WriteBoneVisuals(const std::vector<BoneVisualFile>& bones)
{
    // Checked before the cast below, which would turn 256 bones into a count of 0.
    if (bones.size() > 255)
        throw std::length_error("a bone-visual file counts its bones in one byte");
    ByteWriter out;
    out.U8(static_cast<uint8_t>(bones.size()));
    for (const BoneVisualFile& bone : bones)
    {
        out.U8(bone.BoneIndex);
        out.U8(bone.FirstValue);
        out.U8(bone.VisualChoice);
    }
    return out.TakeBuffer();
}
} // namespace fix
