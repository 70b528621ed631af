#include "ActionWriter.h"

namespace fix
{
std::vector<uint8_t> WriteAction(const ActionFile& action, DataForm form, bool byteSwap)
{
    if (action.Items.empty())
        return {};
    const bool direct = form == DataForm::Direct;
    ByteWriter w(byteSwap);
    w.U8(static_cast<uint8_t>(action.Items.size()));
    w.U8(action.LoopItem);
    if (direct)
        w.Zeros(2);
    for (const ActionItemFile& item : action.Items)
    {
        for (uint32_t key : item.Tracks)
            w.U32(key);
        w.F32(item.Frequency);
        w.U32(item.Transitions.empty() ? 0 : 1);
        w.U32(item.ShapeKey);
        w.U8(item.Repeats);
        w.U8(item.Unused);
        w.U8(item.Flags);
        w.U8(item.CustomBits);
        w.U16(item.CustomFlags);
        if (direct)
            w.Zeros(2);
    }
    for (const ActionItemFile& item : action.Items)
    {
        if (item.Transitions.empty())
            continue;
        if (direct)
            w.Zeros(4);
        w.U32(static_cast<uint32_t>(item.Transitions.size()));
        if (direct)
            w.Zeros(4);
        w.U32(item.GrowthStep);
        for (const ActionTransitionFile& t : item.Transitions)
        {
            w.U32(t.Key);
            if (direct)
                w.Zeros(4);
        }
        for (const ActionTransitionFile& t : item.Transitions)
        {
            w.U16(static_cast<uint16_t>(t.Action));
            w.U8(t.Flags);
            w.U8(t.Blend);
        }
    }
    return w.TakeBuffer();
}

std::vector<uint8_t> WriteActionKit(const std::vector<uint32_t>& actionKeys, DataForm form, bool byteSwap)
{
    ByteWriter w(byteSwap);
    for (uint32_t key : actionKeys)
    {
        w.U32(key);
        if (form == DataForm::Direct)
            w.U32(0);
    }
    return w.TakeBuffer();
}

std::vector<uint8_t> WriteShapeTable(const std::vector<ShapeEntryFile>& entries)
{
    ByteWriter w;
    w.U8(static_cast<uint8_t>(entries.size()));
    for (const ShapeEntryFile& e : entries)
    {
        w.U8(e.Bone);
        w.U8(e.ChannelId);
        w.U8(e.Choice);
    }
    return w.TakeBuffer();
}
} // namespace fix
