// Camera procedures of placement and aiming that other camera models use.
#pragma once

#include "Math/MATHstruct.h"

struct OBJ_tdst_GameObject;

// The point the camera aims at on the hero.
void fn_GetHeroAimPoint(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out);
