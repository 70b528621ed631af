// The area scripts' bench: the level bench with the game-state object, the
// camera manager, the hero and the companion in place, the neighbours reset,
// and readers of the lines spoken and the companion's commands.
#pragma once

#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AreaNeighbours.h"
#include "GameFlowManagers.h"
#include "LevelBench.h"
#include "ObjectsKeys.h"
#include "PCClock.h"
#include "Ptr32.h"
#include "ScriptBench.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace areas
{
// A line as the tests compare it: list, line and delay.
using Line = std::tuple<int32_t, int32_t, float>;

class AreaTest : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Level_KeyList(), Hero_KeyList(), Objects_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 3));
        g = Neighbours{};
        g_PCClock.m_f_TotalSeconds = 100.0f;
        m_State = m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
        m_Camera = m_Bench->Plain(GameFlow_C_CameraManagerKey);
        m_Hero = m_Bench->Plain(0x0e02b001);
        m_Companion = m_Bench->Plain(0x0e02b002);
        AI_AISetMainActor(m_Hero, 0);
        AI_AISetMainActor(m_Companion, 1);
    }
    int32_t& State(const char* name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_State), SCR_Var(GameState_Vars, name));
    }
    bool StateBit(int32_t n) { return (State("mi_GameStateBits") >> n) & 1; }
    void At(float seconds) { g_PCClock.m_f_TotalSeconds = 100.0f + seconds; }
    void Send(OBJ_tdst_GameObject* o, uint32_t messagesKey, int32_t type, int32_t id, int32_t param)
    {
        AI_MSGSendTypeIdParam(o, type, id, param);
        Run(o, messagesKey);
    }
    // Lines played on the object, oldest first.
    std::vector<Line> Lines(OBJ_tdst_GameObject* on) const
    {
        std::vector<Line> out;
        for (const fix::VoiceLine& l : m_Bench->VoiceLines())
            if (l.Object == on)
                out.emplace_back(l.Bank, l.Line, l.Delay);
        return out;
    }
    size_t AllLines() const { return m_Bench->VoiceLines().size(); }
    // The targets of the companion's commands of the name, oldest first.
    std::vector<OBJ_tdst_GameObject*> Targets(const std::string& name) const
    {
        std::vector<OBJ_tdst_GameObject*> out;
        for (const fix::BuiltinCall& c : m_Bench->CallsOf(name))
            if (c.Name == name)
                out.push_back(c.Args.empty() ? nullptr
                                             : reinterpret_cast<OBJ_tdst_GameObject*>(uintptr_t(c.Args[0])));
        return out;
    }
    size_t CallCount(const std::string& name) const
    {
        size_t n = 0;
        for (const fix::BuiltinCall& c : m_Bench->CallsOf(name))
            n += c.Name == name ? 1 : 0;
        return n;
    }
    static void SetObject(OBJ_tdst_GameObject* o, uint32_t offset, OBJ_tdst_GameObject* value)
    {
        *reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(fix::ScriptBench::Vars(o) + offset) = value;
    }

    OBJ_tdst_GameObject *m_State = nullptr, *m_Camera = nullptr, *m_Hero = nullptr, *m_Companion = nullptr;
};
} // namespace areas
