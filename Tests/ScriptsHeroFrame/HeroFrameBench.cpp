// The hero frame bench and its stand-ins. The stand-ins replace, in this
// test program, pieces that need a recorder history, an animation record,
// a camera or a built model; each answers as the real piece does on the
// bench until a test asks otherwise.
#include "HeroFrameBench.h"

#include "AIcompiled.h"
#include "AIhook.h"
#include "AIfunctions_ai.h"
#include "AIobject.h"
#include "AItime.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "InterfaceVars.h"
#include "HeroKeys.h"
#include "INOjoy.h"
#include "PCClock.h"

#include <cmath>

namespace herobench
{
// Runs hero scripts frame by frame with controlled input and records what they ask for. The
// replaced functions take their answers from g_Doubles and log calls there, so a test sets answers
// before Step() and reads the logs after it. SetUp() builds the bench and level objects on a fixed
// clock, and MakeHero() has to follow before a frame can run his routine. Since g_Doubles, the
// clock and the pad masks are global, they are set again for each test.
Doubles g_Doubles;
} // namespace herobench

using herobench::g_Doubles;

// The recorder's history as full as a test says.
float AI_VCRGetFillRatio()
{
    return g_Doubles.FillRatio;
}

void INO_JoyGetStick(int32_t pad, int32_t stick, MATH_tdst_Vector* out)
{
    *out = pad == 0 && stick == 0 ? g_Doubles.Stick : MATH_tdst_Vector{0, 0, 0};
}

float fn_fGetStickAngleToHero(OBJ_tdst_GameObject*, int32_t index)
{
    return g_Doubles.StickAngle[index ? 1 : 0];
}

int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject*)
{
    return g_Doubles.AnimationDone ? 1 : 0;
}

void AI_ACTSetActionEx(OBJ_tdst_GameObject*, int32_t action, uint16_t transition, uint8_t flags, uint8_t blend)
{
    g_Doubles.ActionsEx.push_back({action, transition, flags, blend});
}

// The interface's gauges: the tests read which update the hero asked for.
void fn_UpdateHudGauges(OBJ_tdst_GameObject* manager, int32_t kind)
{
    AI_ReportBuiltin("fn_UpdateHudGauges", manager, {double(kind)});
}

// The call is logged even when RewindStarts is 0, so a test can tell a refused rewind from one
// never asked for.
int32_t fn_StartRewind(OBJ_tdst_GameObject*, float seconds, int32_t, int32_t)
{
    g_Doubles.RewindCalls.push_back(seconds);
    return g_Doubles.RewindStarts;
}

// The message is stored by value in the list shared by all three processors, which lets a test
// compare the order across message types.
void ProcessHurtMessages(OBJ_tdst_GameObject*, int32_t* handled, AI_tdst_Message* message)
{
    g_Doubles.Processed.push_back(*message);
    *handled = g_Doubles.HurtTaken;
}

void ProcessEventMessages(OBJ_tdst_GameObject*, int32_t* handled, AI_tdst_Message* message)
{
    g_Doubles.Processed.push_back(*message);
    *handled = 1;
}

void fn_bProcessSequenceMessages(OBJ_tdst_GameObject*, int32_t* handled, AI_tdst_Message* message)
{
    g_Doubles.Processed.push_back(*message);
    *handled = 1;
}

namespace herobench
{
void HeroFrame::SetUp()
{
    LoaderTest::SetUp();
    const SCR_tdst_KeyList lists[] = {Hero_KeyList()};
    // A failure here leaves SetUp() with m_Bench still empty; TearDown() copes, as resetting an
    // empty optional does nothing.
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
    g_Doubles.Reset();
    m_Bench.emplace();
    AI_gul_WorldLoadCounter++;
    JoyActionMask = JoyLastActionMask = 0;
    JoyEnableMask = 0xFFFFFFFF;
    g_PCClock.m_f_TotalSeconds = 100.0f;
    // Must agree with the seconds above: 100 s is 100000000 microseconds.
    g_PCClock.m_ll_TotalMicroseconds = 100000000;
    g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
    AI_TIMESetGlobalFactor(1.0f);
    m_State = m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
    m_Global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
    m_Interface = m_Bench->Object(GameFlow_C_InterfaceManagerKey, Interface_Vars);
    m_Vcr = m_Bench->Object(GameFlow_C_VcrManagerKey, VcrManager_Vars);
    for (uint32_t key : {uint32_t(Combat_C_ManagerKey), uint32_t(GameFlow_C_InGameMenuKey)})
        m_Bench->Plain(key);
}

void HeroFrame::TearDown()
{
    // A test may end in slow motion, and the factor would otherwise carry over into the next one.
    AI_TIMESetGlobalFactor(1.0f);
    JoyActionMask = JoyLastActionMask = 0;
    g_Doubles.Reset();
    m_Bench.reset();
    AI_b_InstallCompiledScripts(nullptr, 0);
    LoaderTest::TearDown();
}

OBJ_tdst_GameObject* HeroFrame::MakeHero(uint32_t track0)
{
    if (!track0)
        return m_Bench->Object(Hero_C_Object, Hero_Vars);
    return m_Bench->Object(Hero_C_Object, Hero_Vars, {track0});
}

float HeroFrame::Now() const
{
    return AI_TIMEGetTime();
}

void HeroFrame::Step(float realSeconds, uint32_t actions)
{
    const float frame = realSeconds * AI_TIMEGetGlobalFactor();
    g_PCClock.m_f_FrameSeconds = frame;
    g_PCClock.m_f_TotalSeconds += frame;
    g_PCClock.m_ll_TotalMicroseconds += std::llround(frame * 1e6);
    // The old mask has to be saved before it is overwritten, or no press would look fresh.
    JoyLastActionMask = JoyActionMask;
    JoyActionMask = actions;
    char* global = fix::ScriptBench::Vars(m_Global);
    // Stamps only bits that just went down: with 0x10 held and 0x12 now, only action 1 gets a
    // time. This precedes the frame, so the hero's routine already finds the new stamp.
    for (uint32_t a = 0; a < 16; a++)
        if ((actions & ~JoyLastActionMask) & (1u << a))
            *SCR_pVar<float>(global, SCR_Var(Global_Vars, "mf_PressTimes"), a) = Now();
    m_Bench->Frame(frame);
}

std::vector<fix::BuiltinCall> HeroFrame::Calls(const char* name) const
{
    std::vector<fix::BuiltinCall> out;
    for (const fix::BuiltinCall& c : m_Bench->Calls)
        if (c.Name == name)
            out.push_back(c);
    return out;
}
} // namespace herobench
