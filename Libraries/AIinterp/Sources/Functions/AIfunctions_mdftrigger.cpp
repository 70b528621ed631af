// Triggered-effect and instancer built-ins: the scripted effects of an
// object told apart by a key, and the placements of its instancer.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_mdf.h"

#include "MDFinstancer.h"
#include "MDFmodifier.h"
#include "MDFtriggered.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"

namespace
{
// The first effect with the key; without one the last effect met.
MDF_tdst_TriggeredEffect* Effect(const OBJ_tdst_GameObject* o, int32_t key)
{
    MDF_tdst_TriggeredEffect* found = nullptr;
    for (MDF_tdst_Modifier* m = o && o->pst_Extended ? o->pst_Extended->pst_Modifiers.Get() : nullptr; m;
         m = m->pst_Next)
        if (m->pst_Type && m->pst_Type->ul_Type == 28 && m->p_Data)
        {
            found = static_cast<MDF_tdst_TriggeredEffect*>(m->p_Data);
            if (found->ul_Key == static_cast<uint32_t>(key))
                break;
        }
    return found;
}

// The mode-0 block of the effect when the call is not locked.
MDF_tdst_EffectDissolve* Dissolve(const OBJ_tdst_GameObject* o, int32_t key, int32_t locked)
{
    MDF_tdst_TriggeredEffect* e = locked ? nullptr : Effect(o, key);
    return e && e->ul_Mode == 0 ? &e->st_Dissolve : nullptr;
}

void MakePlacementMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Vector* position, const MATH_tdst_Vector* axis1,
                         const MATH_tdst_Vector* axis2, const MATH_tdst_Vector* axis3)
{
    const MATH_tdst_Vector unit = {1.0f, 1.0f, 1.0f};
    MATH_MakeMatrix(m, axis1, axis2, axis3, position, &unit, 6);
}

int32_t AI_MDFInstancerGetEnabled(OBJ_tdst_GameObject* o, int32_t placement)
{
    return static_cast<int32_t>(MDF_Instancer_GetPlacementEnabled(MDF_FindInstancer(o), placement));
}
} // namespace

void AI_MDFTextureDissolveSetValue(OBJ_tdst_GameObject* o, int32_t key, int32_t parameter, float value)
{
    if (parameter >= 0)
        MDF_TriggeredEffect_SetValue(Effect(o, key), static_cast<uint32_t>(parameter), value);
}

void AI_MDFTextureDissolveSetIntParam(OBJ_tdst_GameObject* o, int32_t key, int32_t locked, int32_t value)
{
    if (MDF_tdst_EffectDissolve* d = Dissolve(o, key, locked))
        d->ul_Layer = static_cast<uint32_t>(value);
}

int32_t AI_MDFTextureDissolveSetFlag(OBJ_tdst_GameObject* o, int32_t key, int32_t flag, int32_t on)
{
    static const uint32_t c_Bits[3] = {0x02, 0x08, 0x01};
    if (flag < 0 || flag > 2)
        return flag - 2;
    MDF_tdst_TriggeredEffect* e = Effect(o, key);
    if (!e)
        return 0;
    const uint32_t before = e->st_Dissolve.ul_Options;
    MDF_TriggeredEffect_SetOption(e, c_Bits[flag], (on & 1) != 0);
    return static_cast<int32_t>((before ^ e->st_Dissolve.ul_Options) & c_Bits[flag]);
}

int32_t AI_MDFTextureDissolveTrigger(OBJ_tdst_GameObject* o, int32_t key, int32_t kind)
{
    MDF_tdst_TriggeredEffect* e = Effect(o, key);
    if (!e)
        return 0;
    switch (e->ul_Mode)
    {
    case 0:
        MDF_TriggeredEffect_Trigger(e, static_cast<uint32_t>(kind));
        return kind;
    case 1:
        MDF_TriggeredEffect_Trigger(e, static_cast<uint32_t>(kind));
        return 0;
    default:
        return static_cast<int32_t>(e->ul_Mode) - 1;
    }
}

void AI_MDFTextureDissolveSetObject(OBJ_tdst_GameObject* o, int32_t key, int32_t locked, OBJ_tdst_GameObject* linked)
{
    if (MDF_tdst_EffectDissolve* d = Dissolve(o, key, locked))
        d->pst_Target = linked;
}

float AI_MDFTextureDissolveGetValue(OBJ_tdst_GameObject* o, int32_t key, int32_t parameter)
{
    return parameter >= 0 ? MDF_TriggeredEffect_GetValue(Effect(o, key), static_cast<uint32_t>(parameter)) : 0.0f;
}

void AI_MDFTextureDissolveSetTransform(OBJ_tdst_GameObject* o, int32_t key, int32_t locked, MATH_tdst_Vector* position,
                                       MATH_tdst_Vector* axis1, MATH_tdst_Vector* axis2, MATH_tdst_Vector* axis3)
{
    if (MDF_tdst_EffectDissolve* d = Dissolve(o, key, locked))
        MakePlacementMatrix(&d->st_Transform, position, axis1, axis2, axis3);
}

void AI_MDFInstancerSetCount(OBJ_tdst_GameObject* o, int32_t count)
{
    if (MDF_tdst_Modifier* m = MDF_FindInstancer(o))
        MDF_Instancer_SetCount(m, count);
}

void AI_MDFInstancerSetPlacement(OBJ_tdst_GameObject* o, int32_t placement, MATH_tdst_Vector* position,
                                 MATH_tdst_Vector* axis1, MATH_tdst_Vector* axis2, MATH_tdst_Vector* axis3)
{
    if (MDF_tdst_Modifier* m = MDF_FindInstancer(o))
        MDF_Instancer_SetPlacement(m, placement, position, axis1, axis2, axis3);
}

void AI_MDFInstancerSetSubObject(OBJ_tdst_GameObject* o, int32_t placement, int32_t subObject)
{
    if (MDF_tdst_Modifier* m = MDF_FindInstancer(o))
        MDF_Instancer_SetPlacementObject(m, placement, subObject);
}

void AI_MDFInstancerSetEnabled(OBJ_tdst_GameObject* o, int32_t placement, int32_t enabled)
{
    if (MDF_tdst_Modifier* m = MDF_FindInstancer(o))
        MDF_Instancer_SetPlacementEnabled(m, placement, static_cast<uint32_t>(enabled));
}

int32_t AI_MDFInstancerGetSubObject(OBJ_tdst_GameObject* o, int32_t placement)
{
    return static_cast<int32_t>(MDF_Instancer_GetPlacementObject(MDF_FindInstancer(o), placement));
}

OBJ_tdst_GameObject* AI_MDFInstancerGetObject(OBJ_tdst_GameObject* o, int32_t subObject)
{
    return MDF_Instancer_GetSubObject(MDF_FindInstancer(o), subObject);
}

AI_FUNCTIONS_MDFTRIGGER(AI_DEFINE_EVALUATOR, AI_NO_ROW)
