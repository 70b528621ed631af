// The companion's face while she speaks, her head look-at track, remark
// requests and the state after her death.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AItime.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "GameFlowManagers.h"
#include "SCRguard.h"

namespace
{
// This action is also the mark that she is speaking: the methods below test the face's current
// action and keep no separate flag.
constexpr int32_t SpeakingAction = 22;
constexpr int32_t DeadFaceAction = 8;
constexpr float CommandPendingTime = 1.5f;
constexpr float DeathMenuDelay = 5.0f;
constexpr float HeadTurnRate = 7.0f;

// The face object when one is set and no scripted path runs.
OBJ_tdst_GameObject* FreeFace(char* v)
{
    OBJ_tdst_GameObject* face = AI_ActorCodeToObject(TW_OBJ(v, "mo_Face"));
    if (!face || fn_bIsScriptedPathActive(Tw_pst_Ref(Tw_C_RefGlobal)))
        return nullptr;
    return face;
}

MATH_tdst_Vector Negated(const MATH_tdst_Vector& a)
{
    return {-a.x, -a.y, -a.z};
}

// Turns the stored head directions towards mv_LookAt, mixes them with the bone's own pose by
// mf_LookBlend and writes the result to the bone. The stored vectors keep the mixed result, so the
// next frame goes on from there.
void TurnHead(char* v)
{
    OBJ_tdst_GameObject* head = AI_ActorCodeToObject(TW_OBJ(v, "mo_HeadBone"));
    if (!head)
        return;
    MATH_tdst_Vector& headSight = TW_VEC(v, "mv_HeadSight");
    MATH_tdst_Vector& headUp = TW_VEC(v, "mv_HeadUp");
    const MATH_tdst_Vector h = {headSight.x, headSight.y, 0.0f};
    // For h = (1, 0, 0) this gives (0, -1, 0), a level vector at right angles to the sight.
    const MATH_tdst_Vector c = {h.y, -h.x, 0.0f}; // h x (0, 0, 1)
    // The share of the turn made this frame: a frame time of 0.02 gives 0.14.
    const float rate = AI_TIMEGetObjectFrameTime() * HeadTurnRate;
    MATH_tdst_Vector turned;
    AI_MATHVecSlerp(&headSight, &TW_VEC(v, "mv_LookAt"), rate, &turned);
    headSight = turned;
    AI_MATHVecSlerp(&headUp, &c, rate, &turned);
    headUp = turned;
    const float blend = TW_FLOAT(v, "mf_LookBlend");
    // The bone's axes point opposite to the stored ones, so they are negated when read and the
    // sight is negated again when written.
    const MATH_tdst_Vector boneSight = Negated(Tw_st_Sight(head));
    MATH_tdst_Vector boneUp = {0, 0, 1};
    AI_OBJGetUp(head, &boneUp);
    boneUp = Negated(boneUp);
    AI_MATHVecSlerp(&boneSight, &headSight, blend, &turned);
    headSight = turned;
    AI_MATHVecSlerp(&boneUp, &headUp, blend, &turned);
    headUp = turned;
    // A zero vector gives no direction to set. h is zero when the sight at the start of the call
    // was zero or pointed straight up or down.
    if (Tw_b_IsZero(headSight) || Tw_b_IsZero(h))
        return;
    const MATH_tdst_Vector down = Negated(headUp);
    AI_OBJSetUpAndSight(head, &h, &down);
    const MATH_tdst_Vector sight = Negated(headSight);
    AI_OBJSetSight(head, &sight);
}
} // namespace

void fn_SetFaceAction(OBJ_tdst_GameObject* companion, int32_t i_Action)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    OBJ_tdst_GameObject* face = v ? FreeFace(v) : nullptr;
    if (!face)
        return;
    // Speech is not cut off: the action waits in mi_FacePendingAction until fn_UpdateSpeech starts
    // it. Of several requests during one speech, the last one counts.
    if (AI_ACTGetCurrentAction(face) == SpeakingAction)
        TW_INT(v, "mi_FacePendingAction") = i_Action;
    else
        AI_ACTSetAction(face, i_Action);
}

void fn_StartSpeech(OBJ_tdst_GameObject* companion, float f_Duration)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    OBJ_tdst_GameObject* face = v ? FreeFace(v) : nullptr;
    // A second start during speech is ignored and does not move the end time.
    if (!face || AI_ACTGetCurrentAction(face) == SpeakingAction)
        return;
    // Must be saved before the speaking action is set, or the face would return to speaking when
    // the speech ends.
    TW_INT(v, "mi_FacePendingAction") = AI_ACTGetCurrentAction(face);
    AI_ACTSetAction(face, SpeakingAction);
    TW_FLOAT(v, "mt_SpeechEnd") = Tw_f_Now() + f_Duration;
}

void fn_UpdateSpeech(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    OBJ_tdst_GameObject* face = v ? FreeFace(v) : nullptr;
    // While a scripted path runs FreeFace gives null, so a speech that runs out then is ended on
    // the first call after the path.
    if (!face || AI_ACTGetCurrentAction(face) != SpeakingAction || Tw_f_Now() < TW_FLOAT(v, "mt_SpeechEnd"))
        return;
    AI_ACTSetAction(face, TW_INT(v, "mi_FacePendingAction"));
    TW_FLOAT(v, "mt_SpeechEnd") = 0.0f;
}

int32_t Taweli_LookAt()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Tw_pc_CurrentVars();
    if (!self || !v)
        return 1000;
    // Stands before the scripted path check, so a pending command also expires while such a path
    // runs.
    if ((TW_INT(v, "mi_Flags") & Companion_C_FlagCommandPending) &&
        Tw_f_Now() - TW_FLOAT(v, "mt_CommandTime") >= CommandPendingTime)
        TW_INT(v, "mi_Flags") &= ~Companion_C_FlagCommandPending;
    if (fn_bIsScriptedPathActive(Tw_pst_Ref(Tw_C_RefGlobal)))
        return 1000;
    float& blend = TW_FLOAT(v, "mf_LookBlend");
    // Action 1 gives the look-at full weight at once; with other actions it fades and stops at 0.
    // At a frame time of 0.02 the fade from 1 takes about 50 frames.
    if (AI_ACTGetCurrentAction(self) == 1)
        blend = 1.0f;
    else
    {
        blend -= AI_TIMEGetObjectFrameTime();
        blend = blend < 0.0f ? 0.0f : blend;
    }
    TurnHead(v);
    fn_UpdateSpeech(self);
    return 1000;
}

int32_t Taweli_RequestRemark()
{
    if (char* v = Tw_pc_CurrentVars())
    {
        TW_FLOAT(v, "mf_RemarkPending") = 1.0f;
        TW_FLOAT(v, "mt_RemarkRequest") = Tw_f_Now();
    }
    return 1000;
}

int32_t Taweli_Dead()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Tw_pc_CurrentVars();
    if (!self || !v)
        return 1000;
    // If she dies while speaking, this only becomes the pending action; the face takes it once the
    // speaking action has ended.
    fn_SetFaceAction(self, DeadFaceAction);
    AI_SNDStopVoices();
    // Needs mt_DeathTime set before this state starts. Until the delay is over, each call repeats
    // the face action and the stopping of voices.
    if (Tw_f_Now() - TW_FLOAT(v, "mt_DeathTime") >= DeathMenuDelay)
    {
        fn_OpenDeathMenu(Tw_pst_Ref(Tw_C_RefGlobal));
        // Stopping the track keeps the menu from being opened again on the next frame.
        AI_AITrackStop(2);
    }
    return 1000;
}
