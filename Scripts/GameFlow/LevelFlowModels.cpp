// Small level-flow models: the screen flash of a run-time copy, sixteen
// frame counters, a copy hung on a bone, the Actor_Manager registration and
// a shuttle moving back and forth along its sight.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_view.h"
#include "AItime.h"
#include "FlowModelsKeys.h"
#include "FlowModelsVars.h"
#include "GameFlowPrivate.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"

namespace
{
using Object = OBJ_tdst_GameObject;

// Holds five independent models whose routines work on the current object and keep what must last
// between runs in its script variables. The flash passes through three routines, from setup
// through a timed curve to its destruction. The bone copy and the registration do their work once
// and stop their track, while the counters go on with every run. The shuttle also stops its track
// after the start, and from then on a listener on itself turns it round.
constexpr uint32_t TemplateKey = 0x057cc7ff;
constexpr uint32_t ActorManagerKey = 0x080003b6;
constexpr int32_t FlashEffect = 17;
constexpr int32_t CopyBone = 20;
constexpr int32_t ShuttleCallback = 2;
constexpr int32_t ShuttleExtFlag = 1 << 1;
constexpr float FlashRise = 0.1f;
constexpr float FlashFall = 0.05f;
constexpr float LayerPeak = 0.3f;
constexpr float LayerFall = 0.2f;
constexpr float FlashEnd = 0.5f;

template <class T> T& FlashVar(char* v, std::string_view name)
{
    return *SCR_pVar<T>(v, SCR_Var(ScreenFlash_Vars, name));
}
template <class T> T& ShuttleVar(char* v, std::string_view name)
{
    return *SCR_pVar<T>(v, SCR_Var(ShuttleMover_Vars, name));
}

// Sends each pair as a separate call, in the order of the list.
void FlashParams(Object* o, std::initializer_list<std::pair<int32_t, float>> params)
{
    for (const auto& [parameter, value] : params)
        AI_GFXSetScreenEffect(o, FlashEffect, 1, parameter, value);
}

// The shuttle's speed: from its start towards its end, at its speed value.
void AimShuttle(Object* o, char* v)
{
    const MATH_tdst_Vector& a = ShuttleVar<MATH_tdst_Vector>(v, "mv_Start");
    const MATH_tdst_Vector& b = ShuttleVar<MATH_tdst_Vector>(v, "mv_End");
    MATH_tdst_Vector d = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float length = GF_f_Length(d);
    // When start and end coincide there is no direction, so the speed becomes zero and nothing is
    // divided by zero. Otherwise, 10 units apart at speed 2, k is 0.2 and the result has length 2.
    const float k = length > 0.0f ? ShuttleVar<float>(v, "mf_Speed") / length : 0.0f;
    d = {d.x * k, d.y * k, d.z * k};
    AI_DYNSetSpeed(o, &d);
}
} // namespace

// ScreenFlash: a run-time copy flashes the screen and destroys itself.
int32_t ScreenFlash_Start()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    // Only a generated copy goes on, because the last routine destroys the object; one placed in
    // the level just stops its track.
    if (!o || !v || !AI_OBJTestIdentityFlags(o, OBJ_C_IdentityFlag_Generated))
        return AI_AITrackCurStop();
    AI_GROSetLayerMode(o, 0, 0, 0);
    const MATH_tdst_Vector scale = {2.0f, 2.0f, 2.0f};
    OBJ_SetScale(o, &scale);
    MATH_tdst_Vector pos;
    AI_OBJGetPos(o, &pos);
    MATH_tdst_Vector& screen = FlashVar<MATH_tdst_Vector>(v, "mv_ScreenPos");
    AI_VIEWWorldToScreen(0, &pos, &screen);
    // The screen position is passed relative to 0.5, so a coordinate of 0.5 becomes 0.
    FlashParams(o, {{0, 10.0f},
                    {1, 0.0f},
                    {2, 0.0f},
                    {3, screen.x - 0.5f},
                    {4, screen.y - 0.5f},
                    {5, 0.0f},
                    {6, 0.3f},
                    {7, 1.0f},
                    {9, 255.0f}});
    AI_AITrackCurChange(AI_pst_FunctionOfKey(FlowModels_C_Key_ScreenFlash_Flash));
    return AI_C_Code_CompiledEnd;
}

int32_t ScreenFlash_Flash()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!o || !v)
        return AI_C_Code_CompiledEnd;
    float& t = FlashVar<float>(v, "mf_Elapsed");
    // Parameter 5 falls from 0 to -0.5 over the first 0.1 seconds and returns to 0 by 0.15. It is
    // -0.25 both at 0.05 and at 0.125.
    if (t < FlashRise)
        AI_GFXSetScreenEffect(o, FlashEffect, 1, 5, -0.5f * t / FlashRise);
    else if (t < FlashRise + FlashFall)
        AI_GFXSetScreenEffect(o, FlashEffect, 1, 5, -0.5f * (1.0f - (t - FlashRise) / FlashFall));
    else
        AI_GFXSetScreenEffect(o, FlashEffect, 0, 0, 0.0f);
    // The layer outlasts the screen effect: it climbs to 255 at 0.3 seconds and is back at 0 at
    // 0.5. At 0.15 it is 127.5, cut to 127.
    const float layer = t < LayerPeak ? t / LayerPeak * 255.0f : 255.0f - (t - LayerPeak) / LayerFall * 255.0f;
    AI_GROSetLayerMode(o, 0, 0, static_cast<int32_t>(layer));
    // Advanced after use, so the curve is drawn from the stored time before this frame is added.
    t += AI_TIMEGetObjectFrameTime();
    // Leaving as soon as the time passes 0.5 keeps the falling layer from being computed below 0
    // on a next run.
    if (t > FlashEnd)
    {
        AI_GROSetLayerMode(o, 0, 0, 0);
        return AI_AITrackCurChangeNow(AI_pst_FunctionOfKey(FlowModels_C_Key_ScreenFlash_End));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t ScreenFlash_End()
{
    Object* o = AI_gpst_CurrentGameObject;
    // The result of the destruction is the routine's own return code.
    return o ? AI_OBJDestroy(o) : int32_t{AI_C_Code_CompiledEnd};
}

// FrameCounters: sixteen counters raised every run.
int32_t FrameCounters_Raise()
{
    // The index steps through the elements of one array variable, the first row of the table.
    if (char* v = GF_pc_CurrentVars())
        for (uint32_t i = 0; i < FrameCounters_C_Count; i++)
            *SCR_pVar<int32_t>(v, FrameCounters_Vars[0], i) += 1;
    return AI_C_Code_CompiledEnd;
}

// BoneCopy: the template copied onto bone 20 and hung on it.
int32_t BoneCopy_Attach()
{
    Object* o = AI_gpst_CurrentGameObject;
    Object* bone = o ? AI_ACTGetBone(o, CopyBone) : nullptr;
    // A level without the template copies nothing.
    if (Object* source = GF_pst_Object(TemplateKey); bone && source)
    {
        MATH_tdst_Vector pos;
        AI_OBJGetPos(bone, &pos);
        // The copy is placed and turned like the bone before it becomes its child.
        if (Object* copy = AI_OBJCreateCopy(source, &pos, o))
        {
            MATH_tdst_Vector up, sight;
            AI_OBJGetUp(bone, &up);
            AI_OBJGetSight(bone, &sight);
            AI_OBJSetUpAndSight(copy, &sight, &up);
            AI_OBJSetSight(copy, &sight);
            AI_OBJSetFather(copy, bone);
        }
    }
    // Reached whether or not a copy was made, so a missing bone or template is not tried again.
    return AI_AITrackCurStop();
}

// ActorRegistration: the object joins the Actor_Manager's actors of type 1.
int32_t ActorRegistration_Register()
{
    if (Object* o = AI_gpst_CurrentGameObject)
        fn_AddActor(GF_pst_Object(ActorManagerKey), o, 1);
    return AI_AITrackCurStop();
}

// ShuttleMover: moves along its sight and turns back beyond its distance.
int32_t ShuttleMover_Start()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!o || !v)
        return AI_AITrackCurStop();
    AI_OBJSetExtFlagsA(o, ShuttleExtFlag, 0);
    // A reference into the variables, so the position is stored by the call itself.
    MATH_tdst_Vector& start = ShuttleVar<MATH_tdst_Vector>(v, "mv_Start");
    AI_OBJGetPos(o, &start);
    MATH_tdst_Vector sight;
    AI_OBJGetSight(o, &sight);
    const float d = ShuttleVar<float>(v, "mf_Distance");
    // With start x 5, sight x 1 and a distance of 10, the end's x is 15. Both ends must be set
    // before AimShuttle reads them.
    ShuttleVar<MATH_tdst_Vector>(v, "mv_End") = {start.x + sight.x * d, start.y + sight.y * d, start.z + sight.z * d};
    AimShuttle(o, v);
    // The object listens to itself, which keeps the turn test running after this track has
    // stopped.
    AI_AIAddListener(o, o, ShuttleCallback, AI_pst_FunctionOfKey(FlowModels_C_Key_ShuttleMover_TurnTest));
    return AI_AITrackCurStop();
}

int32_t ShuttleMover_TurnTest()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!o || !v)
        return AI_C_Code_CompiledEnd;
    MATH_tdst_Vector pos;
    AI_OBJGetPos(o, &pos);
    MATH_tdst_Vector& start = ShuttleVar<MATH_tdst_Vector>(v, "mv_Start");
    MATH_tdst_Vector& end = ShuttleVar<MATH_tdst_Vector>(v, "mv_End");
    const MATH_tdst_Vector away = {pos.x - start.x, pos.y - start.y, pos.z - start.z};
    // Measured from the present start, so passing the end is what triggers the turn, whatever the
    // direction of travel.
    if (GF_f_Length(away) > ShuttleVar<float>(v, "mf_Distance"))
    {
        // Swapping the stored ends reverses the next leg and restarts the measure. Going from 0 to
        // 10 and caught at 10.3, the shuttle is then 0.3 from its new start, so it does not turn
        // again at once.
        std::swap(start, end);
        AimShuttle(o, v);
    }
    return AI_C_Code_CompiledEnd;
}
