// Light choice helpers, point colour and the fill light direction.
#include "LIGHTchoice.h"

#include <cmath>

#include "CLRops.h"
#include "DISdata.h"
#include "LGTstruct.h"
#include "LIGHTvertex.h"
#include "Math/MATHvector.h"
#include "OBJstruct.h"

namespace
{
constexpr float LIGHT_C_FillAzimuth = 3.1415927f;
constexpr float LIGHT_C_FillElevation = 0.3f;
} // namespace

// The group number is bits 24 to 28 of the flags, so 0 to 31, while the mask is only tested for
// groups 0 to 7. Flags 0x03000000 give group 3, which a mask of 0x08 excludes; a light of group 8
// or above passes whatever the mask.
bool LIGHT_Excluded(const LGT_tdst_Light* l, uint32_t mask)
{
    const uint32_t g = (l->ul_Flags >> 24) & 0x1Fu;
    return g < 8 && (mask & (1u << g));
}

// Null covers a null object, one without the lights flag or extended data, and a graphic object of
// another type, so callers can pass list entries unchecked and skip on null.
const LGT_tdst_Light* LIGHT_RecordOf(const OBJ_tdst_GameObject* o)
{
    if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) || !o->pst_Extended)
        return nullptr;
    const GOBJ_tdst_Object* g = o->pst_Extended->pst_Light;
    return g && GOBJ_ul_GetType(g) == GOBJ_C_Type_Light ? reinterpret_cast<const LGT_tdst_Light*>(g) : nullptr;
}

void LIGHT_PickStrongest(OBJ_tdst_GameObject* const* lights, const float* importances, uint32_t count,
                         OBJ_tdst_GameObject** lightsOut, float* importancesOut, uint32_t* countOut)
{
    // One mark per candidate, which is why count is cut to 32; entries past that are not
    // considered.
    bool taken[32] = {};
    if (count > 32)
        count = 32;
    *countOut = 0;
    for (uint32_t round = 0; round < LIGHT_C_MaxChosen; round++)
    {
        int32_t best = -1;
        // Starting below zero lets a light of importance 0 still be picked. Importances {10, 40,
        // 40, 5} give entries 1, 2 and 0.
        float bestValue = -1.0f;
        for (uint32_t i = 0; i < count; i++)
        {
            if (!taken[i] && importances[i] > bestValue)
            {
                best = static_cast<int32_t>(i);
                bestValue = importances[i];
            }
        }
        if (best < 0)
            return;
        taken[best] = true;
        lightsOut[*countOut] = lights[best];
        importancesOut[*countOut] = bestValue;
        (*countOut)++;
    }
}

uint32_t LIGHT_ColorAtPoint(const MATH_tdst_Vector* point, uint32_t colour, bool withDirectional, uint32_t mask)
{
    if (!DISP_gpst_Current)
        return colour;
    const DISP_tdst_LightList& list = DISP_gpst_Current->st_Lights;
    for (uint32_t i = 0; i < list.ul_Count; i++)
    {
        const auto* o = static_cast<const OBJ_tdst_GameObject*>(list.dpst_Lights[i].Get());
        const LGT_tdst_Light* l = LIGHT_RecordOf(o);
        if (!l || LIGHT_Excluded(l, mask))
            continue;
        const uint32_t kind = LGT_ul_Kind(l);
        const bool shadowed = (l->ul_Flags & LIGHT_C_Flag_InShadow) != 0;
        if (kind == LIGHT_C_Kind_Direct)
        {
            if (withDirectional && !shadowed)
                CLR_AddSaturated(&colour, l->ul_Color);
            continue;
        }
        if (kind != LIGHT_C_Kind_Omni && kind != LIGHT_C_Kind_Spot)
            continue;
        // An omni flagged as direct obeys the same two conditions as a direct light, but still
        // falls off with distance below.
        if (kind == LIGHT_C_Kind_Omni && (l->ul_Flags & LIGHT_C_Flag_OmniAsDirect) && (!withDirectional || shadowed))
            continue;
        MATH_tdst_Vector d;
        VEC_Sub(&d, point, &OBJ_pst_GetGlobalMatrix(o)->st_T);
        const float d2 = VEC_SqrLength(&d);
        const float near2 = l->f_Near * l->f_Near, far2 = l->f_Far * l->f_Far;
        if (d2 > far2)
            continue;
        // The falloff is linear in squared distance, which avoids a square root: with near 10 and
        // far 20, a point at 15 gets (400 - 225) / 300, about 0.58, of the colour. Spots are
        // weighed by distance alone here, without their cone.
        if (d2 <= near2 || far2 == near2)
            CLR_AddSaturated(&colour, l->ul_Color);
        else
            CLR_AddSaturated(&colour, CLR_Scale(l->ul_Color, (far2 - d2) / (far2 - near2)));
    }
    return colour;
}

void LIGHT_FillLightDirection(const MATH_tdst_Vector* direction, MATH_tdst_Vector* out)
{
    // Keeps the division defined when the direction has no x part; the quotient then becomes huge
    // and the arctangent lands near a quarter turn.
    const float x = direction->x != 0.0f ? direction->x : 1e-7f;
    float azimuth = std::atan(direction->y / x);
    // The arctangent covers only the half plane of positive x, so a negative x needs half a turn
    // more. The second half turn below then points the result back against the given direction.
    if (x < 0.0f)
        azimuth += LIGHT_C_FillAzimuth;
    azimuth += LIGHT_C_FillAzimuth;
    const float c = std::cos(LIGHT_C_FillElevation);
    out->x = std::cos(azimuth);
    out->y = std::sin(azimuth);
    // The horizontal part has length 1 and the divisor is the squared tangent of 0.3, so z is
    // about 3.23. After normalising, the direction lies 0.3 radians from the z axis: an input of
    // (1, 0, 0) gives roughly (-0.30, 0, 0.96). The input's own z plays no part.
    out->z = std::sqrt((out->x * out->x + out->y * out->y) / (1.0f / (c * c) - 1.0f));
    VEC_MulInPlace(out, 1.0f / VEC_Length(out));
}
