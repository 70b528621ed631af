// The collapsing floor: a group the hero steps on and off falls at the
// next run, tiles fall onto the ground found below them (or 128 without),
// message 110 touches every armed group once, and the fallen groups come
// back fallen after a reload.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIinterp.h"
#include "CollapsingFloor.h"
#include "ObjectsKeys.h"
#include "OBJstruct.h"
#include "TrapsBench.h"

#include <functional>

using namespace trapstest;

namespace
{
constexpr int32_t Groups = 5;
// A sound of its own, so FallSounds can tell the falls from other sounds the floor starts.
constexpr uint32_t FallSound = 0x7501;

// Lays out a small floor over simulated ground and follows its groups from armed through shaking
// and falling to done. Each test reads the group states and the tile heights. Every floor built
// here uses the same owner key, so a second one in the same test acts as a reload of the first.
class CollapsingFloor : public TrapsTest
{
protected:
    // Five groups of two tiles, group i at x = 10 i and 10 i + 1; ground 3
    // below every group but the last, which has none.
    OBJ_tdst_GameObject* Floor(uint32_t key, const std::function<void(char*)>& data = {})
    {
        OBJ_tdst_GameObject* f = m_Bench->Object(key, CollapsingFloor_Vars);
        f->pst_Extended->uw_FlagsA |= 0x1000;
        char* v = fix::ScriptBench::Vars(f);
        Int(v, "mk_owner") = 0x7600;
        Float(v, "mf_Gravity") = 1.0f;
        Int(v, "mi_GravityScale") = 2;
        Float(v, "mf_RayLength") = 10.0f;
        Float(v, "mf_ShakeTime") = 5.0f;
        Int(v, "mk_FallSound") = FallSound;
        Int(v, "mi_FallSoundGroup") = 2;
        for (int32_t i = 0; i < Groups; i++)
            for (int32_t j = 0; j < 2; j++)
            {
                // Group 1 gets x = 10 and 11; with half-widths of 0.5 the two tiles touch, and
                // groups stay well apart.
                const float x = 10.0f * i + j;
                OBJ_tdst_GameObject* t = m_Bench->Plain(key + 0x100 + 16 * i + j);
                Place(t, x, 0.0f, 0.0f);
                g_World.BVMin[t] = {-0.5f, -0.5f, -0.1f};
                g_World.BVMax[t] = {0.5f, 0.5f, 0.1f};
                // Ground is looked up by whole x. Group 4 gets no entry at 40 and 41, which makes
                // it the case without ground.
                if (i < Groups - 1)
                    g_World.GroundZ[static_cast<int32_t>(x)] = -3.0f;
                *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(CollapsingFloor_Vars, "mo_Tiles"), j * 25 + i) = t;
                // Overwritten by each call, so Z and the hidden checks refer to the floor built
                // last.
                m_Tiles[i][j] = t;
            }
        if (data)
            data(v);
        // The init runs as track 2 itself and then hands the track on: to the run script if
        // mi_FloorActive is set, or to nothing, leaving the floor idle until message 110.
        fix::ScriptBench::SetTrack(f, 2, Objects_C_Key_IO_CollapsingFloor_Init);
        Step();
        return f;
    }
    static int32_t& Int(char* v, const char* name) { return *SCR_pVar<int32_t>(v, SCR_Var(CollapsingFloor_Vars, name)); }
    static float& Float(char* v, const char* name) { return *SCR_pVar<float>(v, SCR_Var(CollapsingFloor_Vars, name)); }
    // The state word carries other bits too, so it is masked before it is compared.
    static int32_t State(OBJ_tdst_GameObject* f, int32_t i)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(f), SCR_Var(CollapsingFloor_Vars, "mi_GroupStates"), i) &
               IO_C_GroupStateMask;
    }
    float Z(int32_t i, int32_t j) const { return OBJ_pst_GetGlobalMatrix(m_Tiles[i][j])->st_T.z; }
    void Send(OBJ_tdst_GameObject* f, int32_t type, int32_t id = 0)
    {
        MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
        AI_MSGSendFull(f, type, m_Hero, nullptr, &zero, &zero, 0, 0, id, 0);
        Step();
    }
    // Counts one start per group, not per tile: a group of two tiles adds 1.
    size_t FallSounds() const
    {
        size_t n = 0;
        for (const auto& s : m_Bench->SoundsStarted())
            n += s.Event == FallSound ? 1 : 0;
        return n;
    }

    OBJ_tdst_GameObject* m_Tiles[Groups][2] = {};
};
} // namespace

TEST_F(CollapsingFloor, AGroupSteppedOnAndOffFallsAtTheNextRunAndLandsOnItsGround)
{
    // The floor watches main actor 0, so the hero must be registered before he can set a group
    // off.
    AI_AISetMainActor(m_Hero, 0);
    OBJ_tdst_GameObject* f = Floor(0x0d004000, [](char* v) { Int(v, "mi_FloorActive") = 1; });
    ASSERT_EQ(fix::ScriptBench::Instance(f)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(Objects_C_Key_IO_CollapsingFloor_Run));
    // Over the first tile of group 1, which spans x 9.5 to 10.5 and has its top at z = 0.1.
    Place(m_Hero, 10.2f, 0.1f, 0.05f);
    Step();
    EXPECT_EQ(State(f, 1), IO_C_GroupShaking);
    EXPECT_EQ(State(f, 0), IO_C_GroupArmed);
    const auto told = fix::ScriptBench::Messages(m_Hero);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Type, 2);
    EXPECT_EQ(told[0].i_Id, 700);
    Step();
    EXPECT_EQ(State(f, 1), IO_C_GroupShaking) << "still stood on";

    // Beyond the last tile, which ends at x = 41.5, so he stands on no group at all.
    Place(m_Hero, 50.0f, 0.0f, 0.0f);
    Step();
    // The shake time is 5 s and only a few frames have passed, so leaving is what starts the fall.
    EXPECT_EQ(State(f, 1), IO_C_GroupFalling) << "left: falls before its shake time";
    EXPECT_EQ(FallSounds(), 1u);
    // 2 s of frames, enough for the 3 units down to the ground; the tiles stop exactly on it.
    for (int32_t k = 0; k < 40; k++)
        Step(0.05f);
    EXPECT_EQ(State(f, 1), IO_C_GroupDone);
    EXPECT_FLOAT_EQ(Z(1, 0), -3.0f);
    EXPECT_FLOAT_EQ(Z(1, 1), -3.0f);
    EXPECT_EQ(Z(0, 0), 0.0f);
    // The registration is not tied to this fixture, so it is undone for the tests that follow.
    AI_AIClearMainActor(0);
}

TEST_F(CollapsingFloor, MessageOneTenTouchesEveryArmedGroupOnceAndTilesWithoutGroundFall128)
{
    OBJ_tdst_GameObject* f = Floor(0x0d004100);
    EXPECT_EQ(fix::ScriptBench::Instance(f)->apst_Tracks[2].Get(), nullptr) << "not running before 110";
    // Wakes the idle floor and sets off all groups in the same frame, with no shaking first.
    Send(f, 110);
    for (int32_t i = 0; i < Groups; i++)
        EXPECT_EQ(State(f, i), IO_C_GroupFalling) << i;
    Send(f, 110);
    EXPECT_EQ(FallSounds(), static_cast<size_t>(Groups)) << "a second 110 changes nothing";
    float lowest = 0.0f;
    // 4 s of frames, long enough for the 128 units of group 4. Its height is compared with the
    // previous frame's, with 1e-4 allowed for rounding.
    for (int32_t k = 0; k < 80; k++)
    {
        Step(0.05f);
        EXPECT_LE(Z(4, 0), lowest + 1e-4f) << "a falling tile never rises";
        lowest = Z(4, 0);
    }
    EXPECT_FLOAT_EQ(Z(0, 1), -3.0f);
    EXPECT_FLOAT_EQ(Z(4, 0), -128.0f);
    EXPECT_EQ(State(f, 4), IO_C_GroupDone);
    EXPECT_EQ(fix::ScriptBench::Instance(f)->apst_Tracks[2].Get(), nullptr) << "stopped when all are done";
}

TEST_F(CollapsingFloor, TwoFallenGroupsOfFiveComeBackFallenAfterAReload)
{
    OBJ_tdst_GameObject* f = Floor(0x0d004200);
    char* v = fix::ScriptBench::Vars(f);
    *SCR_pVar<int32_t>(v, SCR_Var(CollapsingFloor_Vars, "mi_GroupStates"), 1) = IO_C_GroupDone;
    *SCR_pVar<int32_t>(v, SCR_Var(CollapsingFloor_Vars, "mi_GroupStates"), 3) = IO_C_GroupFalling;
    // Stores the states while group 3 is still marked as falling; a group caught in mid-fall comes
    // back as done, not armed.
    Send(f, 7, 1);

    OBJ_tdst_GameObject* again = Floor(0x0d004300, [](char* w) { Int(w, "mi_HideWhenFallen") = 1; });
    for (int32_t i = 0; i < Groups; i++)
    {
        const bool fell = i == 1 || i == 3;
        EXPECT_EQ(State(again, i), fell ? IO_C_GroupDone : IO_C_GroupArmed) << i;
        EXPECT_EQ(Z(i, 0), fell ? -3.0f : 0.0f) << i;
        // The height is checked on tile 0 and the hidden bit on tile 1, so both tiles of a group
        // must have been handled.
        EXPECT_EQ((m_Tiles[i][1]->ul_StatusFlags & 0x200000) != 0, fell) << i;
    }
}

TEST_F(CollapsingFloor, CountsRestoredFromDataStayWithinTheArrays)
{
    OBJ_tdst_GameObject* f = Floor(0x0d004400);
    char* v = fix::ScriptBench::Vars(f);
    // A rewind or damaged data hands back counts beyond 25 groups of 10.
    Int(v, "mi_GroupCount") = 1000;
    for (int32_t i = 0; i < IO_C_FloorGroups; i++)
    {
        *SCR_pVar<int32_t>(v, SCR_Var(CollapsingFloor_Vars, "mi_TileCounts"), i) = 5000;
        *SCR_pVar<int32_t>(v, SCR_Var(CollapsingFloor_Vars, "mi_GroupStates"), i) = IO_C_GroupStartsFalling;
    }
    fix::ScriptBench::SetTrack(f, 2, Objects_C_Key_IO_CollapsingFloor_Run);
    Step();
    Run(f, Objects_C_Key_IO_CollapsingFloor_Refresh);
    Send(f, 7, 1);
    EXPECT_EQ(State(f, 0), IO_C_GroupFalling);
    // Index 24 is the last of 25 groups. It has no tiles, so nothing is left to fall.
    EXPECT_EQ(State(f, 24), IO_C_GroupDone) << "the last group runs, and lands at once without tiles";
    // Group 30, tile -1 and group 25 all lie outside the arrays. No expectation follows: the test
    // asks only that the calls return.
    fn_ShakeTile(f, 30, 0);
    fn_ShakeTile(f, 0, -1);
    fn_SetGroupFallingFlag(f, 25, 1);
}
