// The hero on the script bench with the level objects his per-frame
// routines ask (game state, Global, interface, VCR, Combat_Manager, menu),
// a clock, a pad and stand-ins for what the bench cannot play: the
// recorder's history, the stick angle, the end of an animation, the rewind
// start and the message processors.
#pragma once

#include "AIstruct.h"
#include "HeroVars.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace herobench
{
// What the stand-ins answer and what they saw; Reset() puts back the
// answers the real pieces give on the bench.
struct Doubles
{
    float FillRatio = 0.0f;
    MATH_tdst_Vector Stick = {0, 0, 0};
    float StickAngle[2] = {0, 0};
    bool AnimationDone = false;
    int32_t RewindStarts = 0;
    std::vector<float> RewindCalls;
    struct ActionEx
    {
        int32_t Action, Transition, Flags, Blend;
    };
    std::vector<ActionEx> ActionsEx;
    // Messages handed to the processors, in order.
    std::vector<AI_tdst_Message> Processed;
    int32_t HurtTaken = 0;

    void Reset() { *this = Doubles{}; }
};
extern Doubles g_Doubles;

template <class T> T& Var(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
{
    return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(Hero_Vars, name), i);
}

class HeroFrame : public LoaderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The hero, running the routine of the key on track 0 (0: none).
    OBJ_tdst_GameObject* MakeHero(uint32_t track0 = 0);
    // One frame of that many real seconds with the pad actions of the mask
    // down; a fresh press stamps the Global object's press time.
    void Step(float realSeconds, uint32_t actions = 0);
    float Now() const;
    std::vector<fix::BuiltinCall> Calls(const char* name) const;

    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Global = nullptr;
    OBJ_tdst_GameObject* m_Interface = nullptr;
    OBJ_tdst_GameObject* m_Vcr = nullptr;
};
} // namespace herobench
