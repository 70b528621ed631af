// Two copies and their manager run frame by frame on the bench's tracks:
// registration, set-up, the start of the fight and the ring around the
// hero.
#include "VillainBench.h"

namespace
{
using OrvaneBossFight = VillainBench;

TEST_F(OrvaneBossFight, TwoCopiesRegisterStartAndTakeOppositeRingPlaces)
{
    OBJ_tdst_GameObject* manager = m_Bench->Object(m_NextKey++, Drone_ManagerVars,
                                                   {Villain_C_Key_Orvane_Combat_Manager_Init,
                                                    Villain_C_Key_Orvane_Combat_Manager_Update});
    std::vector<OBJ_tdst_GameObject*> copies;
    for (const MATH_tdst_Vector at : {MATH_tdst_Vector{6, 0, 0}, MATH_tdst_Vector{0, 6, 0}})
    {
        OBJ_tdst_GameObject* c = m_Bench->Object(m_NextKey++, OrvaneBoss_Vars, {Villain_C_Key_st_OrvaneBoss_First});
        Place(c, at);
        // Set before the first frame, because the First state registers the copy with this
        // manager.
        Obj(c, "mo_Manager") = manager;
        Int(c, "mb_StartAtOnce") = 1;
        copies.push_back(c);
    }
    // Six frames take both copies through registration and set-up and let the dispatcher move them
    // from behaviour 0 to the approach (13).
    for (int i = 0; i < 6; i++)
        m_Bench->Frame();
    EXPECT_EQ(MInt(manager, "mi_DroneCount"), 2);
    EXPECT_EQ(g_Villain.Engaged, 2);
    std::vector<MATH_tdst_Vector> places;
    for (OBJ_tdst_GameObject* c : copies)
    {
        EXPECT_EQ(static_cast<OBJ_tdst_GameObject*>(Obj(c, "mo_Target")), m_Hero);
        EXPECT_EQ(Track(c, 0), Fn(Villain_C_Key_st_OrvaneBoss_Sensing));
        EXPECT_EQ(Track(c, 1), Fn(Villain_C_Key_st_OrvaneBoss_Messages));
        EXPECT_EQ(Track(c, 2), Fn(Villain_C_Key_st_OrvaneBoss_Dispatcher));
        EXPECT_EQ(Int(c, "mi_Behaviour"), 13);
        EXPECT_EQ(Track(c, 3), Fn(Villain_C_Key_st_OrvaneBoss_Approach));
        // The length is taken from the origin, so it is the ring's radius of 2.5 m only with the
        // hero standing there.
        const MATH_tdst_Vector d = Vec(c, "mv_Destination");
        EXPECT_NEAR(VL_f_Length(d), 2.5f, 1e-3f);
        places.push_back(d);
    }
    // Two points 2.5 m from the centre can be 5 m apart only when they lie exactly opposite each
    // other, so this one distance proves the places.
    EXPECT_NEAR(VL_f_Length(VL_st_Sub(places[0], places[1])), 5.0f, 1e-3f);
}
} // namespace
