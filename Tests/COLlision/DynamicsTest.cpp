// The dynamics record's flags and sub-records, and the per-frame step.
#include <cmath>

#include <gtest/gtest.h>

#include "AItime.h"
#include "COLstruct.h"
#include "DYNmain.h"
#include "ENGloop.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJtables.h"
#include "ObjTestSupport.h"
#include "PCClock.h"

namespace
{
// Drives dynamics records through flag changes, speed setters and time steps, and compares the
// outcome with values worked out by hand. A test makes an object with a record, sets flags first
// because they decide which sub-records exist, then fills in forces and momentum. It steps the
// object alone with DYN_UpdateObject or the whole world with DYN_WorldPass, and reads the position
// back from the object's global matrix. The frame time is a global that the fixture sets before
// each test and that many tests overwrite.
constexpr uint32_t kDefault = 0x80000041;

class DynamicsTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Half a second is exact in binary, so a speed of 1 moves an object by exactly 0.5 per
        // step. It is set after the base set-up, and anew for each test, so a test may change it
        // freely.
        g_PCClock.m_f_FrameSeconds = 0.5f;
    }
    void TearDown() override
    {
        // The factor is global and would carry over into later tests; one test here sets it to
        // 0.25.
        AI_TIMESetGlobalFactor(1.0f);
        WorldTest::TearDown();
    }

    // The 0x4 bit brings the dynamics record that D() reads. The present flag is needed as well,
    // because the world pass leaves out objects without it.
    OBJ_tdst_GameObject* Dynamic(uint32_t extraIdentity = 0)
    {
        OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x4 | extraIdentity);
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
        return o;
    }
    static DYN_tdst_Dyna* D(OBJ_tdst_GameObject* o) { return o->pst_Base->pst_Dyna; }
    static MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o) { return OBJ_pst_GetGlobalMatrix(o)->st_T; }
    // Passes the record's current flags as the old ones. DYN_SetFlags needs both words to tell a
    // sub-record that comes or goes from one that stays.
    static void SetFlags(DYN_tdst_Dyna* d, uint32_t flags) { DYN_SetFlags(d, flags, d->ul_Flags); }
};

// The tolerance is absolute and applies to each component; 0 demands equality. A NaN fails at any
// tolerance, since its difference compares false.
void ExpectVec(const MATH_tdst_Vector& v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}
} // namespace

TEST_F(DynamicsTest, NewRecordHasTheDefaults)
{
    const DYN_tdst_Dyna* d = D(Dynamic());
    EXPECT_EQ(d->ul_Flags, kDefault);
    EXPECT_EQ(d->f_InvMass, 1.0f);
    EXPECT_EQ(d->f_MaxSpeed, DYN_C_NoLimit);
    EXPECT_EQ(d->f_MaxVerticalSpeed, DYN_C_NoLimit);
    uint32_t bits;
    // Compares the bit pattern, which pins the constant exactly: it lies seven steps below the
    // largest finite float, 0x7F7FFFFF.
    std::memcpy(&bits, &d->f_MaxSpeed, 4);
    EXPECT_EQ(bits, 0x7F7FFFF8u);
    EXPECT_EQ(d->pst_Forces.Get(), nullptr);
}

// Bit 0x1 follows from the other bits: it is on exactly when none of the force sources 0x2, 0x4
// and 0x8 is. So 0x80000040 gains it, while 0x80000045 loses it because 0x4 is there. The flags
// for rotation, response and constraint are not sources and leave it on.
TEST_F(DynamicsTest, SetFlagsKeepsBitOneAndTheSubRecordsInStep)
{
    struct Case
    {
        uint32_t flags;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x80000040, 0x80000041},             // no force source
        {0x80000042, 0x80000042},             // constant force
        {0x80000008, 0x80000008},             // counts as a source only
        {0x80000045, 0x80000044},             // forces record: 0x1 cleared
        {0x80000006, 0x80000004},             // 0x2 dropped when the record comes
        {0x80230041, 0x80230041},             // rotation, response, constraint
        {0x80000001 | 0x1000000, 0x81000001}, // inert bits kept as given
    };
    for (const Case& c : cases)
    {
        // A new object for each case, so no sub-record is left over from the case before.
        DYN_tdst_Dyna* d = D(Dynamic());
        SetFlags(d, c.flags);
        EXPECT_EQ(d->ul_Flags, c.expected) << std::hex << c.flags;
        // Compares presence in both directions: a record that is there without its flag fails just
        // like a missing one.
        EXPECT_EQ(d->pst_Forces.Get() != nullptr, (c.expected & 0x4) != 0);
        EXPECT_EQ(d->pst_Rotation.Get() != nullptr, (c.expected & 0x10000) != 0);
        EXPECT_EQ(d->pst_Response.Get() != nullptr, (c.expected & 0x20000) != 0);
        EXPECT_EQ(d->pst_Constraint.Get() != nullptr, (c.expected & 0x200000) != 0);
    }
}

TEST_F(DynamicsTest, SubRecordsGetTheirInitialValuesAndGoWithTheirFlag)
{
    DYN_tdst_Dyna* d = D(Dynamic());
    SetFlags(d, kDefault | 0x4 | 0x10000 | 0x20000 | 0x200000);
    EXPECT_EQ(d->pst_Forces->f_Friction, 1.0f);
    EXPECT_EQ(d->pst_Rotation->f_MaxAngularMomentum, DYN_C_NoLimit);
    EXPECT_EQ(d->pst_Response->f_TangentFactor, 1.0f);
    EXPECT_EQ(d->pst_Response->f_SlopeLimit2, 1.0f);
    EXPECT_EQ(d->pst_Constraint->uc_Kind, 0);
    // Differs from the initial 1, so a record that was freed and made again would show up, even at
    // the same address.
    d->pst_Forces->f_Friction = 7.0f;
    DYN_tdst_Forces* forces = d->pst_Forces;
    SetFlags(d, d->ul_Flags | 0x2000); // a bit in both keeps the record
    EXPECT_EQ(d->pst_Forces.Get(), forces);
    EXPECT_EQ(d->pst_Forces->f_Friction, 7.0f);
    SetFlags(d, kDefault);
    EXPECT_EQ(d->pst_Forces.Get(), nullptr);
    EXPECT_EQ(d->pst_Rotation.Get(), nullptr);
    EXPECT_EQ(d->pst_Response.Get(), nullptr);
    EXPECT_EQ(d->pst_Constraint.Get(), nullptr);
}

// A null pointer means "leave this vector as it is": gravity and the second force keep their
// values while the first force is replaced. The friction is written in any case, and the three
// words after it start out non-zero or are cleared to 0 regardless.
TEST(DynamicsForces, InitKeepsTheVectorsNotGivenAndZeroesTheWordsAfterTheFriction)
{
    DYN_tdst_Forces f{};
    f.st_Gravity = {0, 0, -9.8f};
    f.st_Force2 = {4, 5, 6};
    f.f_FrictionY = 3.0f;
    f.ul_Reserved = 9;
    const MATH_tdst_Vector force = {1, 2, 3};
    DYN_InitForcesRecord(&f, nullptr, &force, nullptr, 0.5f);
    ExpectVec(f.st_Gravity, 0, 0, -9.8f, 0);
    ExpectVec(f.st_Force, 1, 2, 3, 0);
    ExpectVec(f.st_Force2, 4, 5, 6, 0);
    EXPECT_EQ(f.f_Friction, 0.5f);
    EXPECT_EQ(f.f_FrictionY, 0.0f);
    EXPECT_EQ(f.f_FrictionZ, 0.0f);
    EXPECT_EQ(f.ul_Reserved, 0u);
}

TEST_F(DynamicsTest, InactiveRecordDoesNotMove)
{
    OBJ_tdst_GameObject* o = Dynamic();
    D(o)->st_Momentum = {1.0f, 2.0f, 3.0f};
    SetFlags(D(o), kDefault & ~DYN_C_Active);
    DYN_UpdateObject(o);
    ExpectVec(Pos(o), 0.0f, 0.0f, 0.0f, 0.0f);
}

// With inverse mass 1 the speed equals the momentum, so (1, 2, 3) over 0.5 s moves the object by
// (0.5, 1, 1.5). No force source is set, so the momentum stays exactly the same.
TEST_F(DynamicsTest, DefaultRecordMovesByMomentumTimesFrameTime)
{
    OBJ_tdst_GameObject* o = Dynamic();
    D(o)->st_Momentum = {1.0f, 2.0f, 3.0f};
    DYN_UpdateObject(o);
    ExpectVec(Pos(o), 0.5f, 1.0f, 1.5f);
    ExpectVec(D(o)->st_Momentum, 1.0f, 2.0f, 3.0f, 0.0f);
}

// The matrix block is rebuilt when the initial or the third matrix comes or
// goes (the animation adds the third one at its first key): the steps must
// keep moving the object's own global matrix.
TEST_F(DynamicsTest, StepsMoveTheObjectAfterItsMatrixBlockIsRebuilt)
{
    OBJ_tdst_GameObject* o = Dynamic();
    D(o)->st_Momentum = {1.0f, 0.0f, 0.0f};
    const uint32_t base = o->ul_IdentityFlags;
    // Neighbouring entries differ in one bit, so each matrix comes once and goes once: the first
    // bit is added, then the second, then the first is dropped, then the second.
    const uint32_t layouts[] = {base | 0x4000000, base | 0x4000000 | 0x10000, base | 0x10000, base};
    float x = 0.0f;
    for (uint32_t identity : layouts)
    {
        SCOPED_TRACE(testing::Message() << "identity 0x" << std::hex << identity);
        OBJ_ChangeIdentityFlags(o, identity, o->ul_IdentityFlags);
        // Stops the test if the flags did not change, since the position check would then prove
        // nothing about a rebuilt block.
        ASSERT_EQ(o->ul_IdentityFlags & 0x4010000u, identity & 0x4010000u);
        DYN_WorldPass(m_world);
        x += 0.5f;
        ExpectVec(Pos(o), x, 0.0f, 0.0f);
    }
}

// Damping is exponential: momentum times exp(-inverse mass * friction * dt). For friction 1 that
// is 2 * exp(-0.25), about 1.558, and the move is (1 + 0.779) * 0.5 * 0.5, about 0.445. Without
// damping it would be 0.5. A friction of 0.0001 still damps, to about 1.99995, which
// EXPECT_FLOAT_EQ can tell from 2.
TEST_F(DynamicsTest, FrictionDampsExactlyFromItsThreshold)
{
    struct Case
    {
        float friction;
        uint32_t extraFlags;
        bool damped;
    };
    const Case cases[] = {
        {1.0f, 0, true},       {0.0001f, 0, true},      {0.00009f, 0, false},
        {-0.00009f, 0, false}, {1.0f, 0x1C0000, false}, // every force off: no force step, so no friction
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* o = Dynamic();
        DYN_tdst_Dyna* d = D(o);
        SetFlags(d, kDefault | 0x4 | c.extraFlags);
        d->f_InvMass = 0.5f;
        d->pst_Forces->f_Friction = c.friction;
        d->st_Momentum = {2.0f, 0.0f, 0.0f};
        DYN_UpdateObject(o);
        const float expected = c.damped ? 2.0f * std::exp(-0.5f * c.friction * 0.5f) : 2.0f;
        EXPECT_FLOAT_EQ(d->st_Momentum.x, expected) << c.friction;
        // The move takes the mean of the speeds before and after.
        EXPECT_FLOAT_EQ(Pos(o).x, (1.0f + 0.5f * expected) * 0.5f * 0.5f) << c.friction;
    }
}

// Gravity of -10 against friction 2 balances at -10 / 2 = -5 for a mass of 1.
TEST_F(DynamicsTest, ForceAndGravityReachTheTerminalSpeedWithoutOvershoot)
{
    OBJ_tdst_GameObject* o = Dynamic();
    DYN_tdst_Dyna* d = D(o);
    SetFlags(d, kDefault | 0x4);
    d->pst_Forces->st_Gravity = {0.0f, 0.0f, -10.0f};
    d->pst_Forces->f_Friction = 2.0f;
    // A very long frame makes the point: adding force times time would give -1000, while the
    // exponential step has decayed to the balance, exp(-200) being practically zero.
    g_PCClock.m_f_FrameSeconds = 100.0f;
    DYN_UpdateObject(o);
    ExpectVec(d->st_Momentum, 0.0f, 0.0f, -5.0f);
    ExpectVec(d->st_Force, 0.0f, 0.0f, -10.0f);
}

TEST_F(DynamicsTest, SpeedLimitsRescaleOnlyStrictlyAboveTheLimit)
{
    struct Case
    {
        float maxSpeed, maxVertical;
        MATH_tdst_Vector speed, expected;
    };
    // With equal limits the whole vector is scaled: (6, 8, 0) has length 10 and is halved to meet
    // 5. With different limits the parts across and along gravity are scaled apart: in (6, 8, -20)
    // the 10 across becomes 5 and the 20 along becomes 10. The last row is longer than 5 in total,
    // about 10.3, yet stays, because each part keeps to its own limit.
    const Case cases[] = {
        {5.0f, 5.0f, {3.0f, 4.0f, 0.0f}, {3.0f, 4.0f, 0.0f}},      // at the limit
        {5.0f, 5.0f, {6.0f, 8.0f, 0.0f}, {3.0f, 4.0f, 0.0f}},      // one limit on the whole vector
        {5.0f, 5.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},      // a zero speed stays
        {5.0f, 10.0f, {6.0f, 8.0f, -20.0f}, {3.0f, 4.0f, -10.0f}}, // across and along gravity
        {5.0f, 10.0f, {3.0f, 4.0f, -10.0f}, {3.0f, 4.0f, -10.0f}}, // both at their limits
        {5.0f, 10.0f, {0.0f, 0.0f, 12.0f}, {0.0f, 0.0f, 10.0f}},   // along gravity, upwards
        {5.0f, 10.0f, {3.0f, 4.0f, -9.0f}, {3.0f, 4.0f, -9.0f}},   // vertical within its limit
    };
    for (const Case& c : cases)
    {
        DYN_tdst_Dyna* d = D(Dynamic());
        SetFlags(d, kDefault | 0x4);
        d->pst_Forces->st_Gravity = {0.0f, 0.0f, -9.81f};
        // Makes speed and momentum differ, so a limit applied to the momentum by mistake would
        // show. It must come before DYN_SetSpeed, which uses it to turn the speed into a momentum.
        d->f_InvMass = 2.0f;
        d->f_MaxSpeed = c.maxSpeed;
        d->f_MaxVerticalSpeed = c.maxVertical;
        DYN_SetSpeed(d, &c.speed);
        DYN_ApplySpeedLimits(d);
        MATH_tdst_Vector v;
        DYN_GetSpeed(d, &v);
        ExpectVec(v, c.expected.x, c.expected.y, c.expected.z);
    }
}

// An object of no inverse mass keeps its momentum whatever speed it is given:
// the speed cannot be turned into a momentum (it would be infinite).
TEST_F(DynamicsTest, SettingTheSpeedOfAnObjectWithoutInverseMassKeepsItsMomentum)
{
    DYN_tdst_Dyna* d = D(Dynamic());
    d->f_InvMass = 0.0f;
    d->st_Momentum = {1.0f, 2.0f, 3.0f};
    // The zero speed matters too: dividing by the zero inverse mass would give infinity for 4 but
    // NaN for 0.
    const MATH_tdst_Vector speeds[] = {{4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (const MATH_tdst_Vector& speed : speeds)
    {
        DYN_SetSpeed(d, &speed);
        // Checked before the other two setters run, so that they cannot hide a change made by the
        // first.
        ExpectVec(d->st_Momentum, 1.0f, 2.0f, 3.0f);
        DYN_SetHorizontalSpeed(d, &speed);
        DYN_SetSpeedKeepVertical(d, &speed);
        ExpectVec(d->st_Momentum, 1.0f, 2.0f, 3.0f);
    }
}

// Gravity and friction act on an object of no inverse mass through its mass
// and speed, infinite and zero: it keeps its momentum and stays where it is,
// with world or local friction.
TEST_F(DynamicsTest, GravityAndFrictionLeaveAnObjectWithoutInverseMassWhereItIs)
{
    // Adding 0 leaves world friction in use; the second round takes the path with a friction for
    // each local axis.
    for (uint32_t friction : {0u, static_cast<uint32_t>(DYN_C_LocalFriction)})
    {
        OBJ_tdst_GameObject* o = Dynamic();
        DYN_tdst_Dyna* d = D(o);
        SetFlags(d, kDefault | 0x4 | friction);
        d->f_InvMass = 0.0f;
        d->pst_Forces->st_Gravity = {0.0f, 0.0f, -10.0f};
        d->pst_Forces->f_Friction = 2.0f;
        d->st_Momentum = {1.0f, 2.0f, 3.0f};
        DYN_UpdateObject(o);
        ExpectVec(d->st_Momentum, 1.0f, 2.0f, 3.0f);
        ExpectVec(Pos(o), 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// The target is 2 away and the frame lasts 0.5 s. Speed 10 would travel 5 and is cut at 2, speed 2
// gets to 1, and speed 4 lands on the target by itself. The comparison is exact because the object
// must end on the target, not near it.
TEST_F(DynamicsTest, StopAtTargetEndsExactlyOnIt)
{
    struct Case
    {
        float speed;
        float expectedX;
    };
    const Case cases[] = {{10.0f, 2.0f}, {2.0f, 1.0f}, {4.0f, 2.0f}};
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* o = Dynamic();
        DYN_tdst_Dyna* d = D(o);
        SetFlags(d, kDefault | DYN_C_StopAtTarget);
        d->st_Target = {2.0f, 0.0f, 0.0f};
        d->st_Momentum = {c.speed, 0.0f, 0.0f};
        DYN_UpdateObject(o);
        EXPECT_EQ(Pos(o).x, c.expectedX) << c.speed;
    }
}

// One step moves the object by force times inverse mass, with no time in it: 1 * 2 = 2 along x and
// -0.5 * 2 = -1 along z. Two steps give 4 and -2 for both frame times.
TEST_F(DynamicsTest, KinematicDriveMovesByTheForcePerFrameWhateverTheFrameTime)
{
    for (float dt : {0.5f, 0.01f})
    {
        OBJ_tdst_GameObject* o = Dynamic();
        DYN_tdst_Dyna* d = D(o);
        SetFlags(d, kDefault | 0x4 | DYN_C_Kinematic);
        d->f_InvMass = 2.0f;
        d->f_MaxSpeed = d->f_MaxVerticalSpeed = 0.1f; // no limits under the drive
        d->pst_Forces->st_Force = {1.0f, 0.0f, -0.5f};
        g_PCClock.m_f_FrameSeconds = dt;
        DYN_UpdateObject(o);
        DYN_UpdateObject(o);
        ExpectVec(Pos(o), 4.0f, 0.0f, -2.0f);
    }
}

// The frame of 0.5 s is divided by 0.25 and counts as 2 s, so speed 1 moves the object by 2. The
// global frame time must read 0.5 again afterwards, or later objects would be stepped with the
// stretched time.
TEST_F(DynamicsTest, UnscaledTimeDividesByTheGlobalFactorForOneStep)
{
    OBJ_tdst_GameObject* o = Dynamic();
    SetFlags(D(o), kDefault | DYN_C_UnscaledTime);
    D(o)->st_Momentum = {1.0f, 0.0f, 0.0f};
    AI_TIMESetGlobalFactor(0.25f);
    DYN_UpdateObject(o);
    EXPECT_FLOAT_EQ(Pos(o).x, 2.0f);
    EXPECT_FLOAT_EQ(g_PCClock.m_f_FrameSeconds, 0.5f);
}

TEST_F(DynamicsTest, SpeedGoalLeavesOneEleventhAfterItsTime)
{
    struct Case
    {
        MATH_tdst_Vector start, goal;
        float invMass, time;
    };
    // What is left is measured against the goal, not against the first gap. In the last row a gap
    // of 4 has to shrink to 2 / 11, about 0.18, which is a factor of 22; in the first, 3 shrinks
    // to 3 / 11, a factor of 11.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 1.0f, 1.0f},
        {{1.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, 1.0f, 0.5f},
        {{6.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, 1.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* o = Dynamic();
        DYN_tdst_Dyna* d = D(o);
        SetFlags(d, kDefault | 0x4);
        d->f_InvMass = c.invMass;
        DYN_SetSpeed(d, &c.start);
        float friction;
        MATH_tdst_Vector force;
        // The friction and force found are returned through the pointers, and the friction is also
        // stored in the record, so the next step uses it without further calls.
        ASSERT_EQ(DYN_SetSpeedGoal(d, &friction, &force, &c.goal, c.time), 1);
        EXPECT_EQ(d->pst_Forces->f_Friction, friction);
        // One frame lasts exactly the time given for the goal, so a single step shows the final
        // gap.
        g_PCClock.m_f_FrameSeconds = c.time;
        DYN_UpdateObject(o);
        MATH_tdst_Vector v;
        DYN_GetSpeed(d, &v);
        // Moving along the goal, the gap left is an eleventh of the goal's length.
        EXPECT_NEAR(std::fabs(v.x - c.goal.x), c.goal.x / 11.0f, 1e-4f);
    }
}

// The object already moves at the goal speed, so the gap is zero and no decay can leave an
// eleventh of the goal's length. The call returns 0, reports friction 0 and leaves the record's
// friction at its initial 1. A time of zero is refused as well.
TEST_F(DynamicsTest, SpeedGoalWithoutFiniteAnswerDrivesNothing)
{
    DYN_tdst_Dyna* d = D(Dynamic());
    SetFlags(d, kDefault | 0x4);
    const MATH_tdst_Vector goal = {1.0f, 0.0f, 0.0f};
    DYN_SetSpeed(d, &goal);
    float friction = -1.0f;
    MATH_tdst_Vector force;
    EXPECT_EQ(DYN_SetSpeedGoal(d, &friction, &force, &goal, 1.0f), 0);
    EXPECT_EQ(friction, 0.0f);
    EXPECT_EQ(d->pst_Forces->f_Friction, 1.0f);
    EXPECT_EQ(DYN_SetSpeedGoal(d, &friction, &force, &goal, 0.0f), 0);
}

// Gravity gives the vertical. Keeping the vertical speed adds the current one to the given one: 5
// + (-3) = 2. The horizontal setter drops the part along gravity, which leaves z at 0.
TEST_F(DynamicsTest, HorizontalAndKeepVerticalSpeedsFollowGravity)
{
    DYN_tdst_Dyna* d = D(Dynamic());
    SetFlags(d, kDefault | 0x4);
    d->pst_Forces->st_Gravity = {0.0f, 0.0f, -9.81f};
    const MATH_tdst_Vector current = {0.0f, 0.0f, -3.0f};
    DYN_SetSpeed(d, &current);
    const MATH_tdst_Vector v = {1.0f, 2.0f, 5.0f};
    DYN_SetSpeedKeepVertical(d, &v);
    MATH_tdst_Vector out;
    DYN_GetSpeed(d, &out);
    ExpectVec(out, 1.0f, 2.0f, 2.0f);
    DYN_SetHorizontalSpeed(d, &v);
    DYN_GetSpeed(d, &out);
    ExpectVec(out, 1.0f, 2.0f, 0.0f);
}

// The child stands before its father in creation order, so the pass has to step the father first.
// Otherwise the child would be placed from the father's old position.
TEST_F(DynamicsTest, WorldPassStepsAFatherLaterInTheTableFirstAndEachObjectOnce)
{
    OBJ_tdst_GameObject* child = Dynamic(OBJ_C_IdentityFlag_Hierarchy);
    OBJ_tdst_GameObject* father = Dynamic();
    OBJ_tdst_GameObject* plainFather = MakeInWorld(0x1000);
    OBJ_tdst_GameObject* secondChild = Dynamic(OBJ_C_IdentityFlag_Hierarchy);
    OBJ_tdst_Hierarchy* h = child->pst_Base->pst_Hierarchy;
    h->pst_Father = father;
    MTX_SetIdentity(&h->st_LocalMatrix);
    h->st_LocalMatrix.st_T = {0.0f, 0.0f, 5.0f};
    h->st_LocalMatrix.ul_Type = MATH_Cul_Translation;
    OBJ_tdst_Hierarchy* h2 = secondChild->pst_Base->pst_Hierarchy;
    // This father has no dynamics record: the pass has nothing to move, but must still mark it as
    // done and step its child.
    h2->pst_Father = plainFather;
    MTX_SetIdentity(&h2->st_LocalMatrix);

    D(father)->st_Momentum = {1.0f, 0.0f, 0.0f};
    D(child)->st_Momentum = {0.0f, 1.0f, 0.0f};
    D(secondChild)->st_Momentum = {0.0f, 0.0f, 2.0f};
    g_PCClock.m_f_FrameSeconds = 1.0f;
    // Read before the pass, which raises the parity by one; the done marks are compared with the
    // value the pass ran under.
    const int32_t parity = m_world->l_DynaParity;
    DYN_WorldPass(m_world);
    ExpectVec(Pos(father), 1.0f, 0.0f, 0.0f);
    // x comes from the father's step, z from the local offset of 5, and y from the child's own
    // step.
    ExpectVec(Pos(child), 1.0f, 1.0f, 5.0f);
    ExpectVec(Pos(secondChild), 0.0f, 0.0f, 2.0f);
    ExpectVec(Pos(plainFather), 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(OBJ_IsPassDone(plainFather, parity, OBJ_C_Mark_DynaPass));
    EXPECT_EQ(m_world->l_DynaParity, parity + 1);

    // The next frame steps everything again, once.
    DYN_WorldPass(m_world);
    ExpectVec(Pos(father), 2.0f, 0.0f, 0.0f);
    // The child's own motion is kept from frame to frame: y goes on from 1 to 2, while x follows
    // the father and z keeps the offset.
    ExpectVec(Pos(child), 2.0f, 2.0f, 5.0f);
}

// Two separate reasons to be left out: a flag in the dynamics record and a missing status flag on
// the object. The record's flag concerns the pass alone, so stepping that object directly moves it
// by 1 * 0.5.
TEST_F(DynamicsTest, WorldPassLeavesOutFlaggedAndNotPresentObjects)
{
    OBJ_tdst_GameObject* left = Dynamic();
    OBJ_tdst_GameObject* absent = Dynamic();
    absent->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    SetFlags(D(left), kDefault | DYN_C_NotInWorldPass);
    D(left)->st_Momentum = D(absent)->st_Momentum = {1.0f, 0.0f, 0.0f};
    DYN_WorldPass(m_world);
    EXPECT_EQ(Pos(left).x, 0.0f);
    EXPECT_EQ(Pos(absent).x, 0.0f);
    DYN_UpdateObject(left); // a direct call still runs
    EXPECT_EQ(Pos(left).x, 0.5f);
}

// A free step would reach (1, 1, 0); the constraint brings it back to (1, 0, 0) on the segment.
// The part of the momentum across the segment goes too, or the object would push away from it
// again in the next step. The stored axis has unit length although the segment is 10 long.
TEST_F(DynamicsTest, SegmentConstraintKeepsTheObjectOnIt)
{
    OBJ_tdst_GameObject* o = Dynamic();
    DYN_tdst_Dyna* d = D(o);
    SetFlags(d, kDefault | DYN_C_Constraint);
    const MATH_tdst_Vector p1 = {0.0f, 0.0f, 0.0f}, p2 = {10.0f, 0.0f, 0.0f};
    DYN_SetConstraint(d->pst_Constraint, 1, &p1, &p2, nullptr, 0.0f);
    d->st_Momentum = {2.0f, 2.0f, 0.0f};
    DYN_UpdateObject(o);
    ExpectVec(Pos(o), 1.0f, 0.0f, 0.0f);
    ExpectVec(d->pst_Constraint->st_Axis, 1.0f, 0.0f, 0.0f);
    ExpectVec(d->st_Momentum, 2.0f, 0.0f, 0.0f);
}

// With no turning mode set, the sight takes the direction of motion in a single step, and at unit
// length: speed 3 gives 1.
TEST_F(DynamicsTest, OrientToSpeedTurnsTheSight)
{
    OBJ_tdst_GameObject* o = Dynamic();
    SetFlags(D(o), kDefault | DYN_C_OrientToSpeed);
    D(o)->st_Momentum = {0.0f, 0.0f, 0.0f};
    D(o)->st_Momentum.x = 3.0f;
    DYN_UpdateObject(o);
    MATH_tdst_Vector sight;
    OBJ_GetSight(o, &sight);
    ExpectVec(sight, 1.0f, 0.0f, 0.0f);
}

TEST_F(DynamicsTest, LocalFrictionDampsOnlyTheObjectsOwnAxes)
{
    OBJ_tdst_GameObject* o = Dynamic();
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    // Turned a quarter about Z: the local X axis points along world Y.
    m->st_X = {0.0f, 1.0f, 0.0f};
    // Keeps the axes right-handed: X cross Y is still +Z.
    m->st_Y = {-1.0f, 0.0f, 0.0f};
    m->ul_Type |= MATH_Cul_Rotation;
    DYN_tdst_Dyna* d = D(o);
    SetFlags(d, kDefault | 0x4 | DYN_C_LocalFriction);
    d->pst_Forces->f_Friction = 2.0f; // local X only
    d->pst_Forces->f_FrictionY = 0.0f;
    d->st_Momentum = {1.0f, 1.0f, 0.0f};
    DYN_UpdateObject(o);
    EXPECT_FLOAT_EQ(d->st_Momentum.x, 1.0f);
    // The y momentum lies along local X, where friction is 2, and falls to exp(-1), about 0.37.
    // The x momentum lies along local Y, where friction is 0, and is untouched.
    EXPECT_FLOAT_EQ(d->st_Momentum.y, std::exp(-2.0f * 0.5f));

    // Every word below 0.0001: the plain step, no damping at all.
    d->pst_Forces->f_Friction = 0.00009f;
    // The first step has damped the momentum, so it is set again; an undamped step must then leave
    // y at 1.
    d->st_Momentum = {1.0f, 1.0f, 0.0f};
    DYN_UpdateObject(o);
    EXPECT_FLOAT_EQ(d->st_Momentum.y, 1.0f);
}

TEST_F(DynamicsTest, OrientToSpeedTurnsAtItsRateAndKeepsUpAgainstGravity)
{
    OBJ_tdst_GameObject* o = Dynamic();
    DYN_tdst_Dyna* d = D(o);
    // The 0x1C0000 bits turn the forces off, so gravity does not bend the motion away from +Y. It
    // still gives the direction that the up axis is held against.
    SetFlags(d, kDefault | 0x4 | DYN_C_OrientToSpeed | 0x400 | DYN_C_KeepUp | 0x1C0000);
    d->pst_Forces->st_Gravity = {0.0f, 0.0f, -9.81f};
    d->st_Momentum = {0.0f, 2.0f, 0.0f};
    MATH_tdst_Vector before;
    // Taken before the step, because the expected sight is a blend of the old sight and the
    // motion.
    OBJ_GetSight(o, &before);
    g_PCClock.m_f_FrameSeconds = 0.1f;
    DYN_UpdateObject(o);
    MATH_tdst_Vector sight, up;
    OBJ_GetSight(o, &sight);
    OBJ_GetUp(o, &up);
    // Part of the way from the old sight to the motion, at rate 10.
    const float f = std::exp(-1.0f);
    // The difference from the motion (0, 1, 0) shrinks by f = exp(-10 * 0.1), about 0.37, and the
    // result is then brought to unit length.
    const MATH_tdst_Vector expected = {before.x * f, 1.0f + (before.y - 1.0f) * f, before.z * f};
    const float length = std::sqrt(expected.x * expected.x + expected.y * expected.y + expected.z * expected.z);
    EXPECT_NEAR(sight.y, expected.y / length, 1e-5f);
    EXPECT_NEAR(up.z, 1.0f, 1e-5f);
}

TEST_F(DynamicsTest, EachTurningModeTakesItsFactorAndStartUpPutsTheFactorsBack)
{
    // Sight along -Y at first, motion along +X: the new sight is
    // (1 - f, -f) before it is normalised, f = exp(factor * dt).
    auto turn = [&](uint32_t mode)
    {
        OBJ_tdst_GameObject* o = Dynamic();
        SetFlags(D(o), kDefault | DYN_C_OrientToSpeed | mode);
        D(o)->st_Momentum = {2.0f, 0.0f, 0.0f};
        g_PCClock.m_f_FrameSeconds = 0.1f;
        DYN_UpdateObject(o);
        MATH_tdst_Vector sight;
        OBJ_GetSight(o, &sight);
        // A quotient of two components does not depend on the length, so normalising drops out:
        // -(1 - f) / -f = (1 - f) / f. For factor -10 and 0.1 s, f is about 0.368 and the quotient
        // about 1.718.
        return -sight.x / sight.y;
    };
    auto ratio = [](float factor) { return (1.0f - std::exp(factor * 0.1f)) / std::exp(factor * 0.1f); };
    const struct
    {
        uint32_t mode;
        float factor;
    } modes[] = {{0x400, -10.0f}, {0x800, -3.0f}, {0xC00, -1.0f}};
    for (const auto& m : modes)
        EXPECT_NEAR(turn(m.mode), ratio(m.factor), 1e-4f) << m.mode;

    // The factors sit in a global table that steps read when they turn an object, so a change acts
    // at once: f becomes exp(-2) and the quotient about 6.39. DYN_InitFactors must follow, also
    // for the sake of later tests.
    DYN_gaf_TurnFactors[DYN_C_TurnMedium] = -20.0f;
    EXPECT_NEAR(turn(0x800), ratio(-20.0f), 1e-3f);
    DYN_InitFactors();
    for (const auto& m : modes)
        EXPECT_NEAR(turn(m.mode), ratio(m.factor), 1e-4f) << m.mode;
}

// An ordinary pass leaves the zone set's previous matrix alone, here at 0, although the object
// stands at x = 4. With the after-load global set, the pass brings that matrix to the object.
TEST_F(DynamicsTest, AfterALoadTheZoneMatrixFollowsTheObject)
{
    OBJ_tdst_GameObject* o = Dynamic(0x2000 | 0x200);
    COL_tdst_DetectionZoneSet* set = COL_AllocZoneSet(o);
    OBJ_pst_GetGlobalMatrix(o)->st_T = {4.0f, 5.0f, 6.0f};
    DYN_WorldPass(m_world);
    EXPECT_EQ(set->pst_PreviousMatrix->st_T.x, 0.0f);
    ENG_gi_AfterLoad = 1;
    DYN_WorldPass(m_world);
    // The flag is global, so it is cleared before anything else can run with it.
    ENG_gi_AfterLoad = 0;
    EXPECT_EQ(set->pst_PreviousMatrix->st_T.x, 4.0f);
}
