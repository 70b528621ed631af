// Private to the companion routines: variable access, her cached
// references and the small steps several routines share.
#pragma once

#include "AIcontext.h"
#include "AIstruct.h"
#include "CompanionVars.h"
#include "Ptr32.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;
struct AI_tdst_Function;

consteval const SCR_tdst_Var& TwVar(std::string_view name)
{
    return SCR_Var(Companion_Vars, name);
}
consteval const SCR_tdst_Var& SideVar(std::string_view name)
{
    return SCR_Var(SideModel_Vars, name);
}

template <class T> inline T& Tw_Ref(char* vars, const SCR_tdst_Var& v, uint32_t i = 0)
{
    return *SCR_pVar<T>(vars, v, i);
}

#define TW_INT(vars, name, ...) Tw_Ref<int32_t>(vars, TwVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define TW_FLOAT(vars, name, ...) Tw_Ref<float>(vars, TwVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define TW_VEC(vars, name, ...) Tw_Ref<MATH_tdst_Vector>(vars, TwVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define TW_OBJ(vars, name, ...) Tw_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, TwVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define TW_FN(vars, name, ...) Tw_Ref<Ptr32<AI_tdst_Function>>(vars, TwVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define SIDE_INT(vars, name) Tw_Ref<int32_t>(vars, SideVar(name))
#define SIDE_FLOAT(vars, name) Tw_Ref<float>(vars, SideVar(name))
#define SIDE_OBJ(vars, name) Tw_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, SideVar(name))

// Objects of the level the companion routines share, resolved again after
// each world load.
enum Tw_tde_Ref : uint32_t
{
    Tw_C_RefHero,
    Tw_C_RefProjectile,
    Tw_C_RefActorManager,
    Tw_C_RefSectorManager,
    Tw_C_RefCombatManager,
    Tw_C_RefGlobal,
    Tw_C_RefGameState,
    Tw_C_RefIOManager,
    Tw_C_RefMarker,
    Tw_C_RefCamera,
    Tw_C_RefCount,
};
OBJ_tdst_GameObject* Tw_pst_Ref(Tw_tde_Ref ref);
// Her routines by key (none when the table lacks them).
AI_tdst_Function* Tw_pst_Behaviour();
AI_tdst_Function* Tw_pst_LookAt();
AI_tdst_Function* Tw_pst_Function(uint32_t key);
// Whether the object runs one of the models of the keys (none: no).
bool Tw_b_HasModel(OBJ_tdst_GameObject* object, uint32_t modelKey);
// Starts the action again from its first frame when it already plays.
void Tw_RestartAction(OBJ_tdst_GameObject* object, int32_t action);

// The variables of the object's instance (actor codes resolved); null
// without one.
char* Tw_pc_Vars(OBJ_tdst_GameObject* object);
// The running instance's variables.
char* Tw_pc_CurrentVars();

// The running state's companion and her variables; false without either.
struct Tw_tdst_State
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Tw_pc_CurrentVars();
    explicit operator bool() const { return self && v; }
};

// The hero as main actor 0; none without.
OBJ_tdst_GameObject* Tw_pst_Hero();
MATH_tdst_Vector Tw_st_Pos(OBJ_tdst_GameObject* object);
MATH_tdst_Vector Tw_st_Sight(OBJ_tdst_GameObject* object);
float Tw_f_Distance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b);
float Tw_f_Length(const MATH_tdst_Vector& v);
MATH_tdst_Vector Tw_st_Normalised(const MATH_tdst_Vector& v);
bool Tw_b_IsZero(const MATH_tdst_Vector& v);
// Whether the object can be used: a switch or an edge object, or one with
// extended flag 2. Reports the case otherwise.
bool Tw_b_IsInteractable(OBJ_tdst_GameObject* object);
// The wall-clock second of the script clock.
float Tw_f_Now();

// Voice answer: speech for the duration, then line n of her list.
void Tw_Say(OBJ_tdst_GameObject* companion, char* v, int32_t line, int32_t mode, float delay, float speech = 1.0f);

// Clears the bits of her flag word, keeping the others.
void Tw_ClearFlags(char* v, int32_t clearFlags);

// Frequency that makes an item of `duration` seconds at `frequency` last
// `seconds`, at most 255.
float Tw_f_FittedFrequency(float frequency, float duration, float seconds);

// The procedures of her own model that her routines share.
void fn_RequestPath(OBJ_tdst_GameObject* companion, float* out, const MATH_tdst_Vector* destination);
void fn_bIsLadderOnSegment(OBJ_tdst_GameObject* companion, int32_t* out);
void fn_bIsGapOnSegment(OBJ_tdst_GameObject* companion, int32_t* out);
void fn_iSkipGapPoints(OBJ_tdst_GameObject* companion, int32_t* out, int32_t n);
void fn_oGetObstacleToPathPoint(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out);
void fn_oGetObstacleToTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out);

void fn_UpdatePendingInteractions(OBJ_tdst_GameObject* companion);
void fn_bReleaseDoneInteractions(OBJ_tdst_GameObject* companion, int32_t* released);
void fn_iGetBestInteraction(OBJ_tdst_GameObject* companion, int32_t* index);
void fn_SwitchToInteraction(OBJ_tdst_GameObject* companion, int32_t index);
void fn_StartInteraction_GoTo(OBJ_tdst_GameObject* companion, int32_t index);
void fn_StartInteraction_Use(OBJ_tdst_GameObject* companion, int32_t index);
void fn_StartInteraction_Follow(OBJ_tdst_GameObject* companion, int32_t index);
void fn_StartInteraction_Teleport(OBJ_tdst_GameObject* companion, int32_t index);
void fn_StartInteraction_Script(OBJ_tdst_GameObject* companion, int32_t index);
void fn_FollowPath(OBJ_tdst_GameObject* companion, int32_t forceSearch);
void fn_RelayEventToLinkedObjects(OBJ_tdst_GameObject* object);

void fn_ProcessEventMessages(OBJ_tdst_GameObject* companion, int32_t* handled, AI_tdst_Message* message);
void fn_ProcessStateMessages(OBJ_tdst_GameObject* companion, int32_t* handled, AI_tdst_Message* message);

// Her orient transitions and her hurt procedure: her model's own, apart
// from the hero's of the same names.
namespace Taweli
{
void fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject* companion, int32_t i_NbTransitions);
void fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject* companion, int32_t i_Step,
                                       const MATH_tdst_Vector* v_Position, const MATH_tdst_Vector* v_Sight,
                                       const MATH_tdst_Vector* v_Up, float f_Time, int32_t i_StartAction,
                                       int32_t i_Timed, AI_tdst_Function* k_NextState, int32_t i_EndAction);
void fn_StartOrientTransition(OBJ_tdst_GameObject* companion, int32_t i_ZeroSpeed, int32_t i_HoldStill);
void fn_FitActionToDuration(OBJ_tdst_GameObject* companion, float f_Duration);
void ProcessHurtMessages(OBJ_tdst_GameObject* companion, int32_t* handled, AI_tdst_Message* message);
} // namespace Taweli

// Death, once: the camera told (id 1 for -2), her combat registration
// dropped, the time, class 4, the voices stopped and track 2 on
// Taweli_Dead; a negative action keeps the one she plays.
void fn_Die(OBJ_tdst_GameObject* companion, int32_t action);
// Out of combat back to her behaviour with the action.
void fn_LeaveCombat(OBJ_tdst_GameObject* companion, int32_t action);
void fn_SetFaceAction(OBJ_tdst_GameObject* companion, int32_t i_Action);
void fn_StartSpeech(OBJ_tdst_GameObject* companion, float f_Duration);
void fn_UpdateSpeech(OBJ_tdst_GameObject* companion);

void fn_SaveCommandState(OBJ_tdst_GameObject* companion);
void fn_RestoreCommandState(OBJ_tdst_GameObject* companion);
void fn_InitCommandState(OBJ_tdst_GameObject* companion);
void fn_Deactivate(OBJ_tdst_GameObject* companion);
void fn_UnregisterFromManagers(OBJ_tdst_GameObject* companion);

// Small shared steps of her states.
// 1, or 2 while alert.
void fn_iGetIdleAction(OBJ_tdst_GameObject* companion, int32_t* out);
// 3, or 4 while alert.
void fn_iGetWalkAction(OBJ_tdst_GameObject* companion, int32_t* out);
// Back to the behaviour state with the action: class 1, sub-state 1000.
void fn_ReturnToBehaviour(OBJ_tdst_GameObject* companion, int32_t action);
// 1 when the hero is within the radius of her and a ray from the hero's
// position raised by the height reaches her.
void fn_bIsHeroInReach(OBJ_tdst_GameObject* companion, int32_t* out, float radius, float height);

// Her terrain moves (CompanionGround.cpp). The airborne start: with an
// item of -1 the plain action, else the action with its transition.
void fn_StartAirborne(OBJ_tdst_GameObject* companion, int32_t action, int32_t takeOff, int32_t jump, int32_t item = -1,
                      int32_t byte1 = 0, int32_t byte2 = 0);
void fn_bIsGroundMissing(OBJ_tdst_GameObject* companion, int32_t* out);
void fn_bClimbStepAhead(OBJ_tdst_GameObject* companion, int32_t* out, int32_t flagMask);
void fn_bClimbStepAhead(OBJ_tdst_GameObject* companion, int32_t* out);
// Her father becomes the ground object when it carries riders; none, or
// one that does not, lets her go. Without the object: her ground report's.
void fn_AttachToGround(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* ground);
void fn_AttachToGround(OBJ_tdst_GameObject* companion);
void fn_oGetEdgeObjectAt(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out);
void fn_FindEdgeApproach(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out, float minDist, float maxDist,
                         float minHeight, float maxHeight, int32_t interactionOnly);
void fn_SlideOffEdge(OBJ_tdst_GameObject* companion);
void fn_bGrabLedgeWhileFalling(OBJ_tdst_GameObject* companion, int32_t* out);
void fn_ProjectPointOnPlane(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, const MATH_tdst_Vector* point,
                            const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                            const MATH_tdst_Vector* direction);
void fn_GetInterceptPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, const MATH_tdst_Vector* shooter,
                          const MATH_tdst_Vector* targetPos, float speed, const MATH_tdst_Vector* targetVelocity);

// Her combat, chat and use procedures.
void fn_bUseLadder(OBJ_tdst_GameObject* companion, int32_t* out);
void fn_bUseInteractionObject(OBJ_tdst_GameObject* companion, int32_t* out);
void fn_bJumpGapOnPath(OBJ_tdst_GameObject* companion, int32_t* out);
void fn_bClimbDownLedgeOnPath(OBJ_tdst_GameObject* companion, int32_t* out);
void fn_JoinCombat(OBJ_tdst_GameObject* companion, int32_t action);
void fn_GetAimOffset(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target, MATH_tdst_Vector* out);
void fn_ReactToHit(OBJ_tdst_GameObject* companion, AI_tdst_Message* message);
void fn_StepAsideFromHero(OBJ_tdst_GameObject* companion);
void fn_UpdateNearHero(OBJ_tdst_GameObject* companion);
void fn_UpdateProximityChat(OBJ_tdst_GameObject* companion);
void fn_iGetFidgetAction(OBJ_tdst_GameObject* companion, int32_t* out);
void fn_SetBone8Pose(OBJ_tdst_GameObject* companion);
void fn_SetBone7Pose(OBJ_tdst_GameObject* companion);
void fn_ShowBone10Item(OBJ_tdst_GameObject* companion, int32_t shown);

// The hierarchy steps for routines that also use the collision built-ins
// (their headers do not go together): the father of a child, none else;
// and the object let go of its father.
OBJ_tdst_GameObject* Tw_pst_Father(OBJ_tdst_GameObject* object);
void Tw_Detach(OBJ_tdst_GameObject* object);
void Tw_AttachTo(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* father);
// Moves the object into the other's world when it is not there already.
void Tw_JoinWorldOf(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
