// Ray casts, the crossed objects, free directions and contact reports,
// through the interpreter (on the target) and directly, in a small
// collision world.
#include "AIfunctions_col.h"
#include "BuiltinCollisionSupport.h"

namespace
{
using namespace bt;

// Ray tests share one fixture: a caster with a unit box volume sits at the origin, made the
// current object, and targets are placed along +X. A test casts through the interpreter or by
// direct call, then reads the outcome back from the world's collision record, where hit point,
// normal and crossed objects outlive the call. The derived report fixture adds two more objects
// and writes contact reports straight into the world's array, so its tests run no contact
// detection.
class BuiltinCollisionRay : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        m_Caster = MakeInWorld();
        Activate(m_Caster, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
        AI_gpst_CurrentGameObject = m_Caster;
    }
    OBJ_tdst_GameObject* Wall(float x, uint32_t material = 0, COL_tdst_GameMaterialTable* table = nullptr)
    {
        // The cob is flat in x, so the volume is given 0.1 of depth on each side; in y and z it
        // matches the half size 2 of the cob. Without a table the material id is stored but the
        // cob gets no materials.
        return Solid({WallCob(2.0f, material)}, {x, 0, 0}, {-0.1f, -2, -2}, {0.1f, 2, 2}, table);
    }
    // RayCastVector (11010) along +X from the origin, through the interpreter.
    OBJ_tdst_GameObject* Cast(MATH_tdst_Vector ray, int32_t type)
    {
        // The built-in answers an object as a 32-bit address, which the next line turns back into
        // a pointer; address 0 stands for no hit.
        const Value v = Get(m_Caster, 11010, Join({Vec(0, 0, 0), Vec(ray), {Int(-1), Int(0), Int(0), Int(type)}}));
        return host::FromAddr32<OBJ_tdst_GameObject>(static_cast<uint32_t>(v.Int()));
    }
    OBJ_tdst_GameObject* m_Caster = nullptr;
};

TEST_F(BuiltinCollisionRay, NearestWallWinsWhateverTheOrderAndAMissKeepsTheLastHit)
{
    // Each round puts the near wall at x = 3 and the far one at x = 5, and swaps which is made
    // first, so an answer that followed creation order would fail one round.
    for (bool farFirst : {false, true})
    {
        SCOPED_TRACE(farFirst);
        OBJ_tdst_GameObject* a = Wall(farFirst ? 5.0f : 3.0f);
        OBJ_tdst_GameObject* b = Wall(farFirst ? 3.0f : 5.0f);
        OBJ_tdst_GameObject* nearWall = farFirst ? b : a;
        EXPECT_EQ(Cast({10, 0, 0}, 1), nearWall);
        MATH_tdst_Vector point;
        AI_COLGetRayHitPoint(nullptr, &point);
        EXPECT_VEC_NEAR(point, 3, 0, 0, 1e-5f);
        EXPECT_VEC_NEAR(Get(m_Caster, 11012).Vector(), -1, 0, 0, 1e-5f);

        // The direct form, over a length that stops short: a miss.
        MATH_tdst_Vector o = {0, 0, 0}, d = {1, 0, 0}, up = {0, 0, 1};
        // The wall stands at 3 and the length is 2.5, so the cast ends before it. The upward cast
        // after it stays at x = 0 and meets neither wall. The hit point read next must still be
        // the 3, 0, 0 of the earlier hit.
        EXPECT_EQ(AI_COLRayCast(m_Caster, &o, &d, 2.5f, -1, 0, 0, 1), nullptr);
        EXPECT_EQ(AI_COLRayCast(m_Caster, &o, &up, 10.0f, -1, 0, 0, 2), nullptr);
        EXPECT_VEC_NEAR(Get(m_Caster, 11011).Vector(), 3, 0, 0, 1e-5f);
        // The walls stay in the world after a round, so they are made inactive; otherwise the
        // first round's wall at x = 3 would tie with the second's.
        for (OBJ_tdst_GameObject* w : {a, b})
            w->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    }
}

TEST_F(BuiltinCollisionRay, ZeroRaysAndUnknownTypesCastNothing)
{
    Wall(3.0f);
    // A marker value: a real cast would clear it, so finding 7 later shows the call returned
    // before casting.
    m_World->st_Collision.l_RayPassedCount = 7;
    EXPECT_EQ(Cast({0, 0, 0}, 1), nullptr);
    MATH_tdst_Vector o = {0, 0, 0}, zero = {0, 0, 0}, ray = {10, 0, 0};
    EXPECT_EQ(AI_COLRayCastVectorEx(m_Caster, &o, &zero, -1, 0, 0, 1, 0, nullptr), nullptr);
    // Nothing was cast: the crossed count a cast clears is untouched.
    EXPECT_EQ(m_World->st_Collision.l_RayPassedCount, 7);
    // This ray would reach the wall at 3, so the null answer comes from the type alone.
    EXPECT_EQ(Cast({10, 0, 0}, 7), nullptr);
    EXPECT_EQ(AI_COLRayCastVector(m_Caster, &o, &ray, -1, 0, 0, -1), nullptr);
    EXPECT_EQ(m_World->st_Collision.l_RayPassedCount, 7);
}

TEST_F(BuiltinCollisionRay, CrossedObjectsAreListedUpToSixteenAndAVisualCastClearsThem)
{
    OBJ_tdst_GameObject* beyond = Wall(9.0f);
    std::vector<OBJ_tdst_GameObject*> crossed;
    for (int i = 0; i < 3; i++)
    {
        // The boxes stand at x = 1, 2 and 3, all before the wall at 9. The status flag set below
        // makes the ray pass through them and list them instead of stopping at the first.
        crossed.push_back(Solid({BoxCob({-0.1f, -1, -1}, {0.1f, 1, 1})}, {1.0f + i, 0, 0}, {-0.1f, -1, -1},
                                {0.1f, 1, 1}));
        crossed.back()->ul_StatusFlags |= OBJ_C_StatusFlag_CopiedOnDuplicate;
    }
    EXPECT_EQ(Cast({10, 0, 0}, 1), beyond);
    EXPECT_EQ(Get(m_Caster, 11028).Int(), 3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Get(m_Caster, 11027, {Int(i)}).Int(), static_cast<int32_t>(host::Addr32(crossed[i])));
    // An index outside the list answers none.
    EXPECT_EQ(Get(m_Caster, 11027, {Int(16)}).Int(), 0);
    // Type 0 is the visual cast; it empties the list left by the cast before, and the count drops
    // from 3 to 0.
    Cast({10, 0, 0}, 0);
    EXPECT_EQ(Get(m_Caster, 11028).Int(), 0);

    for (int i = 3; i < 17; i++)
    {
        // Fourteen more boxes, from x = 2.2 (i = 3) to x = 7.4 (i = 16), still short of the wall.
        // With the first three that makes 17 crossings for 16 places.
        crossed.push_back(Solid({BoxCob({-0.1f, -1, -1}, {0.1f, 1, 1})}, {1.0f + 0.4f * i, 0, 0}, {-0.1f, -1, -1},
                                {0.1f, 1, 1}));
        crossed.back()->ul_StatusFlags |= OBJ_C_StatusFlag_CopiedOnDuplicate;
    }
    Cast({10, 0, 0}, 3);
    EXPECT_EQ(Get(m_Caster, 11028).Int(), 16);
    // The last place holds crossed[16], the seventeenth box made, so a full list does not simply
    // keep the first sixteen.
    EXPECT_EQ(Get(m_Caster, 11027, {Int(15)}).Int(), static_cast<int32_t>(host::Addr32(crossed[16])));
}

TEST_F(BuiltinCollisionRay, VolumeCastsTakeTheNearestVolumeEnteredFromOutside)
{
    // The caster's own volume holds the origin: not a hit. A pass-through
    // object on the way is skipped.
    OBJ_tdst_GameObject* through = MakeInWorld();
    OBJ_pst_GetGlobalMatrix(through)->st_T = {2, 0, 0};
    Activate(through, {-0.5f, -1, -1}, {0.5f, 1, 1});
    through->ul_StatusFlags |= OBJ_C_StatusFlag_CopiedOnDuplicate;
    // Made before the nearer object, so that taking the first one found would give the wrong
    // answer.
    OBJ_tdst_GameObject* far = MakeInWorld();
    OBJ_pst_GetGlobalMatrix(far)->st_T = {6, 0, 0};
    Activate(far, {-0.5f, -1, -1}, {0.5f, 1, 1});
    OBJ_tdst_GameObject* near = MakeInWorld();
    OBJ_pst_GetGlobalMatrix(near)->st_T = {4, 0, 0};
    Activate(near, {-0.5f, -1, -1}, {0.5f, 1, 1});
    const Nodes filter = {Int(-1), Int(0), Int(0)};
    EXPECT_EQ(Get(m_Caster, 11005, Join({Vec(0, 0, 0), Vec(1, 0, 0), {Float(10.0f)}, filter})).Int(),
              static_cast<int32_t>(host::Addr32(near)));
    // The nearest face that counts is at x = 3.5 (centre 4, half size 0.5), beyond a length of 3.
    EXPECT_EQ(Get(m_Caster, 11005, Join({Vec(0, 0, 0), Vec(1, 0, 0), {Float(3.0f)}, filter})).Int(), 0);
    // Starting at x = 5 leaves the volume around 4 behind; the ray reaches 8 and enters the one
    // around 6 at 5.5.
    EXPECT_EQ(Get(m_Caster, 11006, Join({Vec(5, 0, 0), Vec(3, 0, 0), filter})).Int(),
              static_cast<int32_t>(host::Addr32(far)));
    EXPECT_EQ(Get(m_Caster, 11006, Join({Vec(5, 0, 0), Vec(0, 0, 0), filter})).Int(), 0);
}

TEST_F(BuiltinCollisionRay, FreeDirectionWithNothingAroundIsTheWantedOne)
{
    // The last argument is passed by reference and written back: it goes in as 0x21 and must come
    // out as 0x11. The wanted direction keeps its length of 3.
    Local<int32_t>(0) = 0x21;
    const Value v = Get(m_Caster, 11023, Join({Vec(1, 1, 0), Vec(0, 3, 0), {Int(-1), Int(0), Int(0), Int(1)}, IntRef(0)}));
    EXPECT_VEC_NEAR(v.Vector(), 0, 3, 0, 1e-5f);
    EXPECT_EQ(Local<int32_t>(0), 0x11);
}

// From a hit on a wall of two triangles, up to the border along the upper
// edges: the point keeps its place along the edge unless the margin keeps
// it from an end, or sits in the middle of an edge no longer than twice it.
TEST_F(BuiltinCollisionRay, LedgeEdgeWalksFromTheHitToTheBorder)
{
    Wall(3.0f);
    struct Case
    {
        float Margin, Y;
    };
    // The top edge runs from y = -2 to 2 and the hit is at y = 0.5. Margin 0.5 allows -1.5 to 1.5,
    // so 0.5 stays; margin 1.8 allows -0.2 to 0.2, so it becomes 0.2; margin 3 doubled is 6,
    // longer than the edge's 4, so the middle, 0, is taken.
    const Case cases[] = {{0.5f, 0.5f}, {1.8f, 0.2f}, {3.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Margin);
        MATH_tdst_Vector origin = {0, 0.5f, 0}, ray = {10, 0, 0};
        ASSERT_TRUE(AI_COLRayCastVector(m_Caster, &origin, &ray, -1, 0, 0, 1));
        // Cleared after the cast so that the normal checked below can only have been written by
        // the edge walk.
        m_World->st_Collision.st_RayHitNormal = {0, 0, 0};
        EXPECT_VEC_NEAR(Get(m_Caster, 11020, {Float(c.Margin), Int(0), Int(1)}).Vector(), 3, c.Y, 2, 1e-5f);
        EXPECT_VEC_NEAR(m_World->st_Collision.st_RayHitNormal, -1, 0, 0, 1e-5f);
    }
    // No report of the target to start from: the zero vector.
    EXPECT_VEC_NEAR(Get(m_Caster, 11020, {Float(0.5f), Int(0), Int(0)}).Vector(), 0, 0, 0, 0.0f);
}

TEST_F(BuiltinCollisionRay, LastHitMaterialAnswersTheMaterialSelector)
{
    // The wall asks for material 9, the second entry: ids are matched by value, not used as
    // positions in the table.
    COL_tdst_GameMaterialTable* table = ReadMaterials({{7, 0x10, 0.5f, 2.0f, 3, 4, 0}, {9, 0x100, 0, 0, 0, 0, 0}});
    // Selector 0xFFFF means the last ray hit; before a hit with a material the id is -1.
    EXPECT_EQ(Get(m_Caster, 11038, {Int(0xFFFF)}).Int(), -1);
    Wall(3.0f, 9, table);
    EXPECT_TRUE(Cast({10, 0, 0}, 1));
    EXPECT_EQ(Get(m_Caster, 11038, {Int(0xFFFF)}).Int(), 9);
    EXPECT_EQ(Get(m_Caster, 11014, {Int(0xFFFF)}).Int(), 0x100);
    EXPECT_EQ(AI_COLGetReportMaterialId(m_Caster, 0xFFFF), 9);
}

class BuiltinCollisionReport : public BuiltinCollisionRay
{
protected:
    void SetUp() override
    {
        BuiltinCollisionRay::SetUp();
        m_Other = MakeInWorld();
        m_Third = MakeInWorld();
    }
    OBJ_tdst_GameObject* m_Other = nullptr;
    OBJ_tdst_GameObject* m_Third = nullptr;
};

TEST_F(BuiltinCollisionReport, SelectorsPickByFlagsOrByIndex)
{
    Report(m_Caster, m_Other, 0x40, {0, 0, 1}, {1, 2, 3});
    Report(m_Other, m_Caster, 0x40, {0, 1, 0}, {4, 5, 6});
    // The first match, negated for B; an index answers as stored.
    EXPECT_VEC_NEAR(Get(m_Caster, 11008, {Int(64)}).Vector(), 0, 0, 1, 0.0f);
    // With the top bit set, the rest of the selector is a position in the report array. Report 1
    // has the caster as B, yet its normal comes back unchanged.
    EXPECT_VEC_NEAR(Get(m_Caster, 11008, {Int(static_cast<int32_t>(0x80000001))}).Vector(), 0, 1, 0, 0.0f);
    MATH_tdst_Vector n;
    // The first match for 64 is report 0, where this object is B, so 0, 0, 1 becomes 0, 0, -1; its
    // own report as A comes later and is not reached.
    AI_COLGetReportNormal(m_Other, 64, &n);
    EXPECT_VEC_NEAR(n, 0, 0, -1, 0.0f);
    // Bit 0x40000000 changes nothing.
    EXPECT_EQ(Get(m_Caster, 11007, {Int(64 | 0x40000000)}).Int(), 1);
    EXPECT_EQ(Get(m_Caster, 11007, {Int(128)}).Int(), 0);
    EXPECT_EQ(Get(m_Caster, 11013, {Int(static_cast<int32_t>(0x80000001))}).Int(),
              static_cast<int32_t>(host::Addr32(m_Other)));
    // A zero-length index past the reports answers the zero vector.
    EXPECT_VEC_NEAR(Get(m_Caster, 11029, {Int(static_cast<int32_t>(0x80000009))}).Vector(), 0, 0, 0, 0.0f);
}

TEST_F(BuiltinCollisionReport, SelectorsAskedTogetherAnswerAsEachAlone)
{
    const int32_t selectors[] = {1024, 128, 64, 0x100000, 128 | 0x1000, 0x40 | 0x80, 0x200, 64 | 0x40000000};
    // Builds the expected mask by asking one selector at a time, bit i for selector i, to compare
    // with the combined query.
    const auto alone = [&](OBJ_tdst_GameObject* o)
    {
        uint32_t bits = 0;
        for (int32_t i = 0; i < 8; i++)
            bits |= AI_COLHasReport(o, selectors[i]) ? 1u << i : 0u;
        return bits;
    };
    EXPECT_EQ(AI_COLMatchedSelectors(m_Caster, selectors, 8), 0u); // no reports at all
    // A redundant wall (hidden unless asked for), a ground on the B side, a
    // ceiling between two other objects.
    Report(m_Caster, m_Other, 0x80 | 0x1000, {-1, 0, 0});
    Report(m_Other, m_Caster, 0x40);
    Report(m_Other, m_Third, 0x100000);
    for (OBJ_tdst_GameObject* o : {m_Caster, m_Other, m_Third})
        EXPECT_EQ(AI_COLMatchedSelectors(o, selectors, 8), alone(o));
    // 0x94 is bits 2, 4 and 7. Bit 5 stays clear because the 0x40 report alone does not satisfy
    // 0x40 | 0x80, which needs both flags.
    EXPECT_EQ(AI_COLMatchedSelectors(m_Caster, selectors, 8), 0x94u); // 64, the redundant wall, 64 again
    EXPECT_EQ(AI_COLMatchedSelectors(m_Third, selectors, 8), 0x8u);
    // A plain wall as well: 128 and 0x40|0x80 need nothing more.
    Report(m_Caster, m_Third, 0x80 | 0x40);
    EXPECT_EQ(AI_COLMatchedSelectors(m_Caster, selectors, 8), alone(m_Caster));
    // The new report carries both flags, adding bits 1 and 5: 0x94 becomes 0xB6.
    EXPECT_EQ(AI_COLMatchedSelectors(m_Caster, selectors, 8), 0xB6u);
}

TEST_F(BuiltinCollisionReport, RedundantWallsObjectsAndMaterialIndices)
{
    // Static because the reports keep the addresses of these materials; they are filled again on
    // each run.
    static COL_tdst_GameMaterial plain, marked;
    plain = {0x1, 0, 0, 0, 0, 1};
    marked = {0x20, 0.25f, 0.75f, 6, 8, 2};
    Report(m_Caster, m_Other, 0x80 | 0x1000, {-1, 0, 0});
    Report(m_Caster, nullptr, 0x80, {0, -1, 0});
    Report(m_Caster, m_Third, 0x80, {0, 1, 0}, {1, 1, 1}, &plain);
    Report(m_Caster, m_Other, 0x40, {0, 0, 1}, {7, 8, 9}, &marked);
    // Report 0 is redundant and skipped, so report 1 answers. Adding 0x1000 to the selector lets
    // report 0 in again.
    EXPECT_VEC_NEAR(Get(m_Caster, 11008, {Int(128)}).Vector(), 0, -1, 0, 0.0f);
    EXPECT_VEC_NEAR(Get(m_Caster, 11008, {Int(128 | 0x1000)}).Vector(), -1, 0, 0, 0.0f);
    // Report 1 also matches but has no other object, so the search goes on to report 2.
    EXPECT_EQ(Get(m_Caster, 11013, {Int(128)}).Int(), static_cast<int32_t>(host::Addr32(m_Third)));

    // The answer is position 3 with the top bit set, so it can be passed on as a selector, as the
    // next lines do.
    const int32_t found = Get(m_Caster, 11041, {Int(64), Int(32)}).Int();
    EXPECT_EQ(static_cast<uint32_t>(found), 0x80000003u);
    EXPECT_VEC_NEAR(Get(m_Caster, 11029, {Int(found)}).Vector(), 7, 8, 9, 0.0f);
    EXPECT_EQ(AI_COLFindReportByMaterial(m_Caster, 64, 0x100), -1);
    EXPECT_EQ(Get(m_Caster, 11042, {Int(64), Int(2)}).Int(), found);
    // Report 1 matches the flags but has no material, so the id comes from report 2.
    EXPECT_EQ(Get(m_Caster, 11038, {Int(128)}).Int(), 1);
    EXPECT_FLOAT_EQ(Get(m_Caster, 11016, {Int(found)}).Float(), 0.75f);
    EXPECT_EQ(Get(m_Caster, 11017, {Int(64)}).Int(), 6);
    EXPECT_EQ(AI_COLGetReportMaterialByte(m_Caster, 64), 8);

    // The distinct other objects: m_Other once, then none and m_Third.
    uint32_t objects[4] = {};
    // Reports 1 and 2 lack 0x1000 and still count: that bit admits redundant walls without being
    // required. The missing object takes a place of its own as 0.
    EXPECT_EQ(AI_COLGetReportObjects(m_Caster, objects, 4, 128 | 0x1000), 3);
    EXPECT_EQ(objects[0], host::Addr32(m_Other));
    EXPECT_EQ(objects[1], 0u);
    EXPECT_EQ(objects[2], host::Addr32(m_Third));
}

TEST_F(BuiltinCollisionReport, DistinctAndMeanNormals)
{
    Report(m_Caster, m_Other, 0x40, {0, 0, 1});
    Report(m_Caster, m_Other, 0x40, {0, 0, 1.0005f});
    Report(m_Other, m_Caster, 0x40, {1, 0, 0});
    // The normals 0, 0, 1 and 0, 0, 1.0005 are close enough to count as one, which leaves two
    // distinct normals out of three reports.
    EXPECT_EQ(Get(m_Caster, 11134, {Int(64)}).Int(), 2);
    EXPECT_EQ(Get(m_Caster, 11131, {{LocalRef(0, AI_C_TypeIdx_Vector)}, {Int(64)}}).Int(), 2);
    EXPECT_VEC_NEAR(Local<MATH_tdst_Vector>(12), 1, 0, 0, 0.0f);
    // The sum keeps the normals as stored, B's included.
    const float k = 1.0f / std::sqrt(2.0005f * 2.0005f + 1.0f);
    // Near duplicates are not merged here: all three normals add up to 1, 0, 2.0005 before scaling
    // to unit length.
    EXPECT_VEC_NEAR(Get(m_Caster, 11135, {Int(64)}).Vector(), k, 0, 2.0005f * k, 1e-5f);
    MATH_tdst_Vector mean;
    EXPECT_EQ(AI_COLGetReportMeanNormal(m_Caster, 128, &mean), 0);
    EXPECT_VEC_NEAR(mean, 0, 0, 0, 0.0f);
}

TEST_F(BuiltinCollisionReport, WallsAgainstADirectionAndContactsAlongOne)
{
    Report(m_Caster, m_Other, 0x80, {-1, 0, 0});
    Report(m_Caster, m_Third, 0x80, {-0.5f, 0.866f, 0});
    Report(m_Caster, m_Third, 0x80 | 0x2000, {-1, 0, 0});
    Local<int32_t>(0) = 9;
    // The wall whose normal most opposes the direction wins: -1, 0, 0 gives a dot product of -1
    // against -0.5 for the slanted one. The 9 stored before shows that index 0 is really written.
    EXPECT_EQ(Get(m_Caster, 11024, Join({Vec(1, 0, 0), IntRef(0)})).Int(), static_cast<int32_t>(host::Addr32(m_Other)));
    EXPECT_EQ(Local<int32_t>(0), 0);
    Local<int32_t>(0) = 9;
    EXPECT_EQ(Get(m_Caster, 11024, Join({Vec(0, -1, 0), IntRef(0)})).Int(), static_cast<int32_t>(host::Addr32(m_Third)));
    EXPECT_EQ(Local<int32_t>(0), 1);
    // Nothing opposed: none, and the index stays 0.
    int32_t index = 9;
    MATH_tdst_Vector away = {-1, 0, 0};
    EXPECT_EQ(AI_COLFindWallAgainstDirectionEx(m_Caster, &away, 0.5f, &index), nullptr);
    EXPECT_EQ(index, 0);

    // Contacts along a direction need a collision map on the target.
    EXPECT_EQ(Get(m_Caster, 11022, Join({{LocalRef(16, AI_C_TypeIdx_Int)}, Vec(-1, 0, 0), {Int(0x80)}})).Int(), 0);
    // Only the flag is raised, with no map allocated, so it is taken off again at the end of the
    // test.
    m_Caster->ul_IdentityFlags |= OBJ_C_IdentityFlag_ColMap;
    // The dot products with the three normals are 1, 0.5 and 1, and all count. Along +Y they are
    // 0, 0.866 and 0, which leaves report 1 alone.
    EXPECT_EQ(Get(m_Caster, 11022, Join({{LocalRef(16, AI_C_TypeIdx_Int)}, Vec(-1, 0, 0), {Int(0x80)}})).Int(), 3);
    EXPECT_EQ(Get(m_Caster, 11022, Join({{LocalRef(16, AI_C_TypeIdx_Int)}, Vec(0, 1, 0), {Int(0x80)}})).Int(), 1);
    EXPECT_EQ(Local<uint32_t>(16), host::Addr32(m_Third));
    m_Caster->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ColMap;
}
} // namespace
