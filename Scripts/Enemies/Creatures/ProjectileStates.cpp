// The thrown projectile's set-up, its impacts, its expiry and its small
// procedures: parts and emitters shown with it, the curve point, the value
// the combat manager asks.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AItime.h"
#include "CameraProcs.h"
#include "CameraVars.h"
#include "CreatureProcs.h"
#include "SCRresolve.h"
#include "SornManKeys.h"
#include "SornFlyerPrivate.h"
#include "SornManPrivate.h"
#include "AIcontext.h"
#include "SCRresolve.h"
#include "ThrownProjectileVars.h"

namespace
{
// The three macros read the variable block through a local named v, so they only work where one is
// in scope. They give a reference that can be assigned to, and the optional index picks an array
// entry, as in PR_INT("mi_PartBones", i).
#define PR_INT(name, ...) SM_Ref<int32_t>(v, Projectile_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define PR_FLOAT(name, ...) SM_Ref<float>(v, Projectile_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define PR_OBJ(name, ...) SM_Ref<Ptr32<OBJ_tdst_GameObject>>(v, Projectile_Var(name) __VA_OPT__(, ) __VA_ARGS__)

constexpr uint32_t DefaultImpactGenerator = 0x3300014f;
constexpr int32_t TrailModifiers = 9;
constexpr int32_t GeneratorOff = 0x40000;
constexpr int32_t StatusHiddenBits = 0x8000000 | 0x10000000;

// The element is born at the centre of zone 0 and turned with the projectile. Its y axis is the
// reversed sight: a sight of (0, 1, 0) gives (0, -1, 0). The projectile's own generator comes
// first, then the default key; with neither, no element is added.
void ImpactElement(OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* g = AI_ActorCodeToObject(PR_OBJ("mo_ImpactGenerator"));
    if (!g)
        g = SCR_pst_ObjectOfKey(DefaultImpactGenerator);
    if (!g)
        return;
    MATH_tdst_Vector at = {0, 0, 0}, x = {0, 0, 0}, s = {0, 0, 0}, z = {0, 0, 0};
    AI_COLGetZoneWorldCenter(self, 0, &at);
    AI_OBJGetHorizontal(self, &x);
    AI_OBJGetSight(self, &s);
    AI_OBJGetUp(self, &z);
    MATH_tdst_Vector y = SM_st_Scale(s, -1.0f);
    AI_OBJGeneratorAddElement(g, &at, &x, &y, &z, nullptr);
}

// A key of 0 means no sound. The first sound plays in group 2, the second in the group set in
// mi_Sound2Group.
void ImpactSounds(OBJ_tdst_GameObject* self, char* v)
{
    if (PR_INT("mk_ImpactSound"))
        AI_SNDPlay(self, 2, PR_INT("mk_ImpactSound"));
    if (PR_INT("mk_ImpactSound2"))
        AI_SNDPlay(self, PR_INT("mi_Sound2Group"), PR_INT("mk_ImpactSound2"));
}

void TrailsOff(OBJ_tdst_GameObject* self, char* v)
{
    if (!PR_INT("mb_Trails"))
        return;
    AI_MDFEnableByType(self, TrailModifiers, -1, 1);
    AI_MDFEnableTrails(self, 0, 0);
}

// Common to both impacts. With shake the parts are hidden and the camera may shake; without it the
// parts stay visible. Emitters, trails, sounds and the impact time are handled in either case.
int32_t Impact(bool shake)
{
    FL_STATE();
    ImpactElement(self, v);
    if (shake)
        fn_ShowProjectileParts(self, 0);
    fn_SetProjectileEmitters(self, 0);
    if (shake && PR_INT("mb_CameraShake"))
        fn_StartCameraShake(SCR_pst_ObjectOfKey(Camera_C_Object), 0.5f, 0.2f, 0.4f, 0, 0.0f, 0.0f);
    if (shake)
    {
        ImpactSounds(self, v);
        TrailsOff(self, v);
        PR_FLOAT("mf_ImpactTime") = SM_f_Now();
    }
    else
    {
        TrailsOff(self, v);
        PR_FLOAT("mf_ImpactTime") = SM_f_Now();
        ImpactSounds(self, v);
    }
    // Expire counts from mf_ImpactTime, so both branches above store the time before the track
    // changes.
    AI_AITrackCurChange(AI_pst_FunctionOfKey(SornMan_C_Key_st_Projectile_Expire));
    return AI_C_Code_CompiledEnd;
}
} // namespace

int32_t st_Projectile_Init()
{
    FL_STATE();
    AI_MSGAddMessageBox(self);
    AI_DYNActivate(self);
    AI_AISetExecOrder(self, 128);
    AI_COLSetZoneValue(self, 3, 16);
    // The status bits of the projectile and its bone 1 are changed together; without that bone the
    // projectile keeps its own as they are.
    if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(self, 1))
    {
        AI_OBJSetStatusFlags(bone, 0, StatusHiddenBits);
        AI_OBJSetStatusFlags(self, 0, StatusHiddenBits);
    }
    if (PR_INT("mb_Trails"))
        AI_MDFEnableTrails(self, 0, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t st_Projectile_Detach()
{
    if (OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject)
        AI_OBJDetachFromFather(self);
    return AI_C_Code_CompiledEnd;
}

int32_t st_Projectile_Impact()
{
    return Impact(false);
}

int32_t st_Projectile_ImpactShake()
{
    return Impact(true);
}

// Waits on the track until the projectile is marked launched and 15 s have passed since the
// impact: a hit at 100 s destroys it at about 115 s. One whose mb_Launched is not 1 stays. Nothing
// may use self after the destroy call.
int32_t st_Projectile_Expire()
{
    FL_STATE();
    if (PR_INT("mb_Launched") != 1 || !AI_TIMEIsElapsed(PR_FLOAT("mf_ImpactTime"), 15.0f))
        return AI_C_Code_CompiledEnd;
    return AI_OBJDestroy(self);
}

// Quadratic Bezier as a polynomial in t: p0 + 2t(p1 - p0) + t²(p0 - 2p1 + p2). With x values 0, 4,
// 2 and t = 0.5 this is 0 + 4 - 1.5 = 2.5. t = 0 gives p0 and t = 1 gives p2; t is not clamped, so
// values outside that range run past the ends.
void fn_GetBezierPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out, const MATH_tdst_Vector* p0,
                       const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2, float t)
{
    const MATH_tdst_Vector a = SM_st_Scale(SM_st_Sub(*p1, *p0), 2.0f * t);
    const MATH_tdst_Vector b = SM_st_Scale(SM_st_Add(SM_st_Sub(*p0, SM_st_Scale(*p1, 2.0f)), *p2), t * t);
    *out = SM_st_Add(SM_st_Add(*p0, a), b);
}

void fn_ShowProjectileParts(OBJ_tdst_GameObject* projectile, int32_t show)
{
    SCR_tdst_ProcGuard guard(projectile);
    char* v = guard.Vars();
    if (!v)
        return;
    bool any = false;
    for (uint32_t i = 0; i < 2; i++)
    {
        const int32_t id = PR_INT("mi_PartBones", i);
        if (!id)
            continue;
        // Set before the bone is looked up: a projectile that names parts is not hidden as a
        // whole, even when none of those bones is found.
        any = true;
        if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(guard.pst_Object, id))
            AI_OBJSetHidden(bone, show ? 0 : 1);
    }
    if (!any)
        AI_OBJSetHidden(guard.pst_Object, show ? 0 : 1);
}

// Unlike the parts, there is no fallback to the whole object: with no positive bone id nothing is
// switched. The off bit is set to stop a generator and cleared to let it run.
void fn_SetProjectileEmitters(OBJ_tdst_GameObject* projectile, int32_t on)
{
    SCR_tdst_ProcGuard guard(projectile);
    char* v = guard.Vars();
    if (!v)
        return;
    // Asked as the recorder would be; the emitters switch either way.
    (void)AI_VCRIsRewinding();
    for (uint32_t i = 0; i < 2; i++)
    {
        const int32_t id = PR_INT("mi_EmitterBones", i);
        if (id <= 0)
            continue;
        if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(guard.pst_Object, id))
            AI_OBJGeneratorSetFlags(bone, on ? 0 : GeneratorOff, on ? GeneratorOff : 0);
    }
}

// out must be valid, as it is cleared before anything else; the caller gets null when the
// projectile has no variable block.
void fn_GetProjectileValue(OBJ_tdst_GameObject* projectile, OBJ_tdst_GameObject** out)
{
    *out = nullptr;
    SCR_tdst_ProcGuard guard(projectile);
    char* v = guard.Vars();
    if (v)
        *out = PR_OBJ("mo_Thrower");
}
