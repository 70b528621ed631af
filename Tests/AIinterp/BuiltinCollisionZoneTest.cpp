// Detection-zone built-ins and the rotation and contact-response dynamics
// built-ins, through the interpreter and directly.
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_dynrot.h"
#include "BuiltinCollisionSupport.h"
#include "DYNmain.h"

#include <cstring>

namespace
{
using namespace bt;

class BuiltinZone : public CollisionTest
{
protected:
    // The zones belong to the owner alone. It stands at x 10, so world centres come out as the
    // local centre plus (10, 0, 0), while corners are read relative to the object.
    void SetUp() override
    {
        CollisionTest::SetUp();
        // Zone 0 a movable box, zone 1 a fixed sphere, zone 2 a fixed box
        // with value 7; ids above 2 have no zone.
        m_Owner = Zoned(ZoneSetOf({BoxZone({-1, -1, -1}, {1, 1, 1}), SphereZone({0, 0, 1}, 0.5f),
                                   BoxZone({-1, -1, -1}, {1, 1, 1}, 7)}),
                        {10, 0, 0}, 0x1);
        m_Plain = MakeInWorld();
        AI_gpst_CurrentGameObject = m_Owner;
    }
    // Reads the corner through the interpreter, so each check on a resized zone also covers the
    // built-in that returns it.
    static MATH_tdst_Vector Max(OBJ_tdst_GameObject* o, int32_t zone)
    {
        return Get(o, 11155, {Int(zone)}).Vector();
    }
    static MATH_tdst_Vector Min(OBJ_tdst_GameObject* o, int32_t zone)
    {
        return Get(o, 11156, {Int(zone)}).Vector();
    }
    OBJ_tdst_GameObject* m_Owner = nullptr;
    // Has no zone set at all, which is a different case from an owner asked for an id it does not
    // use.
    OBJ_tdst_GameObject* m_Plain = nullptr;
};

TEST_F(BuiltinZone, OnlyMovableZonesAreResizedAndMoved)
{
    // The size is given as full side lengths about the present centre: (2, 4, 6) about the origin
    // puts the corners at plus and minus (1, 2, 3).
    Call(m_Owner, 11151, Join({{Int(0)}, Vec(2, 4, 6)}));
    EXPECT_VEC_NEAR(Max(m_Owner, 0), 1, 2, 3, 0.0f);
    EXPECT_VEC_NEAR(Min(m_Owner, 0), -1, -2, -3, 0.0f);
    // A box answers with one number, here its longest side, 6; a sphere answers with its radius.
    EXPECT_FLOAT_EQ(Get(m_Owner, 11153, {Int(0)}).Float(), 6.0f);
    // Moving keeps the size: the half sides (1, 2, 3) about the new centre (1, 0, 0) give a
    // maximum of (2, 2, 3), and the world centre becomes 10 + 1 = 11.
    Call(m_Owner, 11150, Join({{Int(0)}, Vec(1, 0, 0)}));
    EXPECT_VEC_NEAR(Max(m_Owner, 0), 2, 2, 3, 0.0f);
    EXPECT_VEC_NEAR(Get(m_Owner, 11157, {Int(0)}).Vector(), 11, 0, 0, 1e-6f);

    // Zone 2 is the descriptor's alone: nothing moves.
    MATH_tdst_Vector size = {4, 4, 4}, centre = {5, 5, 5};
    // Had these two calls taken effect, the maximum corner would be (7, 7, 7) and the size 4
    // instead of 2.
    AI_COLSetZoneSize(m_Owner, 2, &size);
    AI_COLSetZoneCenter(m_Owner, 2, &centre);
    EXPECT_VEC_NEAR(Max(m_Owner, 2), 1, 1, 1, 0.0f);
    EXPECT_FLOAT_EQ(AI_COLGetZoneSize(m_Owner, 2), 2.0f);
    EXPECT_FLOAT_EQ(AI_COLGetZoneSize(m_Owner, 1), 0.5f);
    // A sphere has no corners to give. The answer is the zero vector, not the corner of a box
    // around the sphere.
    EXPECT_VEC_NEAR(Min(m_Owner, 1), 0, 0, 0, 0.0f);
    MATH_tdst_Vector out = {9, 9, 9};
    EXPECT_VEC_NEAR(*AI_COLGetZoneWorldCenter(m_Owner, 1, &out), 10, 0, 1, 1e-6f);
    // Filled with nines again, so that an output left unwritten for an id without a zone cannot
    // pass as the expected zero.
    out = {9, 9, 9};
    EXPECT_VEC_NEAR(*AI_COLGetZoneWorldCenter(m_Owner, 5, &out), 0, 0, 0, 0.0f);
}

TEST_F(BuiltinZone, ValuesKindsAndIdsWithoutZones)
{
    struct Case
    {
        int32_t Zone, Value, Kind, Has;
    };
    // Columns are id, value, kind and presence; kind 1 is a box, 2 a sphere and 0 none. Ids 3 and
    // 15 have no zone and answer -1, but id 16 answers 0, which is also the value of zones 0 and
    // 1. The value alone therefore does not tell whether a zone exists.
    const Case cases[] = {{0, 0, 1, 1}, {1, 0, 2, 1}, {2, 7, 1, 1}, {3, -1, 0, 0}, {15, -1, 0, 0}, {16, 0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Zone);
        EXPECT_EQ(Get(m_Owner, 11152, {Int(c.Zone)}).Int(), c.Value);
        EXPECT_EQ(Get(m_Owner, 11154, {Int(c.Zone)}).Int(), c.Kind);
        EXPECT_EQ(AI_COLHasZone(m_Owner, c.Zone), c.Has);
    }
    // Only the low eight bits of the value are kept, and they read back unsigned: 0x1FF becomes
    // 255.
    Call(m_Owner, 11183, {Int(1), Int(0x1FF)});
    EXPECT_EQ(AI_COLGetZoneValue(m_Owner, 1), 0xFF);
    // Without zones every answer is the default.
    EXPECT_EQ(AI_COLGetZoneValue(m_Plain, 0), 0);
    EXPECT_EQ(AI_COLHasZone(m_Plain, 0), 0);
    EXPECT_EQ(AI_COLGetActiveZones(m_Plain), 0);
    EXPECT_EQ(AI_COLGetZoneFlags(m_Plain), 0);
    EXPECT_FLOAT_EQ(AI_COLGetZoneSize(m_Plain, 0), 0.0f);
}

TEST_F(BuiltinZone, SetWordsKeepTheirWidth)
{
    // The flags are a 16-bit word, so 0x12345 loses its top digit and reads back as 0x2345.
    Call(m_Owner, 11047, {Int(0x12345)});
    EXPECT_EQ(Get(m_Owner, 11046).Int(), 0x2345);
    // The first mask is set and the second cleared: 0x2345 without 0x2000 is 0x0345, and 0x8 is
    // added. Bit 0x10000 does not fit in the word and disappears.
    AI_COLChangeZoneFlags(m_Owner, 0x10000 | 0x8, 0x2000);
    EXPECT_EQ(AI_COLGetZoneFlags(m_Owner), 0x0345 | 0x8);

    // Same order of arguments, set then clear. The first call switches every zone off, so the 4
    // read back comes from the second call alone.
    Call(m_Owner, 11300, {Int(0), Int(-1)});
    Call(m_Owner, 11300, {Int(4), Int(0)});
    EXPECT_EQ(Get(m_Owner, 11301).Int(), 4);
    AI_COLActivateZones(m_Owner, -1, 0);
    // All sixteen bits are on, and the word is widened without a sign: 0xFFFF, not -1.
    EXPECT_EQ(AI_COLGetActiveZones(m_Owner), 0xFFFF);

    Call(m_Owner, 11026, {Int(0x105)});
    EXPECT_EQ(Get(m_Owner, 11025).Int(), 5);
    // The arguments land crosswise: the first goes to uc_Byte2 and the second to uc_Byte1.
    Call(m_Owner, 11304, {Int(1), Int(2)});
    Call(m_Owner, 11305, {Int(-3)});
    const COL_tdst_DetectionZoneSet* set = m_Owner->pst_Extended->pst_Col->pst_Zones;
    EXPECT_EQ(set->uc_Byte1, 2);
    EXPECT_EQ(set->uc_Byte2, 1);
    // The switch holds 1 after -3 is passed, not the low byte of the argument.
    EXPECT_EQ(set->uc_Switch, 1);

    Call(m_Owner, 11159, {Int(0)});
    // The two built-ins differ in bit 0x10, which is off after 11159 and on after 11158; bit 0x4
    // stays on through both.
    EXPECT_EQ(set->ppst_Slots.Get()[0]->uc_Flags, 0x4);
    Call(m_Owner, 11158, {Int(0)});
    EXPECT_EQ(set->ppst_Slots.Get()[0]->uc_Flags, 0x14);

    Call(m_Owner, 11115, Vec(1, 2, 3));
    // The position goes into the matrix kept for the previous step, not into the object's own
    // matrix.
    EXPECT_VEC_NEAR(set->pst_PreviousMatrix->st_T, 1, 2, 3, 0.0f);
    // The two built-ins without work only take their arguments.
    Call(m_Owner, 11018, {Float(2.0f)});
    Call(m_Owner, 11136, {});
}

class BuiltinRotation : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        m_Body = MakeInWorld(OBJ_C_IdentityFlag_Dyna);
        // The tests dereference this record without asking again. A fatal failure in SetUp keeps
        // the test body from running.
        ASSERT_TRUE(AI_COLGetDynamics(m_Body));
        AI_gpst_CurrentGameObject = m_Body;
    }
    void TearDown() override
    {
        // Clearing these bits releases the sub-records that a test switched on, and it has to
        // happen while m_Body can still be used, before the base teardown.
        AI_DYNChangeFlags(m_Body, 0, 0x30004);
        CollisionTest::TearDown();
    }
    OBJ_tdst_GameObject* m_Body = nullptr;
};

TEST_F(BuiltinRotation, WithoutSubRecordsSettersDoNothingAndGettersAnswerZero)
{
    Call(m_Body, 10027, Vec(1, 2, 3));
    Call(m_Body, 10033, {Float(0.5f)});
    EXPECT_VEC_NEAR(Get(m_Body, 10028).Vector(), 0, 0, 0, 0.0f);
    EXPECT_FLOAT_EQ(Get(m_Body, 10034).Float(), 0.0f);
    EXPECT_FLOAT_EQ(Get(m_Body, 10030).Float(), 0.0f);
    MATH_tdst_Vector out = {9, 9, 9};
    EXPECT_VEC_NEAR(*AI_DYNGetAngularMomentum(MakeInWorld(), &out), 0, 0, 0, 0.0f);
}

TEST_F(BuiltinRotation, NewSubRecordsReadTheirStartValues)
{
    AI_DYNChangeFlags(m_Body, 0x30004, 0);
    // Of the four values only 10034 starts at 0; the others start at the neutral factor 1.
    for (uint32_t id : {10034u, 10032u, 10038u, 10036u})
        EXPECT_FLOAT_EQ(Get(m_Body, id).Float(), id == 10034u ? 0.0f : 1.0f) << id;
    const float limit = Get(m_Body, 10030).Float();
    uint32_t bits;
    // The start limit lies seven steps below the largest finite float, 0x7F7FFFFF, so the exact
    // bits are compared.
    std::memcpy(&bits, &limit, 4);
    EXPECT_EQ(bits, 0x7F7FFFF8u);

    // Every setter gets a different value, so one that wrote to another's field would show. All
    // the values are exact in binary, which allows plain equality below.
    Call(m_Body, 10031, {Float(0.25f)});
    Call(m_Body, 10033, {Float(0.5f)});
    Call(m_Body, 10037, {Float(0.75f)});
    Call(m_Body, 10035, {Float(0.125f)});
    Call(m_Body, 10046, {Float(9.0f)});
    Call(m_Body, 10029, {Float(4.0f)});
    const DYN_tdst_Dyna* d = AI_COLGetDynamics(m_Body);
    const DYN_tdst_Response& r = *d->pst_Response;
    EXPECT_EQ(r.f_Restitution, 0.5f);
    EXPECT_EQ(r.f_TangentFactor, 0.25f);
    EXPECT_EQ(r.f_SlopeLimit, 0.75f);
    EXPECT_EQ(r.f_SlopeLimit2, 0.125f);
    EXPECT_EQ(r.f_ScriptValue, 9.0f);
    EXPECT_EQ(d->pst_Rotation->f_MaxAngularMomentum, 4.0f);

    Call(m_Body, 10058, {Int(3), Int(0)});
    AI_DYNChangeRotationFlags(m_Body, 4, 1);
    // 3 is set first; adding 4 gives 7, and clearing 1 leaves 6.
    EXPECT_EQ(d->pst_Rotation->ul_Flags, 6u);
}

TEST_F(BuiltinRotation, TorqueActsInOneStepAndImpulsesTurnAboutTheCentreOfMass)
{
    AI_DYNChangeFlags(m_Body, 0x10000, 0);
    DYN_tdst_Dyna* d = AI_COLGetDynamics(m_Body);
    Call(m_Body, 10025, Vec(0, 0, 2));
    EXPECT_VEC_NEAR(Get(m_Body, 10026).Vector(), 0, 0, 2, 0.0f);
    // Momentum gains torque times time, 2 * 0.5 = 1 about Z, and the step uses the torque up, so
    // it must be set again for the next one.
    DYN_IntegrateTorque(m_Body, d, 0.5f);
    EXPECT_VEC_NEAR(Get(m_Body, 10028).Vector(), 0, 0, 1, 0.0f);
    EXPECT_VEC_NEAR(Get(m_Body, 10026).Vector(), 0, 0, 0, 0.0f);

    MATH_tdst_Vector zero = {0, 0, 0};
    AI_DYNSetAngularMomentum(m_Body, &zero);
    // The arguments are a point and an impulse. The gain is arm cross impulse: (1, 0, 0) x (0, 1,
    // 0) = (0, 0, 1).
    Call(m_Body, 10056, Join({Vec(1, 0, 0), Vec(0, 1, 0)}));
    EXPECT_VEC_NEAR(Get(m_Body, 10028).Vector(), 0, 0, 1, 1e-6f);
    // At the centre of mass nothing turns; the speed never changes.
    d->pst_Rotation->st_CenterOfMass = {1, 0, 0};
    Call(m_Body, 10056, Join({Vec(1, 0, 0), Vec(5, 6, 7)}));
    EXPECT_VEC_NEAR(Get(m_Body, 10028).Vector(), 0, 0, 1, 1e-6f);
    // A turned object: the arm turns with it (a quarter turn about Z).
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(m_Body);
    m->st_X = {0, 1, 0};
    m->st_Y = {-1, 0, 0};
    // Writing the axes by hand does not mark the matrix as rotated, so the flag is set along with
    // them.
    m->ul_Type |= MATH_Cul_Rotation;
    // The point is in the object's space, the impulse in the world's. The arm (2, 0, 0) - (1, 0,
    // 0) = (1, 0, 0) turns to (0, 1, 0), and its cross product with (1, 0, 0) is (0, 0, -1), which
    // cancels the momentum of 1 left from before.
    Call(m_Body, 10056, Join({Vec(2, 0, 0), Vec(1, 0, 0)}));
    EXPECT_VEC_NEAR(Get(m_Body, 10028).Vector(), 0, 0, 0, 1e-6f);
    MATH_tdst_Vector speed;
    EXPECT_VEC_NEAR(*AI_DYNGetSpeed(m_Body, &speed), 0, 0, 0, 0.0f);
}
} // namespace

namespace
{
using namespace bt;

using BuiltinRotationZones = CollisionTest;

// A new rotation record takes its centre of mass and inertia from the
// colliding sphere zones: two spheres of radius 1 at z 0 and 2 span a box
// of 2 x 2 x 4.
TEST_F(BuiltinRotationZones, ChangingFlagsSpreadsTheMassOverTheZones)
{
    OBJ_tdst_GameObject* body = Zoned(ZoneSetOf({SphereZone({0, 0, 0}, 1.0f, 0x5), SphereZone({0, 0, 2}, 1.0f, 0x5)}),
                                      {0, 0, 0}, 0, OBJ_C_IdentityFlag_ZDE | OBJ_C_IdentityFlag_Dyna);
    AI_gpst_CurrentGameObject = body;
    // The zones must be in place by now, because the centre and inertia are worked out when this
    // bit creates the record.
    Call(body, 10003, {Int(0x10000), Int(0)});
    const DYN_tdst_Rotation* r = AI_COLGetDynamics(body)->pst_Rotation;
    ASSERT_TRUE(r);
    // The spheres reach from z -1 to z 3, so the middle of the box is at z 1.
    EXPECT_VEC_NEAR(r->st_CenterOfMass, 0, 0, 1, 1e-6f);
    // Each diagonal term comes from the two sides across its axis: (2 * 2 + 4 * 4) / 3 = 20 / 3
    // about X and (2 * 2 + 2 * 2) / 3 = 8 / 3 about Z.
    EXPECT_NEAR(r->st_Inertia.st_X.x, 20.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(r->st_Inertia.st_Z.z, 8.0f / 3.0f, 1e-5f);
    // This fixture has no teardown of its own for sub-records, so the test drops the rotation
    // record itself.
    AI_DYNChangeFlags(body, 0, 0x10000);
}
} // namespace
