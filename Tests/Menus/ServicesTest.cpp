/*
 * Checks the interpolation curves, the stack that adds up nested drawing offsets, and the texture
 * coordinates of a material. The curves need the interpolator, which the fixture creates before
 * each test and destroys after it. The display stack is shared by the whole process, so the test
 * that fills it also empties it. Death tests pin the assertions at the limits; they run in a child
 * process and leave the state of the parent as it was.
 */
#include "MenuTestSupport.h"

#include "MNU_DisplayStack.h"
#include "MNU_Interpolator.h"

#include <cmath>

using namespace mnutest;

namespace
{
struct Interpolation : ::testing::Test
{
    Interpolation() { MNU_CInterpolator::Create(); }
    ~Interpolation() override { MNU_CInterpolator::Destroy(); }
    // Interpolates from a to b over a span of 1, so p is directly the elapsed fraction.
    static float At(int kind, float p, float a = 10.0f, float b = 20.0f)
    {
        MNU_SInterpolationFrame frame{1.0f, p, kind, nullptr, nullptr};
        return MNU_CInterpolator::Interpolate(a, b, frame);
    }
};

TEST_F(Interpolation, EachCurveFromItsTable)
{
    struct Row
    {
        int kind;
        float p;
        float expected;
    };
    // The curves are read from tables of 300 steps, so p = 0.5 is step 150 and x = 0.5. The square
    // gives 10 + 10 x 0.25 = 12.5. The decelerating circle reads the mirrored step 149 and gives
    // about 11.359; a formula at exactly 0.5 would give 11.340 and miss the tolerance.
    const double x = 150.0 / 300.0;
    const Row rows[] = {
        {E_LINEAR, 0.5f, 15.0f},
        {E_SQUARE, 0.5f, 12.5f},
        {E_ROOT, 0.5f, static_cast<float>(10.0 + 10.0 * std::sqrt(x))},
        {E_SIN, 0.5f, static_cast<float>(10.0 + 10.0 * std::sin(x * 1.570796326794895))},
        {E_CIRCLE, 0.5f, static_cast<float>(10.0 + 10.0 * std::sqrt(1.0 - (x - 1.0) * (x - 1.0)))},
        // 1 - Circle(299 - 150 = 149)
        {E_CIRCLE_DECEL, 0.5f,
         static_cast<float>(10.0 + 10.0 * (1.0 - std::sqrt(1.0 - (149.0 / 300 - 1.0) * (149.0 / 300 - 1.0))))},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(At(row.kind, row.p), row.expected, 1e-4) << row.kind;

    for (int kind = E_LINEAR; kind <= E_CIRCLE; ++kind)
        EXPECT_FLOAT_EQ(At(kind, 0.0f), 10.0f) << kind;
    // At p = 0 the mirrored step is 299, one short of the end, so this curve starts about
    // 0.0000056 above the first value instead of on it. That is why the loop above stops at
    // E_CIRCLE.
    const double first = 1.0 - std::sqrt(1.0 - (1.0 / 300) * (1.0 / 300));
    EXPECT_NEAR(At(E_CIRCLE_DECEL, 0.0f, 0.0f, 1.0f), first, 1e-7);
    EXPECT_GT(At(E_CIRCLE_DECEL, 0.0f, 0.0f, 1.0f), 0.0f);
    // Elapsed equal to the span lands on the next value.
    EXPECT_FLOAT_EQ(At(E_SQUARE, 1.0f), 20.0f);
    EXPECT_DEATH(At(E_NONE, 0.5f), "eTable != E_NONE");
}

TEST(DisplayStack, NestedOffsetsAddUpToTenLevels)
{
    MNU_CState source;
    source.SetPosition(1, 2);
    source.SetRotation(30.0f);
    for (int i = 0; i < MNU_CDisplayStack::MAX_STACK; ++i)
    {
        MNU_CState placed;
        // Apply adds the top of the stack to the source. Since each level pushes the sum, the top
        // already holds all the levels below: at i = 2 the position is 3,6.
        MNU_CDisplayStack::Apply(placed, source);
        EXPECT_EQ(placed.m_wX, 1 * (i + 1));
        EXPECT_EQ(placed.m_wY, 2 * (i + 1));
        MNU_CDisplayStack::Push(placed);
    }
    EXPECT_EQ(MNU_CDisplayStack::GetCount(), 10);
    EXPECT_DEATH(MNU_CDisplayStack::Push(source), "m_nStates < MAX_STACK");
    while (MNU_CDisplayStack::GetCount() > 0)
        MNU_CDisplayStack::Drop();
    EXPECT_DEATH(MNU_CDisplayStack::Drop(), "m_nStates > 0");
}

TEST(Material, TextureCoordinatesOfTheSubRectangle)
{
    TestMaterial material;
    material.m_iWidth = 256;
    material.m_iHeight = 128;
    material.m_wU0 = 64;
    material.m_wU1 = 128;
    material.m_wV0 = 32;
    material.m_wV1 = 96;
    float u, v, du, dv;
    // The offsets and sizes are fractions of the texture: u = 64/256, v = 32/128, du = (128 -
    // 64)/256 and dv = (96 - 32)/128.
    material.GetTexCoords(u, v, du, dv);
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.25f);
    EXPECT_FLOAT_EQ(du, 0.25f);
    EXPECT_FLOAT_EQ(dv, 0.5f);

    // An empty rectangle stays empty; it does not stand for the whole texture.
    material.m_wU0 = material.m_wU1 = material.m_wV0 = material.m_wV1 = 0;
    material.GetTexCoords(u, v, du, dv);
    EXPECT_EQ(du, 0.0f);
    EXPECT_EQ(dv, 0.0f);
    // No texture: no division by its size.
    material.m_iWidth = 0;
    material.m_wU1 = 10;
    material.GetTexCoords(u, v, du, dv);
    EXPECT_EQ(du, 0.0f);
    EXPECT_DEATH(material.SetName(""), "szName && szName\\[0\\] != '\\\\0'");
}
} // namespace
