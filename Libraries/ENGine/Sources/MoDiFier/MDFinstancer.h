// Instancer (31): the animated sub-objects of the modifier drawn again at
// each enabled placement; stored parameters (16): a versioned block of nine
// values kept from the object file.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

// The modifier type of the instancer.
inline constexpr uint32_t MDF_Instancer = 31;
inline constexpr int32_t MDF_C_InstancerSlots = 5;

struct MDF_tdst_Placement
{
    MATH_tdst_Matrix st_Matrix;
    uint32_t ul_SubObject; // slot 0-4
    uint32_t ul_Enabled;   // 0: not drawn
};

struct MDF_tdst_Instancer
{
    Ptr32<OBJ_tdst_GameObject> apst_SubObjects[MDF_C_InstancerSlots];
    int32_t l_NumPlacements;
    MDF_tdst_Placement* dst_Placements; // owned; null without placements
    int32_t l_Capacity;
};

void MDF_Instancer_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_Instancer_Destroy(MDF_tdst_Modifier* modifier);
void MDF_Instancer_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_Instancer_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);

// The object's first instancer, null without an extended record or none.
MDF_tdst_Modifier* MDF_FindInstancer(OBJ_tdst_GameObject* object);
// Sizes the placements: below 1 frees them, else keeps the first ones and
// zeroes the new ones.
void MDF_Instancer_SetCount(MDF_tdst_Modifier* modifier, int32_t n);
int32_t MDF_Instancer_CountEnabled(const MDF_tdst_Modifier* modifier);
// The enabled share of the placements in percent, 0 without any.
int32_t MDF_Instancer_EnabledPercent(const MDF_tdst_Modifier* modifier);
// Placement access of the scripts: an index past the count does nothing and
// reads 0.
void MDF_Instancer_SetPlacement(MDF_tdst_Modifier* modifier, int32_t index, const MATH_tdst_Vector* position,
                                const MATH_tdst_Vector* x, const MATH_tdst_Vector* y, const MATH_tdst_Vector* z);
void MDF_Instancer_SetPlacementObject(MDF_tdst_Modifier* modifier, int32_t index, int32_t subObject);
uint32_t MDF_Instancer_GetPlacementObject(const MDF_tdst_Modifier* modifier, int32_t index);
void MDF_Instancer_SetPlacementEnabled(MDF_tdst_Modifier* modifier, int32_t index, uint32_t enabled);
uint32_t MDF_Instancer_GetPlacementEnabled(const MDF_tdst_Modifier* modifier, int32_t index);
OBJ_tdst_GameObject* MDF_Instancer_GetSubObject(const MDF_tdst_Modifier* modifier, int32_t slot);

inline constexpr uint32_t MDF_C_StoredParamsVersion = 256;

struct MDF_tdst_StoredParams
{
    uint32_t ul_Version;
    uint32_t aul_Values[9]; // floats among them kept as their bits
};

void MDF_StoredParams_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_StoredParams_Destroy(MDF_tdst_Modifier* modifier);
uint32_t MDF_StoredParams_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_StoredParams_Reinit(MDF_tdst_Modifier* modifier);
