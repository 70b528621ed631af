// Procedures of the cinematic camera trigger (the trigger object first),
// and the camera's hand-over steps it drives.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Level and model keys the trigger reads.
enum : uint32_t
{
    Trigger_C_IgnoredSenderModel = 0x057ccbb2,
    Trigger_C_FlashSound = 0xf006009c,
};
inline constexpr int32_t Trigger_C_ValueMessageType = 213;
inline constexpr float Trigger_C_Letterbox = 0.13964f;

// Takes messages until one arms (or ends) the trigger for the key:
// triggered 1 with the sender stored; 0 when the box ran empty or a sender
// of the ignored model stopped the search for this frame.
void fn_bWaitTriggerMessage(OBJ_tdst_GameObject* trigger, int32_t* triggered, int32_t key);
// 1 when more than the seconds passed since mf_TimerStart.
void fn_bTimeSince(OBJ_tdst_GameObject* trigger, int32_t* out, float seconds);
// Freezes world 0 but the trigger, its target, the CAM_Manager, the camera,
// the kept objects and the companion; and gives every object back.
void fn_FreezeWorld(OBJ_tdst_GameObject* trigger);
void fn_UnfreezeWorld(OBJ_tdst_GameObject* trigger);
// The uses left under the save key (none for key -1).
void fn_SaveTriggerUses(OBJ_tdst_GameObject* trigger);
void fn_LoadUses(OBJ_tdst_GameObject* trigger);

// The camera: busy in a fight; the end of a cinematic cut (hero shown, the
// look exit on track 2).
void fn_bCameraBusy(OBJ_tdst_GameObject* camera, int32_t* out);
void fn_EndCinematicCut(OBJ_tdst_GameObject* camera);

// The other description's names.
inline void fn_WaitTriggerMessage(OBJ_tdst_GameObject* trigger, int32_t* triggered, int32_t key)
{
    fn_bWaitTriggerMessage(trigger, triggered, key);
}
inline void fn_bTimerOver(OBJ_tdst_GameObject* trigger, int32_t* out, float seconds)
{
    fn_bTimeSince(trigger, out, seconds);
}
inline void fn_ThawWorld(OBJ_tdst_GameObject* trigger)
{
    fn_UnfreezeWorld(trigger);
}
inline void fn_SaveUses(OBJ_tdst_GameObject* trigger)
{
    fn_SaveTriggerUses(trigger);
}

// The camera hand-over steps under the other description's names: a cut to
// the target's view, the exit cut, and a zone's hand-over and return.
void fn_CameraCutToTarget(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* target, float seconds, int32_t param,
                          int32_t isZone);
void fn_StartCameraCut(OBJ_tdst_GameObject* camera, float blend, int32_t effect, int32_t reason, int32_t kind);
void fn_ZoneHandOver(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* trigger, int32_t flag);
void fn_ZoneReturn(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* trigger, int32_t flag, int32_t value);
