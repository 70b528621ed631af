// The level's tool models: the voice-list holder, the idle voice reminder,
// the companion placement tool, the cloth rustle, the layer fade and the
// object launcher's messages.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AreaEventScripts.h"
#include "AreasBench.h"
#include "CompanionSettings.h"
#include "LauncherVars.h"
#include "LevelToolVars.h"
#include "OBJstruct.h"
#include "ObjectsKeys.h"

#include <gtest/gtest.h>

using areas::g;

namespace
{
// Tests the tools one by one, mostly through frames and messages instead of direct calls to their
// parts. Each test or derived fixture writes an object's variables first, then runs its init
// procedure, and only then advances time or sends input. What the tools do is read from the
// recorded calls, the started sounds and the object's own variables. Answers about touch, buttons
// and playing sounds come from g, while the clock is set through At or the frame length.
class LevelTools : public areas::AreaTest
{
protected:
    template <uint32_t N> static int32_t& Var(OBJ_tdst_GameObject* o, const SCR_tdst_Var (&vars)[N], const char* name,
                                              uint32_t i = 0)
    {
        // The index picks an element of an array variable; for a single variable it stays 0.
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(o), SCR_Var(vars, name), i);
    }
    std::vector<double> ListEntries() const
    {
        std::vector<double> out;
        for (const fix::BuiltinCall& c : m_Bench->CallsOf("voice list entry"))
            out.push_back(c.Args[1]);
        // Argument 1 of a recorded entry is the sound event, argument 0 its place in the list, so
        // the result can be indexed by line number.
        return out;
    }
};
} // namespace

TEST_F(LevelTools, TheHolderRegistersItsLinesUpToTheLastAndACompanionListOnlyBelow1000)
{
    // The variable starts at 77, a value neither key uses, so a list that was not handed to the
    // companion is recognised by the 77 still being there.
    constexpr SCR_tdst_Var CompanionVars[] = {{"mi_VoiceList", LEV_C_CompanionVoiceListOffset, SCR_C_Int, 1, 0, 77}};
    OBJ_tdst_GameObject* companion = m_Bench->Object(0x0e02b300, CompanionVars);
    // The base fixture's companion is a plain object without this variable, so one that has it
    // takes her place.
    AI_AISetMainActor(companion, 1);
    // 1000 is the first key that does not reach the companion, 5 is one that does. Both are still
    // registered as voice lists.
    for (int32_t key : {1000, 5})
    {
        m_Bench->Calls.clear();
        OBJ_tdst_GameObject* h = m_Bench->Object(0x0e02b310 + static_cast<uint32_t>(key), VoiceListHolder_Vars);
        Var(h, VoiceListHolder_Vars, "mi_VoiceListKey") = key;
        // Ten of the entries are filled, with a zero at 4. The count must follow the last entry in
        // use, index 9, and give 10, and not stop at the gap.
        for (uint32_t i = 0; i < 10; i++)
            Var(h, VoiceListHolder_Vars, "mk_VoiceEvents", i) = i == 4 ? 0 : static_cast<int32_t>(0xf0000100 + i);
        Run(h, Level_C_Key_VoiceListHolder_Register);
        EXPECT_EQ(Var(companion, CompanionVars, "mi_VoiceList"), key == 5 ? 5 : 77) << "key " << key;
        const auto added = m_Bench->CallsOf("AI_SNDAddVoiceList");
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].Args, (std::vector<double>{double(key), 10.0}));
        // The zero entry keeps line 4 as a hole: no sound event is registered there.
        EXPECT_EQ(ListEntries()[4], 0.0);
        EXPECT_EQ(ListEntries()[9], double(0xf0000109));
        // Removal has to name the same list key that was registered, or the list would stay
        // behind.
        Run(h, Level_C_Key_VoiceListHolder_Remove);
        EXPECT_EQ(m_Bench->CallsOf("AI_SNDRemoveVoiceList")[0].Args[0], double(key));
    }
    OBJ_tdst_GameObject* empty = m_Bench->Object(0x0e02b320, VoiceListHolder_Vars);
    m_Bench->Calls.clear();
    Run(empty, Level_C_Key_VoiceListHolder_Register);
    EXPECT_TRUE(m_Bench->CallsOf("AI_SNDAddVoiceList").empty()) << "all 60 zero";
}

namespace
{
class Reminder : public LevelTools
{
protected:
    void SetUp() override
    {
        LevelTools::SetUp();
        constexpr SCR_tdst_Var HeroVars[] = {{"mi_MoveChoice", 908, SCR_C_Int}};
        // The object with the movement choice is separate from m_Hero, the main actor on whom the
        // sounds are expected.
        m_HeroObject = m_Bench->Object(0xcc000431, HeroVars);
        m_Choice = &*SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_HeroObject), HeroVars[0]);
        m_R = m_Bench->Object(0x0e02b330, IdleVoiceReminder_Vars);
        Var(m_R, IdleVoiceReminder_Vars, "mk_RepeatVoice") = 0xf0000201;
        Var(m_R, IdleVoiceReminder_Vars, "mk_StartVoice") = 0xf0000202;
        // Both sound variables are set before the init and the target procedure run, so these find
        // the values in place.
        Run(m_R, Level_C_Key_IdleVoiceReminder_Init);
        Run(m_R, Level_C_Key_IdleVoiceReminder_SetTarget);
    }
    void Frame(float t)
    {
        // The clock is set before the frame, so the frame's procedures already see the new time.
        At(t);
        m_Bench->Frame();
    }
    std::vector<uint32_t> Sounds() const
    {
        std::vector<uint32_t> out;
        // Sounds on other objects or in other groups are left out, so the counts below are about
        // the reminder alone.
        for (const fix::SoundEvent& s : m_Bench->SoundsStarted())
            if (s.Object == m_Hero && s.Group == 1)
                out.push_back(s.Event);
        return out;
    }
    OBJ_tdst_GameObject *m_HeroObject = nullptr, *m_R = nullptr;
    int32_t* m_Choice = nullptr;
};
} // namespace

TEST_F(Reminder, TwoActivationsPlayOneStartLineAndTheFirstRepeatComes5sAfterTheHeroStops)
{
    *m_Choice = 3;
    AI_MSGSendTypeId(m_R, 110, 0);
    // Both messages activate the reminder, and both are waiting when the first frame runs; the
    // start sound must still come once.
    AI_MSGSendTypeId(m_R, 2, 206);
    Frame(0.0f);
    EXPECT_EQ(Sounds(), (std::vector<uint32_t>{0xf0000202}));
    // The choice is still 3 here, so the hero counts as moving and this second does not go toward
    // the 5 s.
    Frame(1.0f);
    *m_Choice = 0;
    Frame(2.0f); // the count starts
    // The count began at 2 s, so 6.9 s is 4.9 s into it and 7.1 s is 5.1 s.
    Frame(6.9f);
    EXPECT_EQ(Sounds().size(), 1u) << "not before 5 s";
    Frame(7.1f);
    EXPECT_EQ(Sounds(), (std::vector<uint32_t>{0xf0000202, 0xf0000201}));
    // Moving restarts the count; deactivation ends the repeats.
    *m_Choice = 1;
    Frame(20.0f);
    *m_Choice = 0;
    // The hero stands still from 21 s on, so the frame at 25 s is 4 s into the new count and must
    // stay silent.
    Frame(21.0f);
    Frame(25.0f);
    EXPECT_EQ(Sounds().size(), 2u);
    AI_MSGSendTypeId(m_R, 2, 207);
    // At 30 s the hero has stood for 9 s and a repeat would be due, had message 207 not ended
    // them.
    Frame(30.0f);
    Frame(40.0f);
    EXPECT_EQ(Sounds().size(), 2u);
}

namespace
{
class PlacementTool : public LevelTools
{
protected:
    void SetUp() override
    {
        LevelTools::SetUp();
        m_Tool = m_Bench->Object(0x0e02b340, CompanionPlacementTool_Vars);
        for (uint32_t k = 0; k < 18; k++)
        {
            m_Spots[k] = m_Bench->Plain(0x0e02b350 + k);
            // Eighteen four-byte references from offset 32 on: spot 8 is at 64 and the last, spot
            // 17, at 100.
            SetObject(m_Tool, 32 + 4 * k, m_Spots[k]);
        }
        for (uint32_t j = 0; j < 4; j++)
        {
            m_Targets[j] = m_Bench->Plain(0x0e02b370 + j);
            // The four targets fill offsets 4 to 16, ahead of the current index at 24.
            SetObject(m_Tool, 4 + 4 * j, m_Targets[j]);
        }
        Var(m_Tool, CompanionPlacementTool_Vars, "mi_Enabled") = 1;
    }
    int32_t& Index() { return Var(m_Tool, CompanionPlacementTool_Vars, "mi_WarpIndex"); }
    void Press(std::initializer_list<int32_t> actions)
    {
        // The buttons are down for a single update and released afterwards, so a later run cannot
        // see them again.
        g.Pressed = actions;
        Run(m_Tool, Level_C_Key_CompanionPlacementTool_Update);
        g.Pressed.clear();
    }
    OBJ_tdst_GameObject* m_Tool = nullptr;
    OBJ_tdst_GameObject* m_Spots[18] = {};
    OBJ_tdst_GameObject* m_Targets[4] = {};
};
} // namespace

TEST_F(PlacementTool, StepsWrapAtBothEndsAndActions0And2OnlySend)
{
    Index() = 4;
    Run(m_Tool, Level_C_Key_CompanionPlacementTool_Init);
    // The spots are used in pairs: index i is placed at spot 2i, so index 4 gives spot 8. The nine
    // indices 0 to 8 cover all eighteen spots.
    EXPECT_EQ(Targets("fn_TeleportToObject"), (std::vector<OBJ_tdst_GameObject*>{m_Spots[8]}));
    Index() = 8;
    // Action 2 steps forward and wraps from 8 to 0; action 3 steps back and wraps from 0 to 8.
    Press({2});
    EXPECT_EQ(Index(), 0);
    Press({3});
    EXPECT_EQ(Index(), 8);
    m_Bench->Calls.clear();
    Press({0, 2});
    EXPECT_EQ(Index(), 8) << "only sent";
    // Sending uses the second spot of the pair, 2i + 1, so index 8 gives 17.
    EXPECT_EQ(Targets("fn_GoToObject"), (std::vector<OBJ_tdst_GameObject*>{m_Spots[17]}));
    m_Bench->Calls.clear();
    Index() = 5;
    Press({0});
    // Indices 3 to 6 have an interaction target, counted from 3: index 5 takes target 5 - 3 = 2.
    EXPECT_EQ(Targets("fn_GoToInteractionObject"), (std::vector<OBJ_tdst_GameObject*>{m_Targets[2]}));
    EXPECT_EQ(CallCount("fn_ResetToDefaultState"), 1u);
}

TEST_F(PlacementTool, DisabledItNeitherHidesTheHeroNorReadsThePad)
{
    Var(m_Tool, CompanionPlacementTool_Vars, "mi_Enabled") = 0;
    Run(m_Tool, Level_C_Key_CompanionPlacementTool_Init);
    m_Bench->Calls.clear();
    Press({2});
    EXPECT_EQ(Index(), 0);
    EXPECT_FALSE(m_Hero->ul_StatusFlags & OBJ_C_StatusFlag_Hidden);
    Var(m_Tool, CompanionPlacementTool_Vars, "mi_Enabled") = 1;
    // An update without a button is enough to hide the hero once the tool is enabled, so the
    // hiding does not depend on input.
    Press({});
    EXPECT_TRUE(m_Hero->ul_StatusFlags & OBJ_C_StatusFlag_Hidden);
    // Without the companion nothing is asked of her.
    AI_AIClearMainActor(1);
    Run(m_Tool, Level_C_Key_CompanionPlacementTool_Init);
    m_Bench->Calls.clear();
    Press({0});
    // Adding the two counts checks both at once, as neither can be negative.
    EXPECT_EQ(CallCount("fn_TeleportToObject") + CallCount("fn_CancelAllInteractions"), 0u);
}

TEST_F(LevelTools, TheClothRustlesOncePerContact)
{
    OBJ_tdst_GameObject* cloth = m_Bench->Object(0x0e02b380, ClothRustle_Vars);
    Var(cloth, ClothRustle_Vars, "mk_RustleSound") = static_cast<int32_t>(0xf0000301);
    *reinterpret_cast<float*>(fix::ScriptBench::Vars(cloth) + 12) = 2.0f;
    OBJ_tdst_GameObject* toucher = m_Bench->Plain(0x0e02b381);
    Run(cloth, Level_C_Key_IO_ClothRustle_Init);
    // The contact and the agitation are set before the frame, since the cloth's procedure asks for
    // them while it runs.
    auto frame = [&](OBJ_tdst_GameObject* contact, float agitation)
    {
        g.ClothContact = contact;
        g.ClothAgitation = agitation;
        m_Bench->Frame();
    };
    frame(toucher, 1.0f); // calm: no sound yet
    // 3.0 is above the threshold of 2.0 written at offset 12, so this frame gives the sound. The
    // calm frame before it did not use up the contact, and the two after it add nothing while the
    // contact lasts.
    frame(toucher, 3.0f);
    frame(toucher, 5.0f);
    frame(toucher, 5.0f);
    EXPECT_EQ(m_Bench->SoundsStarted().size(), 1u);
    // Losing the contact makes the cloth ready for another sound.
    frame(nullptr, 0.0f);
    g.SoundPlaying = true;
    frame(toucher, 5.0f);
    EXPECT_EQ(m_Bench->SoundsStarted().size(), 1u) << "the first sound still plays";
    g.SoundPlaying = false;
    // The contact has held since the frame that was kept silent, and it still gets its sound now.
    // A sound held back by one still playing does not count as given.
    frame(toucher, 5.0f);
    EXPECT_EQ(m_Bench->SoundsStarted().size(), 2u);
    EXPECT_EQ(m_Bench->SoundsStarted()[1].Group, 2);
}

TEST_F(LevelTools, TheLayerFadesFrom245At31ASecondAndStopsBelow40)
{
    OBJ_tdst_GameObject* fade = m_Bench->Object(0x0e02b390, LayerFade_Vars);
    OBJ_tdst_GameObject* target = m_Bench->Plain(0x0e02b391);
    SetObject(fade, 4, target);
    Run(fade, Level_C_Key_IO_LayerFade_Init);
    AI_MSGSendTypeId(fade, 2, 206);
    g_PCClock.m_f_FrameSeconds = 1.0f / 30.0f;
    int frames = 0;
    // The state may still be 0 before the first frame has read the start message, so the loop is
    // made to run at least once.
    while (Var(fade, LayerFade_Vars, "mi_FadeState") != 0 || frames == 0)
    {
        m_Bench->Frame(1.0f / 30.0f);
        // A fade that fails to end stops here after 400 frames, so the test fails on the count
        // instead of hanging.
        if (++frames > 400)
            break;
    }
    // The way from 245 down to 40 is 205; at 31 a second that takes 6.61 s, or 198.4 frames at 30
    // a second, so the 199th step goes below 40. One frame either way is allowed for how the first
    // and last are counted.
    EXPECT_NEAR(frames, 199, 1);
    const float value = *reinterpret_cast<float*>(fix::ScriptBench::Vars(fade));
    EXPECT_LT(value, 40.0f);
    EXPECT_GT(value, 39.0f);
    const auto layer = m_Bench->CallsOf("AI_GROSetLayerValue");
    EXPECT_EQ(layer.front().Args[2], 245.0);
    // 199 steps of 31/30 leave about 39.37, and the layer takes a whole number, so the last value
    // written is 39.
    EXPECT_EQ(layer.back().Args[2], 39.0);
    m_Bench->Frame(1.0f / 30.0f);
    EXPECT_EQ(m_Bench->CallsOf("AI_GROSetLayerValue").size(), layer.size()) << "stopped";
}

TEST_F(LevelTools, TheLauncherStaysOffAfterType104AndItsRemovalRunsOnce)
{
    OBJ_tdst_GameObject* l = m_Bench->Object(0x0e02b3a0, Launcher_Vars);
    const uint32_t messages = Objects_C_Key_ObjectLauncher_Messages;
    Send(l, messages, 111, 0, 0);
    EXPECT_EQ(Var(l, Launcher_Vars, "mi_StopRequest"), 0) << "off: nothing to stop";
    // Type 104 comes while the launcher is off, and the following type 110, which would start it,
    // has no effect.
    Send(l, messages, 104, 0, 0);
    Send(l, messages, 110, 0, 0);
    EXPECT_EQ(Var(l, Launcher_Vars, "mi_Running"), 0);
    // Clearing the flag by hand lets the same type 110 start the launcher, which shows that this
    // flag alone had held it back.
    Var(l, Launcher_Vars, "mi_OffForGood") = 0;
    Send(l, messages, 110, 0, 0);
    EXPECT_EQ(Var(l, Launcher_Vars, "mi_Running"), 1);
    // While running, type 104 leaves a stop request, unlike type 111 above, which found the
    // launcher off and left none.
    Send(l, messages, 104, 0, 0);
    EXPECT_EQ(Var(l, Launcher_Vars, "mi_StopRequest"), 1);
    // The removal's listener goes whatever the removal answers, so that it
    // never runs a second time; a code other than 1000 is handed on.
    for (int32_t code : {1000, 7})
    {
        m_Bench->Calls.clear();
        g.ExecuteCode = code;
        // The message is posted without Send, because the result of Run is wanted in the next
        // check.
        AI_MSGSendTypeId(l, 7, 5);
        // The code 1000 turns into the normal end of the procedure, while 7 comes back unchanged.
        EXPECT_EQ(Run(l, messages), code == 1000 ? int32_t(AI_C_Code_CompiledEnd) : code);
        EXPECT_EQ(CallCount("AI_AIExecute"), 1u);
        EXPECT_EQ(CallCount("AI_AIRemoveListener"), 1u) << "code " << code;
    }
    // The paths' cinematic broadcasts empty the box.
    Var(l, Launcher_Vars, "mi_Running") = 0;
    AI_MSGSendTypeId(l, 110, 0);
    // The start message is queued first, and both wait for the same run. Afterwards the box must
    // be empty, with neither message kept for a later run.
    AI_MSGSendTypeId(l, 7, 2);
    Run(l, messages);
    EXPECT_TRUE(fix::ScriptBench::Messages(l).empty());
}
