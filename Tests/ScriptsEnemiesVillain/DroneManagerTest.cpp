// The drone manager: its list, its cache and the ring places it hands out.
#include "VillainBench.h"

#include <cmath>

namespace
{
// Registers copies with a manager and checks the list, the cached positions and sights, and the
// ring places worked out from them. The manager's update copies the drones' positions into its
// cache, and a request for a place reads that cache, so a test can write new cached values without
// moving an object. An arrangement once made is shared by later requests until mb_PlacesValid is
// cleared or the target has moved far enough. The hero stands at the origin, so a place's length
// is its distance from him.
class DroneManager : public VillainBench
{
protected:
    void SetUp() override
    {
        VillainBench::SetUp();
        m_Manager = Manager();
    }
    // Drones registered at the positions (the cache filled as the update
    // would fill it).
    std::vector<OBJ_tdst_GameObject*> Drones(std::initializer_list<MATH_tdst_Vector> at)
    {
        std::vector<OBJ_tdst_GameObject*> drones;
        for (const MATH_tdst_Vector& p : at)
        {
            OBJ_tdst_GameObject* d = Copy(p, m_Manager);
            fnv_Register_Drone(m_Manager, d);
            drones.push_back(d);
        }
        // The target is set before the update runs, because the ring is laid round it.
        MObj(m_Manager, "mo_Target") = m_Hero;
        Run(m_Manager, Orvane_Combat_Manager_Update);
        return drones;
    }
    MATH_tdst_Vector Ring(OBJ_tdst_GameObject* drone)
    {
        // Starts at zero, so a drone that gets no place cannot hand back a stray value.
        MATH_tdst_Vector out{};
        const MATH_tdst_Vector unused{};
        fnv_Get_Ring_Place(m_Manager, &out, drone, &unused);
        return out;
    }
    static float Dist(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
    {
        return VL_f_Length(VL_st_Sub(a, b));
    }
    OBJ_tdst_GameObject* m_Manager = nullptr;
};

TEST_F(DroneManager, SixthDroneIsRefused)
{
    Drones({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
    EXPECT_FALSE(Logged("Trying to register a Orvane in the combat manager and the list is full."));
    OBJ_tdst_GameObject* sixth = Copy({6, 0, 0}, m_Manager);
    fnv_Register_Drone(m_Manager, sixth);
    EXPECT_TRUE(Logged("Trying to register a Orvane in the combat manager and the list is full."));
    EXPECT_EQ(MInt(m_Manager, "mi_DroneCount"), 5);
    // Starts at a valid index, so the -1 must have been written by the search.
    int32_t index = 0;
    fni_Find_Drone_Index(m_Manager, &index, sixth);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(Logged("Orvane_Combat_Manager : _Orvane_Combat_Manager.fct : fni_Find_Drone_Index(...) : Trying to "
                       "access a drone that is not in the drone list."));
}

TEST_F(DroneManager, UnregisteringTheSecondOfThreeKeepsTheOthersInOrder)
{
    const std::vector<OBJ_tdst_GameObject*> d = Drones({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // Gives the third drone a known sight and updates the cache, so that its sight can be
    // recognised after the move to slot 1.
    Place(d[2], {3, 0, 0}, {1, 0, 0});
    Run(m_Manager, Orvane_Combat_Manager_Update);
    fnv_Unregister_Drone(m_Manager, d[1]);
    EXPECT_EQ(MInt(m_Manager, "mi_DroneCount"), 2);
    EXPECT_EQ(static_cast<OBJ_tdst_GameObject*>(MObj(m_Manager, "mo_Drones", 0)), d[0]);
    EXPECT_EQ(static_cast<OBJ_tdst_GameObject*>(MObj(m_Manager, "mo_Drones", 1)), d[2]);
    EXPECT_EQ(MObj(m_Manager, "mo_Drones", 2).Get(), nullptr);
    // No update has run since the removal, so the cached position and sight were shifted along
    // with the list entry. Otherwise slot 1 would still describe the drone that left.
    EXPECT_EQ(MVec(m_Manager, "mv_DronePositions", 1).x, 3.0f);
    EXPECT_EQ(MVec(m_Manager, "mv_DroneSights", 1).x, 1.0f);
    int32_t index = -1;
    fni_Find_Drone_Index(m_Manager, &index, d[2]);
    EXPECT_EQ(index, 1);
}

TEST_F(DroneManager, CacheStopsAtTheFirstEmptySlotAndAPeriodOfZeroRefreshesEveryFrame)
{
    Drones({{1, 0, 0}, {2, 0, 0}});
    // Slot 2 lies just past the two drones. Its 9s survive the update, which shows that the
    // refresh ended at the empty slot.
    MVec(m_Manager, "mv_DronePositions", 2) = {9, 9, 9};
    V<float>(m_Manager, Drone_ManagerVars, "mf_PlacesPeriod") = 0.0f;
    // Set by hand so that the update has something to clear: with a period of 0 the places lapse
    // at the next update.
    MInt(m_Manager, "mb_PlacesValid") = 1;
    Run(m_Manager, Orvane_Combat_Manager_Update);
    EXPECT_EQ(MVec(m_Manager, "mv_DronePositions", 1).x, 2.0f);
    EXPECT_EQ(MVec(m_Manager, "mv_DronePositions", 2).x, 9.0f);
    EXPECT_EQ(MInt(m_Manager, "mb_PlacesValid"), 0);
}

TEST_F(DroneManager, SingleDroneStandsOnTheLineAtTwoAndAHalfUnlessThreeToFourAway)
{
    struct Case
    {
        float x, place;
    };
    // From 6 the drone is called in to 2.5 and from 1 it is sent out to 2.5, but at 3.5 it keeps
    // its distance. In each row it stays on its own side of the hero.
    for (const Case k : {Case{6.0f, 2.5f}, Case{1.0f, 2.5f}, Case{3.5f, 3.5f}})
    {
        // Empties the list by its count alone, so the next row's drone is registered as the only
        // one.
        MInt(m_Manager, "mi_DroneCount") = 0;
        const std::vector<OBJ_tdst_GameObject*> d = Drones({{k.x, 0, 0}});
        const MATH_tdst_Vector p = Ring(d[0]);
        EXPECT_NEAR(p.x, k.place, 1e-5f) << k.x;
        EXPECT_NEAR(p.y, 0.0f, 1e-5f);
        // The target does not move between rows, so without this the next row could be given the
        // place arranged for this one.
        MInt(m_Manager, "mb_PlacesValid") = 0;
    }
}

TEST_F(DroneManager, RequestsOfOneFrameShareOneArrangement)
{
    const std::vector<OBJ_tdst_GameObject*> d = Drones({{6, 0, 0}, {0, 6, 0}});
    const MATH_tdst_Vector first = Ring(d[0]);
    // Positions change; the target has not moved: the places stand.
    MVec(m_Manager, "mv_DronePositions", 0) = {-6, 0, 0};
    MVec(m_Manager, "mv_DronePositions", 1) = {0, -6, 0};
    const MATH_tdst_Vector again = Ring(d[0]);
    EXPECT_EQ(again.x, first.x);
    EXPECT_EQ(again.y, first.y);
    // The second drone asks for the first time here, after the cached positions were mirrored, and
    // still gets its place from the first arrangement.
    const MATH_tdst_Vector other = Ring(d[1]);
    EXPECT_NEAR(Dist(first, other), 5.0f, 1e-4f); // opposite on the 2.5 m ring
    // Once the target moves by the root of 2 the drones are arranged anew.
    MVec(m_Manager, "mv_TargetPos") = {1.0f, 1.0f, 0};
    // The new arrangement starts from the mirrored positions and a shifted centre, so the first
    // drone's place has to change clearly.
    const MATH_tdst_Vector moved = Ring(d[0]);
    EXPECT_GT(Dist(moved, first), 0.5f);
}

TEST_F(DroneManager, EveryDroneOfFiveGetsItsOwnRingPlace)
{
    const std::vector<OBJ_tdst_GameObject*> d =
        Drones({{5, 0, 0}, {0, 5, 0}, {-5, 0, 0}, {0, -5, 0}, {4, 4, 0}});
    std::vector<MATH_tdst_Vector> places;
    for (OBJ_tdst_GameObject* drone : d)
    {
        const MATH_tdst_Vector p = Ring(drone);
        EXPECT_NEAR(VL_f_Length(p), 2.5f, 1e-4f);
        // Comparing with the places already given covers all ten pairs of the five drones. The
        // limit of 0.1 asks only that they differ, not that they are evenly spread.
        for (const MATH_tdst_Vector& q : places)
            EXPECT_GT(Dist(p, q), 0.1f);
        places.push_back(p);
    }
    // This copy was never registered, so it has no place and the result is zero.
    OBJ_tdst_GameObject* stranger = Copy({1, 1, 0});
    const MATH_tdst_Vector none = Ring(stranger);
    EXPECT_TRUE(VL_b_IsZero(none));
}
} // namespace
