// The villain's fighting copy: its message handler, its set-up, reset,
// registration and removal, and the small procedures that link it to the
// villain.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIinterp.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_dynrot.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

#include <cstring>

namespace
{
// Type 110 comes from the villain's link effect when it reaches its peak, and makes the handler
// call fnv_Start_Fight.
constexpr int32_t MsgStartFight = 110;
constexpr int32_t MsgCommand = 2;
// The handler looks at these ids only in messages of type MsgCommand; with another type the same
// number has no meaning to it.
constexpr int32_t IdWeaponOn = 213;
constexpr int32_t IdWeaponOff = 214;
constexpr int32_t IdReactOff = 200;
constexpr int32_t IdReactOn = 201;
// The handler compares the whole of mi_StateFlags with this value, so 64 joined with another bit
// does not count as dead.
constexpr int32_t StateDead = 64;

void Weapon(char* v, int32_t on)
{
    OBJ_tdst_GameObject* weapon = OB_OBJ("mo_Weapon");
    if (weapon)
    {
        if (on)
            AI_COLActivateZones(weapon, -1, 0);
        else
            AI_COLActivateZones(weapon, 0, -1);
        VL_Trails(weapon, on);
    }
    // The flag follows the request even when the copy holds no weapon.
    OB_INT("mb_WeaponOn") = on;
}

// A prop copied at the copy and carried by one of its bones.
OBJ_tdst_GameObject* Carry(OBJ_tdst_GameObject* self, uint32_t key, int32_t boneId, VL_Obj& boneSlot,
                           const MATH_tdst_Vector& x, const MATH_tdst_Vector& sight, const MATH_tdst_Vector& z)
{
    // A key that finds no object gives no prop, yet boneSlot is still filled. If the prop exists
    // but the bone does not, the prop is returned unattached, so DestroyProp can still remove it
    // later.
    OBJ_tdst_GameObject* source = VL_pst_Key(key);
    MATH_tdst_Vector at = VL_st_Pos(self);
    OBJ_tdst_GameObject* prop = source ? AI_OBJCreateCopy(source, &at, self) : nullptr;
    OBJ_tdst_GameObject* bone = AI_ACTGetBone(self, boneId);
    boneSlot = bone;
    if (prop && bone)
    {
        const MATH_tdst_Vector zero{};
        // The father comes first because the local matrix is relative to it: the zero offset puts
        // the prop at the bone's origin, turned by the three axes given.
        AI_OBJSetFather(prop, bone);
        AI_OBJSetLocalMatrix(prop, &zero, &x, &sight, &z);
    }
    return prop;
}

// Clearing the slot makes a second call harmless: it finds null and does nothing.
void DestroyProp(VL_Obj& slot)
{
    if (OBJ_tdst_GameObject* prop = slot)
    {
        AI_OBJDetachFromFather(prop);
        AI_OBJDestroy(prop);
    }
    slot = nullptr;
}
} // namespace

// The message travels through the copy's own queue: st_OrvaneBoss_Messages pops it, sees the copy
// as sender, stores it in mst_SelfMessage and raises mb_SelfMessage. Until then the flag is
// untouched. Type 2 must not be used here for a report, because the handler treats it as a command
// even when the copy sent it.
void OB_Report(OBJ_tdst_GameObject* self, char* v, int32_t type, int32_t id)
{
    AI_tdst_Message& m = OB_MSG("mst_SelfMessage");
    m = {};
    m.pst_Sender = self;
    m.i_Type = type;
    m.i_Id = id;
    AI_tdst_Message copy = m;
    AI_MSGSend(self, &copy);
}

// All states started here share mi_Step, so it goes back to 1 first. With a step of 6 left over,
// Navigate would go straight to its default branch and report at once.
void OB_Switch(char* v, uint32_t stateKey, int32_t behaviour)
{
    OB_INT("mi_Step") = 1;
    VL_SetTrack(3, stateKey);
    OB_INT("mi_Behaviour") = behaviour;
}

// The result is a squared distance, so limits must be squared too: 4 m is 16.
float OB_f_TargetDist2(OBJ_tdst_GameObject* self, char* v)
{
    return VL_f_Flat2(self, OB_VEC("mv_Pos"), OB_VEC("mv_TargetPos"));
}

// Empties the queue in one run and sorts by sender before type. What the manager sends is stored,
// even a type 110 or a command; the copy's own messages are stored unless they are commands; from
// other senders just types 110 and 2 have an effect.
int32_t st_OrvaneBoss_Messages()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.vars;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message msg = *AI_MSGPop(self);
        // A dead copy reads nothing more: this message is dropped, the others
        // wait.
        if (OB_INT("mi_StateFlags") == StateDead)
            return AI_C_Code_CompiledEnd;
        OBJ_tdst_GameObject* manager = OB_OBJ("mo_Manager");
        if (manager && VL_b_Same(msg.pst_Sender, manager))
        {
            // There is one slot for each source, so of two manager messages popped in the same run
            // the second replaces the first.
            OB_MSG("mst_ManagerMessage") = msg;
            OB_INT("mb_ManagerMessage") = 1;
        }
        else if (VL_b_Same(msg.pst_Sender, self) && msg.i_Type != MsgCommand)
        {
            OB_MSG("mst_SelfMessage") = msg;
            OB_INT("mb_SelfMessage") = 1;
        }
        else if (msg.i_Type == MsgStartFight)
            fnv_Start_Fight(self);
        else if (msg.i_Type == MsgCommand)
        {
            switch (msg.i_Id)
            {
            case IdWeaponOn:
                Weapon(v, 1);
                break;
            case IdWeaponOff:
                Weapon(v, 0);
                break;
            case IdReactOff:
                OB_INT("mb_Reactive") = 0;
                break;
            case IdReactOn:
                OB_INT("mb_Reactive") = 1;
                break;
            default:
                break;
            }
        }
    }
    return AI_C_Code_CompiledEnd;
}

// Runs on track 4, where st_OrvaneBoss_First puts it, and stops that track at its end. The stop
// matters: each run of Carry creates a new prop and overwrites the slot that held the last one.
int32_t st_OrvaneBoss_Setup()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.vars;
    OB_OBJ("mo_Prop") = Carry(self, Villain_C_CopyPropKey, 30, OB_OBJ("mo_PropBone"), {0, 0, 1}, {0, -1, 0},
                              {1, 0, 0});
    OB_OBJ("mo_Weapon") = Carry(self, Villain_C_CopyWeaponKey, 10, OB_OBJ("mo_WeaponBone"), {1, 0, 0},
                                {0, 1, 0}, {0, 0, 1});
    VL_Trails(OB_OBJ("mo_Weapon"), 0);
    // With this flag set the fight begins without waiting for message 110.
    if (OB_INT("mb_StartAtOnce"))
        fnv_Start_Fight(self);
    VL_SetTrack(1, Villain_C_Key_st_OrvaneBoss_Messages);
    AI_MSGAddMessageBox(self);
    AI_AITrackStop(4);
    return AI_C_Code_CompiledEnd;
}

// Restores values and physics but leaves the tracks, mi_Step and the props as they are. Both
// message slots are emptied together with their flags, so no old report is taken for a new one.
int32_t st_OrvaneBoss_Reset()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.vars;
    OB_INT("mi_Life") = OB_INT("mi_StartLife");
    OB_INT("mi_Reserve") = OB_INT("mi_ReserveInit");
    OB_MSG("mst_ManagerMessage") = {};
    OB_MSG("mst_SelfMessage") = {};
    // An index of -1 makes fni_Follow_Path report arrival at once, and the huge distance below
    // keeps the first real measurement from looking like a point already passed.
    OB_INT("mi_PathIndex") = -1;
    OB_INT("mi_PathResult") = 0;
    OB_FLOAT("mf_WaypointDist") = 1000000000.0f;
    OB_INT("mb_ManagerMessage") = 0;
    OB_INT("mb_SelfMessage") = 0;
    OB_INT("mb_MayReact") = 0;
    AI_DYNActivate(self);
    AI_DYNChangeFlags(self, 0x40021004, 0);
    MATH_tdst_Vector force{0, 0, -25.0f}, none{}, user{0, 0, -1};
    AI_DYNSetForce(self, &force);
    AI_DYNSetFrictionVector(self, &none);
    AI_DYNSetResponseFactor(self, 1.0f);
    AI_DYNSetUserValue(self, 0.3f);
    AI_DYNSetUserVector(self, &user);
    AI_COLChangeZoneFlags(self, 2048, 0);
    fnv_Enable_Body_Modifiers(self);
    return AI_C_Code_CompiledEnd;
}

// Registers the copy in up to three places, the first only if it has a manager;
// st_OrvaneBoss_Removal takes each of them back, so a change here needs its counterpart there.
int32_t st_OrvaneBoss_First()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.vars;
    if (OBJ_tdst_GameObject* manager = OB_OBJ("mo_Manager"))
        fnv_Register_Drone(manager, self);
    fn_AddActor(VL_pst_Ref(VL_C_RefActorManager), self, 1);
    fn_IncreaseEngagedCount(VL_pst_Ref(VL_C_RefCombatManager), 1);
    VL_SetTrack(4, Villain_C_Key_st_OrvaneBoss_Setup);
    // Registration runs once: the track is free for the sensing.
    AI_AITrackCurStop();
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_Removal()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.vars;
    DestroyProp(OB_OBJ("mo_Prop"));
    DestroyProp(OB_OBJ("mo_Weapon"));
    if (OBJ_tdst_GameObject* manager = OB_OBJ("mo_Manager"))
        fnv_Unregister_Drone(manager, self);
    fn_RemoveActor(VL_pst_Ref(VL_C_RefActorManager), self, 1);
    OBJ_tdst_GameObject* combat = VL_pst_Ref(VL_C_RefCombatManager);
    // The guard keeps the count from dropping below zero.
    if (fn_iGetEngagedCount(combat) > 0)
        fn_DecreaseEngagedCount(combat, 1);
    return AI_C_Code_CompiledEnd;
}

// Starts the current state over without changing its track or mi_Behaviour, unlike OB_Switch.
void fnv_Restart_Step(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    OB_INT("mi_Step") = 1;
}

void fnv_Set_Reactive(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    OB_INT("mb_Reactive") = 1;
}

// Reached from the set-up or through message 110. It starts tracks 0 and 2 and gives mv_Pos and
// mv_Sight their first values, which the path and steering code measures from.
void fnv_Start_Fight(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    OBJ_tdst_GameObject* target = AI_AIGetMainActor(0);
    OB_OBJ("mo_Target") = target;
    OB_INT("mi_Behaviour") = 0;
    VL_SetTrack(0, Villain_C_Key_st_OrvaneBoss_Sensing);
    VL_SetTrack(2, Villain_C_Key_st_OrvaneBoss_Dispatcher);
    OB_VEC("mv_TargetLastPos") = VL_st_Pos(target);
    OB_VEC("mv_HeroSight") = VL_st_Sight(target);
    OB_VEC("mv_Sight") = VL_st_Sight(self);
    OB_VEC("mv_Pos") = VL_st_Pos(self);
}

// Bone 3 is also the body part that VL_AimCopyEffects hands to the link and flash effects; both
// end by passing the same index -1 and value 1.
void fnv_Enable_Body_Modifiers(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    OBJ_tdst_GameObject* bone = AI_ACTGetBone(self, 3);
    OB_OBJ("mo_BodyBone") = bone;
    if (bone)
        AI_MDFEnableByType(bone, 23, -1, 1);
}

void fnv_Set_Orvane(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject* orvane)
{
    VL_ENTER(copy, v, );
    OB_OBJ("mo_Orvane") = orvane;
}

void fnv_Set_Copy_Index(OBJ_tdst_GameObject* copy, int32_t n)
{
    VL_ENTER(copy, v, );
    OB_INT("mi_CopyIndex") = n;
}

// The output is cleared before VL_ENTER, so the caller gets null rather than an old pointer if the
// method leaves there. It is also null until the set-up has made the prop.
void fno_Get_Prop(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject** out)
{
    *out = nullptr;
    VL_ENTER(copy, v, );
    *out = OB_OBJ("mo_Prop");
}

void fni_Is_Hero_Opponent(OBJ_tdst_GameObject* copy, int32_t* out)
{
    *out = 0;
    VL_ENTER(copy, v, );
    *out = OB_INT("mb_IsHeroOpponent");
}
