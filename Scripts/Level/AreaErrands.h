// What the chained area scripts (S198, 2400, 2200) and the small areas 1200
// and 6200 share: bits of their words, the IO_Manager's keyed objects, the
// companion's errands to them, the hero's heading and the notices they send.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Bit n of the int word at the offset of the object's variables; the setter
// sets it for true and clears it for false.
bool LEV_b_VarBit(OBJ_tdst_GameObject* self, uint32_t offset, int32_t n);
void LEV_SetBit(OBJ_tdst_GameObject* self, uint32_t offset, int32_t n, bool set = true);
// The IO_Manager's keyed object of the key; null when it holds none (or
// there is no IO_Manager).
OBJ_tdst_GameObject* LEV_pst_KeyedObject(int32_t key);
// Her interactions cancelled, then sent to use the target.
void LEV_LeadCompanion(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target);
// The dot product of the hero's speed with the axis (x, y, z); 0 without
// a hero.
float LEV_f_HeroSpeedAlong(OBJ_tdst_GameObject* hero, float x, float y, float z);
// Sends the target a message of the type (id and parameter 0) with the
// sender as sender and as second object; nothing without a target.
void LEV_Notify(OBJ_tdst_GameObject* sender, OBJ_tdst_GameObject* target, int32_t type);
// The message types the areas send: the camera manager's cue and a notice
// to a linked object.
enum : int32_t
{
    LEV_C_MsgCameraCue = 116,
    LEV_C_MsgNotice = 110,
    LEV_C_MsgKeyedStart = 119,
};
