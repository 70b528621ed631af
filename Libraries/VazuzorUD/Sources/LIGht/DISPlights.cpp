// The display's list of the lights that touch the frame.
#include "DISdata.h"
#include "LGTstruct.h"
#include "TEXture/TEXprivate.h"

// Keeps a bounded array of light pointers. Init allocates it, or none for a capacity of zero or
// less, Add appends while there is room, and Clear resets only the count so that the array is
// reused. Free leaves a list of capacity 0, to which Add adds nothing.
void DISP_LightListInit(DISP_tdst_LightList* list, int32_t capacity)
{
    list->l_Capacity = capacity > 0 ? capacity : 0;
    list->ul_Count = 0;
    list->dpst_Lights = list->l_Capacity
                            ? static_cast<Ptr32<void>*>(TEX_p_AllocZero(static_cast<uint32_t>(list->l_Capacity) * 4))
                            : nullptr;
}

void DISP_LightListFree(DISP_tdst_LightList* list)
{
    if (list->dpst_Lights)
        nok::Free(list->dpst_Lights.Get());
    list->dpst_Lights = nullptr;
    list->l_Capacity = 0;
    list->ul_Count = 0;
}

void DISP_LightListClear(DISP_tdst_LightList* list)
{
    list->ul_Count = 0;
}

void DISP_LightListAdd(DISP_tdst_LightList* list, void* light)
{
    // A full list keeps what it has.
    if (static_cast<int32_t>(list->ul_Count) >= list->l_Capacity)
        return;
    list->dpst_Lights[list->ul_Count++] = light;
}
