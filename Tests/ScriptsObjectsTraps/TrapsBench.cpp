// The traps' bench.
#include "TrapsBench.h"

#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIobject.h"
#include "ObjectsKeys.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "SCRguard.h"

#include <cmath>

namespace trapstest
{
namespace
{
// Builds a small game world for each test and takes it down again. SetUp resets the shared
// globals, installs the key lists, creates the objects and runs the manager's init; Step then
// moves the clock and runs a frame. The grid, world and clock are globals, so both SetUp and
// TearDown reset them to keep tests apart.
constexpr SCR_tdst_Var StateVars[] = {{"mi_IOManagerPresent", 280, SCR_C_Int}};
// The hero's variables the objects read.
constexpr SCR_tdst_Var HeroVars[] = {{"mi_MoveMode", 908, SCR_C_Int}, {"mi_BehaviourClass", 1208, SCR_C_Int}};
}

void TrapsTest::SetUp()
{
    LoaderTest::SetUp();
    g_Grid = Grid();
    g_World = World();
    g_PCClock = PCClock();
    // Seconds and microseconds state the same 10 s; they must agree, because Step derives the
    // seconds from the microseconds.
    g_PCClock.m_f_TotalSeconds = 10.0f;
    g_PCClock.m_ll_TotalMicroseconds = 10000000;
    const SCR_tdst_KeyList lists[] = {Objects_KeyList()};
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
    m_Bench.emplace();
    AI_gul_WorldLoadCounter++;
    m_State = m_Bench->Object(GameStateKey, StateVars);
    m_Manager = m_Bench->Object(IO_C_ManagerKey, IOManager_Vars);
    m_Hero = m_Bench->Object(HeroKey, HeroVars);
    m_Pulse = m_Bench->Plain(PulseKey);
    Run(m_Manager, Objects_C_Key_IO_Manager_Init);
    // Keeps the hero far from the origin until a test places him.
    Place(m_Hero, 100.0f, 100.0f, 0.0f);
}

void TrapsTest::TearDown()
{
    m_Bench.reset();
    AI_b_InstallCompiledScripts(nullptr, 0);
    g_PCClock = PCClock();
    g_Grid = Grid();
    g_World = World();
    LoaderTest::TearDown();
}

void TrapsTest::Step(float seconds)
{
    g_PCClock.m_f_FrameSeconds = seconds;
    g_PCClock.m_ll_FrameMicroseconds = std::llround(seconds * 1e6);
    g_PCClock.m_ll_TotalMicroseconds += g_PCClock.m_ll_FrameMicroseconds;
    // Derived from the whole microseconds rather than summed as floats, so rounding does not build
    // up. A frame of 1/60 s adds 16667.
    g_PCClock.m_f_TotalSeconds = static_cast<float>(static_cast<double>(g_PCClock.m_ll_TotalMicroseconds) / 1e6);
    m_Bench->Frame(seconds);
}

int32_t TrapsTest::Run(OBJ_tdst_GameObject* object, uint32_t key)
{
    // The routine takes no arguments, so the guard is what tells it which object it runs for; it
    // must outlive the call.
    SCR_tdst_ProcGuard guard(object);
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(key);
    return routine ? routine() : -1;
}

void TrapsTest::Place(OBJ_tdst_GameObject* o, float x, float y, float z)
{
    OBJ_pst_GetGlobalMatrix(o)->st_T = {x, y, z};
}

float TrapsTest::Clock()
{
    return g_PCClock.m_f_TotalSeconds;
}
} // namespace trapstest
