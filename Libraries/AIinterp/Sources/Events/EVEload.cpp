// The reader of event-track resources.
//
// Every count and size comes from the file: events, key values and script
// nodes are checked against the end of the resource and against the track's
// key-data block before anything is written, and a resource that does not
// fit is a fatal error naming its key.
#include "EVEprivate.h"

#include "AIalloc.h"
#include "BIGio.h"
#include "BIGread.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "OBJload.h"
#include "PCApp.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// Turns the bytes of an event-track resource into track data in memory. ReadList takes the list
// header and the track headers, ReadEvents sizes and allocates a track's key block and walks its
// events, and ReadKeys or ReadScript fills the block. A TrackReader carries what later events
// borrow from earlier ones: shared flags, sizes and the last rotation. Compressed keys are
// expanded on the way to the forms the key player decodes. Mirrored references and script nodes
// stay unresolved here, marked by a track flag, and object references are queued after the last
// track is read.
#define EVELOAD_SOURCE "Libraries/AIinterp/Sources/Events/EVEload.cpp"

namespace
{
constexpr uint32_t E = LOA_ReadFlag_EditorOnly;

// Track-header event options.
enum : uint16_t
{
    // These bits direct the reading and are not kept: ReadList passes on f & 0x3F00 and stores f &
    // 0x40BF, which have no bit in common.
    Opt_ByteDuration = 0x0200,
    Opt_SameFlags = 0x0800,
    Opt_SameKeyFlags = 0x1000,
    Opt_Packed = 0x2000,
};

// The data being read: a rejected resource leaves nothing behind.
EVE_tdst_ListTracksData* s_pst_Reading = nullptr;

// Does not return, and the checks in this reader rely on that: the code after them assumes the
// condition held.
[[noreturn]] void Fatal(int32_t line, const char* message)
{
    if (EVE_tdst_ListTracksData* partial = s_pst_Reading)
    {
        // Cleared before the free, so the same data cannot be released a second time.
        s_pst_Reading = nullptr;
        EVE_FreeData(partial);
    }
    char key[16];
    std::snprintf(key, sizeof key, "%08X", LOA_GetCurrentKey());
    PCApp_Assert(1, EVELOAD_SOURCE, line, "0", message, key, 1);
}

// A quaternion component as i16: x 32767, plus a half, truncated (so
// negatives move up), as stored files expect. The file's floats may be
// anything, and a component lies in [-1, 1].
int16_t ToI16(float v)
{
    // Written as a negated comparison so that a NaN enters here too; it fails both inner tests and
    // becomes 0. Without the limits, converting an outsized float to 16 bits would be undefined.
    if (!(v >= -1.0f))
        v = v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
    else if (v > 1.0f)
        v = 1.0f;
    // 1.0 gives 32767.5, cut to 32767, while -1.0 gives -32766.5, cut to -32766.
    return static_cast<int16_t>(v * 32767.0f + 0.5f);
}

// Where one track's key values go, and how much room is left there.
struct KeyArea
{
    uint8_t* pc_Block;
    uint32_t ul_Size;
    // Advanced by unpacked keys and scripts, which follow one another. Packed keys are placed by
    // event index and leave it alone.
    uint32_t ul_Used;
};

// Checks a range of the block and returns its address without marking it used; the caller moves
// ul_Used. A track without a block fails here as soon as an event needs room. The sum is made in
// 64 bits so that a large offset cannot wrap past the test.
uint8_t* TakeKeyBytes(KeyArea* area, uint32_t offset, uint32_t size)
{
    if (!area->pc_Block || uint64_t(offset) + size > area->ul_Size)
        Fatal(__LINE__, "EVE_ListTracksFile: key data past the track's key-data size");
    return area->pc_Block + offset;
}

void PutI16(uint8_t* p, int16_t v)
{
    std::memcpy(p, &v, 2);
}
void PutF32(uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
}

// What the reading of one track's events carries from event to event.
struct TrackReader
{
    LOA_tdst_Cursor* c;
    EVE_tdst_Track* track;
    uint16_t options;
    uint16_t version;
    KeyArea area;
    uint16_t firstFlags;
    // The size of the first key as held in memory, after any conversion; packed tracks take their
    // stride from it.
    uint16_t firstSize;
    // Kept as read from the file, before ReadKeys adds a flag of its own, so that later events
    // sharing it go through the same conversion.
    uint16_t firstKeyFlags;
    // Separate from the event index, because the first event with keys need not be event 0.
    bool haveFirstKey;
    // The last quaternion read, the base for the next delta rotation. It starts as the identity,
    // and matrix keys do not change it.
    float prevQuat[4];
};

bool QuatOnly(uint16_t keyFlags)
{
    return (keyFlags & EVE_C_KeyFlag_Quaternion) && !(keyFlags & EVE_C_KeyFlag_Matrix);
}
bool CompressedTranslation(uint16_t keyFlags)
{
    // Reaching 0x0800 means that at least one of the top five bits is set, the same bits
    // ReadCompressedTranslation picks its form from.
    return (keyFlags & EVE_C_KeyFlag_Degree) && keyFlags >= 0x0800;
}
bool CompressedRotation(uint16_t keyFlags)
{
    return !(keyFlags & EVE_C_KeyFlag_Degree) && (keyFlags & (EVE_C_KeyFlag_Quaternion | EVE_C_KeyFlag_Matrix)) &&
           (keyFlags & EVE_C_KeyFlag_QuatDelta);
}

// Four i16 quaternion components of the block from floats (w last).
void StoreQuat(uint8_t* values, const float q[4])
{
    for (int i = 0; i < 4; i++)
        PutI16(values + 2 * i, ToI16(q[i]));
}

// The file holds x, y and z, either whole as three 16-bit values or as a change from the previous
// rotation in four bytes. The fourth component is rebuilt from the unit length.
void ReadCompressedRotation(TrackReader* r, uint16_t keyFlags, float q[4])
{
    LOA_tdst_Cursor* c = r->c;
    float x, y, z;
    if (keyFlags & 0x0080)
    {
        x = static_cast<int16_t>(LOA_Cursor_Short(c)) / 32767.0f;
        y = static_cast<int16_t>(LOA_Cursor_Short(c)) / 32767.0f;
        z = static_cast<int16_t>(LOA_Cursor_Short(c)) / 32767.0f;
    }
    else
    {
        float p[4] = {r->prevQuat[0], r->prevQuat[1], r->prevQuat[2], r->prevQuat[3]};
        // A quaternion and its negative are the same rotation. Components rebuilt below have w >=
        // 0, so the base is brought to that sign before the deltas are added.
        if (p[3] < 0.0f)
            for (float& v : p)
                v = -v;
        int32_t base[3] = {ToI16(p[0]), ToI16(p[1]), ToI16(p[2])};
        // The wide delta goes to the component the flag names.
        const int wide = (keyFlags & 0x0100) ? 0 : (keyFlags & 0x0200) ? 1 : 2;
        // The values are stored in x, y, z order whichever is wide: with 0x0200 set, a byte, a
        // 16-bit value and a byte follow. The additions are whole steps of 1/32767.
        for (int i = 0; i < 3; i++)
            base[i] += i == wide ? static_cast<int16_t>(LOA_Cursor_Short(c)) : static_cast<int8_t>(LOA_Cursor_Char(c));
        x = static_cast<int16_t>(base[0]) / 32767.0f;
        y = static_cast<int16_t>(base[1]) / 32767.0f;
        z = static_cast<int16_t>(base[2]) / 32767.0f;
    }
    const float sum = x * x + y * y + z * z;
    q[0] = x;
    q[1] = y;
    q[2] = z;
    // Rounding can push the sum slightly over 1, where the root would be NaN, so w is then 0. For
    // x = 0.6 and y = z = 0, w is the root of 0.64, or 0.8.
    q[3] = sum >= 1.0f ? 0.0f : std::sqrt(1.0f - sum);
}

// Coordinates are in steps of 1/1024, so 1536 reads as 1.5. Unlike delta rotations, nothing is
// added to an earlier key.
void ReadCompressedTranslation(LOA_tdst_Cursor* c, uint16_t keyFlags, float v[3])
{
    const uint16_t form = keyFlags & 0xF800;
    if (form == 0x0800 || form == 0x1000)
    {
        for (int i = 0; i < 3; i++)
            v[i] = static_cast<int16_t>(LOA_Cursor_Short(c)) / 1024.0f;
        return;
    }
    // The short form takes four bytes: one 16-bit coordinate and two 8-bit ones, which reach from
    // -0.125 to about 0.124. The wide one comes first in the file whatever its axis, and the other
    // two follow in x, y, z order.
    const float a = static_cast<int16_t>(LOA_Cursor_Short(c)) / 1024.0f;
    const float b = static_cast<int8_t>(LOA_Cursor_Char(c)) / 1024.0f;
    const float d = static_cast<int8_t>(LOA_Cursor_Char(c)) / 1024.0f;
    if (form & 0x2000)
        v[0] = a, v[1] = b, v[2] = d;
    else if (form & 0x4000)
        v[1] = a, v[0] = b, v[2] = d;
    else
        v[2] = a, v[0] = b, v[1] = d;
}

// The keys of one key event into the track's key-data block.
void ReadKeys(TrackReader* r, EVE_tdst_Event* event, uint32_t index)
{
    LOA_tdst_Cursor* c = r->c;
    const bool packed = r->options & Opt_Packed;
    const bool first = !r->haveFirstKey;
    // Size comes before flags in the file, and either may be left out after the first key: the
    // size on packed tracks, the flags under their own option.
    uint16_t size = (packed && !first) ? r->firstSize : LOA_Cursor_Short(c);
    uint16_t keyFlags = ((r->options & Opt_SameKeyFlags) && !first) ? r->firstKeyFlags : LOA_Cursor_Short(c);
    if (first)
    {
        r->haveFirstKey = true;
        r->firstKeyFlags = keyFlags;
    }

    // Values are decoded here first, because their size in memory is known and checked only
    // afterwards; the block is not touched until then.
    uint8_t scratch[256];
    uint32_t valueBytes = 0; // what the block holds after its header
    bool streaming = BIG_IsStreaming();
    if (CompressedRotation(keyFlags))
    {
        float q[4];
        ReadCompressedRotation(r, keyFlags, q);
        std::memcpy(r->prevQuat, q, sizeof q);
        StoreQuat(scratch, q);
        valueBytes = 8;
        // Four header bytes and four 16-bit components. The size in the file described the
        // compressed form and no longer applies.
        size = 12;
    }
    else if (CompressedTranslation(keyFlags))
    {
        float v[3] = {0, 0, 0};
        ReadCompressedTranslation(c, keyFlags, v);
        for (int i = 0; i < 3; i++)
            PutF32(scratch + 4 * i, v[i]);
        valueBytes = 12;
        // Four header bytes and three floats, the single point that PointCount reports for these
        // flags.
        size = 16;
    }
    else
    {
        // Float quaternions are narrowed to 16 bits. The added flag makes the key player read
        // eight bytes instead of sixteen, so flag and size must change together.
        if (!streaming && QuatOnly(keyFlags))
        {
            keyFlags |= EVE_C_KeyFlag_QuatI16;
            size = 12;
        }
        const uint32_t degree = keyFlags & EVE_C_KeyFlag_Degree;
        if (degree)
        {
            for (uint32_t i = 0; i < degree * 3; i++)
                PutF32(scratch + 4 * i, LOA_Cursor_Float(c));
            valueBytes = degree * 12;
        }
        else if (keyFlags & EVE_C_KeyFlag_Matrix)
        {
            MATH_tdst_Matrix m{};
            LOA_Cursor_Matrix(c, &m);
            std::memcpy(scratch, &m, sizeof m);
            valueBytes = sizeof m;
        }
        else if (keyFlags & EVE_C_KeyFlag_Quaternion)
        {
            float q[4];
            // Streamed data already has 16-bit components, other data has floats.
            if (streaming)
                for (float& v : q)
                    v = static_cast<int16_t>(LOA_Cursor_Short(c)) / 32768.0f;
            else
                for (float& v : q)
                    v = LOA_Cursor_Float(c);
            std::memcpy(r->prevQuat, q, sizeof q);
            if (streaming)
            {
                // Dividing by 32768 and multiplying back is exact in a float, so the file's 16-bit
                // value returns unchanged and needs no rounding.
                for (int i = 0; i < 4; i++)
                    PutI16(scratch + 2 * i, static_cast<int16_t>(q[i] * 32768.0f));
            }
            else
                StoreQuat(scratch, q);
            valueBytes = 8;
        }
    }
    // Also guarantees that size is at least 4, so the subtractions of the header below cannot
    // wrap.
    if (uint32_t(size) < 4 + valueBytes)
        Fatal(__LINE__, "EVE_ListTracksFile: a key block is smaller than its keys");
    if (first)
        r->firstSize = size;

    if (packed)
    {
        // The values of every event share one stride.
        const uint32_t stride = uint32_t(r->firstSize) - 4;
        if (uint32_t(size) - 4 != stride)
            Fatal(__LINE__, "EVE_ListTracksFile: a packed key differs in size from the first");
        uint8_t* at = TakeKeyBytes(&r->area, stride * index, stride);
        std::memcpy(at, scratch, valueBytes);
        // The header moves into the event word: flags in the high half, size shifted up in the low
        // half, and bit 0 marking that this is no address. A size of 12 gives a low half of 25.
        event->ul_Data = (uint32_t(size) << 1 | 1) | uint32_t(keyFlags) << 16;
        if (keyFlags & EVE_C_KeyFlag_TimeCurve)
            Fatal(__LINE__, "EVE_ListTracksFile: a packed key with a time curve");
        return;
    }

    // Each block starts on a multiple of four: after 10 used bytes the next one begins at 12.
    const uint32_t offset = (r->area.ul_Used + 3) & ~3u;
    uint8_t* block = TakeKeyBytes(&r->area, offset, size);
    r->area.ul_Used = offset + size;
    std::memcpy(block, &size, 2);
    std::memcpy(block + 2, &keyFlags, 2);
    std::memcpy(block + 4, scratch, valueBytes);
    // A block with no room behind its values for at least the count word is taken as having no
    // curve.
    if ((keyFlags & EVE_C_KeyFlag_TimeCurve) && uint32_t(size) >= 4 + valueBytes + 4)
    {
        uint8_t* curve = block + 4 + valueBytes;
        const uint32_t n = LOA_Cursor_Long(c);
        // A curve of n pieces takes 8 * n bytes: the count, a first speed, then n - 1 pairs of
        // start and speed. For n = 3 that is 4 + 5 * 4 = 24. Rejecting 0 also keeps 2 * n - 1
        // below from wrapping.
        if (n == 0 || uint64_t(n) * 8 > uint64_t(size) - 4 - valueBytes)
            Fatal(__LINE__, "EVE_ListTracksFile: a time curve past its key block");
        std::memcpy(curve, &n, 4);
        for (uint32_t i = 0; i < 2 * n - 1; i++)
            PutF32(curve + 4 + 4 * i, LOA_Cursor_Float(c));
    }
    event->ul_Data = host::Addr32(block);
}

void ReadScript(TrackReader* r, EVE_tdst_Event* event)
{
    LOA_tdst_Cursor* c = r->c;
    const uint32_t n = LOA_Cursor_Long(c);
    r->track->uw_Flags |= EVE_C_TrackFlag_NeedsResolve;
    // An empty script keeps ul_Data at 0, which the resolving step passes over.
    if (n == 0)
        return;
    // Checked in 64 bits before the byte count is formed, so a huge n is refused instead of
    // wrapping to a small allocation.
    if (!LOA_Cursor_Has(c, uint64_t(n) * 8))
        Fatal(__LINE__, "EVE_ListTracksFile: script nodes past the end of the resource");
    const uint32_t bytes = 4 + 8 * n;
    const uint32_t offset = (r->area.ul_Used + 3) & ~3u;
    uint8_t* block = TakeKeyBytes(&r->area, offset, bytes);
    r->area.ul_Used = offset + bytes;
    // The size word counts itself, so 3 nodes give 28. The nodes start right after it, where
    // EVE_ResolveTrackKeys looks for them.
    std::memcpy(block, &bytes, 4);
    auto* nodes = reinterpret_cast<AI_tdst_Node*>(block + 4);
    for (uint32_t i = 0; i < n; i++)
    {
        nodes[i].l_Param = static_cast<int32_t>(LOA_Cursor_Long(c));
        nodes[i].w_Param = static_cast<int16_t>(LOA_Cursor_Short(c));
        nodes[i].c_Flags = LOA_Cursor_Char(c);
        nodes[i].c_Category = LOA_Cursor_Char(c);
    }
    // The interpreter runs to the end node: a list without one is refused.
    if (nodes[n - 1].c_Category != AI_C_Category_End)
        Fatal(__LINE__, "EVE_ListTracksFile: a script event without its end node");
    event->ul_Data = host::Addr32(block);
}

// The per-event key size of a packed track, from the first event's header
// in the file; 0 when the first event holds no keys of its own.
uint32_t PackedKeySize(LOA_tdst_Cursor c, uint16_t options, uint16_t version)
{
    // The cursor is passed by value, so looking ahead does not move the caller's. The reads must
    // follow the order of ReadEvents and ReadKeys: duration, event flags, key size, key flags.
    if (options & Opt_ByteDuration)
        LOA_Cursor_Char(&c);
    else
        LOA_Cursor_Short(&c);
    const uint16_t flags = (version & 0x8000) ? static_cast<uint16_t>(LOA_Cursor_Long(&c)) : LOA_Cursor_Short(&c);
    if ((flags & EVE_C_EventFlag_Type) != EVE_C_EventFlag_Keys || (flags & EVE_C_EventFlag_Mirrored))
        return 0;
    const uint16_t size = LOA_Cursor_Short(&c);
    const uint16_t keyFlags = LOA_Cursor_Short(&c);
    if (c.b_Short)
        return 0;
    // These are the sizes ReadKeys gives the converted keys. The two must agree, or the keys would
    // not fit the block sized from this result.
    if (QuatOnly(keyFlags) || CompressedRotation(keyFlags))
        return 12;
    if (CompressedTranslation(keyFlags))
        return 16;
    return size;
}

void ReadEvents(LOA_tdst_Cursor* c, EVE_tdst_Track* track, uint16_t options, uint32_t keySize, uint16_t version,
                uint32_t fileLength)
{
    const uint16_t count = static_cast<uint16_t>(LOA_Cursor_Long(c));
    // The least an event takes of the file: its duration, and its flags
    // unless it shares the first event's.
    const uint64_t durationBytes = (options & Opt_ByteDuration) ? 1 : 2;
    const uint64_t flagBytes = (version & 0x8000) ? 4 : 2;
    // Shared flags are stored once, with the first event. Ten events with byte durations and
    // shared two-byte flags need at least 10 + 2 = 12 bytes.
    const uint64_t flagWords = (options & Opt_SameFlags) ? (count ? 1 : 0) : count;
    if (c->b_Short || count * durationBytes + flagWords * flagBytes > LOA_Cursor_Left(c))
        Fatal(__LINE__, "EVE_ListTracksFile: event count past the end of the resource");
    if (options & Opt_Packed && keySize && count)
    {
        const uint32_t k = PackedKeySize(*c, options, version);
        // Also keeps k - 4 from wrapping below.
        if (k < 4)
            Fatal(__LINE__, "EVE_ListTracksFile: a packed track whose first event holds no keys");
        // The file's size describes its own form, so a packed track is sized by the keys as held
        // in memory: 5 events of size 12 need 5 * 8 = 40 bytes.
        keySize = uint32_t(count) * (k - 4);
    }
    // Key values grow from the file's forms at most a few times; a size far
    // beyond the resource is refused before it is allocated.
    if (uint64_t(keySize) > 16ull * fileLength + 65536)
        Fatal(__LINE__, "EVE_ListTracksFile: key-data size past the end of the resource");

    TrackReader r{c, track, options, version, {nullptr, 0, 0}, 0, 0, 0, false, {0, 0, 0, 1}};
    // Count and pointers are stored in the track before the events are read, so a failure halfway
    // can free everything through EVE_FreeData.
    track->uw_NumEvents = count;
    if (keySize)
    {
        // Keys and events share one allocation here, the layout EVE_b_EventsInKeyBlock recognises
        // when the track is copied or freed.
        uint8_t* block = EVE_pc_AllocKeyBlock(keySize, count);
        track->pc_AllData = block;
        track->pst_AllEvents =
            count ? reinterpret_cast<EVE_tdst_Event*>(block + EVE_ul_EventsOffset(keySize)) : nullptr;
        r.area = {block, keySize, 0};
    }
    else if (count)
        track->pst_AllEvents = AI_New<EVE_tdst_Event>(count);

    for (uint32_t i = 0; i < count; i++)
    {
        EVE_tdst_Event* e = &track->pst_AllEvents.Get()[i];
        e->uw_NumFrames = (options & Opt_ByteDuration) ? LOA_Cursor_Char(c) : LOA_Cursor_Short(c);
        // Just the first event may take the reference; were the flag shared, every later event
        // would carry it too.
        if ((options & Opt_SameFlags) && i > 0)
            e->uw_Flags = r.firstFlags & ~EVE_C_EventFlag_TakeReference;
        else
            e->uw_Flags = (version & 0x8000) ? static_cast<uint16_t>(LOA_Cursor_Long(c)) : LOA_Cursor_Short(c);
        // Saved before the load-time bits are cleared, so each sharing event has them cleared for
        // itself on the next line.
        if (i == 0)
            r.firstFlags = e->uw_Flags;
        e->uw_Flags &= ~EVE_C_EventFlag_ClearedAtLoad;
        e->ul_Data = 0;
        if (e->uw_Flags & EVE_C_EventFlag_Mirrored)
            track->uw_Flags |= EVE_C_TrackFlag_NeedsResolve;
        // A mirrored key event stores its track and event numbers as read, since the track it
        // names may not have been read yet. Types other than keys and scripts take no further
        // bytes.
        const uint16_t type = EVE_uw_EventType(e);
        if (type == EVE_C_EventFlag_Script)
            ReadScript(&r, e);
        else if (type == EVE_C_EventFlag_Keys && (e->uw_Flags & EVE_C_EventFlag_Mirrored))
            e->ul_Data = LOA_Cursor_Long(c);
        else if (type == EVE_C_EventFlag_Keys)
            ReadKeys(&r, e, i);
        if (c->b_Short)
            Fatal(__LINE__, "EVE_ListTracksFile: events past the end of the resource");
    }
}

EVE_tdst_ListTracksData* ReadList(const void* bytes, uint32_t length)
{
    LOA_tdst_Cursor c = LOA_Cursor_Make(const_cast<void*>(bytes), length);
    // A negative first word is a version and the count follows it; otherwise the word is the count
    // itself and the version stays 0. A version therefore has bit 15 set, which is what makes
    // event flags four bytes wide in ReadEvents.
    const int16_t h = static_cast<int16_t>(LOA_Cursor_Short(&c));
    uint16_t version = 0;
    uint16_t count = static_cast<uint16_t>(h);
    if (h < 0)
    {
        version = static_cast<uint16_t>(h);
        count = LOA_Cursor_Short(&c);
    }
    const uint16_t listFlags = LOA_Cursor_Short(&c) & 0x7FFD;
    // A track header takes at least eight bytes of the file.
    if (c.b_Short || uint64_t(count) * 8 > LOA_Cursor_Left(&c))
        Fatal(__LINE__, "EVE_ListTracksFile: track count past the end of the resource");

    auto* data = AI_New<EVE_tdst_ListTracksData>();
    // From here until the last track is read, a failure frees this data.
    s_pst_Reading = data;
    data->uw_Flags = listFlags;
    data->uw_NumTracks = count;
    data->pst_AllTracks = count ? AI_New<EVE_tdst_Track>(count) : nullptr;
    std::vector<uint32_t> objectKeys(count, 0);
    for (uint32_t t = 0; t < count; t++)
    {
        EVE_tdst_Track* track = &data->pst_AllTracks.Get()[t];
        const uint16_t f = LOA_Cursor_Short(&c);
        track->uw_Flags = f & 0x40BF;
        track->uw_Gizmo = LOA_Cursor_Short(&c);
        const uint32_t keySize = LOA_Cursor_Long(&c);
        // Compact headers hold no object key, and the extra word is present only when none of the
        // event option bits is set.
        if (f & EVE_C_TrackFlag_Compact)
        {
            if ((f & 0x3F00) == 0)
                track->uw_Extra = static_cast<uint16_t>(LOA_Cursor_Long(&c));
        }
        else
        {
            // The object is queued once the whole resource is read.
            objectKeys[t] = LOA_Cursor_Long(&c);
            LOA_Cursor_Skip(&c, 16, E);
        }
        if (c.b_Short)
            Fatal(__LINE__, "EVE_ListTracksFile: tracks past the end of the resource");
        ReadEvents(&c, track, f & 0x3F00, keySize, version, length);
    }
    // The data is complete and now belongs to the caller. It must be released from here before
    // references are queued, because they hold addresses of slots inside it.
    s_pst_Reading = nullptr;
    for (uint32_t t = 0; t < count; t++)
        if (objectKeys[t] != 0 && objectKeys[t] != LOA_C_NoKey)
            LOA_MakeFileRef(objectKeys[t], LOA_SlotOf(&data->pst_AllTracks.Get()[t].pst_GO), OBJ_ReadGao, 1);
    return data;
}
} // namespace

EVE_tdst_ListTracksData* EVE_pst_ReadListTracks(const void* bytes, uint32_t length)
{
    try
    {
        return ReadList(bytes, length);
    }
    catch (const nok::MemoryException&)
    {
        // Running out of memory does not pass through Fatal, so the partly read data is freed here
        // before the exception goes on to the caller.
        if (EVE_tdst_ListTracksData* partial = s_pst_Reading)
        {
            s_pst_Reading = nullptr;
            EVE_FreeData(partial);
        }
        throw;
    }
}

// Loader callback: reads the resource at the given position and returns the new data as a 32-bit
// address.
uint32_t EVE_ul_CallbackLoadListTracks(uint32_t position)
{
    uint32_t length = 0;
    void* bytes = BIG_ReadFile(position, &length, true);
    return host::Addr32(EVE_pst_ReadListTracks(bytes, length));
}
