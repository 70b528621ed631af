// Dynamics built-ins on one object with a dynamics record, through the
// interpreter (the target is the running object) and directly.
#include "AIfunctions_dyn.h"
#include "BuiltinTestSupport.h"
#include "COLstruct.h"
#include "DYNmain.h"
#include "DYNstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"

#include <cmath>
#include <cstring>

namespace
{
using namespace bt;

// The records are linked by hand in SetUp and shared by all tests of the fixture, with no world
// behind them.
MATH_tdst_Matrix g_Matrix;
OBJ_tdst_Base g_Base;
DYN_tdst_Dyna g_Dyna;
OBJ_tdst_GameObject g_Object;
OBJ_tdst_GameObject g_Bare; // no base record: no dynamics

class BuiltinDynamics : public BuiltinTest
{
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        MTX_SetIdentity(&g_Matrix);
        // This overwrites the pointers to the sub-records, so a test's records must already have
        // been freed by TearDown, or they would leak.
        g_Dyna = {};
        g_Dyna.ul_Flags = 0x80000041u;
        g_Dyna.f_InvMass = 1.0f;
        // Without limits, the speeds that the tests set come back unclipped.
        g_Dyna.f_MaxSpeed = g_Dyna.f_MaxVerticalSpeed = DYN_C_NoLimit;
        // The dynamics position is the translation of the object's matrix itself, so a correction
        // by the dynamics code moves the object directly.
        g_Dyna.pst_Position = &g_Matrix.st_T;
        g_Base = {};
        g_Base.pst_Dyna = &g_Dyna;
        g_Object = {};
        g_Object.ul_IdentityFlags = OBJ_C_IdentityFlag_Dyna;
        g_Object.pst_Matrices = &g_Matrix;
        g_Object.pst_Base = &g_Base;
        g_Bare = {};
        // Shares the matrix but has no base record, so looking up its dynamics finds nothing.
        g_Bare.pst_Matrices = &g_Matrix;
        AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = &g_Object;
    }
    void TearDown() override
    {
        // Frees the sub-records a test created.
        DYN_SetFlags(&g_Dyna, 0, g_Dyna.ul_Flags);
        BuiltinTest::TearDown();
    }
    // Reads the speed through the built-in, so the checks on setters also cover the getter.
    static MATH_tdst_Vector Speed()
    {
        RunNodes({{Builtin(10002)}});
        return Pop().Vector();
    }
};

TEST_F(BuiltinDynamics, MassScalesTheSpeedAndTheLengthKeepsTheDirection)
{
    RunNodes({Vec(3, 4, 0), {Builtin(10001)}});
    EXPECT_EQ(Pop().Int(), 1);
    EXPECT_VEC_NEAR(Speed(), 3, 4, 0, 1e-6f);
    // Changing the mass keeps the momentum: (3, 4, 0) at mass 1 becomes (1.5, 2, 0) at mass 2.
    RunNodes({{Float(2.0f), Builtin(10022)}});
    EXPECT_EQ(Pop().Int(), 1);
    EXPECT_VEC_NEAR(Speed(), 1.5f, 2, 0, 1e-6f);
    RunNodes({{Builtin(10023)}});
    EXPECT_FLOAT_EQ(Pop().Float(), 2.0f);

    // The present length is 2.5, so reaching 10 scales each component by 4, which gives (6, 8, 0).
    RunNodes({{Float(10.0f), Builtin(10012), Builtin(10011)}});
    EXPECT_NEAR(Pop().Float(), 10.0f, 1e-5f);
    EXPECT_VEC_NEAR(Speed(), 6, 8, 0, 1e-5f);

    // A zero speed has no direction to keep.
    MATH_tdst_Vector zero = {0, 0, 0}, out;
    AI_DYNSetSpeed(&g_Object, &zero);
    AI_DYNSetSpeedNorm(&g_Object, 5.0f);
    EXPECT_VEC_NEAR(*AI_DYNGetSpeed(&g_Object, &out), 0, 0, 0, 0.0f);
}

TEST_F(BuiltinDynamics, MissingObjectOrDynamicsGiveTheDefaults)
{
    MATH_tdst_Vector v = {1, 2, 3}, out = {9, 9, 9};
    // A null object and an object without dynamics are told apart: -1 for the first, 0 for the
    // second.
    EXPECT_EQ(AI_DYNChangeFlags(nullptr, 4, 0), -1);
    EXPECT_EQ(AI_DYNChangeFlags(&g_Bare, 4, 0), 0);
    // An answer of 1 is no proof of an effect: setting the speed and deactivating both answer 1
    // without a record, while activating and setting the mass answer 0.
    EXPECT_EQ(AI_DYNSetSpeed(&g_Bare, &v), 1);
    EXPECT_EQ(AI_DYNActivate(&g_Bare), 0);
    EXPECT_EQ(AI_DYNDeactivate(&g_Bare), 1);
    EXPECT_EQ(AI_DYNSetMass(&g_Bare, 2.0f), 0);
    EXPECT_EQ(AI_DYNGetFlags(&g_Bare), 0);
    EXPECT_VEC_NEAR(*AI_DYNGetSpeed(&g_Bare, &out), 0, 0, 0, 0.0f);
    AI_gpst_TargetGameObject = &g_Bare;
    RunNodes({{Builtin(10013)}});
    EXPECT_EQ(Pop().Float(), 0.0f);
    // The evaluator gives the same answers on a target without dynamics.
    AI_gpst_TargetGameObject = &g_Bare;
    RunNodes({{Int(4), Int(0), Builtin(10003)}});
    EXPECT_EQ(Pop().Int(), 0);
}

TEST_F(BuiltinDynamics, FlagsCreateAndFreeSubRecordsAndTurnRateBitsAlone)
{
    // Bit 0x4 stands for the forces record: setting it creates the record with friction 1, and
    // clearing it frees the record and nulls the pointer.
    RunNodes({{Int(0x4), Int(0), Builtin(10003)}});
    const int32_t answered = Pop().Int();
    EXPECT_TRUE(answered & 0x4);
    ASSERT_TRUE(g_Dyna.pst_Forces);
    EXPECT_FLOAT_EQ(g_Dyna.pst_Forces->f_Friction, 1.0f);
    EXPECT_EQ(AI_DYNChangeFlags(&g_Object, 0, 0x4) & 0x4, 0);
    EXPECT_FALSE(g_Dyna.pst_Forces);

    const uint32_t before = g_Dyna.ul_Flags;
    // The argument is masked to the two bits 0xC00, so -1 turns on both and nothing else.
    RunNodes({{Int(-1), Builtin(10016), Builtin(10015)}});
    EXPECT_EQ(Pop().Int(), 0xC00);
    EXPECT_EQ(g_Dyna.ul_Flags, before | 0xC00u);
    // The two bits are replaced, not added to: 0x400 also switches off the 0x800 left from the
    // call before.
    RunNodes({{Int(0x400), Builtin(10016)}});
    EXPECT_EQ(g_Dyna.ul_Flags, before | 0x400u);

    RunNodes({{Builtin(10005), Builtin(10055)}});
    // Results pop in reverse order: first the flags from 10055, now without the top bit that 10005
    // cleared, then the 1 that 10005 answered.
    EXPECT_EQ(Pop().Int(), static_cast<int32_t>((before | 0x400u) & ~0x80000000u));
    EXPECT_EQ(Pop().Int(), 1);
}

TEST_F(BuiltinDynamics, HorizontalSpeedDropsTheGravityComponent)
{
    AI_DYNChangeFlags(&g_Object, 0x4, 0);
    // Horizontal means across gravity, whatever its direction. With gravity along Z, (1, 2, 3)
    // keeps only (1, 2, 0).
    g_Dyna.pst_Forces->st_Gravity = {0.0f, 0.0f, -9.81f};
    RunNodes({Vec(1, 2, 3), {Builtin(10043)}});
    EXPECT_VEC_NEAR(Speed(), 1, 2, 0, 1e-5f);
    // With this bit on, the same call keeps the whole vector although gravity is still set.
    AI_DYNChangeFlags(&g_Object, 0x40000, 0);
    RunNodes({Vec(1, 2, 3), {Builtin(10043)}});
    EXPECT_VEC_NEAR(Speed(), 1, 2, 3, 1e-5f);
}

TEST_F(BuiltinDynamics, LimitsUserValuesAndSightAlignment)
{
    // Both setters run before both getters, so neither value may overwrite the other. The last
    // getter pops first: 2 from 10042, then 7 from 10014.
    RunNodes({{Float(7.0f), Builtin(10014), Float(2.0f), Builtin(10042), Builtin(10039), Builtin(10041)}});
    EXPECT_EQ(Pop().Float(), 2.0f);
    EXPECT_EQ(Pop().Float(), 7.0f);
    RunNodes({{Float(0.5f), Builtin(10051)}, Vec(1, 2, 3), {Builtin(10052), Builtin(10053), Builtin(10054)}});
    EXPECT_VEC_NEAR(Pop().Vector(), 1, 2, 3, 0.0f);
    EXPECT_EQ(Pop().Float(), 0.5f);
    // The sight is minus the Y axis: identity gives (0, -1, 0).
    RunNodes({Vec(3, 4, 0), {Builtin(10001), Builtin(10049)}});
    // Drops the answer of 10001, which 10049 left on the stack.
    Pop();
    // The length 5 of (3, 4, 0) is kept and only the direction changes.
    EXPECT_VEC_NEAR(Speed(), 0, -5, 0, 1e-5f);
}

// Gives the bit pattern, so that a limit can be compared exactly, without a float tolerance.
uint32_t Bits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

TEST_F(BuiltinDynamics, JumpLandsOnTheTargetOverTheApex)
{
    // The expected speed follows from the flight time. In the first case the rise of 5 takes 1 s
    // and the fall back to the start height another, so the 10 along X are covered at 5.
    struct Case
    {
        MATH_tdst_Vector target;
        float height;
        MATH_tdst_Vector speed;
    };
    // Gravity -10: a 5 rise takes 1 s at launch speed 10.
    const Case cases[] = {
        {{10, 0, 0}, 5.0f, {5, 0, 10}},
        {{0, 10, -5}, 0.0f, {0, 10, 0}},  // lower target, no height: level launch, 1 s fall
        {{0, 10, -5}, -3.0f, {0, 10, 0}}, // a negative height counts as none
        {{4, 0, 5}, 0.0f, {4, 0, 10}},    // higher target is the apex: 1 s rise
    };
    AI_DYNChangeFlags(&g_Object, 0x4, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        g_Dyna.pst_Forces->st_Gravity = {0, 0, -10};
        g_Dyna.pst_Forces->st_Force = {1, 2, 3};
        // Limits of 4 lie below the launch speed of 10, so the jump has to lift them or the object
        // would fall short. They are set anew for each case because the jump overwrites them.
        g_Dyna.f_MaxSpeed = g_Dyna.f_MaxVerticalSpeed = 4.0f;
        g_Dyna.f_InvMass = 0.5f;
        RunNodes({Vec(c.target), {Float(c.height), Builtin(10024)}});
        EXPECT_VEC_NEAR(Speed(), c.speed.x, c.speed.y, c.speed.z, 1e-4f);
        // Half the inverse mass is mass 2, so the momentum is twice the speed; the launch speed
        // itself does not depend on the mass.
        EXPECT_VEC_NEAR(g_Dyna.st_Momentum, c.speed.x * 2, c.speed.y * 2, c.speed.z * 2, 2e-4f);
        EXPECT_EQ(Bits(g_Dyna.f_MaxSpeed), 0x7F7FFFF8u);
        EXPECT_EQ(Bits(g_Dyna.f_MaxVerticalSpeed), 0x7F7FFFF8u);
        RunNodes({{Builtin(10020)}});
        EXPECT_VEC_NEAR(Pop().Vector(), 0, 0, 0, 0.0f);
        // The jump also clears the second force, since the flight is worked out from gravity
        // alone.
        EXPECT_VEC_NEAR(g_Dyna.pst_Forces->st_Force, 0, 0, 0, 0.0f);
    }

    // A sideways gravity: the up direction is +X, the apex 5 along it.
    g_Dyna.f_InvMass = 1.0f;
    MATH_tdst_Vector g = {-10, 0, 0}, target = {0, 0, 10}, out;
    AI_DYNSetForce(&g_Object, &g);
    EXPECT_VEC_NEAR(*AI_DYNGetForce(&g_Object, &out), -10, 0, 0, 0.0f);
    // 1 s up to the apex and 1 s back cover the 10 along Z at 5, with the launch speed of 10 along
    // +X.
    AI_DYNJumpToTarget(&g_Object, &target, 5.0f);
    EXPECT_VEC_NEAR(*AI_DYNGetSpeed(&g_Object, &out), 10, 0, 5, 1e-4f);

    // Without forces record, or without gravity, nothing changes.
    MATH_tdst_Vector zero = {0, 0, 0}, one = {1, 1, 1};
    // A speed no jump here would produce, so that any change by the two calls below would show.
    AI_DYNSetSpeed(&g_Object, &one);
    AI_DYNSetForce(&g_Object, &zero);
    AI_DYNJumpToTarget(&g_Object, &target, 5.0f);
    EXPECT_VEC_NEAR(*AI_DYNGetSpeed(&g_Object, &out), 1, 1, 1, 0.0f);
    AI_DYNChangeFlags(&g_Object, 0, 0x4);
    AI_DYNJumpToTarget(&g_Object, &target, 5.0f);
    EXPECT_VEC_NEAR(*AI_DYNGetSpeed(&g_Object, &out), 1, 1, 1, 0.0f);
    EXPECT_EQ(g_Dyna.f_MaxSpeed, DYN_C_NoLimit);
}

TEST_F(BuiltinDynamics, ForcesAndFrictionNeedTheForcesRecord)
{
    MATH_tdst_Vector v = {1, 2, 3}, out = {9, 9, 9};
    // Without the record: defaults, and nothing is created or written.
    EXPECT_EQ(AI_DYNSetFriction(&g_Object, 0.5f), 1);
    EXPECT_EQ(AI_DYNSetFriction(&g_Bare, 0.5f), 1);
    EXPECT_EQ(AI_DYNSetFrictionVector(&g_Object, &v), 0);
    EXPECT_VEC_NEAR(*AI_DYNGetFrictionVector(&g_Object, &out), 0, 0, 0, 0.0f);
    EXPECT_VEC_NEAR(*AI_DYNGetForce(&g_Bare, &out), 0, 0, 0, 0.0f);
    RunNodes({{Float(3.0f), Builtin(10009), Builtin(10021), Builtin(10050)}});
    EXPECT_VEC_NEAR(Pop().Vector(), 0, 0, 0, 0.0f);
    EXPECT_EQ(Pop().Float(), 0.0f);
    EXPECT_EQ(Pop().Int(), 0);
    RunNodes({Vec(2, 0, 0), {Float(1.0f), Builtin(10000)}});
    EXPECT_EQ(Pop().Int(), 0);
    // The setters must not create the record on demand; only the flag does that.
    EXPECT_FALSE(g_Dyna.pst_Forces);

    // With it: a second force of length 6 and a terminal speed 3 give 2.
    AI_DYNChangeFlags(&g_Object, 0x4, 0);
    RunNodes({Vec(0, 6, 0), {Builtin(10007)}, Vec(1, 2, 3), {Builtin(10008), Builtin(10050)}});
    EXPECT_VEC_NEAR(Pop().Vector(), 1, 2, 3, 0.0f);
    // The terminal speed is turned into a friction: at speed 3, a friction of 6 / 3 = 2 balances
    // the second force of 6.
    RunNodes({{Float(3.0f), Builtin(10009), Builtin(10021)}});
    EXPECT_EQ(Pop().Float(), 2.0f);
    EXPECT_EQ(Pop().Int(), 1);
    // 10010 stores the friction as given, without looking at the force.
    RunNodes({{Float(0.25f), Builtin(10010), Builtin(10021)}});
    EXPECT_EQ(Pop().Float(), 0.25f);
    EXPECT_EQ(Pop().Int(), 1);
    RunNodes({Vec(4, 5, 6), {Builtin(10019), Builtin(10020)}});
    EXPECT_VEC_NEAR(Pop().Vector(), 4, 5, 6, 0.0f);
    EXPECT_EQ(Pop().Int(), 1);
    RunNodes({Vec(0, 0, -9.81f), {Builtin(10006), Builtin(10057)}});
    EXPECT_VEC_NEAR(Pop().Vector(), 0, 0, -9.81f, 0.0f);
}

TEST_F(BuiltinDynamics, SpeedGoalSetsFrictionAndForce)
{
    AI_DYNChangeFlags(&g_Object, 0x4, 0);
    // From rest to (2, 0, 0) in 1 s at mass 1: k = -ln(1/11) = ln 11, F = 2 k.
    RunNodes({Vec(2, 0, 0), {Float(1.0f), Builtin(10000)}});
    EXPECT_EQ(Pop().Int(), 1);
    const float k = std::log(11.0f);
    EXPECT_NEAR(g_Dyna.pst_Forces->f_Friction, k, 1e-5f);
    // Friction k at speed 2 just balances a force of 2 k, so the object levels off at the goal
    // instead of passing it.
    EXPECT_VEC_NEAR(g_Dyna.pst_Forces->st_Force, 2 * k, 0, 0, 1e-4f);

    // A goal as long as the current speed, or a zero goal, stores nothing.
    for (const MATH_tdst_Vector goal : {MATH_tdst_Vector{0, 2, 0}, MATH_tdst_Vector{0, 0, 0}})
    {
        const MATH_tdst_Vector speed = {2, 0, 0};
        AI_DYNSetSpeedOf(&g_Dyna, &speed);
        // A marker value: it must still be there after the refused call.
        g_Dyna.pst_Forces->f_Friction = 0.5f;
        RunNodes({Vec(goal), {Float(1.0f), Builtin(10000)}});
        EXPECT_EQ(Pop().Int(), 0);
        EXPECT_EQ(g_Dyna.pst_Forces->f_Friction, 0.5f);
    }
}

TEST_F(BuiltinDynamics, PathSegmentHoldsTheObjectOnIt)
{
    // Without the constraint record the call changes nothing.
    RunNodes({Vec(0, 0, 0), Vec(10, 0, 0), {Builtin(10017), Builtin(10045)}});
    EXPECT_VEC_NEAR(Pop().Vector(), 0, 0, 0, 0.0f);
    EXPECT_FALSE(g_Dyna.pst_Constraint);

    // This bit creates the constraint record; the path built-ins only fill one that exists.
    AI_DYNChangeFlags(&g_Object, 0x200000, 0);
    ASSERT_TRUE(g_Dyna.pst_Constraint);
    RunNodes({Vec(0, 0, 0), Vec(10, 0, 0), {Builtin(10017)}});
    EXPECT_EQ(g_Dyna.pst_Constraint->uc_Kind, 1);
    // Off the segment by 3 in Y. Applying the constraint drops the object to the nearest point,
    // (4, 0, 0), and keeps only the part of the speed along X.
    g_Matrix.st_T = {4, 3, 0};
    MATH_tdst_Vector v = {1, 2, 3};
    AI_DYNSetSpeedOf(&g_Dyna, &v);
    DYN_ApplyConstraint(&g_Dyna);
    EXPECT_VEC_NEAR(g_Matrix.st_T, 4, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(Speed(), 1, 0, 0, 1e-5f);
    RunNodes({{Builtin(10045)}});
    // The same built-in that gave zero without the record now answers with the unit direction.
    EXPECT_VEC_NEAR(Pop().Vector(), 1, 0, 0, 1e-5f);

    // The second form takes three points and a rounding value, and switches the same record from
    // kind 1 to kind 2.
    RunNodes({Vec(0, 0, 0), Vec(10, 10, 0), Vec(10, 0, 0), {Float(0.5f), Builtin(10018)}});
    const DYN_tdst_Constraint& c = *g_Dyna.pst_Constraint;
    EXPECT_EQ(c.uc_Kind, 2);
    EXPECT_VEC_NEAR(c.st_Point2, 10, 10, 0, 0.0f);
    EXPECT_VEC_NEAR(c.st_Point3, 10, 0, 0, 0.0f);
    EXPECT_EQ(c.f_Rounding, 0.5f);
}

TEST_F(BuiltinDynamics, VectorToleranceComparesMagnitudes)
{
    // The tolerance is passed as an integer bit pattern and lies between the two differences,
    // 0.00005 for b and 0.001 for c. The negative component of small counts by its size, without
    // its sign.
    const MATH_tdst_Vector a = {0, 0, 1}, b = {0, 0, 1.00005f}, c = {0, 0, 1.001f}, small = {-0.0001f, 0, 0};
    EXPECT_EQ(AI_DYNVectorsEqual(&a, &b, 0x38D1B717u), 1);
    EXPECT_EQ(AI_DYNVectorsEqual(&a, &c, 0x38D1B717u), 0);
    EXPECT_EQ(AI_DYNVectorIsSmall(&small, 0x38D1B717u), 1);
}
} // namespace
