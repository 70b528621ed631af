// Fading the lights held by an object.
#include "LIGHTstate.h"

#include "LOAhandle.h"

// Moves each light's fade one step and compacts the slots in the same pass, so importances is
// reordered along with the state and must have an entry for each slot in use.
void LIGHT_FadeObjectLights(LIGHT_tdst_ObjectLights* s, float* importances)
{
    uint32_t i = 0;
    while (i < s->uw_NbLights && i < 4)
    {
        switch (s->auc_State[i])
        {
        case LIGHT_C_State_FadingIn:
            s->af_Fade[i] += LIGHT_C_FadeStep;
            if (s->af_Fade[i] >= 1.0f)
            {
                s->af_Fade[i] = 1.0f;
                s->auc_State[i] = LIGHT_C_State_Full;
            }
            break;
        case LIGHT_C_State_FadingOut:
            s->af_Fade[i] -= LIGHT_C_FadeStep;
            break;
        default:
            s->af_Fade[i] = 1.0f;
            break;
        }
        if (s->af_Fade[i] > 0.0f && s->apst_Light[i] && importances[i] > 0.0f)
        {
            i++;
            continue;
        }
        // The index stays put after a removal, so the light moved down from the last slot gets its
        // own step next. With A, B, C held and B released, C lands in slot 1 and is handled there.
        LOA_Handle_Release(s->apst_Handle[i]);
        const uint32_t last = s->uw_NbLights - 1u;
        s->apst_Light[i] = s->apst_Light[last];
        s->apst_Handle[i] = s->apst_Handle[last];
        s->auc_State[i] = s->auc_State[last];
        s->af_Fade[i] = s->af_Fade[last];
        importances[i] = importances[last];
        s->apst_Light[last] = nullptr;
        s->apst_Handle[last] = nullptr;
        s->uw_NbLights--;
    }
}
