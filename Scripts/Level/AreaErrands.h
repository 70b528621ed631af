// The steps the larger area scripts build their errands from: bits of their
// words, keyed objects of the IO manager, the hero's heading, the companion
// led to an interaction object or made to follow, and the notices sent to
// level objects.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Bit n of the int word at the offset of the object's variables; the setter
// sets it for true and clears it for false.
bool LEV_b_VarBit(OBJ_tdst_GameObject* self, uint32_t offset, int32_t n);
void LEV_SetBit(OBJ_tdst_GameObject* self, uint32_t offset, int32_t n, bool set = true);

// The object the IO manager holds under the key; null when none (or there
// is no IO manager).
OBJ_tdst_GameObject* LEV_pst_Keyed(int32_t key);

// The dot product of the hero's speed with the axis (x, y, z); 0 without
// a hero. Moving along it: above 0 (standing still is not).
float LEV_f_HeroSpeedAlong(OBJ_tdst_GameObject* hero, float x, float y, float z);
bool LEV_b_HeroMovingAlong(OBJ_tdst_GameObject* hero, float x, float y, float z);

// Her interactions cancelled, then led to the interaction object / made to
// follow the hero.
void LEV_LeadCompanion(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target);
void LEV_CompanionFollows(OBJ_tdst_GameObject* companion);

// A message of the type (id 0, parameter 0) to the target, the sender as
// sender and second object; nothing without a target.
void LEV_Notify(OBJ_tdst_GameObject* sender, OBJ_tdst_GameObject* target, int32_t type);

// The message types the areas send: the camera manager's cue and a notice
// to a linked object.
enum : int32_t
{
    LEV_C_MsgCameraCue = 116,
    LEV_C_MsgNotice = 110,
    LEV_C_MsgKeyedStart = 119,
};
