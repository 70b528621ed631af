// The slot search around a main actor: the slot of the attacker's side, the
// nearer free neighbour, a full ring, keeping a fresh slot, the
// results it leaves, and its failures.
#include "AIfunctions_obj.h"
#include "CombatBench.h"
#include "CombatPrivate.h"

#include <cmath>

namespace
{
constexpr float Pi = 3.14159265f;
constexpr float Ring = 3.0f; // radius 2 and a quarter of the depth 4

class CombatSlotSearch : public CombatBench
{
protected:
    void SetUp() override
    {
        CombatBench::SetUp();
        ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Combat_C_KindTarget), 1);
        Int("mi_LayoutSlotCount") = 4;
        Float("mf_RingRadius") = 2.0f;
        Float("mf_RingDepth") = 4.0f;
        m_Placeholder = Actor();
        Obj("mo_BlockedSlotMark") = m_Placeholder;
    }
    // The hero at the point and his ring of four slots laid out at angle 0:
    // slot i points at i quarter turns, its sector runs a quarter turn on.
    void HeroAt(float x, float y)
    {
        const MATH_tdst_Vector p{x, y, 0.0f};
        AI_OBJSetPos(m_Hero, &p);
        fn_ComputeFormationRing(m_Manager, 0, 0, 4, 2.0f, 4.0f, 0.0f);
        m_HeroAt = p;
    }
    // An attacker at the distance and angle (degrees) from the hero.
    OBJ_tdst_GameObject* From(float degrees, float distance = 6.0f)
    {
        OBJ_tdst_GameObject* a = Actor();
        const float r = degrees * Pi / 180.0f;
        const MATH_tdst_Vector p{m_HeroAt.x + distance * std::cos(r), m_HeroAt.y + distance * std::sin(r), 0.0f};
        AI_OBJSetPos(a, &p);
        return a;
    }
    OBJ_tdst_GameObject* Owner(int32_t slot) { return Obj("mo_SlotOwner", Combat_ul_Slot(slot, 0)).Get(); }
    void Take(int32_t slot, OBJ_tdst_GameObject* who, float at = 100.0f)
    {
        Obj("mo_SlotOwner", Combat_ul_Slot(slot, 0)) = who;
        Float("mf_SlotTakenTime", Combat_ul_Slot(slot, 0)) = at;
    }
    int32_t Search(OBJ_tdst_GameObject* attacker)
    {
        fn_FindFormationSlot(m_Manager, m_Hero, attacker, 63);
        return Int("mi_ChosenLayout") < 0 ? -1 : Int("mi_ChosenSlot");
    }

    OBJ_tdst_GameObject* m_Placeholder = nullptr;
    MATH_tdst_Vector m_HeroAt{};
};
} // namespace

TEST_F(CombatSlotSearch, AnAttackerTakesTheSlotOfItsSide)
{
    HeroAt(0.0f, 0.0f);
    const struct
    {
        float degrees;
        int32_t slot;
    } cases[] = {{0.0f, 0}, {89.0f, 0}, {91.0f, 1}, {200.0f, 2}, {300.0f, 3}};
    for (const auto& c : cases)
    {
        for (int32_t j = 0; j < 4; j++)
            Take(j, nullptr, 0.0f);
        OBJ_tdst_GameObject* a = From(c.degrees);
        EXPECT_EQ(Search(a), c.slot) << c.degrees;
        EXPECT_EQ(Owner(c.slot), a) << c.degrees;
        EXPECT_EQ(Int("mi_NextSlot"), (c.slot + 1) % 4) << c.degrees;
        EXPECT_EQ(Float("mf_SlotTakenTime", Combat_ul_Slot(c.slot, 0)), 100.0f);
    }
    // The place given is the middle of the slot's sector on the ring.
    const float mid = 315.0f * Pi / 180.0f;
    MATH_tdst_Vector place{};
    fn_GetChosenMarkerPos(m_Manager, &place);
    EXPECT_NEAR(place.x, Ring * std::cos(mid), 1e-4f);
    EXPECT_NEAR(place.y, Ring * std::sin(mid), 1e-4f);
    EXPECT_EQ(Float("mf_SlotFirstTakenTime", 0), 100.0f);
}

TEST_F(CombatSlotSearch, ATakenSlotSendsItToTheNeighbourWhoseDirectionLiesNearerItsPosition)
{
    // Equal walks from sector 1 to slots 0 (back) and 2 (forward): the
    // attacker's own position is measured against the two direction
    // vectors, wherever the hero stands.
    const struct
    {
        float heroX;
        int32_t slot;
    } cases[] = {{100.0f, 0}, {-100.0f, 2}};
    for (const auto& c : cases)
    {
        for (int32_t j = 0; j < 4; j++)
            Take(j, nullptr, 0.0f);
        HeroAt(c.heroX, 0.0f);
        OBJ_tdst_GameObject* other = Actor();
        Take(1, other);
        EXPECT_EQ(Search(From(120.0f)), c.slot) << c.heroX;
        EXPECT_EQ(Owner(1), other);
    }
    for (int32_t j = 0; j < 4; j++)
        Take(j, nullptr, 0.0f);
    Take(1, Actor());
    Take(2, Actor());
    // From sector 2, with slots 1 and 2 taken: slot 3 one step forward
    // beats slot 0 two steps back.
    EXPECT_EQ(Search(From(250.0f)), 3);
}

TEST_F(CombatSlotSearch, AFullRingHasNoSlotButTheAttackersOwnStaleOne)
{
    HeroAt(0.0f, 0.0f);
    OBJ_tdst_GameObject* others[3] = {Actor(), Actor(), Actor()};
    for (int32_t j = 1; j < 4; j++)
        Take(j, others[j - 1]);
    OBJ_tdst_GameObject* a = From(190.0f);
    Take(0, Actor());
    EXPECT_EQ(Search(a), -1);
    EXPECT_NE(Owner(0), a);
    // Its own slot 6 s old is given up and, the only free one, taken again
    // by both walks from its sector's slot 2.
    Take(0, a, 94.0f);
    EXPECT_EQ(Search(a), 0);
    EXPECT_EQ(Float("mf_SlotTakenTime", Combat_ul_Slot(0, 0)), 100.0f);
    EXPECT_EQ(Owner(2), others[1]);
}

TEST_F(CombatSlotSearch, ASlotIsKeptUnderFiveSecondsThenSearchedAgain)
{
    HeroAt(0.0f, 0.0f);
    OBJ_tdst_GameObject* a = From(10.0f);
    Take(3, a, 97.0f);
    EXPECT_EQ(Search(a), 3);
    EXPECT_EQ(Float("mf_SlotTakenTime", Combat_ul_Slot(3, 0)), 97.0f);
    EXPECT_EQ(Float("mf_SlotFirstTakenTime", 0), 0.0f) << "a kept slot is no new taking";
    SetClock(102.5f, 1.0f / 60.0f);
    EXPECT_EQ(Search(a), 0);
    EXPECT_EQ(Owner(3), nullptr);
    EXPECT_EQ(Float("mf_SlotTakenTime", Combat_ul_Slot(0, 0)), 102.5f);
}

TEST_F(CombatSlotSearch, WhereInItsSectorTheAttackerStandsCountsWithTwoOthers)
{
    HeroAt(0.0f, 0.0f);
    Int("mi_LayoutSlotCount") = 4;
    OBJ_tdst_GameObject* a = From(30.0f, 5.0f);
    Take(2, Actor());
    EXPECT_EQ(Search(a), 0);
    EXPECT_EQ(Float("mf_ChosenSectorFraction"), 0.0f) << "one other owner";
    EXPECT_EQ(Float("mf_ChosenAngleOffset"), 0.0f);

    Take(0, nullptr, 0.0f);
    Take(3, Actor());
    Take(1, m_Placeholder); // the placeholder is nobody
    EXPECT_EQ(fn_iCountSlotOwners(m_Manager, m_Hero, a), 2);
    EXPECT_EQ(Search(a), 0);
    EXPECT_NEAR(Float("mf_ChosenSectorFraction"), 1.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(Float("mf_ChosenAngleOffset"), Pi / 6.0f - 0.5f, 1e-4f);
    // 5 from the hero, 2.241 from the marker 3 out at 45 degrees; half the
    // depth is 2.
    const float toMarker = std::sqrt(25.0f + 9.0f - 30.0f * std::cos(Pi / 12.0f));
    EXPECT_NEAR(Float("mf_ChosenDepthRatio"), (5.0f - toMarker) / 2.0f, 1e-4f);
}

TEST_F(CombatSlotSearch, AMarkerObjectGivesItsOwnPlace)
{
    HeroAt(0.0f, 0.0f);
    OBJ_tdst_GameObject* marker = Actor();
    const MATH_tdst_Vector at{1.5f, 2.5f, 0.25f};
    AI_OBJSetPos(marker, &at);
    Obj("mo_SlotMarker", 1) = marker;
    Search(From(100.0f));
    MATH_tdst_Vector place{};
    fn_GetChosenMarkerPos(m_Manager, &place);
    EXPECT_EQ(place.x, 1.5f);
    EXPECT_EQ(place.y, 2.5f);
    EXPECT_EQ(place.z, 0.25f);
}

TEST_F(CombatSlotSearch, AFailedSearchLeavesTheSlots)
{
    HeroAt(0.0f, 0.0f);
    OBJ_tdst_GameObject* a = From(0.0f);
    m_Bench->Log.clear();
    fn_FindFormationSlot(m_Manager, nullptr, a, 63);
    EXPECT_EQ(Int("mi_ChosenLayout"), -1);
    EXPECT_TRUE(Logged("AI Error: Invalid Actor to search for"));
    EXPECT_EQ(Search(a), 0);
    // One step either way and as near to both: the backward slot.
    EXPECT_EQ(Search(From(0.0f)), 3);
    OBJ_tdst_GameObject* stranger = Actor();
    fn_FindFormationSlot(m_Manager, stranger, From(0.0f), 63);
    EXPECT_EQ(Int("mi_ChosenLayout"), -1);
    EXPECT_EQ(Owner(1), nullptr);
    EXPECT_EQ(Owner(2), nullptr);
}
