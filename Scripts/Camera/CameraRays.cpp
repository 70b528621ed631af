// The camera's ray tests: the filtered cast through the world's collision,
// the 20-slot result cache in front of it, segment tests and the probe of
// the four walls around the hero.
#include "AIfunctions_col.h"
#include "AItime.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"

#include <cmath>

namespace
{
// Flag word of a camera ray.
enum : int32_t
{
    Ray_SkipSoftCobs = 0x01,   // ignore objects whose first collision object is soft
    Ray_SkipTarget = 0x02,     // ignore the main target
    Ray_SkipSoftPass = 0x04,   // drop second-pass hits on see-through materials
    Ray_SkipTargets = 0x08,    // ignore the framed targets
    Ray_NoFirstPass = 0x10,    // only the second pass
    Ray_SkipCameraOnly = 0x20, // drop hits on camera-only materials
    Ray_KeepOwnZones = 0x40,   // cast with the camera's zone flag 0x400 cleared
};
// Material flags the cast reads.
enum : int32_t
{
    Mat_SeeThrough = 0x20,
    Mat_CameraOnly = 0x0e,
    Mat_CameraBlock = 0x400,
};
constexpr int32_t SoftCob = 0x02;
constexpr int32_t OwnZoneFlag = 0x400;
constexpr int32_t LastHitMaterial = 0xFFFF;
constexpr int32_t CollisionPass = 1;
constexpr int32_t CameraPass = 2;
constexpr int32_t RayCacheSlots = static_cast<int32_t>(CameraVar("mi_RayCacheHit").ul_Elements);
constexpr float ZeroRay = 0.0001f;
constexpr float WallProbeLift = 2.0f;
constexpr float WallProbeReach = 8.0f;
constexpr int32_t ProbeFlags = 0x6f;

int32_t MaterialFlags(OBJ_tdst_GameObject* camera)
{
    return AI_COLGetReportMaterialFlags(camera, LastHitMaterial);
}

bool SoftFirstCob(OBJ_tdst_GameObject* hit)
{
    return (AI_COLGetFirstCobFlags(AI_ActorCodeToObject(hit)) & SoftCob) != 0;
}

bool IsFramedTarget(char* v, OBJ_tdst_GameObject* hit)
{
    for (uint32_t i = 0; i < CameraVar("mg_Targets").ul_Elements; i++)
        if (OBJ_tdst_GameObject* t = CAM_OBJ(v, "mg_Targets", i).Get(); t && Cam_b_Same(t, hit))
            return true;
    return false;
}

// One pass of the cast; the camera's own zones are kept out of it when asked.
OBJ_tdst_GameObject* CastPass(OBJ_tdst_GameObject* camera, MATH_tdst_Vector origin, MATH_tdst_Vector ray, int32_t a,
                              int32_t b, int32_t c, int32_t flags, int32_t pass)
{
    const bool hideZone = (flags & Ray_KeepOwnZones) && (AI_COLGetZoneFlags(camera) & OwnZoneFlag);
    if (hideZone)
        AI_COLChangeZoneFlags(camera, 0, OwnZoneFlag);
    OBJ_tdst_GameObject* hit = AI_COLRayCastVector(camera, &origin, &ray, a, b, c, pass);
    if (hideZone)
        AI_COLChangeZoneFlags(camera, OwnZoneFlag, 0);
    return hit;
}

bool KeepFirstPass(char* v, OBJ_tdst_GameObject* hit, int32_t material, int32_t flags)
{
    if (material & Mat_CameraBlock)
        return false;
    if ((flags & Ray_SkipSoftCobs) && SoftFirstCob(hit))
        return false;
    if ((flags & Ray_SkipTarget) && Cam_b_Same(hit, CAM_OBJ(v, "mg_Target").Get()))
        return false;
    if ((flags & Ray_SkipTargets) && IsFramedTarget(v, hit))
        return false;
    return !((flags & Ray_SkipCameraOnly) && (material & Mat_CameraOnly));
}

bool KeepSecondPass(char* v, OBJ_tdst_GameObject* hit, int32_t material, int32_t flags)
{
    if (material & Mat_SeeThrough)
        return !((flags & Ray_SkipSoftPass) ||
                 ((flags & Ray_SkipTarget) && Cam_b_Same(hit, CAM_OBJ(v, "mg_Target").Get())) ||
                 ((flags & Ray_SkipSoftCobs) && SoftFirstCob(hit)));
    if (material & Mat_CameraOnly)
        return !(flags & Ray_SkipCameraOnly);
    return (material & Mat_CameraBlock) && !(flags & Ray_KeepOwnZones);
}

// Sets the last-hit variables from a cast's result; the material flags are
// those of the world's last ray hit.
void RecordHit(OBJ_tdst_GameObject* camera, char* v, OBJ_tdst_GameObject* hit)
{
    CAM_INT(v, "mi_RayHitCobFlags") = hit ? AI_COLGetFirstCobFlags(AI_ActorCodeToObject(hit)) : 0;
    CAM_INT(v, "mi_RayHitMaterialFlags") = hit ? MaterialFlags(camera) : 0;
    CAM_OBJ(v, "mg_RayHitObject") = hit;
}
} // namespace

namespace
{
// The filtered cast for the camera self with its variables v, in the
// camera's own context: the hit kept, or none.
OBJ_tdst_GameObject* CastRay(OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* origin,
                             const MATH_tdst_Vector* vector, int32_t a, int32_t b, int32_t c, int32_t flags)
{
    if (std::fabs(vector->x) <= ZeroRay && std::fabs(vector->y) <= ZeroRay && std::fabs(vector->z) <= ZeroRay)
        return nullptr;
    if (!(flags & Ray_NoFirstPass))
    {
        OBJ_tdst_GameObject* hit = CastPass(self, *origin, *vector, a, b, c, flags, CollisionPass);
        if (hit && KeepFirstPass(v, hit, MaterialFlags(self), flags))
            return hit;
    }
    const int32_t allSkips = Ray_SkipTarget | Ray_SkipSoftPass | Ray_SkipTargets;
    if ((flags & allSkips) == allSkips)
        return nullptr;
    OBJ_tdst_GameObject* hit = CastPass(self, *origin, *vector, a, b, c, flags, CameraPass);
    return hit && KeepSecondPass(v, hit, MaterialFlags(self), flags) ? hit : nullptr;
}
} // namespace

void fn_CastCameraRay(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out, const MATH_tdst_Vector* origin,
                      const MATH_tdst_Vector* vector, int32_t a, int32_t b, int32_t c, int32_t flags)
{
    *out = nullptr;
    SCR_tdst_ProcGuard g(camera);
    if (g)
        *out = CastRay(g.pst_Object, g.Vars(), origin, vector, a, b, c, flags);
}

namespace
{
// Casts the ray and keeps what it met in the last-hit variables and, for a
// cache slot, in the slot; *out tells whether it hit. The camera's context
// is already set by the caller.
void CastAndKeep(OBJ_tdst_GameObject* self, char* v, int32_t* out, int32_t slot, const MATH_tdst_Vector* origin,
                 const MATH_tdst_Vector* vector, int32_t a, int32_t b, int32_t c, int32_t flags)
{
    OBJ_tdst_GameObject* hit = CastRay(self, v, origin, vector, a, b, c, flags);
    RecordHit(self, v, hit);
    *out = hit ? 1 : 0;
    if (slot < 0 || slot >= RayCacheSlots)
        return;
    const uint32_t i = static_cast<uint32_t>(slot);
    CAM_INT(v, "mi_RayCacheCobFlags", i) = CAM_INT(v, "mi_RayHitCobFlags");
    CAM_INT(v, "mi_RayCacheMaterialFlags", i) = CAM_INT(v, "mi_RayHitMaterialFlags");
    CAM_INT(v, "mi_RayCacheHit", i) = *out;
    CAM_FLOAT(v, "mf_RayCacheTime", i) = AI_TIMEGetTime();
    CAM_FLOAT(v, "mf_RayCacheFrames", i) = 0.0f;
}
} // namespace

void fn_bTestCameraRay(OBJ_tdst_GameObject* camera, int32_t* out, int32_t slot, const MATH_tdst_Vector* origin,
                       const MATH_tdst_Vector* vector, int32_t a, int32_t b, int32_t c, int32_t flags)
{
    *out = 0;
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(camera));
    if (!v)
        return;
    // A cached answer reads only the camera's variables: no context switch.
    if (Cam_b_RayCacheAnswer(v, slot, out))
        return;
    SCR_tdst_ProcGuard g(camera);
    CastAndKeep(g.pst_Object, v, out, slot, origin, vector, a, b, c, flags);
}

bool Cam_b_CastAndKeep(OBJ_tdst_GameObject* camera, char* v, int32_t slot, const MATH_tdst_Vector& origin,
                       const MATH_tdst_Vector& vector, int32_t flags)
{
    int32_t hit = 0;
    CastAndKeep(camera, v, &hit, slot, &origin, &vector, -1, 0, 0, flags);
    return hit != 0;
}

void fn_bTestCameraSegment(OBJ_tdst_GameObject* camera, int32_t* out, int32_t slot, const MATH_tdst_Vector* from,
                           const MATH_tdst_Vector* to)
{
    const MATH_tdst_Vector ray{to->x - from->x, to->y - from->y, to->z - from->z};
    fn_bTestCameraRay(camera, out, slot, from, &ray, -1, 0, 0, ProbeFlags);
}

void Cam_ProbeWalls(OBJ_tdst_GameObject* camera, char* v)
{
    const SCR_tdst_Var* flags[] = {&CameraVar("mb_WallPosX"), &CameraVar("mb_WallNegY"), &CameraVar("mb_WallNegX"),
                                   &CameraVar("mb_WallPosY")};
    for (const SCR_tdst_Var* flag : flags)
        Cam_Ref<int32_t>(v, *flag) = 0;
    MATH_tdst_Vector origin = CAM_VEC(v, "mv_HeroPos");
    origin.z += WallProbeLift;
    const float d = CAM_FLOAT(v, "mf_MinDistance") + WallProbeReach;
    struct Probe
    {
        int32_t slot;
        MATH_tdst_Vector ray;
    };
    const Probe probes[] = {{3, {d, 0, 0}}, {2, {0, -d, 0}}, {4, {-d, 0, 0}}, {1, {0, d, 0}}};
    for (size_t k = 0; k < std::size(probes); k++)
        if (Cam_b_TestRay(camera, v, probes[k].slot, origin, probes[k].ray, ProbeFlags))
            Cam_Ref<int32_t>(v, *flags[k]) = 1;
}

void fn_ProbeWallsAroundHero(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (g)
        Cam_ProbeWalls(g.pst_Object, g.Vars());
}

void fn_iGetRayCacheMaterialFlags(OBJ_tdst_GameObject* camera, int32_t* out, int32_t slot)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    *out = slot >= 0 && slot < RayCacheSlots ? CAM_INT(v, "mi_RayCacheMaterialFlags", static_cast<uint32_t>(slot))
                                             : CAM_INT(v, "mi_RayHitMaterialFlags");
}
