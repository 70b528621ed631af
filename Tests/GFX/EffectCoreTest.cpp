// The effects core: identifiers and lists, parameters, the drawing pass and
// the shared geometry.
#include <cstring>

#include "GfxTestSupport.h"
#include "WORstruct.h"

namespace
{
using CoreTest = GfxTest;

// Follows the pst_Next links from the head, so a comparison with its result checks the order of
// the list as well as its members. An empty list gives an empty vector.
std::vector<int32_t> Ids(GFX_tdst_Effect* e)
{
    std::vector<int32_t> r;
    for (; e; e = e->pst_Next)
        r.push_back(e->uw_Id);
    return r;
}

// Each refusal must return -1 and also leave the list as it was, which is why the count is checked
// again after the loop of bad requests.
TEST_F(CoreTest, ChosenIdentifiersKeepTheListDescending)
{
    // The identifiers come in mixed order, so effects have to go in at the head, in the middle and
    // at the tail. 0 and 1023 are the two ends of the accepted range.
    for (int32_t id : {5, 900, 3, 1023, 0, 17})
        EXPECT_EQ(GFX_Create(&list, GFX_C_Streaks, id, nullptr), id);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1023, 900, 17, 5, 3, 0}));
    // Refused: out of range (taken as 16 bits), taken, unused type 3, a failing constructor (a text
    // burst without owner), an unknown type.
    const std::pair<int32_t, int32_t> refused[] = {{GFX_C_Streaks, 1024}, {GFX_C_Streaks, 0x10000 + 1024},
                                                   {GFX_C_Streaks, 5},    {GFX_C_Unused3, 6},
                                                   {GFX_C_TextBurst, 7},  {0, 8},
                                                   {GFX_C_NbTypes, 9}};
    // 0x10000 + 1024 keeps 1024 in its low 16 bits, so it fails for the same reason as plain 1024.
    for (auto [type, id] : refused)
        EXPECT_EQ(GFX_Create(&list, type, id, nullptr), -1) << type << " " << id;
    EXPECT_EQ(Count(), 6);
    // 0x10000 + 17 is 17 taken as 16 bits.
    EXPECT_EQ(GFX_Create(&list, GFX_C_Streaks, 0x10000 + 17, nullptr), -1);
    // The refused duplicate still leaves the cache on the effect that already holds 17.
    EXPECT_EQ(GFX_gpst_CurrentEffect, Find(17));
}

TEST_F(CoreTest, NewEffectsStartWithTheirTypesFlagsAndEndlessLife)
{
    const std::pair<int32_t, uint16_t> cases[] = {{GFX_C_Glow, 0},   {GFX_C_Puff, 8}, {GFX_C_Rays, 1},
                                                  {GFX_C_Rings, 13}, {GFX_C_Fade, 9}, {GFX_C_Beam, 0}};
    int32_t id = 0;
    // One owner serves all the types because some, such as the rings, cannot be created without
    // one.
    OBJ_tdst_GameObject* owner = Owner();
    for (auto [type, flags] : cases)
    {
        ASSERT_EQ(GFX_Create(&list, type, id, owner), id) << type;
        GFX_tdst_Effect* e = Find(id++);
        EXPECT_EQ(e->uw_Flags, flags) << type;
        // The bits are compared instead of the float so that the match is exact: 0x7F7FFFF8 lies
        // seven steps below the largest finite float, 0x7F7FFFFF.
        uint32_t bits;
        std::memcpy(&bits, &e->f_Life, 4);
        EXPECT_EQ(bits, 0x7F7FFFF8u);
        EXPECT_EQ(e->pst_Owner.Get(), owner);
    }
    EXPECT_EQ(GFX_InitialFlags(20), 13);
    EXPECT_EQ(GFX_InitialFlags(17), 1);
    // The flag table answers for type 3 too, although GFX_Create refuses that type.
    EXPECT_EQ(GFX_InitialFlags(3), 8);
}

TEST_F(CoreTest, DynamicCountersPassTheirRangesAndSkipLiveIdentifiers)
{
    // Zero lies below both ranges, so the first identifier from each counter shows its base: 2048
    // for the high one, 1024 for the other.
    GFX_guw_NextDynamicId = 0;
    GFX_guw_NextHighId = 0;
    EXPECT_EQ(GFX_CreateDynamicHigh(&list, GFX_C_Streaks, nullptr), 2048);
    // Identifier 2048 must be free again: the loop below uses up 1024 to 2047, and the call after
    // it expects 2048, which would be skipped if it were still alive.
    GFX_ClearList(&list, 0);
    for (int32_t i = 0; i < 1024; i++)
        ASSERT_EQ(GFX_CreateDynamic(&list, GFX_C_Streaks, nullptr), 1024 + i);
    EXPECT_EQ(GFX_CreateDynamic(&list, GFX_C_Streaks, nullptr), 2048);
    EXPECT_EQ(list->uw_Id, 2048); // new effects go first
    // Only chosen identifiers make panels.
    EXPECT_EQ(GFX_CreateDynamic(&list, GFX_C_Panel, nullptr), -1);
    GFX_ClearList(&list, 0);

    // At the wrap the counter goes back to its base, past identifiers still alive.
    GFX_guw_NextDynamicId = 1024;
    EXPECT_EQ(GFX_CreateDynamic(&list, GFX_C_Streaks, nullptr), 1024);
    EXPECT_EQ(GFX_CreateDynamic(&list, GFX_C_Streaks, nullptr), 1025);
    GFX_guw_NextDynamicId = 65535;
    EXPECT_EQ(GFX_CreateDynamic(&list, GFX_C_Streaks, nullptr), 65535);
    // 65535 was the last 16-bit value, so the search restarts at 1024. 1024 and 1025 are still
    // alive, which makes 1026 the first free one and leaves the counter at 1027.
    EXPECT_EQ(GFX_CreateDynamic(&list, GFX_C_Streaks, nullptr), 1026);
    EXPECT_EQ(GFX_guw_NextDynamicId, 1027);
}

TEST_F(CoreTest, RemovalDeleteAndTheCache)
{
    for (int32_t id : {1, 2, 3})
        GFX_Create(&list, GFX_C_Streaks, id, nullptr);
    // Selecting returns the effect and also puts it in the cache, which sets up the check that
    // removing it empties the cache.
    EXPECT_EQ(GFX_Select(&list, 2), Find(2));
    EXPECT_EQ(GFX_gpst_CurrentEffect, Find(2));
    EXPECT_NE(GFX_RemoveById(&list, 2), nullptr);
    EXPECT_EQ(GFX_gpst_CurrentEffect, nullptr);
    // A second removal finds nothing and returns null, whereas GFX_Delete returns 0 both for an
    // effect and for null.
    EXPECT_EQ(GFX_RemoveById(&list, 2), nullptr);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(GFX_Delete(&list, Find(3)), 0);
    EXPECT_EQ(GFX_Delete(&list, nullptr), 0);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1}));
    // The cache answers for its own list only.
    GFX_tdst_List other{};
    GFX_Create(&other, GFX_C_Streaks, 1, nullptr);
    // Both lists now hold an identifier 1 and the cache points at the one in list. A lookup that
    // compared identifiers alone would write the 7 into the wrong effect.
    GFX_Select(&list, 1);
    GFX_SetIntParam(&other, 1, 10101, 7);
    EXPECT_EQ(GFX_GetIntParam(&other, 1, 10101), 7);
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 10101), 0);
    // This list is local to the test, so its effect is destroyed here, before the list goes out of
    // scope.
    GFX_ClearList(&other, 0);
    // Flags and materials.
    EXPECT_EQ(GFX_SetFlagBit(&list, 1, 9, 1), Find(1));
    // The third argument is a bit number, not a mask: bit 9 is 0x200, added to the 8 that streaks
    // start with.
    EXPECT_EQ(Find(1)->uw_Flags, 0x208);
    GFX_SetFlagBit(&list, 1, 9, 0);
    EXPECT_EQ(Find(1)->uw_Flags, 8);
    EXPECT_EQ(GFX_SetFlagBit(&list, 99, 0, 1), nullptr);
    auto* material = Block<GOBJ_tdst_Object>();
    GFX_SetMaterial(&list, 1, material);
    EXPECT_EQ(Find(1)->pst_Material.Get(), material);
}

TEST_F(CoreTest, ClearWithResetKind20KeepsEffectsOfLiveOwners)
{
    OBJ_tdst_GameObject* live = Owner();
    OBJ_tdst_GameObject* excluded = Owner();
    // An owner with this status bit does not count as live, so effect 7 goes in the clear just as
    // the ownerless effect 8 does.
    excluded->ul_StatusFlags |= 0x4000000;
    GFX_Create(&list, GFX_C_Streaks, 9, live);
    GFX_Create(&list, GFX_C_Streaks, 8, nullptr);
    GFX_Create(&list, GFX_C_Streaks, 7, excluded);
    GFX_Create(&list, GFX_C_Streaks, 6, live);
    GFX_ClearList(&list, 20);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{9, 6}));
    // Kind 0 spares nothing, not even the effects whose owner is live.
    GFX_ClearList(&list, 0);
    EXPECT_EQ(list.Get(), nullptr);
}

// An object that leaves the world takes its effects with it, wherever they
// stand in the list; the others' stay, in order.
TEST_F(CoreTest, RemovingAnOwnersEffectsKeepsTheRest)
{
    OBJ_tdst_GameObject* leaving = Owner();
    OBJ_tdst_GameObject* staying = Owner();
    // The leaving owner has the first, a middle and the last effect, so unlinking is tried at each
    // kind of position. The cast gives all the pairs one type, without which the braced list would
    // not compile.
    for (auto [id, owner] : {std::pair{9, leaving}, std::pair{8, staying}, std::pair{7, leaving},
                             std::pair{6, static_cast<OBJ_tdst_GameObject*>(nullptr)}, std::pair{5, leaving}})
        ASSERT_EQ(GFX_Create(&list, GFX_C_Streaks, id, owner), id);
    // Effect 7 is about to be destroyed, so the cache has to be emptied along with it.
    GFX_Select(&list, 7);
    GFX_RemoveOwned(&list, leaving);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{8, 6}));
    EXPECT_EQ(GFX_gpst_CurrentEffect, nullptr) << "the cache kept a destroyed effect";
    // No owner given: nothing goes (the ownerless effect stays).
    GFX_RemoveOwned(&list, nullptr);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{8, 6}));
}

// An identifier is the type times 1000, plus the kind times 100, plus an index. Kind 0 is a float,
// 1 an integer and 2 a vector, so 18104 is integer 4 of type 18.
TEST_F(CoreTest, ParametersByIdentifier)
{
    ASSERT_EQ(GFX_Create(&list, GFX_C_Rays, 1, nullptr), 1);
    ASSERT_EQ(GFX_Create(&list, GFX_C_Emitter, 2, nullptr), 2);
    // A byte field keeps the low byte and reads back sign-extended.
    static_assert(GFX_ParamId(18, 1, 4) == 18104 && GFX_ParamId(13, 2, 3) == 13203);
    // The low byte of 0x1FF is 0xFF, which reads back as -1. 0x7F is the largest value that stays
    // positive.
    GFX_SetIntParam(&list, 1, 18104, 0x1FF);
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 18104), -1);
    GFX_SetIntParam(&list, 1, 18104, 0x7F);
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 18104), 127);
    // Floats and vectors in place.
    EXPECT_FLOAT_EQ(GFX_GetFloatParam(&list, 1, 18013), 10.0f);
    GFX_SetFloatParam(&list, 1, 18013, 4.5f);
    EXPECT_FLOAT_EQ(GFX_GetFloatParam(&list, 1, 18013), 4.5f);
    const MATH_tdst_Vector v = {1, 2, 3};
    GFX_SetVectorParam(&list, 1, 18200, &v);
    ASSERT_NE(GFX_GetVectorParam(&list, 1, 18200), nullptr);
    EXPECT_FLOAT_EQ(GFX_GetVectorParam(&list, 1, 18200)->z, 3.0f);
    // A parameter with a setter of its own reads 0 (stored as 1 - value).
    GFX_SetFloatParam(&list, 2, 13002, 0.25f);
    EXPECT_EQ(GFX_GetFloatParam(&list, 2, 13002), 0.0f);
    EXPECT_EQ(GFX_GetVectorParam(&list, 2, 13203), nullptr);
    // Identifiers the type does not have change nothing and read 0.
    std::vector<float> before;
    // A snapshot of the floats 13000 to 13019, compared after the bad writes to show that none of
    // them spilled into a neighbouring parameter.
    for (int32_t p = 13000; p < 13020; p++)
        before.push_back(GFX_GetFloatParam(&list, 2, p));
    GFX_SetFloatParam(&list, 2, 13016, 5.0f);
    GFX_SetFloatParam(&list, 2, 13020, 5.0f);
    GFX_SetIntParam(&list, 2, 13107, 5);
    for (int32_t p = 13000; p < 13020; p++)
        EXPECT_EQ(GFX_GetFloatParam(&list, 2, p), before[static_cast<size_t>(p - 13000)]) << p;
    EXPECT_EQ(GFX_GetIntParam(&list, 2, 13107), 0);
    // There is no effect 3 in the list; a missing effect reads 0 just as a missing parameter does.
    EXPECT_EQ(GFX_GetFloatParam(&list, 3, 13000), 0.0f);
    EXPECT_EQ(GFX_GetVectorParam(&list, 1, 18201), nullptr);
    EXPECT_EQ(GFX_QueryStub(1500, 1, 2, 3), 0);
}

TEST_F(CoreTest, FinishedEffectsStayUndrawnUnlessRemovedWhenFinished)
{
    // A spark fountain that may never emit finishes in its first draw.
    ASSERT_EQ(Shown(GFX_C_Sparks, 1), 1);
    GFX_SetIntParam(&list, 1, 9102, 8);
    // Bit 3 is flag 8, which has a finished effect removed. With it cleared the effect stays in
    // the list, and the exact comparison below shows that no other flag is left.
    GFX_SetFlagBit(&list, 1, 3, 0);
    Frame();
    ASSERT_NE(Find(1), nullptr);
    EXPECT_EQ(Find(1)->uw_Flags, GFX_C_Drawn | GFX_C_Finished);
    Frame();
    EXPECT_NE(Find(1), nullptr);
    // Setting the bit on an effect that has already finished is enough: the next pass removes it.
    GFX_SetFlagBit(&list, 1, 3, 1);
    Frame();
    EXPECT_EQ(Find(1), nullptr);
}

TEST_F(CoreTest, LifeRunsOutInThePassThatReachesItShownOrHidden)
{
    // 0.125 is exact in binary, so three frames make exactly 0.375 and the fourth exactly 0.5.
    // With a step such as 0.1, rounding could move the end to another frame.
    g_PCClock.m_f_FrameSeconds = 0.125f;
    Shown(GFX_C_Streaks, 1);
    GFX_Create(&list, GFX_C_Streaks, 2, nullptr);
    Find(1)->f_Life = 0.5f;
    Find(2)->f_Life = 0.5f;
    for (int32_t i = 0; i < 3; i++)
        Frame();
    EXPECT_EQ(Count(), 2);
    Frame();
    EXPECT_EQ(Count(), 0);
    // Nothing ages while the list is not drawn.
    GFX_Create(&list, GFX_C_Streaks, 3, nullptr);
    EXPECT_EQ(Find(3)->f_Life, GFX_C_EndlessLife);
}

TEST_F(CoreTest, PassFlagsMaskMaterialAndMatrixOfEachPass)
{
    auto* material = Block<GOBJ_tdst_Object>();
    const uint16_t effectFlags[] = {GFX_C_Blend4 | GFX_C_Blend2, GFX_C_Blend4, 0};
    for (int32_t i = 0; i < 3; i++)
    {
        // The identifiers go down from 10 to 8, so list order matches the loop and draw w[i]
        // belongs to effectFlags[i].
        ASSERT_EQ(Shown(GFX_C_Streaks, 10 - i), 10 - i);
        GFX_SetIntParam(&list, 10 - i, 10100, 1);
        GFX_SetIntParam(&list, 10 - i, 10102, 0);
        GFX_SetFloatParam(&list, 10 - i, 10000, 10.0f);
        GFX_tdst_Effect* e = Find(10 - i);
        e->uw_Flags |= effectFlags[i];
        e->pst_Material = material;
    }
    d->ul_PassFlags = 0x200;
    d->ul_GlobalDrawMask = 0x10000 | 0x8;
    std::vector<GfxDraw> w = Frame(0);
    ASSERT_EQ(w.size(), 3u);
    // In mode 0, Blend4 keeps the pass's 0x200 beside the 8, and Blend2 adds 4 to that. The effect
    // with neither is drawn with 8 alone.
    EXPECT_EQ(w[0].passFlags, 0x200u | 8 | 4);
    EXPECT_EQ(w[1].passFlags, 0x200u | 8);
    EXPECT_EQ(w[2].passFlags, 8u);
    EXPECT_EQ(w[0].material, material);
    // The streak list only adds 0x800 to the pass's mask, which lacks 0x10000.
    EXPECT_EQ(w[0].drawMask, 0x8u | 0x800);
    // The pass puts its own flags back after the effects have changed them, and leaves the draw
    // mask at its default.
    EXPECT_EQ(d->ul_PassFlags, 0x200u);
    EXPECT_EQ(d->ul_CurrentDrawMask, DISP_C_DefaultDrawMask);
    // The object matrix goes to the driver before and after the pass.
    EXPECT_EQ(rec().Count(8), 2u);
    EXPECT_EQ(d->pst_CurrentMatrix.Get(), d->st_MatrixStack.pst_Top.Get());
    // In modes 1 and 2 the blend flags of an effect make no difference: all three draws get the
    // pass's flags plus 4.
    for (int32_t mode : {1, 2})
    {
        d->ul_PassFlags = 0x200;
        w = Frame(mode);
        ASSERT_EQ(w.size(), 3u);
        for (const GfxDraw& r : w)
            EXPECT_EQ(r.passFlags, 0x200u | 4) << mode;
    }
}

TEST_F(CoreTest, SharedGeometryGrowsAndKeepsTheLastCounts)
{
    // The arguments are vertices, UVs, elements, triangles for each element, and whether there are
    // colours.
    GFX_ReserveSharedGeometry(8, 6, 2, 5, 1);
    ASSERT_NE(GFX_gpst_SharedObject, nullptr);
    auto* g = reinterpret_cast<GEO_tdst_Object*>(GFX_gpst_SharedGeometry);
    EXPECT_EQ(g->l_NbPoints, 8);
    EXPECT_EQ(g->l_NbUVs, 6);
    EXPECT_EQ(g->l_NbElements, 2);
    EXPECT_EQ(g->dst_Element[0].l_NbTriangles, 5);
    ASSERT_NE(g->dul_Colors.Get(), nullptr);
    // The first word of the colour array holds the number of vertices, 8 here and 100 after the
    // larger request below.
    EXPECT_EQ(g->dul_Colors[0], 8u);
    EXPECT_EQ(OBJ_pst_GetVisual(GFX_gpst_SharedObject)->pst_Object.Get(), GFX_gpst_SharedGeometry);
    EXPECT_EQ(GFX_gpst_SharedGeometry->l_RefCount, 1);
    // Kept to show that a smaller request reuses the same array instead of allocating another.
    const MATH_tdst_Vector* points = g->dst_Point;
    // Smaller requests keep the arrays; the counts follow the request.
    GFX_ReserveMesh(4, 4, 2, 0);
    EXPECT_EQ(g->dst_Point.Get(), points);
    EXPECT_EQ(g->l_NbPoints, 4);
    EXPECT_EQ(g->l_NbElements, 1);
    // A request without colours sets the colour pointer to null, even though the request before it
    // had them.
    EXPECT_EQ(g->dul_Colors.Get(), nullptr);
    GFX_ReserveMesh(0, 9, 9, 1); // no vertices: nothing
    EXPECT_EQ(g->l_NbUVs, 4);
    // 100 vertices do not fit the arrays made for 8, so they have to grow; the write to point 99
    // below uses the last one.
    GFX_ReserveSharedGeometry(100, 3, 3, 1, 1);
    EXPECT_EQ(g->dul_Colors[0], 100u);
    g->dst_Point[99] = {1, 2, 3};
    GFX_ReserveElementTriangles(2, 7);
    EXPECT_EQ(g->dst_Element[2].l_NbTriangles, 7);
    // The array has one entry more than its triangle count, and that entry, index 7 here, has all
    // its flag bits set.
    EXPECT_EQ(g->dst_Element[2].dst_Triangles[7].ul_Flags, 0xFFFFFFFFu);
    GFX_ReserveElementTriangles(3, 7); // beyond the element count
    EXPECT_EQ(g->l_NbElements, 3);
    // Release forgets the object; the next reservation makes a new one.
    GFX_ReleaseSharedObject();
    EXPECT_EQ(GFX_gpst_SharedObject, nullptr);
    EXPECT_EQ(GFX_gpst_SharedGeometry, nullptr);
    GFX_Create(&list, GFX_C_Streaks, 1, nullptr);
    ASSERT_NE(GFX_gpst_SharedObject, nullptr);
    // The geometry must be fetched again, since g still points at the one that was released.
    // Creating a streak effect reserved the new one, with 4 points and 2 triangles.
    g = reinterpret_cast<GEO_tdst_Object*>(GFX_gpst_SharedGeometry);
    EXPECT_EQ(g->l_NbPoints, 4);
    EXPECT_EQ(g->dst_Element[0].l_NbTriangles, 2);
}
} // namespace

namespace
{
TEST_F(CoreTest, AWorldsPassesDrawTheirOwnLists)
{
    auto* world = Block<WOR_tdst_World>();
    // The index in this array is the pass number that GFX_DrawEffectList takes: 0 dynamic, 1
    // fixed, 2 high.
    GFX_tdst_List* lists[3] = {&world->pst_GfxDynamicList, &world->pst_GfxFixedList, &world->pst_GfxHighList};
    for (int32_t pass = 0; pass < 3; pass++)
    {
        ASSERT_EQ(GFX_Create(lists[pass], GFX_C_Streaks, 1, nullptr), 1);
        GFX_SetFlagBit(lists[pass], 1, 0, 1);
        // Each list gets a different count, 1, 2 or 3, so the number of triangles drawn tells
        // which list a pass used. The identifier 1 is the same in all three.
        GFX_SetIntParam(lists[pass], 1, 10100, pass + 1);
        for (int32_t i = 0; i <= pass; i++)
        {
            GFX_SetIntParam(lists[pass], 1, 10102, 0);
            GFX_SetFloatParam(lists[pass], 1, 10000, 1.0f);
        }
    }
    for (int32_t pass = 0; pass < 3; pass++)
    {
        Draws().clear();
        GFX_DrawEffectList(world, pass);
        ASSERT_EQ(Draws().size(), 1u) << pass;
        EXPECT_EQ(Draws()[0].triangles[0], pass + 1);
    }
    Draws().clear();
    // An unknown pass number and a null world both draw nothing.
    GFX_DrawEffectList(world, 3);
    GFX_DrawEffectList(nullptr, 0);
    EXPECT_TRUE(Draws().empty());
    for (GFX_tdst_List* l : lists)
        GFX_ClearList(l, 0);
}
} // namespace

namespace
{
TEST_F(CoreTest, CountsBeyondTheLowHeapRaiseTheMemoryException)
{
    ASSERT_EQ(GFX_Create(&list, GFX_C_Emitter, 1, nullptr), 1);
    EXPECT_THROW(GFX_SetIntParam(&list, 1, 13100, 0x7FFFFFFF), nok::MemoryException);
    // A lightning arc keeps to what 16-bit vertex indices reach.
    ASSERT_EQ(Shown(GFX_C_Lightning, 2), 2);
    GFX_SetIntParam(&list, 2, 2100, 0x7FFFFFFF);
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    // Counts are a power of two minus one, and an arc has 2 * (count + 2) vertices. 16383 gives
    // 32770, while the next count, 32767, would give 65538, more than a 16-bit index can reach.
    EXPECT_EQ(GFX_GetIntParam(&list, 2, 2100), 16383);
    EXPECT_EQ(w[0].points.size(), 2u * (16383 + 2));
}
} // namespace
