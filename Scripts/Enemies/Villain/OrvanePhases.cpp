// The villain's encounter: his start and set-up, the chain of phases on
// track 3 (appearance, dialogues, waiting for the copy's defeat, the
// vulnerable window, the defeat), his reaction gestures and the per-frame
// tracking of the hero and his copy.
#include "AIcompiled.h"
#include "AIinterp.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "HeroProcs.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

namespace
{
// Runs the encounter as a chain of states on track 3, which move mi_PhaseStep on when an action
// ends, the voices fall silent or a flag is raised. Phases 1, 3 and 5 wait for the copy's fall;
// phase 5 leads to the vulnerable window of phase 6, which returns to 5 unless he is struck.
// st_Orvane_Tracking works beside them, stores positions for other code and, while mb_Waiting is
// set, lends track 3 to a reaction gesture. Since phase and step live in the villain's variables,
// a phase put back on the track goes on where it stopped. st_Orvane_Start has to come first, as it
// stores the hero and the puppet.
struct Villain
{
    OBJ_tdst_GameObject* self;
    char* o;
    // Gives a reference into the variable block, so an assignment is stored at once. The const
    // covers the two pointers held here, not what they point to.
    int32_t& Step() const { return VL_Ref<int32_t>(o, Orvane_Var("mi_PhaseStep")); }
    int32_t& Int(std::string_view name) const { return VL_Ref<int32_t>(o, Orvane_Var(name)); }
    OBJ_tdst_GameObject* Obj(std::string_view name) const { return VL_Ref<VL_Obj>(o, Orvane_Var(name)); }
    bool Done() const { return VL_b_Done(self); }
    // The test names no speaker, so lines of the hero and the puppet hold a phase up as well.
    bool Quiet() const { return AI_SNDIsVoiceQueueEmpty() != 0; }
    void Action(int32_t a) const { AI_ACTSetAction(self, a); }
    void Line(int32_t n, int32_t mode, float delay, OBJ_tdst_GameObject* speaker = nullptr) const
    {
        // A null speaker means the villain, so he also speaks the puppet's lines when there is no
        // puppet.
        AI_SNDPlayVoice(speaker ? speaker : self, Villain_C_VoiceList, n, mode, delay);
    }
    OBJ_tdst_GameObject* Hero() const { return Obj("mo_Hero"); }
    OBJ_tdst_GameObject* Puppet() const { return Obj("mo_Puppet"); }
    // Hands over to the next phase on track 3.
    void Next(uint32_t key, int32_t phase) const
    {
        // Key and number have to name the same phase, or the new state reports a mismatch. Step 0
        // makes it start from its beginning and cut the rewind history.
        VL_SetTrack(3, key);
        Int("mi_Phase") = phase;
        Step() = 0;
    }
};

// Every phase: a wrong phase number is reported (and the phase runs on);
// step 0 cuts the rewind history unless the hero's power runs.
#define PHASE_OR_END(phase, name)                                                                                      \
    VL_tdst_State s;                                                                                                   \
    if (!s)                                                                                                            \
        return AI_C_Code_CompiledEnd;                                                                                  \
    const Villain w{s.self, s.vars};                                                                                   \
    [[maybe_unused]] char* o = s.vars;                                                                                 \
    if (w.Int("mi_Phase") != (phase))                                                                                  \
        VL_Report(name, w.self);                                                                                       \
    if (w.Step() == 0)                                                                                                 \
    VL_CutRewindUnlessPower(1.0f)

// Raised in phase 0 once he has appeared, and lowered in phase 6 when he is struck. The call's
// output is not used.
void SetHeroFlag(int32_t value)
{
    int32_t out = 0;
    fn_SetMainActorFlag(VL_pst_Ref(VL_C_RefCombatManager), &out, AI_AIGetMainActor(0), value);
}

// Which reaction set and which phase end belong to the phase: 0, 1, 2 for
// the phases 1, 3 and 5; -1 for the others.
int32_t WaitingIndex(int32_t phase)
{
    return phase == 1 ? 0 : phase == 3 ? 1 : phase == 5 ? 2 : -1;
}

// Indexed by WaitingIndex, as is WaitingPhaseEnd, so both tables must keep the order of phases 1,
// 3 and 5.
constexpr uint32_t WaitingPhaseKey[] = {Villain_C_Key_st_Orvane_Phase1, Villain_C_Key_st_Orvane_Phase3,
                                        Villain_C_Key_st_Orvane_Phase5};
// The step in which each of these phases does nothing but test mb_CopyDown. st_Orvane_Tracking
// jumps to it when the copy falls, so renumbering steps in a phase means changing its entry here.
constexpr int32_t WaitingPhaseEnd[] = {16, 10, 1};
} // namespace

int32_t st_Orvane_Start()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* o = s.vars;
    OV_OBJ("mo_Hero") = AI_AIGetMainActor(0);
    OV_OBJ("mo_Puppet") = VL_pst_Key(Villain_C_PuppetKey);
    // Messages get a track of their own, so they are still answered while fn_OrvaneHold keeps
    // tracks 1 and 3 stopped.
    VL_SetTrack(0, Villain_C_Key_st_Orvane_Messages);
    fnv_Setup_Effects(self);
    OBJ_tdst_GameObject* hidden = VL_pst_Key(Villain_C_HiddenKey);
    OV_OBJ("mo_Hidden") = hidden;
    if (hidden)
    {
        AI_OBJSetHidden(hidden, 1);
        // Hiding alone leaves the collision objects on, so they are switched off separately.
        AI_COLChangeActiveCobs(hidden, 0, -1);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_Orvane_Setup()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    // st_Orvane_Messages reads from this box.
    AI_MSGAddMessageBox(s.self);
    fnv_Orvane_Set_Present(s.self, 0);
    // From here on blows are blocked, until phase 6 opens the window.
    fnv_Orvane_Set_Vulnerable(s.self, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t st_Orvane_Phase0()
{
    PHASE_OR_END(0, "st_Orvane_Phase0");
    switch (w.Step())
    {
    case 0:
    {
        // Keeps st_Orvane_Tracking from replacing this phase with a gesture while he appears.
        w.Int("mb_Waiting") = 0;
        if (w.Obj("mo_Spot"))
            fnv_Orvane_Move_To_Spot(w.self, 0);
        // Measured after the move, so he faces the hero from the spot he now stands on. Height is
        // dropped below to keep him upright.
        const MATH_tdst_Vector to = VL_st_Sub(VL_st_Pos(w.Hero()), VL_st_Pos(w.self));
        const MATH_tdst_Vector flat = VL_st_Rescaled({to.x, to.y, 0.0f}, 1.0f);
        const MATH_tdst_Vector up{0, 0, 1};
        if (!VL_b_IsZero(flat))
            AI_OBJSetSightAndUp(w.self, &flat, &up);
        // Shown after he is placed and turned, so he is not seen in his old place.
        fnv_Orvane_Set_Present(w.self, 1);
        w.Int("mi_Action") = 128;
        w.Line(1, 2, 1.0f);
        w.Step() = 1;
        break;
    }
    case 1:
        // The opening line has to end before he rises.
        if (w.Quiet())
        {
            AI_SNDMusicPlayKind(3);
            w.Action(36);
            fnv_Start_Effect_Rise(w.self);
            w.Int("mb_Appeared") = 1;
            w.Step() = 4;
        }
        break;
    case 4:
        if (w.Done())
        {
            SetHeroFlag(1);
            w.Line(16, 2, 0.5f);
            w.Action(89);
            w.Step() = 5;
        }
        break;
    case 5:
    case 6:
        if (w.Done())
        {
            // The step is read before it is raised: 5 starts action 71 and 6 starts action 84.
            // Step 7 then hands over while 84 may still run, and step 0 of phase 1 waits for its
            // end.
            w.Action(w.Step() == 5 ? 71 : 84);
            w.Step()++;
        }
        break;
    default:
        w.Next(Villain_C_Key_st_Orvane_Phase1, 1);
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_Orvane_Phase1()
{
    PHASE_OR_END(1, "st_Orvane_Phase1");
    int32_t& step = w.Step();
    const bool down = w.Int("mb_CopyDown") != 0;
    switch (step)
    {
    case 0:
        if (w.Done())
        {
            // From here st_Orvane_Tracking may break in with gestures or cut the dialogue short.
            w.Int("mb_Waiting") = 1;
            // This is 94 plus waiting index 0, the same action st_Orvane_Tracking returns to after
            // a gesture.
            w.Action(94);
            step = 2;
        }
        break;
    case 2:
        // mb_DialogueGo comes from fnv_Orvane_Copy_Hits. The copy's fall also passes, so the phase
        // cannot hang here if no such news came.
        if (w.Int("mb_DialogueGo") || down)
        {
            w.Line(4, 2, 2.0f, w.Puppet());
            w.Line(5, 0, 0.5f);
            step = 3;
        }
        break;
    case 3:
    case 9:
        // A fallen copy skips the rest of the dialogue. Otherwise step 3 goes on to 4 and step 9
        // to 10.
        if (down)
            step = 16;
        else if (w.Quiet())
            step++;
        break;
    case 4:
    case 6:
    case 10:
    case 12:
    case 14:
    {
        // The hero's answers, by step.
        static constexpr int32_t Lines[] = {6, 0, 7, 0, 0, 0, 11, 0, 12, 0, 13};
        // While this is set, fnv_Orvane_Copy_Hits makes the villain speak over the hero's turn.
        w.Int("mb_HeroSpeaking") = 1;
        // The table starts at step 4: steps 4, 6, 10, 12 and 14 speak 6, 7, 11, 12 and 13. The
        // zeros fill steps that do not come here.
        w.Line(Lines[step - 4], 2, 2.0f, w.Hero());
        step++;
        break;
    }
    case 5:
    case 7:
    case 11:
    case 13:
    case 15:
        if (down)
            step = 16;
        else if (w.Quiet())
        {
            w.Int("mb_HeroSpeaking") = 0;
            step++;
        }
        break;
    case 8:
        w.Line(8, 2, 2.0f);
        step = 9;
        break;
    default:
        // Step 16, reached by the end of the dialogue, by the jumps above or from
        // st_Orvane_Tracking. It repeats until the copy is down.
        if (down)
        {
            // Cleared before the hand-over, so st_Orvane_Tracking does not put this phase back on
            // track 3.
            w.Int("mb_Waiting") = 0;
            w.Action(68);
            w.Next(Villain_C_Key_st_Orvane_Phase2, 2);
        }
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_Orvane_Phase2()
{
    PHASE_OR_END(2, "st_Orvane_Phase2");
    switch (w.Step())
    {
    case 0:
        // Waits for the action that phase 1 started as it handed over.
        if (w.Done())
        {
            w.Action(91);
            w.Line(15, 2, 2.0f);
            w.Step() = 1;
        }
        break;
    case 1:
        if (w.Quiet())
        {
            w.Action(65);
            w.Step() = 2;
        }
        break;
    case 2:
        if (w.Done())
        {
            w.Line(16, 2, 0.5f);
            // Both lines are only queued: the next step waits for the action, not for the voices.
            w.Line(17, 0, 3.0f, w.Puppet());
            w.Action(71);
            w.Step() = 3;
        }
        break;
    case 3:
        if (w.Done())
        {
            w.Action(85);
            w.Step() = 4;
        }
        break;
    default:
        // Action 85 may still be running; step 0 of phase 3 waits for it.
        w.Next(Villain_C_Key_st_Orvane_Phase3, 3);
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_Orvane_Phase3()
{
    PHASE_OR_END(3, "st_Orvane_Phase3");
    const bool down = w.Int("mb_CopyDown") != 0;
    int32_t& step = w.Step();
    switch (step)
    {
    case 0:
        if (w.Done())
        {
            w.Int("mb_Waiting") = 1;
            // 94 plus waiting index 1, matching the action st_Orvane_Tracking restores.
            w.Action(95);
            step = 1;
        }
        break;
    case 1:
        // The fall is tested before the silence, so the dialogue stops growing even while a line
        // is still being spoken.
        if (down)
            step = 10;
        else if (w.Quiet())
        {
            w.Line(18, 2, 5.0f, w.Puppet());
            w.Line(19, 0, 0.5f);
            step = 6;
        }
        break;
    case 6:
        // Three lines are queued in one run, and step 7 then waits until all of them are spoken.
        w.Line(22, 0, 2.0f);
        w.Line(23, 0, 0.5f);
        w.Line(24, 0, 2.0f);
        step = 7;
        break;
    case 7:
        if (down)
            step = 10;
        else if (w.Quiet())
        {
            w.Int("mb_HeroSpeaking") = 1;
            w.Line(25, 2, 1.0f, w.Hero());
            step = 8;
        }
        break;
    case 8:
        if (down)
            step = 10;
        else if (w.Quiet())
        {
            w.Int("mb_HeroSpeaking") = 0;
            w.Line(26, 2, 2.0f);
            step = 9;
        }
        break;
    case 9:
        // Reached only when the dialogue was not cut short. The next call of fnv_Orvane_Copy_Hits
        // uses the flag up with one more line.
        w.Int("mb_DialogueDone") = 1;
        step = 10;
        break;
    default:
        // Step 10 is where the cut dialogue, the finished one and the jump from st_Orvane_Tracking
        // meet.
        if (down)
        {
            w.Int("mb_Waiting") = 0;
            w.Action(69);
            w.Next(Villain_C_Key_st_Orvane_Phase4, 4);
        }
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_Orvane_Phase4()
{
    PHASE_OR_END(4, "st_Orvane_Phase4");
    switch (w.Step())
    {
    case 0:
        if (w.Done())
        {
            // Zero means no music was set, and the phase goes on without it.
            if (const int32_t music = w.Int("mk_PhaseMusic"))
                AI_SNDPlay(w.self, SOUND_C_GroupMusic, static_cast<SoundEventEditorId>(music));
            w.Action(92);
            w.Line(28, 2, 2.0f);
            w.Line(29, 0, 2.0f, w.Hero());
            w.Step() = 1;
        }
        break;
    case 1:
        if (w.Quiet())
        {
            w.Action(66);
            w.Step() = 2;
        }
        break;
    case 2:
        if (w.Done())
        {
            w.Line(14, 2, 0.5f);
            w.Action(71);
            w.Step() = 3;
        }
        break;
    case 3:
        if (w.Done())
        {
            w.Action(86);
            w.Step() = 4;
        }
        break;
    default:
        w.Next(Villain_C_Key_st_Orvane_Phase5, 5);
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_Orvane_Phase5()
{
    PHASE_OR_END(5, "st_Orvane_Phase5");
    if (w.Step() == 0)
    {
        if (w.Done())
        {
            w.Int("mb_Waiting") = 1;
            // 94 plus waiting index 2. This phase has no dialogue, so step 1 is already its end
            // step.
            w.Action(96);
            w.Step() = 1;
        }
    }
    else if (w.Int("mb_CopyDown"))
    {
        // mb_CopyDown is not cleared here, so on a return from phase 6 it still stands unless a
        // new copy was made meanwhile.
        w.Int("mb_Waiting") = 0;
        w.Action(58);
        // With 8 set, fni_Action_ActionInterraction answers yes to interaction 6 until phase 6
        // sets it back.
        w.Int("mi_Action") = 8;
        w.Next(Villain_C_Key_st_Orvane_Phase6, 6);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_Orvane_Phase6()
{
    PHASE_OR_END(6, "st_Orvane_Phase6");
    const float now = VL_f_Now();
    switch (w.Step())
    {
    case 0:
        fnv_Start_Effect_Shimmer(w.self);
        // Blows land from this step on, before the clock starts. One that comes early leaves
        // mb_Struck up, and step 2 finds it.
        fnv_Orvane_Set_Vulnerable(w.self, 1);
        w.Step() = 1;
        break;
    case 1:
        if (w.Done())
        {
            w.Action(43);
            // The window is timed from the end of the opening action: started at 100, it closes on
            // the first run at 115 or later.
            OV_FLOAT("mf_WindowStart") = now;
            OV_FLOAT("mf_WindowLength") = 15.0f;
            OV_FLOAT("mf_TauntTime") = now;
            OV_FLOAT("mf_TauntDelay") = 2.0f;
            w.Step() = 2;
        }
        break;
    case 2:
        // Tested before the time, so a blow still counts on the run in which the window would
        // close.
        if (w.Int("mb_Struck"))
        {
            fn_SetPlayerControl(w.Hero(), 0);
            if (OBJ_tdst_GameObject* notify = w.Obj("mo_StruckNotify"))
            {
                // The barrier and shield go down only together with this message; without an
                // object to notify they stay as they are.
                fn_SendMessage(w.self, notify, 110, 0);
                for (const char* name : {"mo_Barrier", "mo_Shield"})
                    if (OBJ_tdst_GameObject* x = w.Obj(name))
                    {
                        AI_OBJSetHidden(x, 1);
                        AI_COLChangeActiveCobs(x, 0, -1);
                    }
            }
            w.Int("mi_Action") = 0;
            SetHeroFlag(0);
            // Only track 3 stops; the rest of this branch still runs and leaves phase 7, step 0,
            // for st_Orvane_Defeat. He stays vulnerable, so later blows are counted rather than
            // blocked.
            AI_AITrackStop(3);
            w.Step() = 0;
            // Cleared so that the defeat waits for a new decisive blow instead of taking this one.
            w.Int("mb_Struck") = 0;
            w.Int("mi_Phase") = 7;
        }
        else if (now - OV_FLOAT("mf_WindowStart") >= OV_FLOAT("mf_WindowLength"))
        {
            // Closed before he recovers, so blows during the closing actions are blocked.
            fnv_Orvane_Set_Vulnerable(w.self, 0);
            w.Int("mb_Struck") = 0;
            w.Step() = 3;
        }
        else if (w.Done())
        {
            // Looked at only when an action has ended, so the delay is a minimum. The first taunt
            // comes no sooner than 2 after the window opens, later ones after a delay drawn with 3
            // and 5 as bounds; in between action 43 repeats.
            if (now - OV_FLOAT("mf_TauntTime") >= OV_FLOAT("mf_TauntDelay"))
            {
                w.Line(30, 2, 0.5f);
                w.Action(44);
                OV_FLOAT("mf_TauntTime") = now;
                OV_FLOAT("mf_TauntDelay") = static_cast<float>(AI_MATHRandomInt(3, 5));
            }
            else
                w.Action(43);
        }
        break;
    case 3:
        if (w.Done())
        {
            fnv_Start_Effect_Rise(w.self);
            w.Action(59);
            w.Int("mi_Action") = 0;
            w.Step() = 4;
        }
        break;
    case 4:
        if (w.Done())
        {
            w.Line(14, 2, 0.5f);
            w.Action(71);
            w.Step() = 5;
        }
        break;
    case 5:
        if (w.Done())
        {
            w.Action(86);
            w.Step() = 6;
        }
        break;
    default:
        // Unstruck, he goes back to waiting in phase 5, and the two phases alternate until a blow
        // lands in the window.
        w.Next(Villain_C_Key_st_Orvane_Phase5, 5);
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_Orvane_Defeat()
{
    PHASE_OR_END(7, "st_Orvane_Defeat");
    switch (w.Step())
    {
    case 0:
        // In phase 7 the flag comes from fn_OrvaneProcessHit once at least four blows have been
        // counted.
        if (w.Int("mb_Struck"))
        {
            w.Line(31, 2, 0.5f);
            w.Action(45);
            w.Step() = 1;
        }
        break;
    case 1:
        if (w.Done())
        {
            // Sent after action 45 has ended, so the receiver does not act before the fall is
            // over.
            fn_SendMessage(w.self, w.Obj("mo_DefeatNotify"), 110, 0);
            w.Step() = 2;
        }
        break;
    default:
        AI_AITrackCurStop();
        // No state here expects 8, so it marks the chain as finished.
        w.Int("mi_Phase") = 8;
        w.Step() = 0;
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_Orvane_ReactionGesture()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    char* o = s.vars;
    // Index 0, 1 or 2 picks the variant for phase 1, 3 or 5 within the chosen set: a swing in
    // phase 3 gives 80 + 1 = 81.
    const int32_t index = WaitingIndex(OV_INT("mi_Phase"));
    int32_t base = 72;
    // One flag is used up per gesture, attack choice before swing before hit. Others stay raised
    // and bring a further gesture after this one.
    if (OV_INT("mb_ReactAttackChoice"))
    {
        base = 76;
        OV_INT("mb_ReactAttackChoice") = 0;
    }
    else if (OV_INT("mb_ReactSwing"))
    {
        base = 80;
        OV_INT("mb_ReactSwing") = 0;
    }
    else
        OV_INT("mb_ReactHit") = 0;
    // Outside the waiting phases no gesture plays, though the flag has been cleared all the same.
    if (index >= 0)
        AI_ACTSetAction(s.self, base + index);
    // Tells st_Orvane_Tracking that a gesture runs. It then waits for the end and puts the phase
    // back, which is why this state can stop its own track right away.
    OV_INT("mb_Reacting") = 1;
    AI_AITrackCurStop();
    return AI_C_Code_CompiledEnd;
}

int32_t st_Orvane_KeyPress()
{
    // Without a press nothing changes; a press puts the tracking state on track 1.
    if (AI_INOIsJustPressed(0, 12))
        VL_SetTrack(1, Villain_C_Key_st_Orvane_Tracking);
    return AI_C_Code_CompiledEnd;
}

int32_t st_Orvane_Tracking()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* o = s.vars;
    // Stored for other code as well: fn_OrvaneProcessHit measures the direction of a blow from
    // these two values.
    OV_VEC("mv_Pos") = VL_st_Pos(self);
    OV_VEC("mv_Sight") = VL_st_Sight(self);
    OBJ_tdst_GameObject* hero = OV_OBJ("mo_Hero");
    OV_VEC("mv_HeroPos") = VL_st_Pos(hero);
    OV_VEC("mv_HeroSight") = VL_st_Sight(hero);
    OBJ_tdst_GameObject* copy = OV_OBJ("mo_Copy");
    // Without a copy the last stored values remain, so mo_Copy has to be tested before they are
    // used, as is done for the turn below.
    if (copy)
    {
        OV_VEC("mv_CopyPos") = VL_st_Pos(copy);
        OV_VEC("mv_CopySight") = VL_st_Sight(copy);
    }
    int32_t turned = 0;
    const MATH_tdst_Vector look = copy ? OV_VEC("mv_CopyPos") : OV_VEC("mv_HeroPos");
    fn_TurnTowardPoint(self, &turned, &look, 1.0f);
    if (OV_INT("mb_Waiting"))
    {
        const int32_t index = WaitingIndex(OV_INT("mi_Phase"));
        if (!OV_INT("mb_Reacting"))
        {
            // A pending reaction goes before the copy's fall, which is then handled once the
            // gesture is over.
            if (OV_INT("mb_ReactAttackChoice") || OV_INT("mb_ReactSwing") || OV_INT("mb_ReactHit"))
                VL_SetTrack(3, Villain_C_Key_st_Orvane_ReactionGesture);
            else if (OV_INT("mb_CopyDown") && index >= 0)
            {
                // The step is moved to the end before the phase returns to the track, so the
                // remaining dialogue is skipped. In phase 3 it becomes 10, where mb_CopyDown hands
                // over to phase 4.
                OV_INT("mi_PhaseStep") = WaitingPhaseEnd[index];
                VL_SetTrack(3, WaitingPhaseKey[index]);
            }
        }
        else if (VL_b_Done(self))
        {
            if (index >= 0)
            {
                // Back to the waiting action of the phase, 95 in phase 3. mi_PhaseStep was not
                // touched by the gesture, so the dialogue goes on from its old step.
                AI_ACTSetAction(self, 94 + index);
                VL_SetTrack(3, WaitingPhaseKey[index]);
            }
            // Cleared even without a waiting index, otherwise no further gesture could start.
            OV_INT("mb_Reacting") = 0;
        }
    }
    // Both floating effects are moved to the same point, 1.5 above him, on each run, so they
    // follow him without being attached.
    const MATH_tdst_Vector above = VL_st_Add(OV_VEC("mv_Pos"), {0, 0, 1.5f});
    for (const char* name : {"mo_FloatFx1", "mo_FloatFx2"})
        if (OBJ_tdst_GameObject* fx = OV_OBJ(name))
            AI_OBJSetPos(fx, &above);
    return AI_C_Code_CompiledEnd;
}
