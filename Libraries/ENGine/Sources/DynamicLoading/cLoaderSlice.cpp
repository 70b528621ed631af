// The time-slice check of the loading steps (a file of its own: test
// programs of the lower libraries put a recording double in its place).
#include "cLoader.h"

#include "cLoaderThread.h"

void cLoader::CheckTimeSlice(const char* label, uint32_t step)
{
    if (s_pfn_StepObserver)
        s_pfn_StepObserver(label, step);
    cLoader* loader = s_po_Current;
    if (!loader || !loader->m_ul_Sliced || loader->m_ul_Flush || !loader->m_po_Thread ||
        !loader->m_po_Thread->IsLoaderThread())
        return;
    if (ReadCounter() <= s_ll_SliceDeadline)
        return;
    loader->YieldToMain();
}
