// The free-fly camera: takes over a world view and flies under the pad's
// two sticks and four buttons.
#include "AIcompiled.h"
#include "AIinterp.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "AItime.h"
#include "CameraPrivate.h"
#include "CinematicKeys.h"
#include "CinematicModelsVars.h"

#include <cmath>

namespace
{
#define FLY_INT(vars, name) Cam_Ref<int32_t>(vars, FlyCamera_Var(name))
#define FLY_FLOAT(vars, name) Cam_Ref<float>(vars, FlyCamera_Var(name))

// Stick values below this count as rest. There is no rescaling: 0.29 gives 0 while 0.3 gives 0.3,
// so motion sets in at 30 percent of full speed.
constexpr float AxisLeast = 0.3f;
constexpr float FastFactor = 4.0f;
enum : int32_t
{
    ActionRollRight = 4,
    ActionRollLeft = 5,
    ActionFast = 6,
    ActionCalm = 7,
    ActionUp = 12,
    ActionDown = 14,
};

float Axis(float value)
{
    return std::fabs(value) >= AxisLeast ? value : 0.0f;
}
} // namespace

int32_t FlyCamera_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const int32_t view = FLY_INT(v, "mi_FlyView");
    // The focal is written only when it differs from the view's present one.
    if (AI_VIEWGetFocal(view) != FLY_FLOAT(v, "mf_FlyFocal"))
        AI_VIEWSetFocal(view, FLY_FLOAT(v, "mf_FlyFocal"));
    AI_VIEWSetCamera(self, view);
    // The set-up is needed once, so the track moves on to the flying routine straight away.
    return AI_AITrackCurChangeNow(AI_pst_FunctionOfKey(Cinematic_C_Key_FlyCamera_Fly));
}

int32_t FlyCamera_Fly()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const int32_t pad = FLY_INT(v, "mi_FlyPad");
    const float dt = AI_TIMEGetObjectFrameTime();
    const float turn = FLY_FLOAT(v, "mf_FlyTurnSpeed");
    const float speed = FLY_FLOAT(v, "mf_FlySpeed");
    // Holding this button blocks the fast factor, the roll and the climb; the sticks still work at
    // normal speed.
    const bool calm = AI_INOIsPressed(pad, ActionCalm) != 0;
    const float k = AI_INOIsPressed(pad, ActionFast) && !calm ? FastFactor : 1.0f;
    MATH_tdst_Vector m{}, l{};
    AI_INOGetMoveStick(pad, &m);
    AI_INOGetLookStick(pad, &l);
    // With a frame of 0.02 s, a turn speed of 2 and the stick at 0.5 this turns by -0.02, or -0.08
    // with the fast button.
    AI_OBJRotateZ(self, dt * turn * -Axis(m.x) * k);
    AI_OBJRotateX(self, dt * turn * Axis(m.y) * k);
    // Left is tested first and wins when both roll buttons are held.
    if (!calm && AI_INOIsPressed(pad, ActionRollLeft))
        AI_OBJRotateY(self, -dt * turn * k);
    else if (!calm && AI_INOIsPressed(pad, ActionRollRight))
        AI_OBJRotateY(self, dt * turn * k);
    // Scaled by frame time, so the distance flown does not depend on the frame rate.
    const MATH_tdst_Vector local{-Axis(l.x) * dt * speed * k, -Axis(l.y) * dt * speed * k, 0.0f};
    if (local.x != 0.0f || local.y != 0.0f)
        AI_OBJMoveLocal(self, &local);
    float up = 0.0f;
    if (!calm && AI_INOIsPressed(pad, ActionUp))
        up = dt * speed * k;
    else if (!calm && AI_INOIsPressed(pad, ActionDown))
        up = -dt * speed * k;
    if (up != 0.0f)
    {
        // The climb runs along the world's vertical axis, not the camera's, so a tilted or rolled
        // camera still rises straight up.
        const MATH_tdst_Vector world{0.0f, 0.0f, up};
        AI_OBJMove(self, &world);
    }
    return AI_C_Code_CompiledEnd;
}
