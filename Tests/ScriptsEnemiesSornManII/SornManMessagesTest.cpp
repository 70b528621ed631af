// The message track: a dormant actor's box, the weapon hits on and off in
// one frame, the deferred list, life points given by message, the camera
// shake swallowed after a strike on a category-70 actor and a cinematic
// whole or short by its path's actor list.
#include "SornManIIBench.h"

#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "ScriptedPathVars.h"

namespace
{
class SornManMessages : public SornManIIBench
{
protected:
    static void Send(OBJ_tdst_GameObject* sm, int32_t type, int32_t id, float value = 0.0f)
    {
        AI_tdst_Message m{};
        m.i_Type = type;
        m.i_Id = id;
        m.f_ValueA = value;
        AI_MSGSend(sm, &m);
    }
    // Runs the message track alone, once; the actor's other tracks do not move, so the tests can
    // look at the box between two passes.
    static void Frame(OBJ_tdst_GameObject* sm) { Run(sm, st_SornMan_Messages); }
};
} // namespace

// Each of the three messages would leave a trace on an active actor: life points of 3 instead of
// 7, the poke flag, an arming call. None shows, and the box is still emptied, so nothing is left
// to act on later.
TEST_F(SornManMessages, DormantActorEmptiesItsBoxAndAppliesNothing)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mi_LifePoints") = 7;
    Int(sm, "mb_Dormant") = 1;
    Send(sm, 2, 556, 3.0f);
    Send(sm, 111, 0);
    Send(sm, 2, 213);
    Frame(sm);
    EXPECT_TRUE(fix::ScriptBench::Messages(sm).empty());
    EXPECT_EQ(Int(sm, "mi_LifePoints"), 7);
    EXPECT_EQ(Int(sm, "mb_Poked"), 0);
    EXPECT_EQ(Count("fn_ArmWeaponHits"), 0u);
}

// An off that follows an on in the same pass is put back in the box instead of being carried out,
// so the hits stay armed until the next pass.
TEST_F(SornManMessages, HitsOnAndOffInOneFrameDisarmInTheNext)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Send(sm, 2, 213);
    Send(sm, 2, 214);
    Frame(sm);
    EXPECT_EQ(Count("fn_ArmWeaponHits"), 1u);
    EXPECT_EQ(Count("fn_DisarmWeaponHits"), 0u);
    ASSERT_EQ(fix::ScriptBench::Messages(sm).size(), 1u);
    EXPECT_EQ(fix::ScriptBench::Messages(sm)[0].i_Id, 214);
    Frame(sm);
    EXPECT_EQ(Count("fn_DisarmWeaponHits"), 1u);
    EXPECT_TRUE(fix::ScriptBench::Messages(sm).empty());
    // The other way round the off is handled now and once more next frame.
    Send(sm, 2, 214);
    // The counts run on from above: the off brings the disarm calls from 1 to 2 in this pass, and
    // its repeat to 3 in the next.
    Send(sm, 2, 213);
    Frame(sm);
    EXPECT_EQ(Count("fn_ArmWeaponHits"), 2u);
    EXPECT_EQ(Count("fn_DisarmWeaponHits"), 2u);
    Frame(sm);
    EXPECT_EQ(Count("fn_DisarmWeaponHits"), 3u);
}

// A full box of five defers at most four offs, all sent back in order.
TEST_F(SornManMessages, FourDeferralsFitTheList)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Send(sm, 2, 213);
    for (int i = 0; i < 4; i++)
        Send(sm, 2, 214);
    Frame(sm);
    EXPECT_EQ(Reports("too many deferred messages"), 0u);
    // The four offs wait in the box. In the next pass no on stands before them, so all four are
    // carried out at once.
    EXPECT_EQ(fix::ScriptBench::Messages(sm).size(), 4u);
    EXPECT_EQ(Count("fn_ArmWeaponHits"), 1u);
    EXPECT_EQ(Count("fn_DisarmWeaponHits"), 0u);
    Frame(sm);
    EXPECT_EQ(Count("fn_DisarmWeaponHits"), 4u);
}

// 2.5 gives 2 and 3.5 gives 4, where rounding halves up would give 3 for the first. The message
// sets the life points and their maximum alike.
TEST_F(SornManMessages, LifePointsRoundHalvesToEven)
{
    OBJ_tdst_GameObject* sm = SornMan();
    struct Case
    {
        float value;
        int32_t life;
    };
    for (const Case& c : {Case{3.6f, 4}, Case{2.5f, 2}, Case{3.5f, 4}})
    {
        Send(sm, 2, 556, c.value);
        Frame(sm);
        EXPECT_EQ(Int(sm, "mi_LifePoints"), c.life) << c.value;
        EXPECT_EQ(Int(sm, "mi_MaxLifePoints"), c.life) << c.value;
    }
    // 0.2 rounds to 0, which is reported.
    Send(sm, 2, 556, 0.2f);
    Frame(sm);
    EXPECT_EQ(Reports("life points of 0 given"), 1u);
}

// One shake message uses up every 70 in the list, here slots 1 and 3, and leaves the 20 alone. The
// second message finds no 70 and shakes the camera.
TEST_F(SornManMessages, CameraShakeIsSwallowedOnceAfterAStrikeOnCategorySeventy)
{
    m_Bench->Plain(SornMan_C_CameraManagerKey);
    AI_gul_WorldLoadCounter++;
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mi_StruckCategories", 1) = 70;
    Int(sm, "mi_StruckCategories", 3) = 70;
    Int(sm, "mi_StruckCategories", 4) = 20;
    Send(sm, 115, 0);
    Frame(sm);
    EXPECT_EQ(SornManIIStandIns::CameraShakes, 0);
    EXPECT_EQ(Int(sm, "mi_StruckCategories", 1), 0);
    EXPECT_EQ(Int(sm, "mi_StruckCategories", 3), 0);
    EXPECT_EQ(Int(sm, "mi_StruckCategories", 4), 20);
    Send(sm, 115, 0);
    Frame(sm);
    EXPECT_EQ(SornManIIStandIns::CameraShakes, 1);
}

// The order passes through two stages: the message track only stores it as pending and puts the
// waiting routine on track 2, and that routine later makes it the current order.
TEST_F(SornManMessages, OrderWithNoneInForceWaitsForGround)
{
    OBJ_tdst_GameObject* sm = SornMan();
    AI_tdst_Message order{};
    order.i_Type = SornMan_C_OrderType;
    order.i_Id = 2;
    order.pst_Object = m_Hero;
    order.f_ValueA = 100.0f;
    AI_MSGSend(sm, &order);
    Frame(sm);
    EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_PendingOrder").i_Id, 2);
    {
        // The track question is about the actor in context, so it needs the guard; the block ends
        // it before Run sets up its own.
        SCR_tdst_ProcGuard g(sm);
        EXPECT_TRUE(AI_AITrackIs(2, AI_pst_FunctionOfKey(SornMan_C_Key_st_SornMan_OrderWait)));
    }
    // It takes the order once on the ground and the hold time is over.
    Float(sm, "mf_GroundTime") = 100.0f;
    // The actor is on the ground already, so the first run is held back by this time alone: 100.5
    // is still ahead of the clock. At 100.6 the order is taken, and its object becomes the order
    // target.
    Float(sm, "mf_OrderHoldTime") = 100.5f;
    Int(sm, "mi_StatusFlags") = 2;
    Run(sm, st_SornMan_OrderWait);
    EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_CurrentOrder").i_Type, 0);
    SetClock(100.6f, 1.0f / 60.0f);
    Run(sm, st_SornMan_OrderWait);
    EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_CurrentOrder").i_Id, 2);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_OrderTarget").Get(), m_Hero);
}

TEST_F(SornManMessages, ACinematicOfAPathListingTheActorIsTheWholeOneElseTheShortOne)
{
    OBJ_tdst_GameObject* sm = SornMan();
    OBJ_tdst_GameObject* path = m_Bench->Object(m_NextKey++, ScriptedPath_Vars);
    // The path is the sender of the message, which is how the actor finds the list to look itself
    // up in. The result is 1 for the whole cinematic and 0 for the short one.
    auto cinematic = [&](OBJ_tdst_GameObject* sender) {
        AI_tdst_Message m{};
        m.i_Type = 7;
        m.i_Id = 2;
        m.pst_Sender = sender;
        AI_MSGSend(sm, &m);
        Frame(sm);
        return Int(sm, "mb_InCinematic");
    };
    // Entry 3 is filled while the test leaves 0 to 2 alone, so the search must look past the first
    // entries.
    EXPECT_EQ(cinematic(path), 0) << "the path does not list the actor";
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(path), SCR_Var(ScriptedPath_Vars, "mo_Actors"), 3) =
        sm;
    EXPECT_EQ(cinematic(path), 1);
}
