// The hero on the script bench with the level objects his messages, hurts
// and death ask (Global, rewind and interface managers, camera manager),
// and what the doubles of this program saw: rewinds asked, recorded time
// spent, weapons switched, gauges updated.
#pragma once

#include "AIstruct.h"
#include "HeroProcTestSupport.h"

#include <cstdint>
#include <vector>

namespace life
{
struct Doubles
{
    float FillRatio = 0.0f;
    bool Recording = false;
    int32_t RewindStarts = 1;
    struct Rewind
    {
        float Length;
        int32_t Hold, ClearAfter;
    };
    std::vector<Rewind> Rewinds;
    std::vector<float> Consumed;
    struct Weapon
    {
        int32_t Slot, On;
    };
    std::vector<Weapon> Weapons;
    std::vector<int32_t> Gauges;
    struct Pulse
    {
        int32_t Type;
        float Time, A, B;
    };
    std::vector<Pulse> Pulses;
    int32_t LevelFades = 0;
    bool ReplayEnd = false;
    bool AnimationDone = false;
    MATH_tdst_Vector LookStick = {0, 0, 0};
    MATH_tdst_Vector Speed = {0, 0, 0};

    void Reset() { *this = Doubles{}; }
};
extern Doubles g;

class HeroLife : public HeroProcTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A 52-byte message as a sender builds it.
    static AI_tdst_Message Message(int32_t type, int32_t id, int32_t param = 0, float value = 0.0f);
    // A trap hurt of the type from the sender with the damage.
    AI_tdst_Message Trap(int32_t type, float damage, int32_t param = 0);
    int32_t Event(int32_t id, int32_t param = 0, OBJ_tdst_GameObject* second = nullptr, float value = 0.0f);
    int32_t Sequence(int32_t id, int32_t param = 0);
    int32_t Hurt(AI_tdst_Message m);
    // The hero alive on the ground with the pad.
    void Alive(int32_t life = 100);

    OBJ_tdst_GameObject* m_Global = nullptr;
    OBJ_tdst_GameObject* m_Interface = nullptr;
    OBJ_tdst_GameObject* m_Vcr = nullptr;
    OBJ_tdst_GameObject* m_Trap = nullptr;
};
} // namespace life
