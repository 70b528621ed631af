// Several report questions about one object in one pass: a script that asks
// four selectors each frame, on an object that most often touches nothing,
// reads the reports once.
#include "AIfunctions_col.h"
#include "COLreport.h"
#include "COLstruct.h"
#include "OBJstruct.h"
#include "WORstruct.h"

uint32_t AI_COLMatchedSelectors(OBJ_tdst_GameObject* object, const int32_t* selectors, int32_t count)
{
    const WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    if (!w || !w->st_Collision.pst_Reports || w->st_Collision.ul_NbReports == 0)
        return 0;
    count = count < 32 ? count : 32;
    const COL_tdst_Report* r = COL_pst_Reports(w);
    const uint32_t n = w->st_Collision.ul_NbReports < static_cast<uint32_t>(COL_C_MaxReports)
                           ? w->st_Collision.ul_NbReports
                           : static_cast<uint32_t>(COL_C_MaxReports);
    uint32_t matched = 0;
    for (const COL_tdst_Report* end = r + n; r < end; r++)
    {
        if (r->pst_A.Get() != object && r->pst_B.Get() != object)
            continue;
        for (int32_t i = 0; i < count; i++)
            if (COL_ReportMatches(r->ul_Flags, selectors[i], 0))
                matched |= 1u << i;
    }
    return matched;
}
