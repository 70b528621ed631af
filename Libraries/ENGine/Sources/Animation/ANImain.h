// The animation record of a game object and what the object code asks of it.
#pragma once

#include <cstdint>

struct ANI_tdst_Anim;
struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

struct ANI_tdst_Player;
struct EVE_tdst_ListTracksData;

ANI_tdst_Anim* ANI_Create();
// A zeroed player with a block of 8 channels for an object with identity
// 0x10000000, else of 1.
ANI_tdst_Player* ANI_CreatePlayer(const OBJ_tdst_GameObject* object);
// Back to the initial state: no action, own skeleton, default shape.
void ANI_Reinit(OBJ_tdst_GameObject* object);
// Every track of every used channel from its start, weights reset.
void ANI_ResetPlayer(ANI_tdst_Player* player);
// A blend source that plays on (not frozen).
bool ANI_IsBlendRunning(const ANI_tdst_Anim* anim);
// Sets the record's bit: the skeleton pose was computed this frame.
void ANI_MarkPoseComputed(ANI_tdst_Anim* anim);
void ANI_InitSecondaryPlayer(ANI_tdst_Anim* anim);
void ANI_ClearSecondaryPlayer(ANI_tdst_Anim* anim);
// Switches the four players between 1 and 8 blend channels.
void ANI_SetChannelBlocks(ANI_tdst_Anim* anim, int eightChannels);
// With report set the loader's time slice is checked between the steps.
void ANI_Free(ANI_tdst_Anim* anim, int32_t report = 0);
void ANI_CopyAnimation(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source);
// Puts the animation references of the object into world space.
void ANI_ReferencesToWorld(OBJ_tdst_GameObject* object);
// The members of the skeleton group in use; returns their count.
unsigned ANI_GetSkeletonMembers(const OBJ_tdst_GameObject* object, OBJ_tdst_GameObject*** members);
// One member of the skeleton group in use by its index; null past the end or
// on a free entry.
OBJ_tdst_GameObject* ANI_pst_GetSkeletonMember(const OBJ_tdst_GameObject* object, uint32_t index);

#include <cstdint>

struct VIS_tdst_Visual;

// Loading of an object file's animation block: the first player slot, the
// current shape table and the group are kept as the keys read, which the
// start at attach turns into addresses.
void ANI_SetLoadedWords(ANI_tdst_Anim* anim, uint32_t player, uint32_t shapes, uint32_t group);
// Hands the record the visuals of the block (count entries, null ones
// included); false when it keeps none (the caller frees them).
bool ANI_TakeVisuals(ANI_tdst_Anim* anim, VIS_tdst_Visual** visuals, uint32_t count);
// The record's visuals take their references on their graphic objects and
// materials, as a loaded visual does when its object is first attached.
void ANI_HoldVisuals(ANI_tdst_Anim* anim);
// The record's action-kit slot, which the resource loader fills; null
// without a record.
uint32_t* ANI_ActionKitSlot(ANI_tdst_Anim* anim);
// Loader callback of action kits.
uint32_t ACT_ul_CallbackLoadActionKit(uint32_t position);
// Resolves the event-track keys of every channel that the record can play:
// those of every item of every action of its kit, or of its current player.
void ANI_ResolveTrackKeys(ANI_tdst_Anim* anim);
// The start of an animated object attached to a world: with an action kit,
// the kit is retained (ACT_RetainActionKit) and action 0 starts; without
// one, the current player is reset and, with the record's flag bit 0,
// advanced by 0.
void ANI_StartAtAttach(OBJ_tdst_GameObject* object, ANI_tdst_Anim* anim);
// Drops the display references of the record (flags 0x10 and 0x20) and its
// display handle.
void ANI_ReleaseDisplayRefs(ANI_tdst_Anim* anim);

// What the skeleton load asks of the record and of groups.
struct GRP_tdst_Group;
struct ANI_tdst_BoneVisuals;
struct WOR_tdst_World;
struct EVE_tdst_ListTracks;

// The keys an object file left in the record: skeleton group, bone-visual
// table and default animation (an event-track list).
void ANI_GetSkeletonKeys(const ANI_tdst_Anim* anim, uint32_t* group, uint32_t* boneVisuals, uint32_t* animation);
// The load flag (bit value 4): the skeleton was loaded once.
bool ANI_b_SkeletonLoaded(const ANI_tdst_Anim* anim);
void ANI_SetSkeletonLoaded(ANI_tdst_Anim* anim);
// Clears group, group instance, bone-visual table and counter; first flag byte 1.
void ANI_ClearSkeleton(ANI_tdst_Anim* anim);
void ANI_SetSkeletonGroups(ANI_tdst_Anim* anim, GRP_tdst_Group* shared, GRP_tdst_Group* instance);
GRP_tdst_Group* ANI_GetGroupInstance(const ANI_tdst_Anim* anim);
// Stored as the current and the default table.
void ANI_SetBoneVisualTable(ANI_tdst_Anim* anim, ANI_tdst_BoneVisuals* table);
ANI_tdst_BoneVisuals* ANI_GetBoneVisualTable(const ANI_tdst_Anim* anim);
// Bit 0 of the record's display flags: the skeleton has a bone to draw.
void ANI_SetSkeletonDisplayed(ANI_tdst_Anim* anim, bool on);
void ANI_ResetBlend(ANI_tdst_Anim* anim);
bool ANI_b_HasActionKit(const ANI_tdst_Anim* anim);
// The player of an object without kit, on its default animation (the data
// gets a reference of the channel's own); the record's first flag byte
// becomes 1.
void ANI_CreateDefaultPlayer(OBJ_tdst_GameObject* object, EVE_tdst_ListTracksData* data);
// Selects the visual of bone i among the members of its group.
void ANI_SetBoneVisual(OBJ_tdst_GameObject* object, uint32_t bone, uint8_t choice, int32_t flag);
// Makes every bone of the group a hierarchy child of the object.
void ANI_BindSkeleton(GRP_tdst_Group* instance, OBJ_tdst_GameObject* object);
GRP_tdst_Group* GRP_Create();
// Fills the instance with run-time copies of the shared group's members.
void GRP_CopyMembers(WOR_tdst_World* world, GRP_tdst_Group* shared, GRP_tdst_Group* instance);
// Moves the animation references (extra matrix, blend references; bit 1 and
// bit 2) by a vector in the father's axes, after dynamics moved the object.
void ANI_ShiftReferences(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* shift, int bits);

// The animation passes of a world: before the scripts, and after the modifiers.
void ANI_WorldPass(WOR_tdst_World* world);
void ANI_WorldPostPass(WOR_tdst_World* world);

// What the event tracks ask of animation.
// Refreshes the object's animation reference matrices (bits as the caller gives).
void ANI_UpdateReferenceMatrices(OBJ_tdst_GameObject* object, int32_t bits);
// Clears flag 0x01 of the record: its tracks did not play this frame.
void ANI_ClearEventsPlayed(OBJ_tdst_GameObject* object);
// Recorded states of the rewind recorder: kinds 1 (action), 2 (player),
// 7 (blend weights) and 8 (secondary action). The bytes a kind needs after
// its block header beyond the fixed part (the player's blend buffer), the
// capture into a block's values, and the restore at time t of an event of
// d seconds (next: the following event's values, or the same).
uint32_t ANI_ul_RecordedExtraBytes(const OBJ_tdst_GameObject* object, uint16_t kind);
void ANI_CaptureRecorded(OBJ_tdst_GameObject* object, uint16_t kind, uint8_t* values, uint32_t size);
void ANI_RestoreRecorded(OBJ_tdst_GameObject* object, uint16_t kind, const uint8_t* values, const uint8_t* next,
                         float t, float d);

// A world reset: the animation back to its start, and an action of the
// object's action kit (when it has one) started.
void ANI_Reinit(OBJ_tdst_GameObject* object);
void ACT_SetAction(OBJ_tdst_GameObject* object, int32_t index);
