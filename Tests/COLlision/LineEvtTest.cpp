// Line events: the block reader, the sphere search and its slot, the result
// operations and the turn of turnable segments.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "COLinter.h"
#include "COLlineevt.h"
#include "COLstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"
#include "base/memory/Allocator.h"

namespace
{
// Builds a line-event block byte by byte: a count word, then per event a type, flags, both ends, a
// normal, one float and an optional data word. An event takes 48 bytes without its data word and
// 52 with it.
struct Block
{
    std::vector<char> bytes;
    void Word(uint32_t v)
    {
        // The four bytes go out in the host's own order, so what the loader reads back is the same
        // word or float bit for bit.
        const char* p = reinterpret_cast<const char*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
    }
    void Float(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        Word(v);
    }
    void Vec(MATH_tdst_Vector v) { Float(v.x), Float(v.y), Float(v.z); }
    void Event(uint32_t type, uint32_t flags, MATH_tdst_Vector a, MATH_tdst_Vector b, uint32_t data = 0)
    {
        Word(type);
        Word(flags);
        Vec(a);
        Vec(b);
        Vec({0, 0, 1});
        Float(1.0f);
        // The top flag bit announces the extra word. An event with data but without this bit would
        // lose the data silently, and a bit without the word would shift all that follows by four
        // bytes.
        if (flags & 0x80000000u)
            Word(data);
    }
};

// Wraps plain end pairs into a whole block. The flags stay 0, so no event carries a data word, and
// the results of a search can be told apart by their place in the list.
Block Segments(std::vector<std::pair<MATH_tdst_Vector, MATH_tdst_Vector>> ends, uint32_t type = 1)
{
    Block b;
    b.Word(static_cast<uint32_t>(ends.size()));
    for (const auto& e : ends)
        b.Event(type, 0, e.first, e.second);
    return b;
}

class LineEvtTest : public WorldTest
{
protected:
    // An object of the collision-map table whose first cob holds the block's line events.
    OBJ_tdst_GameObject* Owner(const Block& b, MATH_tdst_Vector pos = {0, 0, 0})
    {
        OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x2000 | 0x100);
        COL_tdst_ColMap* map = COL_AllocColMap(o);
        // The cob is zeroed before use, so the fields that are not set below, its shape among
        // them, stay empty; these tests need just its line events.
        auto* cob = static_cast<COL_tdst_Cob*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_Cob)));
        *cob = {};
        cob->uc_Kind = COL_C_Sphere;
        // The loader must consume exactly the whole block. A difference here means that Block and
        // the reader disagree on the layout, and the rest of the test would then rest on wrong
        // segments.
        EXPECT_EQ(COL_LoadLineEvtList(&cob->pst_LineEvts, b.bytes.data(), static_cast<uint32_t>(b.bytes.size())),
                  b.bytes.size());
        map->uc_NbCobs = 1;
        map->uc_ActiveMask = 0xFF;
        // The map holds a table of 32-bit pointers, so four bytes are room for exactly one cob.
        auto* slots = static_cast<Ptr32<COL_tdst_Cob>*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 4));
        slots[0] = cob;
        map->ppst_Cobs = slots;
        // The segments are stored in the owner's space and this translation moves them into the
        // world. An end at x = 1 under an owner at x = 10 is therefore reported at 11.
        OBJ_pst_GetGlobalMatrix(o)->st_T = pos;
        // The volume is wide enough to hold the segments of all the tests here, so the early
        // rejection by volume stays out of the way until a test shrinks it on purpose.
        o->pst_BV->st_Min = {-50, -50, -50};
        o->pst_BV->st_Max = {50, 50, 50};
        return o;
    }
    COL_tdst_LineEvtQuery* Slot(uint32_t n = 0) { return COL_LineEvtQuery_Get(m_world, n); }
};
} // namespace

TEST_F(LineEvtTest, BlocksReadTheirOwnLengthAndRefuseWhatTheyCannotRead)
{
    Ptr32<COL_tdst_LineEvtList> list;
    Block empty;
    empty.Word(0);
    empty.Word(0xDEAD); // the next block
    // A count of 0 uses four bytes and leaves a null list rather than an empty one. The word after
    // it belongs to somebody else, so the return value must not cover all eight bytes offered.
    EXPECT_EQ(COL_LoadLineEvtList(&list, empty.bytes.data(), 8), 4u);
    EXPECT_EQ(list.Get(), nullptr);

    Block withData;
    withData.Word(2);
    withData.Event(1, 0x80000005u, {0, 0, 0}, {1, 0, 0}, 77);
    withData.Event(2, 0x3, {0, 0, 0}, {0, 1, 0});
    // The count takes 4 bytes, the event with data 4 + 48 and the one without 4 + 44, which makes
    // 104.
    ASSERT_EQ(COL_LoadLineEvtList(&list, withData.bytes.data(), static_cast<uint32_t>(withData.bytes.size())),
              4u + 4 + 48 + 4 + 44);
    ASSERT_NE(list.Get(), nullptr);
    COL_LineEvtSegment* first = list->ppst_Events.Get()[0];
    // Stored as 0x80000005 but read as 5: the bit that marks the data word is not part of the
    // flags a caller sees.
    EXPECT_EQ(first->GetFlags(), 5u);
    EXPECT_EQ(first->ul_Data, 77u);
    EXPECT_EQ(list->ppst_Events.Get()[1]->GetType(), 2);
    COL_FreeLineEvtList(list);

    Block unknown = Segments({{{0, 0, 0}, {1, 0, 0}}}, 3);
    const auto size = static_cast<uint32_t>(unknown.bytes.size());
    // Failure is reported as a length greater than the size passed in, so a caller must compare
    // the result with its size before it steps forward. Type 3 is refused, and the list pointer is
    // null afterwards.
    EXPECT_GT(COL_LoadLineEvtList(&list, unknown.bytes.data(), size), size);
    EXPECT_EQ(list.Get(), nullptr);
    // 60 bytes hold the count, the complete first event (up to byte 56) and just the type of the
    // second. One incomplete event refuses the whole block; the good first one is not kept.
    EXPECT_GT(COL_LoadLineEvtList(&list, withData.bytes.data(), 60), 60u) << "cut short";
    EXPECT_EQ(list.Get(), nullptr);
}

TEST_F(LineEvtTest, ASphereSearchKeepsTenResultsAndNeedsToBeCloserThanTheRadius)
{
    std::vector<std::pair<MATH_tdst_Vector, MATH_tdst_Vector>> ends;
    // In the world these stand at x = 5.0 to 6.1, at most 0.6 from the first centre, so all twelve
    // qualify for the radius of 2 and two are dropped by the limit of ten.
    for (int i = 0; i < 12; i++)
        ends.push_back({{float(i) * 0.1f, 0, 0}, {float(i) * 0.1f, 1, 0}});
    OBJ_tdst_GameObject* o = Owner(Segments(ends), {5, 0, 0});
    const MATH_tdst_Vector centre = {5.5f, 0.5f, 0};
    EXPECT_EQ(COL_LineEvtQuery_FindInSphere(0, o, &centre, 2.0f), 1);
    EXPECT_EQ(COL_LineEvtQuery_GetCount(Slot()), 10);
    EXPECT_EQ(COL_LineEvtQuery_GetObject(Slot(), 9), o);
    EXPECT_EQ(COL_LineEvtQuery_GetObject(Slot(), 10), nullptr);

    // The first segment lies exactly 0.5 from this centre (x = 5 in the world).
    const MATH_tdst_Vector left = {4.5f, 0.5f, 0};
    // The comparison is strict: a distance of 0.5 fails a radius of 0.5 and passes 0.5001. The
    // next segment is 0.6 away, so the count stays at 1.
    EXPECT_EQ(COL_LineEvtQuery_FindInSphere(1, o, &left, 0.5f), 0);
    EXPECT_EQ(COL_LineEvtQuery_FindInSphere(1, o, &left, 0.5001f), 1);
    EXPECT_EQ(COL_LineEvtQuery_GetCount(Slot(1)), 1);

    // A removed owner leaves no result behind.
    OBJ_GameObject_Remove(o, 0);
    // Both slots held results of this owner, and removal has to purge each of them; otherwise they
    // would keep pointers to an object that is gone.
    Forget(o);
    EXPECT_EQ(COL_LineEvtQuery_GetCount(Slot()), 0);
    EXPECT_EQ(COL_LineEvtQuery_GetCount(Slot(1)), 0);
}

TEST_F(LineEvtTest, EndsJoinsAndCrossings)
{
    // Two segments meeting at (1, 0, 0): a from the origin, b on to (1, 1, 0).
    OBJ_tdst_GameObject* o = Owner(Segments({{{0, 0, 0}, {1, 0, 0}}, {{1, 1, 0}, {1, 0.05f, 0}}}), {10, 0, 0});
    const MATH_tdst_Vector centre = {10.5f, 0.5f, 0};
    ASSERT_EQ(COL_LineEvtQuery_FindInSphere(0, o, &centre, 3.0f), 1);
    COL_tdst_LineEvtQuery* q = Slot();
    EXPECT_EQ(COL_LineEvtQuery_FindConnected(q, 0, 0, 0, 0), -1) << "kind 0 matches nothing";
    // Result 0 ends at (11, 0, 0) and the second end of result 1 lies 0.05 above it, which still
    // counts as connected. The call also changes the slot: it marks result 1 as reversed, so the
    // GetEnd below depends on this line having run.
    EXPECT_EQ(COL_LineEvtQuery_FindConnected(q, 0, 1, 0, 0), 1);
    MATH_tdst_Vector end;
    ASSERT_EQ(COL_LineEvtQuery_GetEnd(q, 1, 0, &end), 1);
    EXPECT_NEAR(end.y, 0.05f, 1e-6f) << "reversed: it runs on from the tail of result 0";
    EXPECT_EQ(end.x, 11.0f);

    // A sphere of radius 0.4 around (10.5, 0, 0) crosses result 0 twice, then result 1 once.
    int32_t idx[3];
    MATH_tdst_Vector pts[3];
    const MATH_tdst_Vector c = {10.5f, 0.0f, 0.0f};
    // The surface meets result 0 at x = 10.1 and x = 10.9. Result 1 starts about 0.502 from the
    // centre, beyond the radius of 0.4, so both entries name result 0.
    EXPECT_EQ(COL_LineEvtQuery_IntersectSphere(q, &c, 0.4f, 1, 0, idx, pts, 3), 2);
    EXPECT_EQ(idx[0], 0);
    EXPECT_EQ(idx[1], 0);
    // Now x = 10.6 is the one crossing on result 0, since 11.2 lies past its end. On result 1, at
    // x = 11, the crossing is at y = sqrt(0.09 - 0.01), about 0.28, above its lower end at 0.05.
    const MATH_tdst_Vector c2 = {10.9f, 0.0f, 0.0f};
    EXPECT_EQ(COL_LineEvtQuery_IntersectSphere(q, &c2, 0.3f, 1, 0, idx, pts, 3), 2) << "one on each";

    const COL_tdst_LineEvtList* list = COL_GetLineEvtList(o);
    // These are copies, so the ends can be moved without touching the list that the object still
    // owns.
    COL_LineEvtSegment a = *list->ppst_Events.Get()[0];
    COL_LineEvtSegment b = a;
    // Ends join across a gap, not just where they coincide: 1.9 from the first end of a still
    // joins and 2.1 does not. The other end of b is kept far off so that it cannot make the join
    // itself.
    b.st_End0 = {0, 0, 1.9f};
    b.st_End1 = {0, 0, 9};
    EXPECT_EQ(a.IsJoinedTo(&b), 1);
    b.st_End0 = {0, 0, 2.1f};
    EXPECT_EQ(a.IsJoinedTo(&b), 0);
}

TEST_F(LineEvtTest, TurnableSegmentsTurnByAHalfTurnAndComeBackExactly)
{
    Block b;
    b.Word(2);
    // Type 2 is the turnable one and type 1 is not. Both get the same geometry, so any difference
    // afterwards comes from the type alone.
    b.Event(2, 0, {1, 2, 3}, {4, 5, 6});
    b.Event(1, 0, {1, 2, 3}, {4, 5, 6});
    OBJ_tdst_GameObject* o = Owner(b);
    COL_tdst_LineEvtList* list = COL_GetLineEvtList(o);
    COL_LineEvtSegment* turnable = list->ppst_Events.Get()[0];
    COL_LineEvtSegment* plain = list->ppst_Events.Get()[1];

    MATH_tdst_Matrix upsideDown{};
    MATH_MakeRotationX(&upsideDown, 3.14159265f, true);
    const MATH_tdst_Vector pivot = {0, 0, 1};
    COL_TurnLineEvtsToUpFace(o, &upsideDown, &pivot);
    // pi about X through (0, 0, 1): y -> -y, z -> 2 - z.
    EXPECT_NEAR(turnable->st_End0.y, -2.0f, 1e-5f);
    EXPECT_NEAR(turnable->st_End0.z, -1.0f, 1e-5f);
    // The normal turns as a direction, without the pivot. Treated as a point it would have come
    // out at 2 - 1 = 1 instead of -1.
    EXPECT_NEAR(turnable->st_Normal.z, -1.0f, 1e-5f);
    EXPECT_EQ(plain->st_End0.y, 2.0f);

    MATH_tdst_Matrix upright{};
    MATH_MakeRotationX(&upright, 0.0f, true);
    // The matrix gives the orientation to reach, not a further turn: an identity matrix brings the
    // segment back from its turned state. The checks are exact where those above allow 1e-5, so
    // the return may leave no rounding error.
    COL_TurnLineEvtsToUpFace(o, &upright, &pivot);
    EXPECT_EQ(turnable->st_End0.y, 2.0f);
    EXPECT_EQ(turnable->st_End0.z, 3.0f);
    EXPECT_EQ(turnable->st_End1.x, 4.0f);
    EXPECT_EQ(turnable->st_Normal.z, 1.0f);
}

TEST_F(LineEvtTest, BoxAndRectangleSearchesAndTheOrientingOperations)
{
    // Both segments start at the owner's origin: end 0 meets end 0.
    OBJ_tdst_GameObject* o = Owner(Segments({{{0, 0, 0}, {0, 0, 2}}, {{0, 0, 0}, {0, 2, 0}}}), {20, 0, 0});
    // The box spans z from 0.5 to 1.5. The segment up to z = 2 passes through it, while the one
    // along y stays at z = 0, below it.
    COL_tdst_OBB box = {{20, 0, 1}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.5f, 0.5f, 0.5f}};
    ASSERT_EQ(COL_LineEvtQuery_FindInBox(0, o, &box), 1);
    COL_tdst_LineEvtQuery* q = Slot();
    ASSERT_EQ(COL_LineEvtQuery_GetCount(q), 1) << "only the upright segment crosses the box";
    MATH_tdst_Vector nearest = {9, 9, 9};
    // The nearest point is measured from the centre of the stored box, (20, 0, 1), which lies on
    // the segment itself.
    EXPECT_EQ(COL_LineEvtQuery_GetNearestPoint(q, 0, &nearest), 1);
    EXPECT_EQ(nearest.x, 20.0f);
    EXPECT_EQ(nearest.z, 1.0f);

    // A wall-like rectangle across both segments, one unit above the ground.
    COL_tdst_Rectangle rect = {{19, -1, 0.5f}, {0, 0, 1}, {2, 0, 0}, {0, 4, 0}};
    // The rectangle starts at its corner and spans x from 19 to 21 and y from -1 to 3 at z = 0.5.
    // The upright segment passes through at (20, 0, 0.5); the one along y is parallel to it and
    // half a unit lower.
    ASSERT_EQ(COL_LineEvtQuery_FindInRectangle(1, o, &rect), 1);
    COL_tdst_LineEvtQuery* r = Slot(1);
    EXPECT_EQ(COL_LineEvtQuery_GetCount(r), 1);
    nearest = {9, 9, 9};
    // The call returns 1 although the point keeps its old 9s, so for a rectangle slot the return
    // value does not tell that a point was written.
    EXPECT_EQ(COL_LineEvtQuery_GetNearestPoint(r, 0, &nearest), 1);
    EXPECT_EQ(nearest.x, 9.0f) << "a rectangle slot writes nothing";

    const MATH_tdst_Vector centre = {20, 0, 0};
    ASSERT_EQ(COL_LineEvtQuery_FindInSphere(0, o, &centre, 1.0f), 1);
    ASSERT_EQ(COL_LineEvtQuery_GetCount(q), 2);
    // Marked as reversed, result 1 now runs from (20, 2, 0) into the shared origin. To carry on
    // from there result 0 has to run out of the origin, as it is stored, so its own bit stays
    // clear.
    q->ast_Results[1].ul_Flags = 1;
    COL_LineEvtQuery_OrientLike(q, 0, 1);
    EXPECT_EQ(q->ast_Results[0].ul_Flags & 1u, 0u) << "end 0 meeting end 0: the opposite sense";
    const MATH_tdst_Vector down = {0, 0, -1};
    // Result 0 is stored running up from z = 0 to 2, so following a downward direction means
    // reading it backwards, which sets the bit.
    COL_LineEvtQuery_OrientAlong(q, 0, &down);
    EXPECT_EQ(q->ast_Results[0].ul_Flags & 1u, 1u);
    const MATH_tdst_Vector far = {20, 5, 0};
    // The far point is 3 from the end of result 1 and 5 from result 0. A third argument of 0
    // accepts these type 1 segments here, while FindConnected matches nothing with 0; a 2 turns
    // both down.
    EXPECT_EQ(COL_LineEvtQuery_FindNearest(q, &far, 0, 0), 1);
    EXPECT_EQ(COL_LineEvtQuery_FindNearest(q, &far, 2, 0), -1);

    // An object whose volume misses the shape gives nothing.
    o->pst_BV->st_Min = {-0.1f, -0.1f, -0.1f};
    // The upright segment still crosses the box, but the shrunken volume no longer reaches it. The
    // object is dropped on its volume before its segments count.
    o->pst_BV->st_Max = {0.1f, 0.1f, 0.1f};
    EXPECT_EQ(COL_LineEvtQuery_FindInBox(0, o, &box), 0);
}

// A search starts from a clean slot: nothing of a fuller, reversed or
// bigger-shaped search before it is left past its own results and shape.
TEST_F(LineEvtTest, ASearchLeavesNothingOfTheOneBefore)
{
    std::vector<std::pair<MATH_tdst_Vector, MATH_tdst_Vector>> ends;
    for (int i = 0; i < 12; i++)
        ends.push_back({{float(i), 0, 0}, {float(i), 1, 0}});
    OBJ_tdst_GameObject* o = Owner(Segments(ends));
    COL_tdst_OBB all = {{5, 0.5f, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {20, 1, 1}};
    ASSERT_EQ(COL_LineEvtQuery_FindInBox(0, o, &all), 1);
    COL_tdst_LineEvtQuery* q = Slot();
    ASSERT_EQ(COL_LineEvtQuery_GetCount(q), 10);
    // Spoils all ten entries by hand, so a bit that survives the next search shows up below.
    for (COL_tdst_LineEvtResult& r : q->ast_Results)
        r.ul_Flags = 1;

    const MATH_tdst_Vector first = {0, 0.5f, 0};
    // Just the segment at x = 0 is inside 0.6; the next one is a full unit away. One result after
    // ten leaves nine entries that must have been cleared.
    ASSERT_EQ(COL_LineEvtQuery_FindInSphere(0, o, &first, 0.6f), 1);
    ASSERT_EQ(COL_LineEvtQuery_GetCount(q), 1);
    EXPECT_EQ(q->ast_Results[0].ul_Flags, 0u) << "a new result reads forwards";
    EXPECT_EQ(q->ul_ShapeKind, 2u);
    const float sphere[4] = {0, 0.5f, 0, 0.6f};
    // A box fills 15 words: centre, three axes and half sizes. A sphere uses four, so words 4 to
    // 14 would still hold the earlier box if the slot were not wiped.
    for (uint32_t k = 0; k < 15; k++)
        EXPECT_EQ(q->af_Shape[k], k < 4 ? sphere[k] : 0.0f) << "shape word " << k;
    for (uint32_t i = 1; i < COL_C_LineEvtResults; i++)
    {
        const COL_tdst_LineEvtResult& r = q->ast_Results[i];
        EXPECT_TRUE(r.ul_Flags == 0 && !r.pst_Owner && !r.pst_Event) << "result " << i;
    }
}

TEST_F(LineEvtTest, FollowingAJoinPicksTheBranchAlongTheDirection)
{
    // Three segments meet at (31, 0, 0): one arrives along x, one goes on along x but is stored
    // backwards, and one leaves along y.
    OBJ_tdst_GameObject* o =
        Owner(Segments({{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}), {30, 0, 0});
    const MATH_tdst_Vector centre = {31, 0, 0};
    ASSERT_EQ(COL_LineEvtQuery_FindInSphere(0, o, &centre, 3.0f), 1);
    COL_tdst_LineEvtQuery* q = Slot();
    const MATH_tdst_Vector alongX = {1, 0, 0}, alongY = {0, 1, 0};
    // Both branches touch the tail of result 0, so the direction decides between them. The y query
    // comes before the x query, whose choice is written into result 1 and checked right after.
    EXPECT_EQ(COL_LineEvtQuery_FindConnectedAlong(q, 0, 1, 0, &alongY, 0), 2);
    EXPECT_EQ(COL_LineEvtQuery_FindConnectedAlong(q, 0, 1, 0, &alongX, 0), 1);
    EXPECT_EQ(q->ast_Results[1].ul_Flags & 1u, 1u) << "result 1 is read from (1, 0, 0) on";
    // The events all carry flags 0, so a mask of 0x4 leaves no candidate even though the join is
    // there.
    EXPECT_EQ(COL_LineEvtQuery_FindConnectedAlong(q, 0, 1, 0x4, &alongX, 0), -1) << "no flag matches the mask";
}

// The searches skip a segment whose own box lies outside the shape's and stop
// once the slot is full: the same first ten as the exact test over every
// segment in list order, for random shapes and for segments that just touch.
TEST_F(LineEvtTest, SearchesFindTheSameFirstTenAsTheExactTestOfEverySegment)
{
    // The fixed seed makes the numbers repeat from run to run with one standard library. Another
    // library may spread them differently, so no expected counts are written down; the exact test
    // supplies them.
    std::mt19937 rng(81);
    std::uniform_real_distribution<float> at(-3.0f, 3.0f), unit(-1.0f, 1.0f), size(0.05f, 1.5f);
    std::vector<std::pair<MATH_tdst_Vector, MATH_tdst_Vector>> ends;
    for (int i = 0; i < 60; i++)
        ends.push_back({{at(rng), at(rng), at(rng)}, {at(rng), at(rng), at(rng)}});
    // Touching: an end on the unit box's face, one along its edge, one 1 m from the origin.
    ends.push_back({{1, 0, 0}, {2, 0, 0}});
    ends.push_back({{-1, 1, -2}, {-1, 1, 2}});
    // The touching segments come last in the list, so they can appear among the results only when
    // fewer than ten of the random ones qualify before them.
    ends.push_back({{0, -1, 0}, {0, -3, 0}});
    // The owner sits at the origin, so the world shapes given to the searches can be given
    // unchanged to the segments' own tests, which work in the owner's space.
    OBJ_tdst_GameObject* o = Owner(Segments(ends));
    const COL_tdst_LineEvtList* list = COL_GetLineEvtList(o);
    ASSERT_NE(list, nullptr);

    // The search runs as the argument got, before the body reads slot 0, so slot and expectation
    // belong to the same shape. A failed ASSERT leaves just this lambda, and the test goes on with
    // the next shape.
    const auto check = [&](const char* what, int32_t got, auto&& exact)
    {
        std::vector<const COL_LineEvtSegment*> want;
        for (uint32_t i = 0; i < list->ul_Count; i++)
            if (exact(list->ppst_Events.Get()[i]) && want.size() < COL_C_LineEvtResults)
                want.push_back(list->ppst_Events.Get()[i]);
        const COL_tdst_LineEvtQuery* q = Slot();
        // A search returns 1 when it found something and 0 when not; it is not the number of
        // results.
        ASSERT_EQ(got, want.empty() ? 0 : 1) << what;
        ASSERT_EQ(COL_LineEvtQuery_GetCount(q), static_cast<int32_t>(want.size())) << what;
        for (size_t k = 0; k < want.size(); k++)
            ASSERT_EQ(q->ast_Results[k].pst_Event.Get(), want[k]) << what << ", result " << k;
    };
    const auto unitAxis = [&]
    {
        MATH_tdst_Vector v = {unit(rng), unit(rng), unit(rng)};
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A vector this short would turn rounding noise into a direction, or divide by zero, so
        // the x axis stands in for it.
        return l > 0.01f ? MATH_tdst_Vector{v.x / l, v.y / l, v.z / l} : MATH_tdst_Vector{1, 0, 0};
    };
    const auto cross = [](const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
    { return MATH_tdst_Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };

    COL_tdst_OBB touching = {{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}};
    check("the unit box", COL_LineEvtQuery_FindInBox(0, o, &touching),
          [&](const COL_LineEvtSegment* e) { return e->CrossesBox(&touching) != 0; });
    const MATH_tdst_Vector origin = {0, 0, 0};
    check("the unit sphere", COL_LineEvtQuery_FindInSphere(0, o, &origin, 1.0f),
          [&](const COL_LineEvtSegment* e) { return e->DistanceToLocalPoint(&origin) < 1.0f; });
    for (int round = 0; round < 150; round++)
    {
        const MATH_tdst_Vector c = {at(rng), at(rng), at(rng)};
        const float r = size(rng) * 2.0f;
        check("a sphere", COL_LineEvtQuery_FindInSphere(0, o, &c, r),
              [&](const COL_LineEvtSegment* e) { return e->DistanceToLocalPoint(&c) < r; });
        // Axes square to each other from two random directions.
        const MATH_tdst_Vector x = unitAxis(), y = cross(unitAxis(), x);
        const float ly = std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
        // The cross product shrinks towards zero when the two random directions are nearly
        // parallel. Such a round has no usable second axis and skips its box and rectangle; its
        // sphere has been checked by then.
        if (ly < 0.01f)
            continue;
        const MATH_tdst_Vector yn = {y.x / ly, y.y / ly, y.z / ly}, zn = cross(x, yn);
        COL_tdst_OBB box = {c, {x, yn, zn}, {size(rng), size(rng), size(rng)}};
        check("a turned box", COL_LineEvtQuery_FindInBox(0, o, &box),
              [&](const COL_LineEvtSegment* e) { return e->CrossesBox(&box) != 0; });
        const float w = size(rng) * 2.0f, h = size(rng) * 2.0f;
        // The sides run along x and yn and the normal is zn, so the normal stands square to both
        // sides. The point c is a corner here, while for the box it is the centre.
        COL_tdst_Rectangle rect = {c, zn, {x.x * w, x.y * w, x.z * w}, {yn.x * h, yn.y * h, yn.z * h}};
        check("a turned rectangle", COL_LineEvtQuery_FindInRectangle(0, o, &rect),
              [&](const COL_LineEvtSegment* e) { return e->CrossesRectangle(&rect) != 0; });
    }

    // Both ends at once read as the two single ends do, reversed or not.
    ASSERT_EQ(COL_LineEvtQuery_FindInSphere(0, o, &origin, 10.0f), 1);
    COL_tdst_LineEvtQuery* q = Slot();
    // One forward and one reversed result, so the loop below compares both readings.
    q->ast_Results[1].ul_Flags = 1;
    for (uint32_t k = 0; k < 2; k++)
    {
        MATH_tdst_Vector s0, s1, both0, both1;
        ASSERT_EQ(COL_LineEvtQuery_GetEnd(q, k, 0, &s0) + COL_LineEvtQuery_GetEnd(q, k, 1, &s1), 2);
        ASSERT_EQ(COL_LineEvtQuery_GetEnds(q, k, &both0, &both1), 1);
        // The comparison is exact on purpose: GetEnds must give the very same floats as two GetEnd
        // calls, not merely close ones.
        EXPECT_TRUE(s0.x == both0.x && s0.y == both0.y && s0.z == both0.z) << "result " << k;
        EXPECT_TRUE(s1.x == both1.x && s1.y == both1.y && s1.z == both1.z) << "result " << k;
    }
    MATH_tdst_Vector start, tail;
    COL_LineEvtQuery_GetEnds(q, 1, &start, &tail);
    EXPECT_EQ(start.x, q->ast_Results[1].pst_Event->st_End1.x) << "a reversed result starts at its second end";
    EXPECT_EQ(tail.x, q->ast_Results[1].pst_Event->st_End0.x);
    MATH_tdst_Vector unread = {7, 7, 7};
    // The slot holds ten results, so index 10 is the first one past the end. The call returns 0
    // and must leave the outputs as they were.
    EXPECT_EQ(COL_LineEvtQuery_GetEnds(q, 10, &unread, &unread), 0);
    EXPECT_EQ(unread.x, 7.0f);
}
