// The hero of the jump tests' bench with a fake rope, the pad's presses
// and the player's frames (RopeDoubles.h). He stands at the origin looking
// along -Y.
#pragma once

#include "HeroJumpFixture.h"
#include "HeroRope.h"
#include "RopeDoubles.h"
#include "SCRresolve.h"

#include <algorithm>

namespace ropeTest
{
using jumpTest::g_Edges;
using jumpTest::Segment;

constexpr float Deg = 3.14159265f / 180.0f;
// Keys of the objects the tests add.
constexpr uint32_t RopeKey = 0x0E021001;
constexpr uint32_t TopKey = 0x0E021002;
constexpr uint32_t CarrierKey = 0x0E021003;
constexpr uint32_t BoneKey = 0x0E021004;

class HeroRopeTest : public jumpTest::HeroJumpTest
{
protected:
    void SetUp() override
    {
        jumpTest::HeroJumpTest::SetUp();
        g_Rope = {};
        g_Pad = {};
        g_Player = {};
        Int("mi_PlayerControl") = 1;
        // Nothing pressed lately.
        Advance(100.0f);
        for (int32_t action = 0; action < 16; action++)
            PressedAgo(action, 50.0f);
        Var<float>("mt_StickTurnTimes", 0) = -100.0f;
    }
    OBJ_tdst_GameObject* Object(uint32_t key, MATH_tdst_Vector at)
    {
        OBJ_tdst_GameObject* o = m_Bench->Plain(key);
        AI_OBJSetPos(o, &at);
        AI_OBJSetSight(o, &jumpTest::Sight);
        return o;
    }
    bool Started(int32_t action) const
    {
        return std::find(g_Edges.Started.begin(), g_Edges.Started.end(), action) != g_Edges.Started.end();
    }
    // The game action pressed this moment (pad row 0), as the Global records it.
    void PressedAgo(int32_t action, float seconds = 0.0f)
    {
        OBJ_tdst_GameObject* global = SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey);
        *SCR_pVar<float>(fix::ScriptBench::Vars(global), SCR_Var(Global_Vars, "mf_PressTimes"),
                         static_cast<uint32_t>(action)) = AI_TIMEGetTime() - seconds;
    }
    AI_tdst_Function* Track() const { return fix::ScriptBench::Instance(m_Hero)->apst_Tracks[2].Get(); }
    bool OnTrack(uint32_t key) const { return Track() == AI_pst_FunctionOfKey(key); }
    MATH_tdst_Vector Position() const
    {
        MATH_tdst_Vector p;
        AI_OBJGetPos(m_Hero, &p);
        return p;
    }
    // The fall the routine started, -1 for none.
    int32_t FallAction() const
    {
        const auto calls = Calls("fn_TransitionToFall");
        return calls.empty() ? -1 : static_cast<int32_t>(calls.back().Args[0]);
    }
};
} // namespace ropeTest
