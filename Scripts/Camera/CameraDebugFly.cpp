// The camera's debug free flight (camera behaviour 3): the pad's sticks
// turn and move the camera, four buttons lift and roll it, one button puts
// it back beside the followed actor.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "CamManagerProcs.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"

#include <cmath>

namespace
{
constexpr float DeadZone = 0.3f;
// From the actor this is about 8.08 units away, to the side and above.
constexpr MATH_tdst_Vector ResetOffset{6.0f, 3.0f, 4.5f};
enum : int32_t
{
    ActionReset = 1,
    ActionRollRight = 4,
    ActionRollLeft = 5,
    ActionCalm = 7,
    ActionUp = 12,
    ActionDown = 14,
};

// The stick component past the dead zone, measured from 0.3 as the stick
// reads it (a component under 0.3 in size gives nothing).
float Past(float value)
{
    return std::fabs(value) >= DeadZone ? value - DeadZone : 0.0f;
}
} // namespace

// Called for one frame of flight. A scripted path or a reset ends it early, and those returns also
// skip the behaviour request at the end.
int32_t Camera_Mode3()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    int32_t mode = 0;
    fn_iGetCameraMode(Cam_pst_Manager(), &mode);
    if (mode == CamManager_C_ModePath)
    {
        if (CAM_INT(v, "mb_CameraTrace"))
            EmptyRoutine("Camera_Mode3: a scripted path holds the camera");
        return AI_C_Code_CompiledEnd;
    }
    const int32_t pad = CAM_INT(v, "mi_PadIndex");
    // A reset uses up the whole frame: the sticks are not read, even when there is no actor to
    // return to.
    if (AI_INOIsJustPressed(pad, ActionReset))
    {
        if (OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(CAM_OBJ(v, "mo_CameraActor").Get()))
        {
            const MATH_tdst_Vector at = Cam_Position(actor);
            const MATH_tdst_Vector to = Cam_Add(at, ResetOffset);
            AI_OBJSetPos(self, &to);
            // The sight runs from the new place back to the actor; for the offset (6, 3, 4.5) that
            // is about (-0.74, -0.37, -0.56).
            const MATH_tdst_Vector sight = Cam_Unit(Cam_Sub(at, to));
            const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
            AI_OBJSetSightAndUp(self, &sight, &up);
        }
        return AI_C_Code_CompiledEnd;
    }
    // One factor scales both turning and moving, so their ratio stays the same when it is changed.
    const float k = CAM_FLOAT(v, "mf_DebugSpeedFactor");
    const float turn = k * CAM_FLOAT(v, "mf_PadTurnSpeed");
    const float speed = k * CAM_FLOAT(v, "mf_DebugMoveSpeed");
    // The vector from mv_MoveSticks turns the camera and the one from mv_CameraSticks moves it.
    const MATH_tdst_Vector c = Cam_st_PadStick(CamGlobalVar("mv_MoveSticks"), pad);
    const MATH_tdst_Vector m = Cam_st_PadStick(CamGlobalVar("mv_CameraSticks"), pad);
    // A deflection of 0.8 counts as 0.5, so motion begins from zero at the edge of the dead zone
    // instead of with a jump.
    const float aboutZ = turn * Past(c.x);
    const float aboutX = -turn * Past(c.y);
    const MATH_tdst_Vector local{speed * Past(m.x), Past(m.y) * speed, 0.0f};
    float lift = 0.0f, aboutY = 0.0f;
    // Holding this button blocks lift and roll but leaves the sticks working. If both buttons of a
    // pair are held, up wins over down and left roll over right.
    if (!AI_INOIsPressed(pad, ActionCalm))
    {
        if (AI_INOIsPressed(pad, ActionUp))
            lift = speed;
        else if (AI_INOIsPressed(pad, ActionDown))
            lift = -speed;
        if (AI_INOIsPressed(pad, ActionRollLeft))
            aboutY = -turn;
        else if (AI_INOIsPressed(pad, ActionRollRight))
            aboutY = turn;
    }
    // The move is in the camera's own axes and comes before the turns, so it follows the
    // orientation the frame began with.
    if (local.x != 0.0f || local.y != 0.0f)
        AI_OBJMoveLocal(self, &local);
    if (aboutZ != 0.0f)
        AI_OBJRotateZ(self, aboutZ);
    if (aboutX != 0.0f)
        AI_OBJRotateX(self, aboutX);
    if (aboutY != 0.0f)
        AI_OBJRotateY(self, aboutY);
    if (lift != 0.0f)
    {
        // Lift is along the world vertical, so a rolled or tilted camera still rises straight up.
        const MATH_tdst_Vector world{0.0f, 0.0f, lift};
        AI_OBJMove(self, &world);
    }
    fn_ApplyBehaviourRequest(self, 2);
    return AI_C_Code_CompiledEnd;
}
