// Scalar, vector and geometry built-ins, each case through the interpreter
// and, where the built-in has one, through its direct form.
#include "AIfunctions_math.h"
#include "BuiltinTestSupport.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "Win32.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace
{
using namespace bt;

constexpr float Pi = 3.14159265f;
const MATH_tdst_Vector Origin = {0.0f, 0.0f, 0.0f};

// Flattens the pieces, in order, into one argument list. Vec(...) is already a Nodes and
// {Float(t)} wraps a single node into one, so vectors and lone scalars can be mixed in the order
// the built-in takes them.
Nodes Join(std::initializer_list<Nodes> pieces)
{
    Nodes all;
    for (const Nodes& p : pieces)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class BuiltinMath : public BuiltinTest
{
protected:
    // The answers assume the default epsilon, whatever ran before.
    void SetUp() override
    {
        BuiltinTest::SetUp();
        // The zero tests depend on this value: 0.0001 itself must fail IsZero and pass VecIsZero,
        // 0.00009 must pass IsZero, and GetEpsilon must answer 0.0001f.
        AI_gf_MathEpsilon = 0.0001f;
    }
    void TearDown() override
    {
        // TheEpsilonIsTheScriptsToChange leaves 0.5 in this global, which outlives the fixture;
        // putting the default back keeps that out of the tests that follow.
        AI_gf_MathEpsilon = 0.0001f;
        BuiltinTest::TearDown();
    }
    // The result of the built-in on the pushed arguments; one value, of the type.
    Value Eval(uint32_t id, const Nodes& args, int16_t type)
    {
        Nodes all = args;
        // The call node comes last because its arguments must already be on the stack when it
        // runs.
        all.push_back(Builtin(id));
        RunNodes({all});
        // A depth of exactly one shows that the built-in consumed its arguments and pushed a
        // single result. This holds only if the stack was empty before, so callers must not leave
        // values behind between two Evals.
        EXPECT_EQ(AI_ul_ValueStackDepth(), 1u) << id;
        const Value v = Pop();
        // Callers read the value through the accessor for this type, so a wrong type is reported
        // here, with the id, before the number itself is compared.
        EXPECT_EQ(v.Type, type) << id;
        return v;
    }
};

struct ScalarCase
{
    const char* Name;
    uint32_t Id;
    Nodes Args;
    // Chooses both the type the result must carry and the accessor that reads it.
    bool IsInt;
    // A double holds an int32 such as INT32_MIN and a widened float exactly, so one column serves
    // both kinds of row.
    double Expect;
    std::optional<double> Direct; // the direct form's answer, where there is one
    // Zero demands the exact answer; only rows whose expected value involves rounding, such as the
    // sine of a float near pi/2, give some slack.
    double Tolerance = 0.0;
};

TEST_F(BuiltinMath, ScalarAnswers)
{
    // The direct answers are computed while this table is built, after SetUp has set the epsilon.
    // Bit numbers wrap at 32: 33 means bit 1, so SetBit on 0 gives 2, and 34 means bit 2, which is
    // set in 5. RoundTo rounds the quotient with halves to even: 2.5 gives 2, 3.5 gives 4, and 7
    // by 5 is 1.4 steps, so 5. The remainder takes the sign of the dividend, hence -7 by 3 is -1,
    // and a zero divisor gives 0.
    const ScalarCase cases[] = {
        {"SetBit", 6040, {Int(0), Int(33)}, true, 2, std::nullopt},
        {"ClearBit", 6041, {Int(7), Int(1)}, true, 5, std::nullopt},
        {"TestBit 34 is bit 2", 6042, {Int(5), Int(34)}, true, 1, std::nullopt},
        {"TestBit clear", 6042, {Int(5), Int(1)}, true, 0, std::nullopt},
        {"ToggleBit", 6145, {Int(5), Int(0)}, true, 4, std::nullopt},
        {"ToggleBit 31", 6145, {Int(0), Int(31)}, true, INT32_MIN, std::nullopt},
        {"Sin", 6043, {Float(Pi / 2)}, false, 1.0, AI_MATHSin(Pi / 2), 1e-7},
        {"Cos", 6044, {Int(0)}, false, 1.0, AI_MATHCos(0.0f)},
        {"Acos -1", 6162, {Int(-1)}, false, 3.1415927f, AI_MATHAcos(-1.0f)},
        {"Abs", 6107, {Float(-2.5f)}, false, 2.5, std::nullopt},
        {"AbsInt", 6108, {Int(-4)}, true, 4, std::nullopt},
        {"SignF -2", 6136, {Float(-2.0f)}, false, -1.0, AI_MATHSignF(-2.0f)},
        {"SignF -0", 6136, {Float(-0.0f)}, false, 1.0, AI_MATHSignF(-0.0f)},
        {"SignInt", 6137, {Int(-5)}, true, -1, AI_MATHSignInt(-5)},
        {"SignInt 0", 6137, {Int(0)}, true, 0, AI_MATHSignInt(0)},
        {"Sqrt", 6138, {Int(9)}, false, 3.0, std::nullopt},
        {"Log", 6139, {Float(std::exp(2.0f))}, false, 2.0, std::nullopt, 1e-6},
        {"Log10", 6140, {Int(100)}, false, 2.0, AI_MATHLog10(100.0f)},
        {"Pow", 6163, {Int(2), Int(10)}, false, 1024.0, AI_MATHPow(2.0f, 10.0f)},
        {"Clamp above", 6117, {Int(5), Int(0), Int(3)}, false, 3.0, AI_MATHClamp(5, 0, 3)},
        {"Clamp below", 6117, {Int(-5), Int(0), Int(3)}, false, 0.0, AI_MATHClamp(-5, 0, 3)},
        {"Clamp max tested first", 6117, {Int(5), Int(4), Int(3)}, false, 3.0, AI_MATHClamp(5, 4, 3)},
        {"Min", 6118, {Float(2.0f), Float(-1.0f)}, false, -1.0, std::nullopt},
        {"Max", 6119, {Float(2.0f), Float(-1.0f)}, false, 2.0, std::nullopt},
        {"Lerp t above 1", 6133, {Int(0), Int(10), Float(1.5f)}, false, 10.0, AI_MATHLerp(0, 10, 1.5f)},
        {"Lerp", 6133, {Int(0), Int(10), Float(0.25f)}, false, 2.5, AI_MATHLerp(0, 10, 0.25f)},
        {"RoundTo 2.5", 6126, {Float(2.5f), Int(1)}, false, 2.0, AI_MATHRoundTo(2.5f, 1.0f)},
        {"RoundTo 3.5", 6126, {Float(3.5f), Int(1)}, false, 4.0, AI_MATHRoundTo(3.5f, 1.0f)},
        {"RoundTo 7 by 5", 6126, {Int(7), Int(5)}, false, 5.0, AI_MATHRoundTo(7.0f, 5.0f)},
        {"ModInt", 6141, {Int(-7), Int(3)}, true, -1, AI_MATHModInt(-7, 3)},
        {"ModInt by 0", 6141, {Int(7), Int(0)}, true, 0, AI_MATHModInt(7, 0)},
        {"ModFloat", 6148, {Int(-7), Int(3)}, false, -1.0, AI_MATHModFloat(-7, 3)},
        {"IsZero strict", 6120, {Float(0.0001f)}, true, 0, AI_MATHIsZero(0.0001f)},
        {"IsZero", 6120, {Float(-0.00009f)}, true, 1, AI_MATHIsZero(-0.00009f)},
        {"IsZeroTol strict", 6135, {Float(0.5f), Float(0.5f)}, true, 0, std::nullopt},
        {"NearlyEqual", 6153, {Int(1), Float(1.05f), Float(0.1f)}, true, 1, AI_MATHNearlyEqual(1, 1.05f, 0.1f)},
        {"NearlyEqual NaN", 6153, {Float(NAN), Float(1.0f), Float(10.0f)}, true, 0, AI_MATHNearlyEqual(NAN, 1, 10)},
        {"GetEpsilon", 6122, {}, false, 0.0001f, std::nullopt},
        {"VecLength", 6100, Vec(3, 4, 0), false, 5.0, std::nullopt},
        {"VecLengthSq", 6164, Vec(3, 4, 0), false, 25.0, std::nullopt},
        {"VecDistance", 6102, Join({Vec(1, 1, 1), Vec(1, 4, 5)}), false, 5.0, std::nullopt},
        {"VecDot", 6103, Join({Vec(1, 2, 3), Vec(4, 5, 6)}), false, 32.0, std::nullopt},
        {"VecIsNull -0", 6109, Vec(-0.0f, 0, 0), true, 1, std::nullopt},
        {"VecIsNull tiny", 6109, Vec(1e-30f, 0, 0), true, 0, std::nullopt},
        {"VecIsZero inclusive", 6110, Vec(0.0001f, 0, 0), true, 1, std::nullopt},
        {"VecIsZero NaN", 6110, Vec(NAN, 0, 0), true, 0, std::nullopt},
        {"VecIsZeroTol", 6134, Join({Vec(0.5f, -0.5f, 0), {Float(0.5f)}}), true, 1, std::nullopt},
        {"VecEqual", 6152, Join({Vec(1, 2, 3), Vec(1.1f, 2, 3), {Float(0.2f)}}), true, 1, std::nullopt},
        {"VecEqual apart", 6152, Join({Vec(1, 2, 3), Vec(1.5f, 2, 3), {Float(0.2f)}}), true, 0, std::nullopt},
        {"VecCosAngle", 6131, Join({Vec(1, 0, 0), Vec(1, 1, 0)}), false, std::sqrt(0.5), std::nullopt, 1e-6},
        {"VecAngle zero vector", 6129, Join({Vec(1, 0, 0), Vec(0, 0, 0)}), false, Pi / 2, std::nullopt, 1e-6},
        {"VecAngle opposite", 6129, Join({Vec(1, 0, 0), Vec(-2, 0, 0)}), false, 3.1415927f, std::nullopt},
        {"VecAngleSigned up", 6130, Join({Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)}), false, Pi / 2, std::nullopt,
         1e-6},
        {"VecAngleSigned down", 6130, Join({Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, -1)}), false, -Pi / 2,
         std::nullopt, 1e-6},
        {"VecSinAngleSigned", 6132, Join({Vec(2, 0, 0), Vec(1, 1, 0), Vec(0, 0, -1)}), false, -std::sqrt(0.5),
         std::nullopt, 1e-6},
        {"DistPointLine", 6111, Join({Vec(3, 5, 0), Vec(0, 0, 0), Vec(2, 0, 0)}), false, 5.0, std::nullopt, 1e-6},
        {"DistPointLine one point", 6111, Join({Vec(3, 4, 0), Vec(0, 0, 0), Vec(0, 0, 0)}), false, 5.0,
         std::nullopt, 1e-6},
        {"IsInBox", 6158, Join({Vec(1, 1, 1), Vec(0, 0, 0), Vec(0, 1, 0.5f)}), true, 1, std::nullopt},
        {"IsInBox out", 6158, Join({Vec(1, 1, 1), Vec(0, 0, 0), Vec(0, 1.1f, 0.5f)}), true, 0, std::nullopt},
    };
    for (const ScalarCase& c : cases)
    {
        const Value v = Eval(c.Id, c.Args, c.IsInt ? AI_C_TypeIdx_Int : AI_C_TypeIdx_Float);
        // Both kinds widen to double without loss, so the comparisons below need no second branch.
        const double got = c.IsInt ? v.Int() : v.Float();
        EXPECT_NEAR(got, c.Expect, c.Tolerance) << c.Name;
        if (c.Direct)
        {
            // Exact even where the row has a tolerance: the interpreter may be slightly off the
            // mathematical answer, but must give the same number as the direct form.
            EXPECT_EQ(got, *c.Direct) << c.Name;
        }
    }
    // Direct forms of rows whose arguments were vectors.
    const MATH_tdst_Vector box[] = {{1, 1, 1}, {0, 0, 0}, {0, 1, 0.5f}, {0.0001f, 0, 0}};
    // The corners come larger one first, so their order does not matter to the test. The point (0,
    // 1, 0.5) lies on the faces x = 0 and y = 1, which count as inside; the table's point with y =
    // 1.1 is out.
    EXPECT_EQ(AI_MATHIsInBox(&box[0], &box[1], &box[2]), 1);
    // The two zero tests treat their limit differently: a vector component equal to the epsilon
    // still passes, while the scalar test on the next line rejects the same number.
    EXPECT_EQ(AI_MATHVecIsZero(&box[3]), 1);
    EXPECT_EQ(AI_MATHIsZero(0.0001f), 0);
    const MATH_tdst_Vector x = {1, 0, 0}, y = {0, 1, 0}, down = {0, 0, -1}, back = {-2, 0, 0};
    // The third vector says from which side the turn is seen. From x to y is a quarter turn
    // forward about +z, so about -z it is -pi/2.
    EXPECT_FLOAT_EQ(AI_MATHVecAngleSigned(&x, &y, &down), -Pi / 2);
    // The second vector has length 2, so this also shows that the length does not disturb the
    // angle; the answer must be the float nearest pi, with no tolerance.
    EXPECT_EQ(AI_MATHVecAngle(&x, &back), 3.1415927f);
}

// A call takes its arguments off the top of the stack, the last on top: what
// lies below them stays, and a stack short of them gives zero for the first.
TEST_F(BuiltinMath, ArgumentsComeOffTheTopAndAShortStackGivesZeroFirst)
{
    // In "Lerp over a value" the call takes 0, 10 and 0.25, leaving 99 under the 2.5: depth 2. In
    // "Lerp short of a" the pushed 4 and 0.5 become the second and third arguments and the first
    // reads as 0, so the answer is that of Lerp(0, 4, 0.5).
    struct Case
    {
        const char* Name;
        uint32_t Id;
        Nodes Pushed;
        float Expect;
        uint32_t Depth; // after the call
        std::optional<int32_t> Below; // the value right under the result
    } cases[] = {
        {"Lerp over a value", 6133, {Int(99), Int(0), Int(10), Float(0.25f)}, 2.5f, 2, 99},
        {"Lerp short of a", 6133, {Int(4), Float(0.5f)}, AI_MATHLerp(0, 4, 0.5f), 1, std::nullopt},
        {"Clamp short of v and min", 6117, {Int(-3)}, AI_MATHClamp(0, 0, -3), 1, std::nullopt},
        {"Clamp over two values", 6117, {Int(7), Int(8), Int(5), Int(0), Int(3)}, 3.0f, 3, 8},
    };
    for (const Case& c : cases)
    {
        // The short rows need an empty stack: a value left by an earlier row would be taken as the
        // missing argument in place of zero.
        AI_ResetContext();
        Nodes all = c.Pushed;
        all.push_back(Builtin(c.Id));
        RunNodes({all});
        // Stops the test here, because with another depth the pops below would read something
        // other than the result and its neighbour.
        ASSERT_EQ(AI_ul_ValueStackDepth(), c.Depth) << c.Name;
        EXPECT_FLOAT_EQ(Pop().Float(), c.Expect) << c.Name;
        if (c.Below)
        {
            EXPECT_EQ(Pop().Int(), *c.Below) << c.Name;
        }
    }
}

TEST_F(BuiltinMath, TheEpsilonIsTheScriptsToChange)
{
    // The setter and the test run in one script: 6121 stores 0.5, then 6120 finds 0.25 below it.
    // Under the default epsilon the answer would be 0, so the change must take effect at once.
    RunNodes({{Float(0.5f), Builtin(6121), Float(0.25f), Builtin(6120)}});
    EXPECT_EQ(Pop().Int(), 1);
    EXPECT_EQ(AI_gf_MathEpsilon, 0.5f);
    const MATH_tdst_Vector v = {0.5f, 0.5f, -0.5f};
    // The direct form reads the same global. Components of exactly 0.5 in size pass because the
    // vector test includes its limit.
    EXPECT_EQ(AI_MATHVecIsZero(&v), 1);
}

TEST_F(BuiltinMath, RandomNumbers)
{
    // The generator: seeded with 1, the first draw is 41.
    host::SRand(1);
    // The 41 serves as a witness further down: whoever draws first after SRand(1) gets it.
    EXPECT_EQ(host::Rand(), 41);
    // Equal bounds answer at once and draw nothing.
    host::SRand(1);
    EXPECT_EQ(Eval(6046, {Int(3), Int(3)}, AI_C_TypeIdx_Int).Int(), 3);
    EXPECT_EQ(AI_MATHRandomInt(3, 3), 3);
    EXPECT_EQ(Eval(6045, {Float(2.5f), Float(2.5f)}, AI_C_TypeIdx_Float).Float(), 2.5f);
    // Had one of the three calls above drawn a number, this would be the second of the sequence
    // and not 41.
    EXPECT_EQ(host::Rand(), 41);
    // (0, 2) never answers 2; both 0 and 1 come.
    int seen[3] = {};
    for (uint32_t i = 0; i < 2000; i++)
    {
        // The unsigned product wraps around, so neighbouring values of i give seeds that lie far
        // apart.
        const uint32_t seed = i * 2654435761u;
        host::SRand(seed);
        const int32_t r = Eval(6046, {Int(0), Int(2)}, AI_C_TypeIdx_Int).Int();
        // Seeding again lets the direct form draw the same number the interpreter just used;
        // without it the two answers could differ by chance.
        host::SRand(seed);
        EXPECT_EQ(AI_MATHRandomInt(0, 2), r);
        // An assert and not an expect, since r indexes seen on the next line and a value out of
        // range would write outside the array.
        ASSERT_TRUE(r == 0 || r == 1) << r;
        seen[r]++;
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    // A float from the first draw: 41 / 32767 of the way.
    host::SRand(1);
    // With bounds 0 and 32767 the fraction 41 / 32767 scales back to 41 itself. The integer
    // arguments also show that the float built-in converts them.
    EXPECT_FLOAT_EQ(Eval(6045, {Int(0), Int(32767)}, AI_C_TypeIdx_Float).Float(), 41.0f);
    host::SRand(1);
    // Bounds in descending order are not swapped: the draw moves from the first towards the
    // second, 10 - 410 / 32767, or about 9.987.
    EXPECT_FLOAT_EQ(AI_MATHRandomFloat(10.0f, 0.0f), 10.0f - 10.0f * 41.0f / 32767.0f);
    // Binomial: whole steps from min to max, about the mean on average; no
    // step at all answers min.
    host::SRand(7);
    double sum = 0.0;
    for (int i = 0; i < 400; i++)
    {
        const float b = Eval(6143, {Int(5), Int(1), Int(10), Int(0)}, AI_C_TypeIdx_Float).Float();
        // Steps of 1 counted from 0 can only land on whole numbers.
        ASSERT_EQ(b, std::floor(b));
        ASSERT_TRUE(b >= 0.0f && b <= 10.0f);
        sum += b;
    }
    // Ten steps with a mean of 5 have a standard deviation of about 1.58, so the average of 400
    // draws strays by about 0.08; 0.5 leaves wide room, and the fixed seed makes the run
    // repeatable.
    EXPECT_NEAR(sum / 400.0, 5.0, 0.5);
    // A step of 2 does not fit into the range 0 to 1, so no step is taken and the answer is the
    // minimum 0, not the mean 5.
    EXPECT_EQ(Eval(6143, {Int(5), Int(2), Int(1), Int(0)}, AI_C_TypeIdx_Float).Float(), 0.0f);
    // A step of 0 adds nothing, in a bounded number of draws.
    EXPECT_EQ(Eval(6143, {Int(5), Int(0), Int(10), Int(0)}, AI_C_TypeIdx_Float).Float(), 0.0f);
}

struct VectorCase
{
    const char* Name;
    uint32_t Id;
    Nodes Args;
    MATH_tdst_Vector Expect;
    std::optional<MATH_tdst_Vector> Direct;
    // Applied to each component on its own. Unlike the scalar rows, these default to a little
    // slack, as many go through a normalisation or a rotation.
    float Tolerance = 1e-6f;
};

// Adapts the direct forms that take two vectors and an output pointer, so a table row can call
// them in one expression. The vectors come by value, which lets rows pass braced literals that
// have no address of their own.
MATH_tdst_Vector Direct(MATH_tdst_Vector* (*f)(const MATH_tdst_Vector*, const MATH_tdst_Vector*, MATH_tdst_Vector*),
                        MATH_tdst_Vector a, MATH_tdst_Vector b)
{
    MATH_tdst_Vector out;
    // Returns a copy, because the pointer f hands back may point to the local out, which ends with
    // this call.
    return *f(&a, &b, &out);
}

TEST_F(BuiltinMath, VectorAnswers)
{
    // Scratch output shared by several rows. That works because each row copies the result into
    // its own Direct before the next row, evaluated later in the list, overwrites it.
    MATH_tdst_Vector out;
    // The plane passes through a with normal n, that is z = 5. The segment p0 to p1 crosses it at
    // (0, 0, 5); p0 to p2 stops at z = 4, so the segment form answers the zero vector while the
    // line form extends it and still finds z = 5.
    const MATH_tdst_Vector a = {0, 0, 5}, n = {0, 0, 1}, p0 = {0, 0, 0}, p1 = {0, 0, 10}, p2 = {0, 0, 4};
    const MATH_tdst_Vector zAxis2 = {0, 0, 2}, x = {1, 0, 0}, zero = {0, 0, 0};
    // Slerp blends length and direction separately: lengths 1 and 2 give 1.5 at 45 degrees.
    // Project multiplies the second vector by the dot product, 4 * (0, 2, 0), so its length counts
    // twice. ClampToCone turns (0, 2, 0) back to 45 degrees and keeps its length 2; with 4 as last
    // argument the result has unit length. The slanted projection goes -2 times (1, 0, 1) from (1,
    // 2, 3) to reach z = 1 at (-1, 2, 1). A direction parallel to the plane leaves the point as it
    // was in ProjectOnPlane.
    const VectorCase cases[] = {
        {"Cross", 6104, Join({Vec(1, 0, 0), Vec(0, 1, 0)}), {0, 0, 1}, Direct(AI_MATHVecCross, x, {0, 1, 0})},
        {"Normalize", 6101, Vec(0, 3, 4), {0, 0.6f, 0.8f},
         [&]
         {
             const MATH_tdst_Vector in = {0, 3, 4};
             return *AI_MATHVecNormalize(&in, &out);
         }()},
        {"Normalize zero", 6101, Vec(0, 0, 0), {0, 0, 0}, *AI_MATHVecNormalize(&zero, &out)},
        {"Lerp", 6123, Join({Vec(0, 0, 0), Vec(2, 4, 6), {Float(0.5f)}}), {1, 2, 3}, std::nullopt},
        {"Lerp end", 6123, Join({Vec(0, 0, 0), Vec(2, 4, 6), {Int(3)}}), {2, 4, 6}, std::nullopt},
        {"Slerp", 6128, Join({Vec(1, 0, 0), Vec(0, 2, 0), {Float(0.5f)}}), {1.5f * 0.70710678f, 1.5f * 0.70710678f, 0},
         std::nullopt, 1e-5f},
        {"RotateAxis", 6142, Join({Vec(1, 0, 0), Vec(0, 0, 2), {Float(Pi / 2)}}), {0, 1, 0}, std::nullopt},
        {"RotateAxis no axis", 6142, Join({Vec(1, 0, 0), Vec(0, 0, 0), {Float(Pi / 2)}}), {1, 0, 0}, std::nullopt},
        {"ClampToCone", 6144, Join({Vec(0, 2, 0), Vec(1, 0, 0), {Float(Pi / 4), Int(0)}}),
         {std::sqrt(2.0f), std::sqrt(2.0f), 0}, std::nullopt, 1e-5f},
        {"ClampToCone inside", 6144, Join({Vec(2, 0.1f, 0), Vec(1, 0, 0), {Float(Pi / 4), Int(4)}}),
         {2 / std::sqrt(4.01f), 0.1f / std::sqrt(4.01f), 0}, std::nullopt, 1e-5f},
        {"Project", 6159, Join({Vec(1, 2, 3), Vec(0, 2, 0)}), {0, 8, 0}, Direct(AI_MATHVecProject, {1, 2, 3}, {0, 2, 0})},
        {"ProjectOnLine", 6112, Join({Vec(3, 5, 0), Vec(0, 0, 0), Vec(2, 0, 0)}), {3, 0, 0}, std::nullopt},
        {"ClosestPointOnSegment", 6113, Join({Vec(5, 1, 0), Vec(0, 0, 0), Vec(2, 0, 0)}), {2, 0, 0}, std::nullopt},
        {"SegmentPlane crossing", 6154, Join({Vec(a), Vec(n), Vec(p0), Vec(p1)}), {0, 0, 5},
         *AI_MATHSegmentPlaneIntersect(&a, &n, &p0, &p1, &out)},
        {"SegmentPlane short", 6154, Join({Vec(a), Vec(n), Vec(p0), Vec(p2)}), {0, 0, 0},
         *AI_MATHSegmentPlaneIntersect(&a, &n, &p0, &p2, &out)},
        {"LinePlane", 6155, Join({Vec(a), Vec(n), Vec(p0), Vec(p2)}), {0, 0, 5},
         *AI_MATHLinePlaneIntersect(&a, &n, &p0, &p2, &out)},
        {"LinePlane parallel", 6155, Join({Vec(a), Vec(n), Vec(p0), Vec(1, 0, 0)}), {0, 0, 0}, std::nullopt},
        {"ProjectOnPlaneAlong", 6156, Join({Vec(1, 2, 3), Vec(0, 0, 1), Vec(0, 0, 1), Vec(0, 0, 1)}), {1, 2, 1},
         std::nullopt},
        {"ProjectOnPlaneAlong slanted", 6156, Join({Vec(1, 2, 3), Vec(0, 0, 1), Vec(0, 0, 1), Vec(1, 0, 1)}),
         {-1, 2, 1}, std::nullopt},
        {"ProjectOnPlane", 6157, Join({Vec(1, 2, 3), Vec(0, 0, 1), Vec(0, 0, 1)}), {1, 2, 0}, std::nullopt},
        {"ProjectOnPlane along", 6157, Join({Vec(1, 2, 3), Vec(0, 0, 1), Vec(1, 0, 1)}), {-2, 2, 0}, std::nullopt},
        {"ProjectOnPlane parallel", 6157, Join({Vec(1, 2, 3), Vec(0, 0, 1), Vec(1, 0, 0)}), {1, 2, 3}, std::nullopt},
        {"Intercept at rest", 6160, Join({Vec(0, 0, 0), Vec(10, 0, 0), {Float(2)}, Vec(0, 0, 0)}), {10, 0, 0},
         std::nullopt},
        {"Bezier2 start", 6165, Join({{Int(0)}, Vec(1, 2, 3), Vec(4, 4, 4), Vec(7, 0, 1)}), {1, 2, 3}, std::nullopt},
        {"Bezier2 end", 6165, Join({{Int(1)}, Vec(1, 2, 3), Vec(4, 4, 4), Vec(7, 0, 1)}), {7, 0, 1}, std::nullopt},
        {"Bezier2 middle", 6165, Join({{Float(0.5f)}, Vec(0, 0, 0), Vec(2, 2, 0), Vec(4, 0, 0)}), {2, 1, 0},
         std::nullopt},
        {"FrameToWorld", 6116, Join({Vec(0, 1, 0), Vec(0, 3, 0), Vec(0, 0, 1)}), {0, -3, 0}, std::nullopt},
        {"FrameToWorld x", 6116, Join({Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)}), {-1, 0, 0}, std::nullopt},
    };
    for (const VectorCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const MATH_tdst_Vector v = Eval(c.Id, c.Args, AI_C_TypeIdx_Vector).Vector();
        EXPECT_VEC_NEAR(v, c.Expect.x, c.Expect.y, c.Expect.z, c.Tolerance);
        if (c.Direct)
        {
            // Compares bytes, so the two forms must agree even in the sign of a zero, which the
            // tolerance above would let through.
            EXPECT_EQ(std::memcmp(&v, &*c.Direct, sizeof v), 0);
        }
    }
    // The direct rotation hands back its axis normalised.
    MATH_tdst_Vector axis = zAxis2;
    EXPECT_VEC_NEAR(*AI_MATHVecRotateAxis(&x, &axis, Pi / 2, &out), 0, 1, 0, 1e-6f);
    // The axis went in with length 2 and must come back as exactly (0, 0, 1); a caller that needs
    // its axis unchanged has to pass a copy.
    EXPECT_VEC_NEAR(axis, 0, 0, 1, 0);
}

TEST_F(BuiltinMath, AMovingTargetIsMetWhereThePursuerGetsInTime)
{
    const MATH_tdst_Vector velocity = {0, 1, 0};
    const Value v = Eval(6160, Join({Vec(0, 0, 0), Vec(10, 0, 0), {Float(2)}, Vec(velocity)}), AI_C_TypeIdx_Vector);
    const MATH_tdst_Vector m = v.Vector();
    // The target reaches m after |m - T| seconds at speed 1; the pursuer
    // needs |m| / 2.
    const float targetTime = std::hypot(m.x - 10.0f, m.y, m.z);
    // Rules out the target's starting point as an answer, which would ignore its motion.
    EXPECT_GT(targetTime, 0.0f);
    // The true meeting solves 100 + t * t = 4 * t * t, so t is about 5.77 and m about (10, 5.77,
    // 0), with |m| about 11.55.
    EXPECT_NEAR(std::hypot(m.x, m.y, m.z) / 2.0f, targetTime, 1e-4f);
}

MATH_tdst_Vector g_Vars[2];

TEST_F(BuiltinMath, VariablesAreWrittenInPlace)
{
    // The first has length 5, the second a z part that the XY form must drop, and the third no
    // direction at all.
    const MATH_tdst_Vector start[] = {{0, 3, 4}, {3, 0, 5}, {0, 0, 0}};
    auto setLocals = [&]
    {
        // Each vector takes 12 bytes, so slot i lies at the offsets 0, 12 and 24 that the LocalRef
        // nodes below name.
        for (int i = 0; i < 3; i++)
            std::memcpy(AI_pc_LocalStack() + 12 * i, &start[i], 12);
    };
    auto local = [](int i)
    {
        MATH_tdst_Vector v;
        std::memcpy(&v, AI_pc_LocalStack() + 12 * i, 12);
        return v;
    };
    setLocals();
    // Three writes in one script. Length 10 doubles (0, 3, 4) to (0, 6, 8), the XY form makes (3,
    // 0, 5) into (1, 0, 0), and a zero vector asked for length 3 stays zero instead of dividing by
    // its length.
    RunNodes({{LocalRef(0, AI_C_TypeIdx_Vector), Int(10), Builtin(6124), LocalRef(12, AI_C_TypeIdx_Vector),
               Builtin(6147), LocalRef(24, AI_C_TypeIdx_Vector), Int(3), Builtin(6124)}});
    EXPECT_VEC_NEAR(local(0), 0, 6, 8, 1e-5f);
    EXPECT_VEC_NEAR(local(1), 1, 0, 0, 0);
    EXPECT_VEC_NEAR(local(2), 0, 0, 0, 0);
    // The run above overwrote the locals, so the next one needs the starting values again.
    setLocals();
    RunNodes({{LocalRef(0, AI_C_TypeIdx_Vector), Builtin(6146), LocalRef(12, AI_C_TypeIdx_Vector), Float(0.5f),
               Builtin(6127), LocalRef(24, AI_C_TypeIdx_Vector), Builtin(6146)}});
    EXPECT_VEC_NEAR(local(0), 0, 0.6f, 0.8f, 1e-6f);
    EXPECT_VEC_NEAR(local(2), 0, 0, 0, 0);
    RunNodes({{LocalRef(0, AI_C_TypeIdx_Vector), Builtin(6125)}});
    EXPECT_VEC_NEAR(local(0), 0, 0, 0, 0);
    // The direct forms on variables of their own.
    g_Vars[0] = start[0];
    AI_MATHVecSetLength(&g_Vars[0], 10);
    EXPECT_VEC_NEAR(g_Vars[0], 0, 6, 8, 1e-5f);
    g_Vars[1] = start[1];
    AI_MATHVecNormalizeXY(&g_Vars[1]);
    EXPECT_VEC_NEAR(g_Vars[1], 1, 0, 0, 0);
    // Rounding to a step, halves to even.
    const MATH_tdst_Vector odd = {1.25f, -0.75f, 2.2f};
    std::memcpy(AI_pc_LocalStack(), &odd, 12);
    RunNodes({{LocalRef(0, AI_C_TypeIdx_Vector), Float(0.5f), Builtin(6127)}});
    // In steps of 0.5 the components are 2.5, -1.5 and 4.4; they round to 2, -2 and 4, hence 1, -1
    // and 2.
    EXPECT_VEC_NEAR(local(0), 1.0f, -1.0f, 2.0f, 0);
}

TEST_F(BuiltinMath, SegmentAgainstASphereWritesItsVariables)
{
    // hit, distance, start, end, centre, radius
    auto cast = [&](MATH_tdst_Vector s, MATH_tdst_Vector e, float r)
    {
        // Fills the hit point and the distance with values no case expects, so a result left over
        // from the previous cast cannot pass for a new one.
        const float stale[4] = {9, 9, 9, 99};
        std::memcpy(AI_pc_LocalStack(), stale, sizeof stale);
        return Eval(6151,
                    Join({{LocalRef(0, AI_C_TypeIdx_Vector)}, {LocalRef(12, AI_C_TypeIdx_Float)}, Vec(s), Vec(e),
                          Vec(Origin), {Float(r)}}),
                    AI_C_TypeIdx_Int)
            .Int();
    };
    auto hit = []
    {
        MATH_tdst_Vector v;
        std::memcpy(&v, AI_pc_LocalStack(), 12);
        return v;
    };
    auto distance = []
    {
        float d;
        std::memcpy(&d, AI_pc_LocalStack() + 12, 4);
        return d;
    };
    // The segment enters the unit sphere at x = -1, which is 4 away from its start at x = -5.
    EXPECT_EQ(cast({-5, 0, 0}, {5, 0, 0}, 1.0f), 1);
    EXPECT_VEC_NEAR(hit(), -1, 0, 0, 1e-6f);
    EXPECT_FLOAT_EQ(distance(), 4.0f);
    // Too short to reach it; from inside; past it.
    EXPECT_EQ(cast({-5, 0, 0}, {-4.5f, 0, 0}, 1.0f), 0);
    EXPECT_EQ(cast({0.5f, 0, 0}, {5, 0, 0}, 1.0f), 1);
    // A start inside the sphere counts as a hit and is marked by the distance -1, so callers must
    // check for it before using the distance as a length.
    EXPECT_EQ(distance(), -1.0f);
    EXPECT_EQ(cast({-5, 3, 0}, {5, 3, 0}, 1.0f), 0);
}

TEST_F(BuiltinMath, OrientationsBlendBetweenTheirFrames)
{
    const MATH_tdst_Vector sightA = {0, 1, 0}, sightB = {1, 0, 0}, up = {0, 0, 1};
    auto blend = [&](float t)
    {
        // The two references go first, then sight and up of each frame, then the blend factor. The
        // results arrive in the locals, sight in slot 0 and up in slot 1.
        RunNodes({{LocalRef(0, AI_C_TypeIdx_Vector), LocalRef(12, AI_C_TypeIdx_Vector)}, Vec(sightA), Vec(up),
                  Vec(sightB), Vec(up), {Float(t), Builtin(6115)}});
        // Nothing may remain on the stack, neither a result nor an argument left behind.
        EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
    };
    auto local = [](int i)
    {
        MATH_tdst_Vector v;
        std::memcpy(&v, AI_pc_LocalStack() + 12 * i, 12);
        return v;
    };
    blend(0.5f);
    EXPECT_VEC_NEAR(local(0), 0.70710678f, 0.70710678f, 0, 1e-5f);
    EXPECT_VEC_NEAR(local(1), 0, 0, 1, 1e-5f);
    // A factor above 1 is held at 1, so the blend stops at the second frame and does not turn past
    // it.
    blend(2.0f);
    EXPECT_VEC_NEAR(local(0), 1, 0, 0, 1e-5f);
}

TEST_F(BuiltinMath, TargetFramesTurnVectorsAndPoints)
{
    // A target turned a quarter turn about z and standing at (5, 0, 0).
    static MATH_tdst_Matrix matrix;
    static OBJ_tdst_GameObject object;
    // The matrix is static and keeps its contents, and only part of it is set below; the Z axis
    // and the scales must come from the identity.
    MTX_SetIdentity(&matrix);
    matrix.st_X = {0, 1, 0};
    matrix.st_Y = {-1, 0, 0};
    matrix.st_T = {5, 0, 0};
    // The flags tell the math code which parts of the matrix count; without the rotation flag the
    // axes set above would be ignored.
    matrix.ul_Type = MATH_Cul_Rotation | MATH_Cul_Translation;
    object = {};
    object.pst_Matrices = &matrix;
    // 6106 takes the object's x axis to the world's y, 6105 goes the other way, and 6166 turns a
    // point and then adds the position: (0, 1, 0) + (5, 0, 0) = (5, 1, 0). The first two are
    // directions and leave the position out.
    const struct
    {
        uint32_t Id;
        MATH_tdst_Vector In, Out;
    } cases[] = {{6106, {1, 0, 0}, {0, 1, 0}}, {6105, {0, 1, 0}, {1, 0, 0}}, {6166, {1, 0, 0}, {5, 1, 0}}};
    for (const auto& c : cases)
    {
        // Set again for each case because the call puts the target back to the current object, as
        // the check at the end of the loop confirms.
        AI_gpst_TargetGameObject = &object;
        SCOPED_TRACE(c.Id);
        const MATH_tdst_Vector v = Eval(c.Id, Vec(c.In), AI_C_TypeIdx_Vector).Vector();
        EXPECT_VEC_NEAR(v, c.Out.x, c.Out.y, c.Out.z, 1e-6f);
        EXPECT_EQ(AI_gpst_TargetGameObject, AI_gpst_CurrentGameObject);
    }
    MATH_tdst_Vector out;
    const MATH_tdst_Vector in = {1, 0, 0};
    EXPECT_VEC_NEAR(*AI_MATHPointLocalToWorld(&object, &in, &out), 5, 1, 0, 1e-6f);
}

TEST_F(BuiltinMath, AVectorToTheWorldTurnsAsTheMathLibraryTurnsADirection)
{
    // Skewed axes show any other order of the sums; without rotation or
    // scale flags the axes count as the identity, whatever they hold.
    static MATH_tdst_Matrix matrix;
    static OBJ_tdst_GameObject object;
    object = {};
    object.pst_Matrices = &matrix;
    const MATH_tdst_Vector v = {0.7f, -1.9f, 2.3f};
    // The first two types let the axes take part, the last two do not.
    for (const uint32_t type : {MATH_Cul_Rotation | MATH_Cul_Translation, MATH_Cul_Scale, MATH_Cul_Translation, 0u})
    {
        SCOPED_TRACE(type);
        MTX_SetIdentity(&matrix);
        matrix.st_X = {0.3f, 1.7f, -0.2f};
        matrix.st_Y = {-1.1f, 0.4f, 0.9f};
        matrix.st_Z = {0.25f, -0.6f, 1.3f};
        matrix.f_ScaleX = 2.0f;
        matrix.st_T = {5, 6, 7};
        matrix.ul_Type = type;
        MATH_tdst_Vector expected;
        MATH_TransformDirection(&expected, &matrix, &v);
        // In place, as scripts call it.
        MATH_tdst_Vector out = v;
        // Input and output are the same vector, so the form must read all three components before
        // it stores one.
        EXPECT_EQ(AI_MATHVecLocalToWorld(&object, &out, &out), &out);
        // A byte comparison catches sums that are added in another order, since they may differ in
        // the last bit only.
        EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0);
    }
    MATH_tdst_Vector out;
    // Without an object the vector passes through unchanged, exactly.
    EXPECT_VEC_NEAR(*AI_MATHVecLocalToWorld(nullptr, &v, &out), v.x, v.y, v.z, 0.0f);
}
} // namespace
