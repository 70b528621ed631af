// The flyer's attack states around the hero, its repulsion, and the short
// states that bring it back into the attack.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AItime.h"
#include "SornFlyerPrivate.h"
#include "SornManNeighbours.h"

#include <cmath>

namespace
{
// Acts on the track that is running, so it suits a state that hands over to another.
// fn_SornFlyerRepulse names track 2 instead.
void Switch(uint32_t key)
{
    AI_AITrackCurChange(FL_Routine(key));
}

// Class 15 is left out on purpose: callers test it apart, because it leads to the strike from the
// front and these three lead to the strike from behind.
bool OnLedgeOrRope(int32_t c)
{
    return c == 7 || c == 8 || c == 9;
}

// Frame 30 itself does not count yet. The strike states ask this before they test the weapon, so
// the early part of the animation cannot hit.
bool WeaponFrame(OBJ_tdst_GameObject* self)
{
    return AI_ACTGetPlayerFrame(self, 0) > 30.0f;
}

// The count is dropped; callers want the collision check for its effect on the recorded hits.
void CheckWeapon(OBJ_tdst_GameObject* self)
{
    int32_t hits = 0;
    fn_CheckForWeaponCollision(self, &hits);
}

// Bank(20, frame time), then the sight toward the hero.
void BankAndFace(OBJ_tdst_GameObject* self, char* v, float rate)
{
    // The bank must come first, because its up vector is what the turn toward the hero is built
    // on.
    const MATH_tdst_Vector up = FL_st_Bank(v, 20.0f, SM_f_FrameTime(), true);
    FL_FaceHero(self, v, rate, up);
}
} // namespace

// Flies to an attack place and, once the current action has ended close enough to it, picks the
// strike from the hero's class. Class 9 within 2 units gives the strike from behind, class 15 the
// one from the front, class 21 just repeats action 11, and a class such as 1 within 3 units starts
// the dive.
int32_t st_SornFlyer_Approach()
{
    FL_STATE();
    // Without a network this call changes nothing and the approach simply goes on.
    if (!FL_INT("mb_Attack"))
        fn_SornFlyerStartNetFlight(self);
    // Between two refreshes mv_FlyTarget keeps the last place, so the distance test below may
    // measure against a place some frames old.
    if (AI_AIEvery11Frames(self))
    {
        MATH_tdst_Vector place = {0, 0, 0};
        fn_SornFlyerGetAttackPlace(self, &place);
        FL_VEC("mv_FlyTarget") = place;
    }
    const int32_t c = FL_i_HeroClass();
    const float reach = OnLedgeOrRope(c) || c == 15 ? 2.0f : 3.0f;
    if (FL_b_ActionDone(self))
    {
        if (SM_f_Length(SM_st_Sub(FL_VEC("mv_Pos"), FL_VEC("mv_FlyTarget"))) < reach)
        {
            if (OnLedgeOrRope(c))
                fn_SornFlyerStartStrikeBack(self);
            else if (c == 15)
                fn_SornFlyerStartStrikeFront(self);
            else if (c == 21)
                AI_ACTSetAction(self, 11);
            else
            {
                // The dive starts from rest: st_SornFlyer_Dive adds to mf_DiveSpeed each frame, so
                // a value left from an earlier dive would make this one start fast. Old hits are
                // cleared too, since that state ends as soon as it finds the hero among them.
                FL_VEC("mv_Speed") = {0, 0, 0};
                FL_FLOAT("mf_DiveSpeed") = 0.0f;
                FL_VEC("mv_FlyTarget") = SM_st_Pos(self);
                AI_ACTSetAction(self, 12);
                fn_ResetWeaponHits(self);
                // fn_SornFlyerRepulse reads this code to choose the dive's own repulsion action.
                FL_INT("mi_StateCode") = SornFlyer_C_CodeDiving;
                Switch(Creature_C_Key_st_SornFlyer_Dive);
                return AI_C_Code_CompiledEnd;
            }
        }
        else
            AI_ACTSetAction(self, 11);
    }
    // The steering has to run before the copy, so that the dynamics receive this frame's speed.
    FL_Steer(self, v);
    MATH_tdst_Vector speed = FL_VEC("mv_Speed");
    AI_DYNSetSpeed(self, &speed);
    BankAndFace(self, v, 1.0f);
    return AI_C_Code_CompiledEnd;
}

// Alternates between two phases told apart by the current action: with action 9 it strikes,
// otherwise it flies to its place in the group and starts action 9 on arrival. The 10 second limit
// runs from mf_AttackStart, set by fn_SornFlyerStartHarass, and is tested as a strike ends, so a
// strike under way is not cut short by it.
int32_t st_SornFlyer_Harass()
{
    FL_STATE();
    if (AI_ACTGetCurrentAction(self) == 9)
    {
        FL_VEC("mv_FlyTarget") = SM_st_Add(FL_st_HeroPos(), {0, 0, 1.5f});
        if (FL_b_ActionDone(self))
        {
            if (AI_TIMEIsElapsed(FL_FLOAT("mf_AttackStart"), 10.0f))
                fn_SornFlyerStartApproach(self);
            else
                AI_ACTSetAction(self, 11);
        }
        // fn_SornFlyerStartApproach zeroes mv_Speed, so this test also holds right after the call
        // above, and the old state does no more turning.
        if (SM_b_IsZero(FL_VEC("mv_Speed")))
            fn_SornFlyerStartApproach(self);
        else
            BankAndFace(self, v, 5.0f);
    }
    else
    {
        // Set once the approach has taken over, so that the steering and action choice below do
        // not overwrite the action and speed it has just set.
        bool away = false;
        if (OBJ_tdst_GameObject* group = FL_OBJ("mo_PlaceGroup"))
        {
            MATH_tdst_Vector place = {0, 0, 0};
            fn_GetGroupPlace(group, &place, self);
            FL_VEC("mv_FlyTarget") = place;
            // A zero place is taken as having no place in the group. The zero target stored above
            // does not last, as the approach sets its own.
            if (SM_b_IsZero(place))
            {
                fn_SornFlyerStartApproach(self);
                away = true;
            }
        }
        if (!away)
        {
            FL_Steer(self, v);
            MATH_tdst_Vector speed = FL_VEC("mv_Speed");
            AI_DYNSetSpeed(self, &speed);
            BankAndFace(self, v, 5.0f);
            // Action 9 makes the next frame take the striking branch above.
            if (SM_f_Length(SM_st_Sub(FL_VEC("mv_Pos"), FL_VEC("mv_FlyTarget"))) < 1.0f)
                AI_ACTSetAction(self, 9);
            else if (FL_b_ActionDone(self))
                AI_ACTSetAction(self, 11);
        }
    }
    // A hero of class 7, 8, 9 or 15 calls for one of the single strikes, and st_SornFlyer_Approach
    // is the state that chooses them.
    const int32_t c = FL_i_HeroClass();
    if (OnLedgeOrRope(c) || c == 15)
        fn_SornFlyerStartApproach(self);
    if (!FL_INT("mb_Attack"))
        fn_SornFlyerStartNetFlight(self);
    if (WeaponFrame(self))
        CheckWeapon(self);
    return AI_C_Code_CompiledEnd;
}

// Aims at a point behind the hero and half a unit up. With the hero at (0,0,0) and his sight
// (1,0,0), classes 7 and 8 give (-1,0,0.5) and class 9 gives (-0.5,0,0.5).
int32_t st_SornFlyer_StrikeBack()
{
    FL_STATE();
    const int32_t c = FL_i_HeroClass();
    const MATH_tdst_Vector hero = FL_st_HeroPos();
    const MATH_tdst_Vector sight = FL_st_HeroSight();
    if (c == 7 || c == 8)
        FL_VEC("mv_FlyTarget") = SM_st_Sub(SM_st_Add(hero, {0, 0, 0.5f}), sight);
    else if (c == 9)
        FL_VEC("mv_FlyTarget") = SM_st_Sub(SM_st_Add(hero, {0, 0, 0.5f}), SM_st_Scale(sight, 0.5f));
    else
    {
        // The order matters: the approach stores an attack place as target, and the next line
        // replaces it with the hero's position until the approach refreshes it.
        fn_SornFlyerStartApproach(self);
        FL_VEC("mv_FlyTarget") = hero;
    }
    if (!FL_INT("mb_Attack"))
        fn_SornFlyerStartNetFlight(self);
    if (WeaponFrame(self))
        CheckWeapon(self);
    if (FL_b_ActionDone(self))
    {
        fn_ResetWeaponHits(self);
        fn_SornFlyerStartApproach(self);
    }
    // The computed speed only turns it: the body keeps the dynamics' speed.
    FL_Steer(self, v);
    BankAndFace(self, v, 5.0f);
    return AI_C_Code_CompiledEnd;
}

// Class 7 ends this strike at once, and the approach can then choose the strike from behind.
int32_t st_SornFlyer_StrikeFront()
{
    FL_STATE();
    if (!FL_INT("mb_Attack"))
        fn_SornFlyerStartNetFlight(self);
    if (FL_i_HeroClass() == 7 || FL_b_ActionDone(self))
    {
        fn_SornFlyerStartApproach(self);
        return AI_C_Code_CompiledEnd;
    }
    FL_VEC("mv_FlyTarget") = SM_st_Add(FL_st_HeroPos(), {0, 0, 0.5f});
    // A squared, horizontal distance. It stays at 999 unless the hero's class is 7, 8, 9 or 15, so
    // for other classes the zone flag is cleared and the stop below does not apply.
    float d2 = 999.0f;
    const MATH_tdst_Vector target = FL_VEC("mv_FlyTarget");
    fn_SornFlyerFlatDistance2(self, &d2, &target);
    // 3.0 squared units is about 1.73 units. An offset of (1,1) gives 2: the flag is set, but the
    // flyer is not yet held by the 1.5 limit below.
    if (d2 < 3.0f)
        AI_COLChangeZoneFlags(self, 32, 0);
    else
        AI_COLChangeZoneFlags(self, 0, 32);
    if (WeaponFrame(self))
        CheckWeapon(self);
    FL_Steer(self, v);
    // Inside about 1.22 units the horizontal part is dropped and the vertical part kept.
    if (d2 < 1.5f)
        FL_VEC("mv_Speed").x = FL_VEC("mv_Speed").y = 0.0f;
    BankAndFace(self, v, 5.0f);
    return AI_C_Code_CompiledEnd;
}

// Plays out action 13, set by the dive, while turning to the hero with a level up vector, then
// goes back to the approach with its hits cleared.
int32_t st_SornFlyer_DiveMissed()
{
    FL_STATE();
    if (FL_b_ActionDone(self))
    {
        fn_ResetWeaponHits(self);
        fn_SornFlyerStartApproach(self);
    }
    FL_FaceHero(self, v, 3.0f, {0, 0, 1});
    return AI_C_Code_CompiledEnd;
}

// Can interrupt a state from within its own weapon check, so it sets track 2 directly;
// st_SornFlyer_Dive compares that track afterwards to notice it.
void fn_SornFlyerRepulse(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    const MATH_tdst_Vector hero = FL_st_HeroPos();
    const MATH_tdst_Vector away = SM_st_Normalised(SM_st_Sub(SM_st_Pos(self), hero));
    // The effect sits between the two, near the hero. With the hero at (0,0,0) and the flyer at
    // (2,0,0), it appears at (0.4,0,1.2).
    MATH_tdst_Vector p = SM_st_Add(SM_st_Add(hero, SM_st_Scale(away, 0.4f)), {0, 0, 1.2f});
    // With no generator the effect alone is skipped; sound, action and state change still follow.
    if (OBJ_tdst_GameObject* g = AI_ActorCodeToObject(FL_OBJ("mo_RepulseGenerator")))
    {
        MATH_tdst_Vector zero = {0, 0, 0};
        MATH_tdst_Vector ax = zero, ay = zero, az = zero;
        AI_OBJGeneratorAddElement(g, &p, &ax, &ay, &az, nullptr);
    }
    AI_SNDPlay(self, 2, SornFlyer_C_RepulseSound);
    const bool diving = FL_INT("mi_StateCode") == SornFlyer_C_CodeDiving;
    SM_Report(diving ? "C_ACT_Dive_Repulsion" : "C_ACT_Attack_Repulsion", self);
    AI_ACTSetAction(self, diving ? 24 : 17);
    AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_Repulsed));
}

// The combat dispatch's name for the repulsion.
void fn_SornBirdCountered(OBJ_tdst_GameObject* sornBird)
{
    fn_SornFlyerRepulse(sornBird);
}

// Waits out action 24 or 17 and returns to the harassing, which also clears the hits and restarts
// the attack clock.
int32_t st_SornFlyer_Repulsed()
{
    FL_STATE();
    if (FL_b_ActionDone(self))
        fn_SornFlyerStartHarass(self);
    return AI_C_Code_CompiledEnd;
}

// mf_AttackStart serves here as the start of the hold, so whoever enters this state must set it
// first, as st_SornFlyer_KindSixHit and st_SornFlyer_Fall do. A pending retrieve request keeps the
// flyer held past its time.
int32_t st_SornFlyer_Held()
{
    FL_STATE();
    if (AI_TIMEIsElapsed(FL_FLOAT("mf_AttackStart"), FL_FLOAT("mf_HeldDuration")) && !FL_INT("mb_RetrieveRequested"))
    {
        AI_ACTSetAction(self, 14);
        fn_ResetWeaponHits(self);
        Switch(Creature_C_Key_st_SornFlyer_Wake);
    }
    return AI_C_Code_CompiledEnd;
}

// Passes the end of an action twice, with mi_Status telling the passes apart: after action 14 it
// restores the life and starts action 25, and after action 25 it goes to the approach.
int32_t st_SornFlyer_Wake()
{
    FL_STATE();
    if (!FL_b_ActionDone(self))
        return AI_C_Code_CompiledEnd;
    if (FL_INT("mi_Status") != SornFlyer_C_StatusWaking)
    {
        FL_INT("mi_Status") = SornFlyer_C_StatusWaking;
        AI_COLActivateZones(self, 4, 0);
        FL_FLOAT("mf_Life") = FL_FLOAT("mf_LifeMax");
        AI_ACTSetAction(self, 25);
        return AI_C_Code_CompiledEnd;
    }
    // Sets up the approach by hand, with a longer random duration than the 1 to 3 seconds of
    // fn_SornFlyerStartApproach.
    FL_FLOAT("mf_StateStart") = SM_f_Now();
    FL_FLOAT("mf_StateDuration") = AI_MATHRandomFloat(2.0f, 6.0f);
    FL_VEC("mv_Speed") = {0, 0, 0};
    AI_ACTSetAction(self, 11);
    MATH_tdst_Vector place = {0, 0, 0};
    fn_SornFlyerGetAttackPlace(self, &place);
    FL_VEC("mv_FlyTarget") = place;
    Switch(Creature_C_Key_st_SornFlyer_Approach);
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornFlyer_AfterWalling()
{
    FL_STATE();
    if (FL_b_ActionDone(self))
    {
        FL_INT("mi_Status") = 0;
        fn_SornFlyerStartApproach(self);
    }
    return AI_C_Code_CompiledEnd;
}

// The new wait survives the call below, since fn_SornFlyerStartApproach does not touch the wait
// fields.
int32_t st_SornFlyer_Struck()
{
    FL_STATE();
    if (FL_b_ActionDone(self))
    {
        FL_FLOAT("mf_WaitStart") = SM_f_Now();
        FL_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(FL_FLOAT("mf_WaitMin"), FL_FLOAT("mf_WaitMax"));
        fn_SornFlyerStartApproach(self);
    }
    return AI_C_Code_CompiledEnd;
}

// Once the hit action ends, the flyer is set upright and the hold clock starts.
int32_t st_SornFlyer_KindSixHit()
{
    FL_STATE();
    if (FL_b_ActionDone(self))
    {
        MATH_tdst_Vector sight = SM_st_Flat(SM_st_Sight(self));
        const MATH_tdst_Vector up = {0, 0, 1};
        // A sight pointing straight up or down has no flat part; the orientation is then left as
        // it is.
        if (!SM_b_IsZero(sight))
            AI_OBJSetSightAndUp(self, &sight, &up);
        FL_INT("mi_Status") = SornFlyer_C_StatusHeld;
        FL_FLOAT("mf_AttackStart") = SM_f_Now();
        Switch(Creature_C_Key_st_SornFlyer_Held);
    }
    return AI_C_Code_CompiledEnd;
}

namespace
{
// Shared body of the two retrieved states, so a change here affects both. A missing request is
// reported but does not stop the state.
int32_t Retrieved()
{
    FL_STATE();
    if (!FL_INT("mb_RetrieveRequested"))
        SM_Report("SornFlyer : retrieved without a request", self);
    if (FL_b_ActionDone(self))
    {
        FL_INT("mi_Mode") = SornFlyer_C_ModeDown;
        AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_Dying));
    }
    return AI_C_Code_CompiledEnd;
}
} // namespace

int32_t st_SornFlyer_Retrieved()
{
    return Retrieved();
}

int32_t st_SornFlyer_RetrievedStanding()
{
    return Retrieved();
}

// Rights the falling body a little each frame until it touches something. Landing leads to the
// held state, from which it can wake with full life unless it is to be retrieved.
int32_t st_SornFlyer_Fall()
{
    FL_STATE();
    // A body with no contact within 3 seconds of mf_DeathTime is removed; the return keeps the
    // rest from working on it.
    if (AI_TIMEIsElapsed(FL_FLOAT("mf_DeathTime"), 3.0f))
    {
        SM_Report("SornFlyer : fall timed out", self);
        fnv_Flyer_Remove(self);
        return AI_C_Code_CompiledEnd;
    }
    MATH_tdst_Vector up = {0, 0, 0};
    AI_OBJGetUp(self, &up);
    const MATH_tdst_Vector z = {0, 0, 1};
    MATH_tdst_Vector tilted = up;
    // A tenth of the way to vertical per call, whatever the frame time. An up of (1,0,0) becomes
    // (0.9,0,0.1), about (0.99,0,0.11) once normalised.
    AI_MATHVecLerp(&up, &z, 0.1f, &tilted);
    tilted = SM_st_Normalised(tilted);
    MATH_tdst_Vector sight = SM_st_Flat(SM_st_Sight(self));
    if (!SM_b_IsZero(sight) && !SM_b_IsZero(tilted))
        AI_OBJSetSightAndUp(self, &sight, &tilted);
    if (AI_COLHasReport(self, 64))
    {
        FL_INT("mi_StateCode") = SornFlyer_C_CodeLanded;
        AI_ACTSetAction(self, 7);
        FL_INT("mi_Status") = SornFlyer_C_StatusHeld;
        // Starts the hold clock that st_SornFlyer_Held measures from.
        FL_FLOAT("mf_AttackStart") = SM_f_Now();
        AI_COLActivateZones(self, 4, 0);
        AI_DYNChangeFlags(self, 0, 0x1004);
        Switch(Creature_C_Key_st_SornFlyer_Held);
    }
    return AI_C_Code_CompiledEnd;
}
