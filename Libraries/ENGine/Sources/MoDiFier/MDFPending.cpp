// Modifiers are built by a later issue: no list holds a modifier
// until then.
#include "MDFmodifier.h"

uint32_t MDF_ul_ListFlags(const MDF_tdst_Modifier*)
{
    return 0;
}
void MDF_CopyModifierList(OBJ_tdst_GameObject*, const OBJ_tdst_GameObject*) {}
void MDF_DestroyModifierList(OBJ_tdst_GameObject*) {}

// Without modifier types a list reads as empty.
uint32_t MDF_LoadModifierList(Ptr32<MDF_tdst_Modifier>*, char**, const char*, int32_t, OBJ_tdst_GameObject*)
{
    return 0;
}
MDF_WindSlot* MDF_WindSlot_CreateFollower()
{
    return nullptr;
}
MDF_WindSlot* MDF_WindSlot_CreatePlain()
{
    return nullptr;
}
uint32_t* MDF_WindSlot_FollowerItem(MDF_WindSlot*)
{
    return nullptr;
}

void MDF_AfterLoadAttachedObjects(OBJ_tdst_GameObject*) {}
// Without modifier types no modifier has a group to point at.
void MDF_SetGroupOnObjects(OBJ_tdst_GameObject*, GRP_tdst_Group*) {}

void MDF_WorldBracketApply(OBJ_tdst_GameObject*) {}
void MDF_WorldBracketUnapply(OBJ_tdst_GameObject*) {}
void MDF_WorldFramePass(WOR_tdst_World*) {}

// Without modifiers there is no rope, spring or instancer state to record.
uint32_t MDF_ul_RecordedExtraBytes(const OBJ_tdst_GameObject*, uint16_t)
{
    return 0;
}
void MDF_CaptureRecorded(OBJ_tdst_GameObject*, uint16_t, uint8_t*, uint32_t) {}
void MDF_RestoreRecorded(OBJ_tdst_GameObject*, uint16_t, const uint8_t*, const uint8_t*, float, float) {}
bool MDF_b_HasModifierType(const OBJ_tdst_GameObject*, uint32_t)
{
    return false;
}

// No modifier type or wind source exists yet: nothing to fill, make, free or
// put back.
void MDF_InitModifierTypes() {}
void MDF_WindSources_Create() {}
void MDF_WindSources_Free() {}
void MDF_ReinitAll(OBJ_tdst_GameObject*) {}

// No modifier, nothing to step or draw.
void MDF_Shadow_DrawAll() {}
void MDF_Ripple_StepAll() {}
void MDF_WaveGrid_BeginFrame() {}
void MDF_Trail_DrawAll() {}
void MDF_ParticleGenerator_DrawAll() {}
void MDF_ApplyPass(OBJ_tdst_GameObject*, uint32_t) {}
void MDF_UnapplyDisplayPass(OBJ_tdst_GameObject*) {}
void MDF_ApplyDrawModifiers(OBJ_tdst_GameObject*) {}
void MDF_UnapplyDrawModifiers(OBJ_tdst_GameObject*) {}
