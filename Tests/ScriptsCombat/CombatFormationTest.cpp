// The formation rings: room for an attacker, full rings, stale and leaving
// holders, holder counts and distances, and placing an actor near a point.
#include "AIfunctions_obj.h"
#include "CombatBench.h"
#include "CombatPrivate.h"

#include <vector>

namespace
{
// The tests write the manager's script variables by name, call one ring function, then check its
// return value and the variables it leaves behind. SetUp makes the hero main actor 0 with an open
// ring. Ring then fills that ring's slots and At places actors at known distances. A slot is
// addressed through Combat_ul_Slot with the slot first and the main actor second. The placement
// test needs no manager and feeds its function a cost callback instead. The choice of a target
// also depends on g_Busy, which the busy query in this file reads.
class CombatFormation : public CombatBench
{
protected:
    void SetUp() override
    {
        CombatBench::SetUp();
        ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Combat_C_KindTarget), 1);
        // Needs to be above 0: a ring of radius 0 is passed over even when it has a free slot, so
        // the tests for room would all get -1.
        Float("mf_LayoutRadius", 0) = 3.0f;
    }
    // Ring 0 of the hero with the count and the holders (null = free).
    void Ring(std::vector<OBJ_tdst_GameObject*> holders)
    {
        // The count includes null entries, so Ring({a, nullptr}) is a ring of two slots with one
        // free. Slots beyond the new size keep their earlier holders and merely fall outside the
        // count.
        Int("mi_NbAttackers", 0) = static_cast<int32_t>(holders.size());
        for (size_t j = 0; j < holders.size(); j++)
            Obj("mo_Attacker", Combat_ul_Slot(static_cast<int32_t>(j), 0)) = holders[j];
    }
    // With the hero at the origin, x is also the new actor's distance from him.
    OBJ_tdst_GameObject* At(float x)
    {
        OBJ_tdst_GameObject* o = Actor();
        const MATH_tdst_Vector p{x, 0, 0};
        AI_OBJSetPos(o, &p);
        return o;
    }
};
} // namespace

TEST_F(CombatFormation, ARingHasRoomForAFreeSlotOrTheAttackersOwn)
{
    OBJ_tdst_GameObject *a = Actor(), *b = Actor(), *me = Actor();
    // A ring of no slots counts as full, not as free, and the search for a layout then answers -1.
    Ring({});
    EXPECT_EQ(LayoutMatrix_IsFull(m_Manager, 0, 0, me), 1);
    EXPECT_EQ(GetBestLayoutFromActor(m_Manager, 0, me), -1);
    Ring({a, b});
    EXPECT_EQ(LayoutMatrix_IsFull(m_Manager, 0, 0, me), 1);
    // No slot is free here, yet the ring has room for an attacker that already holds one of its
    // slots.
    Ring({a, me});
    EXPECT_EQ(LayoutMatrix_IsFull(m_Manager, 0, 0, me), 0);
    EXPECT_EQ(GetBestLayoutFromActor(m_Manager, 0, me), 0);
    Ring({a, nullptr});
    EXPECT_EQ(LayoutMatrix_IsFull(m_Manager, 0, 0, me), 0);
    Float("mf_LayoutRadius", 0) = 0.0f;
    EXPECT_EQ(GetBestLayoutFromActor(m_Manager, 0, me), -1);

    // Emptied so that the messages looked for below can only come from the calls that follow.
    m_Bench->Log.clear();
    EXPECT_EQ(LayoutMatrix_IsFull(m_Manager, 2, 0, me), 1);
    EXPECT_EQ(LayoutMatrix_IsFull(m_Manager, 0, 1, me), 1);
    EXPECT_EQ(LayoutMatrix_IsFull(m_Manager, -1, 0, me), 1);
    EXPECT_TRUE(Logged("Invalid Actor index"));
    EXPECT_TRUE(Logged("Invalid Layout index"));
    // An index out of range reads as full, but a null attacker gets 0 while the ring has a free
    // slot. Only the log tells that 0 from real room.
    EXPECT_EQ(LayoutMatrix_IsFull(m_Manager, 0, 0, nullptr), 0);
    EXPECT_TRUE(Logged("LayoutMatrix_IsFull: Invalid Actor"));
}

TEST_F(CombatFormation, TheCompanionsRingFillsWithOneHolderTheHerosWithAWave)
{
    OBJ_tdst_GameObject* companion = Actor();
    AI_AISetMainActor(companion, 1);
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, companion, Combat_C_KindTarget), 1);
    ASSERT_EQ(fn_iGetMainActorIndex(m_Manager, companion), 1);
    // Slot 4 rather than the first, so the holder is found only if the search goes on past empty
    // slots.
    Obj("mo_Attacker", Combat_ul_Slot(4, 1)) = Actor();
    EXPECT_EQ(fn_iIsFormationFull(m_Manager, 1, 0), 1);

    Int("mi_WaveSize") = 3;
    std::vector<int32_t> full;
    for (int32_t j = 0; j < 4; j++)
    {
        Obj("mo_Attacker", Combat_ul_Slot(j, 0)) = Actor();
        full.push_back(fn_iIsFormationFull(m_Manager, 0, 0));
    }
    // With a wave size of 3 the answer is 1 at exactly three holders. One or two give 0, and so
    // does a fourth.
    EXPECT_EQ(full, (std::vector<int32_t>{0, 0, 1, 0}));
    // Bad indices give -1, which is neither full nor free. A caller has to compare with 1, since
    // -1 is also true as a condition.
    for (auto [a, b] : {std::pair{5, 0}, std::pair{0, -1}, std::pair{-1, 0}})
        EXPECT_EQ(fn_iIsFormationFull(m_Manager, a, b), -1) << a << " " << b;
}

TEST_F(CombatFormation, StaleAndLeavingHoldersAreFreedWholly)
{
    OBJ_tdst_GameObject *a = Actor(), *b = Actor();
    // The same actor holds slots 0 and 2, so removal must go on after its first match.
    Ring({a, b, a});
    for (int32_t j = 0; j < 3; j++)
    {
        Int("mi_SlotMode", Combat_ul_Slot(j, 0)) = 2;
        Int("mi_SlotState", Combat_ul_Slot(j, 0)) = 9;
        Float("mf_SlotValue", Combat_ul_Slot(j, 0)) = 1.0f;
    }
    // Set to a running wave, because removing a holder must also bring the wave state back to 0.
    Int("mi_WaveState") = 2;
    fn_RemoveFromFormations(m_Manager, a);
    for (int32_t j : {0, 2})
    {
        const uint32_t e = Combat_ul_Slot(j, 0);
        EXPECT_FALSE(Obj("mo_Attacker", e));
        EXPECT_EQ(Int("mi_SlotMode", e) + Int("mi_SlotState", e), 0);
        EXPECT_EQ(Float("mf_SlotValue", e), 0.0f);
    }
    EXPECT_EQ(Obj("mo_Attacker", Combat_ul_Slot(1, 0)).Get(), b);
    EXPECT_EQ(Int("mi_WaveState"), 0);

    // The bench clock stands at 100, so this claim is 4.9 s old and stays. At 95.0 it is exactly 5
    // s old and goes: the limit itself counts as stale.
    Float("mt_SlotTime", Combat_ul_Slot(1, 0)) = 95.1f;
    fn_ReleaseStaleSlots(m_Manager);
    EXPECT_TRUE(Obj("mo_Attacker", Combat_ul_Slot(1, 0)));
    Float("mt_SlotTime", Combat_ul_Slot(1, 0)) = 95.0f;
    fn_ReleaseStaleSlots(m_Manager);
    EXPECT_FALSE(Obj("mo_Attacker", Combat_ul_Slot(1, 0)));
}

TEST_F(CombatFormation, AnActorLeavingOneMainActorKeepsItsSlotAtTheOther)
{
    OBJ_tdst_GameObject* companion = Actor();
    AI_AISetMainActor(companion, 1);
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, companion, Combat_C_KindTarget), 1);
    OBJ_tdst_GameObject *a = Actor(), *b = Actor();
    Ring({a, b});
    // The same actor now holds slot 0 at the hero and slot 3 at the companion; only the first may
    // be freed.
    Obj("mo_Attacker", Combat_ul_Slot(3, 1)) = a;
    Int("mi_WaveState") = 2;
    fn_ReleaseTargetSlots(m_Manager, C_ActorCode_Hero, a);
    EXPECT_FALSE(Obj("mo_Attacker", Combat_ul_Slot(0, 0)));
    EXPECT_EQ(Obj("mo_Attacker", Combat_ul_Slot(1, 0)).Get(), b);
    EXPECT_EQ(Obj("mo_Attacker", Combat_ul_Slot(3, 1)).Get(), a);
    EXPECT_EQ(Int("mi_WaveState"), 0);

    // Nothing of its own at that main actor: the engagement stays.
    Int("mi_WaveState") = 2;
    fn_ReleaseTargetSlots(m_Manager, C_ActorCode_Hero, a);
    // The actor passed as the target is no main actor, so b keeps its slot although it is the one
    // named.
    fn_ReleaseTargetSlots(m_Manager, Actor(), b);
    EXPECT_EQ(Int("mi_WaveState"), 2);
    EXPECT_EQ(Obj("mo_Attacker", Combat_ul_Slot(1, 0)).Get(), b);
}

TEST_F(CombatFormation, RerolledModesStayBelowThree)
{
    Ring({Actor(), Actor(), nullptr, Actor(), Actor()});
    Float("mt_MainActorNear", 0) = 90.0f;
    // One bucket for each mode 0 to 2, and a last one that gathers whatever lies above. The clamp
    // sends negative modes to bucket 0, so only the upper bound is tested.
    std::vector<int32_t> seen(4, 0);
    for (int32_t n = 0; n < 200; n++)
    {
        // Set again in each round, so the 0 read afterwards comes from this round's reroll. Four
        // held slots over 200 rounds give 800 draws, enough for each mode to turn up.
        Float("mf_SlotValue", Combat_ul_Slot(0, 0)) = 1.0f;
        fn_RerollSlotModes(m_Manager);
        EXPECT_EQ(Float("mf_SlotValue", Combat_ul_Slot(0, 0)), 0.0f);
        for (int32_t j : {0, 1, 3, 4})
            seen[static_cast<size_t>(std::clamp(Int("mi_SlotMode", Combat_ul_Slot(j, 0)), 0, 3))]++;
        ASSERT_EQ(Int("mi_SlotMode", Combat_ul_Slot(2, 0)), 0) << "a free slot keeps its mode";
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_EQ(seen[3], 0);
}

TEST_F(CombatFormation, HolderCountsAndDistancesLeaveOutTheSkipActor)
{
    const MATH_tdst_Vector origin{0, 0, 0};
    AI_OBJSetPos(m_Hero, &origin);
    OBJ_tdst_GameObject *near = At(2.0f), *edge = At(4.0f), *far = At(6.0f), *skip = At(1.0f), *me = Actor();
    Obj("mo_SkipActor") = skip;
    Ring({near, edge, far, skip, nullptr});
    // Near at 2 m and edge at 4 m count, far at 6 m does not. The skip actor is the closest of all
    // at 1 m and is still left out.
    EXPECT_EQ(fn_iCountCloseAttackers(m_Manager, m_Hero), 2);
    EXPECT_EQ(fn_iCountCloseAttackers(m_Manager, Actor()), 0);
    // The slots an actor could use are the free ones plus its own: one for me, and two for far,
    // which holds a slot already.
    EXPECT_EQ(fn_iCountSlotsFor(m_Manager, m_Hero, me), 1);
    EXPECT_EQ(fn_iCountSlotsFor(m_Manager, m_Hero, far), 2);
    EXPECT_FLOAT_EQ(fn_fGetNearestAttackerDistance(m_Manager, 0, nullptr), 2.0f);
    // The last argument is left out of the search as well, so without near the closest holder is
    // edge at 4 m.
    EXPECT_FLOAT_EQ(fn_fGetNearestAttackerDistance(m_Manager, 0, near), 4.0f);
    EXPECT_EQ(fn_fGetNearestAttackerDistance(m_Manager, -1, nullptr), -1.0f);
    // Slots 1 to 3 still hold the actors from before, edge at 4 m among them. The 9999 shows that
    // the search stops at the ring's count. It means no holder found, while -1 means a bad index.
    Ring({skip});
    EXPECT_EQ(fn_fGetNearestAttackerDistance(m_Manager, 0, nullptr), 9999.0f);
}

TEST_F(CombatFormation, HoldersReceiveCopiesAndSlotsTakeTurns)
{
    OBJ_tdst_GameObject* h = m_Bench->Object(m_NextKey++, Combat_Vars);
    // The free slot comes first, so sending has to step over it to reach the holder.
    Ring({nullptr, h});
    AI_tdst_Message m{};
    m.i_Type = 2;
    m.i_Id = 77;
    fn_SendToSlotHolders(m_Manager, 0, &m);
    // A main actor index of -1 sends nothing, which is why the holder ends up with one message and
    // not two.
    fn_SendToSlotHolders(m_Manager, -1, &m);
    const auto box = fix::ScriptBench::Messages(h);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, 77);

    Int("mi_WaveSize") = 3;
    // The last term is the second argument times the wave size, 2 * 3, which makes the slot number
    // 8.
    EXPECT_EQ(fn_iGetSlotNumber(m_Manager, 1, 2, 1), 1 * 1 + 1 + 2 * 3);
}

// Lines of 1 m and 2 m give a place half a metre short of their length. On longer ones the results
// lie half a metre apart, up to 3.915. Blocked from 2.9, the walk ends at 2.415, the last such
// step before it. The result is -1 when no place is found.
TEST(CombatPlacement, ProbesWalkOutFromThePoint)
{
    struct Case
    {
        const char* what;
        float d;
        float blockedAt; // first probe distance that is blocked (0 none)
        float offGridAt; // first probe distance off the grid (0 none)
        float placed;
    };
    for (const Case c : {Case{"close", 1.0f, 0, 0, 0.5f}, Case{"walkable", 10.0f, 0, 0, 3.915f},
                         Case{"blocked", 10.0f, 2.9f, 0, 2.415f}, Case{"blocked at once", 10.0f, 1.4f, 0, -1.0f},
                         Case{"short line", 2.0f, 0, 0, 1.5f}, Case{"off grid late", 10.0f, 0, 2.4f, 1.915f},
                         Case{"off grid early", 10.0f, 0, 1.9f, -1.0f}})
    {
        auto cost = [](float r, void* context) -> int32_t {
            const Case& k = *static_cast<const Case*>(context);
            // The test for 0 is needed because 0 stands for none: without it r >= 0 would put each
            // probe off the grid.
            if (k.offGridAt != 0 && r >= k.offGridAt)
                return -1;
            return k.blockedAt != 0 && r >= k.blockedAt ? 32 : 8;
        };
        // The callback takes its context as a plain void pointer, to which the address of the
        // const loop variable does not convert.
        Case copy = c;
        EXPECT_NEAR(Combat_f_PlaceDistance(c.d, cost, &copy), c.placed, 1e-5f) << c.what;
    }
}

namespace
{
// Outlives a single test, so a test that fills it must empty it again, or later tests would
// compare with actors of a bench that is gone.
std::vector<OBJ_tdst_GameObject*> g_Busy;
}

// Lets a test decide who is busy. The comparison is by pointer, so an actor code does not match an
// entry stored as an object.
int32_t fn_bIsActorBusy(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    return std::find(g_Busy.begin(), g_Busy.end(), actor) != g_Busy.end() ? 1 : 0;
}

TEST_F(CombatFormation, TheTargetIsTheFreeCandidateOrTheMainActorWithRoom)
{
    OBJ_tdst_GameObject* companion = At(0.0f);
    AI_AISetMainActor(companion, 1);
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, companion, Combat_C_KindTarget), 1);
    OBJ_tdst_GameObject* const companionCode = C_ActorCode_Companion;
    const MATH_tdst_Vector origin{0, 0, 0};
    AI_OBJSetPos(m_Hero, &origin);

    g_Busy = {m_Hero, companion};
    EXPECT_EQ(fn_iChooseTarget(m_Manager, m_Hero, companion), companion);
    g_Busy = {companion};
    EXPECT_EQ(fn_iChooseTarget(m_Manager, m_Hero, companion), m_Hero);
    g_Busy.clear();
    // A lone candidate comes back just as it was passed, here as the code and not as the
    // companion's object.
    EXPECT_EQ(fn_iChooseTarget(m_Manager, nullptr, companionCode), companionCode);
    EXPECT_EQ(fn_iChooseTarget(m_Manager, nullptr, nullptr), nullptr);

    struct Case
    {
        int32_t heroClose, companionClose;
        bool hero;
    };
    // The hero is passed over for the companion at 3 close attackers against 0. He is kept at 2
    // against 0, and also at 5 against 1, where the companion has one of its own.
    for (const Case c : {Case{3, 0, false}, Case{2, 0, true}, Case{5, 1, true}})
    {
        for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
        {
            // Both main actors stand at the origin, so a holder at 1 m is close to either. Writing
            // null to the remaining slots removes the holders of the case before.
            Obj("mo_Attacker", Combat_ul_Slot(j, 0)) = j < c.heroClose ? At(1.0f) : nullptr;
            Obj("mo_Attacker", Combat_ul_Slot(j, 1)) = j < c.companionClose ? At(1.0f) : nullptr;
        }
        Int("mi_NbAttackers", 0) = Int("mi_NbAttackers", 1) = Combat_C_SlotsPerRing;
        EXPECT_EQ(fn_iChooseTarget(m_Manager, m_Hero, companion), c.hero ? m_Hero : companion)
            << c.heroClose << " " << c.companionClose;
    }
    g_Busy.clear();
}

TEST_F(CombatFormation, ARingIsLaidOutAndAnAttackerClaimsTheSlotFacingIt)
{
    const MATH_tdst_Vector origin{0, 0, 0};
    AI_OBJSetPos(m_Hero, &origin);
    // Four slots lie a quarter turn apart. With the phase of a quarter turn, slot 1 points at 90 +
    // 90 = 180 degrees, which is (-1, 0).
    fn_LayoutFormation(m_Manager, 0, 0, 4, 1.0f, 4.0f, 1.5707963f);
    EXPECT_EQ(Int("mi_NbAttackers", 0), 4);
    EXPECT_FLOAT_EQ(Float("mf_RingRadiusUsed", 0), 1.0f);
    EXPECT_FLOAT_EQ(Float("mf_RingDepthUsed", 0), 4.0f);
    // Slot 1 points along -x after a quarter turn of phase.
    const MATH_tdst_Vector d1 = Mgr<MATH_tdst_Vector>("mv_SlotDirection", Combat_ul_Slot(1, 0));
    EXPECT_NEAR(d1.x, -1.0f, 1e-5f);
    EXPECT_NEAR(d1.y, 0.0f, 1e-5f);

    SetClock(120.0f, 1.0f / 60.0f);
    Float("mf_LayoutPhase", 0) = 1.5707963f;
    // West and a little south: in slot 1's sector, whose middle lies south
    // west, 2 m out (radius 1 and a quarter of the depth 4).
    OBJ_tdst_GameObject* west = At(-5.0f);
    // Seen from the hero this is at about 186 degrees, just inside slot 1's sector from 180 to 270
    // degrees.
    const MATH_tdst_Vector westSouth{-5.0f, -0.5f, 0.0f};
    AI_OBJSetPos(west, &westSouth);
    fn_RequestSlot(m_Manager, m_Hero, west, 63);
    // The request returns nothing itself. Its result stays in the manager until the next request
    // replaces it, so it has to be read before then.
    EXPECT_EQ(fn_iGetSlotResultLayout(m_Manager), 0);
    EXPECT_EQ(Obj("mo_Attacker", Combat_ul_Slot(1, 0)).Get(), west);
    EXPECT_EQ(Float("mt_SlotTime", Combat_ul_Slot(1, 0)), 120.0f);
    const MATH_tdst_Vector place = fn_GetSlotCentre(m_Manager), copy = fn_GetSlotOffset(m_Manager);
    // The sector's middle is at 225 degrees, so at 2 m both coordinates are -2 x 0.70711 =
    // -1.41421.
    EXPECT_NEAR(place.x, -1.41421f, 1e-4f);
    EXPECT_NEAR(place.y, -1.41421f, 1e-4f);
    EXPECT_EQ(copy.x, place.x);
    EXPECT_EQ(copy.y, place.y);
    // A second attacker from the same side gets another slot.
    OBJ_tdst_GameObject* second = At(-6.0f);
    fn_RequestSlot(m_Manager, m_Hero, second, 63);
    EXPECT_NE(Obj("mo_Attacker", Combat_ul_Slot(1, 0)).Get(), second);

    SetClock(121.0f, 1.0f / 60.0f);
    // The slot is found through its holder and the main actor. Setting the state also renews the
    // slot time, from which the age of a claim is counted.
    fn_SetFormationSlotState(m_Manager, west, m_Hero, 5);
    EXPECT_EQ(Int("mi_SlotState", Combat_ul_Slot(1, 0)), 5);
    EXPECT_EQ(Float("mt_SlotTime", Combat_ul_Slot(1, 0)), 121.0f);

    // A ring whose radius is 0 hands out nothing.
    Float("mf_LayoutRadius", 0) = 0.0f;
    fn_RequestSlot(m_Manager, m_Hero, Actor(), 63);
    EXPECT_EQ(fn_iGetSlotResultLayout(m_Manager), -1);
}

TEST_F(CombatFormation, RunningAttackTimersGateFurtherAttacks)
{
    Float("mf_AttackTokenDuration") = 2.0f;
    Int("mi_AttackTokenMax", 0) = 2;
    Int("mi_AttackTokenMax", 1) = 1;
    // Main actor 0 holds timers in its first two places; main actor 1 one.
    Float("mf_AttackTokenTimes", 0) = 99.0f;
    Float("mf_AttackTokenTimes", 2) = 97.0f;
    Float("mf_AttackTokenTimes", 1) = 99.5f;
    fn_RefreshAttackSlots(m_Manager);
    EXPECT_EQ(Float("mf_AttackTokenTimes", 2), 0.0f) << "an old timer is cleared";
    // At clock 100 with a duration of 2 s, the timer from 99 still runs and the one from 97 has
    // run out. Main actor 0 thus has one of two running and may be attacked. Main actor 1 has its
    // only one taken by the timer from 99.5.
    EXPECT_EQ(Int("mi_MayBeAttacked", 0), 1);
    EXPECT_EQ(Int("mi_MayBeAttacked", 1), 0);
}
