// Private to the camera routines: variable access on the camera and the
// manager, the zone variables they read, and small steps several routines
// share.
#pragma once

#include "AIstruct.h"
#include "AItime.h"
#include "CamManagerVars.h"
#include "CameraVars.h"
#include "CameraZoneVars.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRvars.h"

#include <cstring>
#include <string_view>

struct OBJ_tdst_GameObject;

consteval const SCR_tdst_Var& CameraVar(std::string_view name)
{
    return Camera_Var(name);
}

consteval const SCR_tdst_Var& ManagerVar(std::string_view name)
{
    return CamManager_Var(name);
}

// Rows of the zone's, the hero's and the Global object's variables, found
// at compile time: a search by name every frame costs more than the frame's
// own work.
consteval const SCR_tdst_Var& CamZoneVar(std::string_view name)
{
    return CameraZone_Var(name);
}

consteval const SCR_tdst_Var& CamHeroVar(std::string_view name)
{
    return Hero_Var(name);
}

consteval const SCR_tdst_Var& CamGlobalVar(std::string_view name)
{
    return SCR_Var(Global_Vars, name);
}

template <class T> inline T& Cam_Ref(char* vars, const SCR_tdst_Var& v, uint32_t i = 0)
{
    return *SCR_pVar<T>(vars, v, i);
}

#define CAM_INT(vars, name, ...) Cam_Ref<int32_t>(vars, CameraVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define CAM_FLOAT(vars, name, ...) Cam_Ref<float>(vars, CameraVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define CAM_VEC(vars, name, ...) Cam_Ref<MATH_tdst_Vector>(vars, CameraVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define CAM_OBJ(vars, name, ...) Cam_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, CameraVar(name) __VA_OPT__(, ) __VA_ARGS__)

#define MGR_INT(vars, name, ...) Cam_Ref<int32_t>(vars, ManagerVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define MGR_FLOAT(vars, name, ...) Cam_Ref<float>(vars, ManagerVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define MGR_OBJ(vars, name, ...) Cam_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, ManagerVar(name) __VA_OPT__(, ) __VA_ARGS__)

// Variables of a camera zone (the CameraZone model) that the camera and the
// manager read, by byte offset in the zone's buffer.
enum : uint32_t
{
    CamZone_C_Actor = 24,         // mo_ZoneActor: followed while the zone is forced; 0 keeps the current one
    CamZone_C_DetectShape = 28,   // mi_DetectShape: 0 bounding volumes, 1 collision zones 2, other never
    CamZone_C_UsedAs = 164,       // mi_ZoneUsedAs: 2, an alternative camera, never registered
    CamZone_C_ReturnToSelf = 368, // mb_ReturnToSelf: forcing the zone makes it its own return zone
    CamZone_C_Letterbox = 416,    // mb_ZoneLetterbox: the letterbox is shown while the zone leads
    CamZone_C_Type = 436,         // mi_ZoneType: 4, free camera
    CamZone_C_Focal = 444,        // mf_ZoneFocal
    CamZone_C_Excluded = 544,     // mo_ExcludedZones: five zones kept from the camera while this one leads
};
inline constexpr int32_t CamZone_C_ExcludedCount = 5;
inline constexpr int32_t CamZone_C_UsedAsAlternative = 2;
inline constexpr int32_t CamZone_C_TypeFree = 4;

// The answer of the camera's ray-cache slot while it is fresh, read from
// the camera's variables v alone (the frame count goes up): false when the
// slot is none or stale and the ray must be cast (fn_bTestCameraRay). Inline:
// the fight frame asks a dozen slots, nearly all of them answered here.
inline bool Cam_b_RayCacheAnswer(char* v, int32_t slot, int32_t* out)
{
    if (slot < 0 || slot >= static_cast<int32_t>(CameraVar("mi_RayCacheHit").ul_Elements))
        return false;
    const uint32_t i = static_cast<uint32_t>(slot);
    float& frames = CAM_FLOAT(v, "mf_RayCacheFrames", i);
    if (AI_TIMEGetTime() >= CAM_FLOAT(v, "mf_RayCacheTime", i) + CAM_FLOAT(v, "mf_RayCacheInterval", i) &&
        frames > CAM_FLOAT(v, "mf_RayCacheMinFrames", i))
        return false;
    frames += 1.0f;
    *out = CAM_INT(v, "mi_RayCacheHit", i);
    return true;
}

// fn_fGetCameraFrameTime for the camera's own routines, which run on the
// camera already: the object frame time over the global factor, 0 while the
// clock is stopped. Inline: the fight frame asks twice.
inline float Cam_f_OwnFrameTime()
{
    const float factor = AI_TIMEGetGlobalFactor();
    return factor <= 0.0f ? 0.0f : AI_TIMEGetObjectFrameTime() / factor;
}

// Another object's (a zone's, a path's) int, float or object variable at the
// byte offset, actor codes resolved; 0 without a buffer, or when the word
// lies past it (level data may hand the camera an object of a smaller model).
// Inline: every camera frame reads a handful of zone flags.
inline const char* Cam_pc_VarAt(OBJ_tdst_GameObject* zone, uint32_t offset)
{
    AI_tdst_Instance* instance = AI_ActorCodeToInstance(zone);
    const char* vars = SCR_pc_Vars(instance);
    if (!vars)
        return nullptr;
    const AI_tdst_Model* model = instance->pst_Model.Get();
    const AI_tdst_Vars* layout = model ? model->pst_Vars.Get() : nullptr;
    return layout && uint64_t(offset) + 4u <= layout->ul_BufferSize ? vars + offset : nullptr;
}
inline int32_t Cam_i_VarAt(OBJ_tdst_GameObject* zone, uint32_t offset)
{
    int32_t value = 0;
    if (const char* p = Cam_pc_VarAt(zone, offset))
        std::memcpy(&value, p, sizeof value);
    return value;
}
inline float Cam_f_VarAt(OBJ_tdst_GameObject* zone, uint32_t offset)
{
    float value = 0.0f;
    if (const char* p = Cam_pc_VarAt(zone, offset))
        std::memcpy(&value, p, sizeof value);
    return value;
}
OBJ_tdst_GameObject* Cam_pst_VarAt(OBJ_tdst_GameObject* zone, uint32_t offset);

// Whether two references stand for the same object once actor codes are
// resolved (none equals none).
bool Cam_b_Same(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);

// The objects the camera routines resolve by level key (the camera, the
// CAM_Manager, the game state, the Combat_Manager and the VCR_Manager); null
// when the loaded worlds lack them.
OBJ_tdst_GameObject* Cam_pst_Camera();
OBJ_tdst_GameObject* Cam_pst_Manager();
OBJ_tdst_GameObject* Cam_pst_GameState();
OBJ_tdst_GameObject* Cam_pst_CombatManager();
OBJ_tdst_GameObject* Cam_pst_VcrManager();

// A stick of the Global object's arrays (mv_MoveSticks, mv_CameraSticks)
// for the pad; centred without the Global.
MATH_tdst_Vector Cam_st_PadStick(const SCR_tdst_Var& sticks, int32_t pad);
// The pad's camera and move sticks together, the Global found once.
void Cam_PadSticks(int32_t pad, MATH_tdst_Vector* camera, MATH_tdst_Vector* move);

// Bodies of procedures the camera's own frames call on the camera while it
// runs (no context switch needed), camera being the camera's object and v
// its variables buffer: the point followed for the object
// (fn_GetTargetPoint), the height shift of the fight trajectory
// (fnf_ComputeZShift of kind 1), the trajectory's value for the point
// (fnf_GetTrajectoryValue), the start of a placement blend
// (fn_StartPositionBlend), whether every target is on screen, flagging
// those that are not (fn_bTargetsOnScreen), whether the walls allow the
// wanted direction (fn_bDirectionAllowed), the turn out of a forbidden one
// (fni_GetEscapeTurn), the contact bits (fni_GetCameraContacts), one step
// of the placement blend, true once arrived (fn_StepPlacementBlend), and
// the field of view's step to the zone's (fn_UpdateZoneFocal); dt is the
// camera's frame time, which the caller has at hand.
MATH_tdst_Vector Cam_st_TargetPoint(char* v, OBJ_tdst_GameObject* object);
float Cam_f_FightZShift(char* v);
float Cam_f_TrajectoryValue(OBJ_tdst_GameObject* camera, char* v, const MATH_tdst_Vector& point);
void Cam_StartPositionBlend(OBJ_tdst_GameObject* camera, char* v, float rate);
bool Cam_b_TargetsOnScreen(char* v);
bool Cam_b_DirectionAllowed(char* v);
int32_t Cam_i_EscapeTurn(OBJ_tdst_GameObject* camera, char* v);
int32_t Cam_i_Contacts(OBJ_tdst_GameObject* camera);
bool Cam_b_StepPlacementBlend(OBJ_tdst_GameObject* camera, char* v, float dt);
void Cam_UpdateZoneFocal(char* v, float dt);
// fn_bUpdateCameraInsert over the frame time dt the caller has at hand.
void Cam_UpdateInsert(OBJ_tdst_GameObject* camera, char* v, float dt, int32_t* ended);
// The cast of fn_bTestCameraRay kept in the slot, for the camera's own
// routines: whether it hit.
bool Cam_b_CastAndKeep(OBJ_tdst_GameObject* camera, char* v, int32_t slot, const MATH_tdst_Vector& origin,
                       const MATH_tdst_Vector& vector, int32_t flags);
// fn_bTestCameraRay with the flag word for the camera's own routines:
// whether it hit. Inline: the fight frame asks a dozen slots, nearly all of
// them answered from the cache.
inline bool Cam_b_TestRay(OBJ_tdst_GameObject* camera, char* v, int32_t slot, const MATH_tdst_Vector& origin,
                          const MATH_tdst_Vector& vector, int32_t flags)
{
    int32_t hit = 0;
    return Cam_b_RayCacheAnswer(v, slot, &hit) ? hit != 0 : Cam_b_CastAndKeep(camera, v, slot, origin, vector, flags);
}
// The bodies of fn_ProbeWallsAroundHero and fn_AdjustOrbit for the camera's
// own routines; targetPoint, when not null, is the point Cam_st_TargetPoint
// gives for mg_Target, found by the caller this frame.
void Cam_ProbeWalls(OBJ_tdst_GameObject* camera, char* v);
void Cam_AdjustOrbit(OBJ_tdst_GameObject* camera, char* v, const MATH_tdst_Vector* targetPoint);

// Detaches the object from its father when it has one.
void Cam_DetachFromFather(OBJ_tdst_GameObject* object);
