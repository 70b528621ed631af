// The frame's weapon hits: the hurt each victim receives, one hit per
// victim and blow, the full list, the wall test near the target, the
// recoil on a deflection, the power item's freeze; the slot switches and
// the weapon-on messages a hit drops.
#include "AIfunctions_msg.h"
#include "CombatBench.h"
#include "CombatManager.h"
#include "HeroMessages.h"
#include "HeroProcs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using combat::g;

namespace
{
class WeaponHits : public combat::CombatTest
{
protected:
    OBJ_tdst_GameObject* EnemyAhead(uint32_t key, combat::Enemy answers = {}, float ahead = 1.5f)
    {
        return AddEnemy(key, {0, ahead, 0}, answers);
    }
    void SwordOn() { Int("mi_WeaponActive", 0) = 1; }
    // The power item in hand and swung, with two units of power.
    OBJ_tdst_GameObject* PowerItemOn(uint32_t key)
    {
        OBJ_tdst_GameObject* item = m_Bench->Plain(key);
        HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_PowerItemRef") = item;
        Int("mi_WeaponActive", 1) = 1;
        Int("mi_PowerUnits") = 2;
        return item;
    }
};

TEST_F(WeaponHits, TheSwordsHurtMatchesTheBlowByteForByte)
{
    Stand();
    OBJ_tdst_GameObject* enemy = EnemyAhead(0x0e011010);
    g.Blade[m_Sword] = {enemy};
    g.NextFlags = 2 | 1 << 5;
    Int("mi_WeaponIndex") = 2;
    Int("mi_AttackSector") = 1;
    SwordOn();
    fn_ProcessWeaponHits(m_Hero);

    ASSERT_EQ(g.Hits.size(), 1u);
    AI_tdst_Message expected{};
    expected.pst_Sender = m_Hero;
    expected.st_VectorA = {0, 0, 0};
    expected.st_VectorB = Sight(m_Hero);
    expected.f_ValueA = 50.0f;
    expected.i_Id = 0x14 | 2 << 8 | 1 << 12 | 1 << 20;
    expected.i_Param = 2 * 16;
    expected.i_Type = 1;
    EXPECT_EQ(g.Hits[0].first, enemy);
    const AI_tdst_Message& got = g.Hits[0].second;
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof expected), 0)
        << got.st_VectorA.x << " " << got.st_VectorA.y << " " << got.st_VectorA.z << " / " << got.st_VectorB.x << " "
        << got.st_VectorB.y << " " << got.st_VectorB.z << " / " << got.f_ValueA << " " << got.f_ValueB << " " << got.i_Id
        << " " << got.i_Param << " " << got.i_Type << " " << got.pst_Object.Get() << " " << got.pst_Sender.Get();
    EXPECT_EQ(Int("mi_NbHitObjects"), 1);
}

TEST_F(WeaponHits, DamageByWeaponLevelAndSector)
{
    Stand();
    OBJ_tdst_GameObject* enemy = EnemyAhead(0x0e011011);
    g.Blade[m_Sword] = {enemy};
    SwordOn();
    const struct
    {
        int32_t level, sector;
        float damage;
    } cases[] = {{0, 0, 20}, {0, 1, 25}, {0, 2, 25}, {1, 0, 30}, {2, 2, 50}, {3, 0, 1000}, {3, 2, 1000}};
    for (const auto& c : cases)
    {
        g.Hits.clear();
        fn_ClearWeaponHitList(m_Hero);
        Int("mi_WeaponIndex") = c.level;
        Int("mi_AttackSector") = c.sector;
        fn_ProcessWeaponHits(m_Hero);
        ASSERT_EQ(g.Hits.size(), 1u);
        EXPECT_FLOAT_EQ(g.Hits[0].second.f_ValueA, c.damage) << c.level << " " << c.sector;
    }
}

TEST_F(WeaponHits, AnEnemyIsHitOncePerBlowAndTheListHoldsTen)
{
    Stand();
    std::vector<OBJ_tdst_GameObject*> many;
    for (uint32_t i = 0; i < 10; i++)
        many.push_back(EnemyAhead(0x0e011020 + i));
    g.Blade[m_Sword] = many;
    SwordOn();
    fn_ProcessWeaponHits(m_Hero);
    fn_ProcessWeaponHits(m_Hero);
    EXPECT_EQ(g.Hits.size(), 10u);
    EXPECT_EQ(Int("mi_NbHitObjects"), 10);

    // An eleventh enemy reached by the same blow is not hit.
    g.Blade[m_Sword] = {EnemyAhead(0x0e01102a)};
    fn_ProcessWeaponHits(m_Hero);
    EXPECT_EQ(g.Hits.size(), 10u);

    // A new blow starts a new list.
    fn_ClearWeaponHitList(m_Hero);
    fn_ProcessWeaponHits(m_Hero);
    EXPECT_EQ(g.Hits.size(), 11u);
}

TEST_F(WeaponHits, OnlyWhatLiesInFrontIsHit)
{
    Stand();
    OBJ_tdst_GameObject* behind = AddEnemy(0x0e011030, {0, -1.5f, 0});
    OBJ_tdst_GameObject* side = AddEnemy(0x0e011031, {1.5f, 0.1f, 0});
    g.Blade[m_Sword] = {behind, side};
    SwordOn();
    fn_ProcessWeaponHits(m_Hero);
    EXPECT_TRUE(g.Hits.empty());
}

TEST_F(WeaponHits, NoWallTestWithTheTargetWithinFourMetres)
{
    Stand();
    SwordOn();
    OBJ_tdst_GameObject* near = AddEnemy(0x0e011032, {0, 3.9f, 0});
    HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_CombatTarget") = near;
    fn_ProcessWeaponHits(m_Hero);
    EXPECT_EQ(g.WallCasts, 0);

    MATH_tdst_Vector farther = {0, 4.1f, 0};
    AI_OBJSetPos(near, &farther);
    fn_ProcessWeaponHits(m_Hero);
    EXPECT_EQ(g.WallCasts, 1);
}

TEST_F(WeaponHits, ADeflectedBlowRecoilsByResult)
{
    Stand();
    for (int32_t result : {2, 3, 4})
    {
        g.Hits.clear();
        g.Pulses.clear();
        Int("mi_State") = 1101;
        Int("mi_ChainHits") = 3;
        fn_ClearWeaponHitList(m_Hero);
        combat::Enemy answers;
        answers.HitResult = result;
        OBJ_tdst_GameObject* enemy = EnemyAhead(0x0e011040 + static_cast<uint32_t>(result), answers);
        g.Blade[m_Sword] = {enemy};
        SwordOn();
        fn_ProcessWeaponHits(m_Hero);
        ASSERT_EQ(g.Hits.size(), 1u);
        if (result == 3)
        {
            // Result 3 only sparks: the blow goes on.
            EXPECT_EQ(Int("mi_State"), 1101);
            EXPECT_EQ(Int("mi_WeaponActive", 0), 1);
            continue;
        }
        EXPECT_EQ(CurrentAction(), 593) << result;
        EXPECT_EQ(Int("mi_State"), 1139);
        EXPECT_EQ(Int("mi_BehaviourClass"), 10);
        EXPECT_EQ(Int("mi_WeaponActive", 0), 0);
        EXPECT_EQ(Int("mi_NbHitObjects"), 0);
        EXPECT_EQ(Int("mi_ChainHits"), 0);
        EXPECT_EQ(Int("mi_CounterWindow"), result == 4 ? 1 : 0);
        if (result == 4)
        {
            EXPECT_FLOAT_EQ(Float("mt_CounterInput"), -1.0f);
        }
    }
}

TEST_F(WeaponHits, ThePowerItemFreezesForTwoUnits)
{
    Stand();
    OBJ_tdst_GameObject* item = PowerItemOn(0x0e011050);

    // Frozen before the hit already: no freeze.
    combat::Enemy frozen;
    frozen.Accepts = {C_ActorInteraction_Frozen_Status};
    g.Blade[item] = {EnemyAhead(0x0e011051, frozen)};
    fn_ProcessWeaponHits(m_Hero);
    ASSERT_EQ(g.Hits.size(), 1u);
    EXPECT_EQ(g.Hits[0].second.i_Id & 0xff, 0x16);
    EXPECT_EQ((g.Hits[0].second.i_Id >> 20) & 3, 2);
    EXPECT_FLOAT_EQ(g.Hits[0].second.f_ValueA, 0.0f);
    EXPECT_EQ(Int("mi_PowerUnits"), 2);

    // Frozen by this hit: two units go, the companion hears of it.
    combat::Enemy freezes;
    freezes.AcceptsAfterHit = {C_ActorInteraction_Frozen_Status};
    g.Blade[item] = {EnemyAhead(0x0e011052, freezes)};
    fn_ProcessWeaponHits(m_Hero);
    ASSERT_EQ(g.Hits.size(), 2u);
    EXPECT_EQ(Int("mi_PowerUnits"), 0);
    EXPECT_EQ(std::count(g.Companion.begin(), g.Companion.end(), 343), 1);
}

// A flying foe (hit category 3) under the power item's blade ends the item's
// collection before its hurt goes out: neither it nor what lies after it in
// that frame is struck, and no power is spent. It stays on the blow's list,
// so in the next frame the foe behind it is struck. The sword strikes it.
TEST_F(WeaponHits, ThePowerItemPassesAFlyingFoeAndStrikesNothingAfterIt)
{
    Stand();
    OBJ_tdst_GameObject* item = PowerItemOn(0x0e011070);
    combat::Enemy flying;
    flying.HitCategory = 3;
    flying.AcceptsAfterHit = {C_ActorInteraction_Frozen_Status};
    OBJ_tdst_GameObject* flyer = EnemyAhead(0x0e011071, flying);
    combat::Enemy freezes;
    freezes.AcceptsAfterHit = {C_ActorInteraction_Frozen_Status};
    OBJ_tdst_GameObject* behind = EnemyAhead(0x0e011072, freezes, 2.0f);
    g.Blade[item] = {flyer, behind};

    fn_ProcessWeaponHits(m_Hero);
    EXPECT_TRUE(g.Hits.empty());
    EXPECT_EQ(Int("mi_NbHitObjects"), 1);
    EXPECT_EQ(HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_HitObjects", 0u).Get(), flyer);
    EXPECT_EQ(Int("mi_PowerUnits"), 2);
    EXPECT_EQ(std::count(g.Companion.begin(), g.Companion.end(), 343), 0);

    fn_ProcessWeaponHits(m_Hero);
    ASSERT_EQ(g.Hits.size(), 1u);
    EXPECT_EQ(g.Hits[0].first, behind);
    EXPECT_EQ(g.Hits[0].second.i_Id & 0xff, 0x16);
    EXPECT_EQ(Int("mi_PowerUnits"), 0);

    // A new blow of the sword reaches the flyer.
    g.Hits.clear();
    fn_ClearWeaponHitList(m_Hero);
    Int("mi_WeaponActive", 1) = 0;
    SwordOn();
    g.Blade.clear();
    g.Blade[m_Sword] = {flyer};
    fn_ProcessWeaponHits(m_Hero);
    ASSERT_EQ(g.Hits.size(), 1u);
    EXPECT_EQ(g.Hits[0].first, flyer);
    EXPECT_EQ(g.Hits[0].second.i_Id & 0xf, 4);
}

// The power item and the kick strike with their own hit objects: each
// slot's hurt carries its own id bits, parameter and damage.
TEST_F(WeaponHits, EachSlotsHurtByItsHitObject)
{
    Stand();
    OBJ_tdst_GameObject* item = m_Bench->Plain(0x0e011060);
    OBJ_tdst_GameObject* foot = m_Bench->Plain(0x0e011061);
    HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_PowerItemRef") = item;
    HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_Item5") = foot;
    OBJ_tdst_GameObject* enemy = EnemyAhead(0x0e011062);
    g.NextFlags = 3 | 2 << 5;
    Int("mi_WeaponIndex") = 2;
    Int("mi_AttackSector") = 0;
    const struct
    {
        int32_t slot, units;
        int32_t low, high, param;
        float damage;
    } cases[] = {
        {0, 0, 0x14, 1, 2 * 16, 40.0f}, // the sword: level 2, front; its high bits 1
        {1, 0, 0x14, 0, 64, 0.0f},      // the power item without units: a plain hurt
        {1, 2, 0x16, 2, 64, 0.0f},      // with units: kind 6, high bits 2
        {2, 2, 0x14, 0, 80, 20.0f},     // the kick
    };
    OBJ_tdst_GameObject* const objects[3] = {m_Sword, item, foot};
    for (const auto& c : cases)
    {
        g.Hits.clear();
        g.Blade.clear();
        fn_ClearWeaponHitList(m_Hero);
        for (int32_t s = 0; s < 3; s++)
            Int("mi_WeaponActive", static_cast<uint32_t>(s)) = s == c.slot;
        g.Blade[objects[c.slot]] = {enemy};
        Int("mi_PowerUnits") = c.units;
        fn_ProcessWeaponHits(m_Hero);
        ASSERT_EQ(g.Hits.size(), 1u) << "slot " << c.slot;
        const AI_tdst_Message& m = g.Hits[0].second;
        EXPECT_EQ(m.i_Id & 0xff, c.low) << "slot " << c.slot;
        EXPECT_EQ((m.i_Id >> 8) & 7, 3) << "slot " << c.slot;
        EXPECT_EQ((m.i_Id >> 12) & 7, 2) << "slot " << c.slot;
        EXPECT_EQ((m.i_Id >> 20) & 3, c.high) << "slot " << c.slot;
        EXPECT_EQ(m.i_Param, c.param) << "slot " << c.slot;
        EXPECT_FLOAT_EQ(m.f_ValueA, c.damage) << "slot " << c.slot;
    }

    // One blow of the sword and the kick together reaches the enemy once.
    g.Hits.clear();
    fn_ClearWeaponHitList(m_Hero);
    Int("mi_WeaponActive", 0) = Int("mi_WeaponActive", 2) = 1;
    g.Blade[m_Sword] = {enemy};
    g.Blade[foot] = {enemy};
    fn_ProcessWeaponHits(m_Hero);
    EXPECT_EQ(g.Hits.size(), 1u);
}

TEST_F(WeaponHits, SlotSwitchesRefuseABadSlot)
{
    Stand();
    fn_SetWeaponActivation(m_Hero, -1, 1);
    for (uint32_t s = 0; s < 3; s++)
        EXPECT_EQ(Int("mi_WeaponActive", s), 1);
    fn_SetWeaponActivation(m_Hero, 3, 0);
    for (uint32_t s = 0; s < 3; s++)
        EXPECT_EQ(Int("mi_WeaponActive", s), 1);
    fn_SetWeaponActivation(m_Hero, 1, 0);
    EXPECT_EQ(Int("mi_WeaponActive", 1), 0);
    EXPECT_EQ(Int("mi_WeaponActive", 0), 1);
}

TEST_F(WeaponHits, OnlyTheFirstWeaponOnMessageIsDropped)
{
    Stand();
    const int32_t ids[] = {202, 213, 214, 213};
    for (int32_t id : ids)
    {
        AI_tdst_Message m{};
        m.i_Type = Hero_C_EventType;
        m.i_Id = id;
        AI_MSGSend(m_Hero, &m);
    }
    fn_DiscardWeaponOnMessages(m_Hero);
    const std::vector<AI_tdst_Message> left = fix::ScriptBench::Messages(m_Hero);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].i_Id, 202);
    EXPECT_EQ(left[1].i_Id, 214);
    EXPECT_EQ(left[2].i_Id, 213);
}
} // namespace
