// Actions and action kits: the records as loaded from the data bigfile.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct EVE_tdst_ListTracksData;
struct LOA_tdst_KeyTable;
struct ANI_tdst_BoneVisuals;

// uc_Flags of a transition
enum : uint8_t
{
    ACT_C_Transition_SameFraction = 0x01,
    ACT_C_Transition_InverseFraction = 0x02,
    ACT_C_Transition_Entry = 0x10,
    ACT_C_Transition_EntryWhenCurrent = 0x40,
};

// uc_Blend: length in frames minus one in bits 0-5, ease-in and ease-out.
enum : uint8_t
{
    ACT_C_Blend_LengthMask = 0x3F,
    ACT_C_Blend_EaseIn = 0x40,
    ACT_C_Blend_EaseOut = 0x80,
};

// Transition-table keys of the blend bytes of an overlay action.
inline constexpr uint32_t ACT_C_Key_BlendIn = 0xFFFE;
inline constexpr uint32_t ACT_C_Key_BlendOut = 0xFFFD;

struct ACT_tdst_Transition
{
    int16_t w_Action;
    uint8_t uc_Flags;
    uint8_t uc_Blend;
};
static_assert(sizeof(ACT_tdst_Transition) == 4);

inline constexpr uint32_t ACT_C_Channels = 8;

struct ACT_tdst_ActionItem
{
    Ptr32<EVE_tdst_ListTracksData> apst_Tracks[ACT_C_Channels];
    float f_Frequency;
    Ptr32<LOA_tdst_KeyTable> pst_Transitions; // pairs {key, transition}
    Ptr32<ANI_tdst_BoneVisuals> pst_ShapeTable;
    uint8_t uc_Repeats;
    uint8_t uc_Unused;
    uint8_t uc_ItemFlags;
    uint8_t uc_CustomBits;
    uint16_t uw_CustomFlags;
    uint8_t uc_Zero;
    uint8_t uc_Spare;
};
static_assert(sizeof(ACT_tdst_ActionItem) == 52);

// The items follow the header.
struct ACT_tdst_Action
{
    uint8_t uc_ItemCount;
    uint8_t uc_LoopItem;
    uint16_t uw_RefCount;
};
static_assert(sizeof(ACT_tdst_Action) == 4);

inline ACT_tdst_ActionItem* ACT_pst_Items(const ACT_tdst_Action* action)
{
    return reinterpret_cast<ACT_tdst_ActionItem*>(const_cast<ACT_tdst_Action*>(action) + 1);
}

inline constexpr uint8_t ACT_C_NoLoop = 255;

// The action slots follow the header.
struct ACT_tdst_ActionKit
{
    uint16_t uw_ActionCount;
    uint16_t uw_RefCount;
    Ptr32<Ptr32<ACT_tdst_Action>> ppst_InitActions;
};
static_assert(sizeof(ACT_tdst_ActionKit) == 8);

inline Ptr32<ACT_tdst_Action>* ACT_pst_Actions(const ACT_tdst_ActionKit* kit)
{
    return reinterpret_cast<Ptr32<ACT_tdst_Action>*>(const_cast<ACT_tdst_ActionKit*>(kit) + 1);
}

inline ACT_tdst_Action* ACT_pst_GetAction(const ACT_tdst_ActionKit* kit, uint32_t index)
{
    return kit && index < kit->uw_ActionCount ? ACT_pst_Actions(kit)[index].Get() : nullptr;
}
