// Private to the trap model: its variables by name, and the hooks that each
// kind runs at the points of the cycle.
#pragma once

#include "ObjectsPrivate.h"
#include "Ptr32.h"
#include "Traps.h"

#include <cstdint>

#define TRAP_INT(v, name) (*SCR_pVar<int32_t>(v, TrapVar(name)))
#define TRAP_FLOAT(v, name) (*SCR_pVar<float>(v, TrapVar(name)))
#define TRAP_VEC(v, name) (*SCR_pVar<MATH_tdst_Vector>(v, TrapVar(name)))
#define TRAP_OBJ(v, name, i) (*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, TrapVar(name), i))

enum : uint32_t
{
    IO_C_TrapHeroKey = 0xcc000431,
};

// The trap's variables when its buffer holds the whole table; null otherwise.
inline char* IO_pc_TrapVars(OBJ_tdst_GameObject* trap)
{
    return IO_pc_ObjectVar(trap, 0, SCR_ul_VarsEnd(Traps_Vars));
}

// Hooks of the kinds, each run on the trap in its own context.
void IO_TrapSetUp(OBJ_tdst_GameObject* trap, char* v);
void IO_TrapStartHook(OBJ_tdst_GameObject* trap, char* v);
void IO_TrapReadyHook(OBJ_tdst_GameObject* trap, char* v);
void IO_TrapActivation(OBJ_tdst_GameObject* trap, char* v);
bool IO_b_TrapDone(OBJ_tdst_GameObject* trap, char* v);
void IO_TrapEndHook(OBJ_tdst_GameObject* trap, char* v);
void IO_TrapStopCleanup(OBJ_tdst_GameObject* trap, char* v);
// Message 753's particle sets; the parameter picks the BladeWall's bone.
void IO_TrapEffectsMessage(OBJ_tdst_GameObject* trap, char* v, int32_t parameter);
// Keeps the effect objects at the trap and their generators in step with
// the sound zones (kinds 5 and 9).
void IO_TrapUpdateEffects(OBJ_tdst_GameObject* trap, char* v);
// The sound-zone modifiers on or off, with both variables.
void IO_TrapSoundZones(OBJ_tdst_GameObject* trap, char* v, bool on);
