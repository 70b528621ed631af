// What the bird and bat routines share: the level objects they cache, the
// hero's variables they read, rays, banking and the dissolve of a carried
// object.
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AIobject.h"
#include "AItime.h"
#include "CreaturesBirdsPrivate.h"
#include "HeroVars.h"
#include "SCRresolve.h"

namespace
{
// Gives the bird and bat routines one cached table of level objects and thin helpers built on it.
// A lookup goes through BRD_pst_Ref, which refills the table after a world load, and the hero
// readers then fetch variables from the hero object it returns. The motion helpers only compute
// values, apart from the drop onto the ground, which moves the object; the caller applies the
// rest.
SCR_tdst_ObjectRef g_BirdRefs[BRD_C_RefCount] = {
    {Birds_C_HeroKey},          {Birds_C_CombatManagerKey}, {Birds_C_ActorManagerKey},
    {Birds_C_RewindManagerKey}, {Birds_C_CameraManagerKey}, {Birds_C_FlockTemplateKey},
    {Birds_C_KillEffectA},      {Birds_C_KillEffectB},      {Birds_C_KillEffectC},
};
} // namespace

// Resolves the whole table on the first call after a world load and serves it from memory until
// the load counter changes. Starting at ~0u makes the very first call resolve too. An entry may be
// null, so callers must cope with that.
OBJ_tdst_GameObject* BRD_pst_Ref(BRD_tde_Ref ref)
{
    static uint32_t resolvedAt = ~0u;
    if (resolvedAt != AI_gul_WorldLoadCounter)
    {
        for (SCR_tdst_ObjectRef& r : g_BirdRefs)
            r.pst_Object = SCR_pst_ObjectOfKey(r.ul_Key);
        resolvedAt = AI_gul_WorldLoadCounter;
    }
    return g_BirdRefs[ref].pst_Object;
}

bool BRD_b_HasModel(OBJ_tdst_GameObject* object, uint32_t modelKey)
{
    object = AI_ActorCodeToObject(object);
    AI_tdst_Model* model = SCR_pst_ModelOfKey(modelKey);
    return object && model && AI_AIHasModel(object, model);
}

char* BRD_pc_Vars(OBJ_tdst_GameObject* object)
{
    return SCR_pc_Vars(AI_ActorCodeToInstance(object));
}

// Gives 0 when the hero or its variables are missing, which a caller can't tell from a stored 0.
int32_t BRD_i_HeroInt(const SCR_tdst_Var& var)
{
    char* hero = BRD_pc_Vars(BRD_pst_Ref(BRD_C_RefHero));
    return hero ? *SCR_pVar<int32_t>(hero, var) : 0;
}

OBJ_tdst_GameObject* BRD_pst_HeroObject(const SCR_tdst_Var& var)
{
    char* hero = BRD_pc_Vars(BRD_pst_Ref(BRD_C_RefHero));
    return hero ? AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(hero, var)) : nullptr;
}

void BRD_Report(const char* text, OBJ_tdst_GameObject* about)
{
    EmptyRoutine("%s %p", text, static_cast<void*>(about));
}

float BRD_f_Now()
{
    return AI_TIMEGetTime();
}

float BRD_f_FrameTime()
{
    return AI_TIMEGetObjectFrameTime();
}

MATH_tdst_Vector BRD_st_Pos(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector p = {0, 0, 0};
    if ((object = AI_ActorCodeToObject(object)))
        AI_OBJGetPos(object, &p);
    return p;
}

MATH_tdst_Vector BRD_st_Sight(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector s = {0, 0, 0};
    if ((object = AI_ActorCodeToObject(object)))
        AI_OBJGetSight(object, &s);
    return s;
}

// The hit point is read back from the caster's latest ray, so it must be fetched before that
// object casts again. On a miss hit is left untouched.
bool BRD_b_Ray(OBJ_tdst_GameObject* caster, MATH_tdst_Vector from, MATH_tdst_Vector along, MATH_tdst_Vector* hit)
{
    if (!AI_COLRayCastVector(caster, &from, &along, -1, 0, 1, 1))
        return false;
    AI_COLGetRayHitPoint(caster, hit);
    return true;
}

// The ray starts above the object's position so that one already touching the ground still finds
// it. With no ground within length the object stays where it is.
void BRD_DropOnGround(OBJ_tdst_GameObject* object, float length)
{
    MATH_tdst_Vector hit{};
    if (BRD_b_Ray(object, BRD_Add(BRD_st_Pos(object), BRD_C_Up), {0, 0, -length}, &hit))
        AI_OBJSetPos(object, &hit);
}

// Turns the angle between this frame's and the last frame's velocity into a roll, limited to 45
// degrees either way, and eases toward it. With a gain of 20, a turn of 0.02 rad asks for 0.4,
// while 0.05 rad would ask for 1.0 and is cut to 0.785398. A zero previous velocity asks for level
// flight.
float BRD_f_Bank(float bank, const MATH_tdst_Vector& speed, const MATH_tdst_Vector& previous, float gain)
{
    float wanted = 0.0f;
    if (!BRD_b_IsZero(previous))
        wanted = BRD_Clamp(gain * AI_MATHVecAngleSigned(&speed, &previous, &BRD_C_Up), -0.785398f, 0.785398f);
    return AI_MATHLerp(bank, wanted, BRD_f_FrameTime() * 10.0f);
}

MATH_tdst_Vector BRD_st_BankedUp(const MATH_tdst_Vector& speed, float bank)
{
    MATH_tdst_Vector axis = speed, up{};
    AI_MATHVecRotateAxis(&BRD_C_Up, &axis, bank, &up);
    return up;
}

// Only the goal is flattened, so any tilt in from fades out over repeated calls. The result isn't
// normalised and can be zero, which callers check before using it as a sight.
MATH_tdst_Vector BRD_st_BlendSight(const MATH_tdst_Vector& from, MATH_tdst_Vector toward, float t)
{
    toward.z = 0.0f;
    MATH_tdst_Vector out{};
    AI_MATHVecLerp(&from, &toward, t, &out);
    return out;
}

// Picks a random direction around the centre and a distance between low and high; a zero direction
// leaves the centre itself. For a ceiling point the height comes from a ray 20 units up, and on
// failure p already holds the point at the centre's height, so use it only when the result is
// true.
bool BRD_b_GenerationPoint(OBJ_tdst_GameObject* caster, const MATH_tdst_Vector& centre, bool ceiling, float low,
                           float high, MATH_tdst_Vector* p)
{
    MATH_tdst_Vector d = {AI_MATHRandomFloat(-1.0f, 1.0f), AI_MATHRandomFloat(-1.0f, 1.0f), 0.0f};
    if (!BRD_b_IsZero(d))
        d = BRD_WithLength(d, AI_MATHRandomFloat(low, high));
    *p = BRD_Add(centre, d);
    if (!ceiling)
        return true;
    MATH_tdst_Vector hit{};
    if (!BRD_b_Ray(caster, *p, {0, 0, 20.0f}, &hit))
    {
        BRD_Report("FlockManager : No ceiling found when generating bats. Check if Sphere BV is within walls.", caster);
        return false;
    }
    p->z = hit.z;
    return true;
}

MATH_tdst_Vector BRD_st_SteerTo(const MATH_tdst_Vector& pos, const MATH_tdst_Vector& target,
                                const MATH_tdst_Vector& speed, float gain, float max, float brake, float min)
{
    const MATH_tdst_Vector d = BRD_Sub(target, pos);
    const float dist = BRD_Length(d);
    if (dist <= 0.0001f)
        return {0, 0, 0};
    // The pull toward the target is capped at 0.25 and scaled by frame time, with 60 frames a
    // second giving exactly the gain.
    const MATH_tdst_Vector steered = BRD_Add(speed, BRD_Scale(BRD_Capped(d, 0.25f), BRD_f_FrameTime() * 60.0f * gain));
    const float length = BRD_Length(steered);
    const float s = length < max ? length : max;
    // Inside the brake distance the speed limit shrinks with the distance: with max 8 and brake 4,
    // a target 2 away allows 4. This limit wins over min, so the last stretch may be slower than
    // min.
    const float braked = brake > 0.0f ? dist / brake * max : max;
    return BRD_WithLength(steered, s > braked ? braked : (s > min ? s : min));
}

void BRD_DissolveIntoPowerItem(OBJ_tdst_GameObject* carried)
{
    if (!(carried = AI_ActorCodeToObject(carried)))
        return;
    AI_MDFTextureDissolveTrigger(carried, 0, 0);
    AI_MDFTextureDissolveSetObject(carried, 0, 0, BRD_pst_HeroObject(BRD_HeroVar("mo_PowerItem")));
}

void BRD_Send(OBJ_tdst_GameObject* target, AI_tdst_MessageKind kind, OBJ_tdst_GameObject* sender,
              OBJ_tdst_GameObject* second, float value, int32_t param)
{
    MATH_tdst_Vector none{};
    AI_MSGSendFull(target, kind.i_Type, sender, second, &none, &none, value, 0.0f, kind.i_Id, param);
}
