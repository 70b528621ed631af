// World lists expanded into world keys, the world-list index, the
// synchronous load of a list into the super world, and the loader
// callbacks of the small list files.
#include "WorldListFixture.h"

#include "AIobject.h"
#include "LOAread.h"
#include "base/memory/Allocator.h"
#include "BIGfiles.h"
#include "BigStreamWriter.h"
#include "LOAdefs.h"
#include "ListFileWriter.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "SOUNDbinding.h"
#include "UniverseWriter.h"
#include "WORlists.h"
#include "WORloading.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "WorldFileWriter.h"

#include <algorithm>
#include <cstring>

namespace
{
using namespace fix;

// The three keys ascend, A below B below C. The index test writes its records in the order B, A, C
// to make use of that, and the fatal-key test leaves B and C without a file.
constexpr uint32_t A = 0x0B000001;
constexpr uint32_t B = 0x0B000002;
constexpr uint32_t C = 0x0B000003;

TEST_F(WorldList, ExpansionCollectsWorldsAndChoosesTheMainWorld)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<uint32_t, std::vector<WolEntry>>> lists; // the first is expanded
        // Written in ascending order whatever the order in the file: the first case lists 0x10,
        // 0x30, 0x20 and expects 0x10, 0x20, 0x30. The main world, however, follows the file
        // order, so it is 0x20, the last one listed, and not 0x30, the highest key.
        WOR_tdst_KeySet keys;
        uint32_t main;
    };
    // In the cycle case A has no world of its own, so it depends on B. B lists world 0x20, which
    // becomes B's main world, and then names A, which is already being expanded and adds nothing.
    // A ends with the keys {0x20} and takes over B's main world, 0x20.
    const std::vector<Case> cases = {
        {"several worlds: the last one is the main world",
         {{A, {WolEntry::World(0x10), WolEntry::World(0x30), WolEntry::World(0x20)}}},
         {0x10, 0x20, 0x30},
         0x20},
        {"no world: the main world of the last sub-list",
         {{A, {WolEntry::List(B), WolEntry::List(C)}}, {B, {WolEntry::World(0x10)}}, {C, {WolEntry::World(0x20)}}},
         {0x10, 0x20},
         0x20},
        {"a world of its own wins over the sub-lists",
         {{A, {WolEntry::World(0x10), WolEntry::List(B)}}, {B, {WolEntry::World(0x20)}}},
         {0x10, 0x20},
         0x10},
        {"a list naming itself is not expanded again", {{A, {WolEntry::List(A), WolEntry::World(0x10)}}}, {0x10}, 0x10},
        {"a cycle through sub-lists ends", // A names B, B names A
         {{A, {WolEntry::List(B)}}, {B, {WolEntry::World(0x20), WolEntry::List(A)}}},
         {0x20},
         0x20},
        {"other tags and a short tail are ignored; nothing listed: no main world",
         {{A, {WolEntry{0x10, 0x12345678}}}},
         {},
         LOA_C_NoKey},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BigFileWriter writer;
        for (const auto& [key, entries] : c.lists)
        {
            std::vector<uint8_t> data = WriteWol(entries);
            // Each list of each case gets this odd byte, so reading has to stop at the last whole
            // entry and must not take the tail for another one.
            data.push_back(0x2E); // a partial entry
            writer.AddFile(key, data);
        }
        Open(writer);
        uint32_t main = 0;
        // Expand writes main while this check runs, so main is compared in a statement of its own
        // afterwards.
        EXPECT_EQ(Expand(c.lists.front().first, &main), c.keys);
        EXPECT_EQ(main, c.main);
        // Each case opens a bigfile of its own, with the same keys A, B and C used again for other
        // contents, so this one is closed before the next pass.
        BIG_Close();
    }
}

TEST_F(WorldList, ByteSwappedListsReadTheSame)
{
    BigFileWriter writer(true);
    writer.AddFile(A, WriteWol({WolEntry::World(0x10), WolEntry::List(B)}, true));
    writer.AddFile(B, WriteWol({WolEntry::World(0x20)}, true));
    // The bigfile, the lists in it and this flag must agree on the byte order. The flag is set
    // before Open because opening already reads from the file.
    LOA_gb_BigEndian = true;
    Open(writer);
    uint32_t main = 0;
    EXPECT_EQ(Expand(A, &main), (WOR_tdst_KeySet{0x10, 0x20}));
    // A's own world 0x10 wins over 0x20 from the sub-list B, as it does in the unswapped cases.
    EXPECT_EQ(main, 0x10u);
}

TEST_F(WorldList, AnUnknownListKeyIsFatal)
{
    BigFileWriter writer;
    writer.AddFile(A, WriteWol({WolEntry::List(C)}));
    Open(writer);
    // B has no file at all, so expanding it fails at once. A has a file, but it names C, which has
    // none, so the failure comes from one level down.
    for (const uint32_t key : {B, A})
    {
        uint32_t main = 0;
        try
        {
            Expand(key, &main);
            // Records the failure without leaving the loop, so the second key is still tried.
            ADD_FAILURE() << "no fatal error for " << key;
        }
        catch (const FatalError& e)
        {
            EXPECT_EQ(e.Kind, 0);
            char expected[64];
            // The message names the key that could not be found, not the list that was asked for:
            // expanding A reports C, as 0B000003.
            std::snprintf(expected, sizeof expected, "Invalid key (%08X) found WOR_ExpandWorldList", key == A ? C : B);
            EXPECT_EQ(e.Message, expected);
        }
    }
}

TEST_F(WorldList, TheIndexIsReadWhenTheBigfileOpens)
{
    BigFileWriter writer;
    // The records are out of key order, and C has no keys, so the lookups below cover both an
    // unsorted file and an empty record.
    writer.AddFile(kWorldListIndexKey, WriteWorldListIndex({{B, {0x20, 0x21}}, {A, {0x10}}, {C, {}}}));
    Open(writer);
    const WOR_tdst_ListIndexRecord* a = WOR_FindWorldListIndex(A);
    const WOR_tdst_ListIndexRecord* b = WOR_FindWorldListIndex(B);
    const WOR_tdst_ListIndexRecord* c = WOR_FindWorldListIndex(C);
    // Stops the test here if a record is missing, since the lines below read through all three
    // pointers.
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(std::vector<uint32_t>(a->pul_Keys, a->pul_Keys + a->ul_Count), std::vector<uint32_t>{0x10});
    EXPECT_EQ(std::vector<uint32_t>(b->pul_Keys, b->pul_Keys + b->ul_Count), (std::vector<uint32_t>{0x20, 0x21}));
    // A list recorded with no worlds is still found, with a count of zero. That differs from a
    // list the index does not know, which gives a null pointer.
    EXPECT_EQ(c->ul_Count, 0u);
    EXPECT_EQ(WOR_FindWorldListIndex(0x0B000009), nullptr);
}

TEST_F(WorldList, AnIndexThatRunsPastItsFileKeepsItsWholeRecords)
{
    std::vector<uint8_t> index = WriteWorldListIndex({{A, {0x10}}, {B, {0x20, 0x21, 0x22}}});
    // One key takes four bytes, so B still announces three keys but has room for 0x20 and 0x21
    // alone.
    index.resize(index.size() - 4); // B's last key cut off
    index[0] = 200;                 // and many more records announced
    BigFileWriter writer;
    writer.AddFile(kWorldListIndexKey, index);
    Open(writer);
    ASSERT_NE(WOR_FindWorldListIndex(A), nullptr);
    // B is dropped as a whole, although two of its keys are intact: a record is not kept with a
    // shortened key list.
    EXPECT_EQ(WOR_FindWorldListIndex(B), nullptr);
}

// The sample universe: two worlds under one list; the tower's owner names a
// group of two members, the courtyard holds a father and its child.
class UniverseLoad : public WorldList
{
protected:
    // Call this before Object or World, which look keys up in the open bigfile. The extra lists
    // are added beside the universe's own files, so their keys must differ from those.
    void OpenUniverse(UniverseFiles universe, const std::vector<std::pair<uint32_t, std::vector<WolEntry>>>& lists = {})
    {
        m_Universe = std::move(universe);
        BigFileWriter writer;
        AddUniverse(writer, m_Universe);
        for (const auto& [key, entries] : lists)
            writer.AddFile(key, WriteWol(entries));
        Open(writer);
    }

    // Goes from the key to its place in the bigfile, and from there to the address the loader
    // holds for that place. Null means not loaded, which the tests also use to see that an object
    // has gone. The cast is unchecked, so the key must be that of a game object.
    OBJ_tdst_GameObject* Object(uint32_t key)
    {
        const uint32_t address = LOA_GetLoadedAddress(BIG_KeyToPos(key));
        return address == LOA_C_NotLoaded ? nullptr : host::FromAddr32<OBJ_tdst_GameObject>(address);
    }

    // Works as Object does, for keys that belong to world files.
    WOR_tdst_World* World(uint32_t key)
    {
        const uint32_t address = LOA_GetLoadedAddress(BIG_KeyToPos(key));
        return address == LOA_C_NotLoaded ? nullptr : host::FromAddr32<WOR_tdst_World>(address);
    }

    UniverseFiles m_Universe;
};

TEST_F(UniverseLoad, TheFirstListLoadsIntoTheSuperWorld)
{
    OpenUniverse(SampleUniverse());
    // Without a super world the load gives null, and it must not use up the pending first list:
    // the flag is still 1 for the real load below.
    EXPECT_EQ(WOR_LoadWOL(m_Universe.WorldListKey, 0), nullptr); // no universe yet
    EXPECT_EQ(WOR_gi_FirstListPending, 1);
    WOR_LoadUniverse(LOA_C_NoKey);
    WOR_tdst_World* super = WOR_GetSuperWorld();
    ASSERT_NE(super, nullptr);
    // Compares the first eleven characters, the space included, so whatever follows them in the
    // name is left open.
    EXPECT_EQ(std::strncmp(super->sz_Name, "SuperWorld ", 11), 0);
    EXPECT_EQ(WOR_GetWorldIndex(super), 0);
    EXPECT_EQ(WOR_guc_WorldRequest, 254);

    const uint32_t counter = AI_gul_WorldLoadCounter;
    EXPECT_EQ(WOR_LoadWOL(m_Universe.WorldListKey, 0), super);
    EXPECT_EQ(WOR_gi_FirstListPending, 0);
    EXPECT_EQ(AI_gul_WorldLoadCounter, counter + 1); // once for the list, not per merged world
    // The main world is the last one in the list, while the loaded keys below are kept sorted.
    // Here both orders end with 0x0E000020; the test with the third list tells them apart.
    EXPECT_EQ(WOR_gul_MainWorldKey, 0x0E000020u);
    EXPECT_EQ(WOR_gst_LoadedWorldKeys, (std::vector<uint32_t>{0x0E000010, 0x0E000020}));
    EXPECT_EQ(WOR_gpst_CurrentWorld, super);

    // Two objects from each of the two worlds: all four must end up in the super world, not in the
    // world whose file named them.
    for (const uint32_t key : {0x0E000100u, 0x0E000101u, 0x0E000200u, 0x0E000201u})
    {
        OBJ_tdst_GameObject* o = Object(key);
        ASSERT_NE(o, nullptr) << key;
        EXPECT_TRUE(Holds(super, o)) << key;
    }
    EXPECT_EQ(OBJ_pst_GetHierarchy(Object(0x0E000101))->pst_Father.Get(), Object(0x0E000100));
    const GRP_tdst_Group* group = Object(0x0E000200)->pst_Extended->pst_Group;
    ASSERT_NE(group, nullptr);
    // One object names this group, so it has one reference; the group's two members do not count.
    EXPECT_EQ(group->l_NbRefs, 1);
    ASSERT_NE(group->pst_AllObjects.Get(), nullptr);
    // The table stores 32-bit addresses, so the loaded members are turned into that form before
    // the comparison.
    EXPECT_EQ(TAB_PairTable_First(group->pst_AllObjects)[0].ul_Ptr, host::Addr32(Object(0x0E000300)));
    EXPECT_EQ(TAB_PairTable_First(group->pst_AllObjects)[1].ul_Ptr, host::Addr32(Object(0x0E000301)));
}

TEST_F(UniverseLoad, ReloadingTheListKeepsEverythingAndAnotherListSwapsWorldsAndBankSets)
{
    UniverseFiles u = SampleUniverse();
    constexpr uint32_t Other = 0x0E000002;
    constexpr uint32_t Third = 0x0E000003;
    // The other list keeps the tower, drops the courtyard.
    OpenUniverse(u, {{Other, {WolEntry::World(0x0E000020)}},
                     {Third, {WolEntry::World(0x0E000020), WolEntry::World(0x0E000010)}}});
    // Turned on before the first load, because the test follows the bank-set key from the first
    // list onwards. The fixture's TearDown turns it off again.
    SOUND_gb_SoundOn = 1;
    WOR_LoadUniverse(LOA_C_NoKey);
    WOR_tdst_World* super = WOR_LoadWOL(u.WorldListKey, 0);
    WOR_tdst_World* courtyard = World(0x0E000010);
    WOR_tdst_World* tower = World(0x0E000020);
    ASSERT_TRUE(courtyard && tower);
    EXPECT_EQ(WOR_gul_BankSetKey, u.WorldListKey);

    const uint32_t counter = AI_gul_WorldLoadCounter;
    // A request returns the main world, here the tower, whereas WOR_LoadWOL above returned the
    // super world.
    EXPECT_EQ(WOR_RequestWOL(u.WorldListKey), tower);
    // The same address as before shows that the world was kept and not loaded a second time.
    EXPECT_EQ(World(0x0E000010), courtyard);
    EXPECT_EQ(AI_gul_WorldLoadCounter, counter + 1); // no merge
    EXPECT_EQ(WOR_gul_BankSetKey, u.WorldListKey);

    // Taken before the swap, so that the check after it can tell a kept object from one loaded
    // again under the same key.
    OBJ_tdst_GameObject* towerObject = Object(0x0E000201);
    EXPECT_EQ(WOR_RequestWOL(Other), tower);
    EXPECT_EQ(World(0x0E000010), nullptr);
    EXPECT_EQ(Object(0x0E000100), nullptr);
    EXPECT_EQ(Object(0x0E000201), towerObject);
    EXPECT_TRUE(Holds(super, towerObject));
    EXPECT_EQ(WOR_gst_LoadedWorldKeys, std::vector<uint32_t>{0x0E000020});
    EXPECT_EQ(WOR_gul_BankSetKey, Other);

    // The courtyard comes back as the main world, merged after the tower:
    // the keys are sorted again.
    EXPECT_NE(WOR_RequestWOL(Third), nullptr);
    // The third list names the tower first and the courtyard last, so the main world is now
    // 0x0E000010, the lower of the two keys.
    EXPECT_EQ(WOR_gul_MainWorldKey, 0x0E000010u);
    EXPECT_EQ(WOR_gst_LoadedWorldKeys, (std::vector<uint32_t>{0x0E000010, 0x0E000020}));
    EXPECT_EQ(World(0x0E000020), tower);
}

TEST_F(UniverseLoad, InAStreamTheIndexNamesTheWorldsAndUnknownKeysAreSkipped)
{
    constexpr uint32_t List = 0x0E000001;
    constexpr uint32_t Hall = 0x0E000040;
    // This constant hides the fixture's Object helper inside this test, so the loaded object is
    // checked through ObjectsOf instead.
    constexpr uint32_t Object = 0x0E000400;
    WowFile hall;
    hall.Name = "Hall";
    hall.ObjectCapacity = 4;
    hall.ObjectListKey = Hall + 1;
    BigFileWriter writer;
    // The list file names nothing: only the index can bring the hall.
    writer.AddFile(List, WriteWol({}));
    // The key without a file comes first, so skipping it must go on to the hall and not end the
    // list.
    writer.AddFile(kWorldListIndexKey, WriteWorldListIndex({{List, {0x0E0000FF, Hall}}}));
    writer.AddFile(Hall, WriteWow(hall));
    writer.AddFile(Hall + 1, WriteKeyList({Object}));
    writer.AddFile(Object, WriteGao({}));
    BigStreamWriter listStream;
    listStream.AddFile(List, WriteWol({}));
    // The list and the hall each have a stream of their own, stored under a key made from theirs,
    // beside the plain files above.
    writer.AddRaw(BigWorldStreamKey(List), listStream.Build());
    BigStreamWriter hallStream;
    // Each file stands after the one that names it: the world, then its object list, then the
    // object.
    hallStream.AddFile(Hall, WriteWow(hall, DataForm::Stream));
    hallStream.AddFile(Hall + 1, WriteKeyList({Object}, DataForm::Stream));
    hallStream.AddFile(Object, WriteGao({}, DataForm::Stream));
    writer.AddRaw(BigWorldStreamKey(Hall), hallStream.Build());
    Open(writer);
    WOR_LoadUniverse(LOA_C_NoKey);
    // The load has to run between StartStream and StopStream; the checks follow once the stream is
    // stopped.
    StartStream(List);
    WOR_LoadWOL(List, 1);
    StopStream();
    EXPECT_EQ(WOR_gst_LoadedWorldKeys, std::vector<uint32_t>{Hall});
    EXPECT_EQ(WOR_gul_MainWorldKey, Hall);
    ASSERT_NE(World(Hall), nullptr);
    EXPECT_STREQ(World(Hall)->sz_Name, "Hall");
    EXPECT_EQ(ObjectsOf(WOR_GetSuperWorld()).size(), 1u);
}

TEST_F(WorldList, ListCallbacksBuildTheirRecords)
{
    constexpr uint32_t Obj = 0x0C000100;
    BigFileWriter writer;
    writer.AddFile(Obj, WriteGao({}));
    writer.AddFile(0x0C000001, WriteKeyList({3, 5, 9}));
    writer.AddFile(0x0C000002, WriteKeyList({0, 0}));
    // The zero key is skipped and leaves no gap: the list below has a count of 1, with the network
    // 0x0C000004 in slot 0.
    writer.AddFile(0x0C000003, WriteKeyList({0, 0x0C000004}));
    writer.AddFile(0x0C000004, WriteNetworkRecord({Obj, 6}));
    writer.AddFile(0x0C000005, WriteNetworkRecord({kNoKey, 1}));
    writer.AddFile(0x0C000006,
                   WriteLinkTable({{0x0C000004, {{0x12, Obj, 7, 0x99}, {0x13, kNoKey, 8, 0}}}, {kNoKey, {}}}));
    std::vector<uint8_t> shortTable = WriteLinkTable({{0x0C000004, {{1, Obj, 1, 1}}}});
    // One byte short is enough to refuse the whole table, which then gives address 0.
    shortTable.resize(shortTable.size() - 1);
    writer.AddFile(0x0C000007, shortTable);
    std::vector<uint8_t> longCount = WriteLinkTable({});
    // The table has no entries, but its first byte now announces 255, so the count must be checked
    // against the size of the file.
    longCount[0] = 0xFF;
    writer.AddFile(0x0C000008, longCount);
    writer.AddFile(0x0C000009, std::vector<uint8_t>{1, 2, 3}); // shorter than a network record
    Open(writer);

    auto* keys = host::FromAddr32<WOR_tdst_KeyList>(Load(0x0C000001, WOR_ul_CallbackLoadKeyList));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(keys->pul_Keys.Get(), keys->pul_Keys.Get() + keys->ul_Count),
              (std::vector<uint32_t>{3, 5, 9}));
    // WOR_FreeKeyList takes a pointer to 32-bit words, hence the cast of the record itself, not of
    // its key array.
    WOR_FreeKeyList(reinterpret_cast<uint32_t*>(keys));

    auto* empty = host::FromAddr32<WOR_tdst_Networks>(Load(0x0C000002, WOR_ul_CallbackLoadNetworkList));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->ul_Count, 0u);
    EXPECT_EQ(empty->ppst_Networks.Get(), nullptr);

    auto* networks = host::FromAddr32<WOR_tdst_Networks>(Load(0x0C000003, WOR_ul_CallbackLoadNetworkList));
    ASSERT_EQ(networks->ul_Count, 1u);
    auto* network = reinterpret_cast<WOR_tdst_Network*>(networks->ppst_Networks.Get()[0].Get());
    // Nothing here loads the object directly. It came in as the first node of the network, which
    // the network list brought in.
    OBJ_tdst_GameObject* object = host::FromAddr32<OBJ_tdst_GameObject>(LOA_GetLoadedAddress(BIG_KeyToPos(Obj)));
    EXPECT_EQ(network->pst_FirstNode.Get(), object);
    EXPECT_EQ(network->ul_Flags, 6u);
    auto* none = host::FromAddr32<WOR_tdst_Network>(Load(0x0C000005, WOR_ul_CallbackLoadNetwork));
    EXPECT_EQ(none->pst_FirstNode.Get(), nullptr);
    EXPECT_EQ(Load(0x0C000009, WOR_ul_CallbackLoadNetwork), 0u);

    auto* table = host::FromAddr32<OBJ_tdst_LinkTable>(Load(0x0C000006, OBJ_ul_CallbackLoadLinkTable));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->ul_Count, 2u);
    const auto* entries = reinterpret_cast<const OBJ_tdst_LinkEntry*>(table->p_Links.Get());
    // The table names a network that is already loaded and gets that same record, not a second
    // copy.
    EXPECT_EQ(entries[0].pst_Network.Get(), network);
    ASSERT_EQ(entries[0].ul_NbLinks, 2u);
    const OBJ_tdst_Link& first = entries[0].pst_Links.Get()[0];
    EXPECT_EQ(first.uw_Flags, 0x12);
    // The file holds one flags field and one value per link. Each is stored twice, as the current
    // and as the initial one: 0x12 in both flags, 7 in both values.
    EXPECT_EQ(first.uw_InitFlags, 0x12);
    EXPECT_EQ(first.pst_Target.Get(), object);
    EXPECT_EQ(first.uc_Value, 7);
    EXPECT_EQ(first.uc_InitValue, 7);
    EXPECT_EQ(first.uw_Extra, 0x99);
    EXPECT_EQ(entries[0].pst_Links.Get()[1].pst_Target.Get(), nullptr);
    EXPECT_EQ(entries[1].pst_Network.Get(), nullptr);
    EXPECT_EQ(entries[1].ul_NbLinks, 0u);
    EXPECT_EQ(entries[1].pst_Links.Get(), nullptr);
    // The table points at the network and the object, so it goes first. The networks follow, and
    // the object they refer to goes last.
    OBJ_FreeLinkTable(table);

    EXPECT_EQ(Load(0x0C000007, OBJ_ul_CallbackLoadLinkTable), 0u);
    EXPECT_EQ(Load(0x0C000008, OBJ_ul_CallbackLoadLinkTable), 0u);

    // NET_FreeWorldNetworks works on a world, so an empty local one is made to carry the list; its
    // pointer must be null afterwards.
    WOR_tdst_World w{};
    w.pst_Networks = networks;
    NET_FreeWorldNetworks(&w);
    EXPECT_EQ(w.pst_Networks.Get(), nullptr);
    // This list has no array behind it, as checked above, so freeing the record itself is enough.
    nok::Free(empty);
    OBJ_GameObject_Remove(object, 0);
}

TEST_F(UniverseLoad, ASharedGroupIsHeldByEachObjectAndFreedWithTheLast)
{
    UniverseFiles u = SampleUniverse();
    // A copy of a complete object of the first world, changed just where it must differ: its own
    // key, and the flags and key that tie it to the group.
    UniverseObject second = u.Worlds[0].Objects[0];
    second.Key = 0x0E000102;
    second.Object.IdentityFlags = kGaoIdExtended | kGaoIdGroupMember;
    second.Object.Extended.GroupKey = 0x0E000030;
    u.Worlds[0].Objects.push_back(second);
    OpenUniverse(u);
    WOR_LoadUniverse(LOA_C_NoKey);
    WOR_LoadWOL(u.WorldListKey, 0);
    GRP_tdst_Group* group = Object(0x0E000200)->pst_Extended->pst_Group;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Object(0x0E000102)->pst_Extended->pst_Group.Get(), group);
    // One reference for each object that names the group: the tower's owner and the added copy.
    EXPECT_EQ(group->l_NbRefs, 2);
    GRP_Release(group, 0);
    EXPECT_EQ(group->l_NbRefs, 1);
    // The loader still knows the group's address while one reference is left. After the second
    // release it must have forgotten it, so that the key cannot lead to freed memory.
    EXPECT_NE(LOA_GetPositionOfAddress(host::Addr32(group)), LOA_C_NotLoaded);
    GRP_Release(group, 0);
    EXPECT_EQ(LOA_GetPositionOfAddress(host::Addr32(group)), LOA_C_NotLoaded);
    // The test released both references by hand while the objects still point at the group.
    // Clearing the pointers keeps the later clean-up from following them to a freed group.
    Object(0x0E000200)->pst_Extended->pst_Group = nullptr;
    Object(0x0E000102)->pst_Extended->pst_Group = nullptr;
}
} // namespace
