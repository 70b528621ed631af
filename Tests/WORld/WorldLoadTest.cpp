// World files read by key and out of a speed-mode stream, worlds loaded by
// themselves, merged into a super world and removed from it again.
#include "WorldTestSupport.h"

#include "BIGfiles.h"
#include "BigStreamWriter.h"
#include "GaoWriter.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "ListFileWriter.h"
#include "OBJgameobject.h"
#include "OBJload.h"
#include "OBJtables.h"
#include "VISstruct.h"
#include "WORfile.h"
#include "WORloading.h"
#include "WORmerge.h"
#include "WORstruct.h"
#include "WorldFileWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace
{
using namespace fix;

// The files that make up one world. The order of Objects becomes the order of the key list and of
// the stream, and the tests rely on it when they index the loaded objects.
struct WorldFiles
{
    uint32_t Key;
    WowFile Wow;
    std::vector<std::pair<uint32_t, GaoFile>> Objects;
};

// The object list takes the key after the world's own, so 0x0A000010 puts its list at 0x0A000011
// and that key must stay free. The view and colour values are set here so that Describe and the
// merge test have something definite to find.
WorldFiles MakeWorld(uint32_t key, const char* name, std::vector<std::pair<uint32_t, GaoFile>> objects)
{
    WorldFiles f{key, {}, std::move(objects)};
    f.Wow.Name = name;
    f.Wow.ObjectCapacity = 8;
    f.Wow.ObjectListKey = key + 1;
    f.Wow.WorldMatrix = Matrix::Translated(10.0f, 0.0f, 0.0f);
    f.Wow.BackgroundColour = 0xFF203040;
    f.Wow.DisplayThreshold = 200;
    f.Wow.Focal = 1.5f;
    return f;
}

std::vector<uint32_t> KeysOf(const WorldFiles& f)
{
    std::vector<uint32_t> keys;
    for (const auto& [key, object] : f.Objects)
        keys.push_back(key);
    return keys;
}

// Every file of the world under its key, objects shared with a world added
// earlier only once.
void AddDirect(BigFileWriter& w, const WorldFiles& f, std::set<uint32_t>& added)
{
    w.AddFile(f.Key, WriteWow(f.Wow));
    w.AddFile(f.Wow.ObjectListKey, WriteKeyList(KeysOf(f)));
    for (const auto& [key, object] : f.Objects)
        if (added.insert(key).second)
            w.AddFile(key, WriteGao(object));
}

// The world's stream: its files in the order the resolve pass asks for them.
std::vector<uint8_t> StreamOf(const WorldFiles& f)
{
    BigStreamWriter s;
    s.AddFile(f.Key, WriteWow(f.Wow, DataForm::Stream));
    s.AddFile(f.Wow.ObjectListKey, WriteKeyList(KeysOf(f), DataForm::Stream));
    for (const auto& [key, object] : f.Objects)
        s.AddFile(key, WriteGao(object, DataForm::Stream));
    return s.Build();
}

// The x position is what tells objects apart in the output of Describe, so objects of one world
// are given different values.
GaoFile Plain(float x)
{
    GaoFile g;
    g.ObjectMatrix = Matrix::Translated(x, 0.0f, 0.0f);
    g.BoxMax = {1.0f, 1.0f, 1.0f};
    return g;
}

// The identity flags are assigned, not added, so a caller that wants a visual too has to add its
// bit afterwards, as Courtyard does. The father is named by key and need not exist yet when the
// file is written.
GaoFile Child(uint32_t father, float x)
{
    GaoFile g = Plain(x);
    g.IdentityFlags = kGaoIdBaseBlocks | kGaoIdHierarchy;
    g.FatherKey = father;
    g.LocalMatrix = Matrix::Translated(1.0f, 0.0f, 0.0f);
    return g;
}

// A world of three objects: a father, a child with a visual, and an object
// with an extended record and a parameter record; every editor-only field
// of the visual's later versions is in it.
WorldFiles Courtyard()
{
    constexpr uint32_t kWorld = 0x0A000010;
    GaoFile child = Child(0x0A000100, 3.0f);
    child.IdentityFlags |= kGaoIdVisual;
    child.Visual.Words = {5, 6};
    child.Visual.Block1Word = 1;
    child.Visual.RecordListKey = 0x77;
    child.Visual.RecordGroupSizes = {3};
    child.Visual.DrawMask = 0x0D2255FF;
    GaoFile scripted = Plain(-1.0f);
    scripted.Version = 7;
    scripted.IdentityFlags = kGaoIdExtended | kGaoIdParamRecord | kGaoIdAddMatrices | kGaoIdBaseBlocks;
    scripted.AddMatrices = {{Matrix::Translated(0.0f, 4.0f, 0.0f), "socket"}};
    scripted.Extended.FlagWordB = 0x0104;
    // One key of an object in this world, one with no file behind it and two zeros, so the load
    // has to cope with references that lead nowhere.
    scripted.Extended.ParamRecord.ObjectKeys = {0x0A000100, 0x0AFFFFFF, 0, 0};
    // The attach test expects this object to come up without the active status.
    scripted.StatusFlags = 0x40000000;
    return MakeWorld(kWorld, "Courtyard", {{0x0A000100, Plain(2.0f)}, {0x0A000101, child}, {0x0A000102, scripted}});
}

// What a loaded world holds, to compare two loads of it.
std::vector<std::string> Describe(const WOR_tdst_World* w)
{
    // Gives one line for the world and then one for each object in list order. No address is
    // printed, so two loads that place their objects differently in memory still compare equal.
    std::vector<std::string> lines;
    char line[256];
    std::snprintf(line, sizeof line, "%s m=%g c=%08X t=%u f=%g", w->sz_Name, w->st_WorldMatrix.st_T.x,
                  w->ul_BackgroundColor, w->ul_DisplayThreshold, w->pst_View->f_Focal);
    lines.push_back(line);
    const std::vector<OBJ_tdst_GameObject*> objects = ObjectsOf(w);
    for (const OBJ_tdst_GameObject* o : objects)
    {
        const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
        // The father is given as an index into the object list. An object without a hierarchy and
        // one whose father is not in the list both end up at end() and print -1.
        const auto father = h ? std::find(objects.begin(), objects.end(), h->pst_Father.Get()) : objects.end();
        const VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
        const OBJ_tdst_Extended* e = o->pst_Extended;
        // Parts an object does not have are printed as 0, so the pointers are tested before each
        // read. Of the instance colours only the first word, the count, is shown.
        std::snprintf(line, sizeof line, "id=%08X st=%08X x=%g father=%d mask=%08X words=%u b=%04X add=%u",
                      o->ul_IdentityFlags, o->ul_StatusFlags, OBJ_pst_GetGlobalMatrix(o)->st_T.x,
                      father == objects.end() ? -1 : int(father - objects.begin()), v ? v->ul_DrawMask : 0,
                      v && v->pul_InstanceColours ? v->pul_InstanceColours.Get()[0] : 0, e ? e->uw_FlagsB : 0,
                      o->pst_Base && o->pst_Base->pst_AddMatrices ? o->pst_Base->pst_AddMatrices->ul_Count : 0);
        lines.push_back(line);
    }
    return lines;
}

// Opens a bigfile holding the files of the worlds, read by key.
class WorldFilesTest : public LoaderTest
{
protected:
    // The writer is taken by value so that a test can put extra files in it first and move it in.
    // One set of added keys serves all the worlds, which is how an object listed by two of them is
    // written once.
    void OpenWorlds(const std::vector<WorldFiles>& worlds, BigFileWriter w = BigFileWriter())
    {
        std::set<uint32_t> added;
        for (const WorldFiles& f : worlds)
            AddDirect(w, f, added);
        Open(w);
    }
};

class WorldLoad : public WorldFilesTest
{
};

// Loads the same description twice, first from separate files and then from a single stream, and
// compares the text made from each result.
TEST_F(WorldLoad, TheSameWorldReadDirectlyAndFromAStreamGivesTheSameObjects)
{
    const WorldFiles f = Courtyard();
    OpenWorlds({f});
    WOR_tdst_World* w = WOR_LoadWorld(f.Key, 1);
    ASSERT_NE(w, nullptr);
    const std::vector<std::string> fromFiles = Describe(w);
    ASSERT_EQ(fromFiles.size(), 4u);
    EXPECT_EQ(fromFiles[0], "Courtyard m=10 c=FF203040 t=200 f=1.5");
    EXPECT_NE(fromFiles[2].find("father=0"), std::string::npos) << fromFiles[2];
    WOR_FreeWorld(w);
    BIG_Close();

    BigFileWriter streamed;
    // This bigfile holds nothing but the stream, with no files under the world's or the objects'
    // keys, so the second load cannot fall back on reading them by key.
    streamed.AddRaw(BigWorldStreamKey(f.Key), StreamOf(f));
    Open(streamed);
    StartStream(f.Key);
    w = WOR_LoadWorld(f.Key, 1);
    // The stream is stopped before the result is asserted, so a failed load does not leave it
    // running when the test returns early.
    StopStream();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Describe(w), fromFiles);
    WOR_FreeWorld(w);
}

// Loads a world outside any super world and checks what the load has done to its objects, which
// files and repeats it refuses or reuses, and what the close leaves alive.
TEST_F(WorldLoad, AWorldOfItsOwnHasItsObjectsAttachedAndStarted)
{
    WorldFiles f = Courtyard();
    GaoFile bone = Plain(0.0f);
    bone.IdentityFlags = 0x1; // kept out of the world lists
    f.Objects.push_back({0x0A000103, bone});
    // Only the version differs from the good world, and the list key still names a list that
    // exists, so a refusal can be put down to the version.
    WowFile old = f.Wow;
    old.Version = 2;
    BigFileWriter w;
    w.AddFile(0x0A000020, WriteWow(old));
    OpenWorlds({f}, std::move(w));

    EXPECT_EQ(WOR_LoadWorld(0xFFFFFFFF, 1), nullptr);
    EXPECT_EQ(WOR_LoadWorld(0x0A000020, 1), nullptr) << "version 2";
    WOR_tdst_World* world = WOR_LoadWorld(f.Key, 1);
    ASSERT_NE(world, nullptr);
    // A second load by the same key hands back the same world, so one WOR_FreeWorld is enough for
    // both calls.
    EXPECT_EQ(WOR_LoadWorld(f.Key, 1), world) << "loaded once";
    const std::vector<OBJ_tdst_GameObject*> objects = ObjectsOf(world);
    // The bone is counted here although it stays out of the world lists, and the loop below stops
    // at three to leave it out.
    ASSERT_EQ(objects.size(), 4u);
    OBJ_tdst_GameObject* father = objects[0];
    EXPECT_TRUE(father->ul_StatusFlags & OBJ_C_StatusFlag_HasChild);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(objects[i]->uc_ControlFlags & OBJ_C_ControlFlag_Attached) << i;
        EXPECT_TRUE(objects[i]->ul_StatusFlags & OBJ_C_StatusFlag_Present) << i;
    }
    // The tables are keyed by the 32-bit form of an object's address, so the pointer has to go
    // through host::Addr32 for the lookup.
    EXPECT_TRUE(TAB_PairTable_Find(&world->st_ActivObjects, host::Addr32(father)));
    EXPECT_FALSE(objects[2]->ul_StatusFlags & OBJ_C_StatusFlag_Active) << "initially deactivated";
    EXPECT_TRUE(TAB_PairTable_Find(&world->st_HierarchyTable, host::Addr32(objects[1])));

    // The close removes what the world holds, except objects kept out of the
    // world lists, which belong to a skeleton or group.
    OBJ_tdst_GameObject* kept = objects[3];
    WOR_FreeWorld(world);
    // Reading the object after the world is gone shows that it survived. Nothing else removes it,
    // so the test does so itself.
    EXPECT_EQ(kept->ul_IdentityFlags, 1u);
    OBJ_GameObject_Remove(kept, 0);
}

// The first two objects name each other as father and the third names itself. Walking up from the
// first goes 300, 301, 300, so its link is cut; the second then has a chain that ends at the first
// and keeps its father. Which link goes thus depends on the list order.
TEST_F(WorldLoad, FatherChainsThatLoopAreCut)
{
    const WorldFiles f = MakeWorld(0x0A000030, "Loops",
                                   {{0x0A000300, Child(0x0A000301, 0.0f)},
                                    {0x0A000301, Child(0x0A000300, 1.0f)},
                                    {0x0A000302, Child(0x0A000302, 2.0f)}});
    OpenWorlds({f});
    WOR_tdst_World* world = WOR_LoadWorld(f.Key, 1);
    ASSERT_NE(world, nullptr);
    const std::vector<OBJ_tdst_GameObject*> objects = ObjectsOf(world);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_FALSE(OBJ_pst_GetHierarchy(objects[0])->pst_Father) << "its chain came back to it";
    EXPECT_EQ(OBJ_pst_GetHierarchy(objects[1])->pst_Father.Get(), objects[0]);
    EXPECT_FALSE(OBJ_pst_GetHierarchy(objects[2])->pst_Father) << "its own father";
    WOR_FreeWorld(world);
}

// Gives each test an empty super world, also set as the global one. Tests load worlds for merging,
// merge them, and remove them from the super world before freeing them.
class WorldMerge : public WorldFilesTest
{
protected:
    void SetUp() override
    {
        WorldFilesTest::SetUp();
        m_Super = WOR_AllocWorld();
        WOR_InitWorld(m_Super, 4000, 1);
        WOR_gpst_SuperWorld = m_Super;
    }
    void TearDown() override
    {
        // The super world is freed while the global still names it, and the global is cleared
        // straight after so that the next test does not find a dead pointer.
        WOR_FreeWorld(m_Super);
        WOR_gpst_SuperWorld = nullptr;
        WorldFilesTest::TearDown();
    }

    WOR_tdst_World* m_Super = nullptr;
};

// Takes two worlds that share an object through the whole life of a merge: load and merge one,
// load and merge the other, start the objects, then remove and free them in turn.
TEST_F(WorldMerge, AnObjectOfTwoWorldsIsAttachedOnceAndOutlivesOneOfThem)
{
    constexpr uint32_t kShared = 0x0A000500, kA1 = 0x0A000501, kB1 = 0x0A000502;
    GaoFile withKeys = Plain(5.0f);
    withKeys.IdentityFlags = kGaoIdExtended | kGaoIdParamRecord;
    // The last slot names an object that only the other world lists, so it can be resolved only
    // once both worlds are loaded.
    withKeys.Extended.ParamRecord.ObjectKeys = {kShared, 0x0AFFFFFF, 0, kA1};
    const WorldFiles a = MakeWorld(0x0A000040, "A", {{kA1, Plain(1.0f)}, {kShared, Plain(0.0f)}});
    const WorldFiles b = MakeWorld(0x0A000050, "B", {{kShared, Plain(0.0f)}, {kB1, withKeys}});
    OpenWorlds({a, b});

    WOR_tdst_World* wa = WOR_LoadWorldForMerge(a.Key);
    ASSERT_NE(wa, nullptr);
    // The first world is merged before the second is loaded, so the second list meets an object
    // that is already loaded and attached.
    MergeWorld(m_Super, wa);
    WOR_tdst_World* wb = WOR_LoadWorldForMerge(b.Key);
    ASSERT_NE(wb, nullptr);
    const std::vector<OBJ_tdst_GameObject*> inA = ObjectsOf(wa), inB = ObjectsOf(wb);
    ASSERT_EQ(inA.size(), 2u);
    ASSERT_EQ(inB.size(), 2u);
    OBJ_tdst_GameObject *a1 = inA[0], *shared = inA[1], *b1 = inB[1];
    EXPECT_EQ(inB[0], shared) << "loaded once, named by both lists";
    EXPECT_TRUE(shared->uc_ControlFlags & OBJ_C_ControlFlag_Attached);
    EXPECT_FALSE(TAB_PairTable_Find(&m_Super->st_AllWorldObjects, host::Addr32(b1))) << "not merged yet";
    MergeWorld(m_Super, wb);

    // The two lists have four entries, but the shared object is in both and the super world holds
    // it once.
    EXPECT_EQ(ObjectsOf(m_Super).size(), 3u);
    // Each merge adds one for each object its world lists, so the shared object has 2 and the
    // others 1.
    EXPECT_EQ(shared->l_WorldRefCount, 2);
    EXPECT_EQ(a1->l_WorldRefCount, 1);
    EXPECT_EQ(shared->pst_World.Get(), wa) << "its first world owns it";
    EXPECT_EQ(b1->pst_World.Get(), wb);
    EXPECT_TRUE(shared->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    EXPECT_EQ(m_Super->ul_DisplayThreshold, 200u);

    // The references in the parameter record are checked after this call, which comes when both
    // worlds have been merged.
    WOR_InitLoadedObjects(m_Super);
    const OBJ_tdst_ParamRecord* p = b1->pst_Extended->pst_Design;
    EXPECT_EQ(p->apst_Objects[0].Get(), shared);
    EXPECT_FALSE(p->apst_Objects[1]) << "a key with no file names no object";
    EXPECT_EQ(p->apst_Objects[3].Get(), a1);
    EXPECT_TRUE(b1->uc_ControlFlags & OBJ_C_ControlFlag_Started);

    // The shared object drops from 2 to 1 and stays in the super world, while a1 drops to 0 and
    // leaves it. The shared object also leaves the table of the removed world, so freeing that
    // world does not take it along.
    WOR_RemoveWorld(m_Super, wa);
    EXPECT_EQ(shared->l_WorldRefCount, 1);
    EXPECT_TRUE(Holds(m_Super, shared));
    EXPECT_TRUE(shared->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    EXPECT_FALSE(Holds(wa, shared));
    EXPECT_FALSE(shared->pst_World) << "its owner went";
    EXPECT_FALSE(Holds(m_Super, a1));
    EXPECT_FALSE(a1->uc_Marks & OBJ_C_Mark_Merged);
    WOR_FreeWorld(wa);
    // Reads through the object after its first world has been freed, so this would touch dead
    // memory if the free had removed it.
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(shared)->st_T.x, 0.0f) << "still there";

    WOR_RemoveWorld(m_Super, wb);
    EXPECT_EQ(ObjectsOf(m_Super).size(), 0u);
    EXPECT_FALSE(shared->uc_Marks & OBJ_C_Mark_Merged);
    WOR_FreeWorld(wb);
}

// Merging the same world twice must not list its objects twice: the super world still has two,
// each with a count of 2.
TEST_F(WorldMerge, MergingAgainOnlyRaisesTheCounts)
{
    const WorldFiles a = MakeWorld(0x0A000060, "Again", {{0x0A000600, Plain(1.0f)}, {0x0A000601, Plain(2.0f)}});
    OpenWorlds({a});
    WOR_tdst_World* wa = WOR_LoadWorldForMerge(a.Key);
    ASSERT_NE(wa, nullptr);
    MergeWorld(m_Super, wa);
    MergeWorld(m_Super, wa);
    const std::vector<OBJ_tdst_GameObject*> objects = ObjectsOf(m_Super);
    ASSERT_EQ(objects.size(), 2u);
    for (OBJ_tdst_GameObject* o : objects)
        EXPECT_EQ(o->l_WorldRefCount, 2);
    // One removal takes one count off, and the objects out of the world's own
    // table: the super world keeps them for the other count.
    WOR_RemoveWorld(m_Super, wa);
    EXPECT_EQ(ObjectsOf(wa).size(), 0u);
    ASSERT_EQ(ObjectsOf(m_Super).size(), 2u);
    // The removed world no longer lists these objects, so freeing it would not remove them. They
    // are detached first and then removed, and the loop walks a separate vector, so changes to the
    // world's tables do not disturb it.
    for (OBJ_tdst_GameObject* o : objects)
    {
        EXPECT_EQ(o->l_WorldRefCount, 1);
        OBJ_DetachFromWorld(m_Super, o);
        OBJ_GameObject_Remove(o, 0);
    }
    WOR_FreeWorld(wa);
}

// The fields of a world file, read from memory.
class WowRead : public LoaderTest
{
protected:
    // Keeps the bytes in a member while they are read and records each world that comes back, so
    // tests need not free them. A refused file gives null, which is not recorded.
    WOR_tdst_World* Read(const std::vector<uint8_t>& bytes)
    {
        m_Bytes = bytes;
        WOR_tdst_World* w = WOR_ReadWowData(WOR_AllocWorld(), m_Bytes.data(), uint32_t(m_Bytes.size()));
        if (w)
            m_Worlds.push_back(w);
        return w;
    }
    void TearDown() override
    {
        // The worlds go before the base class tears down the loader they were made with.
        for (WOR_tdst_World* w : m_Worlds)
            WOR_FreeWorld(w);
        LoaderTest::TearDown();
    }

    std::vector<uint8_t> m_Bytes;
    std::vector<WOR_tdst_World*> m_Worlds;
};

// Feeds in fields that are out of range, too long or inconsistent and checks that the world still
// loads, with each bad field replaced by a usable value.
TEST_F(WowRead, ThresholdNameMatrixAndTextKey)
{
    constexpr uint32_t kText = 0x0A000700;
    BigFileWriter files;
    // The content does not matter: the text key is kept because a file exists under it.
    files.AddFile(kText, std::vector<uint8_t>{1});
    Open(files);

    struct Case
    {
        int32_t Threshold;
        uint32_t Expected;
    };
    // 255 is the highest threshold kept. One above it and a negative value both become 0 and are
    // not clamped to the nearest limit.
    for (const Case c : {Case{255, 255}, Case{256, 0}, Case{-1, 0}, Case{0, 0}})
    {
        WowFile f;
        f.DisplayThreshold = c.Threshold;
        const WOR_tdst_World* w = Read(WriteWow(f));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ul_DisplayThreshold, c.Expected) << c.Threshold;
    }

    WowFile f;
    f.Name = std::string(60, 'n');
    f.WorldMatrix.AxisX = {2.0f, 0.0f, 0.0f}; // flags 0 say identity: the check fails
    f.WorldMatrix.Translation = {1.0f, 2.0f, 3.0f};
    f.TextKey = kText;
    const WOR_tdst_World* w = Read(WriteWow(f));
    ASSERT_NE(w, nullptr);
    // Sixty letters go in and 59 come out, which leaves the last place for the terminating zero.
    EXPECT_EQ(std::strlen(w->sz_Name), 59u);
    EXPECT_EQ(w->st_WorldMatrix.st_X.x, 1.0f);
    // The translation in the file was usable by itself, but a matrix that fails the check is
    // replaced as a whole, so its z of 3 becomes 0.
    EXPECT_EQ(w->st_WorldMatrix.st_T.z, 0.0f);
    EXPECT_EQ(w->ul_TextKey, kText);
    EXPECT_EQ(WOR_gul_TextKey, kText);

    f = WowFile{};
    f.WorldMatrix = Matrix::Translated(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    f.WorldMatrix.TypeFlags = 2;
    f.TextKey = 0x0BADBEEF; // no file
    w = Read(WriteWow(f));
    ASSERT_NE(w, nullptr);
    // A NaN in the translation also fails the check, and the result is again the identity.
    EXPECT_EQ(w->st_WorldMatrix.st_T.x, 0.0f);
    // A text key with no file behind it is replaced by 0xFFFFFFFF, the value for no text.
    EXPECT_EQ(w->ul_TextKey, 0xFFFFFFFFu);

    // Starting from a fresh description drops the type flags and the text key of the previous
    // case.
    f = WowFile{};
    f.WorldMatrix = Matrix::Translated(4.0f, 0.0f, 0.0f);
    w = Read(WriteWow(f));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->st_WorldMatrix.st_T.x, 4.0f) << "a sound matrix is kept";
}

// Unlike a bad field, a wrong tag, an unsupported version or a short file makes the whole read
// fail with null.
TEST_F(WowRead, WrongTagVersionOrLengthGivesNoWorld)
{
    const std::vector<uint8_t> good = WriteWow(WowFile{});
    ASSERT_EQ(good.size(), kWowDirectSize);
    std::vector<uint8_t> bytes = good;
    bytes[1] = 'W';
    EXPECT_EQ(Read(bytes), nullptr);
    WowFile f;
    f.Version = 4;
    EXPECT_EQ(Read(WriteWow(f)), nullptr);
    // The lengths run from an empty file to one byte short of complete, so even a missing last
    // byte is refused.
    for (size_t cut : {size_t(0), size_t(3), size_t(8), good.size() - 1})
        EXPECT_EQ(Read(std::vector<uint8_t>(good.begin(), good.begin() + cut)), nullptr) << cut;
    // The untouched bytes are read last and must succeed, which shows that the failures above come
    // from the single change made in each case.
    EXPECT_NE(Read(good), nullptr);
}
} // namespace
