// Easing curves of the keyframe animation, from tables built once.
#pragma once

#include "MNU_State.h"

class MNU_CInterpolator
{
public:
    static constexpr int NB_TABLES = 6;
    static constexpr int DEFAULT_SIZE = 300;

    static void Create();
    static void Destroy();
    static MNU_CInterpolator* GetInstance();
    static MNU_CInterpolator* m_pSingleton;

    // a + p (b - a) eased by the frame's kind, p = elapsed / span.
    static float Interpolate(float a, float b, const MNU_SInterpolationFrame& frame);

    // Entry i of the table of a kind from 1 to 6.
    float GetEntry(int eTable, int i) const;
    int GetSize() const { return m_iSize; }

    ~MNU_CInterpolator();

private:
    MNU_CInterpolator() = default;
    void Init(int iSize);

    int m_iSize = 0;
    float* m_apTables[NB_TABLES] = {};
};
