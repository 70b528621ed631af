// Private to the villain's routines: variable access of the three models,
// the cached level references, small vector steps, and the procedures the
// routines call on one another. Older notes name some procedures otherwise:
// fn_DroneChooseDefence is fni_Choose_Reaction, fn_DroneUpdatePerception
// fnv_Boss_Sense_Hero, fn_DroneCheckPause fnv_Boss_Wait_Timer,
// fn_DroneGetMovePoint fnv_Get_Fallback_Destination, fn_DroneTurnToward
// fni_Turn_To_Point, fn_DroneFace fnv_Face_Now, fn_DroneMoveToward
// fnv_Blend_Move, fn_DroneHitCheck fnb_Check_Weapon_Hit, fn_DroneEndBehavior
// fnv_Restart_Step, fn_DroneBeginBehavior fnv_Set_Reactive,
// fn_DroneSetSummoner fnv_Set_Orvane, fn_DroneSetParam fnv_Set_Copy_Index,
// fn_RegisterDrone fnv_Register_Drone, fn_RemoveDrone fnv_Unregister_Drone,
// fn_GetDroneFreePoint fnv_Get_Ring_Place, fn_fSqrDist2D the flat distance;
// fn_OrvaneSummonCopy is fnv_Orvane_Make_Copy, fn_OrvaneSetPresent
// fnv_Orvane_Set_Present, fn_OrvaneSetHittable fnv_Orvane_Set_Vulnerable,
// fn_OrvaneMoveToSpot fnv_Orvane_Move_To_Spot, fn_OrvaneCommentHit
// fnv_Orvane_Copy_Hits, fn_OrvaneRefuseHit the Block effect. The villain's
// signals, commands and drone loss go by both names (VillainOtherNames.cpp).
#pragma once

#include "AIstruct.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "VillainVars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

template <class T> inline T& VL_Ref(char* vars, const SCR_tdst_Var& v, uint32_t i = 0)
{
    return *SCR_pVar<T>(vars, v, i);
}

using VL_Obj = Ptr32<OBJ_tdst_GameObject>;

// Access to the variables of a copy (buffer v), of the drone manager
// (buffer m) and of the villain (buffer o).
#define OB_INT(name, ...) VL_Ref<int32_t>(v, OrvaneBoss_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define OB_FLOAT(name, ...) VL_Ref<float>(v, OrvaneBoss_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define OB_VEC(name, ...) VL_Ref<MATH_tdst_Vector>(v, OrvaneBoss_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define OB_OBJ(name, ...) VL_Ref<VL_Obj>(v, OrvaneBoss_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define OB_MSG(name) VL_Ref<AI_tdst_Message>(v, OrvaneBoss_Var(name))
#define DM_INT(name, ...) VL_Ref<int32_t>(m, Drone_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define DM_FLOAT(name, ...) VL_Ref<float>(m, Drone_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define DM_VEC(name, ...) VL_Ref<MATH_tdst_Vector>(m, Drone_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define DM_OBJ(name, ...) VL_Ref<VL_Obj>(m, Drone_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define OV_INT(name, ...) VL_Ref<int32_t>(o, Orvane_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define OV_FLOAT(name, ...) VL_Ref<float>(o, Orvane_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define OV_VEC(name, ...) VL_Ref<MATH_tdst_Vector>(o, Orvane_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define OV_OBJ(name, ...) VL_Ref<VL_Obj>(o, Orvane_Var(name) __VA_OPT__(, ) __VA_ARGS__)

// Enters a procedure on an object: the guard switches the context to it,
// self and the named buffer stand for the object and its variables; without
// an instance the procedure answers fail.
#define VL_ENTER(object, buffer, fail)                                                                                 \
    SCR_tdst_ProcGuard guard(object);                                                                                  \
    if (!guard || !guard.Vars())                                                                                       \
        return fail;                                                                                                   \
    [[maybe_unused]] OBJ_tdst_GameObject* self = guard.pst_Object;                                                    \
    [[maybe_unused]] char* buffer = guard.Vars()

// The running state's object and variables; false with nothing to act on.
struct VL_tdst_State
{
    VL_tdst_State();
    OBJ_tdst_GameObject* self;
    char* vars;
    explicit operator bool() const { return self && vars; }
};

enum VL_tde_Ref : uint32_t
{
    VL_C_RefCombatManager,
    VL_C_RefActorManager,
    VL_C_RefRewindManager,
    VL_C_RefCount,
};
// A level object of the villain's routines, resolved again after each world
// load.
OBJ_tdst_GameObject* VL_pst_Ref(VL_tde_Ref ref);
// The object of the key (the props and the villain's fixed objects).
OBJ_tdst_GameObject* VL_pst_Key(uint32_t key);
bool VL_b_HasModel(OBJ_tdst_GameObject* object, uint32_t modelKey);
// The variables of the object's instance (actor codes resolved); null
// without one.
char* VL_pc_Vars(OBJ_tdst_GameObject* object);
// The same object once actor codes are resolved on both sides.
bool VL_b_Same(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);

float VL_f_Now();
float VL_f_FrameTime();
MATH_tdst_Vector VL_st_Pos(OBJ_tdst_GameObject* object);
MATH_tdst_Vector VL_st_Sight(OBJ_tdst_GameObject* object);
MATH_tdst_Vector VL_st_Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b);
MATH_tdst_Vector VL_st_Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b);
MATH_tdst_Vector VL_st_Scale(const MATH_tdst_Vector& a, float f);
float VL_f_Length(const MATH_tdst_Vector& a);
// The vector rescaled to the length; zero stays zero.
MATH_tdst_Vector VL_st_Rescaled(const MATH_tdst_Vector& a, float length);
bool VL_b_IsZero(const MATH_tdst_Vector& a);
bool VL_b_Equal(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b);
// Squared horizontal distance through the shared flat-distance procedure.
float VL_f_Flat2(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b);
// A line through the script log, with the object it is about.
void VL_Report(const char* text, OBJ_tdst_GameObject* about);
// Whether the action playing has run out.
bool VL_b_Done(OBJ_tdst_GameObject* object);
// Puts the function of the key on the current object's track.
void VL_SetTrack(int32_t track, uint32_t key);
// The rewind history cut for the seconds unless the hero's power runs.
void VL_CutRewindUnlessPower(float seconds);
// Both weapon trails of the object on or off.
void VL_Trails(OBJ_tdst_GameObject* weapon, int32_t on);

// ---- the fighting copy ------------------------------------------------------

// A report the copy sends itself: +16 cleared, then type and id.
void OB_Report(OBJ_tdst_GameObject* self, char* v, int32_t type, int32_t id);
// Switches the copy's track 3 to the state with the behaviour code.
void OB_Switch(char* v, uint32_t stateKey, int32_t behaviour);
// The squared horizontal distance between the copy and its target.
float OB_f_TargetDist2(OBJ_tdst_GameObject* self, char* v);

void fnv_Restart_Step(OBJ_tdst_GameObject* copy);
void fnv_Set_Reactive(OBJ_tdst_GameObject* copy);
void fnv_Start_Fight(OBJ_tdst_GameObject* copy);
void fnv_Enable_Body_Modifiers(OBJ_tdst_GameObject* copy);
void fnv_Set_Orvane(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject* orvane);
void fnv_Set_Copy_Index(OBJ_tdst_GameObject* copy, int32_t n);
void fno_Get_Prop(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject** out);
void fni_Is_Hero_Opponent(OBJ_tdst_GameObject* copy, int32_t* out);

// Behaviour choice.
void fni_Choose_Reaction(OBJ_tdst_GameObject* copy, int32_t* changed);
void fnv_Boss_Sense_Hero(OBJ_tdst_GameObject* copy);
void fnv_Boss_Wait_Timer(OBJ_tdst_GameObject* copy);
void bhv_Close_Attack(OBJ_tdst_GameObject* copy);
void bhv_Weapon_Off(OBJ_tdst_GameObject* copy);
void bhv_Taunt(OBJ_tdst_GameObject* copy);
void bhv_Counter_Attack(OBJ_tdst_GameObject* copy);
void bhv_Hit_Reaction(OBJ_tdst_GameObject* copy);
void bhv_Swing(OBJ_tdst_GameObject* copy);
void bhv_Heavy_Hit(OBJ_tdst_GameObject* copy);
void bhv_Knocked_Down(OBJ_tdst_GameObject* copy);
void bhv_Wait_In_Guard(OBJ_tdst_GameObject* copy);
void bhv_Strafe(OBJ_tdst_GameObject* copy);
void bhv_Approach(OBJ_tdst_GameObject* copy);
void bhv_Nav_To_Attack_Close(OBJ_tdst_GameObject* copy);
void bhv_Hold(OBJ_tdst_GameObject* copy);
void bhv_Stop(OBJ_tdst_GameObject* copy);

// Destinations.
void fnv_Get_Fallback_Destination(OBJ_tdst_GameObject* copy, MATH_tdst_Vector* out, int32_t mode);

// Path to the target.
void fnv_Get_Nav_Goal(OBJ_tdst_GameObject* copy, MATH_tdst_Vector* out);
void fni_Find_Path(OBJ_tdst_GameObject* copy, int32_t* result, const MATH_tdst_Vector* goal);
void fni_Simplify_Path(OBJ_tdst_GameObject* copy, int32_t* out, int32_t count, OBJ_tdst_GameObject* ignored);
void fni_Find_Farthest_Visible(OBJ_tdst_GameObject* copy, int32_t* out, int32_t from, int32_t count,
                               OBJ_tdst_GameObject* ignored);
void fni_Segment_Direction(OBJ_tdst_GameObject* copy, int32_t* out, const MATH_tdst_Vector* a,
                           const MATH_tdst_Vector* b);
void fnv_Clear_Path(OBJ_tdst_GameObject* copy);
void fnv_Unmark_Own_Cell(OBJ_tdst_GameObject* copy);
void fnv_Mark_Own_Cell(OBJ_tdst_GameObject* copy);

// Steering and facing.
void fni_Turn_To_Point(OBJ_tdst_GameObject* copy, int32_t* done, const MATH_tdst_Vector* point, float rate);
void fni_Face_Point(OBJ_tdst_GameObject* copy, int32_t* done, const MATH_tdst_Vector* point);
void fnv_Face_Now(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point,
                  const MATH_tdst_Vector* from);
void fnv_Blend_Move(OBJ_tdst_GameObject* copy, float factor);
void fnv_Start_Path_Walk(OBJ_tdst_GameObject* copy);
void fni_Follow_Path(OBJ_tdst_GameObject* copy, int32_t* arrived);
void fni_Walk_To_Target(OBJ_tdst_GameObject* copy, int32_t* arrived, float stopDistance);
void fnv_Check_Target_Near_Path_End(OBJ_tdst_GameObject* copy);
void fnv_Check_Corridor_To_Target(OBJ_tdst_GameObject* copy);
void fni_Obstacle_Mask(OBJ_tdst_GameObject* copy, int32_t* out);
void fni_Corridor_Clear(OBJ_tdst_GameObject* copy, int32_t* clear, const MATH_tdst_Vector* from,
                        const MATH_tdst_Vector* to, OBJ_tdst_GameObject* ignored);
void fni_Ray_Between(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject** hit, const MATH_tdst_Vector* from,
                     const MATH_tdst_Vector* to, float height);
void fnf_Horizontal_Distance(OBJ_tdst_GameObject* copy, float* out, const MATH_tdst_Vector* a,
                             const MATH_tdst_Vector* b);

// Interaction answers.
// The copy's answer (the villain's own answers through the return value).
void fni_Action_ActionInterraction(OBJ_tdst_GameObject* copy, int32_t* accepted, int32_t type);
void fni_Get_State_Flags(OBJ_tdst_GameObject* copy, int32_t* out);
void fni_Boss_Take_Hit(OBJ_tdst_GameObject* copy, int32_t* out, const AI_tdst_Message* hit);

// ---- the drone manager ------------------------------------------------------

void fnv_Register_Drone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone);
void fnv_Unregister_Drone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone);
void fni_Find_Drone_Index(OBJ_tdst_GameObject* manager, int32_t* index, OBJ_tdst_GameObject* drone);
void fni_Get_Drone_Count(OBJ_tdst_GameObject* manager, int32_t* out);
void fnv_Get_Ring_Place(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out, OBJ_tdst_GameObject* drone,
                        const MATH_tdst_Vector* position);
void fnv_Arrange_Drones(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out, int32_t index);

// ---- the villain ------------------------------------------------------------

void fnv_Orvane_React_Attack_Choice(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* copy);
void fnv_Orvane_React_Hit(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* copy);
void fnv_Orvane_React_Swing(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* copy);
void fnv_Orvane_Copy_Defeated(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* copy);
void fnv_Orvane_Make_Copy(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* point, int32_t n);
void fnv_Orvane_Move_To_Spot(OBJ_tdst_GameObject* orvane, int32_t n);
void fnv_Orvane_Set_Present(OBJ_tdst_GameObject* orvane, int32_t present);
void fnv_Orvane_Set_Vulnerable(OBJ_tdst_GameObject* orvane, int32_t value);
void fn_OrvaneProcessCinematic(OBJ_tdst_GameObject* orvane, int32_t* answer, const AI_tdst_Message* message);
void fn_OrvaneProcessCommand(OBJ_tdst_GameObject* orvane, int32_t* answer, const AI_tdst_Message* message);
void fn_OrvaneHold(OBJ_tdst_GameObject* orvane);
void fn_OrvaneRestartMain(OBJ_tdst_GameObject* orvane, int32_t* answer);
void fn_SendMessage(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* target, int32_t type, int32_t id);

// Visual effects.
void fnv_Setup_Effects(OBJ_tdst_GameObject* orvane);
void fnv_Start_Effect_Surge(OBJ_tdst_GameObject* orvane);
void fnv_Start_Effect_Link(OBJ_tdst_GameObject* orvane);
// Points the copy effects (Link, Dissolve, Flash) at the copy, each of its
// parts with a material of its own.
void VL_AimCopyEffects(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* copy);
void fnv_Start_Effect_Palms(OBJ_tdst_GameObject* orvane);
void fnv_Start_Effect_Spark(OBJ_tdst_GameObject* orvane);
void fnv_Start_Effect_Bursts(OBJ_tdst_GameObject* orvane);
void fnv_Start_Effect_Dissolve(OBJ_tdst_GameObject* orvane);
void fnv_Start_Effect_Flash(OBJ_tdst_GameObject* orvane);
void fnv_Start_Effect_Taunt(OBJ_tdst_GameObject* orvane);
void fnv_Start_Effect_Block(OBJ_tdst_GameObject* orvane);
void fnv_Start_Effect_Rise(OBJ_tdst_GameObject* orvane);
void fnv_Start_Effect_Shimmer(OBJ_tdst_GameObject* orvane);
void fnv_Start_Effect_Gift(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* object);

// The network glider's answer to a message of type 2.
void fni_Glider_Message(OBJ_tdst_GameObject* glider, int32_t* out, const AI_tdst_Message* message);

// ---- the same procedures by the other description's names -----------------

// The villain's main behaviour: commands 1, 2, 3, 5 and 6 start the effects
// Spark, Surge, Palms, Link and Bursts.
void fn_OrvaneCommand1(OBJ_tdst_GameObject* orvane);
void fn_OrvaneCommand2(OBJ_tdst_GameObject* orvane);
void fn_OrvaneCommand3(OBJ_tdst_GameObject* orvane);
void fn_OrvaneCommand5(OBJ_tdst_GameObject* orvane);
void fn_OrvaneCommand6(OBJ_tdst_GameObject* orvane);
// A copy's signals to the villain: its swing, its attack choice, its hit
// (the last with the flash).
void fn_OrvaneRaiseSignalA(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* caller);
void fn_OrvaneRaiseSignalB(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* caller);
void fn_OrvaneRaiseSignalC(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* caller);
void fn_OrvaneSignalC(OBJ_tdst_GameObject* orvane);
void fn_OrvaneOnDroneDeath(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* drone);
// His reaction to a fallen copy: the dissolve.
void fn_OrvaneDroneLost(OBJ_tdst_GameObject* orvane);
void fn_DroneProbeSurroundings(OBJ_tdst_GameObject* drone, int32_t* out);

// The straight-line distance between the two points.
void fn_fDistanceBetween(OBJ_tdst_GameObject* object, float* out, const MATH_tdst_Vector* a,
                         const MATH_tdst_Vector* b);
// The copy's hit of this frame forgotten: its reactions may run again.
void fn_DroneClearHitFlag(OBJ_tdst_GameObject* drone);
// The start of a walk: the walk action, one turn toward the target, the move
// direction started as its sight, the obstacle probe due at once.
void fn_DroneStartMove(OBJ_tdst_GameObject* drone);
