// The script bench with the birds: the combat manager and the hero (with a
// sword object), SornBirds, flock managers and their bats, and the bat
// swarm, each laid out by its model's table; the stand-ins of
// BirdsDoubles.cpp answer rays, zones, contacts, actions and the instancer
// and record what the routines set.
#pragma once

#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "CombatBench.h"
#include "CreaturesBirds.h"
#include "SornFlyerKeys.h"
#include "SornFlyerProcs.h"
#include "EnemyModels.h"
#include "LOAdefs.h"
#include "WORstruct.h"

#include <map>
#include <utility>
#include <vector>

// What the stand-ins answer and what they saw.
struct BirdsDoubles
{
    // Downward rays meet a floor, upward rays a ceiling (when set).
    static inline bool Floor = false, Ceiling = false;
    static inline float FloorZ = 0.0f, CeilingZ = 0.0f;
    // Sideways rays meet this object when set.
    static inline OBJ_tdst_GameObject* SideHit = nullptr;
    static inline MATH_tdst_Vector LastSideRay{};
    // What vertical rays meet: the world's geometry.
    static inline OBJ_tdst_GameObject* Geometry = nullptr;
    static inline std::vector<OBJ_tdst_GameObject*> Collected;
    static inline std::map<OBJ_tdst_GameObject*, int32_t> ZoneValue, ActiveZones, Action;
    static inline std::map<OBJ_tdst_GameObject*, bool> ActionDone;
    // Contacts: report flag -> the object met.
    static inline std::map<OBJ_tdst_GameObject*, std::map<int32_t, OBJ_tdst_GameObject*>> Reports;
    static inline std::map<OBJ_tdst_GameObject*, MATH_tdst_Vector> Force, Speed;
    static inline std::vector<float> RewindCuts;
    static inline float BVRadius = 1.0f;
    // Objects copies are made as (with the flock bat's table), and those made.
    static inline fix::ScriptBench* Bench = nullptr;
    static inline std::vector<OBJ_tdst_GameObject*> Copies;
    static inline uint32_t NextCopyKey = 0x0E026800;
    // The instancer: count, enabled placements, positions and sub-objects.
    static inline int32_t InstancerCount = -1;
    static inline std::map<int32_t, bool> Enabled;
    static inline std::map<int32_t, MATH_tdst_Vector> Placed;
    static inline std::map<int32_t, int32_t> SubObject;
    static void Reset()
    {
        Floor = Ceiling = false;
        SideHit = Geometry = nullptr;
        Collected.clear();
        ZoneValue.clear();
        ActiveZones.clear();
        Action.clear();
        ActionDone.clear();
        Reports.clear();
        Force.clear();
        Speed.clear();
        RewindCuts.clear();
        BVRadius = 1.0f;
        Bench = nullptr;
        Copies.clear();
        NextCopyKey = 0x0E026800;
        InstancerCount = -1;
        Enabled.clear();
        Placed.clear();
        SubObject.clear();
    }
};

class BirdsBench : public CombatBench
{
protected:
    void SetUp() override
    {
        CombatBench::SetUp();
        const SCR_tdst_KeyList lists[] = {Combat_KeyList(), SornFlyer_KeyList(), FlockBat_KeyList(),
                                          FlockManager_KeyList(), BatSwarm_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 5));
        BirdsDoubles::Reset();
        BirdsDoubles::Bench = &*m_Bench;
        BirdsDoubles::Geometry = m_Bench->Plain(0);
        m_Bench->Plain(Birds_C_FlockTemplateKey);
        AI_gul_WorldLoadCounter++;
        m_Sword = m_Bench->Plain(m_NextKey++);
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(m_Hero), SCR_Var(Hero_Vars, "mo_Weapon")) =
            m_Sword;
        HeroInt("mi_PlayerControl") = 1;
        m_NextKey = 0x0E026000;
    }
    void TearDown() override
    {
        for (auto& [in, own] : m_Swapped)
            in->pst_Model = own;
        m_Swapped.clear();
        m_Models.clear();
        BirdsDoubles::Reset();
        CombatBench::TearDown();
    }

    void GiveModel(OBJ_tdst_GameObject* o, uint32_t modelKey)
    {
        AI_tdst_Instance* in = fix::ScriptBench::Instance(o);
        auto it = m_Models.find(modelKey);
        if (it == m_Models.end())
        {
            LOA_AddAddress(modelKey, host::Addr32(in->pst_Model.Get()));
            m_Models[modelKey] = in->pst_Model.Get();
            AI_gul_WorldLoadCounter++;
            return;
        }
        m_Swapped.push_back({in, in->pst_Model.Get()});
        in->pst_Model = it->second;
    }
    static void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector p) { AI_OBJSetPos(o, &p); }
    static MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector p{};
        AI_OBJGetPos(o, &p);
        return p;
    }

    // A scripted object of the table, run from the next frame on.
    template <uint32_t N> OBJ_tdst_GameObject* Scripted(const SCR_tdst_Var (&vars)[N])
    {
        OBJ_tdst_GameObject* o = m_Bench->Object(m_NextKey++, vars);
        m_Bench->World()->b_AIListChanged = 1;
        return o;
    }
    // A SornBird (the flying creature of model 0x33000908) at the position,
    // with life.
    OBJ_tdst_GameObject* Bird(MATH_tdst_Vector at = {0, 0, 3}, float life = 30.0f)
    {
        OBJ_tdst_GameObject* b = Scripted(SornFlyer_Vars);
        GiveModel(b, Enemy_C_ModelSornBird);
        Place(b, at);
        Sb<float>(b, "mf_Life") = life;
        return b;
    }
    OBJ_tdst_GameObject* Flock()
    {
        OBJ_tdst_GameObject* f = Scripted(FlockManager_Vars);
        Fm<int32_t>(f, "mi_LeaderIndex") = -1;
        return f;
    }
    OBJ_tdst_GameObject* Bat(MATH_tdst_Vector at = {0, 0, 3})
    {
        OBJ_tdst_GameObject* b = Scripted(FlockBat_Vars);
        Place(b, at);
        Fb<float>(b, "mf_TimeScale") = 1.0f;
        return b;
    }

    template <class T> static T& Sb(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(SornFlyer_Vars, name), i);
    }
    template <class T> static T& Fb(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(FlockBat_Vars, name), i);
    }
    template <class T> static T& Fm(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(FlockManager_Vars, name), i);
    }
    template <class T> static T& Bs(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(BatSwarm_Vars, name), i);
    }
    int32_t& HeroInt(std::string_view name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), SCR_Var(Hero_Vars, name));
    }
    static AI_tdst_Function* Track(OBJ_tdst_GameObject* o, int32_t track)
    {
        return fix::ScriptBench::Instance(o)->apst_Tracks[track].Get();
    }
    static AI_tdst_Function* Fn(uint32_t key) { return AI_pst_FunctionOfKey(key); }
    // A message of the kind to the object, every other field given.
    static AI_tdst_Message Msg(int32_t type, int32_t id, float value = 0.0f, int32_t param = 0,
                               OBJ_tdst_GameObject* sender = nullptr, OBJ_tdst_GameObject* second = nullptr)
    {
        AI_tdst_Message m{};
        m.i_Type = type;
        m.i_Id = id;
        m.f_ValueA = value;
        m.i_Param = param;
        m.pst_Sender = sender;
        m.pst_Object = second;
        return m;
    }
    static void Send(OBJ_tdst_GameObject* to, AI_tdst_Message m) { AI_MSGSend(to, &m); }
    // Messages waiting in the object's box of the type and id.
    static std::vector<AI_tdst_Message> Held(OBJ_tdst_GameObject* o, int32_t type, int32_t id)
    {
        std::vector<AI_tdst_Message> out;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(o))
            if (m.i_Type == type && m.i_Id == id)
                out.push_back(m);
        return out;
    }
    // Runs the routine of the key once on the object, on track 2.
    void Run(OBJ_tdst_GameObject* o, uint32_t key, int32_t track = 2)
    {
        fix::ScriptBench::SetTrack(o, track, key);
        m_Bench->Frame(g_PCClock.m_f_FrameSeconds);
    }

    OBJ_tdst_GameObject* m_Sword = nullptr;
    std::map<uint32_t, AI_tdst_Model*> m_Models;
    std::vector<std::pair<AI_tdst_Instance*, AI_tdst_Model*>> m_Swapped;
};
