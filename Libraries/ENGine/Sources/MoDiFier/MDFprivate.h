// What only the modifier module uses: the shared routines of the type table
// and the callbacks of each family of types.
#pragma once

#include <cstdint>
#include <cstring>

#include "MDFmodifier.h"
#include "base/memory/Allocator.h"

struct LOA_tdst_Cursor;

// A zeroed block of the main heap; raises nok::MemoryException when none is left.
inline void* MDF_p_AllocZero(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}

// A data block of type T: a copy of the source when one is given, else the
// defaults the caller passes.
template <class T> T* MDF_NewData(const void* source, const T& defaults)
{
    T* p = static_cast<T*>(MDF_p_AllocZero(sizeof(T)));
    *p = source ? *static_cast<const T*>(source) : defaults;
    return p;
}

// The routines that do nothing, shared by the rows.
void MDF_EmptyCreate(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_EmptyDestroy(MDF_tdst_Modifier* modifier);
void MDF_EmptyApply(MDF_tdst_Modifier* modifier, void* target);
void MDF_EmptyReinit(MDF_tdst_Modifier* modifier);
void MDF_EmptyCollectTextures(MDF_tdst_Modifier* modifier, uint8_t* textureMap);
// Frees the data block and clears the pointer.
void MDF_FreeDataAndClear(MDF_tdst_Modifier* modifier);

// Whether the paused bit stops the instance's Apply.
inline bool MDF_b_Paused(const MDF_tdst_Modifier* modifier)
{
    return (modifier->ul_Flags & MDF_C_Flag_Paused) != 0;
}

// Marks the cursor short: the block is refused.
uint32_t MDF_RefuseBlock(LOA_tdst_Cursor* cursor);

// The instance id carried by the data of a particle generator (type 23);
// false when there is none.
bool MDF_b_ParticleGeneratorId(const MDF_tdst_Modifier* modifier, uint32_t* id);

// The member of the group with that index; null past the members, for a
// free slot or without a group.
OBJ_tdst_GameObject* MDF_GroupMember(const GRP_tdst_Group* group, int64_t index);

struct GOBJ_tdst_Object;
// Marks the textures of the material, or without one those of the owner's
// visual material.
void MDF_MarkMaterialTextures(GOBJ_tdst_Object* material, OBJ_tdst_GameObject* owner, uint8_t* textureMap);

struct MATH_tdst_Matrix;
// The owner's additional matrix of that index, in its space: the matrix
// itself, or the one its position entry follows; identity past the array.
MATH_tdst_Matrix MDF_AdditionalMatrix(OBJ_tdst_GameObject* owner, uint32_t index);
