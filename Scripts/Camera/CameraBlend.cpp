// The camera's placement blend and ray cache as zone switches use them.
#include "CameraBlend.h"

#include "AIfunctions_obj.h"
#include "AItime.h"
#include "CameraVars.h"
#include "SCRguard.h"

namespace
{
template <class T> T& At(char* vars, std::string_view name, uint32_t i = 0)
{
    return *SCR_pVar<T>(vars, Camera_Var(name), i);
}

} // namespace

void fn_ResetBlend(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard guard(camera);
    if (!guard)
        return;
    char* v = guard.Vars();
    At<int32_t>(v, "mb_Blending") = 0;
    At<float>(v, "mf_BlendRate") = 0.0f;
    At<float>(v, "mf_BlendParam") = 1.0f;
    At<float>(v, "mf_BlendShown") = 1.0f;
}

void fn_StartPositionBlend(OBJ_tdst_GameObject* camera, float rate)
{
    SCR_tdst_ProcGuard guard(camera);
    if (!guard)
        return;
    char* v = guard.Vars();
    auto recordStart = [&]
    {
        AI_OBJGetPos(guard.pst_Object, &At<MATH_tdst_Vector>(v, "mv_BlendStartPos"));
        At<MATH_tdst_Vector>(v, "mv_BlendStartSight") = At<MATH_tdst_Vector>(v, "mv_Sight");
    };
    if (At<int32_t>(v, "mb_ZoneChanged"))
        recordStart();
    if (At<int32_t>(v, "mb_Blending"))
        return;
    At<int32_t>(v, "mb_Blending") = 1;
    recordStart();
    At<float>(v, "mf_BlendParam") = rate;
    // The camera's own time: it keeps its pace in slow motion.
    const float factor = AI_TIMEGetGlobalFactor();
    const float frame = factor > 0.0f ? AI_TIMEGetObjectFrameTime() / factor : AI_TIMEGetObjectFrameTime();
    At<float>(v, "mf_BlendRate") = frame * rate;
}

void fn_StartCameraBlend(OBJ_tdst_GameObject* camera, float time)
{
    SCR_tdst_ProcGuard guard(camera);
    if (!guard || At<int32_t>(guard.Vars(), "mb_Blending") || !(time > 0.0f))
        return;
    fn_StartPositionBlend(guard.pst_Object, 1.0f / time);
}

