// Choosing lights for an object, the colour of light at a point and the camera fill light.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct OBJ_tdst_GameObject;
struct LGT_tdst_Light;

inline constexpr uint32_t LIGHT_C_MaxChosen = 3;
inline constexpr uint32_t LIGHT_C_FillColour = 0x40404040u;
inline constexpr uint32_t LIGHT_C_FillFlags = 0x200201u;

// An object's group excludes the light when the group is below 8 and its bit is in the mask.
bool LIGHT_Excluded(const LGT_tdst_Light* light, uint32_t mask);
// The light record a light object carries, or null.
const LGT_tdst_Light* LIGHT_RecordOf(const OBJ_tdst_GameObject* object);
// The three most important of `count` lights, in order; ties go to the earlier one.
void LIGHT_PickStrongest(OBJ_tdst_GameObject* const* lights, const float* importances, uint32_t count,
                         OBJ_tdst_GameObject** lightsOut, float* importancesOut, uint32_t* countOut);
// Colour of the light of the display's list arriving at a point, added to `colour`.
uint32_t LIGHT_ColorAtPoint(const MATH_tdst_Vector* point, uint32_t colour, bool withDirectional, uint32_t mask);
// Direction of the fill light for a camera-to-object direction.
void LIGHT_FillLightDirection(const MATH_tdst_Vector* direction, MATH_tdst_Vector* out);
