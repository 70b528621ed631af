// Her use of objects: a switch she operates on the spot (waiting while it
// is busy), an object with edges she walks up to and hangs from, and the
// action a script slot asks of her, with its slowing of game time.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vcr.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "AItime.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "SCRguard.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
// The switch object's variables she reads, by offset.
constexpr uint32_t SwitchStandObject = 0;
// Nonzero makes her use action 25 in place of 24, see UseAction.
constexpr uint32_t SwitchAltUse = 12;
// The object that gets message 206 from Switched once the use is over; none is allowed and nothing
// is sent then.
constexpr uint32_t SwitchTarget = 16;
// How long she stays in Taweli_WaitForObject, in the units of Tw_f_Now; it counts only for a
// switch with a stand object.
constexpr uint32_t SwitchWait = 20;
// One mask serves both directions in ZonesOn, so what is switched off before a use is exactly what
// comes back after it.
constexpr int32_t ZonesOfUse = 0x1 | 0x4;
constexpr MATH_tdst_Vector Up = {0, 0, 1};

// Null for an object of another model. The three readers below accept that null and answer 0 or no
// object, so callers need no test of their own.
char* SwitchVars(OBJ_tdst_GameObject* object)
{
    return Tw_b_HasModel(object, Companion_C_SwitchModel) ? Tw_pc_Vars(object) : nullptr;
}

int32_t SwitchInt(char* vars, uint32_t offset)
{
    return vars ? *reinterpret_cast<int32_t*>(vars + offset) : 0;
}

float SwitchFloat(char* vars, uint32_t offset)
{
    return vars ? *reinterpret_cast<float*>(vars + offset) : 0.0f;
}

// The variable holds an actor code in a 32-bit pointer, so it is resolved to an object before use.
OBJ_tdst_GameObject* SwitchObject(char* vars, uint32_t offset)
{
    return vars ? AI_ActorCodeToObject(reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(vars + offset)->Get()) : nullptr;
}

int32_t UseAction(char* vars)
{
    return SwitchInt(vars, SwitchAltUse) ? 25 : 24;
}

// The variables of the slot object at index mi_CurrentSlot, or null when that entry is absent or
// empty. They belong to the slot and not to her, hence the SIDE_ accessors on the result and TW_
// on her own.
char* ServedSlot(char* v)
{
    Ptr32<OBJ_tdst_GameObject>* slot =
        SCR_pVarAt<Ptr32<OBJ_tdst_GameObject>>(v, TwVar("mo_InteractionSlots"), TW_INT(v, "mi_CurrentSlot"));
    return slot && *slot ? Tw_pc_Vars(*slot) : nullptr;
}

// Zones and active cobs change together; the two calls take what to turn on first and what to turn
// off second, so the branches mirror each other.
void ZonesOn(OBJ_tdst_GameObject* self, bool on)
{
    if (on)
    {
        AI_COLActivateZones(self, ZonesOfUse, 0);
        AI_COLChangeActiveCobs(self, 255, 0);
    }
    else
    {
        AI_COLActivateZones(self, 0, ZonesOfUse);
        AI_COLChangeActiveCobs(self, 0, 255);
    }
}

// The switch's work once she has used it: its target on, the slot that
// sent her done, its event relayed, and the object let go.
void Switched(OBJ_tdst_GameObject* self, char* v)
{
    // Read before the variable is cleared at the end, since the target, the slot test and the
    // relay all need it.
    OBJ_tdst_GameObject* object = TW_OBJ(v, "mo_InteractionObject");
    char* sw = SwitchVars(object);
    if (OBJ_tdst_GameObject* target = SwitchObject(sw, SwitchTarget))
        AI_MSGSendTypeId(target, 2, 206);
    // The slot is marked done only if it is a use slot and names this same object. If the current
    // slot has changed to another object meanwhile, that one stays undone.
    if (char* slot = ServedSlot(v))
        if (SIDE_INT(slot, "mi_InteractionType") == Companion_C_SlotUse &&
            AI_ActorCodeToObject(SIDE_OBJ(slot, "mo_UseObject").Get()) == object)
            SIDE_INT(slot, "mi_Done") = 1;
    if (object)
        fn_RelayEventToLinkedObjects(object);
    TW_OBJ(v, "mo_InteractionObject") = nullptr;
    (void)self;
}

using State = Tw_tdst_State;
} // namespace

// Starts the use of mo_InteractionObject. *out becomes 1 only when a transition has been started;
// it stays 0 with no object, a switch too far away, an unknown model, or an edge with no approach
// point.
void fn_bUseInteractionObject(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    OBJ_tdst_GameObject* object = AI_ActorCodeToObject(TW_OBJ(v, "mo_InteractionObject"));
    if (!object)
        return;
    if (Tw_b_HasModel(object, Companion_C_SwitchModel))
    {
        // Exactly 2.0 is still near enough. The test comes before any change, so a refusal leaves
        // her zones and action as they were.
        if (Tw_f_Distance(Tw_st_Pos(self), Tw_st_Pos(object)) > 2.0f)
            return;
        fn_iGetWalkAction(self, &TW_INT(v, "mi_MoveAction"));
        // Her zones stay off through the whole use; Taweli_UseObject or Taweli_ReleaseObject turns
        // them on again, so a new way out of the sequence must do so too.
        ZonesOn(self, false);
        const MATH_tdst_Vector at = Tw_st_Pos(object), sight = Tw_st_Sight(object);
        Taweli::fn_SetNbBhv_OrientToObjectTransitions(self, 1);
        // No follow-up function is given here: track 2, set below, runs Taweli_UseObject instead.
        // The hanging case further down does the opposite, passing its function and stopping track
        // 2.
        Taweli::fn_TransitionToBhv_OrientToObject(self, 0, &at, &sight, &Up, 0.5f, UseAction(Tw_pc_Vars(object)), 0,
                                                  nullptr, -1);
        Taweli::fn_StartOrientTransition(self, 1, 0);
        AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_UseObject));
        *out = 1;
        return;
    }
    if (Tw_b_HasModel(object, Companion_C_EdgeModelA) || Tw_b_HasModel(object, Companion_C_EdgeModelB))
    {
        MATH_tdst_Vector& point = TW_VEC(v, "mv_InteractionPoint");
        // The point is a reference into her variables, so the result outlives this call and
        // Taweli_HangFromObject reads it again for the hanging position.
        fn_FindEdgeApproach(self, &point, -0.5f, 1.0f, 1.0f, 3.2f, 1);
        // Companion_C_NoPoint in x alone marks that no approach was found.
        if (point.x != Companion_C_NoPoint)
        {
            if (OBJ_tdst_GameObject* marker = Tw_pst_Ref(Tw_C_RefMarker))
                AI_OBJSetPos(marker, &point);
            TW_INT(v, "mi_Flags") |= Companion_C_FlagRising;
            TW_FLOAT(v, "mf_JumpApexHeight") = 0.0f;
            TW_INT(v, "mi_UseWantedSight") = 0;
            // Must be set before the transition hands over to Taweli_HangFromObject, which picks
            // its stage from this number.
            TW_INT(v, "mi_SubState") = 7000;
            // She goes to the spot under the point at her own height: for a point (3, 4, 6) and
            // her z at 1 the goal is (3, 4, 1).
            const MATH_tdst_Vector at = {point.x, point.y, Tw_st_Pos(self).z};
            const MATH_tdst_Vector sight = TW_VEC(v, "mv_EdgeDirection");
            Taweli::fn_SetNbBhv_OrientToObjectTransitions(self, 1);
            Taweli::fn_TransitionToBhv_OrientToObject(self, 0, &at, &sight, &Up, 0.3f, 114, 1,
                                                      Tw_pst_Function(Companion_C_Key_Taweli_HangFromObject), 115);
            Taweli::fn_StartOrientTransition(self, 1, 1);
            AI_AITrackStop(2);
            *out = 1;
            return;
        }
        // No point to walk to, so she is only given a direction to face. With all three components
        // unset it is taken at right angles to the object's sight: sight (0, 1, 0) crossed with up
        // gives (1, 0, 0).
        const MATH_tdst_Vector edge = TW_VEC(v, "mv_EdgeDirection");
        if (edge.x == Companion_C_NoPoint && edge.y == Companion_C_NoPoint && edge.z == Companion_C_NoPoint)
            TW_VEC(v, "mv_WantedSight") = Cross(Tw_st_Sight(object), Up);
        else
            TW_VEC(v, "mv_WantedSight") = edge;
        TW_INT(v, "mi_UseWantedSight") = 1;
        return;
    }
    EmptyRoutine("Taweli : Unknow interaction type");
}

// First step after the orient transition, run on track 2. It waits for her main animation to
// finish, then either completes the use or passes on to the wait.
int32_t Taweli_UseObject()
{
    State s;
    if (!s)
        return 1000;
    TW_FLOAT(s.v, "mf_AlertTime") = 1.0f;
    if (!AI_ANIIsMainPlayerDone(s.self))
        return 1000;
    char* sw = SwitchVars(TW_OBJ(s.v, "mo_InteractionObject"));
    // A switch without a stand object is finished here at once. One with a stand object takes the
    // wait, and so does the case where no switch variables are found.
    if (sw && !SwitchObject(sw, SwitchStandObject))
    {
        Switched(s.self, s.v);
        ZonesOn(s.self, true);
        AI_AITrackSet(2, Tw_pst_Behaviour());
        return 1000;
    }
    TW_FLOAT(s.v, "mt_WaitStart") = Tw_f_Now();
    TW_INT(s.v, "mi_WaitForObject") = 0;
    AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_WaitForObject));
    return 1000;
}

// Second step: holds her until the switch's wait has passed, restarts the use action and places
// her at the stand object. If the object was let go meanwhile, it goes straight on to the release.
int32_t Taweli_WaitForObject()
{
    State s;
    if (!s)
        return 1000;
    TW_FLOAT(s.v, "mf_AlertTime") = 1.0f;
    if (OBJ_tdst_GameObject* object = TW_OBJ(s.v, "mo_InteractionObject"))
    {
        char* sw = Tw_pc_Vars(object);
        // With a start at 10.0 and a wait of 1.5 she stays until the clock reads 11.5; a wait of 0
        // passes on the first call.
        if (Tw_f_Now() - TW_FLOAT(s.v, "mt_WaitStart") < SwitchFloat(sw, SwitchWait))
            return 1000;
        TW_INT(s.v, "mi_WaitForObject") = 0;
        // The use starts again first: an action start may set her pose.
        Tw_RestartAction(s.self, UseAction(sw));
        if (OBJ_tdst_GameObject* stand = SwitchObject(sw, SwitchStandObject))
        {
            // Its local (0, -2, 0): two units along its sight.
            MATH_tdst_Vector at = Add(Tw_st_Pos(stand), Scaled(Tw_st_Sight(stand), 2.0f));
            AI_VCRStopObjectTrack(s.self);
            AI_OBJSetPos(s.self, &at);
            // Opposite to the stand's sight, so she looks back at it: a stand at the origin with
            // sight (0, 1, 0) puts her at (0, 2, 0) facing (0, -1, 0).
            const MATH_tdst_Vector away = Scaled(Tw_st_Sight(stand), -1.0f);
            AI_OBJSetSightAndUp(s.self, &away, &Up);
        }
    }
    AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_ReleaseObject));
    return 1000;
}

// Last step: once the restarted action has played out, the switch does its work and track 2
// returns to her behaviour.
int32_t Taweli_ReleaseObject()
{
    State s;
    if (!s)
        return 1000;
    TW_FLOAT(s.v, "mf_AlertTime") = 1.0f;
    if (!AI_ANIIsMainPlayerDone(s.self))
        return 1000;
    if (TW_OBJ(s.v, "mo_InteractionObject"))
        Switched(s.self, s.v);
    // Outside the test above, so her zones return even when the object was let go during the wait.
    ZonesOn(s.self, true);
    AI_AITrackSet(2, Tw_pst_Behaviour());
    return 1000;
}

// Runs in stages kept in mi_SubState: 7000 moves her to the hanging position, 7001 attaches her to
// the edge, 7003 starts her airborne. Each stage waits for the main animation of the one before.
int32_t Taweli_HangFromObject()
{
    State s;
    if (!s)
        return 1000;
    char* v = s.v;
    OBJ_tdst_GameObject* self = s.self;
    TW_FLOAT(v, "mf_AlertTime") = 1.0f;
    if (!AI_ANIIsMainPlayerDone(self))
        return 1000;
    // A reference, so assigning it stores the next stage directly in her variables.
    int32_t& sub = TW_INT(v, "mi_SubState");
    if (sub == 7000)
    {
        // Advanced before the transition starts, because that transition names this same function
        // as its follow-up and must find the next stage there.
        sub = 7001;
        TW_INT(v, "mi_TransitionStep") = 0;
        TW_INT(v, "mi_NbTransitions") = 1;
        // Her position goes 2.05 below the interaction point: a point at height 6 puts her at
        // 3.95.
        const MATH_tdst_Vector at = Sub(TW_VEC(v, "mv_InteractionPoint"), {0, 0, 2.05f});
        const MATH_tdst_Vector sight = Tw_st_Sight(self);
        Taweli::fn_TransitionToBhv_OrientToObject(self, 0, &at, &sight, &Up, 0.05f, 116, 0,
                                                  Tw_pst_Function(Companion_C_Key_Taweli_HangFromObject), 117);
        Taweli::fn_StartOrientTransition(self, 1, 1);
        AI_AITrackStop(2);
    }
    else if (sub == 7001)
    {
        TW_VEC(v, "mv_HangPoint") = TW_VEC(v, "mv_InteractionPoint");
        OBJ_tdst_GameObject* edge = nullptr;
        fn_oGetEdgeObjectAt(self, &edge);
        fn_AttachToGround(self, edge);
        sub = 7003;
        AI_ACTSetAction(self, 118);
    }
    else if (sub == 7003)
        fn_StartAirborne(self, 119, 0, 0, 20, 0, 10);
    return 1000;
}

// Plays the action asked by the current slot in order: delay, start, time scaling on each call,
// then completion.
int32_t Taweli_SlotAction()
{
    State s;
    if (!s)
        return 1000;
    char* v = s.v;
    OBJ_tdst_GameObject* self = s.self;
    char* slot = ServedSlot(v);
    // Her slot let go mid-action: the game runs at full speed again.
    if (!slot)
        AI_TIMESetGlobalFactor(1.0f);
    // While the delay runs she idles and the requested action is not started. The last subtraction
    // may take it below zero, which counts as elapsed.
    if (slot && SIDE_FLOAT(slot, "mf_Delay") > 0.0f)
    {
        fn_iGetIdleAction(self, &TW_INT(v, "mi_MoveAction"));
        AI_ACTSetAction(self, TW_INT(v, "mi_MoveAction"));
        SIDE_FLOAT(slot, "mf_Delay") -= AI_TIMEGetObjectFrameTime();
        return 1000;
    }
    // The value is the action number, and -1 means nothing is pending. It is set to -1 after the
    // start, so later calls do not restart the action.
    if (slot && SIDE_FLOAT(slot, "mf_SlotValue") != -1.0f)
    {
        const int32_t action = static_cast<int32_t>(SIDE_FLOAT(slot, "mf_SlotValue"));
        AI_ACTSetAction(self, action);
        // Start and length are kept in her variables because the scaling below needs them on later
        // calls to work out progress.
        TW_FLOAT(v, "mt_SlotActionStart") = Tw_f_Now();
        TW_FLOAT(v, "mf_SlotActionLength") = AI_ACTGetActionDuration(self, action);
        SIDE_FLOAT(slot, "mf_SlotValue") = -1.0f;
    }
    if (slot && SIDE_INT(slot, "mi_TimeScaleMode"))
    {
        // A percentage to a factor: 40 gives 0.4.
        const float p = static_cast<float>(SIDE_INT(slot, "mi_TimeScalePercent")) / 100.0f;
        const float length = TW_FLOAT(v, "mf_SlotActionLength");
        // A zero length has no progress: the action counts as at its end.
        const float t =
            length > 0.0f ? std::clamp((Tw_f_Now() - TW_FLOAT(v, "mt_SlotActionStart")) / length, 0.0f, 1.0f) : 1.0f;
        switch (SIDE_INT(slot, "mi_TimeScaleMode"))
        {
        case 1:
            AI_TIMESetGlobalFactor(p);
            break;
        // Slides evenly from full speed to p over the action: with p at 0.4, half way gives 0.5 *
        // 0.4 + 0.5 = 0.7.
        case 2:
            if (length != 0.0f)
                AI_TIMESetGlobalFactor(t * p + (1.0f - t));
            break;
        case 3:
        {
            // Kept off 0 so that t / k below can't divide by zero.
            const float k = std::clamp(SIDE_FLOAT(slot, "mf_TimeScalePeak"), 0.01f, 0.99f);
            const float e = SIDE_FLOAT(slot, "mf_TimeScaleEnd");
            // f is the share of the slowing, rising to 1 at k and falling back to 0 at e. With k
            // 0.25, e 0.75 and p 0.4, progress 0.125 gives factor 0.7, 0.25 gives 0.4, 0.5 gives
            // 0.7, and beyond 0.75 it is 1.
            float f = 0.0f;
            if (t < k)
                f = t / k;
            else if (t == k)
                f = 1.0f;
            else if (t > e)
                f = 0.0f;
            else
                f = e > k ? 1.0f - (t - k) / (e - k) : 0.0f;
            AI_TIMESetGlobalFactor(f * p + (1.0f - f));
            break;
        }
        default:
            break;
        }
    }
    // Comes after the scaling, so on the finishing call the factor of 1 is the last one set and
    // the slowing does not outlast the action.
    if (AI_ANIIsMainPlayerDone(self) && slot)
    {
        SIDE_INT(slot, "mi_Done") = 1;
        AI_TIMESetGlobalFactor(1.0f);
        fn_ReturnToBehaviour(self, 1);
    }
    return 1000;
}
