/*
 * Serialises actions, action kits and shape tables into the byte layouts the tests load, and
 * builds a small sample kit from them. The direct form carries zero words and padding that the
 * stream form leaves out, while the order of the values is the same in both. An action is written
 * in two passes, first the fixed-size items and then the transition blocks of those items that
 * have any.
 */
#include "ActionWriter.h"

#include "EventTrackWriter.h"

namespace fix
{
std::vector<uint8_t> WriteAction(const ActionFile& action, DataForm form, bool byteSwap)
{
    if (action.Items.empty())
        return {};
    const bool direct = form == DataForm::Direct;
    ByteWriter w(byteSwap);
    // The count is a single byte, so an action can hold at most 255 items.
    w.U8(static_cast<uint8_t>(action.Items.size()));
    w.U8(action.LoopItem);
    if (direct)
        w.Zeros(2);
    for (const ActionItemFile& item : action.Items)
    {
        for (uint32_t key : item.Tracks)
            w.U32(key);
        w.F32(item.Frequency);
        // A non-zero word announces a transition block. The blocks follow in item order without
        // any index, so this word must agree with the test in the second pass.
        w.U32(item.Transitions.empty() ? 0 : 1);
        w.U32(item.ShapeKey);
        w.U8(item.Repeats);
        w.U8(item.Unused);
        w.U8(item.Flags);
        w.U8(item.CustomBits);
        w.U16(item.CustomFlags);
        // Pads the item from 50 to 52 bytes, keeping the next item's words on a multiple of four.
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
        // The keys come first as one array, then these four-byte records in the same order.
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
        // An entry takes 8 bytes in the direct form and 4 in a stream.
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

namespace
{
// One root track of key events of `frames` each, at x = start, start + 1...
std::vector<uint8_t> RootTrack(const std::vector<uint16_t>& frames, float start)
{
    EventTrackFile t;
    t.KeySize = 64;
    float x = start;
    for (uint16_t f : frames)
    {
        // The events step by one unit: two frame counts from start 0 give x = 0, then x = 1.
        t.Events.push_back({f, 0x0080, true, KeyPoints({{x, 0.0f, 0.0f}})});
        x += 1.0f;
    }
    EventListFile list;
    list.Tracks = {t};
    return WriteEventList(list);
}
} // namespace

std::vector<KeyedFile> SampleActorKit(uint32_t base)
{
    // Takes five consecutive keys, so the bases of two kits must lie at least five apart.
    const uint32_t kit = base;
    const uint32_t idle = base + 1;
    const uint32_t walk = base + 2;
    const uint32_t idleTracks = base + 3;
    const uint32_t walkTracks = base + 4;

    ActionFile idleAction;
    idleAction.LoopItem = 0;
    ActionItemFile still;
    still.Tracks[0] = idleTracks;
    still.Transitions = {{1, 1, 0, 0x0B}}; // to walk, blended over 12 frames
    idleAction.Items = {still};

    ActionFile walkAction;
    walkAction.LoopItem = 0;
    ActionItemFile step;
    step.Tracks[0] = walkTracks;
    step.Transitions = {{0, 0, 0, 0x47}}; // to idle, 8 frames eased in
    walkAction.Items = {step, step};

    // Idle is entry 0 and walk entry 1 of the kit; the transitions above name their targets by
    // these positions, so the order must stay.
    return {
        {kit, WriteActionKit({idle, walk})}, {idle, WriteAction(idleAction)},         {walk, WriteAction(walkAction)},
        {idleTracks, RootTrack({60}, 0.0f)}, {walkTracks, RootTrack({15, 15}, 0.0f)},
    };
}
} // namespace fix
