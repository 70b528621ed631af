// The game object header, its flag words and the records of its components.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct WOR_tdst_World;
struct VIS_tdst_Visual;
struct ANI_tdst_Anim;
struct DYN_tdst_Dyna;
struct AI_tdst_Instance;
struct AI_tdst_Message;
struct GRP_tdst_Group;
struct GOBJ_tdst_Object;
struct MDF_tdst_Modifier;
struct EVE_tdst_ListTracks;
struct COL_tdst_ObjectCollision;
class MDF_WindSlot;

// OBJ_IdentityFlags: which components an object has.
enum : uint32_t
{
    // Bones are refused by activation and by display. A bone among an object's fathers puts that
    // object into the late hierarchy table when it is activated.
    OBJ_C_IdentityFlag_Bone = 0x00000001,
    OBJ_C_IdentityFlag_Anims = 0x00000002,
    OBJ_C_IdentityFlag_Dyna = 0x00000004,
    // The hierarchy record of such an object is not freed when its father is detached; the object
    // only drops its pointer to it.
    OBJ_C_IdentityFlag_SharedMatrix = 0x00000008,
    OBJ_C_IdentityFlag_Lights = 0x00000010,
    OBJ_C_IdentityFlag_AI = 0x00000020,
    OBJ_C_IdentityFlag_DesignStruct = 0x00000040,
    OBJ_C_IdentityFlag_UnitBV = 0x00000080,
    OBJ_C_IdentityFlag_ColMap = 0x00000100,
    OBJ_C_IdentityFlag_ZDM = 0x00000200,
    OBJ_C_IdentityFlag_ZDE = 0x00000400,
    OBJ_C_IdentityFlag_SecondAnim = 0x00000800,
    OBJ_C_IdentityFlag_BaseObject = 0x00001000,
    OBJ_C_IdentityFlag_ExtendedObject = 0x00002000,
    OBJ_C_IdentityFlag_Visu = 0x00004000,
    OBJ_C_IdentityFlag_Msg = 0x00008000,
    OBJ_C_IdentityFlag_HasInitialPos = 0x00010000,
    OBJ_C_IdentityFlag_Generated = 0x00020000,
    OBJ_C_IdentityFlag_Links = 0x00040000,
    OBJ_C_IdentityFlag_OBBox = 0x00080000,
    OBJ_C_IdentityFlag_AdditionalMatrix = 0x00200000,
    OBJ_C_IdentityFlag_Hierarchy = 0x00400000,
    OBJ_C_IdentityFlag_Group = 0x00800000,
    OBJ_C_IdentityFlag_AddMatArePointer = 0x01000000,
    OBJ_C_IdentityFlag_Events = 0x02000000,
    OBJ_C_IdentityFlag_FlashMatrix = 0x04000000,
    OBJ_C_IdentityFlag_DroppedWord = 0x08000000,
    OBJ_C_IdentityFlag_Anims8Channels = 0x10000000,
    OBJ_C_IdentityFlag_SoundParam = 0x20000000,
    OBJ_C_IdentityFlag_SecondDisplay = 0x40000000,

    // Bits that need the base record, and those that need the extended one.
    OBJ_C_IdentityFlags_NeedBase = 0x2 | 0x4 | 0x4000 | 0x200000 | 0x400000 | 0x1000000,
    // An identity can meet both masks: 0x4020 (visual and AI) needs the base record for 0x4000 and
    // the extended one for 0x20.
    OBJ_C_IdentityFlags_NeedExtended =
        0x10 | 0x20 | 0x40 | 0x100 | 0x200 | 0x400 | 0x8000 | 0x40000 | 0x2000000 | 0x8000000 | 0x20000000,
};

// OBJ_StatusFlags: what the engine does with the object now.
enum : uint32_t
{
    // Goes together with membership of the world's active tables. Setting it by hand makes
    // activation return at once, and the object then joins none of them.
    OBJ_C_StatusFlag_Active = 0x00000001,
    OBJ_C_StatusFlag_Visible = 0x00000002,
    OBJ_C_StatusFlag_Culled = 0x00000004,
    OBJ_C_StatusFlag_AI = 0x00000020,
    // Detaching from the super world looks for children only when this bit is set; without it
    // their father pointers are not visited.
    OBJ_C_StatusFlag_HasChild = 0x00000040,
    OBJ_C_StatusFlag_Detection = 0x00000080,
    OBJ_C_StatusFlags_FileBits = 0x0000FF00,
    OBJ_C_StatusFlag_SectoHide = 0x00020000,
    OBJ_C_StatusFlag_Present = 0x00040000,
    OBJ_C_StatusFlag_ForceAI = 0x00100000,
    // Keeps the object from joining the display lists, and an attempt to add it sets its display
    // level to 0.
    OBJ_C_StatusFlag_Hidden = 0x00200000,
    // Blocks activation, as does the ExcludedUntilReset bit; an object that has it is also left
    // out of the list of children.
    OBJ_C_StatusFlag_Deactivated = 0x00400000,
    OBJ_C_StatusFlag_Billboard = 0x00800000,
    OBJ_C_StatusFlag_CopiedOnDuplicate = 0x01000000,
    OBJ_C_StatusFlag_FrozenBV = 0x02000000,
    OBJ_C_StatusFlag_ExcludedUntilReset = 0x04000000,
    OBJ_C_StatusFlag_NeverExcluded = 0x08000000,
    OBJ_C_StatusFlag_AlwaysVisible = 0x10000000,
    OBJ_C_StatusFlag_InitHidden = 0x20000000,
    OBJ_C_StatusFlag_InitDeactivated = 0x40000000,
    OBJ_C_StatusFlag_ClearedOnReset = 0x80000000,
};

// uc_ControlFlags run-time marks.
enum : uint8_t
{
    OBJ_C_ControlFlag_StartCallbacksDone = 0x01,
    OBJ_C_ControlFlag_Started = 0x02,
    // While this and the Active status bit are both clear, OBJ_ActivateNew takes the object to be
    // in no component table and skips the duplicate search.
    OBJ_C_ControlFlag_Attached = 0x04,
    OBJ_C_ControlFlag_GeneratorIdle = 0x08,
    OBJ_C_ControlFlag_WindFollower = 0x10,
    OBJ_C_ControlFlag_WindPlain = 0x20,
};

// uc_Marks bits.
enum : uint8_t
{
    OBJ_C_Mark_Merged = 0x10,
    OBJ_C_Mark_ScriptPass = 0x20,
    OBJ_C_Mark_DynaPass = 0x40,
    OBJ_C_Mark_HierarchyPass = 0x80,
};

// The bounding volume. Words 0-5 hold the box (min, max), or a sphere
// (centre, radius, unused, marker -1) or a cylinder (centre, radius, half
// height, marker -2); the short form stops after the reference box.
struct OBJ_tdst_BV
{
    MATH_tdst_Vector st_Min;
    MATH_tdst_Vector st_Max;
    MATH_tdst_Vector st_RefMin;
    MATH_tdst_Vector st_RefMax;
    MATH_tdst_Vector st_OBBMin; // long form only
    MATH_tdst_Vector st_OBBMax;
};
static_assert(sizeof(OBJ_tdst_BV) == 72);
// Four vectors of 12 bytes. In a block of this size st_OBBMin and st_OBBMax lie past the end and
// must not be touched.
inline constexpr uint32_t OBJ_C_BV_ShortSize = 48;
inline constexpr uint32_t OBJ_C_BV_LongSize = 72;

struct OBJ_tdst_GameObject;

struct OBJ_tdst_Hierarchy
{
    Ptr32<OBJ_tdst_GameObject> pst_FatherInit;
    // The link that the walks up the hierarchy and the searches for children follow;
    // st_FatherInit's counterpart is cleared along with it when the father is detached.
    Ptr32<OBJ_tdst_GameObject> pst_Father;
    MATH_tdst_Matrix st_LocalMatrix;
};
// Two 4-byte references and a 68-byte matrix: 4 + 4 + 68 = 76.
static_assert(sizeof(OBJ_tdst_Hierarchy) == 76);

// An additional position: a value (0 when made), an object and a word.
struct OBJ_tdst_AddPosition
{
    Ptr32<MATH_tdst_Matrix> pst_Matrix; // the matrix a bone link follows, set after load
    Ptr32<OBJ_tdst_GameObject> pst_Object;
    uint32_t ul_Value;
};
static_assert(sizeof(OBJ_tdst_AddPosition) == 12);

struct OBJ_tdst_AddMatrices
{
    uint32_t ul_Count;
    Ptr32<uint8_t> p_Array; // MATH_tdst_Matrix[], or OBJ_tdst_AddPosition[] with identity 0x1000000
};
static_assert(sizeof(OBJ_tdst_AddMatrices) == 8);

struct OBJ_tdst_Base
{
    // One slot for two types, told apart only by the identity bits. Read it through
    // OBJ_pst_GetVisual or OBJ_pst_GetAnim, which test the bit before they cast.
    Ptr32<uint8_t> p_VisuOrAnim; // VIS_tdst_Visual (0x4000) or ANI_tdst_Anim (0x2)
    Ptr32<DYN_tdst_Dyna> pst_Dyna;
    Ptr32<OBJ_tdst_Hierarchy> pst_Hierarchy;
    Ptr32<OBJ_tdst_AddMatrices> pst_AddMatrices;
    uint32_t ul_DisplayWord;
};
static_assert(sizeof(OBJ_tdst_Base) == 20);

struct OBJ_tdst_ParamRecord
{
    uint32_t ul_MaskA;
    uint32_t aul_Words1[4];
    MATH_tdst_Vector ast_Vectors[2];
    Ptr32<OBJ_tdst_GameObject> apst_Objects[4];
    uint32_t aul_Words2[4];
    uint32_t ul_MaskB;
    uint32_t ul_MaskBInit;
    uint32_t ul_Last;
};
// In words: 1 + 4 + 6 + 4 + 4 + 1 + 1 + 1 = 22.
static_assert(sizeof(OBJ_tdst_ParamRecord) == 22 * 4);

struct OBJ_tdst_SoundParam
{
    int32_t l_Value;
    uint32_t ul_Word1;
    uint32_t ul_Word2;
    float f_Float1;
    float f_Float2;
    uint32_t ul_Last;
};
static_assert(sizeof(OBJ_tdst_SoundParam) == 6 * 4);

struct OBJ_tdst_LinkTable
{
    Ptr32<uint8_t> p_Links;
    uint32_t ul_Count;
};
static_assert(sizeof(OBJ_tdst_LinkTable) == 8);

// Room for five script messages of 52 bytes and their count.
struct OBJ_tdst_MessageBox
{
    uint8_t auc_Messages[5 * 52];
    uint32_t ul_Count;
};
static_assert(sizeof(OBJ_tdst_MessageBox) == 264);

struct OBJ_tdst_Extended
{
    Ptr32<COL_tdst_ObjectCollision> pst_Col;
    Ptr32<AI_tdst_Instance> pst_Ai;
    Ptr32<OBJ_tdst_ParamRecord> pst_Design;
    Ptr32<GRP_tdst_Group> pst_Group;
    Ptr32<GOBJ_tdst_Object> pst_Light;
    Ptr32<OBJ_tdst_MessageBox> pst_Msg;
    Ptr32<OBJ_tdst_LinkTable> pst_Links;
    // No identity bit stands for modifiers: the table code tests this pointer itself to decide on
    // the modifier tables.
    Ptr32<MDF_tdst_Modifier> pst_Modifiers;
    Ptr32<EVE_tdst_ListTracks> pst_Events;
    Ptr32<OBJ_tdst_SoundParam> pst_SoundParam;
    uint16_t uw_FlagsA;
    uint16_t uw_FlagsAInit;
    uint8_t uc_AiPrio; // execution order, 127 by default
    uint8_t uc_FileByte;
    uint16_t uw_FlagsB;
    uint32_t ul_FileWord;
    float f_DisplayDistance2;
    uint16_t uw_ObjectList;
    uint16_t uw_ObjectListSlot;
    float f_TimeFactor;
    Ptr32<MDF_WindSlot> pst_WindSlot;
    uint32_t ul_Spare;
};
// Ten references take 40 bytes, the flags and bytes up to uw_FlagsB 8, and the rest 24.
static_assert(sizeof(OBJ_tdst_Extended) == 72);

struct OBJ_tdst_GameObject
{
    uint32_t ul_IdentityFlags;
    uint32_t ul_StatusFlags;
    uint8_t uc_ControlFlags;
    uint8_t uc_SecondByte; // 16 when the file has 0
    int16_t w_BroadPhaseSlot;
    // One block of one to three matrices in a row. The identity bits decide how many there are and
    // at which index each one sits.
    Ptr32<MATH_tdst_Matrix> pst_Matrices;
    Ptr32<OBJ_tdst_BV> pst_BV;
    Ptr32<OBJ_tdst_Base> pst_Base;
    Ptr32<OBJ_tdst_Extended> pst_Extended;
    uint8_t uc_DisplayLevel;
    uint8_t uc_FileByte;
    uint8_t uc_Category;
    uint8_t uc_Marks;
    // Read when the object is detached from the super world: below 1 no world is left, and the
    // Active and Visible bits are cleared.
    int32_t l_WorldRefCount;
    Ptr32<WOR_tdst_World> pst_World;
};
static_assert(sizeof(OBJ_tdst_GameObject) == 40);

// Matrices of the block: the global one, the initial one (0x10000), the third one (0x4000000).
inline MATH_tdst_Matrix* OBJ_pst_GetGlobalMatrix(const OBJ_tdst_GameObject* o)
{
    return o->pst_Matrices.Get();
}
inline MATH_tdst_Matrix* OBJ_pst_GetInitialMatrix(const OBJ_tdst_GameObject* o)
{
    // The bit vouches for a second matrix in the block. Raising it on an existing object needs a
    // larger block, and moves the third matrix from index 1 to index 2.
    return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos) ? o->pst_Matrices.Get() + 1 : nullptr;
}
inline MATH_tdst_Matrix* OBJ_pst_GetThirdMatrix(const OBJ_tdst_GameObject* o)
{
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_FlashMatrix))
        return nullptr;
    // The third matrix closes up when there is no initial one: identity 0x4000000 gives index 1,
    // 0x4010000 gives index 2.
    return o->pst_Matrices.Get() + ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos) ? 2 : 1);
}
inline uint32_t OBJ_ul_MatrixCount(uint32_t identity)
{
    // Has to agree with the indices used by the accessors above: 0x4010000 gives 3 matrices, 3 *
    // 68 = 204 bytes.
    return 1u + ((identity & OBJ_C_IdentityFlag_HasInitialPos) ? 1u : 0u) +
           ((identity & OBJ_C_IdentityFlag_FlashMatrix) ? 1u : 0u);
}
inline OBJ_tdst_Hierarchy* OBJ_pst_GetHierarchy(const OBJ_tdst_GameObject* o)
{
    // The bit counts as well as the pointer: once it is cleared the result is null even if the
    // record is still there, so code that frees the record must fetch it first.
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) || !o->pst_Base)
        return nullptr;
    return o->pst_Base->pst_Hierarchy.Get();
}
inline VIS_tdst_Visual* OBJ_pst_GetVisual(const OBJ_tdst_GameObject* o)
{
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) || !o->pst_Base)
        return nullptr;
    return reinterpret_cast<VIS_tdst_Visual*>(o->pst_Base->p_VisuOrAnim.Get());
}
inline ANI_tdst_Anim* OBJ_pst_GetAnim(const OBJ_tdst_GameObject* o)
{
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) || !o->pst_Base)
        return nullptr;
    return reinterpret_cast<ANI_tdst_Anim*>(o->pst_Base->p_VisuOrAnim.Get());
}
