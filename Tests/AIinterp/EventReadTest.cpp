// The event-track reader on the bytes of one resource, key resolution, deep
// copies and the ring tracks of recording lists.
#include "AiTestSupport.h"

#include "AIalloc.h"
#include "BIGio.h"
#include "EventTrackWriter.h"
#include "Events/EVEprivate.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"

#include <cmath>
#include <cstring>

namespace
{
using Bytes = std::vector<uint8_t>;
using fix::EventField;

// Passes the exact byte count with the pointer, so the reader can tell where the resource ends and
// throw a FatalError when the content runs out. Data it does return belongs to the caller, who
// frees it through a DataHolder or through the list or objects it is attached to.
EVE_tdst_ListTracksData* Read(const Bytes& b)
{
    return EVE_pst_ReadListTracks(b.data(), static_cast<uint32_t>(b.size()));
}

// Owns what Read returned and releases it with EVE_FreeData at the end of the scope, also when an
// ASSERT leaves the test early. Data attached to a list or to objects must not go into a holder as
// well, because they release it themselves.
struct DataHolder
{
    explicit DataHolder(EVE_tdst_ListTracksData* d) : p(d) {}
    ~DataHolder() { EVE_FreeData(p); }
    EVE_tdst_ListTracksData* p;
    // Neither accessor checks its index, so it must lie below the counts that were read. E takes
    // the position in the stored array; a ring track needs EVE_GetEvent instead, because its
    // oldest event need not be the first one stored.
    EVE_tdst_Track& T(uint32_t i) const { return p->pst_AllTracks.Get()[i]; }
    EVE_tdst_Event& E(uint32_t t, uint32_t i) const { return T(t).pst_AllEvents.Get()[i]; }
};

// Valid only where ul_Data holds the 32-bit address of a key block. Events without a body hold 0
// there, and events of a packed track hold a size and flags word, which must not be followed as an
// address.
const uint8_t* Block(const EVE_tdst_Event& e)
{
    return host::FromAddr32<uint8_t>(e.ul_Data);
}
// Copies the bytes out instead of casting the pointer, so the offset needs no alignment. The value
// is taken in host order, which is the order the reader is expected to leave behind whatever the
// order of the resource.
uint16_t U16At(const uint8_t* p, uint32_t at)
{
    uint16_t v;
    std::memcpy(&v, p + at, 2);
    return v;
}
int16_t I16At(const uint8_t* p, uint32_t at)
{
    return static_cast<int16_t>(U16At(p, at));
}
float F32At(const uint8_t* p, uint32_t at)
{
    float v;
    std::memcpy(&v, p + at, 4);
    return v;
}

// A list of every body kind in one full-header track.
fix::EventListFile RichList(bool versioned)
{
    // A unit quaternion whose stored form is easy to check: 0.6 x 32767 + 0.5 = 19660.7 gives
    // 19660, and 0.8 x 32767 + 0.5 = 26214.1 gives 26214.
    const float q[4] = {0.0f, 0.6f, 0.0f, 0.8f};
    fix::EventTrackFile t;
    t.Flags = 0x0003 | 0x0040; // plays, loops; 0x40 is never kept
    // Must be at least the sum of the blocks as they are held in memory. It is larger here on
    // purpose: the events are expected exactly 400 bytes in, so the size from the resource counts
    // and not the space the keys really fill.
    t.KeySize = 400;
    t.Name = "Door";
    // The tests address these events by position, so the order is part of the fixture: 0 and 1 are
    // points, 2 a quaternion, 3 a matrix, 4 a script, and 5 and 6 have no body.
    t.Events = {
        {30, 0x0080, true, fix::KeyPoints({{1, 2, 3}})},
        {30, 0x0080, true, fix::KeyPoints({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}})},
        {10, 0x0080, true, fix::KeyQuaternion(q)},
        {10, 0x0080, true, fix::KeyMatrix(fix::Matrix::Translated(4, 5, 6))},
        {5, 0x0040 | 0x0002, true, fix::ScriptNodes({{7, 0, 0, 0}, {0, 0, 0, 31}})},
        {0, 0x0200 | 0x3000, true, {}},
        {20, 0x1000 | 0x3000, true, {}},
    };
    fix::EventListFile list;
    list.Versioned = versioned;
    list.ListFlags = 0x8003;
    list.Tracks = {t};
    return list;
}

TEST(EventRead, FullTrackHoldsEveryBodyKind)
{
    // The two forms differ in their header and in the width of their flags, but must give the same
    // data in memory, so one set of expectations serves both.
    for (bool versioned : {false, true})
    {
        SCOPED_TRACE(versioned);
        const DataHolder d(Read(fix::WriteEventList(RichList(versioned))));
        EXPECT_EQ(d.p->uw_NumTracks, 1);
        EXPECT_EQ(d.p->uw_Flags, 0x0001); // 0x0002 and 0x8000 cleared
        EXPECT_EQ(d.p->ul_NbUsers, 0u);
        const EVE_tdst_Track& t = d.T(0);
        // NeedsResolve is expected although no event here mirrors another one: the reader marks
        // the track and leaves the search to EVE_ResolveListKeys.
        EXPECT_EQ(t.uw_Flags, 0x0003 | EVE_C_TrackFlag_NeedsResolve);
        EXPECT_EQ(t.uw_Gizmo, 0xFFFF);
        ASSERT_EQ(t.uw_NumEvents, 7);
        // The event array follows the key data directly, so its place depends on the key size and
        // the two cannot be moved apart.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(t.pst_AllEvents.Get()), t.pc_AllData.Get() + 400);

        const uint8_t* p = Block(d.E(0, 0));
        // A block opens with two 16-bit words, its size and its key flags, and the size counts
        // these 4 bytes: 4 + 3 floats of 4 bytes = 16.
        EXPECT_EQ(U16At(p, 0), 16);
        EXPECT_EQ(U16At(p, 2), 1);
        EXPECT_EQ(F32At(p, 4), 1.0f);
        EXPECT_EQ(F32At(p, 12), 3.0f);
        // Points lie 12 bytes apart after the 4-byte head, so 4 + 24 is the x of the third point.
        EXPECT_EQ(F32At(Block(d.E(0, 1)), 4 + 24), 3.0f);
        // The float quaternion becomes four i16 (x 32767 rounded).
        p = Block(d.E(0, 2));
        // The block shrinks from four floats to four 16-bit values, 4 + 4 x 2 = 12, and its flags
        // must say so. The components x, y, z and w then lie at offsets 4, 6, 8 and 10.
        EXPECT_EQ(U16At(p, 0), 12);
        EXPECT_EQ(U16At(p, 2), 0x1010);
        EXPECT_EQ(I16At(p, 6), 19660);
        EXPECT_EQ(I16At(p, 10), 26214);
        p = Block(d.E(0, 3));
        EXPECT_EQ(U16At(p, 2), 4);
        // The translation starts 48 bytes into the matrix, behind the 4-byte head; 4 more bytes
        // lead to its y, which is 5.
        EXPECT_EQ(F32At(p, 4 + 48 + 4), 5.0f);
        // Script nodes after their u32 size; the load bit is cleared.
        EXPECT_EQ(d.E(0, 4).uw_Flags, 0x0040);
        p = Block(d.E(0, 4));
        // Two nodes of 8 bytes plus the 4-byte size give 20. The byte checked next is the last one
        // of the second node, the type 31 that ends a script.
        EXPECT_EQ(U16At(p, 0), 4 + 16);
        EXPECT_EQ(p[4 + 8 + 7], 31);
        EXPECT_EQ(d.E(0, 5).ul_Data, 0u);
        EXPECT_EQ(d.E(0, 6).uw_Flags, 0x3000 | 0x1000);
    }
}

TEST(EventRead, VersionedFlagsAreFourBytesAndCompactHeadersKeepTheirWord)
{
    // Bit 0x8000 selects the compact header and is not kept in the track flags. Only the low half
    // of the extra word survives, 0xABCD1234 becoming 0x1234.
    fix::EventTrackFile compact;
    compact.Flags = 0x8000 | 0x0004;
    compact.Extra = 0xABCD1234;
    compact.Events = {{12, 0x0200, true, {}}};
    fix::EventTrackFile options; // compact with options: no extra word, byte durations
    options.Flags = 0x8000 | 0x0200;
    options.KeySize = 5; // the events still start aligned after it
    // 250 still fits the single byte a duration takes here, and reading it back as 250 shows that
    // the byte is taken as unsigned.
    options.Events = {{250, 0x0000, true, {}}, {3, 0x0000, true, {}}};
    fix::EventListFile list{true, 0, {compact, options}};
    const Bytes bytes = fix::WriteEventList(list);
    // The versioned form begins with 0xFFFF, where the plain form has its track count.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
    const DataHolder d(Read(bytes));
    EXPECT_EQ(d.T(0).uw_Extra, 0x1234);
    EXPECT_EQ(d.T(0).uw_Flags, 0x0004);
    EXPECT_EQ(d.E(0, 0).uw_NumFrames, 12);
    EXPECT_EQ(d.E(1, 0).uw_NumFrames, 250);
    EXPECT_EQ(d.E(1, 1).uw_NumFrames, 3);
    // The key size of 5 is rounded up to 8 before the events are placed.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(d.T(1).pst_AllEvents.Get()), d.T(1).pc_AllData.Get() + 8);
}

// Three quaternion keys of size 12, packed: 3 x 8 bytes of values then the
// events; every event's data is the compact form.
TEST(EventRead, PackedTrackSharesOneKeyBlock)
{
    const float q0[4] = {0, 0, 0, 1}, q1[4] = {0, 1, 0, 0};
    fix::EventTrackFile t;
    t.Flags = 0x8000 | 0x2000 | 0x1000; // packed, same key flags
    t.KeySize = 1;                      // recomputed from the first key
    // Only the first key brings its own size and flags. The two after it are bare floats, because
    // the track says that the key flags are shared; giving them a head would shift everything
    // behind it.
    t.Events = {{6, 0x0080, true, fix::KeyQuaternion(q0)},
                {6, 0x0080, true, fix::Floats({q1[0], q1[1], q1[2], q1[3]})},
                {6, 0x0080, true, fix::Floats({0, 0, 1, 0})}};
    const DataHolder d(Read(fix::WriteEventList({false, 0, {t}})));
    const EVE_tdst_Track& tr = d.T(0);
    EXPECT_EQ(EVE_ul_KeyBlockSize(tr.pc_AllData), 24u);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(tr.pst_AllEvents.Get()), tr.pc_AllData.Get() + 24);
    // The compact word has bit 0 set, the key size above it and the key flags in the upper half:
    // 12 x 2 + 1 = 25 is 0x19, so the whole word is 0x10100019.
    EXPECT_EQ(d.E(0, 1).ul_Data, (12u << 1 | 1) | 0x1010u << 16);
    float q[4];
    // The word holds no address, so the getter needs the track and the event's index as well: key
    // 1 starts at 1 x 8 bytes in the shared block, without a head of its own.
    ASSERT_TRUE(EVE_b_GetEventQuaternion(&tr, &d.E(0, 1), 1, q));
    EXPECT_NEAR(q[1], 1.0f, 1e-4);
    EXPECT_EQ(I16At(tr.pc_AllData, 8 + 2), 32767);
    EXPECT_EQ(I16At(tr.pc_AllData, 16 + 4), 32767);
}

TEST(EventRead, CompressedKeysAreExpanded)
{
    struct Case
    {
        uint16_t form;
        int16_t wide;
        int8_t a, b;
        float x, y, z;
    };
    // The form tells which axis gets the 16-bit value; the two bytes fill the others in order.
    // Each is divided by 1024, so -2048 becomes -2.0 and 4 becomes 4 / 1024. Form 0x0800 has x
    // alone and leaves y and z at zero.
    const Case cases[] = {
        {0x0800, 1024, 0, 0, 1.0f, 0.0f, 0.0f},
        {0x2000, -2048, 8, 16, -2.0f, 8 / 1024.0f, 16 / 1024.0f},
        {0x4000, 512, 4, -4, 4 / 1024.0f, 0.5f, -4 / 1024.0f},
        {0x8000, 512, 4, -4, 4 / 1024.0f, -4 / 1024.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        fix::EventTrackFile t;
        t.KeySize = 64;
        t.Events = {{1, 0x0080, true, fix::KeyCompressedPoint(c.form, c.wide, c.a, c.b)}};
        const DataHolder d(Read(fix::WriteEventList({false, 0, {t}})));
        const uint8_t* p = Block(d.E(0, 0));
        EXPECT_EQ(U16At(p, 0), 16);
        EXPECT_EQ(F32At(p, 4), c.x) << c.form;
        EXPECT_EQ(F32At(p, 8), c.y) << c.form;
        EXPECT_EQ(F32At(p, 12), c.z) << c.form;
    }
    // An absolute rotation, then a delta on x from it: w follows from x, y, z.
    fix::EventTrackFile t;
    t.KeySize = 64;
    // The order matters, since the second key only adds 1000 to the x of the key before it and
    // takes over its z of 16384. With z near 0.5, w must be the root of 1 - 0.25, about 0.866.
    t.Events = {{1, 0x0080, true, fix::KeyCompressedRotation(0x0080, 0, 0, 16384)},
                {1, 0x0080, true, fix::KeyCompressedRotation(0x0100, 1000, 0, 0)}};
    const DataHolder d(Read(fix::WriteEventList({false, 0, {t}})));
    const uint8_t* p = Block(d.E(0, 0));
    EXPECT_EQ(U16At(p, 0), 12);
    EXPECT_EQ(I16At(p, 8), 16384);
    EXPECT_NEAR(I16At(p, 10) / 32767.0, std::sqrt(1.0 - 0.25), 1e-4);
    p = Block(d.E(0, 1));
    EXPECT_EQ(I16At(p, 4), 1000);
    EXPECT_EQ(I16At(p, 8), 16384);

    // Float components outside [-1, 1] (or no number) are held to it.
    const float wild[4] = {std::nanf(""), 5.0f, -7.0f, 0.5f};
    fix::EventTrackFile w;
    w.KeySize = 32;
    w.Events = {{1, 0x0080, true, fix::KeyQuaternion(wild)}};
    const DataHolder q(Read(fix::WriteEventList({false, 0, {w}})));
    p = Block(q.E(0, 0));
    EXPECT_EQ(I16At(p, 4), 0);
    EXPECT_EQ(I16At(p, 6), 32767);
    // -7 is held to -1 first, and the usual rounding then gives -32767 + 0.5 = -32766.5, cut to
    // -32766. The lower end is therefore not the mirror image of 32767.
    EXPECT_EQ(I16At(p, 8), -32766);
}

// Components are stored as value x 32767 + 0.5, truncated toward zero.
TEST(EventRead, QuaternionComponentsAddAHalfAndTruncate)
{
    const float q[4] = {-0.3f, 0.3f, -0.7f, 0.5f};
    fix::EventTrackFile t;
    t.KeySize = 64;
    t.Events = {{1, 0x0080, true, fix::KeyQuaternion(q)},
                {1, 0x0080, true, fix::KeyCompressedRotation(0x0080, -16384, 0, 0)}};
    const DataHolder d(Read(fix::WriteEventList({false, 0, {t}})));
    const uint8_t* p = Block(d.E(0, 0));
    // Adding the half before cutting favours the positive side: -0.3 gives -9830.1 + 0.5 =
    // -9829.6, stored as -9829, while 0.3 gives 9830.6, stored as 9830.
    const int16_t expected[4] = {-9829, 9830, -22936, 16384};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(I16At(p, 4 + 2 * i), expected[i]) << i;
    EXPECT_EQ(I16At(Block(d.E(0, 1)), 4), -16383) << "a compressed rotation is stored the same way";
}

// With byte durations and shared flags, events after the first are one byte.
TEST(EventRead, OneByteEventsAtTheEndOfTheResourceAreRead)
{
    fix::EventTrackFile t;
    t.Flags = 0x0200 | 0x0800;
    t.Events = {{4, 0x0004, true, {}}, {5, 0, false, {}}, {6, 0, false, {}}, {7, 0, false, {}}};
    for (bool versioned : {false, true})
    {
        SCOPED_TRACE(versioned);
        const Bytes file = fix::WriteEventList({versioned, 0, {t}});
        const DataHolder d(Read(file));
        ASSERT_EQ(d.T(0).uw_NumEvents, 4);
        EXPECT_EQ(d.E(0, 3).uw_NumFrames, 7);
        EXPECT_EQ(d.E(0, 3).uw_Flags, 0);
        // One event more than the bytes hold is still refused.
        Bytes more = file;
        // Counted back from the end: 4 one-byte durations, the flags of the first event (4 bytes
        // when versioned, else 2), then the 4-byte count itself. Raising it from 4 to 5 asks for
        // exactly one byte more than there is.
        more[more.size() - 4 - (versioned ? 4 : 2) - 4] = 5; // the count's low byte
        EXPECT_THROW(Read(more), FatalError);
    }
}

TEST_F(ScriptLoadTest, MirroredEventSharesTheBlockItNames)
{
    // Track 2 event 5 holds the keys that track 0 event 0 mirrors.
    fix::EventTrackFile mirror;
    mirror.Events = {{10, 0x0080 | 0x0020, true, fix::KeyReference(2, 5)}};
    fix::EventTrackFile empty;
    // Has no events and is there only to make the track with the keys number 2.
    fix::EventTrackFile keys;
    keys.KeySize = 200;
    for (int i = 0; i < 6; i++)
        keys.Events.push_back({10, 0x0080, true, fix::KeyPoints({{float(i), 0, 0}})});
    const DataHolder d(Read(fix::WriteEventList({false, 0, {mirror, empty, keys}})));
    // The mirror comes before the track it names, so its keys cannot be found while reading. Until
    // EVE_ResolveListKeys has run, the event has no usable block.
    EXPECT_TRUE(d.T(0).uw_Flags & EVE_C_TrackFlag_NeedsResolve);
    EVE_ResolveListKeys(d.p);
    // Equal addresses, not equal content: the mirror owns no copy, and a change to the keys of
    // track 2 shows in track 0 too.
    EXPECT_EQ(d.E(0, 0).ul_Data, d.E(2, 5).ul_Data);
    EXPECT_TRUE(d.p->uw_Flags & EVE_C_ListFlag_Resolved);

    // A reference to nothing is refused when resolved.
    fix::EventTrackFile dangling;
    // 0x00A0 is again 0x0080 | 0x0020, a mirrored key. Track 2 has events 0 to 5, so 6 is the
    // first index that names nothing. Reading still succeeds and only resolving fails.
    dangling.Events = {{10, 0x00A0, true, fix::KeyReference(2, 6)}};
    const DataHolder bad(Read(fix::WriteEventList({false, 0, {dangling, empty, keys}})));
    EXPECT_THROW(EVE_ResolveListKeys(bad.p), FatalError);
}

// Loaded by key: new data with no user, shared by the objects that take it;
// the last one to let go frees it and the loader forgets its address.
TEST_F(ScriptLoadTest, LoadedListIsSharedUntilItsLastUser)
{
    fix::BigFileWriter big;
    big.AddFile(0x0E000400, fix::WriteEventList(RichList(false)));
    Open(big);
    auto* data = host::FromAddr32<EVE_tdst_ListTracksData>(Load(0x0E000400, EVE_ul_CallbackLoadListTracks));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->ul_NbUsers, 0u);
    OBJ_tdst_GameObject* a = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    OBJ_tdst_GameObject* b = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    for (OBJ_tdst_GameObject* o : {a, b})
    {
        *EVE_NewObjectListTracks(o) = host::Addr32(data);
        EVE_InitObjectListTracks(o, 1);
    }
    EXPECT_EQ(data->ul_NbUsers, 2u);
    EXPECT_TRUE(a->pst_Extended->pst_Events->pst_States.Get()[0].uw_Flags & EVE_C_StateFlag_Playing);
    EVE_FreeObjectListTracks(a);
    EXPECT_EQ(data->ul_NbUsers, 1u);
    EXPECT_EQ(a->pst_Extended->pst_Events.Get(), nullptr);
    EVE_FreeObjectListTracks(b);
    // After b lets go the data is gone, so the pointer serves here only as a number to look up and
    // must not be followed.
    EXPECT_EQ(LOA_GetPositionOfAddress(host::Addr32(data)), LOA_C_NotLoaded);
    OBJ_GameObject_Remove(a, 0);
    OBJ_GameObject_Remove(b, 0);
}

TEST_F(ScriptLoadTest, BadResourcesAreRefusedWithoutReadingPastTheirEnd)
{
    const Bytes whole = fix::WriteEventList(RichList(true));
    // Every cut of the resource: a fatal error, never a read past the end.
    for (size_t cut = 0; cut < whole.size(); cut++)
    {
        // A separate buffer for each cut, so that bytes behind the cut are not simply the rest of
        // the whole resource. The cuts start at 0, which covers the empty resource.
        const Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_THROW(Read(part), FatalError) << cut;
    }

    struct Case
    {
        const char* what;
        fix::EventListFile list;
    };
    fix::EventTrackFile tooSmall; // key data larger than the key-data size
    tooSmall.KeySize = 8;
    tooSmall.Events = {{1, 0x0080, true, fix::KeyPoints({{1, 2, 3}})}};
    fix::EventTrackFile noBlock; // keys but no key-data block
    noBlock.Events = {{1, 0x0080, true, fix::KeyPoints({{1, 2, 3}})}};
    fix::EventTrackFile unended; // script nodes without their end node
    unended.KeySize = 64;
    unended.Events = {{1, 0x0040, true, fix::ScriptNodes({{1, 0, 0, 0}})}};
    fix::EventTrackFile huge;
    huge.KeySize = 0x7FFFFFFF;
    const Case cases[] = {{"key data", {false, 0, {tooSmall}}},
                          {"no block", {false, 0, {noBlock}}},
                          {"no end node", {false, 0, {unended}}},
                          {"huge key size", {false, 0, {huge}}}};
    for (const Case& c : cases)
        EXPECT_THROW(Read(fix::WriteEventList(c.list)), FatalError) << c.what;

    // Counts far beyond the resource.
    Bytes tracks = {0x00, 0x40, 0, 0};
    EXPECT_THROW(Read(tracks), FatalError);
    fix::EventTrackFile few;
    few.Events = {{1, 0, true, {}}};
    Bytes events = fix::WriteEventList({false, 0, {few}});
    // The sum steps over the list header and the track fields that precede the event count, 32
    // bytes in all, and has to follow any change to that layout.
    events[2 + 2 + 2 + 2 + 4 + 4 + 16] = 0xFF; // event count 255
    EXPECT_THROW(Read(events), FatalError);
}

TEST(EventRead, ByteSwappedAndStreamFormsReadTheSame)
{
    // The byte order is global state that the reader consults, so it must be set before Read and
    // put back before anything else is read.
    LOA_gb_BigEndian = true;
    const DataHolder swapped(Read(fix::WriteEventList(RichList(false), fix::DataForm::Direct, true)));
    LOA_gb_BigEndian = false;
    EXPECT_EQ(F32At(Block(swapped.E(0, 0)), 8), 2.0f);
    EXPECT_EQ(I16At(Block(swapped.E(0, 2)), 10), 26214);

    // In a stream the name is absent and a quaternion is four i16 already.
    const float q[4] = {0.0f, 0.5f, 0.0f, -0.5f};
    fix::EventTrackFile t;
    t.KeySize = 32;
    t.Events = {{1, 0x0080, true, fix::KeyQuaternion(q, fix::DataForm::Stream)}};
    BIG_gb_SpeedModeAllowed = 1;
    BIG_gi_SpeedMode = BIG_SpeedMode_Streaming;
    const DataHolder stream(Read(fix::WriteEventList({false, 0, {t}}, fix::DataForm::Stream)));
    BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
    BIG_gb_SpeedModeAllowed = 0;
    const uint8_t* p = Block(stream.E(0, 0));
    EXPECT_EQ(U16At(p, 2), 0x1010);
    // The writer has already made 0.5 into 16383 and the reader must take it as it is. Going
    // through the float conversion would give 16384.
    EXPECT_EQ(I16At(p, 6), 16383);
}

TEST(EventRead, CopyMovesEveryDataWordIntoItsOwnBlocks)
{
    auto* list = AI_New<EVE_tdst_ListTracks>();
    EVE_AllocTrackStates(list, Read(fix::WriteEventList(RichList(false))));
    // No object took this list, so its one user is entered by hand for the release at the end.
    list->pst_Data->ul_NbUsers = 1;
    list->pst_States.Get()[0].uw_CurrentEvent = 3;
    EVE_tdst_ListTracks* copy = EVE_DuplicateListTracks(list);
    const EVE_tdst_Track& a = list->pst_Data->pst_AllTracks.Get()[0];
    const EVE_tdst_Track& b = copy->pst_Data->pst_AllTracks.Get()[0];
    EXPECT_NE(b.pc_AllData.Get(), a.pc_AllData.Get());
    EXPECT_EQ(std::memcmp(b.pc_AllData.Get(), a.pc_AllData.Get(), 400), 0);
    for (uint32_t i = 0; i < a.uw_NumEvents; i++)
    {
        const uint32_t from = a.pst_AllEvents.Get()[i].ul_Data, to = b.pst_AllEvents.Get()[i].ul_Data;
        // Addresses differ between the two copies, so each is compared as an offset from its own
        // key data. A 0 must stay 0, as for the go-to event, which has no body to move.
        EXPECT_EQ(from ? from - host::Addr32(a.pc_AllData.Get()) : 0u, to ? to - host::Addr32(b.pc_AllData.Get()) : 0u);
    }
    EXPECT_EQ(copy->pst_States.Get()[0].uw_CurrentEvent, 3);
    EVE_FreeListTracks(copy);
    EVE_FreeListTracks(list);
}

// A ring of 4 receiving a 5th event: the former event 1 is event 0.
TEST_F(ScriptLoadTest, FullRingOverwritesTheOldest)
{
    EVE_tdst_ListTracks* list = EVE_CreateListTracks(1, 4, 1, 2);
    EVE_tdst_Track* t = &list->pst_Data->pst_AllTracks.Get()[0];
    EVE_tdst_TrackState* s = &list->pst_States.Get()[0];
    EXPECT_EQ(t->uw_Flags, EVE_C_TrackFlag_Ring);
    EXPECT_EQ(EVE_uw_RingCapacity(&list->pst_States.Get()[1]), 2);
    for (uint32_t i = 0; i < 5; i++)
    {
        // The state goes along with the track because the ring's bookkeeping lives there. Once 4
        // events are held, the append returns the slot of the oldest one and the count stays at 4,
        // leaving durations 11 to 14.
        EVE_tdst_Event* e = EVE_AppendEvent(t, s, t->uw_NumEvents);
        ASSERT_NE(e, nullptr);
        e->uw_NumFrames = static_cast<uint16_t>(10 + i);
    }
    EXPECT_EQ(t->uw_NumEvents, 4);
    EXPECT_EQ(EVE_GetEvent(t, s, 0)->uw_NumFrames, 11);
    EXPECT_EQ(EVE_GetEvent(t, s, 3)->uw_NumFrames, 14);
    // Recording tracks take keys, snapshots and recorded states only.
    for (uint16_t type : {uint16_t(0x0040), uint16_t(0x0200), uint16_t(0x0400), uint16_t(0x0008)})
        EXPECT_THROW(EVE_PreallocTrackEvent(list, t, type, 0, nullptr), FatalError) << type;
    EVE_FreeListTracks(list);
}
} // namespace

// Each stored form of a rotation key decodes to its quaternion, components in order.
TEST(EventRead, RotationKeyFormsDecode)
{
    struct Case
    {
        uint16_t flags;
        std::vector<uint8_t> values;
    };
    // Takes the array by reference, so sizeof gives the size of the whole array and not that of a
    // pointer.
    auto bytes = [](const auto& values)
    {
        std::vector<uint8_t> out(sizeof values);
        std::memcpy(out.data(), &values, sizeof values);
        return out;
    };
    const float floats[4] = {0.0f, -0.6f, 0.0f, 0.8f};
    const int16_t i16[4] = {0, -19661, 0, 26214};
    const int8_t i8[4] = {0, -76, 0, 102};
    const Case cases[] = {
        {EVE_C_KeyFlag_Quaternion, bytes(floats)},
        {EVE_C_KeyFlag_Quaternion | EVE_C_KeyFlag_QuatI16, bytes(i16)},
        {EVE_C_KeyFlag_Quaternion | EVE_C_KeyFlag_QuatI8, bytes(i8)},
        // 24-bit magnitudes of 2^-23 with the sign in the top bit.
        {EVE_C_KeyFlag_Quaternion | EVE_C_KeyFlag_Quat24,
         {0x00, 0x00, 0x00, 0xCC, 0xCC, 0xCD, 0x00, 0x00, 0x00, 0x66, 0x66, 0x66}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> block(4);
        const uint16_t size = static_cast<uint16_t>(4 + c.values.size());
        std::memcpy(block.data(), &size, 2);
        std::memcpy(block.data() + 2, &c.flags, 2);
        block.insert(block.end(), c.values.begin(), c.values.end());
        // The address is taken only after the last insert, because growing the vector may move its
        // storage. The vector has to outlive the event.
        const EVE_tdst_Event e{1, 0x0080, host::Addr32(block.data())};
        float q[4];
        // The event holds a plain address, so no track is needed to find the key.
        ASSERT_TRUE(EVE_b_GetEventQuaternion(nullptr, &e, 0, q)) << c.flags;
        EXPECT_NEAR(q[0], 0.0f, 1e-6) << c.flags;
        // The tolerance is set by the coarsest form: with 8 bits, -76 / 127 is -0.598 and 102 /
        // 127 is 0.803.
        EXPECT_NEAR(q[1], -0.6f, 0.005) << c.flags;
        EXPECT_NEAR(q[2], 0.0f, 1e-6) << c.flags;
        EXPECT_NEAR(q[3], 0.8f, 0.005) << c.flags;
    }
}
