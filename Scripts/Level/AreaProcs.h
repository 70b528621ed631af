// What the area event scripts and the small event models share beyond the
// event engine: the game state's once-per-game bits and counters, voice
// lines, the companion's errands and the objects on her bones.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Bit n of the game state's bit word (once-per-game marks), the word that
// the Global's fn_bGetGameStateBit and fn_SetGameStateBit read and set;
// false without the game-state object.
bool LEV_b_GameStateBit(int32_t n);
void LEV_SetGameStateBit(int32_t n);
// The game state's int at the offset; null without the object.
int32_t* LEV_pi_GameStateInt(uint32_t offset);

// The object reference at the offset of the object's variables, actor codes
// resolved; null when unset or outside the buffer.
OBJ_tdst_GameObject* LEV_pst_VarObject(OBJ_tdst_GameObject* self, uint32_t offset);
// The camera manager, on which the area's commentary lines play.
OBJ_tdst_GameObject* LEV_pst_CameraManager();

// Line n of voice list L on the object after d seconds, queueing mode 0.
void LEV_Voice(OBJ_tdst_GameObject* on, int32_t list, int32_t line, float delay);
bool LEV_b_HeroAvailable(OBJ_tdst_GameObject* hero);

// Her interactions cancelled, then sent walking to the target / put on it.
void LEV_SendCompanion(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target);
void LEV_PlaceCompanion(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target);

// The objects on the companion's bones 7, 2 and 9 (also called
// fn_SetCompanionBonesVisible), and on her bone 10 (also called
// fn_SetCompanionBone10Visible): shown and active for a nonzero flag,
// hidden and inactive for 0. A bone without an object is skipped.
void fn_SetBoneObjectsShown_2_7_9(OBJ_tdst_GameObject* companion, int32_t flag);
void fn_SetBoneObjectShown_10(OBJ_tdst_GameObject* companion, int32_t flag);

// Whether the getter (one of the fn_bGetEventBit* procedures) finds bit n
// of the object's word set.
inline bool LEV_b_Test(void (*getter)(OBJ_tdst_GameObject*, int32_t*, int32_t), OBJ_tdst_GameObject* self, int32_t n)
{
    int32_t out = 0;
    getter(self, &out, n);
    return out != 0;
}
// The int or float at the offset of the object's variables; null outside
// its buffer.
int32_t* LEV_pi_Var(OBJ_tdst_GameObject* self, uint32_t offset);
float* LEV_pf_Var(OBJ_tdst_GameObject* self, uint32_t offset);
// Stamps the float at the offset with the script clock; whether the
// seconds have passed since the stamp there.
void LEV_Stamp(OBJ_tdst_GameObject* self, uint32_t offset);
bool LEV_b_Elapsed(OBJ_tdst_GameObject* self, uint32_t offset, float seconds);
