// The lights chosen for one moving object, faded in and out across frames.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct OBJ_tdst_GameObject;
struct LOA_tdst_Handle;

inline constexpr uint8_t LIGHT_C_State_FadingIn = 0;
inline constexpr uint8_t LIGHT_C_State_FadingOut = 1;
inline constexpr uint8_t LIGHT_C_State_Full = 2;
inline constexpr uint8_t LIGHT_C_ObjFlag_Init = 1;
inline constexpr uint8_t LIGHT_C_ObjFlag_Dynamic = 2;
inline constexpr uint8_t LIGHT_C_ObjFlag_Snapshot = 4;
inline constexpr float LIGHT_C_FadeStep = 0.05f;

// Four slots, of which at most three are used.
struct LIGHT_tdst_ObjectLights
{
    Ptr32<OBJ_tdst_GameObject> apst_Light[4];
    Ptr32<LOA_tdst_Handle> apst_Handle[4];
    uint8_t auc_State[4];
    float af_Fade[4];
    uint16_t uw_NbLights;
    uint8_t uc_Flags;
    uint8_t uc_Pad;
    float af_SnapshotPos[3];
    uint32_t ul_Ambient;
};
static_assert(sizeof(LIGHT_tdst_ObjectLights) == 72);

// One fade step for every held light; a light faded out, gone or of no
// importance is released and the last one takes its slot.
void LIGHT_FadeObjectLights(LIGHT_tdst_ObjectLights* state, float* importances);
