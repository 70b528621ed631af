// The object files of the world-loading benchmarks.
#pragma once

#include "GaoWriter.h"

#include <cstdint>

namespace bench
{
// Object i of a world whose objects have the keys firstKey, firstKey + 1...:
// a third plain objects, a third children of the one before them with a
// visual, a third with an extended record and a parameter record.
inline fix::GaoFile ObjectFile(uint32_t i, uint32_t firstKey)
{
    fix::GaoFile g;
    g.ObjectMatrix = fix::Matrix::Translated(float(i), 0.0f, 1.0f);
    g.BoxMax = {1.0f, 1.0f, 2.0f};
    if (i % 3 == 1)
    {
        g.IdentityFlags = fix::kGaoIdBaseBlocks | fix::kGaoIdHierarchy | fix::kGaoIdVisual;
        g.FatherKey = firstKey + i - 1;
        g.LocalMatrix = fix::Matrix::Translated(0.0f, 1.0f, 0.0f);
        g.Visual.Words = {1, 2, 3, 4};
    }
    else if (i % 3 == 2)
    {
        g.IdentityFlags = fix::kGaoIdExtended | fix::kGaoIdParamRecord;
        g.Extended.ParamRecord.MaskA = i;
    }
    return g;
}
} // namespace bench
