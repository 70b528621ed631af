// Matrices: every operation must agree with the plain computation whatever shortcut its
// flags allow, and keep the flags as the engine expects them.
#include <cstring>

#include "MathTestUtil.h"
#include "Math/MATHmatrix.h"

namespace
{
using MatrixTest = MathTest;

MATH_tdst_Matrix Identity()
{
    MATH_tdst_Matrix m{};
    // MTX_SetIdentity keeps bit 0x02 of the old flags, as the last test shows, so the word must
    // hold a known value before the call.
    m.ul_Type = 0;
    MTX_SetIdentity(&m);
    return m;
}

MATH_tdst_Matrix Translation(float x, float y, float z)
{
    MATH_tdst_Matrix m = Identity();
    m.st_T = {x, y, z};
    // The flag has to go with st_T: the flags, not the values, tell the matrix functions which
    // parts to use.
    m.ul_Type = MATH_Cul_Translation;
    return m;
}

double AxisDot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    // Widening one factor of each product makes the whole sum run in double, so the check adds
    // next to no rounding of its own.
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

// Unit axes, pairwise orthogonal and right-handed.
void ExpectOrthonormal(const MATH_tdst_Matrix& m, double tol)
{
    EXPECT_NEAR(AxisDot(m.st_X, m.st_X), 1.0, tol);
    EXPECT_NEAR(AxisDot(m.st_Y, m.st_Y), 1.0, tol);
    EXPECT_NEAR(AxisDot(m.st_Z, m.st_Z), 1.0, tol);
    EXPECT_NEAR(AxisDot(m.st_X, m.st_Y), 0.0, tol);
    EXPECT_NEAR(AxisDot(m.st_Y, m.st_Z), 0.0, tol);
    EXPECT_NEAR(AxisDot(m.st_Z, m.st_X), 0.0, tol);
    const MATH_tdst_Vector &X = m.st_X, &Y = m.st_Y;
    // Lengths and dot products alone would also accept a mirrored basis. Only the cross product
    // tells a right-handed set from a left-handed one.
    ExpectVecNear(m.st_Z, X.y * Y.z - X.z * Y.y, X.z * Y.x - X.x * Y.z, X.x * Y.y - X.y * Y.x, tol, "Z = X x Y");
}
} // namespace

TEST_F(MatrixTest, MulMatrixAgreesWithFullProductForEveryFlagCombination)
{
    std::mt19937 rng(7);
    // Eight flag sets on each side with 16 random pairs make 1024 products. The fixed seed repeats
    // the same matrices on every run.
    for (int fa = 0; fa < 8; fa++)
        for (int fb = 0; fb < 8; fb++)
            for (int n = 0; n < 16; n++)
            {
                SCOPED_TRACE(::testing::Message() << "flags " << FlagCombo(fa) << " x " << FlagCombo(fb));
                const MATH_tdst_Matrix A = RandomMatrix(rng, FlagCombo(fa));
                const MATH_tdst_Matrix B = RandomMatrix(rng, FlagCombo(fb));
                MATH_tdst_Matrix out;
                // A recognisable fill makes any field the product forgets to write show up in the
                // checks below.
                std::memset(&out, 0xCD, sizeof out);
                MATH_MulMatrix(&out, &A, &B);

                ExpectRefNear(ToRef(out), RefMul(ToRef(A), ToRef(B)), 2e-3, "product");
                const uint32_t both = A.ul_Type | B.ul_Type;
                // For these random operands the product's flags are the union of both. Parts that
                // cancel are the exception, covered in the next test.
                EXPECT_EQ(out.ul_Type & MATH_Cul_Rotation, both & MATH_Cul_Rotation);
                EXPECT_EQ(out.ul_Type & MATH_Cul_Translation, both & MATH_Cul_Translation);
                EXPECT_EQ(out.ul_Type & MATH_Cul_Scale, both & MATH_Cul_Scale);
                EXPECT_EQ(out.f_W, 1.0f);
                if (out.ul_Type & MATH_Cul_Scale)
                {
                    // A scaled product must be split again: the axes return to unit length and
                    // their lengths move to the scale slots.
                    EXPECT_NEAR(AxisDot(out.st_X, out.st_X), 1.0, 4e-4);
                    EXPECT_NEAR(AxisDot(out.st_Y, out.st_Y), 1.0, 4e-4);
                    EXPECT_NEAR(AxisDot(out.st_Z, out.st_Z), 1.0, 4e-4);
                }
                else
                    EXPECT_EQ(out.f_ScaleX, 0.0f);
            }
}

TEST_F(MatrixTest, MulMatrixFlagCases)
{
    MATH_tdst_Matrix out;
    const MATH_tdst_Matrix t1 = Translation(1, 2, 3), t2 = Translation(4, 5, 6), tNeg = Translation(-1, -2, -3);

    MATH_MulMatrix(&out, &t1, &t2);
    EXPECT_EQ(out.ul_Type, MATH_Cul_Translation);
    ExpectVecNear(out.st_T, 5, 7, 9, 0);

    // The sum of the translations is zero, so the translation flag must go although both operands
    // carry it.
    MATH_MulMatrix(&out, &t1, &tNeg);
    EXPECT_EQ(out.ul_Type, 0u);

    MATH_tdst_Matrix rot = Identity();
    MATH_MakeRotationZ(&rot, 0.5f, true);
    MATH_MulMatrix(&out, &rot, &t1);
    EXPECT_EQ(out.ul_Type, MATH_Cul_Rotation | MATH_Cul_Translation);

    // A scale of 2 and the identity: unit axes, the scale in the slots.
    MATH_tdst_Matrix s = Identity(), id = Identity();
    MATH_SetUniformScale(&s, 2.0f);
    MATH_MulMatrix(&out, &s, &id);
    EXPECT_EQ(out.ul_Type, MATH_Cul_Scale);
    ExpectVecNear(out.st_X, 1, 0, 0, 1e-6);
    ExpectVecNear(out.st_Y, 0, 1, 0, 1e-6);
    ExpectVecNear(out.st_Z, 0, 0, 1, 1e-6);
    EXPECT_FLOAT_EQ(out.f_ScaleX, 2.0f);
    EXPECT_FLOAT_EQ(out.f_ScaleY, 2.0f);
    EXPECT_FLOAT_EQ(out.f_ScaleZ, 2.0f);

    // A product whose scales cancel carries no scale.
    MATH_tdst_Matrix half = Identity();
    MATH_SetUniformScale(&half, 0.5f);
    // 2 * 0.5 = 1 on each axis, so both the flag and the slots must be cleared, not left holding
    // 1.
    MATH_MulMatrix(&out, &s, &half);
    EXPECT_EQ(out.ul_Type & MATH_Cul_Scale, 0u);
    EXPECT_EQ(out.f_ScaleX, 0.0f);

    // A scale that flattens an axis leaves it zero, never NaN.
    MATH_tdst_Matrix flat = Identity();
    const MATH_tdst_Vector flatScale = {1.0f, 1.0f, 0.0f};
    MATH_SetScale(&flat, &flatScale);
    // The Z row of the product has length 0, so normalising it by division would give 0/0. The
    // tolerance of 0 below demands an exact zero.
    MATH_MulMatrix(&out, &flat, &rot);
    EXPECT_EQ(out.ul_Type & MATH_Cul_Scale, MATH_Cul_Scale);
    ExpectVecNear(out.st_Z, 0, 0, 0, 0);
    EXPECT_EQ(out.f_ScaleZ, 0.0f);
}

TEST_F(MatrixTest, Mul3x3AgreesWithFullProduct)
{
    std::mt19937 rng(11);
    for (int fa = 0; fa < 8; fa++)
        for (int fb = 0; fb < 8; fb++)
        {
            const MATH_tdst_Matrix A = RandomMatrix(rng, FlagCombo(fa)), B = RandomMatrix(rng, FlagCombo(fb));
            MATH_tdst_Matrix out = Identity();
            // Some operand pairs are expected to end with an empty flag word, so it has to start
            // from 0.
            out.ul_Type = 0;
            MATH_Mul3x3(&out, &A, &B, true);
            const MATH_tdst_Vector a[3] = {A.st_X, A.st_Y, A.st_Z}, b[3] = {B.st_X, B.st_Y, B.st_Z},
                                   o[3] = {out.st_X, out.st_Y, out.st_Z};
            for (int i = 0; i < 3; i++)
            {
                // Row i of A times the rows of B, on the raw axes. The scale slots take no part,
                // even when an operand has the scale flag.
                const double x = a[i].x * b[0].x + a[i].y * b[1].x + a[i].z * b[2].x;
                const double y = a[i].x * b[0].y + a[i].y * b[1].y + a[i].z * b[2].y;
                const double z = a[i].x * b[0].z + a[i].y * b[1].z + a[i].z * b[2].z;
                ExpectVecNear(o[i], x, y, z, 1e-5);
            }
            const bool bothFull = MATH_b_HasRotScale(&A) && MATH_b_HasRotScale(&B);
            // Both operands must pass MATH_b_HasRotScale for the rotation flag to appear. If one
            // fails, the word is expected to be 0 even when the other is a rotation. Scale and
            // translation are never reported here.
            EXPECT_EQ(out.ul_Type, bothFull ? (A.ul_Type | B.ul_Type) & MATH_Cul_Rotation : 0u);
        }
}

TEST_F(MatrixTest, InvertMatrixUndoesRigidAndUniformlyScaledMatrices)
{
    std::mt19937 rng(3);
    for (int f = 0; f < 8; f++)
        for (int n = 0; n < 16; n++)
        {
            // Only uniform scales are asked for. The slots scale the rows of the axes, but the
            // inverse of a scaled rotation scales the columns of the transposed axes; the two
            // agree only when all three factors are equal.
            const MATH_tdst_Matrix m = RandomMatrix(rng, FlagCombo(f), true);
            MATH_tdst_Matrix inv;
            std::memset(&inv, 0xCD, sizeof inv);
            MATH_InvertMatrix(&inv, &m);
            EXPECT_EQ(inv.ul_Type, m.ul_Type);
            RefMat id{};
            id.L[0][0] = id.L[1][1] = id.L[2][2] = 1.0;
            // The inverse is judged by the double-precision reference product, so an error in
            // MATH_MulMatrix cannot hide one here. The zeroed id also demands that the translation
            // cancels.
            ExpectRefNear(RefMul(ToRef(m), ToRef(inv)), id, 1e-4, "m * inverse");

            MATH_tdst_Matrix prod;
            MATH_MulMatrix(&prod, &m, &inv);
            ExpectVecNear(prod.st_T, 0, 0, 0, 1e-4);
        }
}

TEST_F(MatrixTest, Invert3x3AndTranspose)
{
    std::mt19937 rng(5);
    MATH_tdst_Matrix m = RandomMatrix(rng, MATH_Cul_Rotation | MATH_Cul_Scale | MATH_Cul_Translation);
    // A general (not orthogonal) 3x3 part.
    m.st_X = {2.0f, 1.0f, 0.5f};
    m.st_Y = {-1.0f, 3.0f, 0.25f};
    m.st_Z = {0.5f, -0.5f, 4.0f};
    // Starting from a copy of m lets the next checks show that the inversion leaves the
    // translation and scale slots alone.
    MATH_tdst_Matrix inv = m;
    MATH_Invert3x3(&inv, &m);
    EXPECT_EQ(std::memcmp(&inv.st_T, &m.st_T, sizeof m.st_T), 0);
    EXPECT_EQ(inv.f_ScaleX, m.f_ScaleX);
    MATH_tdst_Matrix raw = m, rawInv = inv;
    // The inversion works on the raw axes only, so both copies are marked as plain rotations to
    // keep the scale slots out of the reference product.
    raw.ul_Type = rawInv.ul_Type = MATH_Cul_Rotation;
    RefMat id{};
    id.L[0][0] = id.L[1][1] = id.L[2][2] = 1.0;
    RefMat prod = RefMul(ToRef(raw), ToRef(rawInv));
    // inv still holds m's own translation, not an inverted one, so the product's translation means
    // nothing and is dropped.
    prod.T[0] = prod.T[1] = prod.T[2] = 0;
    ExpectRefNear(prod, id, 1e-5, "3x3 times its inverse");

    MATH_tdst_Matrix t = m;
    MATH_Transpose3x3InPlace(&t);
    // The new X axis is the old x column: 2 from X, -1 from Y and 0.5 from Z.
    ExpectVecNear(t.st_X, 2.0, -1.0, 0.5, 0);
    ExpectVecNear(t.st_Y, 1.0, 3.0, -0.5, 0);
    ExpectVecNear(t.st_Z, 0.5, 0.25, 4.0, 0);
}

TEST_F(MatrixTest, TransformsAgreeWithFullComputation)
{
    std::mt19937 rng(13);
    for (int f = 0; f < 8; f++)
        for (int n = 0; n < 16; n++)
        {
            SCOPED_TRACE(::testing::Message() << "flags " << FlagCombo(f));
            const MATH_tdst_Matrix m = RandomMatrix(rng, FlagCombo(f));
            const MATH_tdst_Vector v = RandomVector(rng);
            const RefMat r = ToRef(m);
            const MATH_tdst_Vector ax[3] = {m.st_X, m.st_Y, m.st_Z};
            const double vv[3] = {v.x, v.y, v.z};
            double withScale[3] = {}, noScale[3] = {};
            for (int j = 0; j < 3; j++)
                for (int k = 0; k < 3; k++)
                {
                    // Vectors are rows: each component of v weights one whole axis, and the
                    // weighted axes are summed. r.L includes the scale, while the next line uses
                    // the bare axes.
                    withScale[j] += vv[k] * r.L[k][j];
                    // Indexing from &x relies on x, y and z lying next to each other in the
                    // vector.
                    noScale[j] += vv[k] * (&ax[k].x)[j];
                }

            MATH_tdst_Vector out;
            MATH_TransformVector(&out, &m, &v);
            ExpectVecNear(out, withScale[0], withScale[1], withScale[2], 1e-4, "vector");
            MATH_TransformPoint(&out, &m, &v);
            ExpectVecNear(out, withScale[0] + r.T[0], withScale[1] + r.T[1], withScale[2] + r.T[2], 1e-4, "point");
            MATH_TransformVectorNoScale(&out, &m, &v);
            ExpectVecNear(out, noScale[0], noScale[1], noScale[2], 1e-4, "vector without scale");
            MATH_TransformDirection(&out, &m, &v);
            ExpectVecNear(out, noScale[0], noScale[1], noScale[2], 1e-4, "direction");
            MATH_TransformPointNoScale(&out, &m, &v);
            ExpectVecNear(out, noScale[0] + r.T[0], noScale[1] + r.T[1], noScale[2] + r.T[2], 1e-4, "point no scale");

            // In place gives the same.
            MATH_tdst_Vector inPlace = v;
            // Each result component needs all three inputs, so the function must not overwrite its
            // source before it has read it.
            MATH_TransformPoint(&inPlace, &m, &inPlace);
            ExpectVecNear(inPlace, withScale[0] + r.T[0], withScale[1] + r.T[1], withScale[2] + r.T[2], 1e-4);

            // Inverse transforms: the components along the axes; for a point, with 1/s first.
            MATH_InverseTransformVector(&out, &m, &v);
            // Dot products with the axes apply the transposed rotation. Scale is left out, so for
            // a scaled matrix this does not undo MATH_TransformVector.
            ExpectVecNear(out, AxisDot(v, m.st_X), AxisDot(v, m.st_Y), AxisDot(v, m.st_Z), 1e-4, "inverse vector");
            const bool scaled = m.ul_Type & MATH_Cul_Scale;
            // The translation comes off first, then each world component is divided by its slot,
            // and only then is the result projected on the axes. The flag must be tested before
            // dividing, because an unscaled matrix may hold 0 in its slots.
            const MATH_tdst_Vector d = {(v.x - m.st_T.x) / (scaled ? m.f_ScaleX : 1.0f),
                                        (v.y - m.st_T.y) / (scaled ? m.f_ScaleY : 1.0f),
                                        (v.z - m.st_T.z) / (scaled ? m.f_ScaleZ : 1.0f)};
            MATH_InverseTransformPoint(&out, &m, &v);
            ExpectVecNear(out, AxisDot(d, m.st_X), AxisDot(d, m.st_Y), AxisDot(d, m.st_Z), 1e-4, "inverse point");
        }
}

TEST_F(MatrixTest, InverseTransformPointUndoesTransformPointWithUniformScale)
{
    std::mt19937 rng(17);
    for (int f = 0; f < 8; f++)
    {
        // The round trip needs a uniform scale, as the inverse divides before it rotates back.
        // Take X = (0, 1, 0), Y = (-1, 0, 0), scale (2, 1, 1) and no translation: (1, 0, 0) maps
        // to (0, 2, 0), stays (0, 2, 0) after the division, and comes back with x = 2 instead of
        // 1.
        const MATH_tdst_Matrix m = RandomMatrix(rng, FlagCombo(f), true);
        const MATH_tdst_Vector p = RandomVector(rng);
        MATH_tdst_Vector q, back;
        MATH_TransformPoint(&q, &m, &p);
        MATH_InverseTransformPoint(&back, &m, &q);
        ExpectVecNear(back, p.x, p.y, p.z, 1e-4);
    }
}

TEST_F(MatrixTest, TransformsReadNothingOfThe3x3WithoutRotationOrScale)
{
    // Flags say "translation only": whatever the 3x3 holds is not read.
    MATH_tdst_Matrix m;
    // Each float becomes about 3.4e38, so a single read of an axis or scale slot would ruin the
    // small results expected below.
    std::memset(&m, 0x7F, sizeof m);
    m.st_T = {1.0f, -2.0f, 0.5f};
    m.ul_Type = MATH_Cul_Translation;
    const MATH_tdst_Vector p = {3.0f, 4.0f, 5.0f};
    MATH_tdst_Vector out;
    MATH_TransformPoint(&out, &m, &p);
    ExpectVecNear(out, 4.0, 2.0, 5.5, 0);
    MATH_TransformVector(&out, &m, &p);
    ExpectVecNear(out, 3.0, 4.0, 5.0, 0);
    // Only the translation is taken off: (3 - 1, 4 + 2, 5 - 0.5).
    MATH_InverseTransformPoint(&out, &m, &p);
    ExpectVecNear(out, 2.0, 6.0, 4.5, 0);

    MATH_tdst_Matrix inv;
    MATH_InvertMatrix(&inv, &m);
    // The inverse has to write the identity axes itself, since copying or transposing those of m
    // would pass the fill on.
    ExpectVecNear(inv.st_X, 1, 0, 0, 0);
    ExpectVecNear(inv.st_T, -1.0, 2.0, -0.5, 0);
}

TEST_F(MatrixTest, ScaleSlots)
{
    struct Case
    {
        MATH_tdst_Vector s;
        bool scaled;
    };
    // The tolerance is 1e-4. A scale is dropped when all three factors are that close to 1, or all
    // that close to 0; 1.0002 on one axis is enough to keep it. A single zero factor is a real
    // flattening and stays.
    const Case cases[] = {
        {{1.00005f, 1.0f, 0.99995f}, false}, {{1.0f, 1.0f, 1.0002f}, true}, {{0.00005f, 0.0f, -0.0001f}, false},
        {{2.0f, 2.0f, 2.0f}, true},          {{1.0f, 1.0f, 0.0f}, true},
    };
    for (const Case& c : cases)
    {
        MATH_tdst_Matrix m = Identity();
        // A stale value in the slot shows that MATH_SetScale clears it when it drops the scale.
        m.f_ScaleX = 9.0f;
        MATH_SetScale(&m, &c.s);
        EXPECT_EQ((m.ul_Type & MATH_Cul_Scale) != 0, c.scaled) << c.s.x << " " << c.s.y << " " << c.s.z;
        MATH_tdst_Vector got;
        MATH_GetScale(&got, &m);
        if (c.scaled)
            ExpectVecNear(got, c.s.x, c.s.y, c.s.z, 0);
        else
        {
            EXPECT_EQ(m.f_ScaleX, 0.0f);
            // Without the flag the getter answers 1, not the 0 stored in the slots.
            ExpectVecNear(got, 1, 1, 1, 0);
        }
    }

    MATH_tdst_Matrix m = Identity();
    MATH_SetUniformScale(&m, 1.00009f);
    EXPECT_EQ(m.ul_Type & MATH_Cul_Scale, 0u);
    EXPECT_EQ(MATH_GetMaxScale(&m), 1.0f);
    const MATH_tdst_Vector s = {0.5f, 3.0f, 2.0f};
    MATH_SetScale(&m, &s);
    EXPECT_EQ(MATH_GetMaxScale(&m), 3.0f);

    // Passing false keeps the scale (0.5, 3, 2) set above, so the matrix has all three parts
    // before baking.
    MATH_MakeRotationZ(&m, 0.3f, false);
    m.st_T = {1, 2, 3};
    m.ul_Type |= MATH_Cul_Translation;
    MATH_tdst_Matrix baked;
    // Baking multiplies each axis by its slot and drops the scale flag. The transform stays the
    // same, but the axes are no longer unit length, and MATH_GetAxisLengths reads the factors back
    // from them.
    MATH_BakeScale(&baked, &m);
    EXPECT_EQ(baked.ul_Type, MATH_Cul_Rotation | MATH_Cul_Translation);
    ExpectRefNear(ToRef(baked), ToRef(m), 1e-6, "baked");

    MATH_tdst_Vector lengths;
    MATH_GetAxisLengths(&lengths, &baked);
    ExpectVecNear(lengths, 0.5, 3.0, 2.0, 1e-6);
    const MATH_tdst_Vector raw = {1.23456f, -0.00004f, 2.00005f};
    // Rounds to four decimals. The last value fits halves going to even: 2.00005 * 10000 is
    // 20000.5 as a float, which becomes 20000.
    MATH_RoundVector(&lengths, &raw);
    ExpectVecNear(lengths, 1.2346, 0.0, 2.0, 1e-6);
}

TEST_F(MatrixTest, RotationsAboutGlobalAndLocalAxes)
{
    // Global = the rotation applied after the matrix; local = before it.
    void (*make[3])(MATH_tdst_Matrix*, float, bool) = {MATH_MakeRotationX, MATH_MakeRotationY, MATH_MakeRotationZ};
    void (*global[3])(MATH_tdst_Matrix*, float) = {MATH_RotateGlobalX, MATH_RotateGlobalY, MATH_RotateGlobalZ};
    void (*local[3])(MATH_tdst_Matrix*, float) = {MATH_RotateLocalX, MATH_RotateLocalY, MATH_RotateLocalZ};
    std::mt19937 rng(23);
    for (int axis = 0; axis < 3; axis++)
    {
        SCOPED_TRACE(axis);
        const MATH_tdst_Matrix m = RandomMatrix(rng, MATH_Cul_Rotation);
        MATH_tdst_Matrix r = Identity();
        make[axis](&r, 0.7f, true);
        EXPECT_EQ(r.ul_Type, MATH_Cul_Rotation);
        ExpectOrthonormal(r, 1e-6);

        MATH_tdst_Matrix g = m, l = m, expect;
        global[axis](&g, 0.7f);
        // With row vectors the left factor acts first: m * r turns the result about the world
        // axis, and r * m below turns about the matrix's own axis.
        MATH_MulMatrix(&expect, &m, &r);
        ExpectRefNear(ToRef(g), ToRef(expect), 1e-5, "global");
        local[axis](&l, 0.7f);
        MATH_MulMatrix(&expect, &r, &m);
        ExpectRefNear(ToRef(l), ToRef(expect), 1e-5, "local");
    }

    // Reset clears translation and scale; without it they stay.
    MATH_tdst_Matrix m = RandomMatrix(rng, MATH_Cul_Translation | MATH_Cul_Scale);
    // Adds the rotation flag to the existing ones, although the matrix had no rotation before.
    MATH_MakeRotationY(&m, 1.0f, false);
    EXPECT_EQ(m.ul_Type, MATH_Cul_Translation | MATH_Cul_Scale | MATH_Cul_Rotation);
    MATH_MakeRotationY(&m, 1.0f, true);
    EXPECT_EQ(m.ul_Type, MATH_Cul_Rotation);
    ExpectVecNear(m.st_T, 0, 0, 0, 0);
    EXPECT_EQ(m.f_ScaleY, 0.0f);
}

TEST_F(MatrixTest, SightAndUpGiveOrthonormalMatrices)
{
    struct Case
    {
        MATH_tdst_Vector sight, up;
    };
    // In four of the seven cases sight and up are parallel or opposite, so their cross product is
    // zero and another side axis has to be found. Others use vectors that are not unit length.
    const Case cases[] = {
        {{0, -1, 0}, {0, 0, 1}}, {{3, 4, 0}, {0, 0, 2}}, {{0, 0, 1}, {0, 0, 1}},
        {{0, 0, -3}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 0}}, {{0.3f, -0.2f, 0.9f}, {0.1f, 0.2f, 1}},
        {{-1, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.sight.x << "," << c.sight.y << "," << c.sight.z << " up " << c.up.x
                                          << "," << c.up.y << "," << c.up.z);
        // Starting with a translation makes the effect of the last argument visible: true below
        // must drop it, false must keep it.
        MATH_tdst_Matrix m = Translation(1, 2, 3);
        MATH_MakeFromSightUp(&m, &c.sight, &c.up, true);
        ExpectOrthonormal(m, 1e-5);
        const double ls = std::sqrt(AxisDot(c.sight, c.sight));
        // The matrix looks along -Y, so Y is the reversed unit sight: (3, 4, 0) gives (-0.6, -0.8,
        // 0). Sight is kept exactly and up gives way.
        ExpectVecNear(m.st_Y, -c.sight.x / ls, -c.sight.y / ls, -c.sight.z / ls, 1e-6, "sight kept");
        EXPECT_EQ(m.ul_Type, MATH_Cul_Rotation);

        MATH_tdst_Matrix u = Translation(1, 2, 3);
        // The arguments still come as sight, then up, but here up is kept exactly as Z and sight
        // is adjusted.
        MATH_MakeFromUpSight(&u, &c.sight, &c.up, false);
        ExpectOrthonormal(u, 1e-5);
        const double lu = std::sqrt(AxisDot(c.up, c.up));
        ExpectVecNear(u.st_Z, c.up.x / lu, c.up.y / lu, c.up.z / lu, 1e-6, "up kept");
        EXPECT_EQ(u.ul_Type, MATH_Cul_Rotation | MATH_Cul_Translation);
    }

    // Looking along -Y with Z up is the identity.
    MATH_tdst_Matrix m = Identity();
    const MATH_tdst_Vector sight = {0, -5, 0}, up = {0, 0, 1};
    MATH_SetSightUp(&m, &sight, &up);
    ExpectVecNear(m.st_X, 1, 0, 0, 1e-7);
    ExpectVecNear(m.st_Z, 0, 0, 1, 1e-7);

    // Without an up vector the current Z is used.
    MATH_tdst_Matrix n = Identity();
    const MATH_tdst_Vector side = {1, 0, 0};
    MATH_MakeFromSightUp(&n, &side, nullptr, false);
    ExpectOrthonormal(n, 1e-6);
    ExpectVecNear(n.st_Z, 0, 0, 1, 1e-7);
}

TEST_F(MatrixTest, Orthonormalize)
{
    const MATH_tdst_Matrix skew = []
    {
        MATH_tdst_Matrix m = Identity();
        m.st_X = {2.0f, 0.3f, 0.0f};
        m.st_Y = {0.2f, 1.5f, 0.1f};
        m.st_Z = {0.0f, 0.1f, 0.8f};
        m.st_T = {5, 5, 5};
        // The flags name only the translation although the axes are skewed, so the checks can tell
        // which functions rewrite the flags.
        m.ul_Type = MATH_Cul_Translation;
        return m;
    }();

    MATH_tdst_Matrix m = skew;
    MATH_Orthonormalize(&m);
    ExpectOrthonormal(m, 1e-6);
    // MATH_Orthonormalize repairs the axes but does not touch the flags.
    EXPECT_EQ(m.ul_Type, MATH_Cul_Translation);

    void (*keep[3])(MATH_tdst_Matrix*, bool) = {MATH_OrthonormalizeKeepX, MATH_OrthonormalizeKeepY,
                                                MATH_OrthonormalizeKeepZ};
    for (int axis = 0; axis < 3; axis++)
    {
        SCOPED_TRACE(axis);
        MATH_tdst_Matrix k = skew;
        // Passing true also sets the flags to rotation alone, so the translation flag is gone.
        keep[axis](&k, true);
        ExpectOrthonormal(k, 1e-6);
        EXPECT_EQ(k.ul_Type, MATH_Cul_Rotation);
        const MATH_tdst_Vector* kept = axis == 0 ? &k.st_X : axis == 1 ? &k.st_Y : &k.st_Z;
        const MATH_tdst_Vector* orig = axis == 0 ? &skew.st_X : axis == 1 ? &skew.st_Y : &skew.st_Z;
        // A unit vector's dot product with the original equals the original's length only when
        // both point the same way; for X that is sqrt(4 + 0.09), about 2.022.
        EXPECT_NEAR(AxisDot(*kept, *orig), std::sqrt(AxisDot(*orig, *orig)), 1e-6) << "kept axis keeps its direction";

        // A zero axis (of either sign) becomes the base axis.
        MATH_tdst_Matrix z = Identity();
        // The negative zeros make sure that a zero axis is recognised by value, not by its bit
        // pattern.
        MATH_tdst_Vector* zero = axis == 0 ? &z.st_X : axis == 1 ? &z.st_Y : &z.st_Z;
        *zero = {-0.0f, 0.0f, -0.0f};
        keep[axis](&z, false);
        ExpectOrthonormal(z, 1e-6);
        ExpectVecNear(z.st_X, 1, 0, 0, 0);
        ExpectVecNear(z.st_Y, 0, 1, 0, 0);
    }
}

TEST_F(MatrixTest, ComputeFlagsTidiesAndReports)
{
    // Axes within 1e-4 of the identity snap to it.
    MATH_tdst_Matrix m = Identity();
    m.st_X = {1.0f, 5e-5f, 0.0f};
    m.st_Z = {-5e-5f, 0.0f, 0.99995f};
    m.f_ScaleX = m.f_ScaleY = m.f_ScaleZ = 1.00005f;
    m.st_T = {1e-9f, -1e-9f, 0.0f};
    // The stored flag claims a rotation that the tidied axes no longer have. This mismatch is what
    // MATH_CheckFlags must report.
    m.ul_Type = MATH_Cul_Rotation;
    // Computing the flags also changes the matrix: it snaps the axes, so it is not a mere query.
    // Storing the result and clearing the scale slots is left to MATH_UpdateFlags.
    EXPECT_EQ(MATH_ComputeFlags(&m), 0u);
    ExpectVecNear(m.st_X, 1, 0, 0, 0);
    ExpectVecNear(m.st_Z, 0, 0, 1, 0);
    EXPECT_EQ(m.ul_Type, MATH_Cul_Rotation) << "stored flags untouched";
    EXPECT_FALSE(MATH_CheckFlags(&m));
    EXPECT_EQ(MATH_UpdateFlags(&m), 0u);
    EXPECT_EQ(m.ul_Type, 0u);
    EXPECT_EQ(m.f_ScaleX, 0.0f);
    EXPECT_TRUE(MATH_CheckFlags(&m));

    // Beyond the tolerances: rotation (orthonormalised), scale and translation.
    MATH_tdst_Matrix r = Identity();
    // 2e-4 is past the 1e-4 tolerance, so the axes are orthonormalised instead of snapped to the
    // identity.
    r.st_X = {1.0f, 2e-4f, 0.0f};
    r.f_ScaleX = r.f_ScaleY = r.f_ScaleZ = 1.0f;
    r.f_ScaleZ = 1.0002f;
    // A translation of 2e-9 counts, whereas 1e-9 above was taken as zero. This limit is far
    // tighter than that for axes and scale.
    r.st_T = {0.0f, 0.0f, 2e-9f};
    const uint32_t expected = MATH_Cul_Rotation | MATH_Cul_Scale | MATH_Cul_Translation;
    EXPECT_EQ(MATH_ComputeFlags(&r), expected);
    ExpectOrthonormal(r, 1e-6);
    EXPECT_EQ(MATH_UpdateFlags(&r), expected);
    EXPECT_EQ(r.f_ScaleZ, 1.0002f);
    EXPECT_TRUE(MATH_CheckFlags(&r));
}

TEST_F(MatrixTest, LinePlaneIntersections)
{
    const MATH_tdst_Vector p = {1, 2, 5}, q = {0, 0, 1}, n = {0, 0, 1}, down = {0, 0, -2}, flat = {1, 1, 0};
    MATH_tdst_Vector out = {9, 9, 9};
    // The height over the plane is 5 - 1 = 4 and each unit of down drops 2, so t = 2 and the hit
    // is at z = 5 - 4 = 1.
    MATH_IntersectLinePlane(&out, &p, &q, &n, &down);
    ExpectVecNear(out, 1, 2, 1, 1e-6);
    MATH_IntersectLineOriginPlane(&out, &p, &n, &down);
    ExpectVecNear(out, 1, 2, 0, 1e-6);
    // The normal as direction takes the unit-denominator shortcut.
    MATH_IntersectLinePlane(&out, &p, &q, &n, &n);
    ExpectVecNear(out, 1, 2, 1, 1e-6);

    out = {9, 9, 9};
    // The direction has no part along the normal, so there is no single hit point. The output then
    // keeps its old value, and a caller must be ready for that.
    MATH_IntersectLineOriginPlane(&out, &p, &n, &flat);
    ExpectVecNear(out, 9, 9, 9, 0);
    MATH_IntersectLinePlane(&out, &p, &q, &n, &flat);
    ExpectVecNear(out, 9, 9, 9, 0);
}

TEST_F(MatrixTest, MakeMatrixAndIdentity)
{
    const MATH_tdst_Vector X = {0, 1, 0}, Y = {-1, 0, 0}, Z = {0, 0, 1}, T = {4, 5, 6}, S = {2, 2, 2};
    MATH_tdst_Matrix m;
    std::memset(&m, 0xAB, sizeof m);
    // The flag word is stored just as given and is not worked out from the vectors.
    MATH_MakeMatrix(&m, &X, &Y, &Z, &T, &S, 0x0E);
    EXPECT_EQ(m.ul_Type, 0x0Eu);
    EXPECT_EQ(m.f_W, 1.0f);
    EXPECT_EQ(m.f_ScaleY, 2.0f);
    ExpectVecNear(m.st_Y, -1, 0, 0, 0);

    // Of the bits in 0x3E only 0x02 survives the reset to identity.
    m.ul_Type = 0x3E;
    MTX_SetIdentity(&m);
    EXPECT_EQ(m.ul_Type, 0x02u);
    // 64 bytes are the sixteen floats: axes, translation, scale slots and W. The flag word is left
    // out because it keeps bit 0x02.
    EXPECT_EQ(std::memcmp(&m, &MATH_gst_IdentityMatrix, 64), 0);

    MATH_tdst_Matrix c;
    MTX_Copy(&c, &m);
    EXPECT_EQ(std::memcmp(&c, &m, sizeof m), 0);
    // Copying a matrix onto itself must leave it unchanged.
    MTX_Copy(&c, &c);
    EXPECT_EQ(std::memcmp(&c, &m, sizeof m), 0);
}
