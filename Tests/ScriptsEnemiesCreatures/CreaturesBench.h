// The script bench with the creatures: the Combat_Manager, the
// Actor_Manager, the hero as main actor 0, objects laid out by the models'
// tables, the script clock and the pad under the test's control, line
// events, zone collections and zone values set by the test (doubles).
#pragma once

#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "AIobject.h"
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "CombatKeys.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "CreaturesKomodoKeys.h"
#include "CreaturesKomodoVars.h"
#include "HeroVars.h"
#include "INOjoy.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "ScriptBench.h"
#include "ScriptBenchAnimate.h"
#include "WORlists.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// What the doubles answer.
namespace creaturesTest
{
struct LineEvent
{
    MATH_tdst_Vector A, B;     // ends as laid
    int32_t Kind = 1;
    int32_t Flags = 0;
    MATH_tdst_Vector Facing = {0, -1, 0};
};
struct Doubles
{
    std::vector<LineEvent> Lines;
    // Objects a zone collection returns, and zone-2 values by object.
    std::vector<OBJ_tdst_GameObject*> Collected;
    std::map<OBJ_tdst_GameObject*, int32_t> ZoneValues;
    void Clear()
    {
        Lines.clear();
        Collected.clear();
        ZoneValues.clear();
    }
};
extern Doubles g_World;
} // namespace creaturesTest

inline constexpr uint32_t CreaturesTest_C_HeroKey = 0xcc000431;

class CreaturesBench : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Combat_KeyList(), Actor_KeyList(), CreaturesKomodo_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 3));
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        m_Manager = m_Bench->Object(Combat_C_ManagerKey, Combat_Vars);
        m_Actors = m_Bench->Object(Actor_C_ManagerKey, Actor_Vars);
        m_Hero = m_Bench->Object(CreaturesTest_C_HeroKey, Hero_Vars);
        AI_AISetMainActor(m_Hero, 0);
        SetClock(100.0f, 1.0f / 60.0f);
        JoyActionMask = JoyLastActionMask = 0;
        creaturesTest::g_World.Clear();
    }
    void TearDown() override
    {
        JoyActionMask = JoyLastActionMask = 0;
        creaturesTest::g_World.Clear();
        AI_AIClearMainActor(0);
        AI_AIClearMainActor(1);
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        g_PCClock.m_f_TotalSeconds = 0.0f;
        g_PCClock.m_f_FrameSeconds = 0.0f;
        LoaderTest::TearDown();
    }

    static void SetClock(float now, float frame)
    {
        g_PCClock.m_f_TotalSeconds = now;
        g_PCClock.m_f_FrameSeconds = frame;
    }
    // Frames of the step, the clock advancing with them.
    void Run(float seconds, float step = 1.0f / 60.0f)
    {
        for (float t = 0.0f; t < seconds - step / 2; t += step)
        {
            g_PCClock.m_f_TotalSeconds += step;
            g_PCClock.m_f_FrameSeconds = step;
            m_Bench->Frame(step);
        }
    }

    // A new object may miss the script pass of the frame it was made in
    // (the pass marks alternate): tests run two frames where it matters.
    OBJ_tdst_GameObject* Make(const SCR_tdst_Var* vars, uint32_t count, std::initializer_list<uint32_t> tracks = {})
    {
        return m_Bench->Object(m_NextKey++, vars, count, tracks);
    }
    template <uint32_t N>
    OBJ_tdst_GameObject* Make(const SCR_tdst_Var (&vars)[N], std::initializer_list<uint32_t> tracks = {})
    {
        return Make(vars, N, tracks);
    }
    OBJ_tdst_GameObject* Plain() { return m_Bench->Plain(m_NextKey++); }

    template <class T, uint32_t N>
    static T& V(OBJ_tdst_GameObject* o, const SCR_tdst_Var (&vars)[N], std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(vars, name), i);
    }
    static void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector at) { AI_OBJSetPos(o, &at); }
    static MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector p{};
        AI_OBJGetPos(o, &p);
        return p;
    }
    static AI_tdst_Function* TrackOf(OBJ_tdst_GameObject* o, int32_t track)
    {
        return fix::ScriptBench::Instance(o)->apst_Tracks[track];
    }
    static AI_tdst_Function* Routine(uint32_t key) { return AI_pst_FunctionOfKey(key); }
    // Gives the object an action kit of looping one-item actions, the first
    // of them playing.
    void Animate(OBJ_tdst_GameObject* o, std::initializer_list<uint32_t> actions)
    {
        ASSERT_TRUE(fix::AnimateLooping(*m_Bench, o, actions));
    }
    // The playing action has run out.
    static void Finish(OBJ_tdst_GameObject* o) { fix::FinishAction(o); }
    bool Logged(const std::string& prefix) const
    {
        for (const std::string& line : m_Bench->Log)
            if (line.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    static void Hold(int32_t action)
    {
        JoyActionMask |= 1u << action;
        JoyLastActionMask |= 1u << action;
    }
    static void Press(int32_t action)
    {
        JoyActionMask |= 1u << action;
        JoyLastActionMask &= ~(1u << action);
    }
    static void Release(int32_t action)
    {
        JoyActionMask &= ~(1u << action);
        JoyLastActionMask &= ~(1u << action);
    }

    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_Manager = nullptr;
    OBJ_tdst_GameObject* m_Actors = nullptr;
    OBJ_tdst_GameObject* m_Hero = nullptr;
    uint32_t m_NextKey = 0x0E029000;
};

// A chain of network nodes at the points, each linked to the next with the
// flags given; the records are kept out of the stack (4-byte fields).
class NodeChain
{
public:
    static constexpr int Most = 4;
    // Nodes are plain bench objects under keys from 0x0E029F00.
    void Build(fix::ScriptBench& bench, std::initializer_list<MATH_tdst_Vector> points, uint16_t flags = 0);
    void Clear();
    WOR_tdst_Network* Network() { return &m_Network; }
    int32_t Word() { return static_cast<int32_t>(host::Addr32(&m_Network)); }
    OBJ_tdst_GameObject* Node[Most] = {};

private:
    WOR_tdst_Network m_Network{};
    OBJ_tdst_Link m_Links[Most][2]{};
    OBJ_tdst_LinkEntry m_Entries[Most]{};
    OBJ_tdst_LinkTable m_Tables[Most]{};
};
// One chain for the program: its records live in static storage.
extern NodeChain g_Chain;
