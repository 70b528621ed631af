// Procedures of the enemy models that the combat manager forwards its
// questions to. Each takes the enemy object first.
#pragma once

#include "AIstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;
struct WOR_tdst_Network;

// Model keys of the actors the combat manager tells apart.
enum : uint32_t
{
    Enemy_C_ModelHero = 0xcc000230,
    Enemy_C_ModelCompanion = 0x3300068e,
    Enemy_C_ModelSornMan = 0x320007af,
    Enemy_C_ModelSornBird = 0x33000908,
    Enemy_C_ModelSornKomodo = 0x33000a8d,
    Enemy_C_ModelOrvane = 0x6c0000d0,
    Enemy_C_ModelOrvaneBoss = 0x7000046a,
    Enemy_C_Model116d = 0x3300116d,
    Enemy_C_Model2a41 = 0x32002a41,
    Enemy_C_Model146e = 0x0800146e,
    Enemy_C_Model0f85 = 0x32000f85,
    Enemy_C_Model0399 = 0x08000399,
    Enemy_C_ModelCbb2 = 0x057ccbb2,
    Enemy_C_Model2491 = 0x32002491,
    Enemy_C_Model011b = 0x3300011b,
};

// Variables of the enemy models that the manager reads, by byte offset.
enum : uint32_t
{
    SornMan_C_ArmourCount = 1364, // mi_ArmourCount
    SornBird_C_Armour = 76,
    SornKomodo_C_Armour = 120,
    BoundActor_C_Actor = 92, // model 0x32000f85: the actor it is bound to
};

int32_t fn_SornManGetSide(OBJ_tdst_GameObject* sornMan);
// The hero's power no longer acts on the SornMan: its dissolve effect ends.
void fn_EndHeroPowerOnActor(OBJ_tdst_GameObject* sornMan);
// The SornMan's texture dissolve on its holder object: reset, and the
// running transition stopped.
void fn_ResetDissolve(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* holder);
void fn_StopDissolveTransition(OBJ_tdst_GameObject* sornMan);
int32_t fn_SornManGetStateFlags(OBJ_tdst_GameObject* sornMan);
int32_t fn_SornManAcceptInteraction(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* requester,
                                    int32_t interaction);
int32_t fn_SornManGetHitCategory(OBJ_tdst_GameObject* sornMan);
// The actor's registered action word whose low 16 bits are the id.
void fn_iGetRegisteredAction(OBJ_tdst_GameObject* actor, int32_t* out, int32_t id);
int32_t fn_SornManProcessHit(OBJ_tdst_GameObject* sornMan, AI_tdst_Message* message);
// The SornMan's life points; its rules of engagement and fighting height
// band as a spawner hands them over; its spawner forgotten.
int32_t fn_SornManGetLifePoints(OBJ_tdst_GameObject* sornMan);
void fn_SornManSetRules(OBJ_tdst_GameObject* sornMan, int32_t flags);
void fn_SetZoneHeights(OBJ_tdst_GameObject* sornMan, float low, float high);
void fn_ClearSpawner(OBJ_tdst_GameObject* sornMan);
// The SornBird's death (with the rewind cut when i_CutRewind is 1), and its
// group's spawner reference cleared.
void fn_SornBirdDie(OBJ_tdst_GameObject* bird, int32_t i_CutRewind);
void fn_SornBirdDetachGroup(OBJ_tdst_GameObject* bird);
// The flyer falls from its group (flag 1: for good).
void fn_SornFlyerKnockDown(OBJ_tdst_GameObject* flyer, int32_t flag);
// A spawner reports its progress to the listening spawner.
void fn_AddProgressSource(OBJ_tdst_GameObject* listener, OBJ_tdst_GameObject* spawner);
// Pushes the SornMan along the horizontal unit vector with the values c, d.
void fn_SornManRepulse(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* away, float c, float d);
void fn_SornManGetArmour(OBJ_tdst_GameObject* sornMan, int32_t* armour);
int32_t fn_SornBirdGetState(OBJ_tdst_GameObject* sornBird);
int32_t fn_SornBirdAcceptInteraction(OBJ_tdst_GameObject* sornBird, int32_t interaction);
int32_t fn_SornBirdGetArmour(OBJ_tdst_GameObject* sornBird);
int32_t fn_SornKomodoGetStateFlags(OBJ_tdst_GameObject* sornKomodo);
int32_t fn_SornKomodoAcceptInteraction(OBJ_tdst_GameObject* sornKomodo, int32_t interaction);
int32_t fni_GetCurrentAction(OBJ_tdst_GameObject* orvane);
int32_t fni_Action_ActionInterraction(OBJ_tdst_GameObject* orvane, int32_t interaction);
int32_t fn_OrvaneProcessHit(OBJ_tdst_GameObject* orvane, AI_tdst_Message* message);
int32_t fn_DroneGetState(OBJ_tdst_GameObject* drone);
int32_t fn_DroneAcceptInteraction(OBJ_tdst_GameObject* drone, int32_t interaction);
int32_t fn_DroneProcessHit(OBJ_tdst_GameObject* drone, AI_tdst_Message* message);
OBJ_tdst_GameObject* fno_GetBoundActor(OBJ_tdst_GameObject* actor);

// A SornMan writes back the grid value saved for the cell it occupies, or
// marks that cell blocked.
void fn_RefreshGridLink(OBJ_tdst_GameObject* sornMan);
void fn_UpdateGridState(OBJ_tdst_GameObject* sornMan);

// The navigation node network: the next node toward the actor from the
// node, and a random free point of a node's area around a position.
OBJ_tdst_GameObject* fn_FindNextNode(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                     OBJ_tdst_GameObject* node, const MATH_tdst_Vector* position);
MATH_tdst_Vector fn_PickPointInNodeArea(OBJ_tdst_GameObject* node, const MATH_tdst_Vector* position);

// Whether the SornMan fights, and whether the bird's group does (0 without
// a group).
int32_t fn_bSornManIsFighting(OBJ_tdst_GameObject* sornMan);
int32_t fn_bSornBirdIsFighting(OBJ_tdst_GameObject* sornBird);

// A SornMan's part in the group attack on the hero.
int32_t fn_bSornManWaveReady(OBJ_tdst_GameObject* sornMan);
int32_t fn_bSornManCanJoinWave(OBJ_tdst_GameObject* sornMan);
void fn_SornManPrepareWaveAttack(OBJ_tdst_GameObject* sornMan);
void fn_SornManStartWaveAttack(OBJ_tdst_GameObject* sornMan, int32_t mode);
int32_t fn_bIsAttackPending(OBJ_tdst_GameObject* sornMan);
int32_t fn_bSornManWaveStepDone(OBJ_tdst_GameObject* sornMan);
void fn_SornManEndWave(OBJ_tdst_GameObject* sornMan);

// Shows (1) or hides (0) the object's two bone parts, or the object itself
// when it has none.
void fn_ShowBoneParts(OBJ_tdst_GameObject* object, int32_t flag);

// The villain's copy: the hit message of the blow its current action deals,
// and the villain's answer when a copy's blow lands.
void fnv_Build_Hit_Message(OBJ_tdst_GameObject* copy, AI_tdst_Message* out);
void fnv_Orvane_Copy_Hits(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* copy);
// Neighbours of the villain's routines: the copy's weapon contact test, the
// squared horizontal distance of two points (the object is not used), the
// proximity animator's watched object (0 none, 1 the hero, or an object),
// a partial turn toward a point, and the combat manager's flag for a main
// actor.
void fnb_Check_Weapon_Hit(OBJ_tdst_GameObject* copy, int32_t* out);
void fn_TurnTowardPoint(OBJ_tdst_GameObject* object, int32_t* done, const MATH_tdst_Vector* point, float rate);
void fn_SetMainActorFlag(OBJ_tdst_GameObject* manager, int32_t* out, OBJ_tdst_GameObject* actor, int32_t value);
// The proximity animator: its second watched object (0 none, 1 the hero,
// or an object), and the trigger of its alternative sequence.
void fn_SetWatchedObject(OBJ_tdst_GameObject* animator, OBJ_tdst_GameObject* value);
void fn_TriggerProximityAnimator(OBJ_tdst_GameObject* animator);
// Squared horizontal distance between the points; the object is unused.
void fn_GetFlatDistance2(OBJ_tdst_GameObject* object, float* value, const MATH_tdst_Vector* a,
                         const MATH_tdst_Vector* b);
// The hero's shake level rises to at least the value while he tracks it.
void fn_RaiseHeroShake(OBJ_tdst_GameObject* hero, float value);
// The griffin takes its controller's mode, and with mode 0 its value and
// anchor.
void fn_ApplyGriffinController(OBJ_tdst_GameObject* controller, OBJ_tdst_GameObject* griffin);
// The komodo column manager takes (1) or frees (0) a column node for the
// occupant, with the node's links.
void fn_SetColumnOccupant(OBJ_tdst_GameObject* manager, WOR_tdst_Network* network, OBJ_tdst_GameObject* node,
                          int32_t take, OBJ_tdst_GameObject* occupant);
