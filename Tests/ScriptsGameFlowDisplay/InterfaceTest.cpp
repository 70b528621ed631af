// The heads-up display manager and its elements on the script bench: the
// display it builds, the nested hide count, the low-life heartbeat, the
// fade, and the elements drawn from the hero's counters.
#include "AIfunctions_gfx.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_vcr.h"
#include "CVCRManager.h"
#include "DISdata.h"
#include "ENGloop.h"
#include "GFX.h"
#include "GFXoverlay.h"
#include "GameFlowBench.h"
#include "GameFlowManagers.h"
#include "GameInterface.h"
#include "InterfaceVars.h"
#include "OBJstruct.h"

#include <algorithm>
#include <string>

// The companion's procedures, standing in for her model: her gauge shows
// while g_CompanionGauge is set, with g_CompanionCounter.
namespace
{
int32_t g_CompanionGauge = 0;
int32_t g_CompanionCounter = 0;
} // namespace

void fn_bIsCompanionGaugeShown(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = g_CompanionGauge;
}

void fn_iGetCounterValue(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = g_CompanionCounter;
}

namespace
{
GFX_tdst_Effect* Effect(int32_t id)
{
    return GFX_FindById(AI_GFXListOf(id), id);
}

// Gives null when the overlay effect does not exist yet or has no component in the slot, so
// callers that dereference it need the display to be built first.
GFX_OverlayComp* Comp(int32_t slot)
{
    GFX_tdst_Effect* e = Effect(Interface_C_OverlayEffect);
    return e ? static_cast<GFX_tdst_Overlay*>(e->p_Data.Get())->apst_Comp[slot].Get() : nullptr;
}

// The cast doubles as a check of kind: it gives null when the slot is empty or holds a component
// of another class.
template <class T> T* CompAs(int32_t slot)
{
    return dynamic_cast<T*>(Comp(slot));
}

using ObjectRef = Ptr32<OBJ_tdst_GameObject>;

// Ends every running flash, as drawing does when one is over.
void StopFlashes()
{
    // Assigning a fresh stopwatch stops the flash. It needs the 36 components in place, so at
    // least one frame of Init must have run.
    for (int32_t slot = 0; slot < 36; slot++)
        Comp(slot)->st_Flash = PCStopwatch();
}

bool Drawn(int32_t slot)
{
    return Comp(slot) && (Comp(slot)->ul_Flags & GFX_C_Comp_Drawn);
}

float Opacity()
{
    return AI_GFXGetFloatParam(nullptr, Interface_C_OverlayEffect, 24001);
}

// Fixture for the display manager. Tests write the hero's counters, run frames, and read back the
// manager's variables, the overlay's components and the sounds played. Track 1 watches for the
// letterbox while track 2 carries the manager's state, starting at Init.
class Interface : public GameFlowBench
{
protected:
    void SetUp() override
    {
        GameFlowBench::SetUp();
        m_State = m_PlainState ? m_Bench->Plain(GameFlow_C_GameStateKey)
                               : m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
        m_Hero = m_Bench->Object(Interface_C_HeroKey, Interface_HeroVars);
        Hero("mi_LifePoints") = 100;
        m_Manager = m_Bench->Object(Interface_C_ManagerKey, Interface_Vars,
                                    {0, Interface_C_Key_GameInterface_Letterbox, Interface_C_Key_GameInterface_Init});
        // The timings in the tests below rest on these two durations: half a second to fade in and
        // one second to fade out.
        Var<float>("mt_FadeInDuration") = 0.5f;
        Var<float>("mt_FadeOutDuration") = 1.0f;
        g_CompanionGauge = 0;
        g_CompanionCounter = 0;
    }

    int32_t& Hero(std::string_view name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), Interface_HeroVar(name));
    }
    template <class T = int32_t> T& Var(std::string_view name)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Manager), Interface_Var(name));
    }
    // Init's first frame, its 2 s wait, then the main state.
    void ToMainState()
    {
        // Slightly more than the 2 s wait, so that rounding in the summed 0.05 s frames cannot
        // leave the manager in Init.
        Run(2.1f);
        ASSERT_EQ(TrackOf(m_Manager, 2), AI_pst_FunctionOfKey(Interface_C_Key_GameInterface_Main));
    }
    bool Logged(const std::string& line) const
    {
        return std::count(m_Bench->Log.begin(), m_Bench->Log.end(), line) > 0;
    }
    // Counts plays of one event, but only in the interface's own sound group, so the same event
    // started in another group is not counted.
    size_t Played(uint32_t event) const
    {
        size_t n = 0;
        for (const fix::SoundEvent& s : m_Bench->SoundsStarted())
            n += s.Event == event && s.Group == Interface_C_SoundGroup;
        return n;
    }

    // The game-state object without its script (no variables to read).
    bool m_PlainState = false;
    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Hero = nullptr;
    OBJ_tdst_GameObject* m_Manager = nullptr;
};

TEST_F(Interface, InitBuildsTheDisplayThenWaitsTwoSeconds)
{
    Frame();
    GFX_tdst_Effect* overlay = Effect(Interface_C_OverlayEffect);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->c_Type, GFX_C_Overlay);
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(nullptr, 20, 24000), 1.4f);
    const MATH_tdst_Vector* place = GFX_GetVectorParam(AI_GFXListOf(20), 20, 24200);
    ASSERT_NE(place, nullptr);
    EXPECT_FLOAT_EQ(place->x, 0.015625f);
    EXPECT_FLOAT_EQ(place->y, 0.02083f);
    EXPECT_FLOAT_EQ(place->z, 80.0f);
    EXPECT_TRUE(overlay->uw_Flags & (1u << 8));
    EXPECT_FALSE(overlay->uw_Flags & GFX_C_Drawn);
    EXPECT_EQ(Var("mi_OverlayId"), 20);
    EXPECT_EQ(Var("mi_DisplayState"), 2);

    // Kinds of the 36 components, and nothing past them.
    ASSERT_NE(CompAs<GFX_OverlayPieComp>(0), nullptr);
    ASSERT_NE(CompAs<GFX_OverlayBarComp>(1), nullptr);
    // The cells come in three runs of ten: slots 4 to 13 are the tank frames, 14 to 23 their fills
    // and 26 to 35 the steps.
    for (int32_t slot = 2; slot < 24; slot++)
        EXPECT_NE(CompAs<GFX_OverlayImageComp>(slot), nullptr) << slot;
    for (int32_t slot = 24; slot < 36; slot++)
        EXPECT_NE(CompAs<GFX_OverlayStepComp>(slot), nullptr) << slot;
    EXPECT_EQ(Comp(36), nullptr);

    struct Row
    {
        int32_t Slot;
        float X, Y, W, H;
        int32_t Main, Second, A, B, C;
    };
    // Cells of a run sit 0.04375 apart downward from 0.141667, so the frame in slot 13, index 9,
    // is at 0.141667 + 0.39375 = 0.535417. A, B and C are compared with the flash material, the
    // colour and the highlight material.
    const Row rows[] = {
        {0, 0.0453336f, 0.062f, 0.0533336f, 0.066667f, 3, 255, 255, 255, 4},
        {1, 0.0f, 0.0f, 0.106667f, 0.066667f, 0, 1, 30, 255, 2},
        {25, 0.0533336f, 0.185417f, 0.0175f, 0.04375f, 26, 255, 255, 255, 27},
        {4 + 9, 0.005f, 0.141667f + 0.04375f * 9, 0.0533336f, 0.04375f, 6, 255, 255, 255, 255},
        {14 + 2, 0.005f, 0.141667f + 0.04375f * 2, 0.0533336f, 0.04375f, 255, 7, 255, 255, 255},
        {26 + 5, 0.0533336f, 0.141667f + 0.04375f * 5, 0.0175f, 0.04375f, 10, 26, 32, 255, 27},
    };
    for (const Row& r : rows)
    {
        auto* c = CompAs<GFX_OverlayShapeComp>(r.Slot);
        ASSERT_NE(c, nullptr) << r.Slot;
        EXPECT_FLOAT_EQ(c->f_X, r.X) << r.Slot;
        EXPECT_FLOAT_EQ(c->f_Y, r.Y) << r.Slot;
        EXPECT_FLOAT_EQ(c->f_Width, r.W) << r.Slot;
        EXPECT_FLOAT_EQ(c->f_Height, r.H) << r.Slot;
        EXPECT_EQ(c->uc_MainMaterial, r.Main) << r.Slot;
        EXPECT_EQ(c->uc_SecondMaterial, r.Second) << r.Slot;
        EXPECT_EQ(c->uc_FlashMaterial, r.A) << r.Slot;
        EXPECT_EQ(c->uc_Colour, r.B) << r.Slot;
        EXPECT_EQ(c->uc_HighlightMaterial, r.C) << r.Slot;
    }

    GFX_tdst_Effect* gauge = Effect(Interface_C_CompanionGauge);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->c_Type, GFX_C_Panel);
    GFX_tdst_List* low = AI_GFXListOf(21);
    EXPECT_EQ(GFX_GetIntParam(low, 21, 23100), 28);
    EXPECT_EQ(GFX_GetIntParam(low, 21, 23101), 29);
    const std::pair<int32_t, float> floats[] = {{23000, 0.875f}, {23001, 0.075f}, {23002, 0.05f}, {23003, 0.266667f}};
    for (auto [param, value] : floats)
        EXPECT_FLOAT_EQ(GFX_GetFloatParam(low, 21, param), value) << param;
    EXPECT_FALSE(gauge->uw_Flags & GFX_C_Drawn);
    const std::vector<fix::BuiltinCall> created = m_Bench->CallsOf("AI_GFXCreateWithId");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].Args, (std::vector<double>{24, 20}));
    EXPECT_EQ(created[1].Args, (std::vector<double>{23, 21}));

    // With the first frame this makes 1.85 s, still inside the wait; the next 0.3 s pass the 2 s
    // mark.
    Run(1.8f);
    EXPECT_EQ(TrackOf(m_Manager, 2), AI_pst_FunctionOfKey(Interface_C_Key_GameInterface_Init));
    Run(0.3f);
    EXPECT_EQ(TrackOf(m_Manager, 2), AI_pst_FunctionOfKey(Interface_C_Key_GameInterface_Main));
    // Built once: the wait's end does not build again.
    EXPECT_EQ(m_Bench->CallsOf("AI_GFXCreateWithId").size(), 2u);
}

// Follows the hide count: two hides and one show leave 1 and the display stays hidden; the second
// show brings 0 and starts the activation wait; a third is logged and the count stays at 0 rather
// than going negative.
TEST_F(Interface, HidesNestAndEveryHideWantsOneShow)
{
    ToMainState();
    AI_tdst_Function* hidden = AI_pst_FunctionOfKey(Interface_C_Key_GameInterface_Hidden);
    AI_tdst_Function* wait = AI_pst_FunctionOfKey(Interface_C_Key_GameInterface_ActivationWait);
    fn_DeactivateInterface(m_Manager);
    fn_DeactivateInterface(m_Manager);
    fn_ActivateInterface(m_Manager);
    Frame();
    EXPECT_EQ(TrackOf(m_Manager, 2), hidden);
    EXPECT_EQ(Var("mi_HideCount"), 1);
    // Preset to the opposite of the expected answer, so a call that writes nothing is caught.
    int32_t active = 1;
    fn_bIsInterfaceActive(m_Manager, &active);
    EXPECT_EQ(active, 0);

    fn_ActivateInterface(m_Manager);
    EXPECT_EQ(TrackOf(m_Manager, 2), wait);
    fn_bIsInterfaceActive(m_Manager, &active);
    EXPECT_EQ(active, 0) << "not active while the activation wait runs";
    EXPECT_FALSE(Logged("WARNING: GameInterfaceManager - Activated once too much"));
    fn_ActivateInterface(m_Manager);
    EXPECT_TRUE(Logged("WARNING: GameInterfaceManager - Activated once too much"));
    EXPECT_EQ(Var("mi_HideCount"), 0);
    EXPECT_EQ(TrackOf(m_Manager, 2), wait);

    // The wait shows every value at once after half a second.
    Hero("mi_LifePoints") = 60;
    // The wait lasts half a second: after 0.4 s it still runs, and after 0.6 s the main state has
    // taken over.
    Run(0.4f);
    EXPECT_EQ(TrackOf(m_Manager, 2), wait);
    Run(0.2f);
    EXPECT_EQ(TrackOf(m_Manager, 2), AI_pst_FunctionOfKey(Interface_C_Key_GameInterface_Main));
    EXPECT_EQ(Var("mi_Life"), 60);
    EXPECT_FLOAT_EQ(GFX_OverlayGetCompValue(nullptr, 20, Interface_C_LifeBar), 0.6f);
    fn_bIsInterfaceActive(m_Manager, &active);
    EXPECT_EQ(active, 1);
}

// The beat starts with the first low-life frame. Its end sound is absent at 2.8 s and present at
// 3.1 s; the next beat is absent at 29.9 s and present at 30.2 s.
TEST_F(Interface, LowLifeBlinksAndBeatsThreeSecondsOfThirty)
{
    ToMainState();
    Hero("mi_LifePoints") = 10;
    Frame();
    // Holds the clock time at which the current period began. A value of -1 means that no period
    // runs, hence the check for at least 0.
    const float start = Var<float>("mt_HeartbeatPeriod");
    EXPECT_GE(start, 0.0f);
    EXPECT_EQ(Played(Interface_C_SndHeartbeat), 1u);
    EXPECT_TRUE(GFX_OverlayGetCompFlags(nullptr, 20, Interface_C_LifeBar) & GFX_C_Comp_Flash);
    // No sound device here: stand for a heartbeat that plays.
    Var("mi_HeartbeatPlay") = 7;

    Run(0.8f);
    EXPECT_NEAR(Var<float>("mt_LastBlink"), start + 0.75f, 1e-3f);
    Run(2.0f);
    EXPECT_EQ(Played(Interface_C_SndHeartbeatEnd), 0u);
    Run(0.3f);
    EXPECT_EQ(Played(Interface_C_SndHeartbeatEnd), 1u);
    EXPECT_EQ(Var("mi_HeartbeatPlay"), -1);
    Run(26.8f, 0.1f);
    EXPECT_EQ(Played(Interface_C_SndHeartbeat), 1u);
    Run(0.3f, 0.1f);
    EXPECT_EQ(Played(Interface_C_SndHeartbeat), 2u) << "a new period every 30 s";

    // A life back above 24 ends a playing heartbeat at once.
    Var("mi_HeartbeatPlay") = 8;
    // 25 is the first life value above the limit, so this checks the edge itself. Ending early
    // also drops the period, so a later fall in life starts a new one at once.
    Hero("mi_LifePoints") = 25;
    Frame();
    EXPECT_EQ(Played(Interface_C_SndHeartbeatEnd), 2u);
    EXPECT_EQ(Var("mi_HeartbeatPlay"), -1);
    EXPECT_FLOAT_EQ(Var<float>("mt_HeartbeatPeriod"), -1.0f);
    // Life 0 ends one too.
    Hero("mi_LifePoints") = 10;
    Frame();
    Var("mi_HeartbeatPlay") = 9;
    Hero("mi_LifePoints") = 0;
    Frame();
    EXPECT_EQ(Played(Interface_C_SndHeartbeatEnd), 3u);
}

// The letterbox takes one hide and gives one back through the same count that menus use, so the
// order in which the two end does not matter. The show trigger stays at 1 throughout, which is why
// the display returns at full opacity.
TEST_F(Interface, ALetterboxCountsAsOneNestedHide)
{
    ToMainState();
    DISP_tdst_DisplayData* display = DISP_CreateDisplay();
    ENG_gpst_DisplayData = display;
    AI_tdst_Function* hidden = AI_pst_FunctionOfKey(Interface_C_Key_GameInterface_Hidden);
    Hero("mi_ShowTrigger") = 1;
    Frame();
    ASSERT_FLOAT_EQ(Opacity(), 1.0f);

    AI_MSGSendTypeId(m_Manager, 3, 4);
    display->f_CinemaBand = 0.1f;
    Frame();
    EXPECT_EQ(Var("mi_DisplayState"), 1);
    EXPECT_EQ(Var("mi_HideCount"), 1);
    EXPECT_EQ(TrackOf(m_Manager, 2), hidden);
    EXPECT_TRUE(fix::ScriptBench::Messages(m_Manager).empty()) << "the watcher drops every message";
    // The state changes on the frame the band appears, but the opacity is checked one frame later,
    // once the hidden state has run.
    Frame();
    EXPECT_FLOAT_EQ(Opacity(), 0.0f);

    // A menu hides as well; the letterbox's end gives back its own hide only.
    fn_DeactivateInterface(m_Manager);
    display->f_CinemaBand = 0.0f;
    Frame();
    EXPECT_EQ(Var("mi_DisplayState"), 2);
    EXPECT_EQ(Var("mi_HideCount"), 1);
    EXPECT_EQ(TrackOf(m_Manager, 2), hidden);
    fn_ActivateInterface(m_Manager);
    Run(0.6f);
    EXPECT_EQ(TrackOf(m_Manager, 2), AI_pst_FunctionOfKey(Interface_C_Key_GameInterface_Main));
    EXPECT_FLOAT_EQ(Opacity(), 1.0f);
    EXPECT_EQ(Var("mi_DisplayState"), 0);

    // The global is cleared before the display is destroyed, so that it does not point to freed
    // memory.
    ENG_gpst_DisplayData = nullptr;
    DISP_DestroyDisplay(display);
}

TEST_F(Interface, ShowTriggerHoldsTheDisplayThenFiveSecondsThenFades)
{
    ToMainState();
    Hero("mi_ShowTrigger") = 1;
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(Opacity(), 1.0f);
    EXPECT_TRUE(Effect(20)->uw_Flags & GFX_C_Drawn);
    EXPECT_EQ(Var("mi_DisplayState"), 0);

    Hero("mi_ShowTrigger") = 0;
    Frame();
    // After the trigger drops, the display holds for five seconds and fades over one: 1.0 at 4.8
    // s, about 0.5 at 5.5 s and 0 at 6.1 s. The tolerance of 0.06 allows for one 0.05 s frame of
    // the fade.
    Run(4.8f);
    EXPECT_FLOAT_EQ(Opacity(), 1.0f);
    Run(0.7f);
    EXPECT_NEAR(Opacity(), 0.5f, 0.06f);
    Run(0.6f);
    EXPECT_FLOAT_EQ(Opacity(), 0.0f);
    EXPECT_FALSE(Effect(20)->uw_Flags & GFX_C_Drawn);
}

TEST_F(Interface, WithoutFadeOutTheDisplayGoesWhenTheHoldEnds)
{
    ToMainState();
    Var<float>("mt_FadeOutDuration") = 0.0f;
    Hero("mi_ShowTrigger") = 1;
    Frame();
    Frame();
    Hero("mi_ShowTrigger") = 0;
    Frame();
    // With a fade-out of zero length the opacity passes from 1 to 0 between 4.9 and 5.1 s, with no
    // value between to look for.
    Run(4.9f);
    EXPECT_FLOAT_EQ(Opacity(), 1.0f);
    Run(0.2f);
    EXPECT_FLOAT_EQ(Opacity(), 0.0f);
}

TEST_F(Interface, DisplayOptionOffKeepsItInvisibleWhileCopiesUpdate)
{
    ToMainState();
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_State), SCR_Var(GameState_Vars, "mi_DisplayInterface")) = 0;
    Hero("mi_ShowTrigger") = 1;
    Hero("mi_LifePoints") = 50;
    Run(0.5f);
    EXPECT_FLOAT_EQ(Opacity(), 0.0f);
    EXPECT_FALSE(Effect(20)->uw_Flags & GFX_C_Drawn);
    // The option affects drawing alone; the copy of the life must stay current, or turning the
    // display on again would look like a change.
    EXPECT_EQ(Var("mi_Life"), 50);
}

class InterfacePlainState : public Interface
{
protected:
    // Set in the constructor because the base SetUp already chooses the kind of game-state object.
    InterfacePlainState() { m_PlainState = true; }
};

// A level whose game-state object has no script has no display option to
// read: the display shows as it does with no game-state object at all.
TEST_F(InterfacePlainState, AGameStateWithoutVariablesLeavesTheDisplayOn)
{
    ToMainState();
    Hero("mi_ShowTrigger") = 1;
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(Opacity(), 1.0f);
    EXPECT_TRUE(Effect(20)->uw_Flags & GFX_C_Drawn);
    EXPECT_EQ(Var("mi_DisplayState"), 0);
}

TEST_F(Interface, ChangesKeepTheDisplayOnThenTenSeconds)
{
    ToMainState();
    Hero("mi_HasPowerItem") = 1;
    Hero("mi_PowerTanks") = 2;
    // Two frames let the manager copy the new counters and leave its changing state, so the rise
    // that follows is the only difference it sees.
    Frame();
    Frame();
    ASSERT_EQ(Var("mi_TankCount"), 2);
    EXPECT_EQ(Var("mi_Changing"), 0);

    // A new tank: its frame restarts and the display is on while it changes.
    StopFlashes();
    Hero("mi_PowerTanks") = 3;
    Frame();
    EXPECT_TRUE(Comp(4 + 2)->st_Flash.m_b_Running);
    EXPECT_FALSE(Comp(4 + 1)->st_Flash.m_b_Running);
    EXPECT_EQ(Var("mi_Changing"), 1);
    EXPECT_EQ(Var("mi_TankCount"), 3) << "copied after the comparison";
    EXPECT_FLOAT_EQ(Opacity(), 1.0f);
    // The run of changes ends: ten seconds more, then the fade-out.
    Frame();
    EXPECT_EQ(Var("mi_Changing"), 0);
    EXPECT_FLOAT_EQ(Var<float>("mt_ShowHold"), 10.0f);
    // Inside the ten seconds at 9.8 s; the next 1.5 s cover the rest of the hold and the
    // one-second fade-out.
    Run(9.8f);
    EXPECT_FLOAT_EQ(Opacity(), 1.0f);
    Run(1.5f);
    EXPECT_FLOAT_EQ(Opacity(), 0.0f);

    // A hero script that refreshes at once leaves nothing to compare.
    Hero("mi_RewindCharges") = 2;
    // The refresh copies the counters, so the next frame compares equal values: no sound is played
    // and no change is noted, although the charges rose.
    fn_RefreshInterface(m_Manager, 1);
    Frame();
    EXPECT_EQ(Played(Interface_C_SndTanksRose), 0u);
    EXPECT_EQ(Var("mi_Changing"), 0);
}

// The hero's two calls: the counters copied and drawn at once, and the
// rewind gauge's mode written into the manager.
TEST_F(Interface, TheHeroSyncsTheGaugesAndSetsTheGaugeMode)
{
    Frame();
    Hero("mi_RewindCharges") = 2;
    Hero("mi_LifePoints") = 57;
    fn_SyncHeroGauges(m_Manager, 1);
    EXPECT_EQ(Var("mi_FullTanks"), 2);
    EXPECT_EQ(Var("mi_Life"), 57);
    EXPECT_FLOAT_EQ(GFX_OverlayGetCompValue(nullptr, 20, Interface_C_LifeBar), 0.57f);
    for (int32_t mode : {3, 0})
    {
        fn_SetInterfaceState(m_Manager, mode);
        EXPECT_EQ(Var("mi_GaugeMode"), mode);
    }
    // This object has no script variables. The call has no result to check; it must simply return
    // without writing a mode.
    fn_SetInterfaceState(m_Bench->Plain(0), 2);
}

// The gauge shows one more than the companion's counter: 2 is stored as 3, and 3 of 6 gives a fill
// of 0.5. When her gauge is no longer shown the manager drops its reference to her, as if she were
// absent.
TEST_F(Interface, CompanionGaugeFollowsHerCount)
{
    OBJ_tdst_GameObject* companion = m_Bench->Plain(0);
    AI_AISetMainActor(companion, 1);
    ToMainState();
    EXPECT_FALSE(Effect(Interface_C_CompanionGauge)->uw_Flags & GFX_C_Drawn) << "not shown: treated as absent";

    g_CompanionGauge = 1;
    g_CompanionCounter = 2;
    Frame();
    EXPECT_EQ(Var("mi_Changing"), 1);
    EXPECT_EQ(Var<ObjectRef>("mo_Companion").Get(), companion);
    EXPECT_EQ(Var("mi_CompanionCount"), 3);
    EXPECT_TRUE(Effect(Interface_C_CompanionGauge)->uw_Flags & GFX_C_Drawn);
    // The fill climbs toward 3/6 by the frame time.
    Run(1.0f);
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(nullptr, 21, 23004), 0.5f);
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(nullptr, 21, 23005), Opacity());

    g_CompanionGauge = 0;
    Frame();
    EXPECT_EQ(Var<ObjectRef>("mo_Companion").Get(), nullptr);
    EXPECT_FALSE(Effect(Interface_C_CompanionGauge)->uw_Flags & GFX_C_Drawn);
}

TEST_F(Interface, ApproachMovesByAtMostOneStep)
{
    struct Case
    {
        float Current, Target, Step, Expected;
    };
    const Case cases[] = {
        {0.3f, 1.0f, 0.5f, 0.8f}, {0.9f, 1.0f, 0.5f, 1.0f}, {1.0f, 0.2f, 0.3f, 0.7f}, {0.5f, 0.5f, 0.1f, 0.5f}};
    for (const Case& c : cases)
    {
        float out = -1.0f;
        fn_fApproachValue(m_Manager, &out, c.Current, c.Target, c.Step);
        EXPECT_FLOAT_EQ(out, c.Expected) << c.Current << " -> " << c.Target;
    }
}

TEST_F(Interface, LifeBarFillHasAFloorOfFourPercent)
{
    Frame();
    // Life 1 and 3 would fill 0.01 and 0.03 and are raised to 0.04 so that some bar remains
    // visible; 0 is exempt and gives an empty bar, and from 4 up the fill is life over 100.
    const std::pair<int32_t, float> cases[] = {{0, 0.0f}, {1, 0.04f}, {3, 0.04f}, {4, 0.04f}, {57, 0.57f}};
    for (auto [life, fill] : cases)
    {
        Hero("mi_LifePoints") = life;
        fn_RefreshInterface(m_Manager, 1);
        EXPECT_FLOAT_EQ(GFX_OverlayGetCompValue(nullptr, 20, Interface_C_LifeBar), fill) << life;
    }
}

// Two power units make one step. Three units light cell 0 and a half step; five light cells 0 and
// 1 and put the half step at index 2. The rise therefore flashes cell 1, in slot 27, and the half
// step, but not cell 0.
TEST_F(Interface, StepsRisingFromThreeToFiveHalfSteps)
{
    Frame();
    Hero("mi_HasPowerItem") = 1;
    Hero("mi_PowerUnitsMax") = 20;
    Hero("mi_PowerUnits") = 3;
    fn_RefreshInterface(m_Manager, 1);
    ASSERT_TRUE(Drawn(Interface_C_HalfStep));
    GFX_OverlaySetCompFlags(nullptr, 20, 27, GFX_C_Comp_Flash, 0);

    Hero("mi_PowerUnits") = 5;
    // Updating compares the hero's counter with the copy made by the last refresh, so it must run
    // before the next refresh, which would make the two equal. The mask 8 picks the steps; the
    // tank test below uses 2.
    fn_UpdateHudGauges(m_Manager, 8);
    EXPECT_EQ(Played(Interface_C_SndStepsRose), 1u);
    EXPECT_TRUE(Comp(27)->st_Flash.m_b_Running);
    EXPECT_FALSE(Comp(27)->ul_Flags & GFX_C_Comp_Flash);
    EXPECT_FALSE(Comp(26)->st_Flash.m_b_Running) << "cell 0 was already lit";
    EXPECT_TRUE(Comp(Interface_C_HalfStep)->st_Flash.m_b_Running);

    fn_RefreshInterface(m_Manager, 1);
    EXPECT_FLOAT_EQ(Comp(26)->f_Value, 1.0f);
    EXPECT_FLOAT_EQ(Comp(27)->f_Value, 1.0f);
    EXPECT_FLOAT_EQ(Comp(28)->f_Value, 0.0f);
    ASSERT_TRUE(Drawn(Interface_C_HalfStep));
    // The half step moves to the first unlit cell: 0.141667 + 2 * 0.04375 = 0.229167.
    EXPECT_FLOAT_EQ(CompAs<GFX_OverlayShapeComp>(Interface_C_HalfStep)->f_Y, 0.141667f + 0.04375f * 2);

    // From twice the capacity word on, the other sound plays.
    Hero("mi_PowerUnits") = 40;
    fn_UpdateHudGauges(m_Manager, 8);
    EXPECT_EQ(Played(Interface_C_SndStepsFull), 1u);
}

// Full tanks fill from the last owned cell toward the first: with four tanks and one full, index 3
// is lit; with two full, 2 and 3. So the first lit index is 4 minus the number full.
TEST_F(Interface, TankFillsLightTheLowestCells)
{
    Frame();
    Hero("mi_HasPowerItem") = 1;
    Hero("mi_PowerTanks") = 4;
    struct Case
    {
        int32_t Full;
        int32_t FirstLit;
        int32_t StripCell;
        float U0, U1;
    };
    // The last cell's strip wins over the first full cell's.
    const Case cases[] = {{1, 3, 3, 0.671875f, 1.0f}, {4, 0, 0, 0.015625f, 0.34375f}, {2, 2, 2, 0.015625f, 0.34375f}};
    for (const Case& c : cases)
    {
        Hero("mi_RewindCharges") = c.Full;
        fn_RefreshInterface(m_Manager, 1);
        for (int32_t i = 0; i < 10; i++)
            EXPECT_FLOAT_EQ(Comp(14 + i)->f_Value, i >= c.FirstLit && i < 4 ? 1.0f : 0.0f) << c.Full << " " << i;
        auto* strip = CompAs<GFX_OverlayImageComp>(14 + c.StripCell);
        EXPECT_FLOAT_EQ(strip->af_Extra[0], c.U0) << c.Full;
        EXPECT_FLOAT_EQ(strip->af_Extra[2], c.U1) << c.Full;
        EXPECT_TRUE(Drawn(4 + 3));
        EXPECT_FALSE(Drawn(4 + 4));
    }
}

TEST_F(Interface, CountsPastTenRestartNothingAndDrawTenCells)
{
    Frame();
    Hero("mi_HasPowerItem") = 1;
    // More tanks than the ten cells can show. Such a count must not be used as a slot index, since
    // slot 4 + 13 would already be one of the fills.
    Hero("mi_PowerTanks") = 14;
    fn_UpdateHudGauges(m_Manager, 2);
    for (int32_t slot = 4; slot < 14; slot++)
        EXPECT_FALSE(Comp(slot)->st_Flash.m_b_Running) << slot;
    fn_RefreshInterface(m_Manager, 1);
    for (int32_t slot = 4; slot < 24; slot++)
        EXPECT_TRUE(Drawn(slot)) << slot;
    // A rise from 7 to 10 restarts the three new cells only.
    Hero("mi_PowerTanks") = 7;
    fn_RefreshInterface(m_Manager, 1);
    Hero("mi_PowerTanks") = 10;
    fn_UpdateHudGauges(m_Manager, 2);
    // Indices 7, 8 and 9 are new between 7 and 10 tanks, and the older seven must stay still.
    for (int32_t i = 0; i < 10; i++)
        EXPECT_EQ(Comp(4 + i)->st_Flash.m_b_Running, i >= 7) << i;
}

TEST_F(Interface, GaugesOffHidesEverythingButTheLifeBar)
{
    Frame();
    Hero("mi_HasPowerItem") = 1;
    Hero("mi_PowerTanks") = 3;
    Hero("mi_IndicatorSize") = 2;
    fn_RefreshInterface(m_Manager, 1);
    EXPECT_TRUE(Drawn(Interface_C_RewindGauge));
    EXPECT_TRUE(Drawn(Interface_C_Indicator));
    Hero("mi_HasPowerItem") = 0;
    fn_RefreshInterface(m_Manager, 1);
    for (int32_t slot = 0; slot < 36; slot++)
    {
        // Passes for the life bar whatever its state and fails for any other component that is
        // still drawn.
        EXPECT_FALSE(slot != Interface_C_LifeBar && Drawn(slot)) << slot;
    }
}
} // namespace

namespace
{
// The rewind recorder with recorded time: the gauge's fill in mode 0.
class InterfaceRewind : public Interface
{
protected:
    // The recorder needs a clock time and an object to record before recording starts, hence the
    // order: clock, creation, track, start. It is destroyed before the base fixture releases the
    // objects.
    void SetUp() override
    {
        Interface::SetUp();
        g_PCClock.m_ll_TotalMicroseconds = 5000000;
        CVCRManager::Create();
        OBJ_tdst_GameObject* recorded = m_Bench->Plain(0);
        recorded->pst_Extended->uw_FlagsB = 0x0800;
        CVCRManager::AddObjectTrack(recorded);
        AI_VCRStartRecording();
    }
    void TearDown() override
    {
        CVCRManager::Destroy();
        Interface::TearDown();
    }
    // Feeds the recorder two frames of the given length without running the bench. The clock's
    // floating-point seconds are left alone, so the display's own timers do not advance while
    // seconds of history are added.
    static void Record(int64_t microseconds)
    {
        g_PCClock.m_ll_FrameMicroseconds = microseconds;
        for (int i = 0; i < 2; i++)
        {
            g_PCClock.m_ll_TotalMicroseconds += 1000;
            CVCRManager::RecordFrame();
        }
    }
};

// A rewind cuts the beat with AI_SNDStopPlay on the stored play, passing 0.2, rather than with the
// end sound that a recovered life brings. The period is dropped as well.
TEST_F(InterfaceRewind, ARewindStopsTheHeartbeatAtOnce)
{
    ToMainState();
    Hero("mi_LifePoints") = 10;
    Frame();
    Var("mi_HeartbeatPlay") = 7;
    Record(4500000);
    AI_VCRStartRewind();
    ASSERT_TRUE(AI_VCRIsRewinding());
    Frame();
    const std::vector<fix::BuiltinCall> stops = m_Bench->CallsOf("AI_SNDStopPlay");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].Args[0], 7.0);
    EXPECT_FLOAT_EQ(static_cast<float>(stops[0].Args[1]), 0.2f);
    EXPECT_EQ(Var("mi_HeartbeatPlay"), -1);
    EXPECT_FLOAT_EQ(Var<float>("mt_HeartbeatPeriod"), -1.0f);
    EXPECT_EQ(Played(Interface_C_SndHeartbeatEnd), 0u);
}

TEST_F(InterfaceRewind, ARefillFadesTheWaitingDisplayIn)
{
    Hero("mi_HasPowerItem") = 1;
    ToMainState();
    ASSERT_EQ(Var("mi_DisplayState"), 2);
    // Flashes left from building the display are stopped, so that the gauge's running flash below
    // must come from the refill.
    StopFlashes();
    Record(4500000);
    Frame();
    EXPECT_TRUE(Comp(Interface_C_RewindGauge)->st_Flash.m_b_Running);
    EXPECT_FLOAT_EQ(Comp(Interface_C_RewindGauge)->f_Value, 0.5f);
    EXPECT_GE(Var<float>("mt_FadeInStart"), 0.0f);
    Run(0.25f);
    // Half of the 0.5 s fade-in has passed. One frame moves the opacity by 0.1, which the
    // tolerance of 0.11 covers.
    EXPECT_NEAR(Opacity(), 0.5f, 0.11f);
    EXPECT_EQ(Var("mi_DisplayState"), 0);
    // The fade-in done: two seconds shown, then the fade-out.
    Run(0.3f);
    EXPECT_FLOAT_EQ(Opacity(), 1.0f);
    EXPECT_FLOAT_EQ(Var<float>("mt_ShowHold"), 2.0f);
    // Long enough for the two-second hold and the one-second fade-out together.
    Run(3.2f);
    EXPECT_FLOAT_EQ(Opacity(), 0.0f);

    // Shown once: a refill now shows the display for two seconds at once.
    Record(2000000);
    Frame();
    // The fade-in belongs to the waiting state, 2. After the first showing a refill skips it, so
    // the start mark stays at -1 and full opacity is reached within this single frame.
    EXPECT_FLOAT_EQ(Var<float>("mt_FadeInStart"), -1.0f);
    EXPECT_FLOAT_EQ(Opacity(), 1.0f);
}
} // namespace
