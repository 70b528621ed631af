// The game interface manager: the life cycle of the heads-up display on
// track 2 (init, main state, hidden, activation wait), the letterbox
// watcher, the nested hide count and the fade of the whole display.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AIfunctions_wor.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AIobject.h"
#include "AItime.h"
#include "CompanionProcs.h"
#include "GFXoverlay.h"
#include "GameFlowManagers.h"
#include "GameInterface.h"
#include "IOManager.h"
#include "InterfaceKeys.h"
#include "InterfacePrivate.h"
#include "ObjectVars.h"
#include "SCRresolve.h"

namespace
{
// Keeps copies of the hero's counters in the manager's variables and shows the display when the
// two differ. Track 2 runs the init, then the main state, which compares first and refreshes the
// copies last; hiding moves the track to the hidden state, and the last activation leads back
// through a short wait. Each of these states except the wait calls fn_UpdateInterfaceFade, the one
// place that turns the timers, the display state and the hide count into a visible value. The
// letterbox routine drives the same hide count from outside that track.
constexpr int32_t Track = 2;
// The resume marker of the init's wait.
constexpr uint32_t InitResume = 4;
// Display states.
constexpr int32_t Shown = 0;
constexpr int32_t Letterboxed = 1;
constexpr int32_t Waiting = 2;
// The companion's state variable and the state in which her gauge shows 0.
constexpr uint32_t CompanionState = 168;
constexpr int32_t CompanionStateNone = 4;

struct Refs
{
    // Starts at a value the load counter is not expected to hold, so the first call of R()
    // resolves everything.
    uint32_t ul_Load = ~0u;
    OBJ_tdst_GameObject* pst_Hero = nullptr;
    OBJ_tdst_GameObject* pst_IOManager = nullptr;
    OBJ_tdst_GameObject* pst_GameState = nullptr;
    AI_tdst_Function* pst_Main = nullptr;
    AI_tdst_Function* pst_Hidden = nullptr;
    AI_tdst_Function* pst_Wait = nullptr;
};

// Looks the objects and functions up once per world load and hands out the cached pointers after
// that. Call it again for each use instead of keeping a pointer, since a later load replaces them.
const Refs& R()
{
    static Refs r;
    if (r.ul_Load != AI_gul_WorldLoadCounter)
    {
        r.ul_Load = AI_gul_WorldLoadCounter;
        r.pst_Hero = SCR_pst_ObjectOfKey(Interface_C_HeroKey);
        r.pst_IOManager = SCR_pst_ObjectOfKey(Interface_C_IOManagerKey);
        r.pst_GameState = SCR_pst_ObjectOfKey(GameFlow_C_GameStateKey);
        r.pst_Main = AI_pst_FunctionOfKey(Interface_C_Key_GameInterface_Main);
        r.pst_Hidden = AI_pst_FunctionOfKey(Interface_C_Key_GameInterface_Hidden);
        r.pst_Wait = AI_pst_FunctionOfKey(Interface_C_Key_GameInterface_ActivationWait);
    }
    return r;
}

char* CurrentVars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

// Starts a timed show from now. A second call overwrites both values, so holds do not add up: 2
// seconds asked for during a 10 second hold leave 2.
void ShowFor(char* v, float seconds)
{
    IF_FLOAT(v, "mt_ShowStart") = AI_TIMEGetTime();
    IF_FLOAT(v, "mt_ShowHold") = seconds;
}

// A start of -1 means that no timed show runs; FadeInPart and fn_UpdateInterfaceFade both test for
// it.
void EndShow(char* v)
{
    IF_FLOAT(v, "mt_ShowStart") = -1.0f;
    IF_FLOAT(v, "mt_ShowHold") = 0.0f;
}

// Can be called on every run: the end sound plays only while a heartbeat is tracked, and the
// handle is cleared right after, so later calls are silent.
void EndHeartbeat(OBJ_tdst_GameObject* m, char* v)
{
    IF_FLOAT(v, "mt_HeartbeatPeriod") = -1.0f;
    IF_FLOAT(v, "mt_LastBlink") = -1.0f;
    if (IF_INT(v, "mi_HeartbeatPlay") != -1)
        AI_SNDPlay(m, Interface_C_SoundGroup, Interface_C_SndHeartbeatEnd);
    IF_INT(v, "mi_HeartbeatPlay") = -1;
}

void Blink(OBJ_tdst_GameObject* m, char* v)
{
    Interface_Restart(m, v, Interface_C_LifeBar);
    GFX_OverlaySetCompFlags(m, IF_INT(v, "mi_OverlayId"), Interface_C_LifeBar, GFX_C_Comp_Flash, 0);
}

// The low-life heartbeat and the blinking life bar; true while the life is
// low.
bool Heartbeat(OBJ_tdst_GameObject* m, char* v, int32_t life)
{
    if (AI_VCRIsRewinding())
    {
        // A rewind cuts the tracked sound and does not play the end sound. The cleared timers make
        // a heartbeat start afresh if life is still low once the rewind is over.
        IF_FLOAT(v, "mt_HeartbeatPeriod") = -1.0f;
        IF_FLOAT(v, "mt_LastBlink") = -1.0f;
        if (IF_INT(v, "mi_HeartbeatPlay") != -1)
            AI_SNDStopPlay(IF_INT(v, "mi_HeartbeatPlay"), 0.2f);
        IF_INT(v, "mi_HeartbeatPlay") = -1;
        return false;
    }
    // Low life means 1 to 24. At 25 the hero has recovered and at 0 or below there is nothing left
    // to warn about, so both end the heartbeat.
    if (life > 24 || life < 1)
    {
        EndHeartbeat(m, v);
        return false;
    }
    const float now = AI_TIMEGetTime();
    // Despite its name this holds the time at which the present round began, not a length;
    // negative means no round is running.
    float& period = IF_FLOAT(v, "mt_HeartbeatPeriod");
    if (period < 0.0f || AI_TIMEIsElapsed(period, 30.0f))
    {
        // A round lasts 30 seconds: the sound and a blink at 0, the end sound at 3, further blinks
        // about every 0.75 seconds, and then a new round with a new sound.
        period = now;
        IF_FLOAT(v, "mt_LastBlink") = now;
        Blink(m, v);
        IF_INT(v, "mi_HeartbeatPlay") = AI_SNDPlayAndTrack(m, Interface_C_SoundGroup, Interface_C_SndHeartbeat);
    }
    else if (AI_TIMEIsElapsed(period, 3.0f) && IF_INT(v, "mi_HeartbeatPlay") != -1)
    {
        AI_SNDPlay(m, Interface_C_SoundGroup, Interface_C_SndHeartbeatEnd);
        // Clearing the handle keeps this branch from playing the end sound again during the rest
        // of the round.
        IF_INT(v, "mi_HeartbeatPlay") = -1;
    }
    if (AI_TIMEIsElapsed(IF_FLOAT(v, "mt_LastBlink"), 0.75f))
    {
        // A round's start also sets this time, so its own blink is not followed by another on the
        // same run.
        IF_FLOAT(v, "mt_LastBlink") = now;
        Blink(m, v);
    }
    return true;
}

// Main actor 1 when her gauge shows, else none.
OBJ_tdst_GameObject* Companion()
{
    OBJ_tdst_GameObject* c = AI_AIGetMainActor(1);
    // Stays 0 when there is no main actor 1, which gives the null result.
    int32_t shown = 0;
    if (c)
        fn_bIsCompanionGaugeShown(c, &shown);
    return shown ? c : nullptr;
}

// The count is one above the counter, which keeps a counter of 0 apart from the state that shows
// nothing: counter 0 gives 1, counter 2 gives 3, and CompanionStateNone gives 0.
int32_t CompanionCount(OBJ_tdst_GameObject* c)
{
    if (GameFlow_i_ObjectVar(c, CompanionState) == CompanionStateNone)
        return 0;
    int32_t counter = 0;
    fn_iGetCounterValue(c, &counter);
    return counter + 1;
}

// The counters compared while the gauges are enabled: hero value, copy and
// the kinds of a rise and a fall (-1 none).
struct Counter
{
    const SCR_tdst_Var& Hero;
    const SCR_tdst_Var& Copy;
    int32_t Rose;
    int32_t Fell;
    bool Halved;
};

// Goes through the whole table without stopping at the first difference, so that several counters
// changing together each restart their gauges. The copies are not written here;
// fn_RefreshInterface does that at the end of the run.
bool CompareCounters(OBJ_tdst_GameObject* m, char* v)
{
    static const Counter counters[] = {
        {IfHeroVar("mi_PowerTanks"), IfVar("mi_TankCount"), 2, -1, false},
        {IfHeroVar("mi_RewindCharges"), IfVar("mi_FullTanks"), 4, 3, false},
        {IfHeroVar("mi_IndicatorSize"), IfVar("mi_IndicatorSize"), 1, -1, false},
        {IfHeroVar("mi_PowerUnitsMax"), IfVar("mi_StepCapacity"), 6, -1, true},
        {IfHeroVar("mi_PowerUnits"), IfVar("mi_Steps"), 8, 7, false},
        {IfHeroVar("mi_StepCounter"), IfVar("mi_StepCounter"), 5, -1, false},
    };
    bool changed = false;
    for (const Counter& c : counters)
    {
        // The halving must match the one in fn_RefreshInterface, or the copy would differ on every
        // run. It is an integer division, so a hero maximum going from 6 to 7 stays at 3 and is no
        // change.
        const int32_t hero = Interface_i_Hero(c.Hero) / (c.Halved ? 2 : 1);
        const int32_t copy = *SCR_pVar<int32_t>(v, c.Copy);
        if (hero == copy)
            continue;
        changed = true;
        // A kind of -1 restarts no gauge, but the difference has still been counted as a change
        // and shows the display.
        const int32_t kind = hero > copy ? c.Rose : c.Fell;
        if (kind >= 0)
            fn_UpdateHudGauges(m, kind);
    }
    return changed;
}

// The rewind gauge against its drawn value: a refill shows the display (or
// starts the fade-in while waiting to show); any other change counts as a
// change unless the gauge is empty.
bool CompareRewindGauge(OBJ_tdst_GameObject* m, char* v)
{
    const float g = Interface_f_RewindGauge(v);
    // The drawn value comes from the overlay itself, as the manager keeps no copy of this gauge in
    // its variables.
    const float h = GFX_OverlayGetCompValue(m, IF_INT(v, "mi_OverlayId"), Interface_C_RewindGauge);
    if (g == h)
        return false;
    if (IF_INT(v, "mi_GaugeMode") == 0 && g > h)
    {
        Interface_Restart(m, v, Interface_C_RewindGauge);
        // While the display waits, a refill starts a fade-in, and FadeInPart adds the hold when
        // that is done. The second test reads the timer again through the reference, so a fade-in
        // just started gets no hold here.
        float& fadeIn = IF_FLOAT(v, "mt_FadeInStart");
        if (fadeIn < 0.0f && IF_INT(v, "mi_DisplayState") == Waiting)
            fadeIn = AI_TIMEGetTime();
        if (fadeIn < 0.0f)
            ShowFor(v, 2.0f);
        // Reported as no change on purpose of the timers: a change would make
        // fn_UpdateInterfaceFade show the display in full and drop the hold.
        return false;
    }
    return g != 0.0f;
}

// Gives 0 with no fade-in running, the elapsed share during one and 1 on the run that ends it.
// With a duration of 0.5, a call 0.2 seconds after the start gives 0.4.
float FadeInPart(char* v)
{
    float& start = IF_FLOAT(v, "mt_FadeInStart");
    if (start < 0.0f)
        return 0.0f;
    const float duration = IF_FLOAT(v, "mt_FadeInDuration");
    if (AI_TIMEIsElapsed(start, duration))
    {
        start = -1.0f;
        // The display stays for 2 seconds after fading in, unless a timed show is already running
        // and sets its own end.
        if (IF_FLOAT(v, "mt_ShowStart") < 0.0f)
            ShowFor(v, 2.0f);
        return 1.0f;
    }
    return (AI_TIMEGetTime() - start) / duration;
}

// The display option of the game state; shown when there is no game state,
// or one whose variables cannot be read (an object without its script).
bool DisplayOption()
{
    // Reading through a pointer tells a variable that is missing apart from an option that is set
    // to 0.
    const int32_t* option =
        GameFlow_pObjectVar<int32_t>(R().pst_GameState, SCR_Var(GameState_Vars, "mi_DisplayInterface"));
    return !option || *option != 0;
}
} // namespace

OBJ_tdst_GameObject* Interface_pst_Hero()
{
    return R().pst_Hero;
}

OBJ_tdst_GameObject* Interface_pst_IOManager()
{
    return R().pst_IOManager;
}

OBJ_tdst_GameObject* Interface_pst_GameState()
{
    return R().pst_GameState;
}

int32_t Interface_i_Hero(const SCR_tdst_Var& v)
{
    return GameFlow_i_ObjectVar(Interface_pst_Hero(), v.ul_Offset);
}

float Interface_f_Hero(const SCR_tdst_Var& v)
{
    const float* f = GameFlow_pObjectVar<float>(Interface_pst_Hero(), v);
    return f ? *f : 0.0f;
}

// Active means that nothing hides the display and that track 2 is not in the activation wait. An
// object without variables gives 0, and a null out is left alone.
void fn_bIsInterfaceActive(OBJ_tdst_GameObject* manager, int32_t* out)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    if (!out)
        return;
    *out = v && IF_INT(v, "mi_HideCount") == 0 && guard.pst_Instance->apst_Tracks[Track].Get() != R().pst_Wait;
}

// The cases are tried in order of rank: reasons to hide come first, then a lasting reason to show,
// then a timed show. When none applies, the fade-in's share stands.
void fn_UpdateInterfaceFade(OBJ_tdst_GameObject* manager)
{
    Interface_OnManager(manager,
                        [&](OBJ_tdst_GameObject* m, char* v)
                        {
                            // Called before any case is chosen, so a fade-in runs to its end even
                            // while another case overrides its value. It may also start a hold,
                            // which is why start and hold are read after it.
                            float value = FadeInPart(v);
                            int32_t active = 0;
                            fn_bIsInterfaceActive(m, &active);
                            const float start = IF_FLOAT(v, "mt_ShowStart");
                            const float hold = IF_FLOAT(v, "mt_ShowHold");
                            if (IF_INT(v, "mi_DisplayState") == Letterboxed || !active || !DisplayOption())
                            {
                                // Dropping the timed show here keeps it from coming back with its
                                // remaining time once the display may be seen again.
                                EndShow(v);
                                value = 0.0f;
                            }
                            else if (IF_INT(v, "mi_ShowTrigger") || IF_INT(v, "mi_Changing"))
                            {
                                // A lasting reason needs no timer. GameInterface_Main starts a new
                                // hold when the reason ends.
                                EndShow(v);
                                value = 1.0f;
                            }
                            else if (start >= 0.0f && hold > 0.0f)
                            {
                                // Without a fade-out the display goes when the hold ends.
                                const float fadeOut = IF_FLOAT(v, "mt_FadeOutDuration");
                                const float sinceHold = AI_TIMEGetTime() - start - hold;
                                // With a hold of 2 and a fade-out of 0.5, 2.2 seconds after the
                                // start sinceHold is 0.2 and the value is 0.6. The test on fadeOut
                                // also keeps a zero duration out of the division.
                                if (fadeOut <= 0.0f ? sinceHold >= 0.0f : AI_TIMEIsElapsed(start + hold, fadeOut))
                                {
                                    EndShow(v);
                                    value = 0.0f;
                                }
                                else
                                    value = sinceHold < 0.0f ? 1.0f : 1.0f - sinceHold / fadeOut;
                            }
                            // The overlay and the companion gauge get the same value, so they fade
                            // together.
                            AI_GFXSetFloatParam(m, IF_INT(v, "mi_OverlayId"), 24001, value);
                            AI_GFXSetFloatParam(m, IF_INT(v, "mi_CompanionGaugeId"), 23005, value);
                            // Waiting ends as soon as something is visible; from then on a gauge
                            // refill extends the show instead of starting a fade-in.
                            if (value > 0.0f && IF_INT(v, "mi_DisplayState") == Waiting)
                                IF_INT(v, "mi_DisplayState") = Shown;
                            AI_GFXSetFlag(m, IF_INT(v, "mi_OverlayId"), 0, value > 0.0f);
                        });
}

// Overwrites the copies with the hero's present values and then draws. Anything that wants to
// notice a difference has to compare before this call.
void fn_RefreshInterface(OBJ_tdst_GameObject* manager, int32_t immediate)
{
    Interface_OnManager(manager,
                        [&](OBJ_tdst_GameObject* m, char* v)
                        {
                            IF_INT(v, "mi_Life") = IF_HERO_INT("mi_LifePoints");
                            IF_INT(v, "mi_SecondLife") = IF_HERO_INT("mi_MaxLifePoints");
                            IF_INT(v, "mi_TankCount") = IF_HERO_INT("mi_PowerTanks");
                            IF_INT(v, "mi_FullTanks") = IF_HERO_INT("mi_RewindCharges");
                            IF_INT(v, "mi_IndicatorSize") = IF_HERO_INT("mi_IndicatorSize");
                            IF_INT(v, "mi_Steps") = IF_HERO_INT("mi_PowerUnits");
                            IF_INT(v, "mi_StepCapacity") = IF_HERO_INT("mi_PowerUnitsMax") / 2;
                            IF_INT(v, "mi_StepCounter") = IF_HERO_INT("mi_StepCounter");
                            IF_INT(v, "mi_ShowTrigger") = IF_HERO_INT("mi_ShowTrigger");
                            IF_INT(v, "mi_GaugesEnabled") = IF_HERO_INT("mi_HasPowerItem");
                            OBJ_tdst_GameObject* companion = Companion();
                            // Stored even when null, so GameInterface_Main can see the companion's
                            // gauge come and go.
                            IF_OBJ(v, "mo_Companion") = companion;
                            if (companion)
                                IF_INT(v, "mi_CompanionCount") = CompanionCount(companion);
                            else
                                AI_GFXSetFlag(m, IF_INT(v, "mi_CompanionGaugeId"), 0, 0);

                            fn_DrawLifeBar(m, immediate);
                            // The life bar above is drawn in either case; only the gauges depend
                            // on the power item.
                            if (!IF_INT(v, "mi_GaugesEnabled"))
                            {
                                fn_HideGauges(m);
                                return;
                            }
                            fn_DrawRewindGauge(m);
                            fn_DrawTankFrames(m);
                            fn_DrawTankFills(m, immediate);
                            fn_DrawIndicator(m);
                            fn_DrawStepCells(m, immediate);
                            fn_DrawStepCapacity(m);
                        });
}

// Written straight into the manager's variables, in the caller's context.
void fn_SetInterfaceState(OBJ_tdst_GameObject* manager, int32_t value)
{
    // A manager whose variable cannot be reached leaves the mode as it was.
    if (int32_t* mode = GameFlow_pObjectVar<int32_t>(manager, IfVar("mi_GaugeMode")))
        *mode = value;
}

void fn_SyncHeroGauges(OBJ_tdst_GameObject* manager, int32_t immediate)
{
    fn_RefreshInterface(manager, immediate);
}

// Undoes one fn_DeactivateInterface. After two hides the first call only brings the count from 2
// to 1, and the second reaches 0 and starts the wait.
void fn_ActivateInterface(OBJ_tdst_GameObject* manager)
{
    Interface_OnManager(manager,
                        [](OBJ_tdst_GameObject*, char* v)
                        {
                            EmptyRoutine("GameInterfaceManager - Activated");
                            int32_t& count = IF_INT(v, "mi_HideCount");
                            if (--count < 0)
                            {
                                EmptyRoutine("WARNING: GameInterfaceManager - Activated once too much");
                                // A surplus call is clamped to 0, so it does not cancel a later
                                // hide. It still passes the test below and starts the wait again.
                                count = 0;
                            }
                            if (count == 0)
                            {
                                AI_AITrackSet(Track, R().pst_Wait);
                                // The negative start tells GameInterface_ActivationWait to take
                                // the time on its first run.
                                IF_FLOAT(v, "mt_ActivationStart") = -1.0f;
                            }
                        });
}

// Only the outermost hide stops the display and changes the track; nested ones just raise the
// count.
void fn_DeactivateInterface(OBJ_tdst_GameObject* manager)
{
    Interface_OnManager(manager,
                        [&](OBJ_tdst_GameObject* m, char* v)
                        {
                            EmptyRoutine("GameInterfaceManager - Deactivated");
                            if (IF_INT(v, "mi_HideCount") == 0)
                            {
                                // The count is still 0 here, so this call does not hide by itself.
                                // A letterbox has already set its state and goes dark at once;
                                // otherwise GameInterface_Hidden brings the value to 0.
                                fn_UpdateInterfaceFade(m);
                                AI_GFXSetFlag(m, Interface_C_HintEffect, 0, 0);
                                // The heartbeat is driven by GameInterface_Main, which stops
                                // running on this track, so its sound has to be ended here.
                                EndHeartbeat(m, v);
                                AI_AITrackSet(Track, R().pst_Hidden);
                            }
                            // Raised last, because the test above needs the count from before this
                            // hide.
                            IF_INT(v, "mi_HideCount")++;
                        });
}

void fn_bWantsInterfaceShown(OBJ_tdst_GameObject* hero, int32_t* out)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!out)
        return;
    *out = 0;
    if (!guard)
        return;
    // A direct request from the hero settles the answer and saves the search.
    if (GameFlow_i_ObjectVar(guard.pst_Object, IfHeroVar("mi_ShowRequest").ul_Offset))
    {
        *out = 1;
        return;
    }
    MATH_tdst_Vector position, sight;
    AI_OBJGetPos(guard.pst_Object, &position);
    AI_OBJGetSight(guard.pst_Object, &sight);
    OBJ_tdst_GameObject* found = nullptr;
    // The height limits follow the hero: at z 10 they are 9.5 and 12.
    fn_FindNearestRegisteredObject(Interface_pst_IOManager(), &found, IO_C_KindSaveObject, 0x26, &position, &sight,
                                   3.0f, 0.0f, position.z - 0.5f, position.z + 2.0f);
    // The index is read only for a found object, and only index 1 asks for the display.
    float index = 0.0f;
    if (found)
        fn_fGetObjectIndex(found, &index);
    *out = found && index == 1.0f;
}

// Runs in two passes. The first builds the display, leaves the marker in the track node and
// returns a wait; the pass after the wait finds the marker and only changes to the main state.
int32_t GameInterface_Init()
{
    OBJ_tdst_GameObject* m = AI_gpst_CurrentGameObject;
    char* v = CurrentVars();
    if (!m || !v)
        return AI_C_Code_CompiledEnd;
    Ptr32<AI_tdst_Node>* marker = AI_gp_CurrentTrackNode;
    if (marker && marker->Raw() == InitResume)
    {
        AI_AITrackCurChange(R().pst_Main);
        return AI_C_Code_CompiledEnd;
    }
    AI_MSGAddMessageBox(m);
    // The components must exist before the refresh draws them.
    Interface_CreateDisplay(m, v);
    fn_RefreshInterface(m, 1);
    fn_UpdateInterfaceFade(m);
    AI_GFXSetFlag(m, IF_INT(v, "mi_OverlayId"), 0, 0);
    // Set after the fade update, which would turn Waiting into Shown if its value were above 0.
    IF_INT(v, "mi_DisplayState") = Waiting;
    if (marker)
        *marker = Ptr32<AI_tdst_Node>::FromRaw(InitResume);
    return AI_TIMEWait(2.0f);
}

// Compares the hero with the copies, settles which timers run, then refreshes and fades. The
// refresh has to stay last, as it removes the differences the earlier steps look for.
int32_t GameInterface_Main()
{
    OBJ_tdst_GameObject* m = AI_gpst_CurrentGameObject;
    char* v = CurrentVars();
    if (!m || !v)
        return AI_C_Code_CompiledEnd;
    const int32_t life = IF_HERO_INT("mi_LifePoints");
    bool changed = life != IF_INT(v, "mi_Life");
    IF_FLOAT(v, "mf_FrameTime") = AI_TIMEGetObjectFrameTime();
    // Low life counts as a change on every run, which keeps the display up for as long as it
    // lasts.
    if (Heartbeat(m, v, life))
        changed = true;

    const int32_t second = IF_HERO_INT("mi_MaxLifePoints");
    // Only a rise of the maximum restarts a gauge; a fall still counts as a change just below.
    if (second > IF_INT(v, "mi_SecondLife"))
        fn_UpdateHudGauges(m, 0);
    if (second != IF_INT(v, "mi_SecondLife"))
        changed = true;

    int32_t wants = 0;
    fn_bWantsInterfaceShown(Interface_pst_Hero(), &wants);
    // Renewed on each run while wanted, so the 2 seconds count from the last run that asked.
    if (wants)
        ShowFor(v, 2.0f);

    const int32_t enabled = IF_HERO_INT("mi_HasPowerItem");
    // Both sides are reduced to zero or not zero, so a move between two nonzero values does not
    // restart the gauges.
    if ((enabled != 0) != (IF_INT(v, "mi_GaugesEnabled") != 0))
    {
        if (enabled)
            fn_RestartGaugeAnimations(m);
        else
            fn_HideGauges(m);
        changed = true;
    }
    if (enabled)
    {
        if (CompareCounters(m, v))
            changed = true;
        if (CompareRewindGauge(m, v))
            changed = true;
    }

    // The copy still holds the trigger of the last refresh, so this catches the moment it is
    // released and leaves the display up for 5 seconds.
    if (IF_HERO_INT("mi_ShowTrigger") == 0 && IF_INT(v, "mi_ShowTrigger") != 0)
        ShowFor(v, 5.0f);

    OBJ_tdst_GameObject* companion = Companion();
    if (companion && CompanionCount(companion) != IF_INT(v, "mi_CompanionCount"))
    {
        // Leaves early with the change marked. The refresh takes over the new count, so the next
        // quiet run finds the mark and starts the 10 second show below.
        IF_INT(v, "mi_Changing") = 1;
        fn_RefreshInterface(m, 0);
        fn_UpdateInterfaceFade(m);
        return AI_C_Code_CompiledEnd;
    }

    const bool changing = companion != IF_OBJ(v, "mo_Companion").Get() || changed;
    // Catches the step from changing to steady, so it must read the old mark before the next line
    // replaces it. The 10 seconds replace a shorter hold set earlier in this run.
    if (!changing && IF_INT(v, "mi_Changing"))
        ShowFor(v, 10.0f);
    IF_INT(v, "mi_Changing") = changing;
    fn_RefreshInterface(m, 0);
    fn_UpdateInterfaceFade(m);
    return AI_C_Code_CompiledEnd;
}

// The fade keeps running while hidden, and the raised hide count makes it send 0 to both effects.
int32_t GameInterface_Hidden()
{
    if (AI_gpst_CurrentGameObject)
        fn_UpdateInterfaceFade(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

// Holds the display back for half a second after the last hide ends, during which
// fn_bIsInterfaceActive reports 0.
int32_t GameInterface_ActivationWait()
{
    OBJ_tdst_GameObject* m = AI_gpst_CurrentGameObject;
    char* v = CurrentVars();
    if (!m || !v)
        return AI_C_Code_CompiledEnd;
    float& start = IF_FLOAT(v, "mt_ActivationStart");
    if (start < 0.0f)
        start = AI_TIMEGetTime();
    if (AI_TIMEIsElapsed(start, 0.5f))
    {
        // Taking over the values before the main state starts keeps counters that moved while
        // hidden from being seen as fresh changes.
        fn_RefreshInterface(m, 1);
        AI_AITrackCurChange(R().pst_Main);
    }
    return AI_C_Code_CompiledEnd;
}

// Acts only when the letterbox appears or goes, using the display state as its memory, so each
// letterbox raises and lowers the hide count once.
int32_t GameInterface_Letterbox()
{
    OBJ_tdst_GameObject* m = AI_gpst_CurrentGameObject;
    char* v = CurrentVars();
    if (!m || !v)
        return AI_C_Code_CompiledEnd;
    AI_MSGClearBox(m);
    const float letterbox = AI_WORGetLetterbox();
    int32_t& state = IF_INT(v, "mi_DisplayState");
    if (letterbox > 0.0f && state != Letterboxed)
    {
        // Set before the call, since the fade update inside fn_DeactivateInterface hides the
        // display at once in this state.
        state = Letterboxed;
        fn_DeactivateInterface(m);
    }
    else if (letterbox <= 0.0f && state == Letterboxed)
    {
        // Has to leave Letterboxed, which forces the fade to 0, and goes to Waiting because
        // nothing is visible yet.
        state = Waiting;
        EndShow(v);
        fn_ActivateInterface(m);
    }
    return AI_C_Code_CompiledEnd;
}
