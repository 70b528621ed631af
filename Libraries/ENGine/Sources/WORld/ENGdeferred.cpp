// The deferred-release ring: visuals of removed objects are freed only once
// the display no longer draws from their buffers.
#include "ENGloop.h"

#include "DISdata.h"
#include "OBJgameobject.h"

int32_t ENG_gi_DeferredReleaseOn = 1;

namespace
{
constexpr uint32_t RingMask = ENG_C_DeferredReleaseSize - 1;
static_assert((ENG_C_DeferredReleaseSize & RingMask) == 0);
// Frames the display may still use a removed object's buffers.
constexpr uint32_t FramesInFlight = 4;

uint32_t s_ul_Write = 0;
uint32_t s_ul_Read = 0;
} // namespace

ENG_tdst_DeferredRelease ENG_gast_DeferredRelease[ENG_C_DeferredReleaseSize];

int32_t ENG_DeferVisualRelease(VIS_tdst_Visual* visual)
{
    // Headless, no frame is ever presented: nothing could use the buffers.
    if (!visual || !ENG_gpst_DisplayData || ((s_ul_Write + 1) & RingMask) == s_ul_Read)
        return 0;
    ENG_gast_DeferredRelease[s_ul_Write] = {visual, ENG_gpst_DisplayData->ul_FrameCounter + FramesInFlight};
    s_ul_Write = (s_ul_Write + 1) & RingMask;
    return 1;
}

void ENG_FlushDeferredReleases(int32_t force)
{
    const uint32_t waiting = (s_ul_Write - s_ul_Read) & RingMask;
    uint32_t i = s_ul_Read;
    for (uint32_t n = 0; n < waiting; ++n, i = (i + 1) & RingMask)
    {
        ENG_tdst_DeferredRelease& e = ENG_gast_DeferredRelease[i];
        // Without a display nothing draws any more: every entry is due.
        if (!force && ENG_gpst_DisplayData && ENG_gpst_DisplayData->ul_FrameCounter < e.ul_ReleaseFrame)
        {
            s_ul_Read = i;
            return;
        }
        OBJ_FreeVisual(e.pst_Visual);
        e.pst_Visual = nullptr;
    }
    s_ul_Read = s_ul_Write = 0;
}

void ENG_SetDeferredRelease(int32_t on)
{
    ENG_gi_DeferredReleaseOn = on;
}

uint32_t ENG_ul_DeferredReleaseCount()
{
    return (s_ul_Write - s_ul_Read) & RingMask;
}
