// The sweep-and-prune broad phase: pair bits, overlap lists, the sort margin,
// the object limit and slot reuse.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "COLbroadphase.h"
#include "COLstruct.h"
#include "OBJBoundingvolume.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"

namespace
{
class BroadPhaseTest : public WorldTest
{
protected:
    COL_tdst_BroadPhase* BP() { return m_world->pst_BroadPhase; }

    // A scripted object with an overlap list and a box from min to max around its position.
    OBJ_tdst_GameObject* Box(MATH_tdst_Vector pos, MATH_tdst_Vector min, MATH_tdst_Vector max, bool scripted = true)
    {
        OBJ_tdst_GameObject* o = Make(0x1000 | 0x2000);
        if (scripted)
        {
            o->ul_StatusFlags |= OBJ_C_StatusFlag_AI;
            COL_AllocOverlapList(o);
        }
        o->pst_BV->st_Min = min;
        o->pst_BV->st_Max = max;
        OBJ_pst_GetGlobalMatrix(o)->st_T = pos;
        return o;
    }
    static std::vector<OBJ_tdst_GameObject*> Overlaps(const OBJ_tdst_GameObject* o)
    {
        std::vector<OBJ_tdst_GameObject*> r;
        const COL_tdst_OverlapList* l = o->pst_Extended->pst_Col->pst_Overlap;
        for (uint32_t i = 0; i < l->ul_Count; i++)
            r.push_back(l->ppst_Objects.Get()[i]);
        return r;
    }
    static bool Lists(const OBJ_tdst_GameObject* a, const OBJ_tdst_GameObject* b)
    {
        const auto la = Overlaps(a), lb = Overlaps(b);
        const bool inA = std::count(la.begin(), la.end(), b) == 1;
        const bool inB = std::count(lb.begin(), lb.end(), a) == 1;
        EXPECT_EQ(inA, inB);
        return inA && inB;
    }
    void Move(OBJ_tdst_GameObject* o, float x)
    {
        OBJ_pst_GetGlobalMatrix(o)->st_T.x = x;
        COL_BroadPhase_SortAxes(BP());
    }
};
} // namespace

TEST_F(BroadPhaseTest, ABoxInsideAnotherEntersBothListsAtTheNextSort)
{
    OBJ_tdst_GameObject* big = Box({0, 0, 0}, {-5, -5, -5}, {5, 5, 5});
    ASSERT_TRUE(COL_BroadPhase_Add(BP(), big));
    COL_BroadPhase_SortAxes(BP());
    OBJ_tdst_GameObject* small = Box({1, 1, 1}, {-1, -1, -1}, {1, 1, 1});
    ASSERT_TRUE(COL_BroadPhase_Add(BP(), small));
    EXPECT_FALSE(Lists(big, small)) << "only the sort sets pairs";
    EXPECT_EQ(COL_BroadPhase_SortAxes(BP()), 2);
    EXPECT_TRUE(Lists(big, small));
    EXPECT_TRUE(COL_BroadPhase_PairOverlaps(BP(), big, small));
    EXPECT_EQ(COL_BroadPhase_Add(BP(), small), 0) << "already has a slot";
}

TEST_F(BroadPhaseTest, SeparationOnOneAxisLeavesBothListsAndTouchingFacesKeepTheirState)
{
    OBJ_tdst_GameObject* a = Box({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    OBJ_tdst_GameObject* b = Box({1.5f, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    COL_BroadPhase_Add(BP(), a);
    COL_BroadPhase_Add(BP(), b);
    COL_BroadPhase_SortAxes(BP());
    ASSERT_TRUE(Lists(a, b));

    // b's minimum face within 0.001 beyond a's maximum: the pair stays as it was.
    Move(b, 2.0005f);
    EXPECT_TRUE(Lists(a, b));
    Move(b, 2.002f);
    EXPECT_FALSE(Lists(a, b)) << "apart by more than the margin on X alone";
    EXPECT_FALSE(COL_BroadPhase_PairOverlaps(BP(), a, b));
    // Coming back to touching within the margin keeps them apart.
    Move(b, 1.9995f);
    EXPECT_FALSE(Lists(a, b));
    Move(b, 1.998f);
    EXPECT_TRUE(Lists(a, b));
}

TEST_F(BroadPhaseTest, SpheresUseTheirCentreAndRadius)
{
    OBJ_tdst_GameObject* a = Box({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    OBJ_tdst_GameObject* s = Box({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    s->pst_BV->st_Min = {0, 0, 0};
    s->pst_BV->st_Max.x = 0.5f;
    OBJ_BV_SetMarker(s->pst_BV, OBJ_C_BV_SphereMarker);
    OBJ_pst_GetGlobalMatrix(s)->st_T = {1.4f, 0, 0};
    COL_BroadPhase_Add(BP(), a);
    COL_BroadPhase_Add(BP(), s);
    COL_BroadPhase_SortAxes(BP());
    EXPECT_TRUE(Lists(a, s));
    Move(s, 1.6f);
    EXPECT_FALSE(Lists(a, s));
}

TEST_F(BroadPhaseTest, RemovalTakesTheObjectOutOfEveryListAndFreesItsSlotForReuse)
{
    OBJ_tdst_GameObject* a = Box({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    OBJ_tdst_GameObject* plain = Box({0, 0, 0}, {-1, -1, -1}, {1, 1, 1}, false);
    OBJ_tdst_GameObject* c = Box({0.5f, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    for (OBJ_tdst_GameObject* o : {a, plain, c})
        COL_BroadPhase_Add(BP(), o);
    COL_BroadPhase_SortAxes(BP());
    const int16_t plainSlot = plain->w_BroadPhaseSlot;
    ASSERT_EQ(Overlaps(a).size(), 2u);

    // Without a list of its own the object is found by scanning every slot.
    COL_BroadPhase_Remove(BP(), plain);
    EXPECT_EQ(plain->w_BroadPhaseSlot, -1);
    EXPECT_EQ(BP()->uw_NbEntries, 4);
    EXPECT_EQ(Overlaps(a), std::vector<OBJ_tdst_GameObject*>{c});
    EXPECT_EQ(Overlaps(c), std::vector<OBJ_tdst_GameObject*>{a});
    COL_BroadPhase_Remove(BP(), plain); // not in it any more: nothing changes
    EXPECT_EQ(BP()->uw_NbEntries, 4);

    // The next object takes the freed slot with none of the old pair bits:
    // far away from a and c, it must not be listed with them.
    OBJ_tdst_GameObject* far = Box({50, 50, 50}, {-1, -1, -1}, {1, 1, 1});
    COL_BroadPhase_Add(BP(), far);
    EXPECT_EQ(far->w_BroadPhaseSlot, plainSlot);
    COL_BroadPhase_SortAxes(BP());
    EXPECT_TRUE(Overlaps(far).empty());
    EXPECT_FALSE(COL_BroadPhase_PairOverlaps(BP(), far, a));
    // Moving in on all axes lists it, which needs every axis bit to be set fresh.
    OBJ_pst_GetGlobalMatrix(far)->st_T = {0, 0, 0};
    COL_BroadPhase_SortAxes(BP());
    EXPECT_TRUE(Lists(far, a));

    COL_BroadPhase_Remove(BP(), a);
    EXPECT_TRUE(Overlaps(a).empty());
    EXPECT_EQ(Overlaps(c), std::vector<OBJ_tdst_GameObject*>{far});
}

TEST_F(BroadPhaseTest, The513thObjectIsRefusedAndListsGrowPastAHundred)
{
    OBJ_tdst_GameObject* hub = Box({0, 0, 0}, {-100, -100, -100}, {100, 100, 100});
    ASSERT_TRUE(COL_BroadPhase_Add(BP(), hub));
    for (int i = 1; i < 512; i++)
        ASSERT_TRUE(
            COL_BroadPhase_Add(BP(), Box({float(i % 50), 0, 0}, {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}, false)))
            << i;
    OBJ_tdst_GameObject* extra = Box({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    EXPECT_EQ(COL_BroadPhase_Add(BP(), extra), 0);
    EXPECT_EQ(extra->w_BroadPhaseSlot, -1);
    EXPECT_EQ(BP()->uw_NbEntries, 1024);
    COL_BroadPhase_SortAxes(BP());
    EXPECT_EQ(Overlaps(hub).size(), 511u);
}

TEST_F(BroadPhaseTest, ClearEmptiesItAndAsksForTheTablesAgain)
{
    OBJ_tdst_GameObject* a = Box({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    OBJ_tdst_GameObject* b = Box({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    COL_BroadPhase_Add(BP(), a);
    COL_BroadPhase_Add(BP(), b);
    COL_BroadPhase_SortAxes(BP());
    m_world->b_TablesChanged = 0;
    COL_BroadPhase_Clear(m_world);
    EXPECT_EQ(BP()->uw_NbEntries, 0);
    EXPECT_EQ(m_world->b_TablesChanged, 1u);
    EXPECT_FALSE(COL_BroadPhase_PairOverlaps(BP(), a, b));
    EXPECT_EQ(COL_BroadPhase_SortAxes(BP()), 0);
}
