// Private to the visibility models.
#pragma once

struct OBJ_tdst_GameObject;

// The distance from the camera's position to the object's.
float Visibility_f_CameraDistance(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* object);
