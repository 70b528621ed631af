// The flock bat: set-up, messages, hurts and death, hanging, falling and
// disappearing. Its flight states are in FlockBatFlight.cpp.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIinterp.h"
#include "CombatManager.h"
#include "CreaturesBirdsPrivate.h"
#include "PCClock.h"

namespace
{
// Carries a bat through everything but its flight, with its state held in mi_Phase, mi_PhaseTag
// and the routine on track 2. FlockBat_Tick stores position and sight, updates the time scale and
// drains the message box, and the message handlers then switch the state. A killed bat passes from
// Die to FlockBat_Fall, FlockBat_AfterAnim, fn_FlockBatDisappear and FlockBat_Vanish, which
// destroys it; a fall that lasts three seconds skips FlockBat_AfterAnim.
constexpr int32_t BatTrack = 2;
constexpr int32_t AttackerKind = 1;
// The top bit of mi_Flags. It is written unsigned and cast because the value is too large for a
// positive int32_t.
constexpr int32_t SetUpOnce = int32_t(0x80000000u);
constexpr int32_t GroundReport = 0x40;

// Names the track outright, since a message handler may run on a different track from the routine
// it replaces. The state routines change their own track with AI_AITrackCurChange.
void SetTrack(uint32_t key)
{
    AI_AITrackSet(BatTrack, AI_pst_FunctionOfKey(key));
}

void TakeFlock(char* v, const AI_tdst_Message& m)
{
    // The sender itself becomes the flock, so these orders have to come from the flock manager. A
    // message without an object leaves the earlier network in place.
    FB_OBJ("mo_Flock") = m.pst_Sender.Get();
    if (OBJ_tdst_GameObject* node = m.pst_Object)
        FB_NET("mk_Network") = AI_NETGetObjectNetwork(node);
}

// Takes off into the network from its first node.
void StartNetFlight(OBJ_tdst_GameObject* self, char* v)
{
    // The null current node asks for a starting point; FlockBat_NetFlight later passes mo_Node
    // there. Without a network or a node, the old target stays and the flight begins all the same.
    if (WOR_tdst_Network* net = FB_NET("mk_Network"))
        if (OBJ_tdst_GameObject* node = AI_NETChooseNextNode(self, net, nullptr, 1, 0))
        {
            FB_OBJ("mo_Node") = node;
            FB_VEC("mv_Target") = BRD_st_Pos(node);
        }
    // Cleared so that a later FlockBat_Hang waits for a new wake-up.
    FB_INT("mb_Woken") = 0;
    FB_FLOAT("mf_NetStart") = FB_FLOAT("mf_FlightStart") = BRD_f_Now();
    FB_FLOAT("mf_FlightDuration") = AI_MATHRandomFloat(5.0f, 20.0f);
    FB_INT("mi_Phase") = FlockBat_C_PhaseNet;
    FB_INT("mi_PhaseTag") = FlockBat_C_TagNet;
    AI_ACTSetAction(self, 2);
}

void Die(OBJ_tdst_GameObject* self, char* v)
{
    FB_INT("mi_Phase") = FlockBat_C_PhaseDying;
    FB_INT("mi_PhaseTag") = FlockBat_C_TagDying;
    // Factor, scale and flag are reset together so that the fall runs at normal speed. With the
    // flag left set, the next FlockBat_Tick would lower the scale again.
    AI_OBJSetTimeFactor(self, 1.0f);
    FB_FLOAT("mf_TimeScale") = 1.0f;
    FB_INT("mi_Flags") &= ~FlockBat_C_FlagSlowed;
    // An unregistered bat is struck off its flock, while a registered one is taken out of the two
    // managers that FlockBat_Register entered it in.
    if (!FB_INT("mb_Register"))
    {
        if (OBJ_tdst_GameObject* flock = AI_ActorCodeToObject(FB_OBJ("mo_Flock")))
            fn_FlockRemoveMember(flock, self);
    }
    else
    {
        fn_UnregisterCombatActor(BRD_pst_Ref(BRD_C_RefCombatManager), AttackerKind, self);
        fn_RemoveActor(BRD_pst_Ref(BRD_C_RefActorManager), self, 1);
    }
    // Starts the three-second limit of FlockBat_Fall. fn_FlockBatDisappear stamps the same
    // variable again for the sixteen seconds of FlockBat_Vanish.
    FB_FLOAT("mf_GoneTime") = BRD_f_Now();
    AI_COLActivateZones(self, 0, 4);
    AI_DYNChangeFlags(self, 0x1004, 0);
    // Friction acts on x and y but not on z, so sideways motion dies out while the pull of -20
    // works undamped.
    MATH_tdst_Vector friction = {1.5f, 1.5f, 0.0f}, pull = {0.0f, 0.0f, -20.0f};
    AI_DYNSetFrictionVector(self, &friction);
    AI_DYNSetForce(self, &pull);
    AI_ACTSetAction(self, 6);
    SetTrack(Birds_C_Key_FlockBat_Fall);
}

// Orders of its flock (2/550) and its owner (2/551).
void Order(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    if (m.i_Id == FlockBat_C_Msg_Owner.i_Id)
    {
        FB_OBJ("mo_Owner") = m.pst_Object.Get();
        return;
    }
    if (m.i_Id != FlockBat_C_Msg_Order.i_Id)
        return;
    // A bat that is already leaving keeps its flock, network and target, and is just put back on
    // the network flight.
    const bool leaving = FB_INT("mi_Phase") == FlockBat_C_PhaseLeaving;
    switch (m.i_Param)
    {
    case FlockBat_C_OrderHang:
        fn_FlockBatSetup(self);
        if (leaving)
            SetTrack(Birds_C_Key_FlockBat_NetFlight);
        else
        {
            TakeFlock(v, m);
            AI_ACTSetAction(self, 0);
            SetTrack(Birds_C_Key_FlockBat_Hang);
        }
        break;
    case FlockBat_C_OrderTakeOff:
        fn_FlockBatSetup(self);
        if (!leaving)
        {
            TakeFlock(v, m);
            StartNetFlight(self, v);
        }
        SetTrack(Birds_C_Key_FlockBat_NetFlight);
        break;
    case FlockBat_C_OrderDismiss:
        // A value of exactly 1 or a hanging bat means vanishing on the spot; other bats fly off
        // first.
        if (m.f_ValueA == 1.0f || AI_AITrackGet(BatTrack) == AI_pst_FunctionOfKey(Birds_C_Key_FlockBat_Hang))
            fn_FlockBatDisappear(self);
        else
        {
            FB_INT("mi_Flags") |= FlockBat_C_FlagLeaveFlock;
            // From here mv_Target is an offset in the camera's own axes and not a world point.
            // FlockBat_FlockFlight converts it while FlagLeaveFlock is set.
            FB_VEC("mv_Target") = {AI_MATHRandomFloat(-1.0f, 1.0f), 3.0f, AI_MATHRandomFloat(-1.0f, 1.0f)};
            FB_INT("mi_Phase") = FlockBat_C_PhaseLeaving;
            FB_INT("mi_PhaseTag") = FlockBat_C_TagLeaving;
        }
        break;
    default:
        break;
    }
}

void Hurt(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    // The low four bits give the kind of hit, so 2 and 0x12 both slow the bat. Such a hit costs no
    // life and restarts the ten seconds counted in FlockBat_Tick.
    if ((m.i_Id & 0xf) == 2)
    {
        FB_INT("mi_Flags") |= FlockBat_C_FlagSlowed;
        FB_FLOAT("mf_SlowStart") = BRD_f_Now();
        return;
    }
    const float life = FB_FLOAT("mf_Life") - m.f_ValueA;
    // Clamping at zero makes the exact comparison below valid: life 3 less damage 5 is stored as 0
    // and the bat dies. The phase test keeps a further hit during the fall from running Die again.
    FB_FLOAT("mf_Life") = life > 0.0f ? life : 0.0f;
    if (FB_FLOAT("mf_Life") == 0.0f && FB_INT("mi_Phase") != FlockBat_C_PhaseDying)
        Die(self, v);
}

void Switch(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    if (m.i_Id == 2)
    {
        AI_COLActivateZones(self, 0, 1);
        MATH_tdst_Vector none{};
        // Force and speed are both cleared, because a force left in place would set the bat moving
        // again.
        AI_DYNSetForce(self, &none);
        AI_DYNSetSpeed(self, &none);
        FB_INT("mi_Phase") = FlockBat_C_PhaseFrozen;
        FB_INT("mi_PhaseTag") = FlockBat_C_TagFrozen;
        SetTrack(FlockBat_C_KeyFrozen);
    }
    else if (m.i_Id == 3)
        AI_COLActivateZones(self, 1, 0);
}
} // namespace

void fn_FlockBatSetup(OBJ_tdst_GameObject* bat)
{
    BRD_ENTER(bat, );
    // Comes before the once-only test, so a repeated call still makes a hidden bat visible.
    AI_OBJSetHidden(self, 0);
    // Once only: a bat the flock sends out again keeps its life.
    if (FB_INT("mi_Phase") != 0 || (FB_INT("mi_Flags") & SetUpOnce))
        return;
    AI_AISetExecOrder(self, 127);
    AI_MSGAddMessageBox(self);
    AI_DYNActivate(self);
    AI_COLSetZoneValue(self, 2, 1);
    AI_OBJSetTypeBits(self, 2, 0);
    AI_OBJSetStatusFlags(self, 0x8000000, 0);
    AI_ACTSetAction(self, 0);
    FB_INT("mi_Flags") |= SetUpOnce;
    // Stored squared from here on, which is one reason set-up must not run twice: 5 becomes 25,
    // and a second pass would make it 625.
    FB_FLOAT("mf_Radius") *= FB_FLOAT("mf_Radius");
    FB_FLOAT("mf_Life") = FB_FLOAT("mf_InitialLife");
    if (FB_INT("mb_FlockBird") == 1)
        AI_COLChangeZoneFlags(self, 32, 0);
}

void fn_FlockBatDisappear(OBJ_tdst_GameObject* bat)
{
    BRD_ENTER(bat, );
    if (OBJ_tdst_GameObject* owner = AI_ActorCodeToObject(FB_OBJ("mo_Owner")))
        BRD_Send(owner, FlockBat_C_Msg_Gone, self, nullptr, 0.0f);
    FB_INT("mi_Phase") = FlockBat_C_PhaseGone;
    FB_INT("mi_PhaseTag") = FlockBat_C_TagGone;
    AI_ACTSetAction(self, 7);
    AI_OBJSetHidden(self, 1);
    // Drops the downward pull that Die may have set, so the hidden object is not accelerated while
    // it waits to be destroyed.
    if (AI_DYNGetFlags(self) & 4)
    {
        MATH_tdst_Vector none{};
        AI_DYNSetForce(self, &none);
    }
    AI_COLActivateZones(self, 0, -1);
    AI_COLChangeActiveCobs(self, 0, 255);
    FB_FLOAT("mf_GoneTime") = BRD_f_Now();
    SetTrack(Birds_C_Key_FlockBat_Vanish);
}

// Returns 1 for types it does not handle too, so the result says that a message was taken and not
// that it had an effect.
int32_t fn_FlockBatProcessMessage(OBJ_tdst_GameObject* bat, const AI_tdst_Message* m)
{
    BRD_ENTER(bat, 0);
    if (!m)
        return 0;
    switch (m->i_Type)
    {
    case 7:
        Switch(self, v, *m);
        break;
    case 1:
        Hurt(self, v, *m);
        break;
    case 2:
        Order(self, v, *m);
        break;
    default:
        break;
    }
    return 1;
}

int32_t FlockBat_Init()
{
    BRD_SELF();
    AI_COLSetZoneValue(self, 2, 2);
    AI_OBJSetTypeBits(self, 2, 0);
    fn_FlockBatSetup(self);
    return AI_C_Code_CompiledEnd;
}

int32_t FlockBat_Register()
{
    BRD_SELF();
    if (!FB_INT("mb_Register"))
        return AI_C_Code_CompiledEnd;
    // A refusal is reported and nothing more; the bat still goes to the actor manager. Die takes
    // it out of both with the same kind values.
    if (!fn_RegisterCombatActor(BRD_pst_Ref(BRD_C_RefCombatManager), self, AttackerKind))
        BRD_Report("FlockBat refused as an attacker", self);
    fn_AddActor(BRD_pst_Ref(BRD_C_RefActorManager), self, 1);
    return AI_C_Code_CompiledEnd;
}

int32_t FlockBat_Tick()
{
    BRD_SELF();
    FB_VEC("mv_Pos") = BRD_st_Pos(self);
    FB_VEC("mv_Sight") = BRD_st_Sight(self);
    // The clock's own frame time: the bat's time factor does not slow its
    // own recovery.
    const float ft = g_PCClock.m_f_FrameSeconds;
    float& scale = FB_FLOAT("mf_TimeScale");
    if (FB_INT("mi_Flags") & FlockBat_C_FlagSlowed)
    {
        if (BRD_f_Now() - FB_FLOAT("mf_SlowStart") >= 10.0f)
            FB_INT("mi_Flags") &= ~FlockBat_C_FlagSlowed;
        // The scale changes by one per second of clock time. A slowed bat falls from 1 to the
        // floor of 0.05 in 0.95 seconds and needs as long to recover once the flag goes.
        scale = scale - ft > 0.05f ? scale - ft : 0.05f;
    }
    else
        scale = scale + ft < 1.0f ? scale + ft : 1.0f;
    if (scale < 1.0f)
        AI_OBJSetTimeFactor(self, scale);
    return FlockBat_Messages();
}

int32_t FlockBat_Messages()
{
    BRD_SELF();
    while (AI_MSGGetCount(self) > 0)
    {
        // Taken by value, so the handler does not depend on the box. The count is read afresh each
        // time, so messages that arrive during handling are dealt with in the same call.
        const AI_tdst_Message m = *AI_MSGPop(self);
        fn_FlockBatProcessMessage(self, &m);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t FlockBat_Hang()
{
    BRD_SELF();
    // Hanging lasts until mb_Woken is set. Then mb_FlockBird chooses between the flock flight and
    // the network flight.
    if (!FB_INT("mb_Woken"))
        return AI_C_Code_CompiledEnd;
    if (FB_INT("mb_FlockBird"))
    {
        FB_INT("mi_Phase") = FlockBat_C_PhaseFlock;
        FB_INT("mi_PhaseTag") = FlockBat_C_TagFlock;
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Birds_C_Key_FlockBat_FlockFlight));
        return AI_C_Code_CompiledEnd;
    }
    StartNetFlight(self, v);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Birds_C_Key_FlockBat_NetFlight));
    return AI_C_Code_CompiledEnd;
}

int32_t FlockBat_Fall()
{
    BRD_SELF();
    if (BRD_f_Now() - FB_FLOAT("mf_GoneTime") >= 3.0f)
    {
        fn_FlockBatDisappear(self);
        return AI_C_Code_CompiledEnd;
    }
    MATH_tdst_Vector up{};
    AI_OBJGetUp(self, &up);
    // Closes a tenth of the remaining tilt per call, so the bat never gets quite upright this way;
    // on landing the up vector is set exactly.
    up = BRD_Normalised(BRD_Add(up, BRD_Scale(BRD_Sub(BRD_C_Up, up), 0.1f)));
    AI_OBJSetUp(self, &up);
    if (AI_COLHasReport(self, GroundReport))
    {
        FB_INT("mi_PhaseTag") = FlockBat_C_TagLanded;
        AI_OBJSetUp(self, &BRD_C_Up);
        AI_ACTSetAction(self, 7);
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Birds_C_Key_FlockBat_AfterAnim));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t FlockBat_AfterAnim()
{
    BRD_SELF();
    if (AI_ANIIsMainPlayerDone(self))
        fn_FlockBatDisappear(self);
    return AI_C_Code_CompiledEnd;
}

int32_t FlockBat_Vanish()
{
    BRD_SELF();
    if (BRD_f_Now() - FB_FLOAT("mf_GoneTime") < 16.0f)
        return AI_C_Code_CompiledEnd;
    // The destroy call's own result is handed back as the routine's code, and nothing touches the
    // bat after it.
    return AI_OBJDestroy(self);
}
