// The Combat_Manager's procedures that other models call. Each takes the
// manager object first; a query answers through its result.
#pragma once

#include "AIstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    Combat_C_ManagerKey = 0x08002717,
};

// Actor codes a stored reference may hold for the two main actors.
inline OBJ_tdst_GameObject* const C_ActorCode_Hero = reinterpret_cast<OBJ_tdst_GameObject*>(1);
inline OBJ_tdst_GameObject* const C_ActorCode_Companion = reinterpret_cast<OBJ_tdst_GameObject*>(2);

// What a slot holder receives when its main actor leaves the fight: the
// main actor is the message's second object.
inline constexpr AI_tdst_MessageKind Combat_C_Msg_MainActorGone{2, 557};

// Registers an actor with the manager: kind 2 a target, kind 1 an
// attacker. 1 when added or already listed (and for any other kind, which
// stores nothing), 0 when the list is full.
int32_t fn_RegisterCombatActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t i_Kind);
void fn_UnregisterCombatActor(OBJ_tdst_GameObject* manager, int32_t i_Kind, OBJ_tdst_GameObject* actor);

// The engagement count: enemies still to be fought.
void fn_DecreaseEngagedCount(OBJ_tdst_GameObject* manager, int32_t count);
int32_t fn_iGetEngagedCount(OBJ_tdst_GameObject* manager);
// 1 when the actor is one of the two main actors and is being fought (an
// attack counted on it, or the manager's override set).
void fn_bIsMainActorInCombat(OBJ_tdst_GameObject* manager, int32_t* out, OBJ_tdst_GameObject* actor);
// The free attack turn: one attacker in one frame out of eight.
int32_t fn_bIsCombatFree(OBJ_tdst_GameObject* manager);
void fn_TakeAttackTurn(OBJ_tdst_GameObject* manager);
void fn_ResetEngagement(OBJ_tdst_GameObject* manager);

// Time stamps: which bit 0 the second combat time, bit 1 the attack start.
void fn_SetCombatTime(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t i_Which, float f_Value);
void fn_MarkMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
int32_t fn_bIsMainActorMarkOld(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_StampHeroEngage(OBJ_tdst_GameObject* manager);
// Answers 0 always; sets the override only for a main actor.
int32_t fn_SetAttackedOverride(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t i_Value);
void fn_CountKill(OBJ_tdst_GameObject* manager);
// Enemy deaths counted for the hint manager.
int32_t fn_iGetTotalKillCount(OBJ_tdst_GameObject* manager);
// The hero tells the manager he died: the calm timer stops ending battles.
void fn_NotifyCombatManagerDeath(OBJ_tdst_GameObject* manager);
void fn_UpdateMainActorCooldowns(OBJ_tdst_GameObject* manager);
void fn_AddWatchedActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_RemoveWatchedActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);

// Main actors: the targets that own a formation ring.
int32_t fn_iGetMainActorIndex(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
int32_t fn_AddMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_RemoveMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_IncrementMainActorCounter(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                  OBJ_tdst_GameObject* mainActor);
// The formation rings: one per main actor (layout 0), five slots each.
// Out-of-range indices answer "full".
int32_t LayoutMatrix_IsFull(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t layout,
                            OBJ_tdst_GameObject* attacker);
int32_t GetBestLayoutFromActor(OBJ_tdst_GameObject* manager, int32_t mainActor, OBJ_tdst_GameObject* attacker);
// 1 full, 0 not, -1 for an invalid index.
int32_t fn_iIsFormationFull(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t layout);
void fn_ReleaseStaleSlots(OBJ_tdst_GameObject* manager);
void fn_RerollSlotModes(OBJ_tdst_GameObject* manager);
void fn_RemoveFromFormations(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* attacker);
int32_t fn_iCountCloseAttackers(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor);
int32_t fn_iCountSlotsFor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor,
                          OBJ_tdst_GameObject* attacker);
// 9999 without a holder to measure, -1 for main-actor index -1.
float fn_fGetNearestAttackerDistance(OBJ_tdst_GameObject* manager, int32_t mainActor, OBJ_tdst_GameObject* other);
void fn_SendToSlotHolders(OBJ_tdst_GameObject* manager, int32_t mainActor, const AI_tdst_Message* message);
int32_t fn_iGetSlotNumber(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t slot, int32_t k);
void fn_MarkAttackerCells(OBJ_tdst_GameObject* manager, int32_t i_Kind, int32_t i_Mark);
// Moves the actor onto walkable ground between itself and the point.
int32_t fn_bPlaceActorNearPoint(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector* point,
                                OBJ_tdst_GameObject* actor);
void fn_DrawFormation(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t layout, int32_t colour);
void fn_DrawSlot(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t layout, int32_t slot, int32_t colour,
                 int32_t mode);
// Lays out ring (main actor, layout) of n slots at the radius and depth,
// turned by the angle: slot directions, ground tests, markers, placeholder.
void fn_ComputeFormationRing(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t layout, int32_t slots,
                             float radius, float depth, float angle);
// Walks the marker in from the centre onto free grid cells; 1 when it
// stands on a cell that is not blocked.
int32_t fn_bFitSlotMarker(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector* centre, OBJ_tdst_GameObject* marker);
// Keeps the grid cell under main actor i marked (8), giving the last one
// back (0); wall cells (bit 0x20) are never written.
void fn_MarkMainActorCell(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t ignored);
// The fight's own frame and the engagement count call it under this name.
inline constexpr auto& fn_SetMainActorCell = fn_MarkMainActorCell;
// Slots of the main actor's ring held by others than the attacker and the
// placeholder; owners other than the placeholder within 4 m of him.
int32_t fn_iCountSlotOwners(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor,
                            OBJ_tdst_GameObject* attacker);
int32_t fn_iCountCloseSlotOwners(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor);
// Gives the attacker the slot of its side of the main actor's ring (the
// nearest free one, its own while under 5 s old, the sector's when all are
// held) and writes the chosen results below (layout -1 when none); the
// other description's name for fn_FindFormationSlot.
void fn_RequestSlot(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, OBJ_tdst_GameObject* attacker,
                    int32_t flags);
// The state word of the actor's slot in the main actor's ring, stamped.
void fn_SetFormationSlotState(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                              OBJ_tdst_GameObject* mainActor, int32_t state);
// Results of the last slot request.
int32_t fn_iGetSlotResultLayout(OBJ_tdst_GameObject* manager);
float fn_fGetSlotResultA(OBJ_tdst_GameObject* manager);
float fn_fGetSlotResultB(OBJ_tdst_GameObject* manager);
float fn_fGetSlotResultC(OBJ_tdst_GameObject* manager);
MATH_tdst_Vector fn_GetSlotCentre(OBJ_tdst_GameObject* manager);
MATH_tdst_Vector fn_GetSlotOffset(OBJ_tdst_GameObject* manager);

// Where fn_bPlaceActorNearPoint puts an actor d from the point, probing
// the cell cost at distance r along the line (-1 off the grid); a negative
// answer leaves the actor where it is.
float Combat_f_PlaceDistance(float d, int32_t (*costAt)(float r, void* context), void* context);

// Orders to attackers: a message of type 2048 whose id is the order code,
// and the move-away order that clears space around a point.
inline constexpr int32_t Combat_C_OrderType = 2048;
enum : int32_t
{
    Combat_C_OrderGoTo = 1,
    Combat_C_Order2 = 2,
    Combat_C_OrderAttack = 3,
    Combat_C_Order7 = 7,
};
inline constexpr AI_tdst_MessageKind Combat_C_Msg_MoveAway{9345, 6235};
// Model of the navigation nodes; mode 2 lets a destination be any free
// point of the node's area.
inline constexpr uint32_t Combat_C_NavNodeModel = 0x08002881;

// Order 3: attack the actor.
AI_tdst_Message fn_MakeOrderMessage(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// Order 1: move to the destination, the zone or waypoint it leads to in the
// sender field; order 2: approach the actor; order 7.
AI_tdst_Message fn_MakeMoveOrderMessage(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector* destination,
                                        const MATH_tdst_Vector* direction, OBJ_tdst_GameObject* to);
AI_tdst_Message fn_MakeOrder2Message(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
AI_tdst_Message fn_MakeOrder7Message(OBJ_tdst_GameObject* manager);
// Sends the order to the actor from the manager (a message of another type
// is reported and sent all the same).
void fn_GiveOrder(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, const AI_tdst_Message* message);
// The nearest active entry of the list (1 targets, 2 attackers) strictly
// nearer than the distance; the first of equal distances.
OBJ_tdst_GameObject* fn_GetNearestListedActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                              int32_t list, float maxDistance);
// The next waypoint from the waypoint, as the root zone of its network
// chooses it; none when the waypoint has no network.
OBJ_tdst_GameObject* fn_GetNetworkDestination(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                              OBJ_tdst_GameObject* waypoint, const MATH_tdst_Vector* position);
// Navigation zones (the zone first): the next node of the zone's network
// from a node, the flags of a link, a free point of the zone's area away
// from the target, and the last point of a straight walk on the grid.
OBJ_tdst_GameObject* fn_NextNetworkNode(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* from);
int32_t fn_iGetNetworkLinkFlags(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to);
MATH_tdst_Vector fn_GetCombatNavigationPoint(OBJ_tdst_GameObject* zone, const MATH_tdst_Vector* target);
MATH_tdst_Vector fn_WalkGridTowards(OBJ_tdst_GameObject* zone, const MATH_tdst_Vector* from,
                                    const MATH_tdst_Vector* to);
// The order for the actor (all zero when none could be made); the order
// kind's builder, also known as fn_BuildCombatOrder.
AI_tdst_Message fn_MakeNavigationOrder(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                       OBJ_tdst_GameObject* node, int32_t i_Kind, int32_t i_Order, float f_MaxDistance);
// Sends the main actor's slot holders strictly inside the radius of the
// point to free spots on the circle around it.
void fn_ClearSpaceAroundPoint(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor,
                              const MATH_tdst_Vector* v_Point, float radius, OBJ_tdst_GameObject* excluded);
void fn_SendMoveAwayOrder(OBJ_tdst_GameObject* attacker, const MATH_tdst_Vector* spot,
                          const MATH_tdst_Vector* direction);
// The object's mode word (its variable at offset 12).
int32_t fn_iGetCameraMode(OBJ_tdst_GameObject* object);
// The nearest active actor of the list (1 targets, 2 attackers) strictly
// nearer than the distance to the actor; none when there is none.
OBJ_tdst_GameObject* fn_FindNearestCombatActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                               int32_t kind, float maxDistance);

// The battle music: battle (kind 3) while an attacker fights the hero,
// normal (kind 0) after ten calm seconds, victory (kind 4) when a spawned
// group is wiped out.
enum : int32_t
{
    Combat_C_MusicNormal = 0,
    Combat_C_MusicBattle = 3,
    Combat_C_MusicVictory = 4,
};
void fn_UpdateBattleMusic(OBJ_tdst_GameObject* manager);
void fn_StartBattle(OBJ_tdst_GameObject* manager);
void fn_EndBattle(OBJ_tdst_GameObject* manager);
void fn_EndBattleWon(OBJ_tdst_GameObject* manager);
int32_t fn_bIsBattleOn(OBJ_tdst_GameObject* manager);
void fn_SetFightOver(OBJ_tdst_GameObject* manager);
int32_t fn_bIsAnyAttackerFighting(OBJ_tdst_GameObject* manager);

// Attack bookkeeping, the teleport-attack decision and the group attack
// of the hero's slot holders.
void fn_ResetAttackCounts(OBJ_tdst_GameObject* manager);
void fn_AdvanceEngageCycle(OBJ_tdst_GameObject* manager);
void fn_SetHeroAttackTime(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
int32_t fn_bWasMainActorAttacked(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_IncreaseEngagedCount(OBJ_tdst_GameObject* manager, int32_t i_Count);
int32_t fn_iFindReadyAttacker(OBJ_tdst_GameObject* manager);
void fn_CountAttackOnMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// The formation slot search for an attacker around a main actor (flags 63:
// every result), and the marker of the slot it last gave: on a ring without
// marker objects, the slot's place on the ring.
void fn_FindFormationSlot(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor,
                          OBJ_tdst_GameObject* attacker, int32_t flags);
void fn_GetChosenMarkerPos(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out);
float fn_fGetCrowdLevel(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t i_Category);
void fn_StampMainActorNear(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, const MATH_tdst_Vector* v_Pos);
int32_t fn_bAllowTeleportAttack(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                OBJ_tdst_GameObject* other);
// The teleport state asks it under this name.
inline constexpr auto& fn_bMayTeleportStrike = fn_bAllowTeleportAttack;
void fn_UpdateWaveAttack(OBJ_tdst_GameObject* manager);
// Whom an enemy fights after a blow: the candidate not busy, else the main
// actor with room (an actor code passed stays a code).
OBJ_tdst_GameObject* fn_iChooseTarget(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* o_First,
                                      OBJ_tdst_GameObject* o_Second);
// 1 when the actor is taken up by the fight around it: the other name of
// fn_bIsMainActorEngageable.
int32_t fn_bIsActorBusy(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// The combat category of an actor, asked of its model: the hero's, the
// companion's and the SornMan's own, 0 for the other models it knows and,
// reported, for any other.
int32_t fn_iGetActorCombatCategory(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// Where to aim at an actor, by its model ((0, 0, 0) for an unknown one).
MATH_tdst_Vector fn_GetActorAimPosition(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// An enemy's life points by its model; 0 for any other actor, unreported.
int32_t fn_iGetEnemyLifePoints(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// The model of key 0x33000908 answers from its variables: its life (+76,
// rounded) and its state flags (+176).
int32_t fn_iGetLifeFromVariable(OBJ_tdst_GameObject* actor);
int32_t fn_iGetStateFlagsFromVariable(OBJ_tdst_GameObject* actor);

// Sends every registered attacker (recipients 1) a message of type 2 with
// the id and parameter; other recipients are refused.
void fn_NotifyAttackers(OBJ_tdst_GameObject* manager, int32_t param, int32_t recipients, int32_t id);
// The spawner's name for it (mode: the recipients).
void fn_BroadcastToAttackers(OBJ_tdst_GameObject* manager, int32_t param, int32_t mode, int32_t id);
// 1 while the hero's power runs and the position is nearer than 15 m to him.
int32_t fn_bIsInHeroPowerRange(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector* position);
// 1 while slow motion runs and main actor 0 started it.
int32_t fn_bIsHeroSlowMotion(OBJ_tdst_GameObject* manager);
// The life points of an actor by its model; 0 for none and unknown models.
int32_t fn_iGetActorLifePoints(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
int32_t fn_iGetActorLife(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// 128 for the companion, the hero's own (0); 0 for any other model.
int32_t GetActorPriority(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);

// Attack turns: tokens per main actor (at most four) that expire after the
// token duration, and the turn handed by slot score to ready slot holders.
void fn_ArmAttackToken(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target, float delay);
void fn_RearmAttackTokens(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target, float delay);
void fn_OpenAttackSlot(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* attacker, OBJ_tdst_GameObject* target);
int32_t fn_bTakeAttackTurn(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* attacker, OBJ_tdst_GameObject* target);
// The attacker's turn at the target when a token is free: the token is
// armed at once (it runs the token duration) and 1 answered; 0 while the
// target's tokens are all running.
int32_t fn_bClaimAttackTurn(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* attacker, OBJ_tdst_GameObject* target);
void fn_UpdateAttackTokens(OBJ_tdst_GameObject* manager);
void fn_UpdateAttackTokenDuration(OBJ_tdst_GameObject* manager);
// The grid cost under the main actor (0 for no main actor), and whether
// attackers may close in: a priority of 128 at least and an attacker
// close by, or a slot first taken less than 25 s ago.
int32_t fn_iGetMainActorCellCost(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor);
int32_t fn_bIsMainActorEngageable(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target);
// Enters the actor into the main-actor list (its index, or -1 for none and
// when both entries hold others) and lays out its ring once.
int32_t fn_iAddMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);

// Records the actor that started slow motion and whether it runs.
void fn_SetSlowMotionActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t on);
// 1 while the manager's slow motion runs; 1 while a hero power runs.
int32_t fn_bIsSlowMotionActive(OBJ_tdst_GameObject* manager);
int32_t fn_bIsHeroPowerActive(OBJ_tdst_GameObject* manager);
// Switches the hero's power flag; off also ends the power's effect on the
// attackers of both main actors.
void fn_SetHeroPowerActive(OBJ_tdst_GameObject* manager, int32_t value);

// Questions about an actor of any family, answered by its own model; a
// missing or inactive actor gets the neutral answer.
int32_t fn_bIsOtherSide(OBJ_tdst_GameObject* manager, int32_t i_Side, OBJ_tdst_GameObject* actor);
int32_t fn_iGetActorStateFlags(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
int32_t fn_bActorAcceptsInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* requester,
                                    OBJ_tdst_GameObject* actor, int32_t i_Interaction);
OBJ_tdst_GameObject* fno_GetLinkedActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// 0, 2 or 3: the hero's attacks treat classes 2 and 3 apart.
int32_t fn_iGetActorHitCategory(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// 1 when the hit message reached the actor.
int32_t fn_bDeliverHit(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, AI_tdst_Message* message);
// The armour an actor still has, asked of its own model; 0 for none.
int32_t fn_iGetActorArmour(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);

// Interaction kinds of fn_bActorAcceptsInteraction.
enum : int32_t
{
    C_ActorInteraction_Counter = 1,
    C_ActorInteraction_WallingAttack = 2,
    C_ActorInteraction_Retrieve = 3,
    C_ActorInteraction_Retrieve_Request = 4,
    C_ActorInteraction_Retrieve_Cancel = 5,
    C_ActorInteraction_Frozen_Status = 6,
    C_ActorInteraction_RetrieveStanding = 7,
    C_ActorInteraction_RetrieveStanding_Cancel = 8,
};

// The hero's combat situation as the enemies ask it (the hero object first).
int32_t fn_iGetCombatCategory(OBJ_tdst_GameObject* hero);
int32_t fn_iGetHeroActionCategory(OBJ_tdst_GameObject* hero);
MATH_tdst_Vector fn_GetHandPosition(OBJ_tdst_GameObject* hero);
int32_t fn_bIsHeroInSwordStance(OBJ_tdst_GameObject* hero);
// How many frames on end the hero has not moved (0 for none).
int32_t fn_iGetHeroStillFrames(OBJ_tdst_GameObject* hero);
// Raises the hero's proximity level while he tracks it; never lowers it.
void fn_RaiseProximityLevel(OBJ_tdst_GameObject* hero, float level);
// The level an enemy at the squared distance reports: 1 at 3 m, 0 at 10 m.
float Combat_f_ProximityLevel(float distance2);

// The enemies' other names for the manager's procedures above (the manager
// first), and the few they add: freeing an actor's slots at one main actor
// and putting off that main actor's attack turns.
void fn_StampTeleportTime(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor);
int32_t fn_bIsTeleportStampElapsed(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor);
void fn_StampTeleportStrike(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, OBJ_tdst_GameObject* actor);
void fn_CountCutDownActor(OBJ_tdst_GameObject* manager);
void fn_SetAttackTimeStamp(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t kind, float time);
int32_t fn_iCountFreeSlots(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, OBJ_tdst_GameObject* actor);
float fn_fGetEngagementShare(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, int32_t category);
int32_t fn_iGetActorReactionCode(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_TakePathSearchSlot(OBJ_tdst_GameObject* manager);
void fn_StampSlotTakenTime(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, const MATH_tdst_Vector* pos);
// The attack-turn score of the slot the actor holds at the target, one up.
void fn_RaiseSlotAttackScore(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* target);
void fn_ReleaseFormationSlot(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
AI_tdst_Message fn_MakeTargetOrder(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target);
void fn_ReleaseTargetSlots(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, OBJ_tdst_GameObject* actor);
void fn_DelayAttackTurns(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, float delay);
