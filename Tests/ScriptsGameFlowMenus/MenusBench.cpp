// The menu bench and its doubles.
#include "MenusBench.h"

#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIhook.h"
#include "AIinterp.h"
#include "AIobject.h"
#include "CVCRManager.h"
#include "FlowModelsKeys.h"
#include "GameFlowKeys.h"
#include "HeroVars.h"
#include "INOjoy.h"
#include "MenusKeys.h"
#include "MNUmenus.h"
#include "PCClock.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SOUNDbinding.h"
#include "base/Clock.h"

#include <algorithm>
#include <cmath>

namespace menus
{
// The one state behind the doubles below. Tests write it to choose what a query answers, and a
// double with an effect mostly reports its call through AI_ReportBuiltin, for the test to look up
// after the frame. SetUp assigns a new Doubles, so a value set by one test does not reach the
// next.
Doubles g;
}

using menus::g;

// Sound groups: volumes kept per group in dB, pauses and stops recorded.
float AI_SNDGetGroupVolume(int32_t group)
{
    // Groups 0 to 2 are kept. Another index, such as -1 or 3, reads as 0 dB instead of reaching
    // outside the array.
    return group >= 0 && group < 3 ? g.GroupDb[group] : 0.0f;
}

void AI_SNDSetGroupVolume(int32_t group, float volume)
{
    // Reported ahead of the range check, so a call with an unknown group is still on record
    // although it changes no volume.
    AI_ReportBuiltin("AI_SNDSetGroupVolume", nullptr, {double(group), volume});
    if (group >= 0 && group < 3)
        g.GroupDb[group] = volume;
}

void SOUND_PauseGroup(SoundGroup group)
{
    AI_ReportBuiltin("SOUND_PauseGroup", nullptr, {double(group)});
}

void SOUND_ResumeGroup(SoundGroup group)
{
    AI_ReportBuiltin("SOUND_ResumeGroup", nullptr, {double(group)});
}

void SOUND_StopGroup(SoundGroup group)
{
    AI_ReportBuiltin("SOUND_StopGroup", nullptr, {double(group)});
}

// Tracked plays: ids the tests can hold playing.
SoundPlayId AI_SNDPlayAndTrack(OBJ_tdst_GameObject* object, SoundGroup group, SoundEventEditorId event)
{
    AI_ReportBuiltin("AI_SNDPlayAndTrack", object, {double(group), double(event)});
    // The first play of a test gets 100, the next 101. The id does not enter Playing by itself, so
    // SOUND_IsPlaying answers false until the test lists it.
    return g.NextPlay++;
}

bool SOUND_IsPlaying(int32_t play)
{
    return std::find(g.Playing.begin(), g.Playing.end(), play) != g.Playing.end();
}

// The script clock's pause and the world's objects: recorded only, so the
// bench keeps running the menu's tracks.
int32_t AI_TIMEPause()
{
    AI_ReportBuiltin("AI_TIMEPause", nullptr, {});
    return 0;
}

int32_t AI_TIMEResume()
{
    AI_ReportBuiltin("AI_TIMEResume", nullptr, {});
    return 0;
}

void AI_WORDisableObjects(int32_t world, int32_t mask)
{
    AI_ReportBuiltin("AI_WORDisableObjects", nullptr, {double(world), double(mask)});
}

void AI_WOREnableObjects(int32_t world, int32_t mask)
{
    AI_ReportBuiltin("AI_WOREnableObjects", nullptr, {double(world), double(mask)});
}

// The rewind recorder.
int32_t AI_VCRIsRecording()
{
    return g.Recording ? 1 : 0;
}

int32_t AI_VCRIsRewinding()
{
    return g.Rewinding ? 1 : 0;
}

void AI_VCRPause()
{
    AI_ReportBuiltin("AI_VCRPause", nullptr, {});
}

void AI_VCRResume()
{
    AI_ReportBuiltin("AI_VCRResume", nullptr, {});
}

float AI_WORGetLetterbox()
{
    return g.Letterbox;
}

// Saves.
void AI_SAVSaveGame(int32_t slot, int32_t levelCode, int32_t value)
{
    AI_ReportBuiltin("AI_SAVSaveGame", nullptr, {double(slot), double(levelCode), double(value)});
}

void AI_SAVStoreUniverseVars()
{
    AI_ReportBuiltin("AI_SAVStoreUniverseVars", nullptr, {});
}

void AI_SAVSetSavePoint(int32_t levelCode)
{
    AI_ReportBuiltin("AI_SAVSetSavePoint", nullptr, {double(levelCode)});
}

int32_t AI_SAVGetStatus(int32_t slot)
{
    // Six slots, 0 to 5; any other slot reads as status 0.
    return slot >= 0 && slot < 6 ? g.SaveStatus[slot] : 0;
}

int32_t AI_SAVGetSaveCount()
{
    return g.SaveCount;
}

int32_t AI_SAVNotifySaveResult(int32_t success)
{
    AI_ReportBuiltin("AI_SAVNotifySaveResult", nullptr, {double(success)});
    // The answer is the test's choice and does not follow from success.
    return g.SaveResultAnswer;
}

int32_t AI_VIDPlayMovie(int32_t kind, int32_t number, int32_t skippable, int32_t loading)
{
    AI_ReportBuiltin("AI_VIDPlayMovie", nullptr, {double(kind), double(number), double(skippable), double(loading)});
    return 1;
}

// The front end: box answers by script, the profile's settings word.
int32_t AI_GUIGetPCMenuAnswer(int32_t box)
{
    AI_ReportBuiltin("AI_GUIGetPCMenuAnswer", nullptr, {double(box)});
    // One answer is used up by each poll: with {0, 2} queued, three polls return 0, 2 and 0. A
    // queued 0 therefore looks to the caller just like an empty queue, and serves to delay a later
    // answer.
    if (g.Answers.empty())
        return 0;
    const int32_t a = g.Answers.front();
    g.Answers.pop_front();
    return a;
}

int32_t AI_GUIGetGameSettings()
{
    return g.ProfileWord;
}

// Text language and text variables.
int32_t TEXT_GetLanguage()
{
    return g.Language;
}

int32_t TEXT_GetLanguageCount()
{
    return g.LanguageCount;
}

void TEXT_SetLanguage(int32_t language)
{
    AI_ReportBuiltin("TEXT_SetLanguage", nullptr, {double(language)});
    // Kept as well as reported, so that a later TEXT_GetLanguage returns the new choice.
    g.Language = language;
}

void TXO_SetTextVariable(uint32_t n, const char* text)
{
    // Grows to reach index n: setting variable 3 first makes four entries, of which 0 to 2 are
    // empty strings. The text is copied into the string, so the caller's buffer may change
    // afterwards.
    if (g.TextVariables.size() <= n)
        g.TextVariables.resize(n + 1);
    g.TextVariables[n] = text;
}

int32_t AI_INOGetOption()
{
    return g.InputOption;
}

void AI_INOSetOption(int32_t value)
{
    g.InputOption = value;
}

float AI_MATHRandomFloat(float, float)
{
    // The range is ignored, so a test must pick a number that fits the range its caller asks for.
    return g.Random;
}

// The universe's re-initialisation brings the game state back to zeros.
void AI_ReinitUniverseInstance()
{
    AI_ReportBuiltin("AI_ReinitUniverseInstance", nullptr, {});
    // Clears the buffer from its start to the end of the last GameState variable. When no object
    // has the key, the call is only recorded.
    if (OBJ_tdst_GameObject* state = SCR_pst_ObjectOfKey(GameFlow_C_GameStateKey))
        std::fill_n(fix::ScriptBench::Vars(state), SCR_ul_VarsEnd(GameState_Vars), char{0});
}

void AI_FactoryClearAll()
{
    AI_ReportBuiltin("AI_FactoryClearAll", nullptr, {});
}

namespace menus
{
void MenusTest::SetUp()
{
    LoaderTest::SetUp();
    g = Doubles();
    JoyActionMask = JoyLastActionMask = 0;
    JoyEnableMask = ~0u;
    g_PCClock = PCClock();
    // Both totals name the same moment, 10 s. Step advances the microseconds and derives the
    // seconds from them, so they have to agree from the start.
    g_PCClock.m_f_TotalSeconds = 10.0f;
    g_PCClock.m_ll_TotalMicroseconds = 10000000;
    const SCR_tdst_KeyList lists[] = {GameFlow_KeyList(), Menus_KeyList(), FlowModels_KeyList()};
    // Installed before anything runs, since Run finds its routines among the installed scripts.
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 3));
    // M() dereferences the manager without a check, so it has to exist before a test starts.
    ASSERT_NE(CGUIManager::Create(), nullptr);
    m_Bench.emplace();
    AI_gul_WorldLoadCounter++;
    m_State = m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
    m_Global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
    m_Hero = m_Bench->Object(Hero_C_Object, Hero_Vars);
    m_Menu = m_Bench->Object(GameFlow_C_InGameMenuKey, Menus_Vars);
    m_Bench->Plain(GameFlow_C_InterfaceManagerKey);
}

void MenusTest::TearDown()
{
    // The main actors are cleared while the bench still exists, so neither slot goes on naming one
    // of its objects.
    AI_AIClearMainActor(0);
    AI_AIClearMainActor(1);
    m_Bench.reset();
    CGUIManager::Destroy();
    AI_b_InstallCompiledScripts(nullptr, 0);
    JoyActionMask = JoyLastActionMask = 0;
    g_PCClock = PCClock();
    LoaderTest::TearDown();
}

void MenusTest::Step(float seconds)
{
    g_PCClock.m_f_FrameSeconds = seconds;
    // Time adds up in whole microseconds, which keeps float rounding from building up over many
    // frames: the default 0.05 s adds 50000, taking 10.0 s to 10.05 s.
    g_PCClock.m_ll_FrameMicroseconds = std::llround(seconds * 1e6);
    g_PCClock.m_ll_TotalMicroseconds += g_PCClock.m_ll_FrameMicroseconds;
    g_PCClock.m_f_TotalSeconds = static_cast<float>(static_cast<double>(g_PCClock.m_ll_TotalMicroseconds) / 1e6);
    m_Bench->Frame(seconds);
    // The interface runs after the scripts, on its own clock.
    M().m_o_TransitionClock.m_ull_AccumulatedTicks +=
        static_cast<uint64_t>(seconds * static_cast<double>(nok::Clock::GetInstance()->m_ull_TicksPerSecond));
    M().Update();
    // This frame's actions become the last frame's and the pad is let go. To hold a button over
    // several frames, call Press before every Step.
    JoyLastActionMask = JoyActionMask;
    JoyActionMask = 0;
}

int32_t MenusTest::Run(OBJ_tdst_GameObject* object, uint32_t key)
{
    SCR_tdst_ProcGuard guard(object);
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(key);
    // Run outside any track: no track's resume point to read or write.
    Ptr32<AI_tdst_Node>* const slot = AI_gp_CurrentTrackNode;
    const int32_t track = AI_gi_CurrentTrack;
    AI_gp_CurrentTrackNode = nullptr;
    AI_gi_CurrentTrack = -1;
    // A key without an installed routine gives -1 instead of a call through a null pointer.
    const int32_t code = routine ? routine() : -1;
    AI_gp_CurrentTrackNode = slot;
    AI_gi_CurrentTrack = track;
    return code;
}

void MenusTest::BuildMenu()
{
    Run(m_Menu, Menus_C_Key_Menus_Build);
    Run(m_Menu, Menus_C_Key_Menus_Start);
}

void MenusTest::Press(uint32_t mask)
{
    // Replaces the mask, so buttons pressed together must be joined in one call.
    JoyActionMask = mask;
}

void MenusTest::Command(int32_t id, int32_t param)
{
    AI_tdst_Message m{};
    m.i_Type = Menus_C_MsgCommand;
    m.i_Id = id;
    m.i_Param = param;
    AI_MSGSend(m_Menu, &m);
}

void MenusTest::Fire(int32_t page, int32_t item, uint32_t actions)
{
    // With the last mask at zero, the given actions are new in this frame.
    JoyLastActionMask = 0;
    JoyActionMask = actions;
    for (int32_t i = 0; CGUIInput* input = M().GetInput(i); i++)
        input->Test();
    // Runs between the two passes, while the inputs still hold the result of testing the pressed
    // actions. The second pass tests them with nothing pressed, so the press does not linger into
    // the next Step. The page and the item must exist.
    M().GetItem(item)->RunActions(M().GetPage(page));
    JoyActionMask = 0;
    for (int32_t i = 0; CGUIInput* input = M().GetInput(i); i++)
        input->Test();
}

AI_tdst_Function* MenusTest::Track(int32_t track) const
{
    return fix::ScriptBench::Instance(m_Menu)->apst_Tracks[track];
}

std::vector<fix::BuiltinCall> MenusTest::Calls(const std::string& name) const
{
    std::vector<fix::BuiltinCall> out;
    for (const fix::BuiltinCall& c : m_Bench->Calls)
        if (c.Name == name)
            out.push_back(c);
    return out;
}

bool MenusTest::Logged(const std::string& line) const
{
    // Matches the whole line, not a part of it.
    return std::find(m_Bench->Log.begin(), m_Bench->Log.end(), line) != m_Bench->Log.end();
}

std::vector<uint32_t> MenusTest::Sounds() const
{
    std::vector<uint32_t> out;
    for (const fix::SoundEvent& s : m_Bench->SoundsStarted())
        out.push_back(s.Event);
    return out;
}
} // namespace menus
