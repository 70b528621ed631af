// The camera's placement blend and ray cache as zone switches use them.
#include "CameraBlend.h"

#include "AIfunctions_obj.h"
#include "AItime.h"
#include "CameraPrivate.h"
#include "CameraVars.h"
#include "SCRguard.h"

namespace
{
template <class T> T& At(char* vars, const SCR_tdst_Var& var, uint32_t i = 0)
{
    return *SCR_pVar<T>(vars, var, i);
}

} // namespace

// Leaves the values of a completed blend, with the parameters at 1 and no rate. Clearing
// mb_Blending lets the next start go through.
void fn_ResetBlend(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard guard(camera);
    if (!guard)
        return;
    char* v = guard.Vars();
    At<int32_t>(v, CameraVar("mb_Blending")) = 0;
    At<float>(v, CameraVar("mf_BlendRate")) = 0.0f;
    At<float>(v, CameraVar("mf_BlendParam")) = 1.0f;
    At<float>(v, CameraVar("mf_BlendShown")) = 1.0f;
}

// For callers that already hold the camera's variables, as it sets no guard of its own. A running
// blend keeps its rate, but after a zone change its start position and sight are taken afresh.
void Cam_StartPositionBlend(OBJ_tdst_GameObject* camera, char* v, float rate)
{
    auto recordStart = [&]
    {
        AI_OBJGetPos(camera, &At<MATH_tdst_Vector>(v, CameraVar("mv_BlendStartPos")));
        At<MATH_tdst_Vector>(v, CameraVar("mv_BlendStartSight")) = At<MATH_tdst_Vector>(v, CameraVar("mv_Sight"));
    };
    if (At<int32_t>(v, CameraVar("mb_ZoneChanged")))
        recordStart();
    if (At<int32_t>(v, CameraVar("mb_Blending")))
        return;
    At<int32_t>(v, CameraVar("mb_Blending")) = 1;
    recordStart();
    At<float>(v, CameraVar("mf_BlendParam")) = rate;
    // The camera's own time: it keeps its pace in slow motion.
    const float factor = AI_TIMEGetGlobalFactor();
    // With a frame time of 0.01 and a factor of 0.5 the frame counts as 0.02, so a rate of 2 gives
    // 0.04 per frame. A factor of 0 would divide by zero, so the frame time is then used as it is.
    const float frame = factor > 0.0f ? AI_TIMEGetObjectFrameTime() / factor : AI_TIMEGetObjectFrameTime();
    At<float>(v, CameraVar("mf_BlendRate")) = frame * rate;
}

void fn_StartPositionBlend(OBJ_tdst_GameObject* camera, float rate)
{
    SCR_tdst_ProcGuard guard(camera);
    if (guard)
        Cam_StartPositionBlend(guard.pst_Object, guard.Vars(), rate);
}

// Turns a duration into a rate: a time of 2 gives 0.5. The negated test refuses zero, negative and
// NaN times before the division.
void fn_StartCameraBlend(OBJ_tdst_GameObject* camera, float time)
{
    SCR_tdst_ProcGuard guard(camera);
    if (!guard || At<int32_t>(guard.Vars(), CameraVar("mb_Blending")) || !(time > 0.0f))
        return;
    fn_StartPositionBlend(guard.pst_Object, 1.0f / time);
}
