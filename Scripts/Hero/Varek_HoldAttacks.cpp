// Sword attacks while the hero holds on: from a rope or a pole (class 9),
// from a ledge (class 7) and on a beam (class 15, state 1502). Each plays
// its attacks while asked for and returns to its hold.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AItime.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"

namespace
{
// Runs the sword attacks made from a rope or pole, a ledge and a beam, one function for each. All
// three let an item with flag 1 play out, then start another attack if one is requested or was
// just pressed, and otherwise settle into a pose or hand control back to the matching climb, hang
// or beam function. They share the Hold helper, whose NewAttack consumes the request, while the
// ledge version also keeps checking whether the hero must let go.
constexpr int32_t Restart = static_cast<int32_t>(0x80000000u);
constexpr int32_t AnySector = 5;

// Bundles the hero with his variables for one call. Both pointers may be null, so callers test
// them before using any method.
struct Hold
{
    OBJ_tdst_GameObject* hero;
    char* v;
    int32_t Pad() const { return HERO_INT(v, "mi_PadRow"); }
    bool Pressed(int32_t action, float within = 0.2f) const
    {
        return fn_bWasActionPressedWithin(hero, Pad(), action, within) != 0;
    }
    bool Item(int32_t flag) const { return AI_ACTTestCurrentItemFlags(hero, flag) != 0; }
    bool Done() const { return AI_ANIIsMainPlayerDone(hero) != 0; }
    bool Sector(int32_t sector) const { return fn_bIsStickInHeroSector(hero, sector) != 0; }
    // Returns a reference into the hero's variables, so assigning to it clears the stored request
    // even though the method is const.
    int32_t& Request() const { return HERO_INT(v, "mi_AttackRequest"); }
    // A new attack of the chain: the request served, the chain started over.
    void NewAttack(int32_t action) const
    {
        Request() = 0;
        fn_ResetAttackChain(hero);
        HERO_INT(v, "mi_ChainCount") = 0;
        // The restart bit is the topmost one, so it can be joined to an action such as 340 without
        // disturbing the number.
        AI_ACTSetAction(hero, action | Restart);
    }
};

Hold Current()
{
    return {AI_gpst_CurrentGameObject, Hero_pc_CurrentVars()};
}

// The ledge checks while an attack plays: standing ground under the feet,
// or a wall other than the moving carrier's, makes the hero let go.
void HangChecks(const Hold& s)
{
    const float entry = HERO_FLOAT(s.v, "mt_HangEntryStamps", 0);
    // Ground contact counts only after half a second on the ledge, so a report from the moment of
    // grabbing does not end the hang at once.
    if (AI_TIMEGetTime() - entry > 0.5f && AI_COLHasReport(s.hero, 0x40) &&
        HERO_INT(s.v, "mi_RecordedAction") != 372)
    {
        fn_LetGoOfLedge(s.hero, -2);
        return;
    }
    // Without a carrier that has the flag, wall contact is ignored; contact with the carrier
    // itself is expected and does not count.
    OBJ_tdst_GameObject* carrier = Hero_pst_FatherIfChild(s.hero);
    if (AI_COLHasReport(s.hero, 0x80) && carrier && AI_OBJTestExtFlagsA(carrier, 1) &&
        AI_COLGetReportObject(s.hero, 0x80) != carrier)
        fn_LetGoOfLedge(s.hero, -2);
}
} // namespace

int32_t Varek_RopeAttack()
{
    const Hold s = Current();
    if (!s.hero || !s.v)
        return 1000;
    OBJ_tdst_GameObject* grabbed = HERO_OBJ(s.v, "mo_GrabbedObject");
    // Tested before anything else, so a grabbed object with this flag ends the hold even in the
    // middle of an attack.
    if (grabbed && AI_OBJTestExtFlagsA(grabbed, 8))
    {
        fn_ReleaseFromColumn(s.hero, -2);
        return 1000;
    }
    if (fn_bIsHeroSectorEnteredWithin(s.hero, 0.01f, AnySector))
        HERO_INT(s.v, "mi_StickMoved") = 1;
    if (!s.Done() && s.Item(1))
        return 1000;
    // Columns are counted from 1 and the array from 0, so climb(1) reads element 0.
    auto climb = [&](uint32_t column) { return HERO_INT(s.v, "mi_ClimbActions", column - 1); };
    // The default window is 0.2 seconds, so a press made shortly before the item ends still chains
    // the next attack. Being tested before the exit, an attack wins when both were pressed.
    if (s.Request() || s.Pressed(2))
    {
        int32_t action = 274;
        // Only a hold whose first climb action is 228 has directional attacks, chosen by the stick
        // relative to the camera: sector 1 gives 240, sector 2 gives 242, anything else 241. Other
        // holds use 274.
        if (climb(1) == 228)
            action = fn_bIsStickInCameraSector(s.hero, 1) ? 240 : fn_bIsStickInCameraSector(s.hero, 2) ? 242 : 241;
        s.NewAttack(action);
        fn_PlayExpression(s.hero, 1, 0.5f);
        return 1000;
    }
    if (s.Pressed(1) || s.Pressed(0, 0.1f))
    {
        fn_SetWeaponActivation(s.hero, 0, 0);
        s.Request() = 0;
        HERO_INT(s.v, "mi_SwordInHand") = 0;
        AI_ACTSetAction(s.hero, climb(1));
        AI_ACTSetSecondaryAction(s.hero, climb(12));
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Hero_C_Key_Varek_RopeClimb));
        return 1000;
    }
    if (s.Done())
        AI_ACTSetAction(s.hero, climb(10));
    return 1000;
}

int32_t Varek_HangAttack()
{
    const Hold s = Current();
    if (!s.hero || !s.v)
        return 1000;
    auto hang = [&](uint32_t column) { return HERO_INT(s.v, "mi_HangActions", column - 1); };
    if (s.Sector(0) || fn_bIsHeroSectorEnteredWithin(s.hero, 0.01f, 3) ||
        fn_bIsHeroSectorEnteredWithin(s.hero, 0.01f, 4))
        HERO_INT(s.v, "mi_StickMoved") = 1;
    // Past frame 8 the action in column 12 may be cut short, so a waiting attack need not sit out
    // the rest of it.
    const bool drawing = AI_ACTGetCurrentAction(s.hero) == hang(12) && AI_ACTGetPlayerFrame(s.hero, 0) > 8.0f;
    if (!s.Done() && s.Item(1) && !drawing)
    {
        HangChecks(s);
        return 1000;
    }
    if (!s.Request() && !s.Pressed(2))
    {
        const bool side = s.Sector(3) || s.Sector(4);
        // A sideways stick alone is not enough: mi_StickMoved must be set too, which happens when
        // the stick is in sector 0 or newly enters 3 or 4. A direction held since before the
        // attack therefore need not end it.
        if ((HERO_INT(s.v, "mi_StickMoved") && side) || s.Pressed(1) || s.Pressed(0))
        {
            s.Request() = 0;
            HERO_INT(s.v, "mi_SwordInHand") = 0;
            AI_ACTSetActionEx(s.hero, hang(1), static_cast<uint16_t>(hang(13)), 16, 4);
            AI_AITrackSet(2, AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang));
            return 1000;
        }
        if (s.Done())
            AI_ACTSetAction(s.hero, hang(14));
        // Needed here as well as in the waiting branch above, so the ledge is still watched while
        // the hero holds his pose between attacks.
        HangChecks(s);
        return 1000;
    }
    s.NewAttack(hang(15));
    return 1000;
}

int32_t Varek_BeamAttack()
{
    const Hold s = Current();
    if (!s.hero || !s.v)
        return 1000;
    if (fn_bIsHeroSectorEnteredWithin(s.hero, 0.01f, AnySector))
        HERO_INT(s.v, "mi_StickMoved") = 1;
    if (!s.Done() && s.Item(1))
        return 1000;
    if (!s.Request() && !s.Pressed(2))
    {
        // Pushing the stick past a quarter ends the attack early once the item no longer carries
        // flag 1; otherwise the hero returns to the beam when the animation is done.
        if (s.Done() || HERO_FLOAT(s.v, "mf_StickRatio") > 0.25f)
        {
            s.Request() = 0;
            AI_ACTSetAction(s.hero, 339);
            HERO_INT(s.v, "mi_State") = 1501;
            AI_AITrackSet(2, AI_pst_FunctionOfKey(Hero_C_Key_Varek_Beam));
        }
        return 1000;
    }
    // Unlike the rope, the beam reads the stick relative to the hero. The first matching sector
    // wins, and 340 serves all other positions, including a stick at rest.
    s.NewAttack(s.Sector(2) ? 341 : s.Sector(3) ? 342 : s.Sector(4) ? 343 : 340);
    fn_PlayExpression(s.hero, 1, 0.5f);
    return 1000;
}
