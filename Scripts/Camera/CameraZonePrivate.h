// Private to the camera scripts: zone variables read from a buffer.
#pragma once

#include "CameraZoneVars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

// Element i of an object variable of a zone's buffer, actor codes resolved.
OBJ_tdst_GameObject* CameraZone_pst_Object(char* vars, std::string_view name, uint32_t i = 0);
// The variables of an object's script when they hold at least `bytes`
// (the size is checked where the model gives one); null otherwise.
char* CameraZone_pc_VarsOf(OBJ_tdst_GameObject* object, uint32_t bytes);
