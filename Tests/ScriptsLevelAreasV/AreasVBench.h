// One area instance on the area bench: its object with its model's
// variables, its spots, and its messages sent and polled by its keys.
#pragma once

#include "AIfactory.h"
#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "AreaEventVars.h"
#include "AreasBench.h"

#include <vector>

namespace areas_v
{
extern int32_t g_HeroAction;

using Objects = std::vector<OBJ_tdst_GameObject*>;

struct AreaKeys
{
    int32_t base;
    uint32_t messages, update, reg, remove, saveNow;
};

class AreaVTest : public areas::AreaTest
{
protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        g_HeroAction = -1;
        m_Manager = m_Bench->Object(Actor_C_ManagerKey, Actor_Vars);
    }
    // The area with its spots (spot k at spotOffset + 4k) and owner key.
    template <uint32_t N>
    OBJ_tdst_GameObject* MakeArea(uint32_t key, const SCR_tdst_Var (&vars)[N], const AreaKeys& keys, int32_t owner)
    {
        m_Vars = vars;
        m_VarCount = N;
        m_Keys = keys;
        m_Area = m_Bench->Object(key, vars);
        m_Spots.clear();
        const SCR_tdst_Var& spots = SCR_Var(vars, "mo_Spot");
        for (uint32_t k = 0; k < spots.ul_Elements; k++)
        {
            m_Spots.push_back(m_Bench->Plain(key + 0x10 + k));
            SetObject(m_Area, spots.ul_Offset + 4 * k, m_Spots.back());
        }
        if (owner != 0)
            Int("mk_owner") = owner;
        return m_Area;
    }
    int32_t& Int(const char* name, uint32_t i = 0)
    {
        return *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(m_Area) + Var(name).ul_Offset + 4 * i);
    }
    float& Float(const char* name, uint32_t i = 0) { return reinterpret_cast<float&>(Int(name, i)); }
    const SCR_tdst_Var& Var(const char* name) const
    {
        for (uint32_t i = 0; i < m_VarCount; i++)
            if (std::string(m_Vars[i].sz_Name) == name)
                return m_Vars[i];
        ADD_FAILURE() << "no variable " << name;
        return m_Vars[0];
    }
    void Register() { Run(m_Area, m_Keys.reg); }
    void On(int32_t n) { Send(m_Area, m_Keys.messages, 2, 350, m_Keys.base + n); }
    void Off(int32_t n) { Send(m_Area, m_Keys.messages, 2, 351, m_Keys.base + n); }
    void RunEvent(int32_t n) { Send(m_Area, m_Keys.messages, 2, 352, m_Keys.base + n); }
    void SaveMessage() { Send(m_Area, m_Keys.messages, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id, 0); }
    void Poll() { Run(m_Area, m_Keys.update); }
    // Polls every tenth of a second from the clock's time up to the given one.
    void PollTo(float seconds)
    {
        for (float t = g_PCClock.m_f_TotalSeconds - 100.0f; t < seconds; t += 0.1f)
        {
            At(t);
            Poll();
        }
        At(seconds);
        Poll();
    }
    // Targets of the companion's command, oldest first, from the call index on.
    Objects TargetsOf(const std::string& name, size_t from = 0) const
    {
        const Objects all = Targets(name);
        return from < all.size() ? Objects(all.begin() + static_cast<long>(from), all.end()) : Objects{};
    }
    template <class T = int32_t> static T& Field(OBJ_tdst_GameObject* o, uint32_t offset)
    {
        return *reinterpret_cast<T*>(fix::ScriptBench::Vars(o) + offset);
    }
    // The Actor_Manager's flag bit.
    int32_t& ManagerFlags()
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Manager), SCR_Var(Actor_Vars, "mi_Flags"));
    }
    bool Flag(int32_t bit) { return (ManagerFlags() >> bit) & 1; }
    void SetFlag(int32_t bit, bool on)
    {
        ManagerFlags() = on ? ManagerFlags() | (1 << bit) : ManagerFlags() & ~(1 << bit);
    }
    // Whether any line or command of the companion's went to no object.
    bool AnythingOnNoObject() const
    {
        for (const fix::BuiltinCall& c : m_Bench->CallsOf(""))
            for (const char* name : {"fn_GoToObject", "fn_GoToInteractionObject", "fn_TeleportToObject",
                                     "fn_CancelAllInteractions", "fn_FollowHero", "fn_SetCombatAllowed",
                                     "fn_SetAutonomyAllowed", "AI_SNDPlayVoice"})
                if (!c.Object && c.Name == name)
                    return true;
        return false;
    }

    OBJ_tdst_GameObject *m_Area = nullptr, *m_Manager = nullptr;
    Objects m_Spots;
    const SCR_tdst_Var* m_Vars = nullptr;
    uint32_t m_VarCount = 0;
    AreaKeys m_Keys{};
};
} // namespace areas_v
