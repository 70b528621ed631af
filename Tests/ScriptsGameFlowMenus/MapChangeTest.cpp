// The map change (the black fade and the Global's map-change state) and the
// title menu's new-game set-up.
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AItime.h"
#include "GFX.h"
#include "GameFlowKeys.h"
#include "MenusBench.h"
#include "MenusKeys.h"
#include "MenusProcs.h"
#include "TitleMenuVars.h"

namespace menus
{
namespace
{
using MapChange = MenusTest;

// fn_ChangeMap does no map loading that this test waits for. It leaves its results in four places,
// each checked in turn: the state variables, the menu's message box, the fade object and the
// Global's track 2.
TEST_F(MapChange, ChangeMapFadesToBlackAndHandsOverToTheGlobal)
{
    constexpr int32_t Map = 0x2200b526;
    fn_ChangeMap(m_Global, Map, -1);
    EXPECT_EQ(State("mi_CheckpointMap"), Map);
    EXPECT_EQ(State("mi_StartCheckpoint"), -1);
    // The call is made on m_Global, but the message is read from the menu's box: the menu learns
    // of the map change by message and reacts when its own procedure next runs.
    const std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(m_Menu);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Type, Menus_C_MsgReducedState);
    EXPECT_EQ(Calls("AI_WORDisableObjects").size(), 1u);
    // The count is asserted, not just expected, because the next line indexes the first call.
    ASSERT_EQ(Calls("AI_GFXCreateWithId").size(), 1u);
    // The second argument, 13, is the id under which the reads below find the fade object.
    EXPECT_EQ(Calls("AI_GFXCreateWithId")[0].Args, (std::vector<double>{25, 13}));
    // The colour is compared as a signed 32-bit value, so the unsigned constant for opaque black
    // has to be cast.
    EXPECT_EQ(GFX_GetIntParam(AI_GFXListOf(13), 13, 25100), static_cast<int32_t>(0xff000000u));
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(m_Global, 13, 25000), 0.5f);
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(m_Global, 13, 25002), 0.0f);
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(m_Global, 13, 25001), 1000000.0f);
    // No frame is stepped between the call and this read, so the stored start must equal the
    // current time exactly.
    const float start = *SCR_pVar<float>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, "mf_TransitionStart"));
    EXPECT_FLOAT_EQ(start, AI_TIMEGetTime());
    EXPECT_EQ(fix::ScriptBench::Instance(m_Global)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(GameFlow_C_Key_Global_Transition));
}

TEST_F(MapChange, RestartAndDefaultEntry)
{
    // Two values that fn_ChangeMap would not produce by default, so a restart that reset either of
    // them would show.
    State("mi_CheckpointMap") = 0x1234;
    State("mi_StartCheckpoint") = 7;
    fn_RestartCurrentMap(m_Global);
    EXPECT_EQ(State("mi_CheckpointMap"), 0x1234);
    EXPECT_EQ(State("mi_StartCheckpoint"), 7);
    // The default entry is start checkpoint -1, the same value the test above passes to
    // fn_ChangeMap by hand. It replaces the 7 left by the restart.
    fn_ChangeMapDefaultEntry(m_Global, GameFlow_C_TitleMap);
    EXPECT_EQ(State("mi_CheckpointMap"), GameFlow_C_TitleMap);
    EXPECT_EQ(State("mi_StartCheckpoint"), -1);
}

TEST_F(MapChange, NewGameKeepsTheListedStateAndFillsTheLevelTable)
{
    // The object is made with TitleMenu_Vars, the same table later used to look up its variables
    // by name.
    OBJ_tdst_GameObject* title = m_Bench->Object(0x0b00a8ff, TitleMenu_Vars);
    const char* kept[] = {"mi_StateFlagWord", "mi_CurrentMap",           "mi_RequestedMap",   "mi_StartCheckpoint",
                          "mi_CheckpointMap", "mi_StateWord304",         "mi_ZoneManagerCallable",
                          "mi_SectorManagerPresent", "mi_IOManagerPresent", "mi_ActorRegistryPrepared",
                          "mi_VcrManagerPresent", "mi_StateWord12",     "mi_OpeningFlags",   "mi_DebugAllowed",
                          "mi_ShowInterface", "mi_DisplayOption",        "mi_QuitFlag"};
    // Consecutive values give each listed variable its own number, from 100 for mi_StateFlagWord
    // to 116 for mi_QuitFlag, so two variables swapped during the set-up would be noticed.
    int32_t value = 100;
    for (const char* name : kept)
        State(name) = value++;
    // Not in the kept list, so the set-up has to bring this 5 back to 0.
    State("mi_AreaNumber") = 5;
    State("mi_TutorialsOn") = 1;
    EXPECT_EQ(Run(title, Menus_C_Key_TitleMenu_NewGame), 1000);
    // The count restarts at 100 and the list is walked in the same order, which pairs each name
    // with the value it was given above.
    value = 100;
    for (const char* name : kept)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(State(name), value++);
    }
    EXPECT_EQ(State("mi_AreaNumber"), 0);
    // The options went through the word: tutorials still on.
    EXPECT_EQ(State("mi_TutorialsOn"), 1);
    EXPECT_EQ(Calls("AI_ReinitUniverseInstance").size(), 1u);
    EXPECT_EQ(Calls("AI_FactoryClearAll").size(), 1u);

    char* t = fix::ScriptBench::Vars(title);
    // Both helpers read one element of an array variable: the name gives the variable and i the
    // element. World and start at the same index belong to one level.
    auto world = [&](uint32_t i) { return *SCR_pVar<int32_t>(t, SCR_Var(TitleMenu_Vars, "mk_LevelWorlds"), i); };
    auto start = [&](uint32_t i) { return *SCR_pVar<int32_t>(t, SCR_Var(TitleMenu_Vars, "mk_LevelStarts"), i); };
    EXPECT_EQ(world(0), 0x2200b526);
    EXPECT_EQ(start(0), 0x2200b794);
    // Entry 125 is filled as well, with -1 as its start, the value a default entry uses.
    EXPECT_EQ(world(125), 0x0b00a848);
    EXPECT_EQ(start(125), -1);
    EXPECT_NE(SCR_pVar<Ptr32<const char>>(t, SCR_Var(TitleMenu_Vars, "mp_LevelNames"), 125)->Get(), nullptr);
}
} // namespace
} // namespace menus
