// The bench of the traps' and breakables' tests: the objects' key lists,
// the game state, the IO manager, the hero, the pulse-request object, and
// a script clock that the steps advance.
#pragma once

#include "IOManager.h"
#include "IOManagerVars.h"
#include "ScriptBench.h"
#include "TrapsNeighbours.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace trapstest
{
constexpr uint32_t HeroKey = 0xcc000431;
constexpr uint32_t PulseKey = 0x320031fa;
constexpr uint32_t GameStateKey = 0xcc00008e;

class TrapsTest : public LoaderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of the world of the given length.
    void Step(float seconds = 1.0f / 60.0f);
    static int32_t Run(OBJ_tdst_GameObject* object, uint32_t key);
    static void Place(OBJ_tdst_GameObject* o, float x, float y, float z);
    static float Clock();
    int32_t Reports(const std::string& line) const
    {
        return static_cast<int32_t>(std::count(m_Bench->Log.begin(), m_Bench->Log.end(), line));
    }
    bool Registered(OBJ_tdst_GameObject* o) const
    {
        int32_t kind = 0;
        fn_iGetObjectKind(m_Manager, &kind, o);
        return kind == IO_C_KindBreakable;
    }

    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Manager = nullptr;
    OBJ_tdst_GameObject* m_Hero = nullptr;
    OBJ_tdst_GameObject* m_Pulse = nullptr;
};
} // namespace trapstest
