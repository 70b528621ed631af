// Modifiers: small behaviours attached to a game object, the table of their
// types, the modifier block of an object file and the passes that apply them.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct MDF_tdst_Modifier;
struct GRP_tdst_Group;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct TAB_tdst_Table;
struct LOA_tdst_Cursor;

// Modifier flags that put an object in a world table.
enum : uint32_t
{
    MDF_C_Flag_DisplayPass = 0x1000000,
    MDF_C_Flag_Disabled = 0x2000000, // from the file: loaded, never applied
    MDF_C_Flag_WorldBracket = 0x4000000,
    MDF_C_Flag_WorldFrame = 0x8000000,
    MDF_C_Flag_Passes = 0xF000000, // none of these: a draw modifier
    MDF_C_Flag_Paused = 0x10000000,
};

inline constexpr uint32_t MDF_C_NumTypes = 37;
// The word after the last record of a modifier list.
inline constexpr uint32_t MDF_C_ListEnd = 0xFFFFFFFFu;

// One row of the type table. Apply and Unapply get the object's graphic
// object in the draw and display passes and the object itself in the
// bracket and frame passes. Load reads the type block at the cursor and
// returns its size; a block it cannot take leaves the cursor short.
struct MDF_tdst_ModifierType
{
    uint32_t ul_Type;
    void (*pfn_Create)(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
    void (*pfn_Destroy)(MDF_tdst_Modifier* modifier);
    void (*pfn_Apply)(MDF_tdst_Modifier* modifier, void* target);
    void (*pfn_Unapply)(MDF_tdst_Modifier* modifier, void* target);
    uint32_t (*pfn_Load)(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
    void (*pfn_Reinit)(MDF_tdst_Modifier* modifier);
    void (*pfn_CollectTextures)(MDF_tdst_Modifier* modifier, uint8_t* textureMap);
};

struct MDF_tdst_Modifier
{
    MDF_tdst_ModifierType* pst_Type;
    uint32_t ul_Flags;
    void* p_Data;
    MDF_tdst_Modifier* pst_Next;
    MDF_tdst_Modifier* pst_Prev;
    OBJ_tdst_GameObject* pst_Owner;
    GRP_tdst_Group* pst_Group; // null: the owner's group
};

extern MDF_tdst_ModifierType MDF_gast_ModifierTypes[MDF_C_NumTypes];

// Clears the rows and fills every one; the table is filled on first use too.
void MDF_InitModifierTypes();
// The row of a type number, null past the table.
MDF_tdst_ModifierType* MDF_pst_TypeRow(uint32_t type);

// A new instance of the type on the owner (not linked), null for a type
// number past the table.
MDF_tdst_Modifier* MDF_CreateModifier(OBJ_tdst_GameObject* owner, uint32_t type, const void* source);
// The type's Destroy, then the instance's memory; unlink it first.
void MDF_DestroyModifier(MDF_tdst_Modifier* modifier);
void MDF_UnlinkModifier(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier);
// Appends an instance at the end of the object's list.
void MDF_AppendModifier(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier);

// The flags of every modifier of the list, or-ed.
uint32_t MDF_ul_ListFlags(const MDF_tdst_Modifier* list);
// Replaces the object's modifiers by copies of the source object's, in
// order. A copy whose head still is the source's starts from an empty list.
void MDF_CopyModifierList(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source);
// Destroys every modifier of the object's list and clears the list.
void MDF_DestroyModifierList(OBJ_tdst_GameObject* object);

enum : int32_t
{
    MDF_C_Find_ByOrdinal = 0,
    MDF_C_Find_ById = 1,
};
// By ordinal: the n-th instance (from 0) of the type; by id (type 23 only):
// the instance whose data carries id n.
MDF_tdst_Modifier* MDF_FindModifier(OBJ_tdst_GameObject* object, uint32_t type, int32_t how, uint32_t n);
// The group the instance resolves object numbers in: its own, else the
// owner's, else null.
GRP_tdst_Group* MDF_GetGroup(const MDF_tdst_Modifier* modifier);

// The passes.
void MDF_ApplyDrawModifiers(OBJ_tdst_GameObject* object);
void MDF_UnapplyDrawModifiers(OBJ_tdst_GameObject* object);
void MDF_ApplyPass(OBJ_tdst_GameObject* object, uint32_t mask);
void MDF_UnapplyDisplayPass(OBJ_tdst_GameObject* object);
// World-bracket modifiers of an object, applied around a world update and
// undone after it; the per-frame modifier pass of a world.
void MDF_WorldBracketApply(OBJ_tdst_GameObject* object);
void MDF_WorldBracketUnapply(OBJ_tdst_GameObject* object);
void MDF_WorldBracketApplyAll(TAB_tdst_Table* table);
void MDF_WorldBracketUnapplyAll(TAB_tdst_Table* table);
void MDF_WorldFramePass(WOR_tdst_World* world);

// Pause and resume only toggle the paused bit, on the object's modifiers and
// with bones on those of its skeleton's bones.
void MDF_PauseAll(OBJ_tdst_GameObject* object, int32_t withBones);
void MDF_ResumeAll(OBJ_tdst_GameObject* object, int32_t withBones);
void MDF_ReinitAll(OBJ_tdst_GameObject* object);
void MDF_CollectTextures(MDF_tdst_Modifier* list, uint8_t* textureMap);
// Marks the texture of every listed shadow in the world's texture-use map.
void MDF_Shadow_CollectTextures(uint8_t* textureMap);
// The shared Destroy: frees the data block.
void MDF_FreeData(MDF_tdst_Modifier* modifier);

void GRP_ObjDetachGroup(OBJ_tdst_GameObject* object);

// Recorded states of the rewind recorder: kinds 5 (rope), 6 (vertex
// springs) and 16 (instancer). The bytes a kind needs beyond its fixed part
// (12 per spring vertex, and per rope point past the sixth), the capture into a block's values, and the restore
// at time t of an event of d seconds (next: the following event's values).
uint32_t MDF_ul_RecordedExtraBytes(const OBJ_tdst_GameObject* object, uint16_t kind);
void MDF_CaptureRecorded(OBJ_tdst_GameObject* object, uint16_t kind, uint8_t* values, uint32_t size);
void MDF_RestoreRecorded(OBJ_tdst_GameObject* object, uint16_t kind, const uint8_t* values, const uint8_t* next,
                         float t, float d);
// Whether the object's list holds a modifier of that type (20 rope, 31 instancer).
bool MDF_b_HasModifierType(const OBJ_tdst_GameObject* object, uint32_t type);

struct MATH_tdst_Vector;

// The wind slot object owned by an extended record: kind 0 here, 1 for a
// slot that follows a named source, 2 for one that searches.
class MDF_WindSlot
{
public:
    virtual ~MDF_WindSlot() = default;
    virtual int32_t Kind() const { return 0; }
    virtual void Rebind() {}
    // The wind acting through the slot: 1 with a wind, 0 without.
    virtual int32_t GetWind(MATH_tdst_Vector*) const { return 0; }
    // A world reset puts the slot back to its start: it binds again.
    void Reset() { Rebind(); }
};

// Reads a modifier list of an object file into the list head; returns the
// bytes read, the end marker not counted. Never reads at or past `end`. In
// list mode (flag non-zero) it reads records until the end marker, else one
// record. A type number past the table, a block that does not fit or one
// its type refuses moves the cursor to `end` and gives 0, so that the
// caller's read of the end marker fails; the records read before stay in
// the list.
uint32_t MDF_LoadModifierList(Ptr32<MDF_tdst_Modifier>* head, char** cursor, const char* end, int32_t flag,
                              OBJ_tdst_GameObject* object);
// The two kinds of wind slot object; the follower keeps an 8-byte item whose
// second word is the object it follows.
MDF_WindSlot* MDF_WindSlot_CreateFollower();
MDF_WindSlot* MDF_WindSlot_CreatePlain();
uint32_t* MDF_WindSlot_FollowerItem(MDF_WindSlot* slot);

// A world now holds the group: one more reference.
void GRP_AddRef(GRP_tdst_Group* group);
// The after-load operation of the graphic objects attached to the object's
// modifiers of type 23.
void MDF_AfterLoadAttachedObjects(OBJ_tdst_GameObject* object);
// Points the modifiers of the object and of every member of the group at
// the group, calling each type's group-changed operation.
void MDF_SetGroupOnObjects(OBJ_tdst_GameObject* object, GRP_tdst_Group* group);
// What the skeleton code calls it when it gives an object a group of copies.
inline void GRP_SetModifierGroup(OBJ_tdst_GameObject* object, GRP_tdst_Group* group)
{
    MDF_SetGroupOnObjects(object, group);
}

// The table of wind sources is made at start-up and freed at close; the
// close knows its freeing as MDF_WindSources_Free.
void MDF_WindSources_Create();
void MDF_WindSources_Free();

// Display hooks of the view pass: per-frame steps and draws of whole modifier
// kinds.
void MDF_Shadow_DrawAll();
void MDF_Ripple_StepAll();
void MDF_WaveGrid_BeginFrame();
void MDF_Trail_DrawAll();
void MDF_ParticleGenerator_DrawAll();
struct GRP_tdst_Group;
// Runs the modifiers attached to the bones of a skeleton before its pose is taken.
void MDF_ApplySkeletonModifiers(OBJ_tdst_GameObject* object, GRP_tdst_Group* skeleton);

struct GEO_tdst_Object;
// The geometry draw hands each geometry it drew to the ripple surfaces while
// any is listed.
bool MDF_b_RipplesListed();
void MDF_Ripple_DisturbFromObject(OBJ_tdst_GameObject* object, GEO_tdst_Object* geometry);
