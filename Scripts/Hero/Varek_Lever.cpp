// The hero turning a rotating lever: the push while the grab button is
// held, the follow-through that carries a quarter-turn lever on to its
// stop, and letting go of the lever to walk on.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_obj.h"
#include "AImain.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "ObjectsProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
// Lets the hero push or pull a lever frame by frame. Each frame the push routine picks a kind from
// the stick and from what the lever allows, turns the lever by one step and then puts the hero
// back at its grip. The chosen kind stays in his variables, because for a quarter-turn lever the
// follow-through routine takes over and reads the direction from it until the stop is reached.
// Releasing clears the held object and returns him to movement.
enum : int32_t
{
    GrabAction = 5,
    SectorAhead = 1,
    SectorBehind = 2,
    KindForward = 4,
    KindBackward = 5,
    KindBlocked = 6,
    KindNone = -1,
    PoseAction = 277,
    PushAction = 278,
    PullAction = 279,
};
constexpr float StepFactor = 0.6f;
constexpr float GripOffset = 0.6f;
constexpr MATH_tdst_Vector Still = {0.0f, 0.0f, 0.0f};

// A view of one frame's hero, variables and lever, to be filled by Enter before any method is
// used. The methods set their out values to zero first, so a call that writes nothing reads as no
// step or as a refusal.
struct Lever
{
    OBJ_tdst_GameObject* hero;
    char* v;
    OBJ_tdst_GameObject* lever;

    // Returns a reference, so assigning to it stores the kind for the next frame.
    int32_t& Kind() const { return HERO_INT(v, "mi_LeverPushKind"); }
    float Step(int32_t direction) const
    {
        float step = 0.0f;
        fn_fGetLeverRotationStep(lever, &step, hero, StepFactor, direction);
        return step;
    }
    void Turn(float step) const
    {
        if (step == 0.0f)
            return;
        float applied = 0.0f;
        fn_bTurnLever(lever, &applied, step, 1);
    }
    // Comes after Turn, because the grip has moved with the lever; the speed is cleared so that he
    // does not drift from it.
    void HoldAtGrip() const
    {
        fn_PlaceActorAtLever(lever, hero, HERO_FLOAT(v, "mf_LeverDistance"), GripOffset);
        MATH_tdst_Vector still = Still;
        AI_DYNSetSpeed(hero, &still);
    }
    bool Allows(const MATH_tdst_Vector& direction) const
    {
        int32_t can = 0;
        fn_bCanLeverTurn(lever, &can, &direction);
        return can != 0;
    }
    bool QuarterTurn() const
    {
        int32_t quarter = 0;
        fn_bIsQuarterTurnLever(lever, &quarter);
        return quarter != 0;
    }
};

// False when there is no hero, no variables or no lever in hand; the caller then leaves everything
// as it is.
bool Enter(Lever* l)
{
    l->hero = AI_gpst_CurrentGameObject;
    l->v = Hero_pc_CurrentVars();
    if (!l->hero || !l->v)
        return false;
    l->lever = AI_ActorCodeToObject(HERO_OBJ(l->v, "mo_HangObject"));
    return l->lever != nullptr;
}
} // namespace

void fn_ReleaseLeverAndWalk(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    Ptr32<OBJ_tdst_GameObject>& held = HERO_OBJ(v, "mo_HangObject");
    if (OBJ_tdst_GameObject* lever = AI_ActorCodeToObject(held))
    {
        int32_t released = 0;
        fn_ReleaseLever(lever, &released);
    }
    // Cleared even when no lever was found, so a stale reference cannot bring him back to it.
    held = nullptr;
    fn_TransitionToMovement(g.pst_Object, 0, -2, 0, 0);
}

// Held objects the hero turns rather than carries are lever-like: they let
// go through the lever's release.
void fn_DropHeldObject(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    HERO_INT(v, "mi_LeverPushKind") = KindNone;
    fn_ReleaseLeverAndWalk(g.pst_Object);
}

int32_t Varek_LeverPush()
{
    Lever l{};
    if (!Enter(&l))
        return 1000;
    // While a secondary action is set he only takes the pose; neither the button nor the stick is
    // looked at.
    if (AI_ACTGetSecondaryAction(l.hero) != -1)
    {
        AI_ACTSetAction(l.hero, PoseAction);
        return 1000;
    }
    if (!fn_iIsActionHeld(l.hero, HERO_INT(l.v, "mi_PadIndex"), GrabAction))
    {
        fn_ReleaseLeverAndWalk(l.hero);
        return 1000;
    }
    MATH_tdst_Vector sight;
    AI_OBJGetSight(l.hero, &sight);
    const MATH_tdst_Vector back = {-sight.x, -sight.y, -sight.z};
    float step = 0.0f;
    int32_t action = PoseAction;
    // Blocked is the default and stays when the stick is in neither sector or the lever refuses.
    // The step is then 0, so the lever rests while the hero is still held at the grip.
    l.Kind() = KindBlocked;
    if (fn_bIsStickInHeroSector(l.hero, SectorAhead) && l.Allows(sight))
    {
        l.Kind() = KindForward;
        action = PushAction;
        step = l.Step(1);
    }
    else if (fn_bIsStickInHeroSector(l.hero, SectorBehind) && l.Allows(back))
    {
        l.Kind() = KindBackward;
        action = PullAction;
        step = l.Step(-1);
    }
    AI_ACTSetAction(l.hero, action);
    l.Turn(step);
    l.HoldAtGrip();
    // From here the turn goes on without the grab button, which the follow-through does not ask
    // for.
    if ((l.Kind() == KindForward || l.Kind() == KindBackward) && l.QuarterTurn())
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Hero_C_Key_Varek_LeverFollowThrough));
    return 1000;
}

int32_t Varek_LeverFollowThrough()
{
    Lever l{};
    if (!Enter(&l))
        return 1000;
    // Only a forward push turns by 1, and every other kind by -1, so the kind must still be the
    // one the push stored.
    l.Turn(l.Step(l.Kind() == KindForward ? 1 : -1));
    l.HoldAtGrip();
    int32_t stopped = 0;
    fn_bIsLeverAtStop(l.lever, &stopped);
    if (stopped)
    {
        // Reset before going back, so that the finished turn leaves no direction behind.
        l.Kind() = KindNone;
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Hero_C_Key_Varek_LeverPush));
    }
    return 1000;
}
