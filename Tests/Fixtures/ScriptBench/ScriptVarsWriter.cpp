// Variables files from the models' tables.
#include "ScriptVarsWriter.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace fix
{
namespace
{
// Words taken by one element of the type; the count includes the word that holds the start value.
uint32_t WordsOfType(uint16_t type)
{
    return SCR_ul_TypeBytes(type) / 4;
}

// An int run that fills a hole: 12 free bytes at offset 8 become _gap8 with 3 zero elements. The
// offset in the name keeps the gaps of one table apart.
VarFile Gap(uint32_t offset, uint32_t bytes)
{
    VarFile gap;
    gap.Name = "_gap" + std::to_string(offset);
    gap.Offset = static_cast<int32_t>(offset);
    gap.Type = SCR_C_Int;
    gap.Elements = bytes / 4;
    gap.Words.assign(bytes / 4, 0);
    return gap;
}
} // namespace

VarsFile VarsFileOf(const SCR_tdst_Var* vars, uint32_t count)
{
    // With overlaps ruled out first, the end of one sorted row can't pass the start of the next,
    // so the unsigned gap size below doesn't wrap.
    if (SCR_i_FirstOverlap(vars, count) >= 0)
        throw std::invalid_argument("VarsFileOf: two variables share bytes");
    std::vector<const SCR_tdst_Var*> rows;
    for (uint32_t i = 0; i < count; i++)
        rows.push_back(&vars[i]);
    // Only the pointers are sorted, so the caller's table keeps its own order.
    std::sort(rows.begin(), rows.end(),
              [](const SCR_tdst_Var* a, const SCR_tdst_Var* b) { return a->ul_Offset < b->ul_Offset; });
    VarsFile file;
    uint32_t at = 0;
    for (const SCR_tdst_Var* v : rows)
    {
        if (v->ul_Offset > at)
            file.Vars.push_back(Gap(at, v->ul_Offset - at));
        // The zero test comes before the remainder, which would otherwise divide by zero.
        if (v->uc_Dims > 2 || (v->uc_Dims == 2 && (v->ul_Inner == 0 || v->ul_Elements % v->ul_Inner != 0)))
            throw std::invalid_argument("VarsFileOf: arrays of more than one dimension need their sizes");
        VarFile f;
        f.Name = v->sz_Name;
        f.Offset = static_cast<int32_t>(v->ul_Offset);
        f.Type = v->uw_Type;
        f.Elements = v->ul_Elements;
        // A dimension word holds the element count; a plain run has none.
        if (v->uc_Dims == 2)
            f.Dims = {v->ul_Elements / v->ul_Inner, v->ul_Inner};
        else
            f.Dims.assign(v->uc_Dims, v->ul_Elements);
        // The start value goes into the first word of each element and zeros into the rest: a
        // three-word type starting at 5 gives 5, 0, 0.
        for (uint32_t e = 0; e < v->ul_Elements; e++)
        {
            f.Words.push_back(v->ul_Init);
            f.Words.insert(f.Words.end(), WordsOfType(v->uw_Type) - 1, 0);
        }
        file.Vars.push_back(std::move(f));
        at = v->ul_Offset + SCR_ul_VarBytes(*v);
    }
    return file;
}
} // namespace fix
