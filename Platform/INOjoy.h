// Input of the game pads as the engine sees it.
#pragma once

#include <cstdint>

// Game actions that the game may take this frame (a bit per action).
extern uint32_t INO_gul_GameActionEnableMask;

// Opens the input devices for the main window.
void INO_JoyInit(void* window);
// Builds this frame's action mask from the devices.
void INO_JoyUpdate();
void INO_JoyClose();
