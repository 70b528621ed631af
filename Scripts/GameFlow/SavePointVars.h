// The save point (SequenceManager): its variables, the objects it reaches
// and its procedures.
#pragma once

#include "Math/MATHstruct.h"
#include "SCRvars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    SavePoint_C_HeroKey = 0xcc000431,
    SavePoint_C_IOManagerKey = 0xb60024a9,
    // Scripted paths (also the sender that moves the use on to the vision)
    // and the sender that moves it on to the save.
    SavePoint_C_PathModel = 0x3200026e,
    SavePoint_C_SaveSenderModel = 0x320036c9,
    SavePoint_C_SndComplete = 0xf00500f5,
};

// The state kept in the owner-key record.
enum : uint32_t
{
    SavePoint_C_StateStarted = 0x40000000,
    SavePoint_C_StateComplete = 0x80000000,
    SavePoint_C_StateVision = 0x20000000,
    SavePoint_C_StateUsed = 0x10000000,
};
// The flag word: the first use plays exit path 0 only; used before.
enum : int32_t
{
    SavePoint_C_FlagSplitExits = 0x04,
    SavePoint_C_FlagUsed = 0x10000000,
};

inline constexpr uint32_t SavePoint_C_Spawners = 3;
inline constexpr uint32_t SavePoint_C_Paths = 4;

inline constexpr SCR_tdst_Var SequenceManager_Vars[] = {
    {"mo_Spawners", 4, SCR_C_Object, SavePoint_C_Spawners},
    {"mf_Progress", 16, SCR_C_Float},
    {"mf_SpawnerProgress", 20, SCR_C_Float, SavePoint_C_Spawners, 1},
    {"mi_SpawnerCount", 36, SCR_C_Int},
    {"mo_Stage6B", 40, SCR_C_Object},
    {"mi_VisionTens", 44, SCR_C_Int},
    {"mi_ProgressCounts", 48, SCR_C_Int},
    {"mf_Stage1Time", 52, SCR_C_Float},
    {"mo_Stage6C", 56, SCR_C_Object},
    {"mf_UseTime", 60, SCR_C_Float},
    {"mi_EndEvent", 64, SCR_C_Int, 1, 0, 0xffffffff},
    {"mo_ExitPaths", 72, SCR_C_Object, SavePoint_C_Paths},
    {"mo_EntryPaths", 92, SCR_C_Object, SavePoint_C_Paths},
    {"mi_StartEvent", 108, SCR_C_Int, 1, 0, 0xffffffff},
    {"mi_Started", 112, SCR_C_Int},
    {"mi_GrowthStep", 116, SCR_C_Int},
    {"mf_PathDelays", 120, SCR_C_Float, SavePoint_C_Paths, 1},
    {"mi_StartAtLoad", 140, SCR_C_Int},
    {"mi_FlagWord", 144, SCR_C_Int},
    {"mi_VisionUnits", 148, SCR_C_Int},
    {"mi_Hold", 152, SCR_C_Int},
    {"mi_VisionShown", 156, SCR_C_Int},
    {"mk_OwnerKey", 160, SCR_C_Int, 1, 0, 0xffffffff},
    {"mi_UseStep", 164, SCR_C_Int},
    {"mi_OneMoreUse", 168, SCR_C_Int},
    {"mo_Stage1", 172, SCR_C_Object},
    {"mo_Stage2", 176, SCR_C_Object},
    {"mo_Stage3", 180, SCR_C_Object},
    {"mo_Told", 184, SCR_C_Object},
    {"mo_LinkedSector", 188, SCR_C_Object},
    {"mo_Stage4", 192, SCR_C_Object},
    {"mf_EntryStart", 196, SCR_C_Float},
    {"mi_ExitStates", 204, SCR_C_Int, SavePoint_C_Paths},
    {"mo_Stage5", 220, SCR_C_Object},
    {"mo_Stage6", 240, SCR_C_Object},
    {"mi_EntryStates", 248, SCR_C_Int, SavePoint_C_Paths},
};
static_assert(!SCR_b_VarsOverlap(SequenceManager_Vars), "two save point variables share bytes");

// Save point procedures (target: the save point).
void fn_iRegisterSpawner(OBJ_tdst_GameObject* object, int32_t* out, OBJ_tdst_GameObject* spawner);
void fn_bAreSpawnersComplete(OBJ_tdst_GameObject* object, int32_t* out);
void fn_fGetSpawnerProgress(OBJ_tdst_GameObject* object, float* out);
void fn_CreateGrowthStage1(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void fn_CreateGrowthStage2(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void fn_CreateGrowthStage3(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void fn_CreateGrowthStage4(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void fn_CreateGrowthStage5(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void fn_CreateGrowthStage6(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void fn_AnimateGrowthStage1(OBJ_tdst_GameObject* object);
void fn_bIsHeroReadyInside(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bRunEntryPaths(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bRunExitPaths(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bIsVisionPending(OBJ_tdst_GameObject* object, int32_t* out);
void fn_PlayVisionMovie(OBJ_tdst_GameObject* object);
void fn_ReplayLinkedSector(OBJ_tdst_GameObject* object);
void fn_RequestSavePointSave(OBJ_tdst_GameObject* object, int32_t flag);
void fn_SaveSequenceState(OBJ_tdst_GameObject* object);
void fn_LoadSequenceState(OBJ_tdst_GameObject* object);
void fn_DestroyGrowthObjects(OBJ_tdst_GameObject* object);
// A hero procedure: 0 in the air or in actions 523 and 524.
void fn_bIsHeroReadyForSavePoint(OBJ_tdst_GameObject* hero, int32_t* out);
// Plays the scripted path again from its start.
void fn_RestartScriptedPath(OBJ_tdst_GameObject* path);
// 1 once the scripted path has run to its end (its finished word).
void fn_bIsScriptedPathFinished(OBJ_tdst_GameObject* path, int32_t* out);
