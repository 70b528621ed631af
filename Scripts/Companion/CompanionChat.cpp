// Her talk near the hero while she idles: out of his way first, then a
// small conversation by how long the two have been together in the
// picture, and the remark asked of her when he can see her. The camera
// manager's two steps of the conversation live here too.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vecops.h"
#include "AIfunctions_view.h"
#include "AItime.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "CompanionProcs.h"
#include "SCRguard.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr int32_t HeroReport = 1024;
constexpr uint32_t CompanionCameraState = 0x55000040;

// The camera manager's variables the conversation uses.
enum : uint32_t
{
    mi_CompanionViewArmed = 68,
    mi_CameraState = 628,
    mi_CameraStateChanged = 816,
};

// Offsets count bytes from the start of the camera's buffer and are not checked against its size
// as SCR_pVar does. Pass only the values above, with a buffer already tested for null.
int32_t& CameraInt(char* vars, uint32_t offset)
{
    return *reinterpret_cast<int32_t*>(vars + offset);
}

// The hero out of the picture while the camera looks at her.
void fn_SetHeroHidden(OBJ_tdst_GameObject* hero, int32_t hidden)
{
    if (hero)
        AI_OBJSetHidden(hero, hidden);
}

bool QueueEmpty()
{
    return AI_SNDIsVoiceQueueEmpty() != 0;
}

void HeroSays(OBJ_tdst_GameObject* hero, char* v, int32_t line, float delay)
{
    if (hero)
        AI_SNDPlayVoice(hero, TW_INT(v, "mi_VoiceList"), line, 0, delay);
}

// Her line 3 and the hero's line 2 (or the other way round), then the
// companion view when asked.
void Closing(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* hero, float herDelay, bool heroFirst, bool view)
{
    // One test covers both lines, since the first may already stand in the queue when the second
    // is asked for. With voices still queued both are dropped, not put off: the callers move the
    // stage on either way.
    if (QueueEmpty())
    {
        if (heroFirst)
        {
            HeroSays(hero, v, 2, 0.1f);
            Tw_Say(self, v, 3, 0, 0.1f);
        }
        else
        {
            Tw_Say(self, v, 3, 0, herDelay);
            HeroSays(hero, v, 2, 0.1f);
        }
    }
    if (view)
        fn_StartCompanionView(Tw_pst_Ref(Tw_C_RefCamera));
}
} // namespace

// Zero is written first, so every early return means not in view. The armed flag must be exactly
// 1; fn_StartCompanionView clears it, and the answer then stays 0 until the flag is set again.
void fn_bIsCompanionInView(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(camera);
    char* vars = guard.Vars();
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    if (!vars || !companion || CameraInt(vars, mi_CompanionViewArmed) != 1)
        return;
    const MATH_tdst_Vector head = Add(Tw_st_Pos(companion), {0, 0, 1.5f});
    MATH_tdst_Vector screen = {0, 0, 0};
    AI_VIEWWorldToScreen(0, &head, &screen);
    // Both coordinates must lie strictly between 0.25 and 0.75: (0.5, 0.6) counts, (0.5, 0.8) does
    // not.
    if (screen.x >= 2147399936.0f)
        return;
    *out = screen.x > 0.25f && screen.x < 0.75f && screen.y > 0.25f && screen.y < 0.75f;
}

void fn_StartCompanionView(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard guard(camera);
    char* vars = guard.Vars();
    if (!vars || CameraInt(vars, mi_CompanionViewArmed) != 1)
        return;
    if (OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0))
    {
        AI_MSGSendTypeIdParam(hero, 2, 234, 1);
        const MATH_tdst_Vector sight = Tw_st_Sight(guard.pst_Object), up = {0, 0, 1};
        MATH_tdst_Vector flat = {sight.x, sight.y, 0.0f};
        if (!Tw_b_IsZero(flat))
            AI_OBJSetSightAndUp(hero, &flat, &up);
        fn_SetHeroHidden(hero, 1);
    }
    CameraInt(vars, mi_CompanionViewArmed) = 0;
    CameraInt(vars, mi_CameraState) = 3;
    CameraInt(vars, mi_CameraStateChanged) = 1;
    AI_AITrackSet(2, Tw_pst_Function(CompanionCameraState));
}

// Stage 0 opens the talk, 1 waits for the hero to stay or leave, 2 waits for his return, 3 rests.
// A stage advances even when the voice queue is busy, and its lines are then skipped.
void fn_UpdateProximityChat(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    OBJ_tdst_GameObject* hero = Tw_pst_Hero();
    const float dt = AI_TIMEGetObjectFrameTime();
    int32_t inView = 0;
    fn_bIsCompanionInView(Tw_pst_Ref(Tw_C_RefCamera), &inView);
    const bool near = inView && hero && Tw_f_Distance(Tw_st_Pos(self), Tw_st_Pos(hero)) < 8.0f;
    float& nearTime = TW_FLOAT(v, "mf_NearHeroTime");
    float& awayTime = TW_FLOAT(v, "mf_AwayFromHeroTime");
    // Each timer clears the other, so both measure unbroken time: one frame out of view, or at 8
    // units or more, starts nearTime again from 0.
    if (near)
        nearTime += dt, awayTime = 0.0f;
    else
        awayTime += dt, nearTime = 0.0f;
    int32_t& stage = TW_INT(v, "mi_ChatStage");
    const int32_t list = TW_INT(v, "mi_VoiceList");
    const bool pairA = list == 1 || list == 2, pairB = list == 3 || list == 4, pairC = list == 5 || list == 6;
    switch (stage)
    {
    case 0:
        if (nearTime > 5.0f)
        {
            if (QueueEmpty())
            {
                Tw_Say(self, v, 1, 0, 0.1f);
                if (pairC)
                    HeroSays(hero, v, 0, 1.0f);
            }
            // Stage 1 counts its 8 s from here, so a hero who stays gets the closing after about
            // 13 s in all.
            nearTime = 0.0f;
            stage = 1;
        }
        break;
    case 1:
        // mi_NearHero still holds the previous call's answer, as it is written last, so this is
        // true only in the call in which he leaves. nearTime is 0 then, which keeps the 8 s test
        // below from firing too.
        if (!near && TW_INT(v, "mi_NearHero"))
        {
            if (pairA && QueueEmpty())
                HeroSays(hero, v, 0, 1.0f);
            nearTime = 0.0f;
            stage = 2;
        }
        if (nearTime > 8.0f)
        {
            if (pairA || pairB)
                Closing(self, v, hero, 0.1f, false, pairA);
            else if (pairC)
                Closing(self, v, hero, 0.1f, true, false);
            stage = 3;
        }
        break;
    case 2:
        if (nearTime > 1.5f)
        {
            if (pairA)
                Closing(self, v, hero, 0.1f, false, true);
            else if (pairB)
                Closing(self, v, hero, 1.0f, false, true);
            else if (pairC)
                Closing(self, v, hero, 0.1f, true, false);
            stage = 3;
        }
        break;
    default:
        break;
    }
    // Stage 3 ends only here. A started view disarms the flag, so he counts as away even beside
    // her and the 30 s run on.
    if (awayTime > 30.0f)
        stage = 0;
    TW_INT(v, "mi_NearHero") = near;
}

void fn_UpdateNearHero(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    OBJ_tdst_GameObject* hero = Tw_pst_Hero();
    if (!v || !hero)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    // Stepping aside goes before talk: on both early returns this call leaves the chat timers and
    // a pending remark as they are.
    if (AI_COLHasReport(self, HeroReport) && AI_COLGetReportObject(self, HeroReport) == hero)
    {
        fn_StepAsideFromHero(self);
        return;
    }
    const MATH_tdst_Vector d = Sub(Tw_st_Pos(hero), Tw_st_Pos(self));
    // Only a hero well above or below her counts: 1 unit aside and 2 higher makes her step away, 1
    // unit aside at her own height does not.
    if (std::sqrt(d.x * d.x + d.y * d.y) < 1.5f && (d.z > 1.75f || d.z < -0.5f))
    {
        fn_StepAsideFromHero(self);
        return;
    }
    fn_UpdateProximityChat(self);
    const float now = Tw_f_Now();
    int32_t inReach = 0;
    // With the last remark at 10 s, a request at 11 s lapses at 14, before the pause ends at 15;
    // one made at 12.5 s can be served from 15 until 15.5.
    if (TW_FLOAT(v, "mf_RemarkPending") != 0.0f && now - TW_FLOAT(v, "mt_RemarkRequest") < 3.0f &&
        now - TW_FLOAT(v, "mt_LastRemark") >= 5.0f)
    {
        fn_bIsHeroInReach(self, &inReach, 5.0f, 1.5f);
        if (inReach)
        {
            // A busy queue uses up the request too: it is cleared and the 5 s pause starts
            // although nothing was said.
            if (QueueEmpty())
                Tw_Say(self, v, 7, 0, 1.0f, 3.0f);
            TW_FLOAT(v, "mf_RemarkPending") = 0.0f;
            TW_FLOAT(v, "mt_LastRemark") = now;
        }
    }
    // A request not served within its 3 s lapses.
    if (TW_FLOAT(v, "mf_RemarkPending") != 0.0f && now - TW_FLOAT(v, "mt_RemarkRequest") >= 3.0f)
        TW_FLOAT(v, "mf_RemarkPending") = 0.0f;
}
