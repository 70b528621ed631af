// Modifiers and groups as far as the object code uses them.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct MDF_tdst_Modifier;
struct GRP_tdst_Group;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// Modifier flags that put an object in a world table.
enum : uint32_t
{
    MDF_C_Flag_DisplayPass = 0x1000000,
    MDF_C_Flag_WorldBracket = 0x4000000,
    MDF_C_Flag_WorldFrame = 0x8000000,
};

// The flags of every modifier of the list, or-ed.
uint32_t MDF_ul_ListFlags(const MDF_tdst_Modifier* list);
void MDF_CopyModifierList(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source);
// Destroys every modifier of the object's list and clears the list.
void MDF_DestroyModifierList(OBJ_tdst_GameObject* object);

void GRP_ObjDetachGroup(OBJ_tdst_GameObject* object);

// Recorded states of the rewind recorder: kinds 5 (rope), 6 (vertex
// springs) and 16 (instancer). The bytes a kind needs beyond its fixed part
// (12 per spring vertex), the capture into a block's values, and the restore
// at time t of an event of d seconds (next: the following event's values).
uint32_t MDF_ul_RecordedExtraBytes(const OBJ_tdst_GameObject* object, uint16_t kind);
void MDF_CaptureRecorded(OBJ_tdst_GameObject* object, uint16_t kind, uint8_t* values, uint32_t size);
void MDF_RestoreRecorded(OBJ_tdst_GameObject* object, uint16_t kind, const uint8_t* values, const uint8_t* next,
                         float t, float d);
// Whether the object's list holds a modifier of that type (20 rope, 31 instancer).
bool MDF_b_HasModifierType(const OBJ_tdst_GameObject* object, uint32_t type);

// The wind slot object owned by an extended record.
class MDF_WindSlot
{
public:
    virtual ~MDF_WindSlot() = default;
    // A world reset puts the slot back to its start.
    virtual void Reset() {}
};

// Reads a modifier list of an object file into the list head; returns the
// bytes read, the end marker not counted. Never reads at or past `end`.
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

// World-bracket modifiers of an object, applied around a world update and
// undone after it; the per-frame modifier pass of a world.
void MDF_WorldBracketApply(OBJ_tdst_GameObject* object);
void MDF_WorldBracketUnapply(OBJ_tdst_GameObject* object);
void MDF_WorldFramePass(WOR_tdst_World* world);

// Engine start-up fills the modifier-type table.
void MDF_InitModifierTypes();
// The table of wind sources, made at start-up and freed at close.
void MDF_WindSources_Create();
void MDF_WindSources_Free();
// Every modifier of the object back to its initial state.
void MDF_ReinitAll(OBJ_tdst_GameObject* object);

// Display hooks of the view pass: per-frame steps and draws of whole modifier
// kinds, and an object's display-pass modifiers around its draw.
void MDF_Shadow_DrawAll();
void MDF_Ripple_StepAll();
void MDF_WaveGrid_BeginFrame();
void MDF_Trail_DrawAll();
void MDF_ParticleGenerator_DrawAll();
void MDF_ApplyPass(OBJ_tdst_GameObject* object, uint32_t pass);
void MDF_UnapplyDisplayPass(OBJ_tdst_GameObject* object);
// The draw step of an object's modifiers around the draw of its geometry.
void MDF_ApplyDrawModifiers(OBJ_tdst_GameObject* object);
void MDF_UnapplyDrawModifiers(OBJ_tdst_GameObject* object);

struct GRP_tdst_Group;
// Runs the modifiers attached to the bones of a skeleton before its pose is taken.
void MDF_ApplySkeletonModifiers(OBJ_tdst_GameObject* object, GRP_tdst_Group* skeleton);
