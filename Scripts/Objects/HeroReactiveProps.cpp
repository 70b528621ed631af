// The weapon glow beacon and the body contact zone: props that react to
// the hero's weapon and to his body parts.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIinterp.h"
#include "AIfunctions_col.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIlog.h"
#include "AItime.h"
#include "HeroProcs.h"
#include "ObjectsKeys.h"
#include "ObjectsPrivate.h"
#include "Ptr32.h"
#include "PulseRequests.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SwingPole.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Runs two props as small state machines whose routines hand over to each other through
// AI_AITrackCurChange. The beacon waits until the hero is near with the weapon kind it wants, then
// sets the glow of a material layer by his distance until he leaves. The contact zone caches the
// hero's bones once, waits for him to come within its radius, then fires particle bursts at the
// bones inside its volume and may ask for a vibration pulse. Both keep their state in the object's
// script variables, and distances are compared squared throughout.
constexpr uint32_t HeroKey = 0xcc000431;
constexpr float BeaconRange2 = 100.0f;
constexpr float FullGlow2 = 4.0f;
// The order matters: BodyContactZone_Active leaves entries 1 and 2 out of the pulses by their
// position here, not by their id.
constexpr int32_t BoneIds[9] = {1, 10, 20, 22, 23, 11, 12, 13, 14};
constexpr float BurstGap = 0.2f;
// Byte offset in the hero's own variables of the float that BodyContactZone_Active stamps with the
// time.
constexpr uint32_t HeroContactTime = 20;

// Asks for the whole table at once, so a non-null result means that every variable of the beacon
// can be read without another size check.
char* BeaconVars(OBJ_tdst_GameObject* o)
{
    return IO_pc_ObjectVar(o, 0, SCR_ul_VarsEnd(GlowBeacon_Vars));
}
char* ContactVars(OBJ_tdst_GameObject* o)
{
    return IO_pc_ObjectVar(o, 0, SCR_ul_VarsEnd(BodyContact_Vars));
}

// The layer's 8-bit glow by the squared distance: full within 2, none at 10.
int32_t Glow(float d2)
{
    // The clamp keeps the result between 0 and 255 for any distance. The fade is linear in the
    // squared distance: 52 gives 1 - 48 / 96 = 0.5, and 127.5 is cut to 127.
    const float c = std::clamp(d2, FullGlow2, BeaconRange2);
    return static_cast<int32_t>(std::trunc((1.0f - (c - FullGlow2) / (BeaconRange2 - FullGlow2)) * 255.0f));
}

OBJ_tdst_GameObject* ContactObject(char* v, const SCR_tdst_Var& row, uint32_t i)
{
    return SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, row, i)->Get();
}
} // namespace

int32_t WeaponGlowBeacon_Init()
{
    // The material is cloned before Wait and Glow change its layer 1, so that the changes stay on
    // this object.
    if (AI_gpst_CurrentGameObject)
        AI_GROCloneMaterial(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t WeaponGlowBeacon_Wait()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = BeaconVars(self);
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (!self || !v || !hero || !AI_AIEvery11Frames(self) || !(AI_OBJGetSqrDist(self, hero) < BeaconRange2))
        return AI_C_Code_CompiledEnd;
    // The -1 stays in place if the call writes no kind.
    int32_t kind = -1;
    fn_iGetWeaponKind(hero, &kind);
    int32_t wanted;
    // The wanted weapon kind is the int at the very start of the beacon's variables.
    std::memcpy(&wanted, v, sizeof wanted);
    if (kind != wanted)
        return AI_C_Code_CompiledEnd;
    // The layer is switched on with a glow of 0, so nothing jumps into view before Glow sets the
    // first real value.
    AI_GROEnableMaterialLayer(self, 1, 0, 1);
    AI_GROSetLayerMode(self, 1, 0, 0);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Objects_C_Key_WeaponGlowBeacon_Glow));
    return AI_C_Code_CompiledEnd;
}

int32_t WeaponGlowBeacon_Glow()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (!self || !hero)
        return AI_C_Code_CompiledEnd;
    const float d2 = AI_OBJGetSqrDist(self, hero);
    AI_GROSetLayerMode(self, 1, 0, Glow(d2));
    // Wait enters below 100 and this leaves above 100, so a hero at exactly 100 changes nothing.
    // The glow has already been set to 0 here, so switching the layer off is not visible.
    if (d2 > BeaconRange2)
    {
        AI_GROEnableMaterialLayer(self, 1, 0, 0);
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Objects_C_Key_WeaponGlowBeacon_Wait));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t BodyContactZone_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ContactVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Squares the radius in place, because Wait and Active compare it with squared distances. This
    // must happen once per loaded value: a radius of 3 becomes 9, and a second run would make it
    // 81.
    float& radius = *SCR_pVar<float>(v, ContactVar("mf_Radius"));
    radius *= radius;
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(HeroKey);
    // Bones are looked up once and kept. Without a hero all nine entries become null, and Active
    // skips null bones.
    for (uint32_t i = 0; i < 9; i++)
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, ContactVar("mo_HeroBones"), i) =
            hero ? AI_ACTGetBone(hero, BoneIds[i]) : nullptr;
    // A missing generator is only reported, since Active passes over empty entries.
    for (uint32_t i = 0; i < 2; i++)
        if (!ContactObject(v, ContactVar("mo_BurstGenerators"), i))
            EmptyRoutine("BodyContactZone : burst generator %u is missing", i);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Objects_C_Key_BodyContactZone_Wait));
    return AI_C_Code_CompiledEnd;
}

int32_t BodyContactZone_Wait()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ContactVars(self);
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (!self || !v || !hero || !AI_AIEvery11Frames(self))
        return AI_C_Code_CompiledEnd;
    if (AI_OBJGetSqrDist(self, hero) < *SCR_pVar<float>(v, ContactVar("mf_Radius")))
    {
        *SCR_pVar<float>(v, ContactVar("mf_ContactStart")) = AI_TIMEGetTime();
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Objects_C_Key_BodyContactZone_Active));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t BodyContactZone_Active()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ContactVars(self);
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (!self || !v || !hero)
        return AI_C_Code_CompiledEnd;
    const float now = AI_TIMEGetTime();
    // The extra 1 on the squared radius stops flicker at the border: with a radius of 3 the zone
    // starts below 9 and ends above 10. There is no return here, so the bones are still handled in
    // this last run.
    if (AI_OBJGetSqrDist(self, hero) > *SCR_pVar<float>(v, ContactVar("mf_Radius")) + 1.0f)
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Objects_C_Key_BodyContactZone_Wait));
    bool touched = false;
    for (uint32_t i = 0; i < 9; i++)
    {
        OBJ_tdst_GameObject* bone = ContactObject(v, ContactVar("mo_HeroBones"), i);
        float& next = *SCR_pVar<float>(v, ContactVar("mf_BoneTimers"), i);
        // The timer is tested before the volume, so a bone that has just burst costs no collision
        // test.
        if (!bone || !AI_TIMEIsElapsed(next, BurstGap))
            continue;
        MATH_tdst_Vector at;
        AI_OBJGetPos(bone, &at);
        if (!AI_COLBVContainsPoint(self, &at))
            continue;
        // The stamp lies up to 0.05 s ahead, which makes the gap between two bursts of one bone
        // 0.2 to 0.25 s and keeps the bones from bursting in step.
        next = now + AI_MATHRandomFloat(0.0f, 0.05f);
        for (uint32_t g = 0; g < 2; g++)
            if (OBJ_tdst_GameObject* generator = ContactObject(v, ContactVar("mo_BurstGenerators"), g))
            {
                // Each generator gets its own copy of the point, whatever the call does with its
                // arguments. The axes are fixed and do not turn with the bone.
                MATH_tdst_Vector p = at, x = {1, 0, 0}, y = {0, 0, 1}, z = {0, 1, 0};
                AI_OBJGeneratorAddElement(generator, &p, &x, &y, &z, nullptr);
            }
        // The hands (ids 10 and 20) raise bursts but never pulses.
        touched = touched || (i != 1 && i != 2);
    }
    float& start = *SCR_pVar<float>(v, ContactVar("mf_ContactStart"));
    if (!touched)
    {
        start = now;
        return AI_C_Code_CompiledEnd;
    }
    const float t = now - start;
    const int32_t n = t < 2.0f ? 3 : (t < 5.0f ? 7 : 15);
    if (AI_MATHRandomInt(0, n) == 0)
        fn_AddVibrationRequest(SCR_pst_ObjectOfKey(LEV_C_PulseObjectKey), 1, 0.15f, 85.0f, 85.0f);
    // Null when the hero's buffer ends before byte 24; the stamp is then left out. It does not
    // depend on whether a pulse was drawn.
    if (char* heroTime = IO_pc_ObjectVar(hero, HeroContactTime, 4))
        std::memcpy(heroTime, &now, sizeof now);
    return AI_C_Code_CompiledEnd;
}
