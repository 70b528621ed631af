// The hint zone states that follow the combat: they wait for the manager's
// combat-hint gate, count the hero's actions, watch the enemy he aims at,
// lower show counters on success and cycle their hints on timers. Once
// entered they stay until they stop.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_snd.h"
#include "AItime.h"
#include "ActorManagerVars.h"
#include "CombatManager.h"
#include "HeroProcs.h"
#include "HintKeys.h"
#include "HintZonePrivate.h"

#include <vector>

namespace
{
constexpr int32_t CompanionList = 110101;
// Used twice in ListedEnemies: as the index into mi_ActiveCount and as the number of the block to
// read in mo_ActiveActors.
constexpr int32_t EnemyType = 1;
constexpr int32_t PressAction = 5;

bool Gate()
{
    return Hint_i_Ask(fn_bUpdateCombatHintGate) != 0;
}
bool Engaged()
{
    return Hint_i_Ask(fn_iUpdateCombatState) != 0;
}
bool GaugesOn()
{
    return Hint_i_Hero(HintHero_C_Gauges) != 0;
}

// The enemies the Actor_Manager lists, in order.
std::vector<OBJ_tdst_GameObject*> ListedEnemies()
{
    // An empty list stands both for no enemies and for a registry whose variables can't be
    // reached, so callers need only test empty().
    std::vector<OBJ_tdst_GameObject*> out;
    OBJ_tdst_GameObject* registry = GF_pst_Object(Hint_C_ActorManagerKey);
    char* v = GameFlow_pc_ObjectVar(registry, 0, SCR_ul_VarsEnd(Actor_Vars));
    if (!v)
        return out;
    int32_t count = GF_Ref<int32_t>(v, ActorVar("mi_ActiveCount"), EnemyType);
    // The stored count is held within 0 and Actor_C_PerType, so the loop can't run on into the
    // next type's block of the flat mo_ActiveActors array. Type 1's entries begin one whole block
    // in, at index Actor_C_PerType.
    count = count < 0 ? 0 : count > Actor_C_PerType ? Actor_C_PerType : count;
    for (int32_t i = 0; i < count; i++)
        out.push_back(GF_Ref<Ptr32<OBJ_tdst_GameObject>>(v, ActorVar("mo_ActiveActors"),
                                                        uint32_t(EnemyType * Actor_C_PerType + i))
                          .Get());
    return out;
}

// The object the hero aims at (hero variable 860).
OBJ_tdst_GameObject* HeroTarget()
{
    auto* p = reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(
        GameFlow_pc_ObjectVar(Hint_pst_Hero(), HintHero_C_Target, sizeof(Ptr32<OBJ_tdst_GameObject>)));
    return p ? p->Get() : nullptr;
}

// The enemy situation that counts as a success: a SornMan whose variables
// 1240 and 1236 are 4 and 158.
bool EnemyCaught(OBJ_tdst_GameObject* target)
{
    // The order of the tests matters: offsets 1240 and 1236 have this meaning only in the SornMan
    // model, so the model is checked before either is read. A null target, or one that gives no
    // object, counts as not caught.
    OBJ_tdst_GameObject* enemy = AI_ActorCodeToObject(target);
    AI_tdst_Model* model = SCR_pst_ModelOfKey(Hint_C_SornManModel);
    return enemy && model && AI_AIHasModel(enemy, model) && GameFlow_i_ObjectVar(enemy, 1240) == 4 &&
           GameFlow_i_ObjectVar(enemy, 1236) == 158;
}

int32_t Pad()
{
    return Hint_i_Hero(HintHero_C_Pad);
}

// Nothing stops the counter at 0, so the states compare it with <= 0 or > 0 when they ask whether
// a hint is used up.
void LowerCounter(int32_t hint)
{
    if (int32_t* c = Hint_pi_Counter(hint))
        --*c;
}

float Now()
{
    return AI_TIMEGetTime();
}
bool Since(float start, float seconds)
{
    return AI_TIMEIsElapsed(start, seconds) != 0;
}
} // namespace

int32_t HintZone_HoldAndRelease()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    OBJ_tdst_GameObject* hero = Hint_pst_Hero();
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Without a hero the action counts as not held.
    const bool held = hero && fn_iIsActionHeld(hero, Pad(), PressAction) != 0;
    OBJ_tdst_GameObject* target = HeroTarget();
    if (Hint_i_Counter(19) >= 1 && Hint_i_Ask(fn_iGetHeroHalfSteps) < 2 && Hint_i_Ask(fn_bCheckHeroVariable108) == 1)
    {
        // mi_Stage 0 means a release can be counted; 1 means one was counted less than five
        // seconds ago, or no later pass has met this condition yet. Hint 79 therefore stays away
        // for five seconds after a counted release, and then the stage is opened again.
        if (Gate() && !held && (HZ_INT(v, "mi_Stage") == 0 || Since(HZ_FLOAT(v, "mf_Timer"), 5.0f)))
        {
            HZ_INT(v, "mi_Stage") = 0;
            HZ_INT(v, "mi_Flag20") = 1;
            Hint_Request(79, HZ_TEXT(v, "mt_Text40"));
        }
        // mi_Flag20 is set together with the request for hint 79, so the hint for holding can only
        // follow the hint for pressing.
        if (held && HZ_INT(v, "mi_Flag20") == 1)
            Hint_Request(80, HZ_TEXT(v, "mt_Text48"));
        // Moving to stage 1 keeps further quick releases from being counted. Four counted releases
        // end the state below, even if the enemy was never caught.
        if (hero && fn_bIsActionJustReleased(hero, Pad(), PressAction) && HZ_INT(v, "mi_Stage") == 0)
        {
            HZ_FLOAT(v, "mf_Timer") = Now();
            HZ_INT(v, "mi_Stage") = 1;
            HZ_INT(v, "mi_Flag28")++;
        }
        // mi_Flag32 makes the success count once: the enemy can stay in the matching state for
        // many passes, and each would otherwise lower counter 19. The hero's flag must be 0 here,
        // while HintZone_CounterStrike asks for 1 with the same enemy test.
        if (target && Hint_i_Hero(HintHero_C_Flag520) == 0 && EnemyCaught(target) && HZ_INT(v, "mi_Flag32") == 0)
        {
            HZ_INT(v, "mi_Flag32") = 1;
            LowerCounter(19);
        }
    }
    // A counter already below 0 ends the state too: it can only go lower.
    if (Hint_i_Counter(19) <= 0 || HZ_INT(v, "mi_Flag28") >= 4)
        return AI_AITrackCurStop();
    return AI_C_Code_CompiledEnd;
}

int32_t HintZone_Category2Enemy()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    if (!v)
        return AI_C_Code_CompiledEnd;
    const std::vector<OBJ_tdst_GameObject*> enemies = ListedEnemies();
    if (!enemies.empty() && Gate() && GaugesOn())
    {
        OBJ_tdst_GameObject* combat = GF_pst_Object(Hint_C_CombatManagerKey);
        bool found = false;
        // One enemy of category 2 is enough, so the search ends at the first.
        for (OBJ_tdst_GameObject* actor : enemies)
            if (fn_iGetActorCombatCategory(combat, actor) == 2)
            {
                found = true;
                break;
            }
        // Remembers that a pass with enemies had none of category 2. The companion speaks on the
        // change from that to found, not on each pass in which such an enemy is present.
        if (!found)
            HZ_INT(v, "mi_Scratch0") = 1;
        else
        {
            Hint_Request(13, HZ_TEXT(v, "mt_Text40"));
            if (HZ_INT(v, "mi_Scratch0") == 1)
            {
                OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
                // Leaving here keeps mi_Scratch0 at 1, so the line is tried again on a later pass.
                // It also skips the counter check below for this pass.
                if (!companion)
                    return AI_C_Code_CompiledEnd;
                int32_t& line = HZ_INT(v, "mi_Scratch4");
                if (line >= 0 && line <= 2)
                    AI_SNDPlayVoice(companion, CompanionList, line, 0, 0.1f);
                line++;
                HZ_INT(v, "mi_Scratch0") = 0;
            }
        }
    }
    if (Hint_i_Counter(13) > 0)
    {
        // mi_Stage marks that this stay in state 1144 has been counted. Counter 13 drops once on
        // entering the state, and the hero must leave it before another entry counts.
        if (Hint_i_Hero(HintHero_C_State) != 1144)
            HZ_INT(v, "mi_Stage") = 0;
        else if (HZ_INT(v, "mi_Stage") == 0)
        {
            HZ_INT(v, "mi_Stage") = 1;
            LowerCounter(13);
            int32_t* tutorial = Hint_pi_State(StateVar("mi_Area1100CounterA"));
            if (Hint_i_Counter(13) == 0 && tutorial && *tutorial == 0)
            {
                if (OBJ_tdst_GameObject* hero = Hint_pst_Hero())
                    AI_SNDPlayVoice(hero, CompanionList, 8, 0, 1.0f);
                *tutorial = 1;
            }
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t HintZone_ComboCounter()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (Hint_i_Counter(14) <= 0)
        return AI_AITrackCurStop();
    OBJ_tdst_GameObject* combat = GF_pst_Object(Hint_C_CombatManagerKey);
    int32_t c = 0;
    fn_iGetCombatManagerCounter1800(combat, &c);
    if (HZ_INT(v, "mi_Stage") != c)
    {
        HZ_INT(v, "mi_Stage")++;
        LowerCounter(14);
        // Tested only on a pass that has just lowered the counter, so the moment is when it goes
        // from 3 to 2. If a voice is queued then, nothing is said and bit 19 stays clear; once the
        // bit is set, the line is not queued again.
        if (Hint_i_Counter(14) == 2 && AI_SNDIsVoiceQueueEmpty() && !Hint_i_Bit(19))
        {
            AI_SNDQueueVoice(z.pst_Zone, Hint_C_VoiceCombo, 0, 0.1f);
            Hint_SetBit(19, 1);
        }
    }
    const std::vector<OBJ_tdst_GameObject*> enemies = ListedEnemies();
    if (enemies.empty() || !Gate() || !GaugesOn())
        return AI_C_Code_CompiledEnd;
    bool found = false, flagged = false;
    // The two searches share one loop, and each stops asking the combat manager once it has its
    // answer. An enemy can satisfy both.
    for (OBJ_tdst_GameObject* actor : enemies)
    {
        if (!found)
        {
            int32_t value = 0;
            fn_iGetEnemyVariable1320(combat, &value, actor);
            found = value != 0;
        }
        if (!flagged)
            flagged = fn_iGetActorStateFlags(combat, actor) == 256;
    }
    // Hints 78 and 77 are both requested, in this order, when both searches succeed. Hint 14 is
    // left for the case where neither does and the hero has at least two half steps.
    if (flagged)
        Hint_Request(78, HZ_TEXT(v, "mt_Text56"));
    if (found)
    {
        Hint_Request(77, HZ_TEXT(v, "mt_Text48"));
        return AI_C_Code_CompiledEnd;
    }
    if (flagged)
        return AI_C_Code_CompiledEnd;
    if (Hint_i_Ask(fn_iGetHeroHalfSteps) >= 2)
        Hint_Request(14, HZ_TEXT(v, "mt_Text40"));
    return AI_C_Code_CompiledEnd;
}

int32_t HintZone_FirstFight()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    char* m = Hint_pc_ManagerVars();
    if (!v || !m)
        return AI_C_Code_CompiledEnd;
    const int32_t heroClass = Hint_i_Hero(HintHero_C_Class);
    // For classes 0, 3, 10 and 18 the gate isn't asked at all; any other class needs it open.
    if (heroClass != 0 && heroClass != 3 && heroClass != 10 && heroClass != 18 && !Gate())
        return AI_C_Code_CompiledEnd;
    const bool e = Engaged();
    const bool h = Hint_i_Ask(fn_bCheckHeroVariable108) != 0;
    if (e && h)
    {
        if (HM_INT(m, "mi_NotFalling") != 0)
        {
            HintZone_StartTimer(v);
            const float start = HZ_FLOAT(v, "mf_Timer");
            // The timed cycle requests hint 5 for the first eight seconds and hint 2 for the next
            // eight. The pass that finds sixteen seconds gone requests neither and only puts
            // mi_Stage back to 0 for a new round.
            if (!Since(start, 8.0f))
                Hint_Request(5, HZ_TEXT(v, "mt_Text64"));
            else if (!Since(start, 16.0f))
                Hint_Request(2, HZ_TEXT(v, "mt_Text48"));
            else
                HZ_INT(v, "mi_Stage") = 0;
        }
        else
            Hint_Request(2, HZ_TEXT(v, "mt_Text48"));
    }
    else if (e)
        Hint_Request(1, HZ_TEXT(v, "mt_Text40"));
    else if (h && HM_INT(m, "mi_CombatMark") != 0)
        Hint_Request(3, HZ_TEXT(v, "mt_Text56"));
    // Reached from every branch above, so hint 4 can be set in the same pass as another hint was
    // requested.
    if (Hint_b_CanShow(4) && Hint_i_Ask(fn_bIsHeroClass18State1803To1806))
        Hint_Set(4, HM_TEXT(m, "mt_Hint4"));
    return AI_C_Code_CompiledEnd;
}

int32_t HintZone_TwoActions()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    char* m = Hint_pc_ManagerVars();
    OBJ_tdst_GameObject* hero = Hint_pst_Hero();
    if (!v || !m)
        return AI_C_Code_CompiledEnd;
    // Without a hero the action is -1, which matches neither number and so clears both edge flags.
    const int32_t a = hero ? AI_ACTGetCurrentAction(hero) : -1;
    if (a == 523)
    {
        // The edge flag turns a lasting action into one start: ten passes in a row in action 523
        // add 1. Going straight from 523 to 521 adds one to each count, because each branch clears
        // the other's flag.
        if (HM_INT(m, "mi_Action523Edge") == 0)
        {
            HM_INT(m, "mi_Action523Starts")++;
            HM_INT(m, "mi_Action523Edge") = 1;
        }
        HM_INT(m, "mi_Action521Edge") = 0;
    }
    else
    {
        HM_INT(m, "mi_Action523Edge") = 0;
        if (a == 521)
        {
            if (HM_INT(m, "mi_Action521Edge") == 0)
            {
                HM_INT(m, "mi_Action521Starts")++;
                HM_INT(m, "mi_Action521Edge") = 1;
            }
        }
        else
            HM_INT(m, "mi_Action521Edge") = 0;
    }
    // The counting comes before this exit on purpose of order: the totals keep rising after two
    // starts have silenced hint 81, and HintZone_Hint82 tests the same totals.
    if (HM_INT(m, "mi_Action523Starts") + HM_INT(m, "mi_Action521Starts") >= 2)
        return AI_C_Code_CompiledEnd;
    int32_t& shown = HZ_INT(v, "mi_Flag20");
    float& start = HZ_FLOAT(v, "mf_Timer");
    // While the manager is handling hint 81, the timer holds the moment that was first noticed. It
    // isn't restarted on later passes, so it measures how long the hint has been up.
    if (HM_INT(m, "mi_Handled") == 81)
    {
        if (shown == 0)
        {
            start = Now();
            shown = 1;
        }
    }
    else
        shown = 0;
    if (Gate())
    {
        if (HZ_INT(v, "mi_Stage") == 0)
        {
            HZ_INT(v, "mi_Stage") = 1;
            shown = 0;
            // Dating the timer twenty seconds back shortens the first wait. If the gate opens at
            // 100, the start is 80 and the thirty seconds are over at 110, so the hint comes after
            // ten seconds.
            start = Now() - 20.0f;
        }
        // One timer serves two spans: a hint that is up is requested again for five seconds, and
        // one that isn't up waits until thirty seconds after the last start.
        if (shown == 1 ? !Since(start, 5.0f) : Since(start, 30.0f))
            Hint_Request(81, HZ_TEXT(v, "mt_Text40"));
    }
    else
        HZ_INT(v, "mi_Stage") = 0;
    return AI_C_Code_CompiledEnd;
}

int32_t HintZone_Hint82()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* m = Hint_pc_ManagerVars();
    if (!z.pc_Vars || !m)
        return AI_C_Code_CompiledEnd;
    // Both actions need two starts to silence the hint: with totals of 2 and 1 it is still
    // requested. The state leaves after this single pass, whether or not the gate was open.
    if ((HM_INT(m, "mi_Action523Starts") < 2 || HM_INT(m, "mi_Action521Starts") < 2) && Gate())
        Hint_Request(82, HZ_TEXT(z.pc_Vars, "mt_Text40"));
    return HintZone_Leave(z.pst_Zone);
}

int32_t HintZone_CounterStrike()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    char* m = Hint_pc_ManagerVars();
    if (!v || !m)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* target = HeroTarget();
    const bool s = Hint_i_Ask(fn_bIsHeroClass16State1601To1603) != 0;
    // A used-up counter makes the state idle but doesn't stop it, unlike in
    // HintZone_HoldAndRelease.
    if (!Gate() || Hint_i_Counter(22) <= 0)
        return AI_C_Code_CompiledEnd;
    HintZone_StartTimer(v);
    if (Hint_b_CanShow(4) && Hint_i_Ask(fn_bIsHeroClass18State1803To1806))
        Hint_Set(4, HM_TEXT(m, "mt_Hint4"));
    const float start = HZ_FLOAT(v, "mf_Timer");
    int32_t& seen = HZ_INT(v, "mi_Flag28");
    // A round lasts sixteen seconds. Hint 62 fills the first eight, and clearing the mark here
    // lets the second half react afresh to the hero's class 16 states.
    if (!Since(start, 8.0f))
    {
        seen = 0;
        Hint_Request(62, HZ_TEXT(v, "mt_Text56"));
    }
    else if (Since(start, 16.0f))
        HZ_INT(v, "mi_Stage") = 0;
    else
    {
        // The first pass in those states stamps mf_Timer2. Hint 22 then gives way to hint 63,
        // which lasts 1.2 seconds, and neither returns in this round.
        if (s && seen == 0)
        {
            HZ_FLOAT(v, "mf_Timer2") = Now();
            seen = 1;
        }
        if (!s && seen == 0)
            Hint_Request(22, HZ_TEXT(v, "mt_Text40"));
        if (seen == 1 && !Since(HZ_FLOAT(v, "mf_Timer2"), 1.2f))
            Hint_Request(63, HZ_TEXT(v, "mt_Text48"));
    }
    if (!target)
        return AI_C_Code_CompiledEnd;
    // mi_Flag20 blocks repeated counting of one catch. It is released 2.5 seconds after the count,
    // so a situation that still holds by then is counted again on the next pass.
    if (Hint_i_Hero(HintHero_C_Flag520) == 1 && EnemyCaught(target) && HZ_INT(v, "mi_Flag20") == 0)
    {
        HZ_FLOAT(v, "mf_Time8") = Now();
        HZ_INT(v, "mi_Flag20") = 1;
        LowerCounter(22);
    }
    if (Since(HZ_FLOAT(v, "mf_Time8"), 2.5f))
        HZ_INT(v, "mi_Flag20") = 0;
    return AI_C_Code_CompiledEnd;
}

int32_t HintZone_Hint71()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Repeated on every pass, so these hints stay used up for as long as the state runs, even if
    // something raises a counter meanwhile.
    for (const int32_t hint : {1, 2, 3, 4, 21, 22})
        Hint_SetCounter(hint, 0);
    const bool engaged = Engaged();
    if (engaged)
    {
        // Records that a fight has been seen. Without it the state would stop on its first pass
        // outside combat, before any fight began.
        HZ_INT(v, "mi_Flag28") = 1;
        HintZone_StartTimer(v);
        if (!HintZone_b_Elapsed(v, 10.0f))
            Hint_Request(71, HZ_TEXT(v, "mt_Text40"));
        // Each round has hint 71 for ten seconds and then a silence up to 25. The third finished
        // round stops the state in this same pass, and so does the end of the fight.
        if (HintZone_b_Elapsed(v, 25.0f))
        {
            HZ_INT(v, "mi_Flag20")++;
            HZ_INT(v, "mi_Stage") = 0;
        }
    }
    else if (HZ_INT(v, "mi_Flag28") == 1)
        return AI_AITrackCurStop();
    if (HZ_INT(v, "mi_Flag20") == 3)
        return AI_AITrackCurStop();
    return AI_C_Code_CompiledEnd;
}

int32_t HintZone_Hints21And49()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    char* m = Hint_pc_ManagerVars();
    if (!v || !m)
        return AI_C_Code_CompiledEnd;
    HM_INT(m, "mi_CounterClear") = 1;
    // Done before the gate test, so the counters are cleared even on passes that show nothing.
    for (const int32_t hint : {1, 2, 3, 4, 5})
        Hint_SetCounter(hint, 0);
    if (!Gate() || Hint_i_Counter(21) <= 0)
        return AI_C_Code_CompiledEnd;
    HintZone_StartTimer(v);
    int32_t& countered = HZ_INT(v, "mi_Flag32");
    if (Hint_i_Ask(fn_bIsHeroClass16State1601To1603))
    {
        // Only the first pass in these states stamps the time; otherwise hint 49 would be
        // prolonged for as long as the hero stayed in them.
        if (countered == 0)
        {
            HZ_FLOAT(v, "mf_Timer2") = Now();
            countered = 1;
        }
    }
    else if (!HintZone_b_Elapsed(v, 10.0f) && HZ_INT(v, "mi_Flag28") == 0 && countered == 0)
        Hint_SetIfAllowed(21, HZ_TEXT(v, "mt_Text40"));
    if (countered == 1 && !Since(HZ_FLOAT(v, "mf_Timer2"), 1.2f))
    {
        Hint_SetIfAllowed(49, HZ_TEXT(v, "mt_Text48"));
        // Once hint 49 has been tried, hint 21 stays off until the round is reset at 25 seconds.
        HZ_INT(v, "mi_Flag28") = 1;
    }
    const int32_t success = Hint_i_Hero(HintHero_C_Flag520);
    // Counts the change of the hero's flag to 1, not its duration: counter 21 drops once, and the
    // flag must be seen at 0 before the next success counts.
    if (success == 1 && HZ_INT(v, "mi_Flag20") == 0)
    {
        HZ_INT(v, "mi_Flag20") = 1;
        LowerCounter(21);
    }
    else if (success == 0)
        HZ_INT(v, "mi_Flag20") = 0;
    if (HintZone_b_Elapsed(v, 25.0f))
    {
        HZ_INT(v, "mi_Stage") = 0;
        HZ_INT(v, "mi_Flag28") = 0;
        countered = 0;
    }
    return AI_C_Code_CompiledEnd;
}
