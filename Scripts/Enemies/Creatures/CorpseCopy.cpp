// The dissolving copy a dying creature leaves: it takes over the creature's
// time factor and frame, plays its action out, dissolves, and is destroyed
// 15 s later.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AItime.h"
#include "EnemyModels.h"
#include "SornFlyerPrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
// The macros expect a local named v, the object's variables block. The optional second argument
// picks an element of an array row, as the time factor requests below do.
#define CP_INT(name, ...) SM_Ref<int32_t>(v, SornCorpse_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define CP_FLOAT(name, ...) SM_Ref<float>(v, SornCorpse_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define CP_OBJ(name, ...) SM_Ref<Ptr32<OBJ_tdst_GameObject>>(v, SornCorpse_Var(name) __VA_OPT__(, ) __VA_ARGS__)

// Time factors of the two sender models.
constexpr uint32_t SornManTimeFactor = 448;
// Like the constant above, a byte offset into the sender's variables and not a factor: SetUp reads
// a float there, so it must follow that model's layout.
constexpr uint32_t SornFlyerTimeFactor = 148;

void SetUp(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    CP_FLOAT("mf_CorpseValue") = m.f_ValueA;
    CP_FLOAT("mf_CorpseTimeFactor") = m.f_ValueB;
    // A zero y means that no start time was sent, and the present time stands in. A zero z leaves
    // its variable as it was.
    CP_FLOAT("mf_CorpseStart") = m.st_VectorA.y != 0.0f ? m.st_VectorA.y : SM_f_Now();
    if (m.st_VectorA.z != 0.0f)
        CP_FLOAT("mf_CorpseParam") = m.st_VectorA.z;
    if (!(CP_FLOAT("mf_CorpseTimeFactor") > 0.0f))
        SM_Report("SornCorpse : time factor not above 0", self);
    OBJ_tdst_GameObject* sender = m.pst_Sender;
    // The sender's own factor replaces the one in the message, which remains only when the sender
    // has no variables or is of neither model. The model is tested first because each offset holds
    // for one model alone.
    char* s = SM_pc_Vars(sender);
    if (s && SM_b_HasModel(sender, Enemy_C_ModelSornMan))
        CP_FLOAT("mf_CorpseTimeFactor") = *reinterpret_cast<float*>(s + SornManTimeFactor);
    else if (s && SM_b_HasModel(sender, SornFlyer_C_ModelKey))
        CP_FLOAT("mf_CorpseTimeFactor") = *reinterpret_cast<float*>(s + SornFlyerTimeFactor);
    else
        SM_Report("SornCorpse : sender of an unknown model", self);
    AI_OBJSetTimeFactor(self, CP_FLOAT("mf_CorpseTimeFactor"));
    // The frame is read before the action changes and put back afterwards, so the new action goes
    // on from it. It is rounded to a whole frame: 12.4 resumes at 12.
    CP_INT("mi_CorpseFrame") = static_cast<int32_t>(std::nearbyint(AI_ACTGetPlayerFrame(self, 0)));
    AI_ACTSetAction(self, static_cast<int32_t>(m.st_VectorA.x));
    AI_ACTSetPlayerFrame(self, 0, static_cast<float>(CP_INT("mi_CorpseFrame")), 3);
    if (CP_INT("mb_Dissolve"))
    {
        CP_OBJ("mo_CorpsePelvis") = AI_ACTGetBone(self, 3);
        if (OBJ_tdst_GameObject* pelvis = CP_OBJ("mo_CorpsePelvis"))
        {
            AI_MDFTextureDissolveTrigger(pelvis, 0, 0);
            AI_MDFTextureDissolveSetValue(pelvis, 0, 0, 1.0f);
        }
    }
    AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornCorpse_Play));
}
} // namespace

// Writes at byte 4 whatever the object's model is, so the caller must know that a float lies
// there.
void fn_SetInstanceVar4(OBJ_tdst_GameObject* object, float value)
{
    SCR_tdst_ProcGuard guard(object);
    if (char* v = guard.Vars())
        *reinterpret_cast<float*>(v + 4) = value;
}

int32_t st_SornCorpse_Init()
{
    FL_STATE();
    AI_AISetExecOrder(self, 128);
    AI_MSGAddMessageBox(self);
    AI_OBJSetTimeFactor(self, 1.0f);
    CP_OBJ("mo_CorpsePelvis") = AI_ACTGetBone(self, 3);
    // The material is cloned here, ahead of the dissolve that SetUp triggers on this same bone.
    if (OBJ_tdst_GameObject* pelvis = CP_OBJ("mo_CorpsePelvis"))
        AI_GROCloneMaterial(pelvis);
    else
        SM_Report("SornCorpse : no Pelvis bone (3)", self);
    AI_ACTSetAction(self, 0);
    AI_AITrackSet(0, FL_Routine(Creature_C_Key_st_SornCorpse_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornCorpse_Messages()
{
    FL_STATE();
    // Empties the box in one run. Messages of a type other than 2, or with another id, are taken
    // out and dropped.
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGTakeMessage(self, 0);
        if (m.i_Type != 2)
            continue;
        if (m.i_Id == SornCorpse_C_Msg_Owner.i_Id)
            CP_OBJ("mo_CorpseOwner") = m.pst_Object;
        else if (m.i_Id == SornFlyer_C_Msg_Corpse.i_Id)
            SetUp(self, v, m);
    }
    return AI_C_Code_CompiledEnd;
}

// Puts both tracks back without touching the action, frame or time factor, so the copy goes on
// from its present state.
int32_t st_SornCorpse_Restart()
{
    FL_STATE();
    AI_AITrackSet(0, FL_Routine(Creature_C_Key_st_SornCorpse_Messages));
    AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornCorpse_Play));
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornCorpse_Play()
{
    FL_STATE();
    fn_UpdateCorpseTimeFactors(self);
    if (AI_ANIIsMainPlayerDone(self))
    {
        // The wait state counts its 15 s from this stamp, so it is set before the track changes. A
        // copy that does not dissolve is hidden now but still lives through the wait.
        CP_FLOAT("mf_PlayEndTime") = SM_f_Now();
        if (!CP_INT("mb_Dissolve"))
            AI_OBJSetHidden(self, 1);
        AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornCorpse_Wait));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornCorpse_Wait()
{
    FL_STATE();
    AI_MSGClearBox(self);
    if (!AI_TIMEIsElapsed(CP_FLOAT("mf_PlayEndTime"), 15.0f))
        return AI_C_Code_CompiledEnd;
    return AI_OBJDestroy(self);
}

// The requests form a stack with the newest at count - 1. Finished ones are popped from the top,
// each leaving its target as the factor, and the first unfinished one then drives the blend.
void fn_UpdateCorpseTimeFactors(OBJ_tdst_GameObject* corpse)
{
    SCR_tdst_ProcGuard guard(corpse);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    int32_t& count = CP_INT("mi_TimeFactorCount");
    // The count comes from data: the stack holds four requests.
    count = std::clamp(count, 0, static_cast<int32_t>(SornCorpse_C_Requests));
    float& factor = CP_FLOAT("mf_CorpseTimeFactor");
    for (int32_t i = count - 1; i >= 0; i--)
    {
        const uint32_t k = static_cast<uint32_t>(i);
        if (AI_TIMEIsElapsed(CP_FLOAT("mf_TimeFactorStarts", k), CP_FLOAT("mf_TimeFactorDurations", k)))
        {
            count--;
            factor = CP_FLOAT("mf_TimeFactorTargets", k);
            AI_OBJSetTimeFactor(self, factor);
            continue;
        }
        // The request beneath has its start renewed each frame, so its duration begins to run only
        // when the one above ends.
        if (i > 0)
            CP_FLOAT("mf_TimeFactorStarts", k - 1) = SM_f_Now();
        break;
    }
    if (count <= 0)
        return;
    const uint32_t top = static_cast<uint32_t>(count - 1);
    const float target = CP_FLOAT("mf_TimeFactorTargets", top);
    if (factor == target)
        return;
    const float duration = CP_FLOAT("mf_TimeFactorDurations", top);
    // A duration of zero or less jumps straight to the target and avoids the division.
    const float t = duration > 0.0f ? std::min((SM_f_Now() - CP_FLOAT("mf_TimeFactorStarts", top)) / duration, 1.0f)
                                    : 1.0f;
    // The step starts from the present factor, not from the one at the request's start. From 1
    // toward 0, t = 0.25 gives 0.75, and t = 0.5 on the next frame gives 0.375.
    factor = factor + (target - factor) * t;
    AI_OBJSetTimeFactor(self, factor);
}
