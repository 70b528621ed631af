// Procedures of the interactive objects that other models call on an
// object of theirs. Each switches to the object's script context.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Breaks a breakable object; nothing for one already broken.
void fn_BreakObject(OBJ_tdst_GameObject* object);
// Whether a grab-line owner lets its line be grabbed now (1 or 0).
void fn_bIsGrabAllowed(OBJ_tdst_GameObject* object, int32_t* out);
// How far from its first end the owner's line is grabbed.
void fn_fGetGrabOffset(OBJ_tdst_GameObject* object, float* out);

// Puts an interactive object back in its first look: its fading layers,
// its reset mark, no rewind track.
void fn_ResetInteractiveObject(OBJ_tdst_GameObject* object);

// Whether the switch event of a switch model is on (1 or 0), each testing
// bits of one word of its variables.
void fn_bIsSwitchOnBit27(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsSwitchOnBit22(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsSwitchOnBit21(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsSwitchOnBit2(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsSwitchOnBits12or13(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsSwitchOnBit1(OBJ_tdst_GameObject* object, int32_t* out);

// A lever's linked object without messages of its own: its mark at 148
// cleared, then its parts flagged (when it has parts, 16) or its state
// evaluated again.
void fn_RefreshLinkedObject(OBJ_tdst_GameObject* object);

// Used objects (what the hero drinks from or works): their state and what
// they leave him.
void fn_iIsObjectInUse(OBJ_tdst_GameObject* object, int32_t* out);
void fn_fGetReserve(OBJ_tdst_GameObject* object, float* out);
// Takes up to the amount from the reserve, never below 0; taken = what it gave.
void fn_fTakeFromReserve(OBJ_tdst_GameObject* object, float* taken, float amount);
void fn_iGetUseAction(OBJ_tdst_GameObject* object, int32_t* out);
void fn_iGetUseSound(OBJ_tdst_GameObject* object, int32_t* out);
void fn_iGetUseLoopSound(OBJ_tdst_GameObject* object, int32_t* out);
// Marks a used object (a collectable item: collected) in use or not.
void fn_SetObjectInUse(OBJ_tdst_GameObject* object, int32_t inUse);
// The wanted move when the object allows it, else the fallback.
void fn_iGetAllowedMove(OBJ_tdst_GameObject* object, int32_t* out, int32_t wanted, int32_t fallback);
void fn_iGetRequiredWeaponLevel(OBJ_tdst_GameObject* object, int32_t* out);
// The IO_Manager's use direction and measured event length.
void fn_GetUseDirection(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out);
void fn_fGetManagerEventLength(OBJ_tdst_GameObject* manager, float* out);
// Boxes: the face met along the direction, the push, whether the box is
// free, and the event lengths it accepts.
void fn_bIsFaceFree(OBJ_tdst_GameObject* box, int32_t* out, const MATH_tdst_Vector* direction);
void fn_StartPush(OBJ_tdst_GameObject* box, const MATH_tdst_Vector* direction);
void fn_bIsBoxFree(OBJ_tdst_GameObject* box, int32_t* out);
void fn_fGetEventObjectLength(OBJ_tdst_GameObject* box, float* out);
void fn_fGetOtherEventLength(OBJ_tdst_GameObject* box, float* out, float length);
// The rotating lever (IO_RotatingLever). The step one frame of the actor's
// push gives; the lever turned by a step within its rules (drive non-zero:
// its driven objects follow), answering the step applied; limits set
// around the current angle; the lock; the linked objects told of an event
// (0 upper reached, 1 lower reached, 2 stopped); a message id to the
// linked objects (the start ones only when the lever sends them).
void fn_fGetLeverRotationStep(OBJ_tdst_GameObject* lever, float* out, OBJ_tdst_GameObject* actor, float ignored,
                              int32_t side);
void fn_RotateLever(OBJ_tdst_GameObject* lever, float* out, float step, int32_t drive);
void fn_SetRotationLimits(OBJ_tdst_GameObject* lever, float up, float down);
void fn_LockLever(OBJ_tdst_GameObject* lever, int32_t on);
void fn_NotifyLeverEvent(OBJ_tdst_GameObject* lever, int32_t kind);
void fn_SendLeverMessage(OBJ_tdst_GameObject* lever, int32_t id);
void fn_SendLeverStartMessage(OBJ_tdst_GameObject* lever, int32_t id);
// The lever as the hero works it: grabbed (0 when already held) and let
// go, the push factor of its type, the actor kept at his grip, whether it
// turns toward the direction, and whether it reached its quarter stop.
void fn_bGrabLever(OBJ_tdst_GameObject* lever, int32_t* out);
void fn_ReleaseLever(OBJ_tdst_GameObject* lever, int32_t* out);
void fn_fGetLeverPushFactor(OBJ_tdst_GameObject* lever, float* out);
void fn_PlaceActorAtLever(OBJ_tdst_GameObject* lever, OBJ_tdst_GameObject* actor, float distance, float offset);
void fn_bCanLeverTurn(OBJ_tdst_GameObject* lever, int32_t* out, const MATH_tdst_Vector* direction);
void fn_bIsLeverAtStop(OBJ_tdst_GameObject* lever, int32_t* out);
void fn_bIsQuarterTurnLever(OBJ_tdst_GameObject* lever, int32_t* out);
// What the hero reads of a box and a pushable device when he grabs one.
void fn_fGetBoxPushValue(OBJ_tdst_GameObject* box, float* out);
void fn_fGetDeviceValue(OBJ_tdst_GameObject* device, float* out);

// The door (IO_Door): its collision elements on or off (when it switches
// them), and the navigation grid marked for it open or closed.
void fn_SetDoorCollision(OBJ_tdst_GameObject* door, int32_t flag);
void fn_MarkGridOpen(OBJ_tdst_GameObject* door);
void fn_MarkGridClosed(OBJ_tdst_GameObject* door);

// The third component of the actor's position less the object's, in the
// object's own axes (actor codes resolved; 0 without an actor).
void fn_fGetActorAxisOffset(OBJ_tdst_GameObject* object, float* out, OBJ_tdst_GameObject* actor);

// The point at t of the quadratic curve through P0, P1 and P2, component by
// component in single precision: P0 + 2t (P1 - P0) + t^2 (P0 - 2 P1 + P2).
void fn_GetBezierPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, float t, const MATH_tdst_Vector* p0,
                       const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2);

// The pull handle (IO_PullHandle): its ratio to a receiver, message type
// 213 id 1 with the ratio in its value field (actor codes resolved).
void fn_SendPullRatio(OBJ_tdst_GameObject* handle, OBJ_tdst_GameObject* receiver, float value);

// The two-input gate: the input whose object is the sender set on (8) or
// off (1), a sender that is no input changing nothing; whether every set
// input has the state; the outputs told of the gate's state; the trace of
// the memory data it does not keep.
void fn_SetInputOn(OBJ_tdst_GameObject* gate, OBJ_tdst_GameObject* sender);
void fn_SetInputOff(OBJ_tdst_GameObject* gate, OBJ_tdst_GameObject* sender);
void fn_bAllInputs(OBJ_tdst_GameObject* gate, int32_t* out, int32_t state);
void fn_SendGateOutputs(OBJ_tdst_GameObject* gate);
void fn_TraceMemoryData(OBJ_tdst_GameObject* gate);
// The chain break: broken once with its stage's action, then its linked
// objects broken the same way (kind 0; other kinds do nothing).
void fn_Break(OBJ_tdst_GameObject* object, int32_t kind, int32_t a, int32_t b);
void fn_BreakLinked(OBJ_tdst_GameObject* object, int32_t kind, int32_t b);

// The portal switch: its open state read from and written to its owner
// key's record, and its portal opened (it then takes no more messages).
void fn_LoadPortalState(OBJ_tdst_GameObject* portal);
void fn_SavePortalState(OBJ_tdst_GameObject* portal);
void fn_OpenPortal(OBJ_tdst_GameObject* portal);
// A launcher's copies: whether one is still flying (its flight-over value
// is 0), its reset to rest, and the launch message (type 2 id 502) sent to
// it with the values and the launch point.
void fn_bIsCopyInFlight(OBJ_tdst_GameObject* copy, int32_t* out);
void fn_ResetCopy(OBJ_tdst_GameObject* copy);
void fn_SendLaunch(OBJ_tdst_GameObject* launcher, OBJ_tdst_GameObject* copy, float a, float b,
                   const MATH_tdst_Vector* point);

// The names the hero's routines give some of these.
inline void fn_NotifyLeverLinks(OBJ_tdst_GameObject* lever, int32_t id)
{
    fn_SendLeverMessage(lever, id);
}
inline void fn_SignalLeverPhase(OBJ_tdst_GameObject* lever, int32_t phase)
{
    fn_NotifyLeverEvent(lever, phase);
}
inline void fn_PushBox(OBJ_tdst_GameObject* box, const MATH_tdst_Vector* direction)
{
    fn_StartPush(box, direction);
}
inline void fn_StartBoxPush(OBJ_tdst_GameObject* box, const MATH_tdst_Vector* direction)
{
    fn_StartPush(box, direction);
}
inline void fn_GetGrabDirection(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out)
{
    fn_GetUseDirection(manager, out);
}
inline void fn_bTurnLever(OBJ_tdst_GameObject* lever, float* out, float step, int32_t drive)
{
    fn_RotateLever(lever, out, step, drive);
}
inline void fn_TakeFromStock(OBJ_tdst_GameObject* source, float* taken, float wanted)
{
    fn_fTakeFromReserve(source, taken, wanted);
}
