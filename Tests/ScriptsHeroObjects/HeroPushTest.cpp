// The hero pushing a held box: the grab button let go, a blocked face
// keeping him in place with the push sounds stopped, and the rumble of a
// move started; drinking until life is full or the button is let go; and
// the raise of his maximum life by an upgrade.
#include "AIfunctions_msg.h"
#include "BoxVars.h"
#include "GameFlowManagers.h"
#include "HeroAir.h"
#include "HeroMessages.h"
#include "HeroObjectsBench.h"
#include "HeroProcs.h"
#include "IOManager.h"
#include "PulseRequests.h"

#include <cstring>

namespace
{
constexpr uint32_t BoxKey = 0x0e022020;
constexpr uint32_t StartSound = 0x0e022021, LoopSound = 0x0e022022, StopSound = 0x0e022023;
// A single integer is enough for objects that need to exist or take messages but have no variables
// a test reads.
constexpr SCR_tdst_Var Plain_Vars[] = {{"mi_Word", 0, SCR_C_Int}};

// Starts each test with the hero already holding a box, the stick pushed and the push behaviour on
// track 2, so that the first frame can begin a push. The drink and life tests put their own
// behaviour on that track instead.
class HeroPush : public HeroObjects
{
protected:
    void SetUp() override
    {
        HeroObjects::SetUp();
        m_Box = m_Bench->Object(BoxKey, Box_Vars);
        m_Pulse = m_Bench->Object(LEV_C_PulseObjectKey, Plain_Vars);
        m_Camera = m_Bench->Object(Hero_C_CameraManager, Plain_Vars);
        // The box's start and loop sounds where the used objects keep theirs.
        char* v = fix::ScriptBench::Vars(m_Box);
        // These two sounds are written by byte offset into the box's variables, while the stop
        // sound goes in by name.
        std::memcpy(v + 220, &StartSound, 4);
        std::memcpy(v + 356, &LoopSound, 4);
        VarOf<int32_t>(m_Box, Box_Vars, "mi_ReleaseSound") = static_cast<int32_t>(StopSound);
        At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject") = m_Box;
        Int("mi_UseKind") = IO_C_KindBox;
        Float("mf_StickMagnitudeCopy") = 0.9f;
        // The stick is pushed nearly straight ahead, 0.1 off, and at 0.9 of its range.
        Float("mf_StickAngle2") = 0.1f;
        fix::ScriptBench::SetTrack(m_Hero, 2, Hero_C_Key_Varek_PushPull);
    }
    bool Played(uint32_t event) const
    {
        // Looks through all sounds started so far, so a sound stays played once it has been
        // started.
        for (const fix::SoundEvent& s : m_Bench->SoundsStarted())
            if (s.Event == event)
                return true;
        return false;
    }

    OBJ_tdst_GameObject* m_Box = nullptr;
    OBJ_tdst_GameObject* m_Pulse = nullptr;
    OBJ_tdst_GameObject* m_Camera = nullptr;
};

TEST_F(HeroPush, LettingGoOfTheButtonLetsGoOfTheBoxWhateverTheMove)
{
    Frames(0.1f);
    EXPECT_EQ(Int("mi_PushMove"), 4);
    // The stick is still pushed, so the button alone must end the hold.
    heroObjects::g.Held = false;
    Frames(1.0f / 60.0f);
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject").Get(), nullptr);
    EXPECT_EQ(Calls("fn_TransitionToMovement").size(), 1u);
    // The box was attached to the hero for the push and has to be free again once he lets go.
    EXPECT_EQ(Father(m_Box), nullptr);
}

TEST_F(HeroPush, ABlockedFaceStopsThePushAndItsSounds)
{
    // Puts the clock far enough on for the stand before the push to count as longer than half a
    // second.
    SetClock(20.0f, 1.0f / 60.0f);
    Frames(1.0f / 60.0f);
    EXPECT_EQ(Last("AI_ACTSetAction"), 278);
    EXPECT_EQ(Father(m_Box), m_Hero);
    EXPECT_TRUE(Played(StartSound));
    EXPECT_TRUE(Played(LoopSound));
    // A handle of -1 or more means the loop was started; -2, checked below, marks that there is
    // none.
    EXPECT_GE(Int("mi_PushSoundHandle"), -1);
    // Leaving the stand after more than half a second rumbles at full strength.
    EXPECT_EQ(Calls("fn_AddVibrationRequest").front().Args, (std::vector<double>{1, 0.1f, 85, 85}));
    heroObjects::g.FaceFree = false;
    Frames(1.0f / 60.0f);
    EXPECT_EQ(Int("mi_PushMove"), 6);
    EXPECT_EQ(Last("AI_ACTSetAction"), 277);
    EXPECT_TRUE(Played(StopSound));
    EXPECT_EQ(Int("mi_PushSoundHandle"), -2);
    // Standing: no rumble.
    const size_t rumbles = Calls("fn_AddVibrationRequest").size();
    Frames(0.1f);
    EXPECT_EQ(Calls("fn_AddVibrationRequest").size(), rumbles);
}

TEST_F(HeroPush, TheHeroLinesUpOnTheHandleLineOrLetsGoWithoutOne)
{
    Place(m_Hero, {0.3f, -0.2f, 1.0f});
    Int("mi_BehaviourClass") = 25;
    // The line's middle is (0, 1). He is placed 0.6 from it along the direction (0, -1), at y =
    // 0.4, and keeps his own height of 1.0 and not the line's 0.8.
    heroObjects::g.LineA = {-0.5f, 1.0f, 0.8f};
    heroObjects::g.LineB = {0.5f, 1.0f, 0.8f};
    heroObjects::g.LineDirection = {0, -1, 0};
    Run(m_Hero, Hero_C_Key_Varek_PushPullAlign);
    EXPECT_VEC_NEAR(Pos(m_Hero), (MATH_tdst_Vector{0, 0.4f, 1.0f}), 1e-5f);
    EXPECT_EQ(Father(m_Box), m_Hero);
    // In another behaviour it only ends the frame.
    Int("mi_BehaviourClass") = 3;
    // Two equal ends make a line of no length, which stands for no handle line in front.
    heroObjects::g.LineB = heroObjects::g.LineA;
    Run(m_Hero, Hero_C_Key_Varek_PushPullAlign);
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject").Get(), m_Box);
    // Pushing with no line in front: he lets go and the log says why.
    Int("mi_BehaviourClass") = 25;
    Run(m_Hero, Hero_C_Key_Varek_PushPullAlign);
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject").Get(), nullptr);
    EXPECT_FALSE(m_Bench->Log.empty());
}

TEST_F(HeroPush, ADrinkEndsWhenLifeIsFullOrTheButtonIsLetGo)
{
    fix::ScriptBench::SetTrack(m_Hero, 2, Hero_C_Key_Varek_Drink);
    At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject") = nullptr;
    Int("mi_InteractionKind") = 1;
    Int("mi_DrinkLoopAction") = 379;
    Int("mi_DrinkEndAction") = 380;
    Int("mi_MaxLifePoints") = 100;
    // The animation counts as finished in every pass, so each case reaches the point where a drink
    // is added and the next action chosen.
    heroObjects::g.AnimationDone = true;
    heroObjects::g.ItemFlags = 1;
    struct Case
    {
        int32_t Life;
        bool Held;
        int32_t Action, LifeAfter;
    } cases[] = {{80, true, 380, 100}, {10, true, 379, 40}, {10, false, 380, 40}};
    // A drink adds 30 life up to the maximum: 80 becomes 100 and ends with 380, while 10 becomes
    // 40 and goes on with 379. With the button let go the 30 still count, but the drink ends.
    for (const Case& c : cases)
    {
        // Emptied for each case, so the one notice expected belongs to the drink that ended in
        // this pass.
        AI_MSGClearBox(m_Camera);
        Int("mi_LifePoints") = c.Life;
        heroObjects::g.Held = c.Held;
        Frames(1.0f / 60.0f);
        EXPECT_EQ(Last("AI_ACTSetAction"), c.Action) << "life " << c.Life;
        EXPECT_EQ(Int("mi_LifePoints"), c.LifeAfter);
        const std::vector<AI_tdst_Message> notices = fix::ScriptBench::Messages(m_Camera);
        EXPECT_EQ(notices.size(), c.Action == 380 ? 1u : 0u);
        if (!notices.empty())
        {
            EXPECT_EQ(notices[0].i_Id, 207);
        }
    }
}

TEST_F(HeroPush, AnUpgradeRaisesMaximumLifeByFifteenUpToTwoHundredFifty)
{
    OBJ_tdst_GameObject* interface = m_Bench->Object(GameFlow_C_InterfaceManagerKey, Plain_Vars);
    fix::ScriptBench::SetTrack(m_Hero, 2, Hero_C_Key_Varek_LifeUpgrade);
    // 100 gains the full 15, 240 stops at 250 instead of 255, and 250 stays.
    const std::pair<int32_t, int32_t> cases[] = {{100, 115}, {240, 250}, {250, 250}};
    for (const auto& [before, after] : cases)
    {
        m_Bench->Calls.clear();
        Int("mi_State") = 2401;
        Int("mi_MaxLifePoints") = before;
        Int("mi_LifePoints") = 20;
        Int("mi_PlayerControl") = 0;
        // The stages are timed from this stamp, so it is renewed with the state for each case.
        Float("mf_LifeUpgradeStart") = g_PCClock.m_f_TotalSeconds;
        Frames(1.1f);
        EXPECT_EQ(Int("mi_State"), 2402);
        // The first stage fills life up to the old maximum; the raise comes with the second.
        EXPECT_EQ(Int("mi_LifePoints"), before);
        EXPECT_EQ(Calls("fn_SyncHeroGauges").size(), 1u);
        EXPECT_EQ(Calls("fn_StartTimedDisplay")[0].Object, interface);
        Frames(2.1f);
        EXPECT_EQ(Int("mi_State"), 2403);
        EXPECT_EQ(Int("mi_MaxLifePoints"), after);
        EXPECT_EQ(Int("mi_LifePoints"), after);
        EXPECT_TRUE(Calls("fn_TransitionToMovement").empty());
        // About 4.8 s after the start the last stage is over; only now does he get control back
        // and return to movement.
        Frames(1.6f);
        EXPECT_EQ(Last("fn_SetRewindBlockTime"), 0.5f);
        EXPECT_EQ(Int("mi_PlayerControl"), 1);
        EXPECT_FALSE(Calls("fn_TransitionToMovement").empty());
    }
}
} // namespace
