// The table of effect types. A type whose row is null is not built yet:
// creating it fails as for an unknown type.
#include "GFXprivate.h"

const GFX_tdst_Type* const GFX_gapst_Types[GFX_C_NbTypes] = {
    nullptr,                    // 0
    &GFX_gst_BeamType,          // 1
    &GFX_gst_LightningType,     // 2
    nullptr,                    // 3 unused: no constructor
    &GFX_gst_GlowType,          // 4
    &GFX_gst_FlareType,         // 5
    &GFX_gst_PuffType,          // 6
    &GFX_gst_GridType,          // 7
    &GFX_gst_MotionStreakType,  // 8
    &GFX_gst_SparksType,        // 9
    &GFX_gst_StreaksType,       // 10
    &GFX_gst_FlashType,         // 11
    &GFX_gst_RibbonType,        // 12
    &GFX_gst_EmitterType,       // 13
    &GFX_gst_FrameType,         // 14
    &GFX_gst_WipeType,          // 15
    &GFX_gst_MapType,           // 16
    &GFX_gst_ObjectDisplayType, // 17
    &GFX_gst_RaysType,          // 18
    &GFX_gst_TextBurstType,     // 19
    &GFX_gst_RingsType,         // 20
    &GFX_gst_ShaftType,         // 21
    &GFX_gst_DebrisType,        // 22
    &GFX_gst_PanelType,         // 23
    &GFX_gst_OverlayType,       // 24
    &GFX_gst_FadeType,          // 25
    &GFX_gst_SequencerType,     // 26
};
