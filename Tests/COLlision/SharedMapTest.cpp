// Objects read from files that name one collision map key: they are given one
// loaded map, and whatever order they are prepared and removed in, none of
// them meets a freed map and the map goes with the last of them.
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AIcompiled.h"
#include "BIGfat.h"
#include "BIGopen.h"
#include "BigFileWriter.h"
#include "COLload.h"
#include "CollisionWriter.h"
#include "GaoWriter.h"
#include "LOAdefs.h"
#include "OBJgameobject.h"
#include "OBJload.h"
#include "ObjTestSupport.h"

namespace
{
using namespace fix;

constexpr uint32_t kMap = 0x0B000700;
constexpr uint32_t kBrokenMap = 0x0B000701; // its second cob slot is empty
constexpr uint32_t kCob = 0x0B000710;
constexpr uint32_t kFirst = 0x0B000720;
constexpr uint32_t kSecond = 0x0B000721;
constexpr uint32_t kFirstBroken = 0x0B000722;
constexpr uint32_t kSecondBroken = 0x0B000723;
constexpr uint32_t kLater = 0x0B000724;

std::vector<uint8_t> Collider(uint32_t map)
{
    GaoFile g;
    g.IdentityFlags = kGaoIdBaseBlocks | kGaoIdExtended | kGaoIdCollisionMap;
    g.BoxMax = {1.0f, 1.0f, 1.0f};
    g.CollisionMapKey = map;
    return WriteGao(g);
}

class SharedMapTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        static bool cacheMade = false;
        if (!cacheMade)
            BIG_CreateDiskCache();
        cacheMade = true;
        m_Dir = "/tmp/varek-colshared-" + std::to_string(getpid());
        std::filesystem::create_directories(m_Dir);
        BigFileWriter big;
        ByteWriter map;
        WriteColMap(map, {kCob});
        big.AddFile(kMap, map.TakeBuffer());
        ByteWriter broken;
        WriteColMap(broken, {kCob, kNoKey});
        big.AddFile(kBrokenMap, broken.TakeBuffer());
        ByteWriter cob;
        Cob sphere;
        sphere.Kind = 2;
        sphere.Shape = {0, 0, 0, 1};
        WriteCob(cob, sphere, DataForm::Direct);
        big.AddFile(kCob, cob.TakeBuffer());
        big.AddFile(kFirst, Collider(kMap));
        big.AddFile(kSecond, Collider(kMap));
        big.AddFile(kFirstBroken, Collider(kBrokenMap));
        big.AddFile(kSecondBroken, Collider(kBrokenMap));
        big.AddFile(kLater, Collider(kMap));
        big.WriteTo(m_Dir + "/Varek.BF");
        AI_gul_CompiledScriptsEnable = 0;
        LOA_Init();
        BIG_Open(("C:" + m_Dir + "/Varek.BF").c_str());
    }
    void TearDown() override
    {
        for (OBJ_tdst_GameObject* o : m_Loaded)
            if (o)
                OBJ_GameObject_Remove(o, 0);
        LOA_Close();
        BIG_Close();
        AI_gul_CompiledScriptsEnable = 1;
        std::filesystem::remove_all(m_Dir);
        WorldTest::TearDown();
    }

    // Reads the two objects by key, as a world's object list does.
    void LoadPair(uint32_t first, uint32_t second)
    {
        uint32_t addresses[2] = {};
        LOA_MakeFileRef(first, &addresses[0], OBJ_ReadGao, LOA_C_MustExist);
        LOA_MakeFileRef(second, &addresses[1], OBJ_ReadGao, LOA_C_MustExist);
        LOA_Resolve();
        for (int i = 0; i < 2; i++)
            m_Loaded[i] = host::FromAddr32<OBJ_tdst_GameObject>(addresses[i]);
        ASSERT_NE(m_Loaded[0], nullptr);
        ASSERT_NE(m_Loaded[1], nullptr);
    }
    void Remove(int i)
    {
        OBJ_GameObject_Remove(m_Loaded[i], 0);
        m_Loaded[i] = nullptr;
    }
    static COL_tdst_ColMap* MapOf(const OBJ_tdst_GameObject* o) { return o->pst_Extended->pst_Col->pst_ColMap; }
    static bool Loaded(uint32_t key) { return LOA_GetLoadedAddress(BIG_KeyToPos(key)) != LOA_C_NotLoaded; }

    std::string m_Dir;
    // The two objects read by key, and a copy of the first.
    OBJ_tdst_GameObject* m_Loaded[3] = {};
};

// One step of an order: prepare or remove the first (0) or second (1) object.
struct Step
{
    bool Prepare;
    int Object;
};
constexpr Step P0{true, 0}, P1{true, 1}, R0{false, 0}, R1{false, 1};

// An order with copies: duplicate the first object (into slot 2), prepare or
// remove an object.
enum class Act
{
    Duplicate,
    Prepare,
    Remove,
};
struct Move
{
    Act What;
    int Object;
};
constexpr Move D{Act::Duplicate, 0}, MP0{Act::Prepare, 0}, MP1{Act::Prepare, 1}, MR0{Act::Remove, 0},
    MR1{Act::Remove, 1}, MR2{Act::Remove, 2};
} // namespace

TEST_F(SharedMapTest, EveryOrderOfPreparingAndRemovingKeepsTheMapUntilTheLastGoes)
{
    const std::vector<std::vector<Step>> orders = {
        {P0, R0, P1, R1}, // the first holder goes before the other is prepared
        {P0, P1, R0, R1}, {P0, P1, R1, R0}, {P0, R1, R0}, {R0, P1, R1}, {R1, P0, R0}, {R0, R1},
    };
    for (size_t n = 0; n < orders.size(); n++)
    {
        SCOPED_TRACE("order " + std::to_string(n));
        LoadPair(kFirst, kSecond);
        COL_tdst_ColMap* loaded = MapOf(m_Loaded[0]);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(MapOf(m_Loaded[1]), loaded) << "one key, one loaded map";
        COL_tdst_Cob* cob = loaded->ppst_Cobs.Get()[0];
        bool prepared = false;
        for (const Step& s : orders[n])
        {
            if (!s.Prepare)
            {
                Remove(s.Object);
                if (m_Loaded[0] || m_Loaded[1])
                {
                    EXPECT_TRUE(Loaded(kMap)) << "kept while an object given it is left";
                }
                continue;
            }
            OBJ_tdst_GameObject* o = m_Loaded[s.Object];
            COL_ColMap_Init(o);
            prepared = true;
            EXPECT_NE(o->ul_IdentityFlags & 0x100, 0u);
            const COL_tdst_ColMap* map = MapOf(o);
            ASSERT_NE(map, nullptr);
            ASSERT_EQ(map->uc_NbCobs, 1);
            EXPECT_EQ(map->ppst_Cobs.Get()[0].Get(), cob);
            EXPECT_TRUE(Loaded(kCob)) << "the cob is not freed while a map holds it";
            EXPECT_EQ(cob->uc_Kind, COL_C_Sphere);
        }
        EXPECT_FALSE(Loaded(kMap)) << "the map goes with the last object given it";
        EXPECT_EQ(Loaded(kCob), !prepared) << "a cob counted by no map stays with the loader";
        if (!prepared)
        {
            LOA_DeleteAddress(host::Addr32(cob));
            COL_FreeCob(cob);
        }
    }
}

// A map with an empty slot is dropped by the first object prepared with it;
// the others given it see no map whenever they are prepared, and its record
// is freed once, with the last of them.
TEST_F(SharedMapTest, AMapDroppedAtPreparationIsGoneForEveryObjectGivenIt)
{
    const std::vector<std::vector<Step>> orders = {
        {P0, P1, R0, R1}, {P0, R0, P1, R1}, {P0, R1, R0}, {R0, P1, R1}, {R0, R1}};
    for (size_t n = 0; n < orders.size(); n++)
    {
        SCOPED_TRACE("order " + std::to_string(n));
        LoadPair(kFirstBroken, kSecondBroken);
        COL_tdst_ColMap* loaded = MapOf(m_Loaded[0]);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(MapOf(m_Loaded[1]), loaded);
        COL_tdst_Cob* cob = loaded->ppst_Cobs.Get()[0];
        for (const Step& s : orders[n])
        {
            if (!s.Prepare)
            {
                Remove(s.Object);
                continue;
            }
            OBJ_tdst_GameObject* o = m_Loaded[s.Object];
            COL_ColMap_Init(o);
            EXPECT_EQ(o->ul_IdentityFlags & 0x100, 0u);
            EXPECT_EQ(MapOf(o), nullptr);
            EXPECT_FALSE(Loaded(kBrokenMap)) << "a new load of the key makes a new map";
        }
        EXPECT_FALSE(Loaded(kBrokenMap));
        EXPECT_EQ(cob->uw_UseCount, 0) << "counted for no one";
        LOA_DeleteAddress(host::Addr32(cob));
        COL_FreeCob(cob);
    }
}

// A map whose holder went while another object given it is not prepared yet
// is still the one a later load of the key gives; it goes with the last.
TEST_F(SharedMapTest, AnObjectLoadedLaterIsGivenTheKeptMap)
{
    LoadPair(kFirst, kSecond);
    COL_tdst_ColMap* loaded = MapOf(m_Loaded[0]);
    COL_tdst_Cob* cob = loaded->ppst_Cobs.Get()[0];
    COL_ColMap_Init(m_Loaded[0]);
    Remove(0);
    uint32_t address = 0;
    LOA_MakeFileRef(kLater, &address, OBJ_ReadGao, LOA_C_MustExist);
    LOA_Resolve();
    m_Loaded[0] = host::FromAddr32<OBJ_tdst_GameObject>(address);
    ASSERT_NE(m_Loaded[0], nullptr);
    ASSERT_EQ(MapOf(m_Loaded[0]), loaded);
    for (int i : {0, 1})
    {
        COL_ColMap_Init(m_Loaded[i]);
        ASSERT_NE(MapOf(m_Loaded[i]), loaded) << "a copy of the kept map";
        EXPECT_EQ(MapOf(m_Loaded[i])->ppst_Cobs.Get()[0].Get(), cob);
    }
    EXPECT_EQ(cob->uw_UseCount, 3) << "the kept map and both copies";
    Remove(1);
    EXPECT_TRUE(Loaded(kMap));
    Remove(0);
    EXPECT_FALSE(Loaded(kMap));
    EXPECT_FALSE(Loaded(kCob));
}

// A copy of an object that was given a loaded map gets a map of its own that
// names the same cobs. Whether or not the source was prepared first, and in
// whatever order the three go, no cob is freed while a map names it, none is
// freed twice, and the map and its cobs go with the last of them.
TEST_F(SharedMapTest, ACopyKeepsTheSharedCobsInEveryOrder)
{
    struct Case
    {
        uint32_t First, Second;
        bool Broken; // the map has an empty slot: preparation drops it
    };
    const Case cases[] = {{kFirst, kSecond, false}, {kFirstBroken, kSecondBroken, true}};
    const std::vector<std::vector<Move>> orders = {
        {D, MR2, MP0, MR0, MP1, MR1}, // the copy goes before its source is prepared
        {D, MR2, MR0, MP1, MR1},      {D, MR2, MR0, MR1},      {D, MP0, MR2, MR0, MR1},
        {D, MP0, MR0, MR2, MP1, MR1}, {D, MR0, MR1, MR2},      {D, MR0, MP1, MR2, MR1},
        {D, MP1, MR1, MR0, MR2},      {MP0, D, MR0, MR1, MR2}, {MP0, D, MR2, MR0, MR1},
    };
    for (const Case& c : cases)
        for (size_t n = 0; n < orders.size(); n++)
        {
            SCOPED_TRACE("broken " + std::to_string(c.Broken) + " order " + std::to_string(n));
            LoadPair(c.First, c.Second);
            const uint32_t mapKey = c.Broken ? kBrokenMap : kMap;
            COL_tdst_Cob* cob = MapOf(m_Loaded[0])->ppst_Cobs.Get()[0];
            bool prepared[2] = {};
            bool counted = !c.Broken; // by a copy's map or a prepared one
            for (const Move& m : orders[n])
            {
                OBJ_tdst_GameObject* o = m_Loaded[m.Object];
                if (m.What == Act::Duplicate)
                {
                    m_Loaded[2] = OBJ_GameObject_Duplicate(m_world, o, 0, 0, nullptr);
                    if (!MapOf(o))
                    {
                        EXPECT_EQ(m_Loaded[2]->ul_IdentityFlags & 0x100, 0u) << "the source's map was dropped";
                        continue;
                    }
                    counted = true;
                    const COL_tdst_ColMap* copy = MapOf(m_Loaded[2]);
                    ASSERT_NE(copy, nullptr);
                    EXPECT_NE(copy, MapOf(o)) << "a map of its own";
                    EXPECT_EQ(copy->ppst_Cobs.Get()[0].Get(), cob);
                    continue;
                }
                if (m.What == Act::Remove)
                {
                    OBJ_GameObject_Remove(o, 0);
                    m_Loaded[m.Object] = nullptr;
                }
                else
                {
                    COL_ColMap_Init(o);
                    prepared[m.Object] = true;
                    ASSERT_EQ(MapOf(o) != nullptr, !c.Broken);
                    if (!c.Broken)
                    {
                        EXPECT_EQ(MapOf(o)->ppst_Cobs.Get()[0].Get(), cob);
                    }
                }
                // A broken map is gone for an object once it was prepared.
                bool named = m_Loaded[2] != nullptr;
                for (int i : {0, 1})
                    named |= m_Loaded[i] && !(c.Broken && prepared[i]);
                if (named)
                {
                    EXPECT_TRUE(Loaded(kCob)) << "the cob stays while a map names it";
                    EXPECT_EQ(cob->uc_Kind, COL_C_Sphere);
                }
            }
            EXPECT_FALSE(Loaded(mapKey)) << "the map goes with the last object given it";
            EXPECT_EQ(Loaded(kCob), !counted) << "a counted cob goes with the last map naming it";
            if (!counted)
            {
                LOA_DeleteAddress(host::Addr32(cob));
                COL_FreeCob(cob);
            }
        }
}
