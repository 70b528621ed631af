// Lighting one object for geometry drawing: its lights chosen for the frame,
// then the current source colours lit by them.
#pragma once

struct OBJ_tdst_GameObject;

// Chooses the lights of the object (or of the display's light owner) and its
// ambient colour; the object whose light state was used comes back in `owner`.
void LIGHT_GatherObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject** owner);
// Lights the work buffer's current source colours with the chosen lights.
void LIGHT_LightVertices(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* object);
