// Private to the hero's sword fight: the objects it asks, the hurt message
// the hero's blows carry and the small steps the fight routines share.
#pragma once

#include "AIstruct.h"
#include "HeroPrivate.h"

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Function;

// Level objects and models the fight asks, by key.
enum : uint32_t
{
    HeroCombat_C_ActorManager = 0x080003b6,
    HeroCombat_C_PulseObject = 0x320031fa,
    HeroCombat_C_InterfaceManager = 0x0e00027f,
    HeroCombat_C_IOManager = 0xb60024a9,
    HeroCombat_C_GameState = 0xcc00008e,
    HeroCombat_C_FreezeEffect = 0x33000b95,
    HeroCombat_C_BreakableModel = 0x32002a41,
    HeroCombat_C_UnfrozenModel = 0x0800146e,
    HeroCombat_C_FlyingModel = 0x33000908,
    HeroCombat_C_StrikeMarker = 0x13006c13,
    HeroCombat_C_PowerEffect = 0x057ccbb3,
    HeroCombat_C_TargetMarker = 0xbb0000dd,
};

// Pad actions of the fight.
enum : int32_t
{
    HeroCombat_C_Jump = 0,
    HeroCombat_C_Sheathe = 1,
    HeroCombat_C_Attack = 2,
    HeroCombat_C_Power = 3,
    HeroCombat_C_PowerRelease = 4,
    HeroCombat_C_Guard = 5,
};

// Behaviour classes the fight tells apart.
enum : int32_t
{
    HeroCombat_C_ClassFight = 10,
    HeroCombat_C_ClassWalling = 16,
    HeroCombat_C_ClassHurt = 18,
    HeroCombat_C_ClassDead = 21,
    HeroCombat_C_ClassWallAttack = 22,
    HeroCombat_C_ClassPower = 23,
};

// The fields of a hurt id: kind and sub-kind in bits 0-7, attack kind in
// bits 8-10, attack direction in bits 12-14, block type in bits 20-21.
constexpr int32_t HeroCombat_i_AttackKind(int32_t id)
{
    return (id >> 8) & 7;
}
constexpr int32_t HeroCombat_i_AttackDirection(int32_t id)
{
    return (id >> 12) & 7;
}
constexpr int32_t HeroCombat_i_BlockType(int32_t id)
{
    return (id >> 20) & 3;
}

// The hurt id of a blow of the slot (0 sword, 1 power item, 2 kick): the
// attack kind and direction come from the flag word of the next action item.
int32_t HeroCombat_i_BlowId(int32_t slot, int32_t itemFlags, int32_t weaponIndex, int32_t powerUnits);
// The blow's parameter word: the base by the action played (523: 1, 524: 2),
// the weapon level (slot 0), 4 (slot 1) or 5 (slot 2) in bits 4-7.
int32_t HeroCombat_i_BlowParam(int32_t slot, int32_t action, int32_t weaponIndex);
// The frozen-status bonus of the sword applies to these actions only.
bool HeroCombat_b_FrozenBonusAction(int32_t action);

// The hurt action of a hit by the angle from the hero's sight to the
// attacker, the attack kind and the attack direction.
int32_t HeroCombat_i_HurtAction(float angle, int32_t attackKind, int32_t direction);
// The guard's block action by angle and direction; -1 for a direction
// outside 1-6 in front.
int32_t HeroCombat_i_BlockAction(float angle, int32_t direction);
// The fraction of the hurt action after which the landing looks for the
// ground: (damage - 5) / 15 with the damage clamped to 5..20.
float HeroCombat_f_LandingFraction(float damage);

// The targeted attack's choice. Sector 0 front, 1 right, 2 left, 3 back
// (the column of the table); the result carries the forced bit where the
// action restarts, and the transition when it has one (-2 none).
struct HeroCombat_tdst_AttackChoice
{
    int32_t i_Action = -1;
    int32_t i_Transition = -2;
};
enum : int32_t
{
    HeroCombat_C_Front = 0,
    HeroCombat_C_Right = 1,
    HeroCombat_C_Left = 2,
    HeroCombat_C_Back = 3,
};
int32_t HeroCombat_i_Sector(float angle);
struct HeroCombat_tdst_Enemy
{
    int32_t i_StateFlags = 0;
    bool b_Stunned = false; // accepts interaction 6
    bool b_Frozen = false;  // state flags 2 and accepts interaction 4
    float f_Distance = 0;
};
HeroCombat_tdst_AttackChoice HeroCombat_st_ChooseAttack(int32_t context, int32_t sector,
                                                        const HeroCombat_tdst_Enemy& enemy);

// Objects resolved again after each world load.
OBJ_tdst_GameObject* HeroCombat_pst_Object(uint32_t key);
AI_tdst_Function* HeroCombat_pst_Routine(uint32_t key);
AI_tdst_Model* HeroCombat_pst_Model(uint32_t key);
OBJ_tdst_GameObject* HeroCombat_pst_Combat();
bool HeroCombat_b_HasModel(OBJ_tdst_GameObject* object, uint32_t model);

// A pulse of the pad's motors (kind 0 hold, 1 and 2 timed).
void HeroCombat_Pulse(int32_t kind, float time, float a = 0.0f, float b = 0.0f);
// Weapon-hit particles of the material at the point along the direction.
void HeroCombat_Particles(int32_t type, int32_t material, const MATH_tdst_Vector& at,
                          const MATH_tdst_Vector& direction);
void HeroCombat_Sound(OBJ_tdst_GameObject* hero, uint32_t sound);
// Every slot and every trail off.
void HeroCombat_WeaponsOff(OBJ_tdst_GameObject* hero);

MATH_tdst_Vector HeroCombat_st_Pos(OBJ_tdst_GameObject* object);
MATH_tdst_Vector HeroCombat_st_Sight(OBJ_tdst_GameObject* object);
MATH_tdst_Vector HeroCombat_st_Up(OBJ_tdst_GameObject* object);
// The horizontal unit vector from the hero to the point; his sight when
// the point stands straight above or below him.
MATH_tdst_Vector HeroCombat_st_FlatToward(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& point);
// The signed angle from a to b about (0, 0, 1).
float HeroCombat_f_Angle(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b);
// v turned by the angle about (0, 0, 1).
MATH_tdst_Vector HeroCombat_st_Turned(const MATH_tdst_Vector& v, float angle);
void HeroCombat_Face(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& direction);
// The action with its transition (-2: plainly).
void HeroCombat_Play(OBJ_tdst_GameObject* hero, int32_t action, int32_t transition = -2, int32_t flags = 0,
                     int32_t blend = 0);

// The enemies' answers through the combat manager.
int32_t HeroCombat_i_StateFlags(OBJ_tdst_GameObject* actor);
bool HeroCombat_b_Accepts(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* actor, int32_t interaction);
int32_t HeroCombat_i_HitCategory(OBJ_tdst_GameObject* actor);
// The Actor_Manager's best enemy for the context within the radius and the
// half angle of the direction; none when there is none.
OBJ_tdst_GameObject* HeroCombat_pst_BestEnemy(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& direction,
                                              float halfAngle, float radius, int32_t context);

// The hero's pad: pressed this frame, held, pressed less than f_Time ago.
bool HeroCombat_b_Pressed(OBJ_tdst_GameObject* hero, char* v, int32_t action);
bool HeroCombat_b_Held(OBJ_tdst_GameObject* hero, char* v, int32_t action);
bool HeroCombat_b_Within(OBJ_tdst_GameObject* hero, char* v, int32_t action, float f_Time);

float HeroCombat_f_Now();

// The hero's fight target (mo_Target): the mo_CombatTarget word that his
// ground and hurt routines share; none for an empty word.
OBJ_tdst_GameObject* HeroCombat_pst_Target(char* v);
