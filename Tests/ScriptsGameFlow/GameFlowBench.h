// The game-flow models on the script bench: the Global, game-state, rewind
// manager and hero objects, a clock the tests move, and the doubles of the
// pad, recorder, movie, world-list and display built-ins that the models
// reach outside the scripts with.
#pragma once

#include "GameFlowManagers.h"
#include "Math/MATHstruct.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <optional>
#include <string>
#include <vector>

namespace gf
{
// Set by the tests, read by the doubles.
struct Doubles
{
    MATH_tdst_Vector Sticks[2] = {};
    bool Rewinding = false;
    float Letterbox = 0.0f;
    int32_t Flushes = 0;
    // Answers of the bounding-volume tests between the hero and a zone.
    bool Intersect = false;
    bool Contains = false;
};
extern Doubles g;

class GameFlowTest : public LoaderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the clock by the frame and runs one frame of the bench.
    void Step(float seconds = 0.1f);
    // Runs the compiled routine of the key on the object, as its track would.
    int32_t Run(OBJ_tdst_GameObject* object, uint32_t key);
    float Clock() const;
    // The pad's action bits from this frame on (bit n = action n).
    void Press(uint32_t mask);

    std::vector<fix::BuiltinCall> Calls(const std::string& name) const;
    bool Logged(const std::string& line) const;

    template <uint32_t N, class T = int32_t>
    static T& At(OBJ_tdst_GameObject* o, const SCR_tdst_Var (&table)[N], std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(table, name), i);
    }
    int32_t& GlobalInt(std::string_view name) { return At(m_Global, Global_Vars, name); }
    float& GlobalFloat(std::string_view name, uint32_t i = 0)
    {
        return At<std::size(Global_Vars), float>(m_Global, Global_Vars, name, i);
    }
    MATH_tdst_Vector& GlobalVec(std::string_view name, uint32_t i = 0)
    {
        return At<std::size(Global_Vars), MATH_tdst_Vector>(m_Global, Global_Vars, name, i);
    }
    int32_t& StateInt(std::string_view name) { return At(m_State, GameState_Vars, name); }
    float& VcrFloat(std::string_view name)
    {
        return At<std::size(VcrManager_Vars), float>(m_Vcr, VcrManager_Vars, name);
    }
    int32_t& VcrInt(std::string_view name) { return At(m_Vcr, VcrManager_Vars, name); }

    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_Global = nullptr;
    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Vcr = nullptr;
    OBJ_tdst_GameObject* m_Hero = nullptr;
    OBJ_tdst_GameObject* m_Interface = nullptr;
};
} // namespace gf
