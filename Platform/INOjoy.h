// Input of the game pads as the engine sees it.
#pragma once

#include <cstdint>

struct MATH_tdst_Vector;

// This frame's game action bits (bit n = game action n, 0-15) and last
// frame's, built once a frame by INO_JoyUpdate.
extern uint32_t JoyActionMask;
extern uint32_t JoyLastActionMask;
// Game actions that may be reported (bits 0-15); bit 24 enables the move
// stick, bit 25 the look stick. All ones after start-up.
extern uint32_t JoyEnableMask;

// Opens the input devices for the main window; a failure ends the process
// (error code 1000).
void INO_JoyInit(void* window);
// Builds this frame's action mask from the devices.
void INO_JoyUpdate();
void INO_JoyClose();
// Clears the devices' held controls and this and last frame's masks.
void INO_JoyFlush(int32_t pad);

// Action tests of pad 0 (any other pad answers 0): bit set now; set now and
// clear last frame; clear now and set last frame.
int32_t INO_JoyPressed(int32_t pad, int32_t bit);
int32_t INO_JoyJustPressed(int32_t pad, int32_t bit);
int32_t INO_JoyJustReleased(int32_t pad, int32_t bit);
// Stick 0 (move, clamped to -1..1) or 1 (look); z is 0. (0, 0, 0) for a pad
// other than 0 or a stick whose enable bit is clear.
void INO_JoyGetStick(int32_t pad, int32_t stick, MATH_tdst_Vector* out);

// Asks for one frame with only the pause action (bit 9) pressed, followed
// by ten frames with nothing pressed.
void INO_JoyRequestPause();

// Values stored for the scripts (the input option, 1 at start) and for the
// engine loop's pause box.
void INO_JoySetOption(int32_t value);
int32_t INO_JoyGetOption();
void INO_JoySetAuxFlag(int32_t value);
void INO_JoySetPauseBoxEnable(int32_t value);
