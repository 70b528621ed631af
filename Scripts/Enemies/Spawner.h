// The Spawner's procedures that other models call, and the messages of its
// box. Each procedure takes the spawner object first.
#pragma once

#include "AIstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    Spawner_C_Model = 0x32000854,
};

// What the spawner's box answers to (type, id).
inline constexpr int32_t Spawner_C_MsgStart = 110;
inline constexpr int32_t Spawner_C_MsgStop = 111;
inline constexpr AI_tdst_MessageKind Spawner_C_Msg_KillAll{2, 10};
inline constexpr AI_tdst_MessageKind Spawner_C_Msg_ChildGone{2, 525};
inline constexpr AI_tdst_MessageKind Spawner_C_Msg_On{2, 206};
inline constexpr AI_tdst_MessageKind Spawner_C_Msg_Reset{2, 527};
// The reset's parameter: every entry counts as killed.
inline constexpr int32_t Spawner_C_ResetAll = 0x32000000;
inline constexpr AI_tdst_MessageKind Spawner_C_Msg_SwitchOn{7, 2};
inline constexpr AI_tdst_MessageKind Spawner_C_Msg_SwitchOff{7, 3};
// What it sends: the set-up of a new actor (+0 group or spawner, +4 spot,
// +32 spawn value, +44 spawner key), its entry value, its spawner key, a
// new member to a spawn group, its progress, and the start of a generation.
inline constexpr AI_tdst_MessageKind Spawner_C_Msg_Setup{2, 550};
inline constexpr AI_tdst_MessageKind Spawner_C_Msg_EntryValue{2, 556};
inline constexpr AI_tdst_MessageKind Spawner_C_Msg_SpawnerId{2, 551};
inline constexpr AI_tdst_MessageKind Spawner_C_Msg_NewMember{2, 526};
inline constexpr AI_tdst_MessageKind Spawner_C_Msg_Progress{2, 555};
inline constexpr AI_tdst_MessageKind Spawner_C_Msg_Started{2, 528};

// A created actor is gone: dead (life 0) or left alive, when its entry
// goes back in the queue.
void ChildActorKilled(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor);
// Starts or resumes a generation (nothing while the Global's mode bits 0
// or 1 are set).
void fn_StartGeneration(OBJ_tdst_GameObject* spawner);
// The spot for entry i: its own unless a main actor stands within 3 m,
// then an alternate spot the camera does not see; none when there is none.
OBJ_tdst_GameObject* fn_ChooseSpawnSpot(OBJ_tdst_GameObject* spawner, int32_t entry);
inline constexpr auto& fn_GetSpawnWayPoint = fn_ChooseSpawnSpot;
// Copies the template at the spot and hands the copy its set-up message;
// none when no copy was made.
OBJ_tdst_GameObject* fn_CreateSpawnedActor(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* templ,
                                           OBJ_tdst_GameObject* group, OBJ_tdst_GameObject* spot, int32_t value);
void fn_PlaceOnGround(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor);
int32_t fn_iGetRemainingCount(OBJ_tdst_GameObject* spawner);
int32_t fn_iGetHeroAttackMark(OBJ_tdst_GameObject* spawner);
void fn_RaiseHeroAttackMark(OBJ_tdst_GameObject* spawner);
int32_t fn_bHasCompletionObject(OBJ_tdst_GameObject* spawner);
// 1 without a cinematic object or once its arrival cinematic has played
// (state 2); a SornMan takes no blow before.
int32_t fn_bIsSpawnerFinished(OBJ_tdst_GameObject* spawner);
inline constexpr auto& fn_bSpawnerCinematicDone = fn_bIsSpawnerFinished;
// 1 while its arrival cinematic exists and has not played.
int32_t fn_bSpawnerHasRunningCinematic(OBJ_tdst_GameObject* spawner);
void fn_SwitchSpawnerOn(OBJ_tdst_GameObject* spawner);
void fn_SwitchSpawnerOff(OBJ_tdst_GameObject* spawner);
// The saved state, under the spawner's key: killed count in bits 0-24,
// finished (29), stopped (30), running or actors alive (31).
void fn_SaveSpawnerState(OBJ_tdst_GameObject* spawner);
void fn_LoadSpawnerState(OBJ_tdst_GameObject* spawner);
void fn_StartSpawnerShot(OBJ_tdst_GameObject* spawner);
// Message 555 to the progress listener: killed / total, 2 s late at the end.
void fn_ReportSpawnProgress(OBJ_tdst_GameObject* spawner);
inline constexpr auto& fn_SendSpawnProgress = fn_ReportSpawnProgress;
void fn_NotifySpawnerListeners(OBJ_tdst_GameObject* spawner);
void fn_BroadcastToActors(OBJ_tdst_GameObject* spawner, int32_t param, int32_t id);
void fn_ForgetActor(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor);
void fn_ReleaseActor(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor);
void fn_ReleaseAllActors(OBJ_tdst_GameObject* spawner);
void fn_SetRulesOfEngagement(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor, int32_t flags);
void fn_SendSpawnerId(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor);
void fn_SendEntryValue(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor, float value);
void fn_SetActorHeightBand(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor, float low, float high);
void fn_PlaceActorInCinematic(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* cinematic,
                              OBJ_tdst_GameObject* actor, int32_t slot, float valueB, int32_t param, int32_t valueA,
                              float frequency);
// out = 1 when the message's id is 2 or 3 (a cinematic's play and end).
void fn_bIsCinematicMessage(OBJ_tdst_GameObject* object, int32_t* out, const AI_tdst_Message* message);
