// The copy's action states on its track 3. Each starts at step 1 (set by
// the behaviour that switched to it), plays its actions while it turns to
// its target, and at its end reports itself finished every frame until a
// behaviour moves it on.
#include "AIcompiled.h"
#include "AIinterp.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "EnemyModels.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

namespace
{
// Runs each action of a copy as a small step machine, called once a frame. Nothing is kept in the
// functions between calls: the step, timers, chosen attack and state class live in the object's
// variables, which the behaviours and the drone manager share. A state sets its class and first
// action, advances mi_Step as actions end, and tells the outcome through OB_Report without
// switching state itself. Walking states pick a destination through the drone manager's ring or a
// fall-back, then move toward it. The manager's attack turns read the class and rewrite the wait
// start, so these values must stay in step with it.
constexpr int32_t ReportState = 10002;
// The usual second value under ReportState. GuardWait and CloseAttack also send 100001 or 100009
// under it, so the first value alone does not tell how a state went.
constexpr int32_t Finished = 100003;

// A view of one copy for the length of one call. It owns neither pointer, and its const methods
// still write to the object's variables.
struct Copy
{
    OBJ_tdst_GameObject* self;
    char* v;
    // Returns a reference, so assigning to Step() stores the step for the next frame.
    int32_t& Step() const { return VL_Ref<int32_t>(v, OrvaneBoss_Var("mi_Step")); }
    // Turns toward the target position at the rate.
    void Turn(float rate) const
    {
        // The aligned result is dropped here. CloseAttack calls fni_Turn_To_Point itself because
        // it has to wait for it.
        int32_t done = 0;
        const MATH_tdst_Vector target = VL_Ref<MATH_tdst_Vector>(v, OrvaneBoss_Var("mv_TargetPos"));
        fni_Turn_To_Point(self, &done, &target, rate);
    }
    bool Done() const { return VL_b_Done(self); }
    void ReportDone() const { OB_Report(self, v, ReportState, Finished); }
    void Action(int32_t a) const { AI_ACTSetAction(self, a); }
    // The first step of every state: reactions allowed again.
    void Begin() const { fnv_Set_Reactive(self); }
    OBJ_tdst_GameObject* Orvane() const { return VL_Ref<VL_Obj>(v, OrvaneBoss_Var("mo_Orvane")); }
    OBJ_tdst_GameObject* Weapon() const { return VL_Ref<VL_Obj>(v, OrvaneBoss_Var("mo_Weapon")); }
    float Dist2() const { return OB_f_TargetDist2(self, v); }
};

// Declares s, c and v in the calling function and may return from it, so it belongs once, at the
// top. The OB_ accessors take v from the scope they stand in, which is why the helpers below
// declare one too.
#define STATE_OR_END                                                                                                   \
    VL_tdst_State s;                                                                                                   \
    if (!s)                                                                                                            \
        return AI_C_Code_CompiledEnd;                                                                                  \
    const Copy c{s.self, s.vars};                                                                                      \
    [[maybe_unused]] char* v = s.vars

// The weapon's contact test while the weapon is on, else a turn.
void StrikeOrTurn(const Copy& c, float rate)
{
    char* v = c.v;
    if (OB_INT("mb_WeaponOn"))
    {
        // The result is not used here; the call is made for the test itself. No turn is made in
        // such a frame, so the copy keeps its heading while the weapon is on.
        int32_t hit = 0;
        fnb_Check_Weapon_Hit(c.self, &hit);
    }
    else
        c.Turn(rate);
}

// Where the copy walks: its ring place when the manager keeps more than one
// drone, else (or when the ring has no place for it) the fall-back point.
void ChooseDestination(const Copy& c, int32_t mode)
{
    char* v = c.v;
    MATH_tdst_Vector d{};
    OBJ_tdst_GameObject* manager = OB_OBJ("mo_Manager");
    int32_t count = 0;
    if (manager)
        fni_Get_Drone_Count(manager, &count);
    // A lone drone needs no spacing, so it skips the ring. The mode matters just for the
    // fall-back; the ring does not know it.
    if (manager && count > 1)
    {
        const MATH_tdst_Vector at = OB_VEC("mv_Destination");
        fnv_Get_Ring_Place(manager, &d, c.self, &at);
    }
    // Zero stands for no place: fnv_Get_Ring_Place clears its output first and leaves it so for a
    // drone that is not in the list.
    if (VL_b_IsZero(d))
        fnv_Get_Fallback_Destination(c.self, &d, mode);
    // Stored even when the fall-back gave zero too; Hold and Strafe test for that after the call.
    OB_VEC("mv_Destination") = d;
}

void RefreshMaskWhenStale(const Copy& c)
{
    char* v = c.v;
    const float now = VL_f_Now();
    // A time of 0 means never read and forces a refresh; fn_DroneStartMove sets it. A mask read at
    // 10.0 s is kept up to 11.0 s and read again after that.
    if (OB_FLOAT("mf_MaskTime") != 0.0f && now - OB_FLOAT("mf_MaskTime") <= 1.0f)
        return;
    int32_t mask = 0;
    fni_Obstacle_Mask(c.self, &mask);
    OB_FLOAT("mf_MaskTime") = now;
}
} // namespace

int32_t st_OrvaneBoss_Sequence()
{
    STATE_OR_END;
    // Indexed by step - 2, so it may be read at steps 2 and 3 alone. The whole run is action 27,
    // then 44, then 2, and the report comes at step 4.
    static constexpr int32_t Next[] = {44, 2};
    const int32_t step = c.Step();
    if (step == 1)
    {
        c.Begin();
        OB_INT("mi_StateFlags") = 512;
        c.Action(27);
        c.Step() = 2;
        // Leaves before the end test, which is first made on the next call, with the new action
        // set.
        return AI_C_Code_CompiledEnd;
    }
    c.Turn(0.75f);
    if (!c.Done())
        return AI_C_Code_CompiledEnd;
    if (step == 2 || step == 3)
    {
        c.Action(Next[step - 2]);
        c.Step() = step + 1;
    }
    else
        c.ReportDone();
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_Swing()
{
    STATE_OR_END;
    if (c.Step() == 1)
    {
        c.Begin();
        if (OBJ_tdst_GameObject* orvane = c.Orvane())
            fnv_Orvane_React_Swing(orvane, c.self);
        c.Action(35);
        // The trails stay on until this state ends. HeavyHit, KnockedDown, WeaponOffWait and Death
        // switch them off as well, which covers a swing cut short by one of them.
        VL_Trails(c.Weapon(), 1);
        OB_INT("mi_StateFlags") = 512;
        c.Turn(2.0f);
        c.Step() = 2;
        return AI_C_Code_CompiledEnd;
    }
    c.Turn(1.0f);
    if (c.Done())
    {
        VL_Trails(c.Weapon(), 0);
        c.ReportDone();
    }
    return AI_C_Code_CompiledEnd;
}

namespace
{
// A pause: the state class set, nothing more.
int32_t Pause(int32_t flags)
{
    STATE_OR_END;
    if (c.Step() == 1)
    {
        c.Begin();
        OB_INT("mi_StateFlags") = flags;
        // Step 2 has no work and sends no report, so a pause lasts until a behaviour switches the
        // state.
        c.Step() = 2;
    }
    return AI_C_Code_CompiledEnd;
}
} // namespace

int32_t st_OrvaneBoss_NeutralPause()
{
    return Pause(0);
}

int32_t st_OrvaneBoss_GuardPause()
{
    // The same class that fn_DroneStartMove gives the walking states.
    return Pause(32);
}

int32_t st_OrvaneBoss_Counter()
{
    STATE_OR_END;
    if (c.Step() == 1)
    {
        c.Begin();
        if (OBJ_tdst_GameObject* orvane = c.Orvane())
            fnv_Orvane_React_Swing(orvane, c.self);
        OB_INT("mi_StateFlags") = 512;
        c.Action(30);
        c.Step() = 2;
        return AI_C_Code_CompiledEnd;
    }
    // Unlike Swing, this state tests the weapon's contact itself, in each frame the weapon is on.
    StrikeOrTurn(c, 1.0f);
    if (c.Done())
        c.ReportDone();
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_HeavyHit()
{
    STATE_OR_END;
    if (c.Step() == 1)
    {
        c.Begin();
        OB_INT("mi_HitsInRow") = 0;
        VL_Trails(c.Weapon(), 0);
        OB_INT("mi_StateFlags") = 0;
        if (OBJ_tdst_GameObject* orvane = c.Orvane())
            fnv_Orvane_React_Hit(orvane, c.self);
        // The action is read from the variables, so mi_HitAction must be set before the switch to
        // this state.
        c.Action(OB_INT("mi_HitAction"));
        c.Step() = 2;
        return AI_C_Code_CompiledEnd;
    }
    if (c.Done())
        c.ReportDone();
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_Taunt()
{
    STATE_OR_END;
    if (c.Step() == 1)
    {
        c.Begin();
        if (OBJ_tdst_GameObject* orvane = c.Orvane())
            fnv_Start_Effect_Taunt(orvane);
        OB_INT("mi_StateFlags") = 512;
        // Depends on the last attack still standing in mi_AttackAction: 33 follows attack 25, and
        // 32 follows the others.
        c.Action(OB_INT("mi_AttackAction") == 25 ? 33 : 32);
        c.Step() = 2;
        return AI_C_Code_CompiledEnd;
    }
    c.Turn(1.0f);
    if (c.Done())
        c.ReportDone();
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_Stop()
{
    STATE_OR_END;
    c.Begin();
    OB_INT("mi_StateFlags") = 0;
    // Track 3 is the one these states run on. There is no step test, as all the work is done in a
    // single call.
    AI_AITrackStop(3);
    c.Action(2);
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_Approach()
{
    STATE_OR_END;
    switch (c.Step())
    {
    case 1:
        c.Begin();
        fn_DroneStartMove(c.self);
        c.Step() = 2;
        break;
    case 2:
    {
        c.Turn(1.5f);
        const float d = c.Dist2();
        // A distance value of exactly 0 does not count as arrival. In range, the step stays at 2,
        // so the test and the report repeat every frame.
        if (d > 0.0f && d < 9.0f)
        {
            c.ReportDone();
            fnv_Blend_Move(c.self, 0.2f);
            break;
        }
        ChooseDestination(c, 1);
        // The line to the target is read from a fresh mask even when the
        // ring gave the place.
        RefreshMaskWhenStale(c);
        // The report does not end the walk: the step still goes to 3, and the copy moves on the
        // next frame.
        if (!(OB_INT("mi_ObstacleMask") & 0x100))
            OB_Report(c.self, v, 10004, 100004);
        c.Step() = 3;
        break;
    }
    // Steps 2 and 3 alternate, so a destination is chosen on one frame and the move made on the
    // next.
    default:
        c.Turn(1.5f);
        fnv_Blend_Move(c.self, 0.7f);
        c.Step() = 2;
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_Hold()
{
    STATE_OR_END;
    int32_t step = c.Step();
    if (step == 1)
    {
        c.Begin();
        fn_DroneStartMove(c.self);
        OB_FLOAT("mf_WaitStart") = VL_f_Now();
        // The wait's end is not tested in this state. The drone manager also sets mf_WaitStart to
        // now while a listed copy waits, so the wait does not run down during another's turn.
        OB_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(2.0f, 3.0f);
        c.Step() = 2;
        return AI_C_Code_CompiledEnd;
    }
    if (step == 2)
    {
        c.Turn(1.0f);
        ChooseDestination(c, 2);
        // Set before the early returns, so a frame that reports is followed by one that moves
        // without choosing again.
        c.Step() = 3;
        if (!VL_b_IsZero(OB_VEC("mv_TargetMotion")))
        {
            OB_Report(c.self, v, 10007, 100007);
            return AI_C_Code_CompiledEnd;
        }
        const MATH_tdst_Vector d = OB_VEC("mv_Destination");
        // Nowhere to go and already there are reported alike, with 100006; a moving target was
        // reported above with 100007.
        if (VL_b_IsZero(d) || VL_b_Equal(d, OB_VEC("mv_Pos")))
        {
            OB_Report(c.self, v, 10007, 100006);
            return AI_C_Code_CompiledEnd;
        }
    }
    // Step 2 falls through to here when it had nothing to report, and the step goes back to 2. A
    // quiet hold therefore chooses and moves in the same frame, unlike Approach.
    c.Turn(1.0f);
    fnv_Blend_Move(c.self, 0.5f);
    c.Step() = 2;
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_GuardWait()
{
    STATE_OR_END;
    if (c.Step() == 1)
    {
        c.Begin();
        c.Action(3);
        OB_INT("mi_StateFlags") = 0;
        OB_FLOAT("mf_WaitStart") = VL_f_Now();
        OB_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(0.0f, 2.0f);
        c.Step() = 2;
        return AI_C_Code_CompiledEnd;
    }
    c.Turn(1.0f);
    const float d = c.Dist2();
    const int32_t interaction = OB_INT("mi_Interaction");
    // Values from 2 to 15 send no report and the copy keeps waiting. Interactions 2 and 3 hold
    // back the close report but not the far one.
    if (d < 2.0f && interaction != 2 && interaction != 3)
        OB_Report(c.self, v, ReportState, 100009);
    else if (d > 15.0f)
        OB_Report(c.self, v, ReportState, 100001);
    return AI_C_Code_CompiledEnd;
}

namespace
{
// The attack for the distance and the hero's stance.
int32_t ChooseAttack(const Copy& c)
{
    char* v = c.v;
    const int32_t hero = OB_INT("mi_HeroAction");
    // Tested first, so these cases override both the distance and the hero's guard.
    if (OB_INT("mi_AttackAction") == -10 || hero == 220 || hero == 230)
        return 24;
    const float since = OB_FLOAT("mf_GuardTime");
    // A guard time of 0 means none was noted. The draw is made last, and just when the hero has
    // guarded for 5 s or more; when it fails, the distance decides.
    if (OB_INT("mb_HeroGuards") && since != 0.0f && VL_f_Now() - since >= 5.0f && AI_MATHRandomInt(0, 100) < 33)
        return 26;
    const float d = c.Dist2();
    if (d < 2.0f)
        return 21;
    if (d < 4.0f)
    {
        const MATH_tdst_Vector sight = OB_VEC("mv_TargetSight");
        const MATH_tdst_Vector off = VL_st_Sub(OB_VEC("mv_Pos"), OB_VEC("mv_TargetPos"));
        // The sign of the cross product tells on which side of the target's sight the copy stands.
        // With sight (1, 0) and the copy at offset (0, 1) it is 1, which gives 22; at offset (0,
        // -1) it is -1, which gives 23.
        return sight.x * off.y - sight.y * off.x > 0.0f ? 22 : 23;
    }
    if (d < 6.0f)
        return AI_MATHRandomInt(23, 26);
    return AI_MATHRandomInt(24, 26);
}
} // namespace

int32_t st_OrvaneBoss_CloseAttack()
{
    STATE_OR_END;
    switch (c.Step())
    {
    case 1:
        c.Begin();
        if (OBJ_tdst_GameObject* orvane = c.Orvane())
            fnv_Orvane_React_Attack_Choice(orvane, c.self);
        OB_INT("mi_StateFlags") = 16;
        c.Step() = 2;
        break;
    case 2:
    {
        // A target that is far but standing still does not call the attack off. The step stays at
        // 2, so the report repeats while this holds.
        if (c.Dist2() > 14.0f && !VL_b_IsZero(OB_VEC("mv_TargetMotion")))
        {
            OB_Report(c.self, v, ReportState, 100001);
            break;
        }
        int32_t aligned = 0;
        const MATH_tdst_Vector target = OB_VEC("mv_TargetPos");
        fni_Turn_To_Point(c.self, &aligned, &target, 10.0f);
        // The attack is chosen only once the copy faces its target, so the distance and side are
        // those of the moment it strikes.
        if (!aligned)
            break;
        OB_INT("mi_AttackAction") = ChooseAttack(c);
        c.Step() = 3;
        break;
    }
    case 3:
        c.Turn(5.0f);
        c.Action(OB_INT("mi_AttackAction"));
        c.Step() = 4;
        break;
    case 4:
        if (OB_INT("mb_WeaponOn"))
        {
            int32_t hit = 0;
            fnb_Check_Weapon_Hit(c.self, &hit);
            int32_t& attack = OB_INT("mi_AttackAction");
            // A hit may chain into a second attack. The chained ones are 24 and 25, which fail
            // this test, so an attack chains once at most. About half the draws chain, and of
            // those some 40 in 100 take 25.
            if (hit && (attack == 22 || attack == 23) && AI_MATHRandomInt(0, 100) < 50)
            {
                // attack refers to the stored variable, so a later Taunt sees the chained attack
                // and not the first one.
                attack = AI_MATHRandomInt(0, 100) < 40 ? 25 : 24;
                c.Action(attack);
            }
        }
        else
            c.Turn(1.0f);
        if (c.Done())
        {
            // Starts a fresh wait of up to 2 s before the end is reported from step 5 on.
            OB_FLOAT("mf_WaitStart") = VL_f_Now();
            OB_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(0.0f, 2.0f);
            c.Step() = 5;
        }
        break;
    default:
        c.ReportDone();
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_Strafe()
{
    STATE_OR_END;
    switch (c.Step())
    {
    case 1:
    {
        c.Begin();
        fn_DroneStartMove(c.self);
        const MATH_tdst_Vector target = OB_VEC("mv_TargetPos"), pos = OB_VEC("mv_Pos");
        // Faces the target at once, where the later steps turn at a rate.
        fnv_Face_Now(c.self, c.self, &target, &pos);
        OB_FLOAT("mf_WaitStart") = VL_f_Now();
        OB_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(0.0f, 2.0f);
        c.Step() = 2;
        break;
    }
    case 2:
    {
        c.Turn(5.0f);
        ChooseDestination(c, 4);
        const MATH_tdst_Vector d = OB_VEC("mv_Destination");
        // Reports but does not stop: the step still goes to 3, and the copy moves once more unless
        // a behaviour switches it first.
        if (VL_b_IsZero(d) || VL_f_Flat2(c.self, d, OB_VEC("mv_Pos")) < 1.0f)
            c.ReportDone();
        c.Step() = 3;
        break;
    }
    default:
        c.Turn(5.0f);
        fnv_Blend_Move(c.self, 0.5f);
        c.Step() = 2;
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_Death()
{
    STATE_OR_END;
    switch (c.Step())
    {
    case 1:
        // Zones and collision go off before anything else, so they are already inactive while the
        // fall plays. Begin is not called here, so reactions are not allowed again.
        AI_COLActivateZones(c.self, 0, -1);
        AI_COLChangeActiveCobs(c.self, 0, -1);
        if (OBJ_tdst_GameObject* orvane = c.Orvane())
            fnv_Orvane_Copy_Defeated(orvane, c.self);
        VL_Trails(c.Weapon(), 0);
        // The attack turns compare the class with exactly 64 to pass over a dead copy and end its
        // turn, so no other bit may be added to it.
        OB_INT("mi_StateFlags") = 64;
        c.Step() = 2;
        break;
    case 2:
    {
        const MATH_tdst_Vector target = OB_VEC("mv_TargetPos"), pos = OB_VEC("mv_Pos");
        fnv_Face_Now(c.self, c.self, &target, &pos);
        const int32_t interaction = OB_INT("mi_Interaction");
        c.Action(interaction == 2 || interaction == 3 ? 45 : 51);
        c.Step() = 3;
        break;
    }
    case 3:
        if (c.Done())
        {
            // Track 3 must go on, as it runs this state and has yet to count the 5 s; track 1 is
            // also kept until then.
            AI_AITrackStop(0);
            AI_AITrackStop(2);
            AI_AITrackStop(4);
            c.Action(52);
            OB_FLOAT("mf_WaitStart") = VL_f_Now();
            c.Step() = 4;
        }
        break;
    default:
        // A copy whose wait began at 20.0 s is destroyed on the first frame at or after 25.0 s.
        if (VL_f_Now() - OB_FLOAT("mf_WaitStart") >= 5.0f)
        {
            AI_AITrackStop(1);
            AI_AITrackStop(3);
            // Comes last, after all use of the variables, and hands back the destroy call's own
            // code in place of the usual end code.
            return AI_OBJDestroy(c.self);
        }
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_WeaponOffWait()
{
    STATE_OR_END;
    if (c.Step() == 1)
    {
        // Takes the place of Begin: reactions are held off for this state. No action is started
        // either, so the end test below is about the one already set.
        OB_INT("mb_Reactive") = 0;
        VL_Trails(c.Weapon(), 0);
        OB_INT("mi_StateFlags") = 512;
        c.Step() = 2;
        return AI_C_Code_CompiledEnd;
    }
    if (c.Done())
        c.ReportDone();
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_HitReaction()
{
    STATE_OR_END;
    if (c.Step() == 1)
    {
        c.Begin();
        OB_INT("mi_StateFlags") = 512;
        c.Action(29);
        // Kept as the last attack too, so a Taunt that follows with no attack between plays 32.
        OB_INT("mi_AttackAction") = 29;
        c.Turn(5.0f);
        c.Step() = 2;
        return AI_C_Code_CompiledEnd;
    }
    StrikeOrTurn(c, 1.0f);
    if (c.Done())
        c.ReportDone();
    return AI_C_Code_CompiledEnd;
}

int32_t st_OrvaneBoss_KnockedDown()
{
    STATE_OR_END;
    switch (c.Step())
    {
    case 1:
        c.Begin();
        VL_Trails(c.Weapon(), 0);
        OB_INT("mi_StateFlags") = 1;
        c.Action(88);
        c.Step() = 2;
        break;
    case 2:
        if (c.Done())
        {
            c.Action(43);
            OB_FLOAT("mf_StartTime") = VL_f_Now();
            OB_FLOAT("mf_Duration") = 3.0f;
            c.Step() = 3;
        }
        break;
    default:
        // Both must hold: action 43 is over and 3 s have passed since it began. A shorter action
        // waits for the time, a longer one for its own end.
        if (c.Done() && VL_f_Now() - OB_FLOAT("mf_StartTime") >= OB_FLOAT("mf_Duration"))
            c.ReportDone();
        break;
    }
    return AI_C_Code_CompiledEnd;
}

// The walking states' first step.
void fn_DroneStartMove(OBJ_tdst_GameObject* drone)
{
    VL_ENTER(drone, v, );
    const Copy c{self, v};
    OB_INT("mi_StateFlags") = 32;
    c.Action(54);
    c.Turn(1.0f);
    // The move starts out along the way the copy faces, not along the direction left from its last
    // walk.
    OB_VEC("mv_MoveDir") = OB_VEC("mv_Sight");
    // Makes the next RefreshMaskWhenStale read the mask anew, however recent the last reading was.
    OB_FLOAT("mf_MaskTime") = 0.0f;
}
