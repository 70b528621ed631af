// The direct forms of the world built-ins: world lists, the displayed world,
// classes of objects switched off and on, load portals, the letterbox and the
// reset of all worlds. Disabling and enabling objects are in AIbuiltins.h
// (the engine's frame calls them too).
#pragma once

#include "AIbuiltins.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Loads the world list synchronously, after the current world's objects let
// go of their replaceable display references; a loading movie opened ahead
// becomes the movie to play. 0.
int32_t AI_WORLoadWorldList(int32_t key);
// World n is updated; the displayed world is the first updated one from n on.
void AI_WORSetDisplayedWorld(int32_t index);
// Where the file of the key is loaded (null when it is not).
OBJ_tdst_GameObject* AI_TEXTGetLoadedFile(int32_t key);
// The object's portal (one at most, whose bounding volume must be a sphere):
// its index in the object's world.
uint32_t AI_WORAddPortal(OBJ_tdst_GameObject* object, int32_t worldKey, int32_t wolKey, uint32_t* targets,
                         int32_t count, int32_t value);
void AI_WORRemovePortal(OBJ_tdst_GameObject* object);
// The share of the screen height the two black bands cover.
void AI_WORSetLetterbox(float height);
float AI_WORGetLetterbox();
// Asks for every world to be reset at the next game update; the control
// code that ends this frame's script update of the world.
int32_t AI_WORReinit();
