// The traps (IO Traps): objects that swing weapons, thrust forward and back
// or hurt what stands in their zone, switched on by message 110 and off by
// 111. A trap runs a cycle of states 0-9 on track 2; its kind chooses what
// it builds at set-up and what it does at each point of the cycle.
// Procedures take the trap first and work in its script context.
#pragma once

#include "Math/MATHstruct.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

// Offsets are byte positions in the trap's script buffer, so changing one makes the code read
// other bytes. A one-dimensional array marked with a trailing 1 keeps 4 bytes in front of its
// elements: mf_HitTimes at 24 has its two floats at 28 and 32, and mo_HitVictims follows at 36.
// Some bytes have no name, such as 8 to 11 between mf_TriggerTime and mv_CurrentPos. The table's
// end is also the buffer size that IO_pc_TrapVars asks for, at present 260 bytes, so an entry
// added past mf_PauseTime raises that demand.
inline constexpr SCR_tdst_Var Traps_Vars[] = {
    {"mi_HurtZoneOn", 0, SCR_C_Int},
    {"mf_TriggerTime", 4, SCR_C_Float},
    {"mv_CurrentPos", 12, SCR_C_Vector},
    {"mf_HitTimes", 24, SCR_C_Float, 2, 1},
    {"mo_HitVictims", 36, SCR_C_Object, 2, 1},
    {"mi_TrapState", 48, SCR_C_Int},
    {"mi_RestartCount", 52, SCR_C_Int},
    {"mf_StateTime", 56, SCR_C_Float},
    {"mf_StrokeTarget", 68, SCR_C_Float},
    {"mf_StrokePos", 72, SCR_C_Float},
    {"mi_StopRequested", 76, SCR_C_Int},
    {"mf_AnimSpeed", 84, SCR_C_Float},
    {"mf_AnimBaseFrequency", 88, SCR_C_Float},
    {"mf_AnimSpeedTarget", 92, SCR_C_Float},
    {"mo_Activator", 96, SCR_C_Object},
    {"mv_InitialSight", 100, SCR_C_Vector},
    {"mi_SoundZonesOn", 112, SCR_C_Int},
    {"mv_StartPos", 116, SCR_C_Vector},
    {"mi_HurtParameter", 128, SCR_C_Int},
    {"mf_StrokeSpeed", 132, SCR_C_Float},
    {"mi_HurtVariant", 136, SCR_C_Int},
    {"mi_HurtCode", 140, SCR_C_Int},
    {"mo_Weapons", 144, SCR_C_Object, 3, 1},
    {"mi_TrapKind", 164, SCR_C_Int},
    {"mi_CarryVictims", 168, SCR_C_Int},
    {"mf_HitMemory", 172, SCR_C_Float},
    {"mo_Effect1", 176, SCR_C_Object},
    {"mf_EndDelay", 180, SCR_C_Float},
    {"mo_Effect2", 184, SCR_C_Object},
    {"mi_SoundZonesApplied", 188, SCR_C_Int},
    {"mi_StartActive", 192, SCR_C_Int},
    {"mi_PlayStartAction", 196, SCR_C_Int},
    {"mf_ActiveAnimSpeed", 200, SCR_C_Float},
    {"mo_Effect3", 204, SCR_C_Object},
    {"mf_ActiveDelay", 212, SCR_C_Float},
    {"mf_StartDelay", 216, SCR_C_Float},
    {"mi_SwingA", 220, SCR_C_Int},
    {"mf_RearmDelay", 224, SCR_C_Float},
    {"mi_HurtZoneApplied", 232, SCR_C_Int},
    {"mk_owner", 236, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_FrameCount", 240, SCR_C_Int},
    {"mi_PlayEndAction", 244, SCR_C_Int},
    {"mf_StrokeLength", 248, SCR_C_Float},
    {"mi_SwingB", 252, SCR_C_Int},
    {"mf_PauseTime", 256, SCR_C_Float},
};
// Two entries on the same bytes would overwrite each other at run time without a sign, so the
// table is checked when it is compiled.
static_assert(!SCR_b_VarsOverlap(Traps_Vars), "two trap variables share bytes");
// Pins the 4 bytes in front of the elements: the variable is at 36, the first victim at 40 and the
// second at 44, which ends exactly where mi_TrapState begins at 48.
static_assert(SCR_Var(Traps_Vars, "mo_HitVictims").ul_Offset + 4 == 40, "victims start at +40");
// With the same 4 bytes in front, the three weapons take 148, 152 and 156, and end at 160, before
// mi_TrapKind at 164.
static_assert(SCR_Var(Traps_Vars, "mo_Weapons").ul_Offset + 4 == 148, "weapons start at +148");

// Being consteval, the lookup runs in the compiler and costs nothing in a frame, but the name has
// to be a constant expression. The TRAP_ macros pass their name through here, so they cannot take
// a name chosen at run time.
consteval const SCR_tdst_Var& TrapVar(std::string_view name)
{
    return SCR_Var(Traps_Vars, name);
}

// Kinds and message numbers share one unscoped enum, so the compiler does not stop one being used
// for the other. The kind numbers have gaps: 7, 10 and 11 have no name here, and code that
// switches on a kind has to cope with a value that matches no enumerator.
enum : int32_t
{
    IO_C_TrapFloor = 1,
    IO_C_TrapZoneOnly = 2,
    IO_C_TrapTwoWeapons = 3,
    IO_C_TrapOneWeapon = 4,
    IO_C_TrapStrokeEffects = 5,
    IO_C_TrapBladeWall = 6,
    IO_C_TrapRam = 8,
    IO_C_TrapStrokeEffect = 9,
    IO_C_TrapBladeWallB = 12,
    // Messages of the trap.
    IO_C_MsgTrapOn = 110,
    IO_C_MsgTrapOff = 111,
    // The hurt zone has its own pair of messages, apart from the 110 and 111 that switch the whole
    // trap.
    IO_C_MsgTrapHurtZoneOn = 213,
    IO_C_MsgTrapHurtZoneOff = 214,
    IO_C_MsgTrapRelease = 750,
    IO_C_MsgTrapHurtParameter = 751,
    IO_C_MsgTrapForget = 752,
    IO_C_MsgTrapEffects = 753,
};

// Inline gives the text one definition shared by the sources that include this header.
inline constexpr const char* IO_sz_TrapNoOwnerKey = "IO Traps: The owner key is not set for this object";

// The cycle.
void fn_ActivateTrap(OBJ_tdst_GameObject* trap, OBJ_tdst_GameObject* activator);
void fn_DeactivateTrap(OBJ_tdst_GameObject* trap);
void fn_SetTrapState(OBJ_tdst_GameObject* trap, int32_t state);
void fn_SetAnimSpeedTarget(OBJ_tdst_GameObject* trap, float factor);
void fn_PlayTrapAction(OBJ_tdst_GameObject* trap, int32_t action);
void fn_UpdateAnimSpeed(OBJ_tdst_GameObject* trap);

// Weapons, hurting and victims.
void fn_AttachWeapon(OBJ_tdst_GameObject* trap, OBJ_tdst_GameObject** out, int32_t channel,
                     OBJ_tdst_GameObject* weaponTemplate);
void fn_HurtZoneOn(OBJ_tdst_GameObject* trap);
void fn_HurtZoneOff(OBJ_tdst_GameObject* trap);
void fn_TestTrapHurts(OBJ_tdst_GameObject* trap);
// The return type is void, so the answer comes back through the out pointer that follows the trap.
// The other procedures here with an out parameter use the same place for it.
void fn_bAddHitVictim(OBJ_tdst_GameObject* trap, int32_t* out, OBJ_tdst_GameObject* victim);
void fn_SendTrapHurt(OBJ_tdst_GameObject* trap, OBJ_tdst_GameObject* victim, OBJ_tdst_GameObject* hurter);
void fn_ExpireHitVictims(OBJ_tdst_GameObject* trap);
void fn_ClearHitVictims(OBJ_tdst_GameObject* trap);
void fn_ReleaseCarriedVictims(OBJ_tdst_GameObject* trap);
void fn_bIsFloorTrapTriggered(OBJ_tdst_GameObject* trap, int32_t* out);
void fn_bIsFloorTrapDone(OBJ_tdst_GameObject* trap, int32_t* out);

// Strokes of the thrusting kinds and the BladeWall's side.
void fn_UpdateStroke(OBJ_tdst_GameObject* trap);
void fn_bStepStroke(OBJ_tdst_GameObject* trap, int32_t* out);
void fn_ResetStroke(OBJ_tdst_GameObject* trap);
void fn_bIsStrokeAtTarget(OBJ_tdst_GameObject* trap, int32_t* out);
void fn_SetStrokeTarget(OBJ_tdst_GameObject* trap, float distance);
void fn_ChooseBladeWallSide(OBJ_tdst_GameObject* trap);
// The point is passed by const pointer and the side comes back as an integer through out.
void fn_iGetSideOfTrap(OBJ_tdst_GameObject* trap, int32_t* out, const MATH_tdst_Vector* point);

// The activation of each kind (kind 2 has none).
void fn_ActivateKind1(OBJ_tdst_GameObject* trap);
void fn_ActivateKind3(OBJ_tdst_GameObject* trap);
void fn_ActivateKind4(OBJ_tdst_GameObject* trap);
void fn_ActivateKind5(OBJ_tdst_GameObject* trap);
void fn_ActivateKind6(OBJ_tdst_GameObject* trap);
void fn_ActivateKind8(OBJ_tdst_GameObject* trap);
void fn_ActivateKind9(OBJ_tdst_GameObject* trap);

// End hooks, start bursts and the always-false predicate.
void fn_EnableSoundZones(OBJ_tdst_GameObject* trap);
void fn_EnableSoundZonesSolidOff(OBJ_tdst_GameObject* trap);
void fn_CollisionOff(OBJ_tdst_GameObject* trap);
void fn_EmitFloorTrapEffects(OBJ_tdst_GameObject* trap);
void fn_EmitRamEffects(OBJ_tdst_GameObject* trap);
void fn_bAlwaysFalse(OBJ_tdst_GameObject* object, int32_t* out);
