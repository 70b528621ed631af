// The animation record of an object, its action players and their blend
// channels.
#pragma once

#include <cstdint>

#include "ACTstruct.h"
#include "Events/EVEstruct.h"
#include "Math/MATHstruct.h"
#include "Ptr32.h"
#include "VISstruct.h"

struct GRP_tdst_Group;
struct ANI_tdst_BoneVisuals;
struct LIGHT_tdst_ObjectLights;
struct LOA_tdst_Handle;
struct OBJ_tdst_GameObject;
struct VIS_tdst_Visual;

// uw_ChannelFlags
enum : uint16_t
{
    ANI_C_Channel_Eight = 0x01,       // channel 0: the block holds 8 channels
    ANI_C_Channel_Accumulated = 0x02, // channel 0: pose blending uses accumulated weights
    ANI_C_Channel_KeepWeight = 0x04,
    ANI_C_Channel_KeepOnRestart = 0x08,
    ANI_C_Channel_NotDominant = 0x10,
    ANI_C_Channel_Resync = 0x20,
    ANI_C_Channel_AtEnd = 0x40, // channel 0: the channels stand at their end
};

struct ANI_tdst_Channel
{
    EVE_tdst_ListTracks st_Tracks; // shared data, own play states
    uint16_t uw_ChannelFlags;
    uint16_t uw_FrameCount;
    float f_Speed;
    float f_Weight;
    float f_AccumWeight;
};

struct ANI_tdst_ChannelSet
{
    Ptr32<ANI_tdst_Channel> pst_Channels;
    float f_Frequency;
};

// What the secondary player keeps in its reference area.
struct ANI_tdst_Overlay
{
    float f_OverlayWeight;
    uint32_t aul_BoneMask[2];
    uint8_t uc_BlendIn;
    uint8_t uc_BlendOut;
    uint8_t uc_OverlayRepeats;
};

// uw_PlayFlags
enum : uint16_t
{
    ANI_C_Play_RootModeMask = 0x0F,
    ANI_C_Play_Ended = 0x80,
};

// uc_BlendFlags
enum : uint8_t
{
    ANI_C_Blend_Extrapolated = 0x04,
    ANI_C_Blend_RootOnly = 0x08,
    ANI_C_Blend_Frozen = 0x80,
};

// uc_BlendMode
enum : uint8_t
{
    ANI_C_BlendMode_CatchUp = 0x01,
    ANI_C_BlendMode_ComputeVelocity = 0x02,
    ANI_C_BlendMode_Extrapolate = 0x04,
};

struct ANI_tdst_Player
{
    uint16_t uw_PlayFlags;
    ANI_tdst_ChannelSet st_Channels;
    union
    {
        MATH_tdst_Matrix st_Reference;
        ANI_tdst_Overlay st_Overlay;
    };
    uint16_t uw_Action;
    uint8_t uc_Item;
    uint8_t uc_BlendFlags;
    uint8_t uc_BlendMode;
    uint8_t uc_BlendByte;
    uint16_t uw_BlendProgress;
    float f_CatchUpTime;
    float f_BlendFactor;
};

// The resource handles of the graphics library a record holds.
struct ANI_tdst_HandleSet
{
    uint32_t ul_Count;
    Ptr32<Ptr32<LOA_tdst_Handle>> ppst_Handles;
};

// uc_PlayerFlags
enum : uint8_t
{
    ANI_C_Player_Current = 0x01,
    ANI_C_Player_Blend = 0x02,
    ANI_C_Player_Secondary = 0x10,
    ANI_C_Player_CopyMask = 0xED,
};

// uc_AnimFlags
enum : uint8_t
{
    ANI_C_Anim_KeysEvaluated = 0x01,
    ANI_C_Anim_PoseComputed = 0x02,
};

// uc_DisplayFlags
enum : uint8_t
{
    ANI_C_Display_Changed = 0x08,
    ANI_C_Display_VisualRefSet = 0x10,
    ANI_C_Display_LightSet = 0x20,
};

inline constexpr uint16_t ANI_C_NoAction = 0xFFFF;
inline constexpr uint8_t ANI_C_NoItem = 255;

struct ANI_tdst_Anim
{
    uint8_t uc_AnimFlags;
    uint8_t uc_PlayerFlags;
    uint8_t uc_DeferredStart;
    uint8_t uc_Holds; // ANI_C_Holds_Kit
    Ptr32<GRP_tdst_Group> pst_SkeletonModel;
    Ptr32<GRP_tdst_Group> pst_Skeleton;
    Ptr32<GRP_tdst_Group> pst_OwnSkeleton;
    Ptr32<ANI_tdst_BoneVisuals> pst_DefaultShape;
    Ptr32<ANI_tdst_BoneVisuals> pst_Shape;
    Ptr32<ANI_tdst_Player> apst_Players[4];
    Ptr32<ANI_tdst_Player> pst_SecondaryPlayer;
    Ptr32<ACT_tdst_Action> pst_CurrentAction;
    Ptr32<ACT_tdst_ActionKit> pst_ActionKit;
    ACT_tdst_Transition st_PendingTransition;
    uint16_t uw_CurrentAction;
    uint8_t uc_CurrentItem;
    uint8_t uc_RepeatsLeft;
    uint16_t uw_NextAction;
    uint16_t uw_StartFrame;
    float f_DeferredTime;
    uint8_t uc_SkeletonFlags;
    uint8_t uc_DisplayBits; // the graphics library's
    uint16_t uw_Spare;
    uint32_t ul_PoseFlags;
    uint32_t aul_DisplayValues[3];
    uint8_t uc_DisplayFlags;
    uint8_t uc_AimFade; // calls of the bones' return to rest
    uint8_t auc_Spare[2];
    Ptr32<ANI_tdst_HandleSet> pst_HandleSet;
    Ptr32<OBJ_tdst_GameObject> pst_VisualRef;
    Ptr32<LOA_tdst_Handle> pst_Handle;
    Ptr32<OBJ_tdst_GameObject> pst_LightObject;
    Ptr32<Ptr32<VIS_tdst_Visual>> apst_SavedBoneVisuals;
    uint32_t ul_SavedBoneVisualCount;
    // The keys the object file gave, until the skeleton load resolves them;
    // kept apart so that no key is ever taken for an address.
    uint32_t ul_AnimationKey;
    uint32_t ul_ShapeKey;
    uint32_t ul_GroupKey;
    // Lighting, the graphics library's: the explicit ambient source and the
    // ambient state laid out as in a visual, the lights the object keeps and
    // the display frame of their last update.
    Ptr32<OBJ_tdst_GameObject> pst_AmbientSource;
    float af_AmbientStart[3];
    uint32_t aul_AmbientColours[3];
    uint32_t ul_AmbientFlags;
    Ptr32<LIGHT_tdst_ObjectLights> pst_Lights;
    uint32_t ul_LightingStamp;
    // The reference the graphics take for the whole skeleton.
    VIS_tdst_Reference st_Reference;
};

// uc_DisplayBits
enum : uint8_t
{
    ANI_C_DisplayBit_DynamicLight = 0x02, // lights chosen every frame
};

// uc_SkeletonFlags
enum : uint8_t
{
    ANI_C_Skeleton_HasGeometry = 0x01,
    ANI_C_Skeleton_Loaded = 0x04,
};

// uc_Holds: references the record took and gives back.
enum : uint8_t
{
    ANI_C_Holds_Kit = 0x01, // the kit's references, taken at attach
};

// A player slot holds an address, or 0 or -1 for none.
inline ANI_tdst_Player* ANI_pst_Player(const Ptr32<ANI_tdst_Player>& slot)
{
    return slot.Raw() == Ptr32<ANI_tdst_Player>::Invalid ? nullptr : slot.Get();
}
