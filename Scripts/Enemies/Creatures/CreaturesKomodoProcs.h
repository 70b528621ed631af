// The procedures of the griffin, the network carrier and the komodo (the
// model's object first).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Remembers the action playing and the time, starts the action and keeps
// it (the pending one when there is one, bit 31 cleared) as its action.
void fn_SetGriffinAction(OBJ_tdst_GameObject* griffin, int32_t action);
void fn_ResetGriffinHits(OBJ_tdst_GameObject* griffin);
// A new attack: the hit list cleared, then the action.
void fn_StartGriffinAction(OBJ_tdst_GameObject* griffin, int32_t action);
// Weapon 0-11 on or off; -1 for all twelve (the model's fn_SetWeaponActivation,
// named apart from the hero's).
void fn_SetGriffinWeaponActivation(OBJ_tdst_GameObject* griffin, int32_t index, int32_t on);
void fn_PlaceGriffinWeapons(OBJ_tdst_GameObject* griffin);
void fn_CheckGriffinWeapons(OBJ_tdst_GameObject* griffin);
// Its per-frame updates: weapons onto the bones, their hits, then the
// point of its reach nearest the hero.
void fn_GriffinUpdateA(OBJ_tdst_GameObject* griffin);
void fn_GriffinUpdateB(OBJ_tdst_GameObject* griffin);
void fn_GriffinUpdateC(OBJ_tdst_GameObject* griffin);

void fn_ShakeHeroByDistance(OBJ_tdst_GameObject* carrier);
// Copies of the templates for the empty carried slots.
void fn_CreateCarried(OBJ_tdst_GameObject* carrier);

// Finds the ladder or column at its position: its kind and its actions.
// False (reported) when none lies within 0.7.
bool fn_DetectClimbKind(OBJ_tdst_GameObject* komodo);
// Clings to the ladder or column within 1.0: 1 when attached.
void fn_AttachToClimb(OBJ_tdst_GameObject* komodo, int32_t* ok);
void fn_UpdateRopeZones(OBJ_tdst_GameObject* komodo);
void fn_bCanReachHero(OBJ_tdst_GameObject* komodo, int32_t* yes);
// The damage of the last hurt comes off its life; at 0 or below it falls.
void fn_ApplyPendingDamage(OBJ_tdst_GameObject* komodo);
// The strike's hits (the model's fn_CheckForWeaponCollision, named apart
// from the bird's).
void fn_CheckKomodoWeaponCollision(OBJ_tdst_GameObject* komodo, int32_t* count);
void fn_ResetKomodoHits(OBJ_tdst_GameObject* komodo);
void fn_StartKomodoStrike(OBJ_tdst_GameObject* komodo, int32_t action);
// Position and sight copied, then its messages.
void fn_KomodoFrame(OBJ_tdst_GameObject* komodo);
