/*
 * Eases a value between two keyframes by looking up curves sampled into tables. Create builds the
 * single instance and its tables, which Interpolate needs for every kind but the linear one. Kinds
 * count from 1, so the table of a kind sits at index kind - 1.
 */
#include "MNU_Interpolator.h"

#include "MNU_Check.h"
#include "MNU_Util.h"

#include <cmath>

MNU_CInterpolator* MNU_CInterpolator::m_pSingleton = nullptr;

void MNU_CInterpolator::Create()
{
    MNU_ASSERT(!m_pSingleton);
    m_pSingleton = new MNU_CInterpolator;
    m_pSingleton->Init(DEFAULT_SIZE);
}

void MNU_CInterpolator::Destroy()
{
    delete m_pSingleton;
    m_pSingleton = nullptr;
}

MNU_CInterpolator* MNU_CInterpolator::GetInstance()
{
    MNU_ASSERT(m_pSingleton);
    return m_pSingleton;
}

MNU_CInterpolator::~MNU_CInterpolator()
{
    for (float* pTable : m_apTables)
        delete[] pTable;
}

void MNU_CInterpolator::Init(int iSize)
{
    m_iSize = iSize;
    for (float*& pTable : m_apTables)
        pTable = new float[static_cast<size_t>(iSize)];
    float* pLinear = m_apTables[E_LINEAR - 1];
    float* pSquare = m_apTables[E_SQUARE - 1];
    float* pRoot = m_apTables[E_ROOT - 1];
    float* pSin = m_apTables[E_SIN - 1];
    float* pCircle = m_apTables[E_CIRCLE - 1];
    float* pDecel = m_apTables[E_CIRCLE_DECEL - 1];
    for (int i = 0; i < iSize; ++i)
    {
        // x stops short of 1: with 300 entries the last is 299 / 300, so Interpolate returns b
        // itself once the index reaches the size.
        const double x = static_cast<double>(i) / iSize;
        pLinear[i] = static_cast<float>(x);
        pSquare[i] = static_cast<float>(x * x);
        pRoot[i] = static_cast<float>(std::sqrt(x));
        pSin[i] = static_cast<float>(std::sin(x * 1.570796326794895));
        pCircle[i] = static_cast<float>(std::sqrt(1.0 - (x - 1.0) * (x - 1.0)));
    }
    // Needs the finished circle table, which it reads backwards: the last entry is 1 - pCircle[0]
    // = 1.
    for (int i = 0; i < iSize; ++i)
        pDecel[i] = 1.0f - pCircle[iSize - 1 - i];
}

float MNU_CInterpolator::GetEntry(int eTable, int i) const
{
    MNU_ASSERT(eTable > E_NONE && eTable <= E_CIRCLE_DECEL && i >= 0 && i < m_iSize);
    return m_apTables[eTable - 1][i];
}

float MNU_CInterpolator::Interpolate(float a, float b, const MNU_SInterpolationFrame& frame)
{
    const int eTable = frame.m_eKind;
    MNU_ASSERT(eTable != E_NONE);
    MNU_ASSERT(eTable > E_NONE && eTable <= E_CIRCLE_DECEL);
    // A span of zero (two keyframes at one time) stands at the next keyframe.
    const float p = frame.m_fSpan > 0.0f ? frame.m_fElapsed / frame.m_fSpan : 1.0f;
    // Computed directly and not clamped: from 0 to 10 with p = 1.5 gives 15.
    if (eTable == E_LINEAR)
        return a + p * (b - a);
    const MNU_CInterpolator* pThis = GetInstance();
    // Written as a negation so that NaN is caught along with negative values before p becomes an
    // index.
    if (!(p >= 0.0f))
        return a + (b - a) * pThis->m_apTables[eTable - 1][0];
    // Halfway with 300 entries the index is 150; the square table holds 0.25 there, so 10 to 20
    // gives 12.5.
    const float fIndex = std::trunc(p * static_cast<float>(pThis->m_iSize));
    // At or past the end of the table the value has arrived.
    if (fIndex >= static_cast<float>(pThis->m_iSize))
        return b;
    return a + (b - a) * pThis->m_apTables[eTable - 1][static_cast<int>(fIndex)];
}
