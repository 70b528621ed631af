// The per-frame script pass of a world, callbacks, instance re-initialisation
// and the delayed-message list.
#pragma once

#include "AIstruct.h"

#include <cstdint>

struct WOR_tdst_World;

// Raised at every script pass (wraps at 256).
extern uint8_t AI_gub_FrameCounter;
// The script clock in microseconds (engine time less the time spent paused);
// the engine loop advances it before the world update.
extern uint64_t AI_gull_ScriptTime;

// Runs the scripts of the world once; returns the world's new AI frame stamp.
int32_t AI_MainCall(WOR_tdst_World* world);
// Runs the five tracks once; 0 when a track ended the world's script pass.
int32_t AI_ExecuteInstance(AI_tdst_Instance* instance);
// Callback n on every scripted object of the world present this frame while
// the engine loop runs; 1 when any ran.
int32_t AI_RunCallbackOnAllObjects(WOR_tdst_World* world, int32_t n);
void AI_ReinitUniverseInstance();

void AI_PostDelayedMessage(OBJ_tdst_GameObject* target, const AI_tdst_Message* message, float delay);
void AI_ProcessDelayedMessages();
// Entries of the delayed-message list.
uint32_t AI_ul_DelayedMessageCount();
void AI_ClearDelayedMessages();

// Puts the message in the object's box: 1 when it did, 0 when the box is full,
// -1 when the message is lost (no box, or the object is not active this
// frame). A delivery clears bit 0x4000 of the receiver's first extended flags.
int32_t AI_MSGDeliver(OBJ_tdst_GameObject* target, const AI_tdst_Message* message);
// Zone membership of an object before its scripts run.
void AI_UpdateObjectZone(OBJ_tdst_GameObject* object);
// Clears the object built-ins' per-frame state at the end of a game update.
void AI_ClearObjectFrameState();
