// The button sequences: while pad action 11 is held, presses of the four
// sequence buttons are followed against the hero's five sequences, and a
// completed one grants its bonus.
#include "AIfunctions_ino.h"
#include "AIfunctions_math.h"
#include "AIfunctions_snd.h"
#include "AIobject.h"
#include "AItime.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
constexpr int32_t Sequences = 5;
constexpr int32_t Steps = 8;
// Rows of the table: eight steps and the closing -1.
constexpr int32_t Row = Steps + 1;
// Slots 0 to 3 of mf_SequenceButtons are followed as presses; slot 4 is the one to hold, so
// PressedButton leaves it out.
constexpr int32_t Buttons = 4;
constexpr int32_t HeldButton = 4;
constexpr float StepGap = 0.5f;
constexpr int32_t DeadClass = 21;
constexpr int32_t ScriptedClass = 17;
constexpr int32_t LifeCeiling = 250;
constexpr int32_t TankCeiling = 10;
constexpr int32_t SequenceMusicKind = 6;
constexpr uint32_t SequenceMusic[2] = {0xf00701bb, 0xf00701b9};

SCR_tdst_ObjectRef g_Refs[] = {{GameFlow_C_GlobalKey}, {Combat_C_ManagerKey}};
uint32_t g_ul_ResolvedLoad = 0;

void Resolve()
{
    Hero_b_RefreshRefs(g_Refs, &g_ul_ResolvedLoad);
}

// Ends with 10 tanks and 10 charges, and 20 units out of 20. It raises the maxima too, where code
// 1 only refills up to them.
void FullPowers(char* v)
{
    HERO_INT(v, "mi_PowerTanks") = HERO_INT(v, "mi_RewindCharges") = TankCeiling;
    HERO_INT(v, "mi_PowerUnitsMax") = HERO_INT(v, "mi_PowerUnits") = 2 * TankCeiling;
    HERO_INT(v, "mi_SavedCounterE") = 0;
    HERO_INT(v, "mi_PowerTankParts") = 0;
}

// Zero also revives the sequences that a wrong press had set to -1.
void RestartAll(char* v)
{
    for (uint32_t n = 0; n < Sequences; n++)
        HERO_INT(v, "mi_SequenceStep", n) = 0;
}

// The sequence button (0-3) that went down this frame, -1 for none; the
// last one in order wins.
int32_t PressedButton(char* v, int32_t pad)
{
    int32_t pressed = -1;
    for (int32_t b = 0; b < Buttons; b++)
        if (AI_INOIsJustPressed(pad, static_cast<int32_t>(HERO_FLOAT(v, "mf_SequenceButtons", b))))
            pressed = b;
    return pressed;
}
} // namespace

// Out stays 0 when the hero's variables can't be had, or when code 1 or 3 is asked for without the
// power item; the caller then plays no music.
void fn_bApplyPadCode(OBJ_tdst_GameObject* hero, int32_t* out, int32_t code)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(hero);
    char* v = guard.Vars();
    if (!v)
        return;
    const bool powers = HERO_INT(v, "mi_HasPowerItem") != 0;
    *out = 1;
    switch (code)
    {
    case 0:
        HERO_INT(v, "mi_LifePoints") = HERO_INT(v, "mi_MaxLifePoints");
        break;
    case 1:
        if (!powers)
        {
            *out = 0;
            break;
        }
        HERO_INT(v, "mi_RewindCharges") = HERO_INT(v, "mi_PowerTanks");
        HERO_INT(v, "mi_PowerUnits") = HERO_INT(v, "mi_PowerUnitsMax");
        break;
    case 2:
        HERO_INT(v, "mi_MaxLifePoints") = HERO_INT(v, "mi_LifePoints") = LifeCeiling;
        break;
    case 3:
        if (!powers)
        {
            *out = 0;
            break;
        }
        FullPowers(v);
        break;
    // The life part counts as a grant by itself, so a hero without the power item still gets 1
    // here.
    case 4:
        HERO_INT(v, "mi_MaxLifePoints") = HERO_INT(v, "mi_LifePoints") = LifeCeiling;
        if (powers)
            FullPowers(v);
        break;
    default:
        break;
    }
}

void fn_CheckButtonSequences(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    Resolve();
    const int32_t behaviour = HERO_INT(v, "mi_BehaviourClass");
    if (!HERO_INT(v, "mi_PlayerControl") || behaviour == DeadClass || behaviour == ScriptedClass ||
        fn_bIsScriptedPathActive(g_Refs[0].pst_Object) || fn_bIsHeroPowerActive(g_Refs[1].pst_Object))
        return;

    const float now = AI_TIMEGetTime();
    // Done before the press is matched, so a late press counts as a first step. The stamp moves
    // only when a press advances a sequence; a wrong press doesn't extend the wait.
    if (now - HERO_FLOAT(v, "mt_SequenceStep") >= StepGap)
        RestartAll(v);
    const int32_t pad = HERO_INT(v, "mi_PadIndex");
    const int32_t pressed = PressedButton(v, pad);
    // A press without the held button is ignored and fails no sequence.
    if (pressed < 0 || !AI_INOIsPressed(pad, static_cast<int32_t>(HERO_FLOAT(v, "mf_SequenceButtons", HeldButton))))
        return;

    for (int32_t n = 0; n < Sequences; n++)
    {
        int32_t& step = HERO_INT(v, "mi_SequenceStep", static_cast<uint32_t>(n));
        // The table is flat, nine entries a row: step 3 of sequence 2 is entry 3 + 9 * 2 = 21.
        auto entry = [&](int32_t i) { return HERO_INT(v, "mi_ButtonSequences", static_cast<uint32_t>(i + Row * n)); };
        // A failed sequence waits for the restart.
        if (step < 0 || step >= Steps || entry(step) != pressed)
        {
            step = -1;
            continue;
        }
        // Looks one entry ahead. With a row 1, 3, -1, press 1 sees the 3 and moves on, then press
        // 3 sees the -1 and completes. At the last step, 7, this reads entry 8, still inside the
        // row.
        if (entry(step + 1) == -1)
        {
            int32_t granted = 0;
            fn_bApplyPadCode(guard.pst_Object, &granted, n);
            if (granted)
                AI_SNDMusicPlayEvent(SequenceMusicKind, SequenceMusic[AI_MATHRandomInt(0, 2)]);
            // Clears the progress of all five, so if one press would complete two sequences, the
            // lower number wins.
            RestartAll(v);
            return;
        }
        step++;
        HERO_FLOAT(v, "mt_SequenceStep") = now;
    }
}
