// World resets on the sample universe: matrices back (fathers first, the
// current one kept under code 13), run-time copies removed, a hierarchy
// without an initial father dropped, the engine modules started and closed.
#include "WorldTestSupport.h"

#include "AIobject.h"
#include "BIGfat.h"
#include "ENGloop.h"
#include "LOAdefs.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCLog.h"
#include "UniverseWriter.h"
#include "VISstruct.h"
#include "WORreset.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace
{
constexpr uint32_t Father = 0x0E000100;
constexpr uint32_t Child = 0x0E000101;
constexpr uint32_t Owner = 0x0E000200;
constexpr uint32_t Plain = 0x0E000201;

class WorldReset : public SampleUniverseTest
{
protected:
    void SetUp() override
    {
        SampleUniverseTest::SetUp();
        WOR_LoadUniverse(LOA_C_NoKey);
        m_Super = WOR_LoadWOL(0x0E000001, 0);
        for (const uint32_t key : {Father, Child, Owner, Plain})
            WithInitialMatrix(Object(key));
    }
    static OBJ_tdst_GameObject* Object(uint32_t key) { return LoadedObject(key); }
    static void WithInitialMatrix(OBJ_tdst_GameObject* o)
    {
        OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_HasInitialPos, o->ul_IdentityFlags);
        // A child's initial matrix is taken in its father's frame.
        const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
        *OBJ_pst_GetInitialMatrix(o) = h && h->pst_FatherInit ? h->st_LocalMatrix : *OBJ_pst_GetGlobalMatrix(o);
    }
    static float X(uint32_t key) { return OBJ_pst_GetGlobalMatrix(Object(key))->st_T.x; }
    static void MoveX(uint32_t key, float x) { OBJ_pst_GetGlobalMatrix(Object(key))->st_T.x = x; }

    WOR_tdst_World* m_Super = nullptr;
};
} // namespace

// A data bigfile that names no universe leaves the game nothing to run: the
// log says so rather than the game running empty without a word.
TEST_F(WorldReset, AUniverseOfNoKeyIsLogged)
{
    const std::filesystem::path back = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("varek-worlog-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    PCLog_Open();
    WOR_LoadUniverse(LOA_C_NoKey);
    PCLog_Close();
    std::stringstream log;
    log << std::ifstream("KVT.LOG").rdbuf();
    std::filesystem::current_path(back);
    std::filesystem::remove_all(folder);
    EXPECT_NE(log.str().find("[Error] WOR_LoadUniverse() - The data bigfile names no universe (key 0xFFFFFFFF)\n"),
              std::string::npos)
        << log.str();
}

TEST_F(WorldReset, MatricesComeBackFathersFirstExceptUnderCode13)
{
    ASSERT_NE(m_Super, nullptr);
    ASSERT_EQ(OBJ_pst_GetHierarchy(Object(Child))->pst_FatherInit.Get(), Object(Father));
    const float father = X(Father), child = X(Child);
    struct Case
    {
        int32_t code;
        bool restored;
    } cases[] = {{0, true}, {7, true}, {WOR_C_Reset_RunTimeCopy, false}, {WOR_C_Reset_AllWorlds, true}};
    for (const Case& c : cases)
    {
        MoveX(Father, 50.0f);
        MoveX(Child, 70.0f);
        WOR_ResetWorld(m_Super, c.code);
        EXPECT_EQ(X(Father), c.restored ? father : 50.0f) << c.code;
        // Restored after its father: its matrix comes from the father's
        // initial place, not from where the father had moved.
        EXPECT_EQ(X(Child), c.restored ? child : 70.0f) << c.code;
        EXPECT_EQ(WOR_gi_Resetting, 0);
    }
}

TEST_F(WorldReset, AVisualRestartsItsAmbientColourAndKeepsItsDrawKind)
{
    ASSERT_NE(m_Super, nullptr);
    OBJ_tdst_GameObject* o = Object(Plain);
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, o->ul_IdentityFlags);
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    ASSERT_NE(v, nullptr);
    // A built wave grid's mark: the geometry draw hands it to the water pass
    // only while the byte is exactly that.
    v->uc_Flags = VIS_C_Flags_Water;
    v->ul_AmbientFlags = 0;
    WOR_ResetWorld(m_Super, 0);
    EXPECT_EQ(v->uc_Flags, VIS_C_Flags_Water);
    EXPECT_EQ(v->ul_AmbientFlags, VIS_C_AmbientResetOnNextUse);
}

TEST_F(WorldReset, RunTimeCopiesGoAndAHierarchyWithoutInitialFatherIsDropped)
{
    OBJ_tdst_GameObject* copy = OBJ_GameObject_Duplicate(m_Super, Object(Plain), 1, 0, nullptr);
    ASSERT_TRUE(Holds(m_Super, copy));
    const size_t before = ObjectsOf(m_Super).size();

    OBJ_tdst_GameObject* plain = Object(Plain);
    OBJ_ChangeIdentityFlags(plain, plain->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, plain->ul_IdentityFlags);
    ASSERT_NE(OBJ_pst_GetHierarchy(plain), nullptr);
    OBJ_pst_GetHierarchy(plain)->pst_Father = Object(Owner);
    plain->ul_StatusFlags |= OBJ_C_StatusFlag_Hidden;

    WOR_ResetWorld(m_Super, 0);
    EXPECT_EQ(ObjectsOf(m_Super).size(), before - 1);
    EXPECT_FALSE(plain->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
    EXPECT_EQ(OBJ_pst_GetHierarchy(plain), nullptr);
    EXPECT_FALSE(plain->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) << "not hidden initially: shown again";
    // The child keeps its initial father.
    EXPECT_EQ(OBJ_pst_GetHierarchy(Object(Child))->pst_Father.Get(), Object(Father));
}

TEST_F(WorldReset, AResetOfAllWorldsResetsEachAndRaisesTheLoadCounterAround)
{
    MoveX(Father, 50.0f);
    OBJ_tdst_GameObject* copy = OBJ_GameObject_Duplicate(m_Super, Object(Plain), 1, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    const uint32_t counter = AI_gul_WorldLoadCounter;
    const size_t before = ObjectsOf(m_Super).size();
    WOR_ResetAllWorlds();
    EXPECT_EQ(AI_gul_WorldLoadCounter, counter + 2);
    EXPECT_EQ(X(Father), 2.0f);
    EXPECT_EQ(ObjectsOf(m_Super).size(), before - 1);
}
