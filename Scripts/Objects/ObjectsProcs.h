// Procedures of the interactive objects that other models call on an
// object of theirs. Each switches to the object's script context.
#pragma once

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
