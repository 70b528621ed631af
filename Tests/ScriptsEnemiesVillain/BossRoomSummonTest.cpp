// The boss room's summoner: it has the villain make a copy at each of its
// points and wake it, the wake reaching the copy just made.
#include "VillainBench.h"

namespace
{
using BossRoomSummon = VillainBench;

bool SamePlace(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return VL_f_Length(VL_st_Sub(a, b)) < 0.001f;
}
} // namespace

TEST_F(BossRoomSummon, EachCopyIsMadeAtItsPointAndTheWakeReachesIt)
{
    OBJ_tdst_GameObject* villain = Orvane();
    AI_MSGAddMessageBox(villain);
    OObj(villain, "mo_CopyTemplate") = m_Bench->Object(m_NextKey++, OrvaneBoss_Vars);
    OBJ_tdst_GameObject* summoner = m_Bench->Object(m_NextKey++, BossRoomSummon_Vars);
    OObj(villain, "mo_SummonPoint") = summoner;
    V<VL_Obj>(summoner, BossRoomSummon_Vars, "mo_Villain") = villain;
    const MATH_tdst_Vector points[2] = {{-3, 0, 0}, {5, 0, 0}};
    for (uint32_t i = 0; i < 2; i++)
        V<MATH_tdst_Vector>(summoner, BossRoomSummon_Vars, "mv_Points", i) = points[i];

    // Every frame the summoner, then the villain reading his messages.
    std::vector<OBJ_tdst_GameObject*> made, woken;
    for (int f = 0; f < 6 * 60; f++)
    {
        SetClock(100.0f + static_cast<float>(f) / 60.0f, 1.0f / 60.0f);
        Run(summoner, BossRoom_SummonCopies);
        OBJ_tdst_GameObject* before = OObj(villain, "mo_Copy");
        Run(villain, st_Orvane_Messages);
        OBJ_tdst_GameObject* copy = OObj(villain, "mo_Copy");
        if (copy && copy != before)
            made.push_back(copy);
        if (OInt(villain, "mb_FxLink"))
        {
            woken.push_back(copy);
            OInt(villain, "mb_FxLink") = 0;
        }
    }
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(woken, made);
    for (size_t i = 0; i < 2; i++)
        EXPECT_TRUE(SamePlace(VL_st_Pos(made[i]), points[i])) << i;
}
