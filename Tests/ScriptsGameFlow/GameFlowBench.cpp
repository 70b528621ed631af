// The game-flow bench and its doubles.
#include "GameFlowBench.h"

#include "AIcompiled.h"
#include "AIfactory.h"
#include "AIfunctions_ai.h"
#include "AIhook.h"
#include "AIobject.h"
#include "CVCRManager.h"
#include "GameFlowKeys.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "INOjoy.h"
#include "InterfaceVars.h"
#include "PCClock.h"
#include "SCRguard.h"
#include "SOUNDbinding.h"
#include "WORworldlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace gf
{
// Supplies the game-flow tests with doubles of the engine and hero functions, and with the fixture
// that sets up, steps and inspects the bench. Doubles that answer a question read g, which the
// test fills in; those that act report their name, object and arguments instead. Arguments are
// reported as numbers, so text and objects have to be reduced to something countable. A test
// usually presses actions, calls Step to advance the clock and run a frame, then reads the results
// through Calls and Logged.
Doubles g;
}

// The hero's way back onto the ground: the tests read what the game flow
// asked of him.
void fn_TransitionToMovement(OBJ_tdst_GameObject* hero, int32_t move, int32_t transition, int32_t flags, int32_t blend)
{
    AI_ReportBuiltin("fn_TransitionToMovement", hero, {double(move), double(transition), double(flags), double(blend)});
}

// What a map change hands the hero.
void fn_SetHeroEquipment(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject*, int32_t value)
{
    AI_ReportBuiltin("fn_SetHeroEquipment", hero, {double(value)});
}

// The hero's control and slow motion, as the game flow asks for them.
void fn_SetPlayerControl(OBJ_tdst_GameObject* hero, int32_t control)
{
    AI_ReportBuiltin("fn_SetPlayerControl", hero, {double(control)});
}

void fn_StopSlowMotion(OBJ_tdst_GameObject* hero, int32_t keepSoundLevel)
{
    AI_ReportBuiltin("fn_StopSlowMotion", hero, {double(keepSoundLevel)});
}

// The pad: sticks from the test; a flush clears the action masks as the
// input layer's does.
void INO_JoyGetStick(int32_t pad, int32_t stick, MATH_tdst_Vector* out)
{
    *out = pad == 0 ? gf::g.Sticks[stick & 1] : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

void INO_JoyFlush(int32_t)
{
    // Counted so that a test can see a flush even when no action was held.
    gf::g.Flushes++;
    JoyActionMask = JoyLastActionMask = 0;
}

// The rewind recorder: rewinding while the test says so.
int32_t AI_VCRIsRewinding()
{
    return gf::g.Rewinding ? 1 : 0;
}

void AI_VCRStartRewind()
{
    AI_ReportBuiltin("AI_VCRStartRewind", nullptr, {});
    // Starting turns the rewinding answer on, and no double here turns it off again; the test has
    // to clear g.Rewinding to end it.
    gf::g.Rewinding = true;
}

void AI_VCRAdvanceRewind()
{
    // Reported as AI_VCRStopRewind, so a lookup with Calls must use that name and not the
    // function's.
    AI_ReportBuiltin("AI_VCRStopRewind", nullptr, {});
}

void AI_VCRClearHistory()
{
    // Reported under a name other than the function's, which a lookup has to use.
    AI_ReportBuiltin("AI_VCRClearRecordedTime", nullptr, {});
}

void AI_VCRConsumeTime(float seconds)
{
    AI_ReportBuiltin("AI_VCRConsumeTime", nullptr, {seconds});
}

// Sound groups, movies, world lists and display effects: recorded only.
void SOUND_StopGroup(SoundGroup group)
{
    AI_ReportBuiltin("SOUND_StopGroup", nullptr, {double(group)});
}

void SOUND_PauseAllButGroup(SoundGroup group)
{
    AI_ReportBuiltin("SOUND_PauseAllButGroup", nullptr, {double(group)});
}

int32_t AI_VIDPlayMovieFile(const char* name, int32_t skippable, int32_t loading)
{
    // The arguments hold numbers only, so the file name can't be among them. This one movie gets a
    // report name of its own; any other file is reported under the plain name.
    AI_ReportBuiltin(std::string_view(name) == "e3_end.int" ? "AI_VIDPlayMovieFile e3_end.int" : "AI_VIDPlayMovieFile",
                     nullptr, {double(skippable), double(loading)});
    return 1;
}

int32_t AI_VIDPlayMovie(int32_t kind, int32_t number, int32_t skippable, int32_t loading)
{
    AI_ReportBuiltin("AI_VIDPlayMovie", nullptr, {double(kind), double(number), double(skippable), double(loading)});
    return 1;
}

void AI_VIDStartLoadingMovie()
{
    AI_ReportBuiltin("AI_VIDStartLoadingMovie", nullptr, {});
}

void AI_VIDQueueMovie(int32_t kind, int32_t number)
{
    // Looked up as AI_VIDSetNextMovie.
    AI_ReportBuiltin("AI_VIDSetNextMovie", nullptr, {double(kind), double(number)});
}

int32_t AI_WORLoadWorldList(int32_t key)
{
    // Looked up as AI_WORLoadMap; no list is really loaded, and the answer is always 0.
    AI_ReportBuiltin("AI_WORLoadMap", nullptr, {double(key)});
    return 0;
}

void AI_WORSetDisplayedWorld(int32_t index)
{
    // Looked up as AI_WORActivateWorld.
    AI_ReportBuiltin("AI_WORActivateWorld", nullptr, {double(index)});
}

float AI_WORGetLetterbox()
{
    return gf::g.Letterbox;
}

// Effects are made with the id asked for.
int32_t AI_GFXCreateWithId(OBJ_tdst_GameObject* owner, int32_t type, int32_t id)
{
    AI_ReportBuiltin("AI_GFXCreateWithId", owner, {double(type), double(id)});
    // Handing back the id asked for lets a test match the later parameter calls to this effect.
    return id;
}

void AI_GFXSetFloatParam(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, float value)
{
    AI_ReportBuiltin("AI_GFXSetFloatParam", object, {double(id), double(parameter), value});
}

void AI_GFXSetObjectParam(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, OBJ_tdst_GameObject* value)
{
    // The object itself can't be reported as a number, so only 1 for an object or 0 for null is
    // kept.
    AI_ReportBuiltin("AI_GFXSetObjectParam", object, {double(id), double(parameter), double(value != nullptr)});
}

void AI_GFXSetIntParam(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, int32_t value)
{
    AI_ReportBuiltin("AI_GFXSetIntParam", object, {double(id), double(parameter), double(value)});
}

void AI_GFXSetScreenEffect(OBJ_tdst_GameObject* object, int32_t effect, int32_t on, int32_t parameter, float value)
{
    AI_ReportBuiltin("AI_GFXSetScreenEffect", object, {double(effect), double(on), double(parameter), value});
}

int32_t AI_COLObjectsIntersect(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    // One answer for every pair of objects, whichever two are asked about.
    return gf::g.Intersect ? 1 : 0;
}

int32_t AI_COLBVContainsObject(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    return gf::g.Contains ? 1 : 0;
}

namespace gf
{
void GameFlowTest::SetUp()
{
    LoaderTest::SetUp();
    // Fresh doubles, so that sticks, rewinding and the flush count of an earlier test don't leak
    // into this one.
    g = Doubles();
    JoyActionMask = JoyLastActionMask = 0;
    // Enables every action bit, so no press is masked out by an earlier setting.
    JoyEnableMask = ~0u;
    g_PCClock = PCClock();
    g_PCClock.m_f_TotalSeconds = 10.0f;
    // Must agree with the 10 seconds above: Step adds to the microseconds and works the seconds
    // out from them, so a mismatch would make the clock jump on the first step.
    g_PCClock.m_ll_TotalMicroseconds = 10000000;
    WOR_gi_ResetAllPending = 0;
    const SCR_tdst_KeyList lists[] = {GameFlow_KeyList()};
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
    m_Bench.emplace();
    AI_gul_WorldLoadCounter++;
    m_State = m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
    m_Global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
    m_Vcr = m_Bench->Object(GameFlow_C_VcrManagerKey, VcrManager_Vars);
    m_Hero = m_Bench->Object(Hero_C_Object, Hero_Vars);
    m_Interface = m_Bench->Object(GameFlow_C_InterfaceManagerKey, Interface_Vars);
}

void GameFlowTest::TearDown()
{
    // Both main actors are cleared before the bench goes, so the engine does not keep pointers to
    // objects of a finished test.
    AI_AIClearMainActor(0);
    AI_AIClearMainActor(1);
    m_Bench.reset();
    AI_b_InstallCompiledScripts(nullptr, 0);
    WOR_gi_ResetAllPending = 0;
    JoyActionMask = JoyLastActionMask = 0;
    g_PCClock = PCClock();
    // A static that outlives the fixture; a speed set by one test would otherwise reach the next.
    CVCRManager::m_f_RewindSpeed = 1.0f;
    LoaderTest::TearDown();
}

void GameFlowTest::Step(float seconds)
{
    g_PCClock.m_f_FrameSeconds = seconds;
    // Rounded to whole microseconds: a frame of 1/60 s becomes 16667.
    g_PCClock.m_ll_FrameMicroseconds = std::llround(seconds * 1e6);
    g_PCClock.m_ll_TotalMicroseconds += g_PCClock.m_ll_FrameMicroseconds;
    // Taken from the integer total on every step, so float rounding does not pile up over many
    // frames. One step of 1/60 s from the start gives 10016667 microseconds, about 10.016667 s.
    g_PCClock.m_f_TotalSeconds = static_cast<float>(static_cast<double>(g_PCClock.m_ll_TotalMicroseconds) / 1e6);
    // Runs after the clock has moved, so the scripts see this frame's time. The last-action mask
    // is updated only afterwards, so an action pressed before the step still looks new during it.
    m_Bench->Frame(seconds);
    // The next frame holds the same actions unless the test presses others.
    JoyLastActionMask = JoyActionMask;
}

int32_t GameFlowTest::Run(OBJ_tdst_GameObject* object, uint32_t key)
{
    // Makes the object the one whose state is running for as long as the routine executes.
    SCR_tdst_ProcGuard guard(object);
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(key);
    // Answers -1 without running anything when no compiled routine is found for the key.
    return routine ? routine() : -1;
}

float GameFlowTest::Clock() const
{
    return g_PCClock.m_f_TotalSeconds;
}

void GameFlowTest::Press(uint32_t mask)
{
    // Replaces the whole mask instead of adding to it, so Press(0) releases everything. The mask
    // stays held over later steps until it is pressed anew or flushed.
    JoyActionMask = mask;
}

std::vector<fix::BuiltinCall> GameFlowTest::Calls(const std::string& name) const
{
    // Copies the matching calls in the order they were made; the name must match in full.
    std::vector<fix::BuiltinCall> out;
    for (const fix::BuiltinCall& c : m_Bench->Calls)
        if (c.Name == name)
            out.push_back(c);
    return out;
}

bool GameFlowTest::Logged(const std::string& line) const
{
    // Needs the complete line, not just its beginning.
    return std::find(m_Bench->Log.begin(), m_Bench->Log.end(), line) != m_Bench->Log.end();
}
} // namespace gf
