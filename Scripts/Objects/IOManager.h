// The IO manager (IO_Manager), hub of the interactive objects: a registry of
// objects by kind, a keyed table, three link slots with a relay of event
// messages, and the hero's grab-line query. Every procedure takes the
// manager object first and works in its script context.
#pragma once

#include "AIstruct.h"
#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    IO_C_ManagerKey = 0xb60024a9,
    // Owners of grab lines that decide themselves whether they may be grabbed.
    IO_C_GrabGateModel = 0xb6002471,
};

// Kinds of registered objects. The manager gives meaning to kind 10 only.
enum : int32_t
{
    IO_C_KindBox = 1,
    IO_C_KindLever = 2,
    IO_C_KindBreakable = 10,
    IO_C_KindHanging = 11,
    IO_C_KindSaveObject = 12,
};

// Filter flags of the nearest-object search.
enum : int32_t
{
    IO_C_FilterHeight = 2,
    IO_C_FilterLength = 4,
    IO_C_FilterInFront = 8,
};

// Sizes of the tables, and the most candidates a search considers.
enum : int32_t
{
    IO_C_RegistrySize = 100,
    IO_C_KeyedSize = 100,
    IO_C_LinkSlots = 3,
    IO_C_MostCandidates = 30,
};

void fn_RegisterObject(OBJ_tdst_GameObject* manager, int32_t kind, OBJ_tdst_GameObject* object);
void fn_UnregisterObject(OBJ_tdst_GameObject* manager, int32_t kind, OBJ_tdst_GameObject* object);
void fn_iGetObjectKind(OBJ_tdst_GameObject* manager, int32_t* out, OBJ_tdst_GameObject* object);
// The nearest registered object of the kind that passes the filters; null
// when none.
void fn_FindNearestRegisteredObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, int32_t kind,
                                    int32_t flags, const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction,
                                    float maxLength, float minInFront, float minHeight, float maxHeight);
void fn_HitBreakablesOnSegment(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector* start,
                               const MATH_tdst_Vector* end);
// The power strike's name for it: what lies along its leap breaks.
inline void fn_TouchObjectsAlongSegment(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector* start,
                                        const MATH_tdst_Vector* end)
{
    fn_HitBreakablesOnSegment(manager, start, end);
}

void fn_RegisterKeyedObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object, int32_t key);
void fn_UnregisterKeyedObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object);
void fn_FindKeyedObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, int32_t key);

void fn_LinkObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object);
void fn_UnlinkObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object);
// Sends a copy of the message to every linked object.
void fn_RelayMessage(OBJ_tdst_GameObject* manager, const AI_tdst_Message* message);
void fn_bAnyLinkedSwitchOn(OBJ_tdst_GameObject* manager, int32_t* out);

void fn_FindGrabLine(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* actor,
                     float grabOffset);
// The hero's name for it.
inline void fn_FindGrabbableObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out,
                                   OBJ_tdst_GameObject* actor, float grabOffset)
{
    fn_FindGrabLine(manager, out, actor, grabOffset);
}
void fn_fGetGrabLineLength(OBJ_tdst_GameObject* manager, float* out);
void fn_GetGrabPoint(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out);

// The float index variable of a registered kind-12 object.
void fn_fGetObjectIndex(OBJ_tdst_GameObject* object, float* out);
// 1 when one of the manager's linked objects has its switch on, else 0.
void fn_bAnyLinkedSwitchOn(OBJ_tdst_GameObject* manager, int32_t* out);
