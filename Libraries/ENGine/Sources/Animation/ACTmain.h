// Actions and action kits: loading, references, the start of an action and
// the step to the next item.
#pragma once

#include <cstdint>

#include "ACTstruct.h"

struct OBJ_tdst_GameObject;
struct ANI_tdst_Anim;
struct ANI_tdst_BoneVisuals;

uint32_t ACT_ul_CallbackLoadAction(uint32_t position);
uint32_t ACT_ul_CallbackLoadActionKit(uint32_t position);
// The readers under the callbacks, on the bytes of one resource; a file too
// short for what it announces gives null.
ACT_tdst_Action* ACT_pst_ReadAction(const void* data, uint32_t length);
ACT_tdst_ActionKit* ACT_pst_ReadActionKit(const void* data, uint32_t length);

// One reference on the action, its items' track data and shape tables.
void AI_ACTRetainAction(ACT_tdst_Action* action);
void ACT_RetainActionKit(ACT_tdst_ActionKit* kit);
void ACT_FreeAction(Ptr32<ACT_tdst_Action>* slot, int32_t report);
// Always clears the caller's kit pointer.
void ACT_FreeActionKit(Ptr32<ACT_tdst_ActionKit>* slot, int32_t report);
void ACT_SaveInitActions(ACT_tdst_ActionKit* kit);
void ACT_ActionRestoreInit(ACT_tdst_ActionKit* kit, int32_t report);
// One reference less on a shape table; the last frees it.
void ANI_ReleaseShape(Ptr32<ANI_tdst_BoneVisuals>* slot);

// The transition out of an item of an action for a key; null when none.
ACT_tdst_Transition* ACT_FindTransition(const ACT_tdst_ActionKit* kit, uint32_t fromAction, uint32_t fromItem,
                                        uint32_t key);
// Bit 31 of the action forces a restart.
void ACT_SetAction(OBJ_tdst_GameObject* object, uint32_t action, int32_t force, const ACT_tdst_Transition* override);
void ACT_NextItem(OBJ_tdst_GameObject* object, ANI_tdst_Anim* anim);
// The world reset's start of an action of the kit: unforced, by the kit's transitions.
void ACT_SetAction(OBJ_tdst_GameObject* object, int32_t index);

// On by default; the event tracks turn it off around their action starts.
extern int32_t ACT_gi_TransitionsOn;
// The world update's switches ENG_gi_InEventPass (starts are deferred) and
// ENG_gi_InScriptPass (a start frame applies) steer it too.
