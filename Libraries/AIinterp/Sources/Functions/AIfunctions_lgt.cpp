// Light built-ins: the colour, distances and flag bits of the light an object
// carries, and the light switch of the display's flags.
#include "AIfunctions_lgt.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"

#include "DISdata.h"
#include "ENGloop.h"
#include "LGTstruct.h"
#include "OBJstruct.h"

namespace
{
constexpr uint32_t KindMask = 0x0F;
constexpr uint32_t DisplayLightSwitch = 0x4000;

LGT_tdst_Light* LightOf(OBJ_tdst_GameObject* o)
{
    if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) || !o->pst_Extended)
        return nullptr;
    return reinterpret_cast<LGT_tdst_Light*>(o->pst_Extended->pst_Light.Get());
}

// Only kinds 0, 2 and 3 use their near and far distances.
bool HasRange(const LGT_tdst_Light* l)
{
    const uint32_t kind = l->ul_Flags & KindMask;
    return kind == 0 || kind == 2 || kind == 3;
}

int32_t AI_LIGHTGetColor(OBJ_tdst_GameObject* o)
{
    const LGT_tdst_Light* l = LightOf(o);
    return l ? static_cast<int32_t>(l->ul_Color) : 0;
}

void AI_LIGHTSetColor(OBJ_tdst_GameObject* o, int32_t colour)
{
    if (LGT_tdst_Light* l = LightOf(o))
        l->ul_Color = static_cast<uint32_t>(colour);
}

// A negative distance leaves that one as it is.
void AI_LIGHTSetRange(OBJ_tdst_GameObject* o, float nearDistance, float farDistance)
{
    LGT_tdst_Light* l = LightOf(o);
    if (!l || !HasRange(l))
        return;
    if (nearDistance >= 0.0f)
        l->f_Near = nearDistance;
    if (farDistance >= 0.0f)
        l->f_Far = farDistance;
}

float AI_LIGHTGetNear(OBJ_tdst_GameObject* o)
{
    const LGT_tdst_Light* l = LightOf(o);
    return l && HasRange(l) ? l->f_Near : 0.0f;
}

float AI_LIGHTGetFar(OBJ_tdst_GameObject* o)
{
    const LGT_tdst_Light* l = LightOf(o);
    return l && HasRange(l) ? l->f_Far : 0.0f;
}

int32_t AI_LIGHTTestFlag(OBJ_tdst_GameObject* o, int32_t bit)
{
    const LGT_tdst_Light* l = LightOf(o);
    return l && (l->ul_Flags & (1u << (bit & 31))) ? 1 : 0;
}

// Answers the switch as it was; mode 1 sets it, mode 0 clears it.
int32_t AI_LIGHTSwitchDisplayFlag(int32_t mode)
{
    DISP_tdst_DisplayData* d = ENG_gpst_DisplayData;
    if (!d)
        return 0;
    const int32_t was = (d->ul_DisplayFlags & DisplayLightSwitch) ? 1 : 0;
    if (mode == 1)
        d->ul_DisplayFlags |= DisplayLightSwitch;
    else if (mode == 0)
        d->ul_DisplayFlags &= ~DisplayLightSwitch;
    return was;
}
} // namespace

void AI_LIGHTSetFlag(OBJ_tdst_GameObject* object, int32_t bit, int32_t value)
{
    LGT_tdst_Light* l = LightOf(object);
    if (!l)
        return;
    const uint32_t mask = 1u << (bit & 31);
    if (value)
        l->ul_Flags |= mask;
    else
        l->ul_Flags &= ~mask;
}

AI_FUNCTIONS_LIGHT(AI_DEFINE_EVALUATOR, AI_NO_ROW)
