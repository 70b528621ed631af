// Blows: the hurt message a SornMan sends, and what a received blow does:
// ignored, killing, blocked, guard broken or countered.
#include "AIfunctions_msg.h"
#include "SornManBench.h"
#include "SpawnerVars.h"

#include <cmath>

namespace
{
// The tests hand a built message straight to the decode or process call, so neither a message
// track nor a frame of the bench has to run. The helpers build the blow and list the sounds it
// started.
class SornManHurt : public SornManBench
{
protected:
    // A blow as another fighter would send it.
    static AI_tdst_Message Blow(OBJ_tdst_GameObject* from, SornMan_tdst_Blow b, float damage = 5.0f, int32_t param = 0)
    {
        // Zeroed first, so fields a test doesn't set, such as the vectors, hold no leftovers.
        AI_tdst_Message m{};
        m.pst_Sender = from;
        m.i_Id = SornMan_i_HurtId(b);
        m.i_Param = param;
        m.f_ValueA = damage;
        m.i_Type = SornMan_C_HurtType;
        return m;
    }
    // In order: hurt kind, sub-kind, attack kind, direction, two further values and the block
    // type. Direction 3 is given because a 0 there makes the decoder log an error. Packed, this is
    // 4 + (1 << 4) + (3 << 12) = 0x3014.
    static constexpr SornMan_tdst_Blow Melee{4, 1, 0, 3, 0, 0, 0};
    std::vector<uint32_t> Sounds() const
    {
        std::vector<uint32_t> s;
        for (const fix::SoundEvent& e : m_Bench->SoundsStarted())
            s.push_back(e.Event);
        return s;
    }
};
} // namespace

// The id holds the hurt kind from bit 0, the sub-kind from bit 4, the attack kind from 8, the
// direction from 12, value2 from 15, value3 from 17 and the block type from 20. The level travels
// apart, in the param from bit 10.
TEST_F(SornManHurt, SentBlowPacksItsFields)
{
    struct Case
    {
        int32_t kind, value2, direction, value3, block, level;
        int32_t id, param;
    };
    // The all-zero row leaves 0x14, hurt kind 4 with sub-kind 1, which the sender adds by itself.
    // The third row uses 7 and 3 as the largest values of the three-bit and two-bit fields, so a
    // shift that is off by one would run into its neighbour and change the sum.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0x14, 0},
        {3, 0, 3, 0, 0, 2, 0x14 + 0x300 + 0x3000, 2 << 10},
        {7, 3, 7, 7, 3, 3, 0x14 + 0x700 + 0x7000 + (3 << 15) + (7 << 17) + (3 << 20), 3 << 10},
        {5, 2, 5, 4, 2, 1, 0x14 + 0x500 + 0x5000 + (2 << 15) + (4 << 17) + (2 << 20), 1 << 10},
    };
    OBJ_tdst_GameObject* sm = SornMan();
    for (const Case& c : cases)
    {
        // The hero is shared by all the rows; without this the box would still hold the previous
        // row's message and the size check would fail.
        AI_MSGClearBox(m_Hero);
        const MATH_tdst_Vector vec = {1, 2, 3};
        fn_SendHurtMessage(sm, m_Hero, c.kind, c.value2, c.direction, c.value3, c.block, c.level, 7.5f, &vec, 0.0f);
        const std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(m_Hero);
        ASSERT_EQ(box.size(), 1u);
        EXPECT_EQ(box[0].i_Type, 1);
        EXPECT_EQ(box[0].i_Id, c.id) << c.kind;
        EXPECT_EQ(box[0].i_Param, c.param);
        EXPECT_EQ(box[0].f_ValueA, 7.5f);
        EXPECT_EQ(box[0].st_VectorB.z, 3.0f);
        EXPECT_EQ(box[0].pst_Sender.Get(), sm);
        // The hero decodes the same fields.
        const SornMan_tdst_Blow b = SornMan_st_DecodeHurtId(box[0].i_Id);
        EXPECT_EQ(b.i_AttackKind, c.kind);
        EXPECT_EQ(b.i_Direction, c.direction);
        EXPECT_EQ(b.i_BlockType, c.block);
    }
}

// An attack of its own takes its fields from two packed words. The words order them differently
// from the message id: attack kind 2 goes from bit 4 to bit 8, and direction 2 from bit 3 of the
// second word to bit 12.
TEST_F(SornManHurt, OwnAttackReadsItsDescriptionWords)
{
    OBJ_tdst_GameObject* sm = SornMan();
    // Attack kind 2 (bits 4-6), attack value 5 (7-9), block type 1 (10-11);
    // second value 3 (bits 1-2), direction 2 (3-5).
    Int(sm, "mi_AttackDesc") = (2 << 4) | (5 << 7) | (1 << 10);
    Int(sm, "mi_AttackDesc2") = (3 << 1) | (2 << 3);
    Int(sm, "mi_AttackLevel") = 2;
    Float(sm, "mf_AttackStrength") = 4.0f;
    Float(sm, "mf_AttackFactor") = 1.5f;
    fn_SendAttack(sm, C_ActorCode_Hero);
    const std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(m_Hero);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, SornMan_i_HurtId({4, 1, 2, 2, 3, 5, 1}));
    EXPECT_EQ(box[0].i_Param, 2 << 10);
    // The damage is strength times factor, 4.0 * 1.5 = 6.0.
    EXPECT_EQ(box[0].f_ValueA, 6.0f);
    EXPECT_EQ(box[0].st_VectorB.x, 1.0f);
}

TEST_F(SornManHurt, IgnoredWithoutSpawner)
{
    OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, false);
    const AI_tdst_Message m = Blow(m_Hero, Melee);
    EXPECT_EQ(fn_ProcessHurtMessage(sm, &m), SornMan_C_HurtIgnored);
    // The refusal leaves no trace: the hit mark and the last blow's kind stay 0, so nothing later
    // can react to it.
    EXPECT_EQ(Int(sm, "mi_WasHit"), 0);
    EXPECT_EQ(Int(sm, "mi_HurtKind"), 0);
}

// While its spawner's arrival cinematic plays, blows are ignored; once it
// has played (state 2) they land.
TEST_F(SornManHurt, IgnoredWhileTheArrivalCinematicPlays)
{
    OBJ_tdst_GameObject* spawner = m_Bench->Object(m_NextKey++, Spawner_Vars);
    char* sv = fix::ScriptBench::Vars(spawner);
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(sv, SCR_Var(Spawner_Vars, "mo_Cinematic")) = m_Bench->Plain(m_NextKey++);
    // A reference into the spawner's own variables, so the assignment of 2 further down is what
    // the next check reads.
    int32_t& state = *SCR_pVar<int32_t>(sv, SCR_Var(Spawner_Vars, "mi_CinematicState"));
    state = 1;
    OBJ_tdst_GameObject* sm = SornMan();
    // Replaces the spawner the bench gave it. This must come before the first blow, since the
    // cinematic is looked up through this variable.
    V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Spawner") = spawner;
    const AI_tdst_Message m = Blow(m_Hero, Melee);
    EXPECT_EQ(fn_bSpawnerCinematicRunning(sm), 1);
    EXPECT_EQ(fn_ProcessHurtMessage(sm, &m), SornMan_C_HurtIgnored);
    EXPECT_EQ(Int(sm, "mi_WasHit"), 0);
    state = 2;
    EXPECT_EQ(fn_bSpawnerCinematicRunning(sm), 0);
    EXPECT_NE(fn_ProcessHurtMessage(sm, &m), SornMan_C_HurtIgnored);
}

TEST_F(SornManHurt, DecodeFillsTheLastBlowAndFrontsAMissingDirection)
{
    OBJ_tdst_GameObject* sm = SornMan();
    // The direction is 0 here, to be read as 3. The param packs the attacker's class 2 from bit 0,
    // the second class 3 from bit 4, the flags 1 from bit 8 and the level 2 from bit 10.
    const AI_tdst_Message m = Blow(m_Hero, {6, 2, 5, 0, 1, 3, 2}, 12.0f, 2 | (3 << 4) | (1 << 8) | (2 << 10));
    fn_DecodeHurtMessage(sm, &m);
    EXPECT_EQ(Int(sm, "mi_HurtKind"), 6);
    EXPECT_EQ(Int(sm, "mi_HurtSubKind"), 2);
    EXPECT_EQ(Int(sm, "mi_AttackKind"), 5);
    EXPECT_EQ(Int(sm, "mi_AttackDirection"), 3);
    EXPECT_EQ(Int(sm, "mi_BlockType"), 2);
    EXPECT_EQ(Int(sm, "mi_AttackerClass"), 2);
    EXPECT_EQ(Int(sm, "mi_AttackerClassB"), 3);
    EXPECT_EQ(Int(sm, "mi_HurtFlags"), 1);
    EXPECT_EQ(Int(sm, "mi_AttackLevelIn"), 2);
    EXPECT_EQ(Float(sm, "mf_Damage"), 12.0f);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Attacker").Get(), m_Hero);
    EXPECT_TRUE(Logged("AI ERROR: No Direction found in Attack Message"));

    // Its own message changes nothing.
    Int(sm, "mi_HurtKind") = 0;
    // A blow whose sender is the receiver itself. Had it been decoded, the kind set to 0 just
    // before would now be 4.
    const AI_tdst_Message own = Blow(sm, Melee);
    fn_DecodeHurtMessage(sm, &own);
    EXPECT_EQ(Int(sm, "mi_HurtKind"), 0);
}

TEST_F(SornManHurt, TrapKillsEvenABlockingSornMan)
{
    // Hurt kind 1 is the trap. It has to be tested ahead of the block, or this SornMan would
    // answer blocked and live.
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mi_Blocking") = 1;
    Int(sm, "mi_Behavior") = 80; // would block any other blow
    const AI_tdst_Message m = Blow(m_Hero, {1, 0, 0, 3, 0, 0, 0});
    EXPECT_EQ(fn_ProcessHurtMessage(sm, &m), SornMan_C_HurtLanded);
    EXPECT_EQ(Int(sm, "mi_Dead"), 1);
    EXPECT_EQ(Int(sm, "mi_FightMode"), 6);
    // The kind is cleared once the blow is dealt with, so the same blow is not taken up again.
    EXPECT_EQ(Int(sm, "mi_HurtKind"), 0);
}

TEST_F(SornManHurt, CountersStopAtTheLimitAndNeverWithoutOne)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mi_DefenceFlags") = static_cast<int32_t>(0x80000000u);
    Int(sm, "mi_MaxCounters") = 2;
    const AI_tdst_Message m = Blow(m_Hero, Melee);
    for (int32_t i = 0; i < 2; i++)
    {
        // Set anew before each blow, so that every pass starts from the same history and the
        // counter count is the one thing that differs.
        Int(sm, "mi_HitHistory") = 0x80000;
        EXPECT_EQ(fn_ProcessHurtMessage(sm, &m), SornMan_C_HurtCountered) << i;
    }
    EXPECT_EQ(Int(sm, "mi_CounterCount"), 2);
    EXPECT_EQ(Sounds(), (std::vector<uint32_t>{0xf00300ec, 0xf00300ec}));
    Int(sm, "mi_HitHistory") = 0x80000;
    // With the count at 2 of 2 the same blow under the same history is no longer countered. How it
    // ends instead is left open.
    EXPECT_NE(fn_ProcessHurtMessage(sm, &m), SornMan_C_HurtCountered);

    // The same flags and history but no limit set: a missing limit means no counters, not
    // unlimited ones.
    OBJ_tdst_GameObject* never = SornMan();
    Int(never, "mi_DefenceFlags") = static_cast<int32_t>(0x80000000u);
    Int(never, "mi_HitHistory") = 0x80000;
    EXPECT_NE(fn_ProcessHurtMessage(never, &m), SornMan_C_HurtCountered);
    EXPECT_EQ(Int(never, "mi_CounterCount"), 0);
}

TEST_F(SornManHurt, GuardBreaksOnABlockTypeOneBlow)
{
    OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, true, {124, 125});
    Aim(sm, m_Hero, {0, -2, 0});
    Int(sm, "mi_Blocking") = 1;
    Float(sm, "mf_BlockPauseTime") = 2.0f;
    // The last field, block type 1, is the one difference from the melee blow; it adds 1 << 20 to
    // the id.
    const AI_tdst_Message m = Blow(m_Hero, {4, 1, 0, 3, 0, 0, 1});
    EXPECT_EQ(fn_ProcessHurtMessage(sm, &m), SornMan_C_HurtGuardBroken);
    EXPECT_EQ(Sounds(), (std::vector<uint32_t>{0xf00300eb}));
    EXPECT_EQ(Int(sm, "mi_Blocking"), 0);
    EXPECT_EQ(Int(sm, "mi_CountersAllowed"), 0);
    // The pause is stored as the time it ends: the clock stands at 100, and 100 + 2 = 102.
    EXPECT_EQ(Float(sm, "mt_BlockPause"), 102.0f);
    EXPECT_EQ(Int(sm, "mi_HurtKind"), 0);
}

TEST_F(SornManHurt, ABlockTurnsAtOnceOnlyPastTheThreshold)
{
    struct Case
    {
        float behind; // along the SornMan's sight, negative = behind it
        bool turns;
    };
    // The two distances lie on either side of the threshold. At 2 behind, the sight flips from y =
    // -1 to y = 1 within the call; at 0.5 behind, the blow is blocked as well but the sight stays.
    for (const Case c : {Case{-2.0f, true}, Case{-0.5f, false}})
    {
        OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, true, {30, 58, 59, 60});
        Int(sm, "mi_Behavior") = 80; // blocks every blow
        // The sight is (0, -1, 0): a target at +y stands behind.
        Aim(sm, m_Hero, {0, -c.behind, 0});
        const AI_tdst_Message m = Blow(m_Hero, Melee);
        EXPECT_EQ(fn_ProcessHurtMessage(sm, &m), SornMan_C_HurtBlocked);
        EXPECT_EQ(Int(sm, "mi_BlockCount"), 1);
        const MATH_tdst_Vector s = Sight(sm);
        EXPECT_NEAR(s.y, c.turns ? 1.0f : -1.0f, 1e-4f) << c.behind;
    }
}

// Both blows return the same answer, landed, so the result alone doesn't tell a death from a hurt;
// the dead mark does. The blows go to one SornMan in this order, because the first must leave it
// alive.
TEST_F(SornManHurt, LethalDamageKillsAndOtherBlowsHurt)
{
    OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, true, {124, 125});
    Aim(sm, m_Hero, {0, -2, 0});
    const AI_tdst_Message hurt = Blow(m_Hero, Melee, 20.0f);
    EXPECT_EQ(fn_ProcessHurtMessage(sm, &hurt), SornMan_C_HurtLanded);
    EXPECT_EQ(Int(sm, "mi_Dead"), 0);
    EXPECT_EQ(Int(sm, "mi_WasHit"), 1);
    // Facing the hero: the facing reaction 125 starts.
    EXPECT_EQ(Int(sm, "mi_BehaviorFlags"), 0x1000000);

    const AI_tdst_Message lethal = Blow(m_Hero, Melee, 1000.0f);
    EXPECT_EQ(fn_ProcessHurtMessage(sm, &lethal), SornMan_C_HurtLanded);
    EXPECT_EQ(Int(sm, "mi_Dead"), 1);
}
