// Lighting one object for geometry drawing: its lights chosen for the frame,
// then the current source colours lit by them.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct OBJ_tdst_GameObject;
struct DISP_tdst_LightList;
struct LGT_tdst_Light;
struct LIGHT_tdst_ObjectLights;

// Chooses the lights of the object (or of the display's light owner) and its
// ambient colour; the object whose light state was used comes back in `owner`.
void LIGHT_GatherObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject** owner);
// Lights the work buffer's current source colours with the chosen lights.
void LIGHT_LightVertices(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* object);

inline constexpr uint32_t LIGHT_C_MaxCandidates = 32;
inline constexpr uint32_t LIGHT_C_Kind_Never = 4;
// Hardware light codes.
inline constexpr uint32_t LIGHT_C_Hard_Direct = 1;
inline constexpr uint32_t LIGHT_C_Hard_OmniAsDirect = 2;
inline constexpr uint32_t LIGHT_C_Hard_Omni = 3;
inline constexpr uint32_t LIGHT_C_Hard_Spot = 4;
// A snapshot object moving further than this from its snapshot chooses its lights every frame.
inline constexpr float LIGHT_C_SnapshotRadius2 = 100.0f;

// What the ambient computation leaves for the lights of the object.
struct LIGHT_tdst_Shading
{
    bool b_InShadow;
    bool b_Transition;
    bool b_PreviousShadow; // shadow flag of the colour the transition comes from
    float f_Transition;    // 0 to 1 while the ambient colour blends
};
extern LIGHT_tdst_Shading LIGHT_gst_Shading;

// May this light reach this object.
int32_t LIGHT_TestObject(const OBJ_tdst_GameObject* object, const OBJ_tdst_GameObject* lightObject,
                         const LGT_tdst_Light* light, uint32_t mask);
// Up to 32 lights of the list that reach the object, each with its importance
// for the reference point and radius.
void LIGHT_CollectForObject(const DISP_tdst_LightList* list, const OBJ_tdst_GameObject* object,
                            OBJ_tdst_GameObject** lightsOut, float* importancesOut, uint32_t* countOut, uint32_t mask,
                            const MATH_tdst_Vector* point, float radius);
// Once per object and frame: the held lights faded towards the three strongest.
void LIGHT_UpdateObjectLights(const DISP_tdst_LightList* list, const OBJ_tdst_GameObject* object,
                              LIGHT_tdst_ObjectLights* state, uint32_t mask, const MATH_tdst_Vector* point,
                              float radius);
// Up to three lights without fading, into the global result; their count.
uint32_t LIGHT_PickForObject(const DISP_tdst_LightList* list, const OBJ_tdst_GameObject* object,
                             const MATH_tdst_Vector* point, float radius, uint32_t mask);
extern OBJ_tdst_GameObject* LIGHT_gapst_Picked[3];
extern uint32_t LIGHT_gul_NbPicked;
// A new state with the lights picked now fixed (flag 4) and the object's position.
LIGHT_tdst_ObjectLights* LIGHT_SnapshotObjectLights(const OBJ_tdst_GameObject* object);
void LIGHT_FreeObjectLights(LIGHT_tdst_ObjectLights* state);
// A snapshot state whose object moved more than 10 units from the snapshot
// becomes dynamic (flag 2): lights beyond three dropped, the rest full. True when it switched.
bool LIGHT_LeaveSnapshot(LIGHT_tdst_ObjectLights* state, const MATH_tdst_Vector* position);
struct VIS_tdst_Visual;
// The colour of the object's ambient from an explicit source object: its
// light's colour (shadow flag from bit 22 of `flags`), else black; 0 without
// one. With an ambient state (a visual's) the colour blends through it.
uint32_t LIGHT_ComputeAmbient(const OBJ_tdst_GameObject* object, VIS_tdst_Visual* state, uint32_t flags,
                              const OBJ_tdst_GameObject* explicitSource);
// The ambient state taking colour c and shadow flag f at position s: a change
// of a found source starts a blend over 2 units of travel (reset bit: taken
// at once). Returns the colour now, stored as the state's current one.
uint32_t LIGHT_UpdateAmbient(VIS_tdst_Visual* state, uint32_t c, bool f, const MATH_tdst_Vector* s, bool sourceFound);
// Lights `count` points of the current geometry with the given lights, faded
// and followed by the fill light when `state` is dynamic.
void LIGHT_LightObject(const OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* const* lights, uint32_t count,
                       const LIGHT_tdst_ObjectLights* state, uint32_t* colours, const MATH_tdst_Vector* normals,
                       const MATH_tdst_Vector* points, uint32_t nbPoints);
