// The proximity pulse emitter: its on and off codes, and the requests it
// sends while the hero is near, by mode.
#include "LevelBench.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIobject.h"
#include "LevelKeys.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "PulseRequests.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Sixteen ints give the instance 64 bytes, which the tests address by offset whatever type a word
// really has.
constexpr SCR_tdst_Var EmitterVars[] = {{"mi_Bytes", 0, SCR_C_Int, 16}};

// The emitter does not pulse by itself: it writes its requests into the variables of a separate
// pulse object. The tests set the emitter's words by offset, run one routine and read the request
// back by name.
class ProximityPulse : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        m_Pulse = m_Bench->Object(LEV_C_PulseObjectKey, PulseRequest_Vars);
        m_Emitter = m_Bench->Object(0x0d000500, EmitterVars);
        m_Hero = m_Bench->Plain(0x0d000501);
        AI_AISetMainActor(m_Hero, 0);
        // Init comes last, so that the words a test sets afterwards are not overwritten by it.
        Run(Level_C_Key_ProximityPulse_Init);
    }
    int32_t Run(uint32_t key) { return LevelTest::Run(m_Emitter, key); }
    template <class T> T& At(uint32_t offset)
    {
        return *reinterpret_cast<T*>(fix::ScriptBench::Vars(m_Emitter) + offset);
    }
    template <class T> T& Pulse(const char* name)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Pulse), SCR_Var(PulseRequest_Vars, name));
    }
    // The emitter is on when its track 2 holds the Emit routine. Starting and stopping only change
    // that track, so the tests call Emit by key themselves.
    bool Emitting()
    {
        return fix::ScriptBench::Instance(m_Emitter)->apst_Tracks[2].Get() ==
               AI_pst_FunctionOfKey(Level_C_Key_ProximityPulse_Emit);
    }
    void HeroAt(float x) { OBJ_pst_GetGlobalMatrix(m_Hero)->st_T = {x, 0.0f, 0.0f}; }

    OBJ_tdst_GameObject *m_Pulse = nullptr, *m_Emitter = nullptr, *m_Hero = nullptr;
};
} // namespace

TEST_F(ProximityPulse, OnAndOffCodesStartAndStopTheEmitter)
{
    At<int32_t>(20) = 5 | (7 << 16); // on: type 5, id 7
    At<int32_t>(28) = 5;             // off: type 5, any id
    AI_MSGSendTypeId(m_Emitter, 5, 8);
    Run(Level_C_Key_ProximityPulse_Messages);
    EXPECT_FALSE(Emitting()) << "the on code's type answers to the on code alone";
    // 5/7 fits the on code and also the off code, which takes any id of type 5. The on code wins.
    AI_MSGSendTypeId(m_Emitter, 5, 7);
    Run(Level_C_Key_ProximityPulse_Messages);
    EXPECT_TRUE(Emitting());

    // With the off code on a type of its own, a stop can be told from a start. Its id part is 0,
    // so 99 fits.
    At<int32_t>(28) = 6;
    AI_MSGSendTypeId(m_Emitter, 6, 99);
    Run(Level_C_Key_ProximityPulse_Messages);
    EXPECT_FALSE(Emitting());

    // With this word set, Start switches the emitter on without a message.
    At<int32_t>(36) = 1;
    Run(Level_C_Key_PulseEmitter_Start);
    EXPECT_TRUE(Emitting());
}

TEST_F(ProximityPulse, DistanceGradedRequestsRepeatWhileTheHeroStandsStill)
{
    At<int32_t>(48) = 2;
    At<int32_t>(52) = 2;
    // 1.5 is half of the range of 3, which gives the 0.5 in the lerp below.
    HeroAt(1.5f);
    Run(Level_C_Key_ProximityPulse_Emit);
    // Constant 1 marks a request; intensity lerp(32, 64, 0.5) = 48 over far 64.
    EXPECT_EQ(Pulse<int32_t>("mi_ProximityRequest"), 1);
    EXPECT_EQ(Pulse<int32_t>("mi_ProximityMode"), 2);
    EXPECT_EQ(Pulse<int32_t>("mi_ProximityLevel"), 48);
    EXPECT_EQ(At<int32_t>(44), 48);

    // Standing still: the same request again, without measuring.
    At<float>(40) = 1.0f;
    Run(Level_C_Key_ProximityPulse_Emit);
    // The first request has not been taken from the pulse object, so the second is added on top of
    // it: 48 + (48 - 64) = 32.
    EXPECT_EQ(Pulse<int32_t>("mi_ProximityLevel"), 48 + (48 - 64));

    // Both words are cleared so that a request sent from out of range would show. A distance of
    // exactly 3 already counts as out.
    Pulse<int32_t>("mi_ProximityLevel") = 0;
    Pulse<int32_t>("mi_ProximityRequest") = 0;
    At<float>(24) = 2.0f;
    HeroAt(3.0f);
    Run(Level_C_Key_ProximityPulse_Emit);
    EXPECT_EQ(Pulse<int32_t>("mi_ProximityLevel"), 0);
    EXPECT_EQ(Pulse<int32_t>("mi_ProximityRequest"), 0);
    EXPECT_EQ(At<float>(24), 0.0f) << "out of range the phase restarts";
}

// The swing is scaled by how far inside the range the hero is, 3 at the object itself, and is not
// clamped. The level therefore reaches 128, twice the high value of 64.
TEST_F(ProximityPulse, OscillatingIntensityOnTheObjectCanPassTheHighValue)
{
    At<int32_t>(48) = 1;
    At<int32_t>(52) = 1;
    At<float>(24) = 1.5707964f; // sin = 1
    HeroAt(0.0f);
    Run(Level_C_Key_ProximityPulse_Emit);
    // lo + trunc(|1 x (3 - 0) x 32|) = 32 + 96.
    EXPECT_EQ(Pulse<int32_t>("mi_ProximityLevel"), 128);
    EXPECT_EQ(Pulse<int32_t>("mi_ProximityRequest"), 0) << "parts 1 sends no constant";
}
