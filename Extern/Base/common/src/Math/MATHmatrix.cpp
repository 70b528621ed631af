// Matrices: scale, building, rotation, products, inverses, transforms and flags.
#include "Math/MATHmatrix.h"

#include <cassert>
#include <cmath>
#include <initializer_list>

#include "Math/MATHfloat.h"
#include "Math/MATHprivate.h"

using namespace mathpriv;

namespace
{
// Builds, combines, inverts and applies matrices made of three axis rows, a translation row,
// separate scale slots and a flag word. Vectors are rows: a point is scaled by the slots,
// multiplied by the axes, then moved by the translation. The flags let products and transforms
// skip the axes or the slots, so functions that change those parts update the flags or leave that
// to their caller. Empty scale slots hold zeros, which stand for no scale, not for a flattened
// matrix. MATH_UpdateFlags rebuilds the flags from the contents.
constexpr float Cf_ScaleTolerance = 1e-4f;
// Translation components at most this large count as zero (the float just below 1e-9).
constexpr float Cf_TranslationTolerance = 1e-9f;

const MATH_tdst_Vector Cst_One = {1.0f, 1.0f, 1.0f};
const MATH_tdst_Vector Cst_Zero = {0.0f, 0.0f, 0.0f};
const MATH_tdst_Vector Cst_I = {1.0f, 0.0f, 0.0f};
const MATH_tdst_Vector Cst_J = {0.0f, 1.0f, 0.0f};
const MATH_tdst_Vector Cst_K = {0.0f, 0.0f, 1.0f};

void ClearScale(MATH_tdst_Matrix* m)
{
    // Slots and flag change together, so that zeros are not read as a real scale.
    m->f_ScaleX = m->f_ScaleY = m->f_ScaleZ = 0.0f;
    m->ul_Type &= ~MATH_Cul_Scale;
}

// Translation and scale cleared, flags 2 and 8 dropped.
void ResetPlacement(MATH_tdst_Matrix* m)
{
    m->st_T = Cst_Zero;
    ClearScale(m);
    m->ul_Type &= ~MATH_Cul_Translation;
}

void SetIdentity3x3(MATH_tdst_Matrix* m)
{
    m->st_X = Cst_I;
    m->st_Y = Cst_J;
    m->st_Z = Cst_K;
}

// r * M's 3x3 (row vector times the three axes).
inline MATH_tdst_Vector Row3x3(const MATH_tdst_Vector& r, const MATH_tdst_Matrix* m)
{
    return Vec(r.x * m->st_X.x + r.y * m->st_Y.x + r.z * m->st_Z.x, r.x * m->st_X.y + r.y * m->st_Y.y + r.z * m->st_Z.y,
               r.x * m->st_X.z + r.y * m->st_Y.z + r.z * m->st_Z.z);
}

// Product of two matrices without scale slots: A first, then B. aFull / bFull tell
// whether the operand's 3x3 part must be read (else it counts as the identity).
void MulNoScale(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* A, const MATH_tdst_Matrix* B, bool aFull, bool bFull)
{
    if (aFull && bFull)
    {
        // Rows are written straight into out while A and B are still being read, so out must be a
        // different matrix from both.
        out->st_X = Row3x3(A->st_X, B);
        out->st_Y = Row3x3(A->st_Y, B);
        out->st_Z = Row3x3(A->st_Z, B);
    }
    else if (aFull)
    {
        out->st_X = A->st_X;
        out->st_Y = A->st_Y;
        out->st_Z = A->st_Z;
    }
    else if (bFull)
    {
        out->st_X = B->st_X;
        out->st_Y = B->st_Y;
        out->st_Z = B->st_Z;
    }
    else
        SetIdentity3x3(out);

    // A acts first, so its translation passes through B's axes before B's own is added. With A
    // moving by (1,0,0) and B turning 90 degrees about Z and moving by (0,0,5), the result is
    // (0,1,5).
    if (bFull)
        out->st_T = Add(Row3x3(A->st_T, B), B->st_T);
    else
        out->st_T = Add(A->st_T, B->st_T);
    out->f_ScaleX = out->f_ScaleY = out->f_ScaleZ = 0.0f;
    out->f_W = 1.0f;
}

void SightUp(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, bool reset)
{
    // The sight direction wins here: Y is exactly its reverse, and up merely chooses the roll
    // around it. The sight must not be zero, since it is divided by its length.
    m->st_Y = Scaled(*sight, -1.0f / std::sqrt(Dot(*sight, *sight)));

    MATH_tdst_Vector X;
    if (up)
    {
        MATH_tdst_Vector u = *up;
        // A unit up (the usual one) stays exactly as it is.
        if (const float sq = Dot(u, u); sq != 1.0f)
            u = Scaled(u, 1.0f / std::sqrt(sq));
        X = Cross(*sight, u);
        // Sight and up are parallel, so their cross product gives no X. A slight nudge of up
        // yields some perpendicular axis instead of a zero vector.
        if (std::fabs(X.x) < 1e-9f && std::fabs(X.y) < 1e-9f && std::fabs(X.z) < 1e-9f)
        {
            u.x += 1e-4f;
            X = Cross(*sight, u);
            // A sight along X is not moved off the up vector by the x nudge.
            if (std::fabs(X.x) < 1e-9f && std::fabs(X.y) < 1e-9f && std::fabs(X.z) < 1e-9f)
            {
                u.y += 1e-4f;
                X = Cross(*sight, u);
            }
        }
        // Y is the reversed sight, so flipping the sign gives the direction of Y x up, the same
        // handedness as the branch below. Sight (0,1,0) with up (0,0,1) gives X = (-1,0,0).
        X = Scaled(X, -1.0f);
    }
    else
        X = Cross(m->st_Y, m->st_Z);

    // Without an up vector, X was built from the Z already in the matrix, so m must hold a usable
    // Z in that case.
    m->st_X = Normalized(X);
    // Z is rebuilt from X and Y because the given up need not be perpendicular to the sight.
    m->st_Z = Cross(m->st_X, m->st_Y);
    if (reset)
        ResetPlacement(m);
    m->ul_Type |= MATH_Cul_Rotation;
}

void UpSight(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, bool reset)
{
    // The reverse priority of SightUp: up is kept exactly as Z, and the sight is bent to be
    // perpendicular to it. A null sight reuses the Y already in the matrix.
    m->st_Z = Normalized(*up);
    if (sight)
        m->st_Y = Scaled(*sight, -1.0f / std::sqrt(Dot(*sight, *sight)));

    MATH_tdst_Vector X = Cross(m->st_Y, m->st_Z);
    if (std::fabs(X.x) < 1e-7f && std::fabs(X.y) < 1e-7f && std::fabs(X.z) < 1e-7f)
    {
        m->st_Y.x += 1.0f;
        X = Cross(m->st_Y, m->st_Z);
        // An up vector along X stays parallel to Y + (1, 0, 0): step along Y instead.
        if (std::fabs(X.x) < 1e-7f && std::fabs(X.y) < 1e-7f && std::fabs(X.z) < 1e-7f)
        {
            m->st_Y.y += 1.0f;
            X = Cross(m->st_Y, m->st_Z);
        }
    }
    m->st_X = Normalized(X);
    // Replaces the first guess for Y by its part perpendicular to Z. Up (0,0,1) with sight (0,1,1)
    // starts at Y = (0,-0.71,-0.71) and ends at (0,-1,0).
    m->st_Y = Cross(m->st_Z, m->st_X);
    // The reset masks bits of ul_Type and does not assign it, so the flag word must hold a valid
    // value before the call.
    if (reset)
        ResetPlacement(m);
    m->ul_Type |= MATH_Cul_Rotation;
}

bool IsZero(const MATH_tdst_Vector& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Scale

void MATH_GetScale(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m)
{
    // The slots hold zeros when there is no scale, so they cannot be returned as they are.
    if (MATH_b_HasScale(m))
        *out = Vec(m->f_ScaleX, m->f_ScaleY, m->f_ScaleZ);
    else
        *out = Cst_One;
}

void MATH_SetScale(MATH_tdst_Matrix* m, const MATH_tdst_Vector* s)
{
    // Ones and zeros both mean no scale. Storing ones would send later products down the slower
    // scaled path for nothing.
    if (Equal(*s, Cst_One, Cf_ScaleTolerance) || Equal(*s, Cst_Zero, Cf_ScaleTolerance))
    {
        ClearScale(m);
        return;
    }
    m->f_ScaleX = s->x;
    m->f_ScaleY = s->y;
    m->f_ScaleZ = s->z;
    m->ul_Type |= MATH_Cul_Scale;
}

void MATH_SetUniformScale(MATH_tdst_Matrix* m, float s)
{
    // A factor within 1e-4 of 1 is dropped. Unlike in MATH_SetScale, a factor of 0 is stored with
    // the flag set.
    if (std::fabs(1.0f - s) < Cf_ScaleTolerance)
    {
        ClearScale(m);
        return;
    }
    m->f_ScaleX = m->f_ScaleY = m->f_ScaleZ = s;
    m->ul_Type |= MATH_Cul_Scale;
}

float MATH_GetMaxScale(const MATH_tdst_Matrix* m)
{
    if (!MATH_b_HasScale(m))
        return 1.0f;
    return MATH_Max3(m->f_ScaleX, m->f_ScaleY, m->f_ScaleZ);
}

void MATH_BakeScale(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* m)
{
    if (!MATH_b_HasScale(m))
    {
        MTX_Copy(out, m);
        out->f_W = 1.0f;
        return;
    }
    // The slots are read before out is written, so they survive when out and m are the same
    // matrix.
    const float sx = m->f_ScaleX, sy = m->f_ScaleY, sz = m->f_ScaleZ;
    // Row X takes the X factor, and so on. Multiplying a vector by these rows equals scaling its
    // components first and then applying the old axes, so the transform does not change.
    out->st_X = Scaled(m->st_X, sx);
    out->st_Y = Scaled(m->st_Y, sy);
    out->st_Z = Scaled(m->st_Z, sz);
    out->st_T = m->st_T;
    out->f_ScaleX = out->f_ScaleY = out->f_ScaleZ = 0.0f;
    out->f_W = 1.0f;
    out->ul_Type = m->ul_Type & ~MATH_Cul_Scale;
}

void MATH_ScaleAxes(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v)
{
    // Copied because v may point into out. The translation, slots and flags of out are left alone,
    // so the caller has to account for the scale now held in the axes.
    const MATH_tdst_Vector s = *v;
    out->st_X = Scaled(m->st_X, s.x);
    out->st_Y = Scaled(m->st_Y, s.y);
    out->st_Z = Scaled(m->st_Z, s.z);
}

void MATH_Scale3x3(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* m, float s)
{
    out->st_X = Scaled(m->st_X, s);
    out->st_Y = Scaled(m->st_Y, s);
    out->st_Z = Scaled(m->st_Z, s);
}

void MATH_RoundVector(MATH_tdst_Vector* out, const MATH_tdst_Vector* v)
{
    // Keeps four decimals: 0.99996 becomes 9999.6, rounds to 10000 and returns as 1. The scaled
    // value must fit in 32 bits, which limits components to about +-214748.
    out->x = static_cast<float>(MATH_i_Round(v->x * 10000.0f)) * 1e-4f;
    out->y = static_cast<float>(MATH_i_Round(v->y * 10000.0f)) * 1e-4f;
    out->z = static_cast<float>(MATH_i_Round(v->z * 10000.0f)) * 1e-4f;
}

void MATH_GetAxisLengths(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m)
{
    // Rounding removes the noise of a matrix product, so lengths that are nearly 1 compare as 1
    // afterwards.
    const MATH_tdst_Vector l = Vec(VEC_Length(&m->st_X), VEC_Length(&m->st_Y), VEC_Length(&m->st_Z));
    MATH_RoundVector(out, &l);
}

// ---------------------------------------------------------------------------------------------
// Building

void MATH_MakeMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Vector* X, const MATH_tdst_Vector* Y,
                     const MATH_tdst_Vector* Z, const MATH_tdst_Vector* T, const MATH_tdst_Vector* scale,
                     uint32_t flags)
{
    m->st_X = *X;
    m->st_Y = *Y;
    m->st_Z = *Z;
    m->st_T = *T;
    m->f_ScaleX = scale->x;
    m->f_ScaleY = scale->y;
    m->f_ScaleZ = scale->z;
    m->f_W = 1.0f;
    // The flags are stored as given and not checked against the contents. A rotation passed
    // without its flag would be skipped by the transforms.
    m->ul_Type = flags;
}

void MATH_MakeRotationX(MATH_tdst_Matrix* m, float angle, bool reset)
{
    const float c = std::cos(angle), s = std::sin(angle);
    m->st_X = Vec(1.0f, 0.0f, 0.0f);
    // A positive angle turns Y towards Z: at 90 degrees the Y row is (0,0,1) and the Z row
    // (0,-1,0).
    m->st_Y = Vec(0.0f, c, s);
    m->st_Z = Vec(0.0f, -s, c);
    if (reset)
        ResetPlacement(m);
    m->ul_Type |= MATH_Cul_Rotation;
}

void MATH_MakeRotationY(MATH_tdst_Matrix* m, float angle, bool reset)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // A positive angle turns Z towards X, which is why the minus sign sits in the X row here.
    m->st_X = Vec(c, 0.0f, -s);
    m->st_Y = Vec(0.0f, 1.0f, 0.0f);
    m->st_Z = Vec(s, 0.0f, c);
    if (reset)
        ResetPlacement(m);
    m->ul_Type |= MATH_Cul_Rotation;
}

void MATH_MakeRotationZ(MATH_tdst_Matrix* m, float angle, bool reset)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // A positive angle turns X towards Y: at 90 degrees the X row is (0,1,0).
    m->st_X = Vec(c, s, 0.0f);
    m->st_Y = Vec(-s, c, 0.0f);
    m->st_Z = Vec(0.0f, 0.0f, 1.0f);
    if (reset)
        ResetPlacement(m);
    m->ul_Type |= MATH_Cul_Rotation;
}

void MATH_MakeFromSightUp(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, bool reset)
{
    SightUp(m, sight, up, reset);
}

void MATH_SetSightUp(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up)
{
    // Passing false keeps the translation and scale, so an object can be turned where it stands.
    SightUp(m, sight, up, false);
}

void MATH_MakeFromUpSight(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, bool reset)
{
    UpSight(m, sight, up, reset);
}

void MATH_SetUpSight(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up)
{
    UpSight(m, sight, up, false);
}

// ---------------------------------------------------------------------------------------------
// Rotating an existing matrix

void MATH_RotateGlobalX(MATH_tdst_Matrix* m, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Multiplies each axis row by the rotation on the right, which turns the axes about the world
    // X. The translation is not touched, so the matrix turns in place and does not orbit the
    // origin.
    for (MATH_tdst_Vector* a : {&m->st_X, &m->st_Y, &m->st_Z})
        *a = Vec(a->x, a->y * c - a->z * s, a->y * s + a->z * c);
    m->ul_Type |= MATH_Cul_Rotation;
}

void MATH_RotateGlobalY(MATH_tdst_Matrix* m, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Same scheme as MATH_RotateGlobalX. Vec receives the old components before the row is
    // assigned, so the z term still sees the old x.
    for (MATH_tdst_Vector* a : {&m->st_X, &m->st_Y, &m->st_Z})
        *a = Vec(a->x * c + a->z * s, a->y, a->z * c - a->x * s);
    m->ul_Type |= MATH_Cul_Rotation;
}

void MATH_RotateGlobalZ(MATH_tdst_Matrix* m, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    for (MATH_tdst_Vector* a : {&m->st_X, &m->st_Y, &m->st_Z})
        *a = Vec(a->x * c - a->y * s, a->x * s + a->y * c, a->z);
    m->ul_Type |= MATH_Cul_Rotation;
}

void MATH_RotateLocalX(MATH_tdst_Matrix* m, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // A local turn mixes the matrix's own axes, the rotation being applied on the left. Both old
    // rows are needed for both results, hence the copies.
    const MATH_tdst_Vector Y = m->st_Y, Z = m->st_Z;
    m->st_Y = Add(Scaled(Y, c), Scaled(Z, s));
    m->st_Z = Sub(Scaled(Z, c), Scaled(Y, s));
    m->ul_Type |= MATH_Cul_Rotation;
}

void MATH_RotateLocalY(MATH_tdst_Matrix* m, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const MATH_tdst_Vector X = m->st_X, Z = m->st_Z;
    // The signs match MATH_MakeRotationY: at 90 degrees the new X is the old -Z and the new Z is
    // the old X.
    m->st_X = Sub(Scaled(X, c), Scaled(Z, s));
    m->st_Z = Add(Scaled(Z, c), Scaled(X, s));
    m->ul_Type |= MATH_Cul_Rotation;
}

void MATH_RotateLocalZ(MATH_tdst_Matrix* m, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const MATH_tdst_Vector X = m->st_X, Y = m->st_Y;
    // At 90 degrees the new X is the old Y and the new Y is the old -X.
    m->st_X = Add(Scaled(X, c), Scaled(Y, s));
    m->st_Y = Sub(Scaled(Y, c), Scaled(X, s));
    m->ul_Type |= MATH_Cul_Rotation;
}

// ---------------------------------------------------------------------------------------------
// Combining and inverting

void MATH_MulMatrix(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* A, const MATH_tdst_Matrix* B)
{
    assert(out != A && out != B);
    const uint32_t both = A->ul_Type | B->ul_Type;
    // Taken from A and B before baking. MATH_BakeScale clears the scale flag, so a matrix with
    // scale alone would afterwards pass for the identity and lose its scale.
    const bool aFull = MATH_b_HasRotScale(A), bFull = MATH_b_HasRotScale(B);

    if (!(both & MATH_Cul_Scale))
    {
        MulNoScale(out, A, B, aFull, bFull);
        out->ul_Type = 0;
    }
    else
    {
        // Multiply with the scale baked into the axes, then split it out again.
        MATH_tdst_Matrix a, b;
        MATH_BakeScale(&a, A);
        MATH_BakeScale(&b, B);
        MulNoScale(out, &a, &b, aFull, bFull);
        // MulNoScale does not write the flag word, and the calls below merely set or clear single
        // bits, so it has to start from zero.
        out->ul_Type = 0;

        MATH_tdst_Vector lengths;
        MATH_GetAxisLengths(&lengths, out);
        // The row lengths become the new scale: factors 2 and 3 give 6. Factors 2 and 0.5 give 1,
        // so the slots stay empty and the axes are left as they are. Lengths carry no sign, so a
        // mirroring stays in the axes.
        MATH_SetScale(out, &lengths);
        if (MATH_b_HasScale(out))
        {
            // An axis flattened to nothing stays zero instead of turning into NaN.
            if (lengths.x > 0.0f)
                out->st_X = Scaled(out->st_X, 1.0f / lengths.x);
            if (lengths.y > 0.0f)
                out->st_Y = Scaled(out->st_Y, 1.0f / lengths.y);
            if (lengths.z > 0.0f)
                out->st_Z = Scaled(out->st_Z, 1.0f / lengths.z);
        }
    }

    out->ul_Type |= both & MATH_Cul_Rotation;
    // Tested on the result, not on the operands' flags: moves of (1,0,0) and (-1,0,0) cancel and
    // leave the flag off.
    if (out->st_T.x != 0.0f || out->st_T.y != 0.0f || out->st_T.z != 0.0f)
        out->ul_Type |= MATH_Cul_Translation;
}

void MATH_Mul3x3(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* A, const MATH_tdst_Matrix* B, bool mergeFlags)
{
    const bool aFull = MATH_b_HasRotScale(A), bFull = MATH_b_HasRotScale(B);
    if (aFull && bFull)
    {
        // The three rows are finished before out is written, so out may be A or B, unlike in
        // MATH_MulMatrix.
        const MATH_tdst_Vector X = Row3x3(A->st_X, B), Y = Row3x3(A->st_Y, B), Z = Row3x3(A->st_Z, B);
        out->st_X = X;
        out->st_Y = Y;
        out->st_Z = Z;
        if (mergeFlags)
            out->ul_Type |= (A->ul_Type | B->ul_Type) & MATH_Cul_Rotation;
    }
    else
    {
        // At least one side counts as the identity, so the product is simply the other side's
        // axes. Copying them through locals keeps this valid when out is one of the operands.
        const MATH_tdst_Matrix* src = aFull ? A : B;
        const MATH_tdst_Vector X = src->st_X, Y = src->st_Y, Z = src->st_Z;
        out->st_X = X;
        out->st_Y = Y;
        out->st_Z = Z;
    }
}

void MATH_InvertMatrix(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* m)
{
    assert(out != m);
    // The flags go in first because MATH_TransformVector reads them from out at the end of this
    // function.
    out->ul_Type = m->ul_Type;
    out->f_W = 1.0f;
    if (!MATH_b_HasRotScale(m))
    {
        SetIdentity3x3(out);
        out->f_ScaleX = out->f_ScaleY = out->f_ScaleZ = 0.0f;
        // With the identity as its 3x3 part, undoing the matrix is just the opposite move.
        out->st_T = Scaled(m->st_T, -1.0f);
        return;
    }
    // Transposing undoes the axes provided they are unit length and perpendicular. MATH_Invert3x3
    // handles axes for which that does not hold.
    out->st_X = Vec(m->st_X.x, m->st_Y.x, m->st_Z.x);
    out->st_Y = Vec(m->st_X.y, m->st_Y.y, m->st_Z.y);
    out->st_Z = Vec(m->st_X.z, m->st_Y.z, m->st_Z.z);
    if (MATH_b_HasScale(m))
    {
        // Divided under the flag because empty slots hold 0, and 1/0 would put infinities into
        // out.
        out->f_ScaleX = 1.0f / m->f_ScaleX;
        out->f_ScaleY = 1.0f / m->f_ScaleY;
        out->f_ScaleZ = 1.0f / m->f_ScaleZ;
    }
    else
        out->f_ScaleX = out->f_ScaleY = out->f_ScaleZ = 0.0f;
    const MATH_tdst_Vector negT = Scaled(m->st_T, -1.0f);
    // The negated translation goes through the matrix just built, so the axes, slots and flags of
    // out must be complete by now.
    MATH_TransformVector(&out->st_T, out, &negT);
}

void MATH_Invert3x3(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* m)
{
    const MATH_tdst_Vector X = m->st_X, Y = m->st_Y, Z = m->st_Z;
    // Columns of the adjugate are the cross products of the rows.
    const MATH_tdst_Vector c0 = Cross(Y, Z), c1 = Cross(Z, X), c2 = Cross(X, Y);
    // The divisor is the determinant, X dot (Y x Z); the axes must be independent or it is zero.
    // For rows (2,0,0), (0,4,0), (0,0,5), c0.x is 20 and the determinant 40, so the first entry
    // becomes 0.5.
    const float inv = 1.0f / Dot(X, c0);
    out->st_X = Vec(c0.x * inv, c1.x * inv, c2.x * inv);
    out->st_Y = Vec(c0.y * inv, c1.y * inv, c2.y * inv);
    out->st_Z = Vec(c0.z * inv, c1.z * inv, c2.z * inv);
}

void MATH_Transpose3x3(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* m)
{
    // Copying the rows first is what lets MATH_Transpose3x3InPlace pass the same matrix twice.
    const MATH_tdst_Vector X = m->st_X, Y = m->st_Y, Z = m->st_Z;
    out->st_X = Vec(X.x, Y.x, Z.x);
    out->st_Y = Vec(X.y, Y.y, Z.y);
    out->st_Z = Vec(X.z, Y.z, Z.z);
}

void MATH_Transpose3x3InPlace(MATH_tdst_Matrix* m)
{
    MATH_Transpose3x3(m, m);
}

// ---------------------------------------------------------------------------------------------
// Transforms

namespace
{
// v by the 3x3 part with the scale slots, or v itself when the flags say identity.
inline MATH_tdst_Vector XformScaled(const MATH_tdst_Matrix* m, const MATH_tdst_Vector& v)
{
    if (!MATH_b_HasRotScale(m))
        return v;
    // The factors apply to the vector's components before the axes, so the scale acts along the
    // matrix's own axes and not along the world's.
    if (MATH_b_HasScale(m))
        return Row3x3(Vec(v.x * m->f_ScaleX, v.y * m->f_ScaleY, v.z * m->f_ScaleZ), m);
    return Row3x3(v, m);
}

inline MATH_tdst_Vector XformNoScale(const MATH_tdst_Matrix* m, const MATH_tdst_Vector& v)
{
    // Leaves the slots out, so unit perpendicular axes keep the vector's length. Scale baked into
    // the axes would still take effect.
    return MATH_b_HasRotScale(m) ? Row3x3(v, m) : v;
}
} // namespace

void MATH_TransformVector(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v)
{
    *out = XformScaled(m, *v);
}

void MATH_TransformVectorNoScale(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v)
{
    *out = XformNoScale(m, *v);
}

void MATH_TransformDirection(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v)
{
    *out = XformNoScale(m, *v);
}

// The translation is added without a look at its flag, so a matrix without translation must really
// hold zeros there, as ResetPlacement ensures.
void MATH_TransformPoint(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p)
{
    *out = Add(XformScaled(m, *p), m->st_T);
}

void MATH_TransformPointNoScale(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p)
{
    *out = Add(XformNoScale(m, *p), m->st_T);
}

void MATH_InverseTransformVector(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v)
{
    // Undoes MATH_TransformDirection for unit perpendicular axes. The scale slots are not read
    // here, unlike in MATH_InverseTransformPoint.
    if (!MATH_b_HasRotScale(m))
    {
        *out = *v;
        return;
    }
    // By the transposed 3x3: the components along the three axes.
    const MATH_tdst_Vector r = *v;
    *out = Vec(Dot(r, m->st_X), Dot(r, m->st_Y), Dot(r, m->st_Z));
}

// Takes a point into the matrix's frame without building the inverse. With T = (1,0,0), X =
// (0,1,0) and Y = (-1,0,0), the point (1,2,0) becomes (0,2,0) after the subtraction and then
// (2,0,0) along the axes.
void MATH_InverseTransformPoint(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p)
{
    // p by the inverse plus the inverse's translation, which is -T by the inverse.
    const MATH_tdst_Vector r = Sub(*p, m->st_T);
    if (!MATH_b_HasRotScale(m))
    {
        *out = r;
        return;
    }
    // The inverse's scale slots (1/s) apply to the components before its transposed 3x3.
    MATH_tdst_Vector v = r;
    if (MATH_b_HasScale(m))
    {
        v.x *= 1.0f / m->f_ScaleX;
        v.y *= 1.0f / m->f_ScaleY;
        v.z *= 1.0f / m->f_ScaleZ;
    }
    *out = Vec(Dot(v, m->st_X), Dot(v, m->st_Y), Dot(v, m->st_Z));
}

// ---------------------------------------------------------------------------------------------
// Axes and flags

void MATH_Orthonormalize(MATH_tdst_Matrix* m)
{
    m->st_X = Normalized(m->st_X);
    // The old Y is overwritten unread. X keeps its direction, Z supplies the plane, and the result
    // is right-handed even if the input was mirrored.
    m->st_Y = Normalized(Cross(m->st_Z, m->st_X));
    m->st_Z = Normalized(Cross(m->st_X, m->st_Y));
}

void MATH_OrthonormalizeKeepX(MATH_tdst_Matrix* m, bool reset)
{
    if (IsZero(m->st_X))
        m->st_X = Cst_I;
    // Z is rebuilt from X and Y, then Y from Z and X, so X keeps its direction and Y moves as
    // little as needed. The old Z is not used. The order matters, since the second product needs
    // the new Z.
    m->st_Z = Cross(m->st_X, m->st_Y);
    m->st_Y = Cross(m->st_Z, m->st_X);
    m->st_X = Normalized(m->st_X);
    m->st_Y = Normalized(m->st_Y);
    m->st_Z = Normalized(m->st_Z);
    if (reset)
        ResetPlacement(m);
    m->ul_Type |= MATH_Cul_Rotation;
}

void MATH_OrthonormalizeKeepY(MATH_tdst_Matrix* m, bool reset)
{
    if (IsZero(m->st_Y))
        m->st_Y = Cst_J;
    // Here Y keeps its direction and Z is the axis that gets adjusted; the old X is discarded.
    m->st_X = Cross(m->st_Y, m->st_Z);
    m->st_Z = Cross(m->st_X, m->st_Y);
    m->st_X = Normalized(m->st_X);
    m->st_Y = Normalized(m->st_Y);
    m->st_Z = Normalized(m->st_Z);
    if (reset)
        ResetPlacement(m);
    m->ul_Type |= MATH_Cul_Rotation;
}

void MATH_OrthonormalizeKeepZ(MATH_tdst_Matrix* m, bool reset)
{
    if (IsZero(m->st_Z))
        m->st_Z = Cst_K;
    // Here Z keeps its direction and X is adjusted; the old Y is discarded. Normalizing can wait
    // until the end because the lengths do not affect the directions of the products.
    m->st_Y = Cross(m->st_Z, m->st_X);
    m->st_X = Cross(m->st_Y, m->st_Z);
    m->st_X = Normalized(m->st_X);
    m->st_Y = Normalized(m->st_Y);
    m->st_Z = Normalized(m->st_Z);
    if (reset)
        ResetPlacement(m);
    m->ul_Type |= MATH_Cul_Rotation;
}

uint32_t MATH_ComputeFlags(MATH_tdst_Matrix* m)
{
    uint32_t flags = 0;
    const MATH_tdst_Vector s = Vec(m->f_ScaleX, m->f_ScaleY, m->f_ScaleZ);
    // Judged from the slots themselves, not from the current flags. Zeros mean empty slots and
    // ones have no effect, so neither sets the flag.
    if (!Equal(s, Cst_One, Cf_ScaleTolerance) && !Equal(s, Cst_Zero, Cf_ScaleTolerance))
        flags |= MATH_Cul_Scale;

    if (Equal(m->st_X, Cst_I, Cf_ScaleTolerance) && Equal(m->st_Y, Cst_J, Cf_ScaleTolerance) &&
        Equal(m->st_Z, Cst_K, Cf_ScaleTolerance))
        SetIdentity3x3(m);
    else
    {
        // This changes the matrix and does not just inspect it. A scale baked into the axes is
        // lost here, so it has to be in the slots before the call.
        MATH_Orthonormalize(m);
        flags |= MATH_Cul_Rotation;
    }

    if (!IsSmall(m->st_T, Cf_TranslationTolerance))
        flags |= MATH_Cul_Translation;
    return flags;
}

uint32_t MATH_UpdateFlags(MATH_tdst_Matrix* m)
{
    const uint32_t flags = MATH_ComputeFlags(m);
    m->ul_Type = flags;
    if (!(flags & MATH_Cul_Scale))
    {
        // Slots holding values close to 1 go back to zeros, the form the other functions use for
        // no scale.
        m->f_ScaleX = m->f_ScaleY = m->f_ScaleZ = 0.0f;
        return 0;
    }
    return flags;
}

bool MATH_CheckFlags(MATH_tdst_Matrix* m)
{
    // Not a read-only check: MATH_ComputeFlags snaps nearly identical axes to the identity and
    // orthonormalizes others. The stored flags themselves are left unchanged.
    return MATH_ComputeFlags(m) == m->ul_Type;
}

// ---------------------------------------------------------------------------------------------
// Intersections

void MATH_IntersectLinePlane(MATH_tdst_Vector* out, const MATH_tdst_Vector* p, const MATH_tdst_Vector* q,
                             const MATH_tdst_Vector* n, const MATH_tdst_Vector* d)
{
    // A direction equal to the normal means a perpendicular projection. The divisor is then taken
    // as 1, which requires a unit normal.
    const bool same = n->x == d->x && n->y == d->y && n->z == d->z;
    const float g = same ? 1.0f : Dot(*n, *d);
    // The line runs parallel to the plane. out is left unwritten, so a caller that can meet this
    // case must give it a value beforehand.
    if (g == 0.0f)
        return;
    // Steps along d until the signed distance to the plane is zero. From p = (0,0,5) with q at the
    // origin, n = (0,0,1) and d = (0,1,-1), h is -5 / -1 = 5 and the hit is (0,5,0).
    float h = -Dot(Sub(*p, *q), *n);
    if (!same)
        h /= g;
    *out = Add(*p, Scaled(*d, h));
}

void MATH_IntersectLineOriginPlane(MATH_tdst_Vector* out, const MATH_tdst_Vector* p, const MATH_tdst_Vector* n,
                                   const MATH_tdst_Vector* d)
{
    const bool same = n->x == d->x && n->y == d->y && n->z == d->z;
    const float g = same ? 1.0f : Dot(*n, *d);
    if (g == 0.0f)
        return;
    // The same step for a plane through the origin, where the plane point drops out of the
    // distance. The unit normal and unwritten out rules of MATH_IntersectLinePlane hold here too.
    float h = -Dot(*p, *n);
    if (!same)
        h /= g;
    *out = Add(*p, Scaled(*d, h));
}
