// The script bench with the villain's models: the hero as main actor 0,
// copies, a drone manager and the villain laid out by their tables, and the
// doubles' world (VillainDoubles.cpp): walls the rays hit, the grid's
// answer, the animation's end, the rolls, and what the neighbours saw.
#pragma once

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIobject.h"
#include "HeroVars.h"
#include "PCClock.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A wall of the ray double: a box in x and y (any height) and the object a
// ray that meets it hits.
struct VillainWall
{
    float x0, y0, x1, y1;
    OBJ_tdst_GameObject* Object;
};

struct VillainWorld
{
    bool Done = false;
    bool Quiet = true;
    bool Power = false;
    int32_t HeroAction = 0;
    int32_t NextFlags = 0;
    int32_t CurrentFlags = 0;
    int32_t WeaponHit = 0;
    std::vector<VillainWall> Walls;
    std::deque<int32_t> Rolls; // answers of the integer random built-in
    // The grid: present, its answer, the cell cost under every point.
    bool Grid = false;
    std::vector<MATH_tdst_Vector> Way;
    int32_t WayResult = 0;
    int32_t CellCost = 0;
    // What was seen.
    std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> Actions;
    std::map<OBJ_tdst_GameObject*, int32_t> Trails; // trail 0's state per object
    std::map<OBJ_tdst_GameObject*, int32_t> Hidden;
    std::vector<OBJ_tdst_GameObject*> WeaponChecks;
    std::vector<int32_t> PadControl;
    std::vector<float> RewindCuts;
    std::vector<int32_t> HeroFlags;
    std::vector<std::pair<OBJ_tdst_GameObject*, OBJ_tdst_GameObject*>> Watched;
    int32_t Engaged = 0;
    std::vector<OBJ_tdst_GameObject*> Bursts;
    // The network double: the node it chooses next.
    OBJ_tdst_GameObject* NextNode = nullptr;
    std::vector<const void*> NetworksAsked;
};
extern VillainWorld g_Villain;

class VillainBench : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Villain_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        g_Villain = {};
        m_Hero = m_Bench->Object(0x0E028001, Hero_Vars);
        AI_AISetMainActor(m_Hero, 0);
        Int(m_Hero, Hero_Vars, "mi_LifePoints") = 10;
        SetClock(100.0f, 1.0f / 60.0f);
    }
    void TearDown() override
    {
        AI_AIClearMainActor(0);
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

    static void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector at, MATH_tdst_Vector sight = {0, 1, 0})
    {
        const MATH_tdst_Vector up{0, 0, 1};
        AI_OBJSetPos(o, &at);
        AI_OBJSetSightAndUp(o, &sight, &up);
    }

    // A copy at the position, its target the hero, its sensed values set
    // as the sensing state would set them.
    OBJ_tdst_GameObject* Copy(MATH_tdst_Vector at = {0, 0, 0}, OBJ_tdst_GameObject* manager = nullptr)
    {
        OBJ_tdst_GameObject* c = m_Bench->Object(m_NextKey++, OrvaneBoss_Vars);
        Place(c, at);
        Obj(c, "mo_Target") = m_Hero;
        Obj(c, "mo_Manager") = manager;
        Sense(c);
        return c;
    }
    OBJ_tdst_GameObject* Manager() { return m_Bench->Object(m_NextKey++, Drone_ManagerVars); }
    OBJ_tdst_GameObject* Orvane()
    {
        OBJ_tdst_GameObject* o = m_Bench->Object(m_NextKey++, Orvane_Vars);
        VL_Ref<VL_Obj>(fix::ScriptBench::Vars(o), Orvane_Var("mo_Hero")) = m_Hero;
        return o;
    }
    // The copy's sensed positions and sights from the objects.
    void Sense(OBJ_tdst_GameObject* c)
    {
        Vec(c, "mv_Pos") = VL_st_Pos(c);
        Vec(c, "mv_Sight") = VL_st_Sight(c);
        Vec(c, "mv_TargetPos") = VL_st_Pos(m_Hero);
        Vec(c, "mv_TargetSight") = VL_st_Sight(m_Hero);
    }

    // Runs the routine as the object's own state.
    static int32_t Run(OBJ_tdst_GameObject* o, int32_t (*routine)())
    {
        SCR_tdst_ProcGuard guard(o);
        return routine();
    }
    static AI_tdst_Function* Track(OBJ_tdst_GameObject* o, int32_t track)
    {
        return AI_ActorCodeToInstance(o)->apst_Tracks[track].Get();
    }
    static AI_tdst_Function* Fn(uint32_t key) { return AI_pst_FunctionOfKey(key); }

    template <class T, uint32_t N>
    static T& V(OBJ_tdst_GameObject* o, const SCR_tdst_Var (&vars)[N], std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(vars, name), i);
    }
    template <uint32_t N>
    static int32_t& Int(OBJ_tdst_GameObject* o, const SCR_tdst_Var (&vars)[N], std::string_view name, uint32_t i = 0)
    {
        return V<int32_t>(o, vars, name, i);
    }
    static int32_t& Int(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return V<int32_t>(o, OrvaneBoss_Vars, name, i);
    }
    static float& Float(OBJ_tdst_GameObject* o, std::string_view name)
    {
        return V<float>(o, OrvaneBoss_Vars, name);
    }
    static MATH_tdst_Vector& Vec(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return V<MATH_tdst_Vector>(o, OrvaneBoss_Vars, name, i);
    }
    static VL_Obj& Obj(OBJ_tdst_GameObject* o, std::string_view name)
    {
        return V<VL_Obj>(o, OrvaneBoss_Vars, name);
    }
    static AI_tdst_Message& Msg(OBJ_tdst_GameObject* o, std::string_view name)
    {
        return V<AI_tdst_Message>(o, OrvaneBoss_Vars, name);
    }
    static int32_t& OInt(OBJ_tdst_GameObject* o, std::string_view name) { return V<int32_t>(o, Orvane_Vars, name); }
    static VL_Obj& OObj(OBJ_tdst_GameObject* o, std::string_view name) { return V<VL_Obj>(o, Orvane_Vars, name); }
    static int32_t& MInt(OBJ_tdst_GameObject* o, std::string_view name) { return V<int32_t>(o, Drone_ManagerVars, name); }
    static MATH_tdst_Vector& MVec(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return V<MATH_tdst_Vector>(o, Drone_ManagerVars, name, i);
    }
    static VL_Obj& MObj(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return V<VL_Obj>(o, Drone_ManagerVars, name, i);
    }

    // Sends the copy a message as the sender would.
    static void Send(OBJ_tdst_GameObject* to, OBJ_tdst_GameObject* from, int32_t type, int32_t id, int32_t param = 0)
    {
        AI_tdst_Message m{};
        m.pst_Sender = from;
        m.i_Type = type;
        m.i_Id = id;
        m.i_Param = param;
        AI_MSGSend(to, &m);
    }
    // Stores a report as the message handler would.
    static void Report(OBJ_tdst_GameObject* c, int32_t type, int32_t id)
    {
        Msg(c, "mst_SelfMessage") = {};
        Msg(c, "mst_SelfMessage").i_Type = type;
        Msg(c, "mst_SelfMessage").i_Id = id;
        Int(c, "mb_SelfMessage") = 1;
    }
    static void Order(OBJ_tdst_GameObject* c)
    {
        Msg(c, "mst_ManagerMessage") = {};
        Msg(c, "mst_ManagerMessage").i_Type = 500000;
        Msg(c, "mst_ManagerMessage").i_Id = 500000;
        Int(c, "mb_ManagerMessage") = 1;
    }
    bool Logged(const std::string& prefix) const
    {
        for (const std::string& line : m_Bench->Log)
            if (line.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    static int32_t LastAction(OBJ_tdst_GameObject* o)
    {
        for (auto it = g_Villain.Actions.rbegin(); it != g_Villain.Actions.rend(); ++it)
            if (it->first == o)
                return it->second;
        return -1;
    }
    // A box wall between the two corners.
    OBJ_tdst_GameObject* Wall(float x0, float y0, float x1, float y1)
    {
        OBJ_tdst_GameObject* w = m_Bench->Plain(m_NextKey++);
        g_Villain.Walls.push_back({x0, y0, x1, y1, w});
        return w;
    }

    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_Hero = nullptr;
    uint32_t m_NextKey = 0x0E028100;
};
