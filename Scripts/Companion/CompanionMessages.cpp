// The companion's event and state messages: commands (appear, disappear,
// go to, follow, come), animation events, notices she answers with a voice
// line, and the grabs that hold her.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "ActorManager.h"
#include "CompanionPrivate.h"
#include "CompanionProcs.h"
#include "GameFlowManagers.h"
#include "SCRguard.h"

namespace
{
constexpr int32_t GroundReport = 64;
// The message type under which messages 2 and 8 look for each other.
constexpr int32_t StateType = 7;
constexpr int32_t DynamicsActiveFlag = 0x40000000;
// CombatNotice measures against this twice: from the older stamp and from the newer one.
constexpr float NoticeWindow = 30.0f;

// What one message's helpers share. It is built only after the variables and the message are known
// to be non-null, so the helpers don't test v or m; the sender and object inside the message can
// still be null and are tested where used.
struct Ctx
{
    OBJ_tdst_GameObject* self;
    char* v;
    const AI_tdst_Message* m;
};

bool Dead(const Ctx& c)
{
    return TW_INT(c.v, "mi_BehaviourClass") == Companion_C_ClassDead;
}

bool InReach(const Ctx& c, float radius = 40.0f, float height = 1.5f)
{
    // The answer comes back through the pointer; starting from 0 means no answer counts as out of
    // reach.
    int32_t reach = 0;
    fn_bIsHeroInReach(c.self, &reach, radius, height);
    return reach != 0;
}

bool QueueEmpty()
{
    return AI_SNDIsVoiceQueueEmpty() != 0;
}

// The goal must not be null; each caller tests the sender first. The float only gives
// fn_RequestPath somewhere to point.
void RequestPathTo(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* goal)
{
    float unused = 0;
    const MATH_tdst_Vector at = Tw_st_Pos(goal);
    fn_RequestPath(companion, &unused, &at);
}

void Disappear(const Ctx& c)
{
    TW_OBJ(c.v, "mo_CombatTarget") = nullptr;
    AI_COLChangeActiveCobs(c.self, 0, 255);
    AI_COLActivateZones(c.self, 0, 1);
    MATH_tdst_Vector none = {0, 0, 0};
    AI_DYNSetForce(c.self, &none);
    AI_DYNChangeFlags(c.self, 0, DynamicsActiveFlag);
    AI_ACTSetAction(c.self, 1);
    // Tracks 2 and 3 are stopped before she is hidden and taken out of the actor and sector
    // managers.
    AI_AITrackStop(2);
    AI_AITrackStop(3);
    AI_OBJSetHidden(c.self, 1);
    fn_RemoveActor(Tw_pst_Ref(Tw_C_RefActorManager), c.self, 0);
    fn_RemoveSectorActor(Tw_pst_Ref(Tw_C_RefSectorManager), c.self);
}

void GoTo(const Ctx& c)
{
    // Going to one place replaces following, so both the follow flag and an earlier arrival are
    // cleared.
    Tw_ClearFlags(c.v, Companion_C_FlagFollow | Companion_C_FlagArrived);
    TW_OBJ(c.v, "mo_GoToTarget") = c.m->pst_Sender;
    TW_FLOAT(c.v, "mf_ArrivalDistance") = 0.5f;
    // Only a parameter of 1000 leaves the command pending, stamped with the time it came.
    if (c.m->i_Param == 1000)
    {
        TW_INT(c.v, "mi_Flags") |= Companion_C_FlagCommandPending;
        TW_FLOAT(c.v, "mt_CommandTime") = Tw_f_Now();
    }
    OBJ_tdst_GameObject* use = c.m->pst_Object;
    // An object that can't be interacted with is stored as null, which also drops one left from an
    // earlier command.
    TW_OBJ(c.v, "mo_InteractionObject") = Tw_b_IsInteractable(use) ? use : nullptr;
    if (c.m->pst_Sender)
        RequestPathTo(c.self, c.m->pst_Sender);
}

// The counterpart of GoTo: the follow flag is set instead of cleared, and the interaction object
// is dropped. The sender is stored even when null, so callers that need its position must test it
// themselves.
void StartFollowing(const Ctx& c)
{
    TW_INT(c.v, "mi_Flags") = (TW_INT(c.v, "mi_Flags") & ~Companion_C_FlagArrived) | Companion_C_FlagFollow;
    TW_OBJ(c.v, "mo_GoToTarget") = c.m->pst_Sender;
    TW_OBJ(c.v, "mo_InteractionObject") = nullptr;
}

void JumpTo(const Ctx& c)
{
    StartFollowing(c);
    if (!c.m->pst_Sender)
        return;
    MATH_tdst_Vector at = Tw_st_Pos(c.m->pst_Sender);
    AI_OBJSetPos(c.self, &at);
    // The zones' previous position is moved as well, so that the jump doesn't count as a distance
    // travelled between the two spots.
    AI_COLSetZonePrevPosition(c.self, &at);
}

void Footstep(const Ctx& c, int32_t* handled)
{
    const int32_t cls = TW_INT(c.v, "mi_BehaviourClass");
    OBJ_tdst_GameObject* global = Tw_pst_Ref(Tw_C_RefGlobal);
    const MATH_tdst_Vector down = {0, 0, -1};
    // While she hangs, the particles use the fixed material 5 and her sight as direction, and the
    // message stays handled. In the other classes it goes back as unhandled, even when particles
    // are made.
    if (cls == Companion_C_ClassHanging)
    {
        const MATH_tdst_Vector at = Tw_st_Pos(c.self);
        const MATH_tdst_Vector sight = Tw_st_Sight(c.self);
        fn_GenerateEnvironmentParticles(global, 0, 5, &at, &sight);
        return;
    }
    *handled = 0;
    if (cls != Companion_C_ClassNormal || !AI_COLHasReport(c.self, GroundReport))
        return;
    // Message 218 belongs to bone A and 219 to bone B; without the bone her own position is used.
    OBJ_tdst_GameObject* bone = c.m->i_Id == 218 ? TW_OBJ(c.v, "mo_FootBoneA") : TW_OBJ(c.v, "mo_FootBoneB");
    const int32_t material = AI_COLGetReportMaterialByte(c.self, GroundReport);
    const MATH_tdst_Vector at = Tw_st_Pos(bone ? bone : c.self);
    fn_GenerateEnvironmentParticles(global, 0, material == -1 ? 0 : material, &at, &down);
}

void CombatNotice(const Ctx& c)
{
    OBJ_tdst_GameObject* hero = Tw_pst_Hero();
    // She answers only while alive, without a combat target and following the hero.
    if (Dead(c) || TW_OBJ(c.v, "mo_CombatTarget") || !(TW_INT(c.v, "mi_Flags") & Companion_C_FlagFollow) || !hero ||
        AI_ActorCodeToObject(TW_OBJ(c.v, "mo_GoToTarget")) != hero)
        return;
    const float now = Tw_f_Now();
    float& last = TW_FLOAT(c.v, "mt_CombatNoticeLast");
    float& prev = TW_FLOAT(c.v, "mt_CombatNoticePrev");
    // This can only follow a first notice, which sets both stamps alike. Notices at 100 and 110:
    // the first is answered, the second clears both stamps silently. Notices at 100 and 140: both
    // are answered and the stamps become 100 and 140, so one at 150 stops at the next test and
    // changes nothing.
    if (prev != 0.0f && now - prev < NoticeWindow)
    {
        prev = 0.0f;
        last = 0.0f;
        TW_FLOAT(c.v, "mt_LastCombatNotice") = now;
        return;
    }
    if (now - last < NoticeWindow)
        return;
    // The stamps below move on even when she can't speak.
    if (QueueEmpty() && InReach(c))
        Tw_Say(c.self, c.v, 13, 2, 0.0f);
    prev = last == 0.0f ? now : last;
    last = now;
    TW_FLOAT(c.v, "mt_LastCombatNotice") = now;
}

// A remark about an object: the exchange with the hero for one model, else
// a line now and then.
void ObjectRemark(const Ctx& c)
{
    OBJ_tdst_GameObject* object = c.m->pst_Object;
    if (!object)
        return;
    if (Tw_b_HasModel(object, Companion_C_ExchangeModel))
    {
        // The exchange ignores the queue and her reach; both parts come from her own voice list,
        // 24 for the hero and 25 for her.
        fn_StartSpeech(c.self, 1.0f);
        AI_SNDPlayVoice(Tw_pst_Hero(), TW_INT(c.v, "mi_VoiceList"), 24, 2, 0.1f);
        AI_SNDPlayVoice(c.self, TW_INT(c.v, "mi_VoiceList"), 25, 0, 0.1f);
        return;
    }
    if (AI_MATHRandomFloat(0.0f, 1.0f) < 0.25f && QueueEmpty() && InReach(c))
        Tw_Say(c.self, c.v, 5, 2, 0.1f);
    // Slot 1 must be copied before it is overwritten. Messages at 50 and 80 leave 50 in slot 0 and
    // 80 in slot 1, whether or not a line was said.
    TW_FLOAT(c.v, "mt_Message338Times", 0) = TW_FLOAT(c.v, "mt_Message338Times", 1);
    TW_FLOAT(c.v, "mt_Message338Times", 1) = Tw_f_Now();
}

void DistanceRemark(const Ctx& c)
{
    if (!QueueEmpty() || !InReach(c))
        return;
    OBJ_tdst_GameObject* hero = Tw_pst_Hero();
    // Within 8 she speaks and the hero answers; farther away, or with no hero, she speaks alone.
    if (hero && Tw_f_Distance(Tw_st_Pos(hero), Tw_st_Pos(c.self)) <= 8.0f)
    {
        Tw_Say(c.self, c.v, 10, 2, 2.0f);
        AI_SNDPlayVoice(hero, TW_INT(c.v, "mi_VoiceList"), 9, 0, 0.1f);
    }
    else
        Tw_Say(c.self, c.v, 11, 0, 0.1f);
}

void CloseRemark(const Ctx& c)
{
    OBJ_tdst_GameObject* hero = Tw_pst_Hero();
    // A busy voice queue also keeps her from stepping aside, since that comes after the lines.
    // Only the radius is narrowed here; the height stays 1.5.
    if (!hero || Tw_f_Distance(Tw_st_Pos(hero), Tw_st_Pos(c.self)) > 2.0f || !QueueEmpty() || !InReach(c, 2.0f))
        return;
    Tw_Say(c.self, c.v, 29, 0, 2.0f);
    AI_SNDPlayVoice(hero, TW_INT(c.v, "mi_VoiceList"), 16, 0, 0.1f);
    fn_StepAsideFromHero(c.self);
}

// A remark answered at most once in the period.
void TimedRemark(const Ctx& c, const SCR_tdst_Var& stamp, float period, int32_t line, int32_t mode, float delay,
                 float radius = 40.0f, float height = 1.5f)
{
    float& last = Tw_Ref<float>(c.v, stamp);
    // Only a spoken remark starts the period. With a period of 15, a request refused at 100 for a
    // busy queue can succeed at 105, and the next can be spoken from 120.
    if (Tw_f_Now() - last < period || !QueueEmpty() || !InReach(c, radius, height))
        return;
    Tw_Say(c.self, c.v, line, mode, delay);
    last = Tw_f_Now();
}

// Held by a grab: still, out of her states.
void BecomeHeld(const Ctx& c)
{
    // Message 3 makes the same call with the two arguments swapped when it releases her.
    AI_COLActivateZones(c.self, 0, 1);
    MATH_tdst_Vector none = {0, 0, 0};
    AI_DYNSetForce(c.self, &none);
    AI_DYNSetSpeed(c.self, &none);
    TW_INT(c.v, "mi_BehaviourClass") = Companion_C_ClassHeld;
    TW_INT(c.v, "mi_SubState") = 6000;
    AI_AITrackStop(2);
    if (OBJ_tdst_GameObject* face = TW_OBJ(c.v, "mo_Face"))
        AI_ACTSetAction(face, 0);
}

void SetBonePoses(OBJ_tdst_GameObject* self)
{
    fn_SetBone8Pose(self);
    fn_SetBone7Pose(self);
}
} // namespace

// Handles one event message. The result is 0 on an early return, becomes 1 before the switch, and
// is put back to 0 for an unknown id or by Footstep.
void fn_ProcessEventMessages(OBJ_tdst_GameObject* companion, int32_t* handled, AI_tdst_Message* message)
{
    *handled = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || !message)
        return;
    const Ctx c{guard.pst_Object, v, message};
    // A missing sender is only logged, so the cases below that need its position test it again.
    if (!message->pst_Sender)
        EmptyRoutine("Taweli : message sender is NULL");
    *handled = 1;
    switch (message->i_Id)
    {
    case 110:
        fn_ResetToDefaultState(c.self);
        break;
    case 111:
        Disappear(c);
        break;
    case 218:
    case 219:
        Footstep(c, handled);
        break;
    case 300:
        GoTo(c);
        break;
    case 301:
        StartFollowing(c);
        TW_FLOAT(v, "mf_ArrivalDistance") = 1.0f;
        if (message->pst_Sender)
            RequestPathTo(c.self, message->pst_Sender);
        break;
    case 303:
        JumpTo(c);
        break;
    case 304:
        // The reset comes first, so the follow flag and target set by JumpTo are laid over the
        // default state.
        fn_ResetToDefaultState(c.self);
        JumpTo(c);
        if (message->pst_Sender)
            RequestPathTo(c.self, message->pst_Sender);
        break;
    case 320:
        if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(c.self, 2))
            AI_OBJSetHidden(bone, 0);
        break;
    case 330:
        CombatNotice(c);
        break;
    case 331:
        if (Dead(c))
            break;
        // The arrival distance changes even when she is too far away to speak.
        TW_FLOAT(v, "mf_ArrivalDistance") = 0.5f;
        if (InReach(c))
            Tw_Say(c.self, v, 8, 2, 1.0f);
        break;
    // Claimed as handled with no effect, unlike an unknown id.
    case 333:
        break;
    case 336:
        TimedRemark(c, TwVar("mt_LastRemark336"), 15.0f, 31, 2, 0.1f);
        break;
    case 337:
        if (QueueEmpty())
            Tw_Say(c.self, v, 15, 0, 0.1f);
        break;
    case 338:
        ObjectRemark(c);
        break;
    case 339:
        CloseRemark(c);
        break;
    case 340:
        DistanceRemark(c);
        break;
    case 341:
        TimedRemark(c, TwVar("mt_LastRemark341"), 45.0f, 32, 0, 1.5f);
        break;
    case 353:
    case 354:
        // Both ids share one stamp, so either silences the other for 25. The reach is narrower
        // than the default in radius but taller.
        if (!Dead(c))
            TimedRemark(c, TwVar("mt_LastRemark353"), 25.0f, 5, 0, 0.5f, 20.0f, 3.0f);
        break;
    default:
        *handled = 0;
        break;
    }
}

void fn_ProcessStateMessages(OBJ_tdst_GameObject* companion, int32_t* handled, AI_tdst_Message* message)
{
    *handled = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || !message)
        return;
    const Ctx c{guard.pst_Object, v, message};
    *handled = 1;
    switch (message->i_Id)
    {
    case 1:
        fn_SaveCommandState(c.self);
        break;
    case 2:
        // She is held only when messages 2 and 8 are found together. Whichever is processed while
        // the other can be found does it; one alone changes no class.
        if (AI_MSGFindMessage(c.self, StateType, 8) >= 0)
            BecomeHeld(c);
        // The count rises for each message 2, held or not, and each message 3 lowers it; message 8
        // leaves it alone.
        TW_INT(v, "mi_HoldCount")++;
        SetBonePoses(c.self);
        break;
    case 3:
        // She goes back to her behaviour only if track 2 is empty, as BecomeHeld leaves it, and
        // mi_Running is set. A state already on the track is not replaced.
        if (!AI_AITrackGet(2) && TW_INT(v, "mi_Running"))
        {
            AI_COLActivateZones(c.self, 1, 0);
            fn_ReturnToBehaviour(c.self, 1);
            if (OBJ_tdst_GameObject* face = TW_OBJ(v, "mo_Face"))
                AI_ACTSetAction(face, 0);
        }
        TW_INT(v, "mi_HoldCount")--;
        SetBonePoses(c.self);
        break;
    case 8:
        if (AI_MSGFindMessage(c.self, StateType, 2) >= 0)
            BecomeHeld(c);
        SetBonePoses(c.self);
        break;
    default:
        *handled = 0;
        break;
    }
}
