// Private to the interactive object models: typed access to a model's
// variables by its table, the IO manager's presence and relay, sounds that
// a zero event leaves silent, and messages sent now or after a delay.
#pragma once

#include "AIstruct.h"
#include "Math/MATHstruct.h"
#include "OwnerKeyState.h"
#include "ObjectsPrivate.h"
#include "Ptr32.h"
#include "SCRvars.h"

#include <cstdint>

struct AI_tdst_Function;
struct OBJ_tdst_GameObject;

template <uint32_t N> struct IO_tdst_Model
{
    const SCR_tdst_Var (&vars)[N];

    // The object's variables when its buffer holds the whole table (its
    // size comes from level data); null otherwise.
    char* Vars(OBJ_tdst_GameObject* object) const { return IO_pc_ObjectVar(object, 0, SCR_ul_VarsEnd(vars)); }
};

inline int32_t& IO_I(char* v, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return *SCR_pVar<int32_t>(v, row, i);
}
inline float& IO_F(char* v, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return *SCR_pVar<float>(v, row, i);
}
inline MATH_tdst_Vector& IO_V(char* v, const SCR_tdst_Var& row)
{
    return *SCR_pVar<MATH_tdst_Vector>(v, row);
}
inline Ptr32<OBJ_tdst_GameObject>& IO_O(char* v, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, row, i);
}

// Whether the game state says the IO manager is in the world; the manager
// object then (null otherwise).
OBJ_tdst_GameObject* IO_pst_PresentManager();
// C_Msg_EventRun with the event through the manager's links, from the
// object, the values in its two value fields; nothing for event -1 or
// without a manager.
void IO_RelayEvent(OBJ_tdst_GameObject* sender, int32_t event, float valueA = 0.0f, float valueB = 0.0f);
// Plays the event on the object in the group; -1 for event 0 (silence).
int32_t IO_i_Play(OBJ_tdst_GameObject* object, int32_t group, int32_t event, bool tracked = false);
// Stops a play id that is not -1 and sets it to -1.
void IO_StopPlay(int32_t& play);
// Type 2 with the id to the target (actor codes resolved), from the
// object, its second object and value given; at once for a delay of
// exactly 0, queued otherwise.
void IO_SendId(OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* sender, int32_t id, float delay,
               OBJ_tdst_GameObject* second = nullptr, float value = 0.0f);
// A message of the type (id 0) from the sender, at once.
void IO_SendType(OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* sender, int32_t type, int32_t id = 0,
                 float value = 0.0f);
// The end message of a model to one object: type 104 with the receiver
// itself as sender when asSender, else type 110 from the model; the model
// is the message's object in both.
void IO_SendEnd(OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* self, bool asSender);
// The removal listener (callback 6) of the object on itself, held once
// however often a model's init steps register it.
void IO_ListenRemoval(OBJ_tdst_GameObject* self, AI_tdst_Function* removal);
// The sight turned about world z by -angle from the rest sight, up z.
void IO_TurnFromRest(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& restSight, float angle);
// The message's value field (the float after vector B).
inline float IO_f_Value(const AI_tdst_Message& m)
{
    return m.f_ValueA;
}

// Whether the hero (else the companion) hangs from the object: his object
// is its child in the hierarchy.
bool IO_b_ActorHangsFrom(OBJ_tdst_GameObject* object);
// What a grab of a hanging trigger does besides its own work: the grab
// sound, a cut of the rewind history, the pad taken from the hero.
void IO_StartGrab(OBJ_tdst_GameObject* self, int32_t cutRewind, int32_t takeControl);

// The removal of a model filed in the manager's keyed table: its state
// saved, its entry gone. The current object's buffer must reach varsEnd.
int32_t IO_i_SaveAndLeaveKeyed(const IO_tdst_OwnerModel& owner, uint32_t varsEnd);
// A save entry: the current object's state saved.
int32_t IO_i_SaveEntry(const IO_tdst_OwnerModel& owner);
// Message type 7 id 5: the removal listener taken off and the removal run
// at once; its control code when it is not the end of a routine, else 0.
int32_t IO_i_RemoveNow(OBJ_tdst_GameObject* self, uint32_t removalKey, const char* report);
// The removal of a hanging trigger (kind 11, keyed): it leaves the
// manager's tables, then its state is saved.
int32_t IO_i_LeaveHanging(const IO_tdst_OwnerModel& owner, uint32_t varsEnd);
