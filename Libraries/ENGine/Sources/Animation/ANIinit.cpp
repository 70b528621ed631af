// Animation records and players: creation, copy, reinit and release, and
// what the object code asks of a record.
#include "ANImain.h"

#include "ACTmain.h"
#include "ANIchannels.h"
#include "ANIplay.h"
#include "ANIprivate.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "cLoader.h"
#include "Events/EVEtracks.h"
#include "GOBJtypes.h"
#include "LOAdefs.h"
#include "LIGHTobject.h"
#include "LOAhandle.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvector.h"
#include "MDFmodifier.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "VISstruct.h"
#include "WORlists.h"
#include "WORloading.h"
#include "WORskeleton.h"
#include "WORstruct.h"

#include <vector>

namespace
{
// Creates, copies, resets and frees animation records with their players, and serves the small
// reads and writes that other modules make on a record. What decides most releases is who owns the
// track data: with an action kit the kit holds it, without one each channel holds a reference.
// Skeleton models and shapes are shared by count, while groups and players belong to one record.
// Player slot 0 is the current one and slot 1 the source of a blend; the secondary player is kept
// apart and holds no data references.
void Report(int32_t report, uint32_t step)
{
    if (report)
        cLoader::CheckTimeSlice("ANI_Free", step);
}

// releaseData must tell whether this player's channels hold references to their track data; a
// wrong value either leaks the data or takes away a reference owned elsewhere.
void FreePlayer(Ptr32<ANI_tdst_Player>* slot, int32_t releaseData)
{
    ANI_tdst_Player* p = ANI_pst_Player(*slot);
    *slot = nullptr;
    if (!p)
        return;
    ANI_FreeChannels(&p->st_Channels, releaseData);
    nok::Free(p);
}

// Overwrites the whole player, so a channel block it already had must be freed beforehand. The new
// block has one channel whatever the object's flags say.
void InitSecondary(ANI_tdst_Player* p)
{
    *p = ANI_tdst_Player{};
    ANI_AllocChannels(&p->st_Channels, 0);
    p->uw_Action = ANI_C_NoAction;
    p->uc_Item = ANI_C_NoItem;
}

void ReleaseHandles(ANI_tdst_Anim* a)
{
    if (a->pst_Handle)
        LOA_Handle_Release(a->pst_Handle);
    a->pst_Handle = nullptr;
    if (ANI_tdst_HandleSet* set = a->pst_HandleSet)
    {
        // Entries may be null and are skipped. The handles go first, then the array that lists
        // them, then the set itself.
        for (uint32_t i = 0; i < set->ul_Count; ++i)
            if (LOA_tdst_Handle* h = set->ppst_Handles.Get()[i])
                LOA_Handle_Release(h);
        nok::Free(set->ppst_Handles.Get());
        nok::Free(set);
    }
    a->pst_HandleSet = nullptr;
}

void FreeSavedVisuals(ANI_tdst_Anim* a)
{
    for (uint32_t i = 0; i < a->ul_SavedBoneVisualCount; ++i)
        OBJ_FreeVisual(a->apst_SavedBoneVisuals.Get()[i]);
    // Pointer and count are cleared together, so a second call finds nothing left to free.
    nok::Free(a->apst_SavedBoneVisuals.Get());
    a->apst_SavedBoneVisuals = nullptr;
    a->ul_SavedBoneVisualCount = 0;
}

// A player of its own for a copy: the source's channels with fresh play
// states, nothing of its item or blend.
ANI_tdst_Player* CopyPlayer(OBJ_tdst_GameObject* object, const ANI_tdst_Player* source)
{
    // The block is sized from the copy's own flags, and ANI_CopyChannelSet then fills as many
    // channels as both sides have.
    ANI_tdst_Player* p = ANI_CreatePlayer(object);
    ANI_CopyChannelSet(&p->st_Channels, &source->st_Channels);
    p->uw_PlayFlags = source->uw_PlayFlags;
    return p;
}
} // namespace

ANI_tdst_Anim* ANI_Create()
{
    auto* a = ANI_New<ANI_tdst_Anim>();
    // Zero is a real action and item index, so "none" has to be written out explicitly.
    a->st_PendingTransition.w_Action = -1;
    a->uw_CurrentAction = ANI_C_NoAction;
    a->uw_NextAction = ANI_C_NoAction;
    a->uc_CurrentItem = ANI_C_NoItem;
    a->uc_DisplayFlags |= ANI_C_Display_Changed;
    a->ul_AnimationKey = a->ul_ShapeKey = a->ul_GroupKey = LOA_C_NoKey;
    return a;
}

ANI_tdst_Player* ANI_CreatePlayer(const OBJ_tdst_GameObject* object)
{
    auto* p = ANI_New<ANI_tdst_Player>();
    ANI_AllocChannels(&p->st_Channels, (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims8Channels) != 0);
    return p;
}

bool ANI_IsBlendRunning(const ANI_tdst_Anim* a)
{
    const ANI_tdst_Player* source = ANI_pst_Player(a->apst_Players[1]);
    // A frozen source still takes part in the blend but does not count as running, so
    // ANI_ShiftReferences leaves its reference alone.
    return (a->uc_PlayerFlags & ANI_C_Player_Blend) && source && !(source->uc_BlendFlags & ANI_C_Blend_Frozen);
}

void ANI_InitSecondaryPlayer(ANI_tdst_Anim* a)
{
    if (ANI_tdst_Player* p = a->pst_SecondaryPlayer)
    {
        // The old block is freed before the player is overwritten, or its pointer would be lost.
        // No data reference is given back because the secondary player holds none.
        ANI_FreeChannels(&p->st_Channels, 0);
        InitSecondary(p);
        return;
    }
    auto* p = ANI_New<ANI_tdst_Player>();
    InitSecondary(p);
    a->pst_SecondaryPlayer = p;
}

void ANI_ClearSecondaryPlayer(ANI_tdst_Anim* a)
{
    FreePlayer(&a->pst_SecondaryPlayer, 0);
    a->uc_PlayerFlags &= static_cast<uint8_t>(~ANI_C_Player_Secondary);
}

// Changes the players between one and eight channels while channel 0 goes on playing where it was.
void ANI_SetChannelBlocks(ANI_tdst_Anim* a, int eight)
{
    const int32_t release = a->pst_ActionKit ? 0 : 1;
    for (Ptr32<ANI_tdst_Player>& slot : a->apst_Players)
    {
        ANI_tdst_Player* p = ANI_pst_Player(slot);
        if (!p)
            continue;
        // Copying the set keeps the old block reachable while ANI_AllocChannels replaces the
        // pointer.
        ANI_tdst_ChannelSet old = p->st_Channels;
        const uint32_t oldCount = ANI_GetChannelCount(&old);
        ANI_AllocChannels(&p->st_Channels, eight);
        ANI_tdst_Channel* block = p->st_Channels.pst_Channels;
        if (oldCount)
        {
            // Channel 0 moves with its play states; the others go.
            const uint16_t size = block->uw_ChannelFlags & ANI_C_Channel_Eight;
            block[0] = old.pst_Channels.Get()[0];
            // The copy brought the old size bit along, so the bit of the new block is put back;
            // the channel count is read from it.
            block[0].uw_ChannelFlags = static_cast<uint16_t>((block[0].uw_ChannelFlags & ~ANI_C_Channel_Eight) | size);
            // The play states and data reference now belong to the new block. Emptying the old
            // tracks keeps ANI_FreeChannels from freeing or releasing them.
            old.pst_Channels.Get()[0].st_Tracks = {};
        }
        ANI_FreeChannels(&old, release);
        // Going from eight to one drops the other weights, so a channel 0 that stood at 0.4 rises
        // to 1. Speeds depend on weights and therefore follow.
        ANI_ReevaluateChannelWeights(&p->st_Channels);
        ANI_SyncChannelSpeeds(&p->st_Channels);
    }
}

void ANI_Free(ANI_tdst_Anim* a, int32_t report)
{
    if (!a)
        return;
    ReleaseHandles(a);
    Report(report, 0);
    // Remembered before the kit pointer is cleared, because it decides below whether the player
    // channels hold data references.
    const bool kit = a->pst_ActionKit;
    if (kit)
    {
        // Only a record that took the kit's references at attach gives them back.
        if (a->uc_Holds & ANI_C_Holds_Kit)
            ACT_FreeActionKit(&a->pst_ActionKit, report);
        a->pst_ActionKit = nullptr;
    }
    for (Ptr32<ANI_tdst_Player>& slot : a->apst_Players)
        FreePlayer(&slot, kit ? 0 : 1);
    Report(report, 1);
    FreePlayer(&a->pst_SecondaryPlayer, 0);
    Report(report, 2);
    // While another skeleton stands in, the record's own group is in OwnSkeleton, and only that
    // one is released.
    GRP_Release(a->pst_OwnSkeleton ? a->pst_OwnSkeleton.Get() : a->pst_Skeleton.Get(), report);
    GRP_Release(a->pst_SkeletonModel, report);
    Report(report, 3);
    ANI_ReleaseShape(&a->pst_DefaultShape);
    FreeSavedVisuals(a);
    LIGHT_FreeObjectLights(a->pst_Lights);
    nok::Free(a);
}

// Rebuilds the copy's record from the source's. Both objects must already have a record, and a
// shared one is left alone.
void ANI_CopyAnimation(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source)
{
    const ANI_tdst_Anim* s = OBJ_pst_GetAnim(source);
    ANI_tdst_Anim* d = OBJ_pst_GetAnim(copy);
    if (!s || !d || s == d)
        return;
    if (s->pst_ActionKit)
        ACT_ActionRestoreInit(s->pst_ActionKit, 0);

    // The copy starts from nothing of its own: whatever the fresh record held
    // goes first.
    const Ptr32<ANI_tdst_Player> secondary = d->pst_SecondaryPlayer;
    // Detached so that ANI_Free does not take the secondary player with it; the new record gets it
    // back.
    d->pst_SecondaryPlayer = nullptr;
    // Clearing the kit pointer also makes ANI_Free treat the player channels as holding their own
    // data references.
    d->pst_ActionKit = nullptr;
    ANI_Free(d, 0);
    d = ANI_New<ANI_tdst_Anim>();
    // The old record is gone, so the object must point at the new one before later calls look it
    // up.
    copy->pst_Base->p_VisuOrAnim = reinterpret_cast<uint8_t*>(d);

    *d = *s;
    // The struct copy duplicated every pointer of the source. From here on, whatever the source
    // owns is cleared or replaced, and a new owning field in the record needs the same treatment
    // or it will have two owners.
    d->pst_SecondaryPlayer = secondary;
    d->pst_HandleSet = nullptr;
    d->pst_VisualRef = nullptr;
    d->pst_Handle = nullptr;
    d->uc_PlayerFlags &= ANI_C_Player_CopyMask;
    d->uw_CurrentAction = ANI_C_NoAction;
    d->uc_CurrentItem = ANI_C_NoItem;
    // Nothing the source frees may be freed by the copy too.
    d->uc_Holds = 0;
    d->apst_SavedBoneVisuals = nullptr;
    d->ul_SavedBoneVisualCount = 0;
    d->pst_Lights = nullptr;
    d->pst_SkeletonModel = d->pst_Skeleton = d->pst_OwnSkeleton = nullptr;
    d->pst_DefaultShape = d->pst_Shape = nullptr;
    for (uint32_t i = 0; i < 4; ++i)
    {
        d->apst_Players[i] = nullptr;
        const ANI_tdst_Player* p = ANI_pst_Player(s->apst_Players[i]);
        // Bit i of the flags stands for slot i, so slot 2 is copied only with bit value 4 set. The
        // blend source in slot 1 is never copied, so the copy starts outside a blend.
        if (i == 1 || !(d->uc_PlayerFlags & (1u << i)) || !p)
            continue;
        d->apst_Players[i] = CopyPlayer(copy, p);
        // Without a kit the channels hold their data themselves.
        if (!d->pst_ActionKit)
            for (uint32_t c = 0; c < ANI_GetChannelCount(&p->st_Channels); ++c)
                if (EVE_tdst_ListTracksData* data =
                        d->apst_Players[i]->st_Channels.pst_Channels.Get()[c].st_Tracks.pst_Data)
                    data->ul_NbUsers++;
    }

    if (GRP_tdst_Group* model = s->pst_SkeletonModel)
    {
        // The members are created in the copy's own world when it has one, otherwise in the
        // current world.
        WOR_tdst_World* w = copy->pst_World ? copy->pst_World.Get() : WOR_gpst_CurrentWorld;
        GRP_tdst_Group* group = GRP_Create();
        GRP_CopyMembers(w, model, group);
        GRP_SetModifierGroup(copy, group);
        // The group is new to this object, while the model is shared with the source; each gets a
        // reference that ANI_Free later gives back.
        GRP_AddRef(group);
        GRP_AddRef(model);
        d->pst_Skeleton = group;
        d->pst_SkeletonModel = model;
        ANI_BindSkeleton(group, copy);
    }
    if (s->pst_Shape)
    {
        d->pst_DefaultShape = s->pst_DefaultShape;
        d->pst_Shape = s->pst_Shape;
        // The count is kept on the default shape, the one ANI_Free releases. The current shape is
        // a plain pointer without a count.
        if (d->pst_DefaultShape)
            d->pst_DefaultShape->uw_NbRefs++;
    }
}

void ANI_Reinit(OBJ_tdst_GameObject* object)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
    if (!a)
        return;
    a->st_PendingTransition.w_Action = -1;
    a->uw_CurrentAction = a->uw_NextAction = ANI_C_NoAction;
    a->uc_CurrentItem = 0;
    a->uc_RepeatsLeft = 0;
    // Keeps only the bit of slot 0, which ends a blend and stops the secondary player; the players
    // themselves stay allocated.
    a->uc_PlayerFlags &= ANI_C_Player_Current;
    if (ANI_tdst_Player* p = (a->uc_PlayerFlags & ANI_C_Player_Current) ? ANI_pst_Player(a->apst_Players[0]) : nullptr)
        ANI_ResetPlayer(p);
    if (a->pst_ActionKit)
        ACT_ActionRestoreInit(a->pst_ActionKit, 0);
    if (a->pst_DefaultShape)
    {
        // A shape changed during play gives way to the default, and the bones have to be given
        // their visuals again.
        a->pst_Shape = a->pst_DefaultShape;
        OBJ_UpdateBoneVisuals(object);
    }
    // A non-null OwnSkeleton means another group was standing in. Setting it back to null records
    // that the object uses its own again.
    if (a->pst_OwnSkeleton)
    {
        a->pst_Skeleton = a->pst_OwnSkeleton;
        a->pst_OwnSkeleton = nullptr;
    }
    if (a->uc_DisplayFlags & ANI_C_Display_VisualRefSet)
    {
        // The display is marked as changed because the visual it referred to is being dropped.
        a->uc_DisplayFlags |= ANI_C_Display_Changed;
        a->pst_VisualRef = nullptr;
    }
}

// Rewinds the tracks of used channels and returns full weight to channel 0. Track data and
// allocated states are kept.
void ANI_ResetPlayer(ANI_tdst_Player* p)
{
    ANI_tdst_ChannelSet* set = &p->st_Channels;
    for (uint32_t i = 0; i < ANI_GetChannelCount(set); ++i)
        if (ANI_IsChannelUsed(set, i))
            EVE_ResetListTracks(&set->pst_Channels.Get()[i].st_Tracks);
    ANI_ResetChannelSet(set);
}

// Moves stored world positions along with an object that was displaced. Bit 1 of which selects the
// third matrix, bit 2 the blend references, and 3 does both.
void ANI_ShiftReferences(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* shift, int which)
{
    if ((which & 1) && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_FlashMatrix))
        VEC_AddTo(&OBJ_pst_GetThirdMatrix(object)->st_T, shift);
    const ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
    if (!(which & 2) || !a || !ANI_IsBlendRunning(a))
        return;
    VEC_AddTo(&ANI_pst_Player(a->apst_Players[1])->st_Reference.st_T, shift);
    if (ANI_tdst_Player* current = ANI_pst_Player(a->apst_Players[0]))
    {
        // Both vectors get the same shift, so their distance from each other stays as it was.
        VEC_AddTo(&current->st_Reference.st_Y, shift);
        VEC_AddTo(&current->st_Reference.st_T, shift);
    }
}

// Hands out the bones by slot index, with free slots as null. Three slots with the middle one free
// give bone, null, bone and a count of 3, so callers must test each entry.
unsigned ANI_GetSkeletonMembers(const OBJ_tdst_GameObject* object, OBJ_tdst_GameObject*** members)
{
    // Read at once by the caller; the next call reuses the buffer.
    static std::vector<OBJ_tdst_GameObject*> s_members;
    *members = nullptr;
    const ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
    const GRP_tdst_Group* g = a ? a->pst_Skeleton.Get() : nullptr;
    const TAB_tdst_Table* t = g ? g->pst_AllObjects.Get() : nullptr;
    if (!t)
        return 0;
    const uint32_t n = TAB_EndIndex(t);
    s_members.resize(n);
    const TAB_tdst_PairElem* pairs = TAB_PairTable_First(t);
    // Taken after the resize, which may move the vector's storage.
    OBJ_tdst_GameObject** out = s_members.data();
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t word = pairs[i].ul_Ptr;
        out[i] = TAB_IsFreeOrEmpty(word) ? nullptr : host::FromAddr32<OBJ_tdst_GameObject>(word);
    }
    *members = out;
    return static_cast<unsigned>(s_members.size());
}

OBJ_tdst_GameObject* ANI_pst_GetSkeletonMember(const OBJ_tdst_GameObject* object, uint32_t index)
{
    const ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
    return a ? GRP_GetMember(a->pst_Skeleton, index) : nullptr;
}

// The order is player, shapes, group here, but ANI_GetSkeletonKeys returns group, shapes,
// animation. Mixing them up compiles without complaint, as all are 32-bit words.
void ANI_SetLoadedWords(ANI_tdst_Anim* a, uint32_t player, uint32_t shapes, uint32_t group)
{
    if (!a)
        return;
    a->ul_AnimationKey = player;
    a->ul_ShapeKey = shapes;
    a->ul_GroupKey = group;
}

// On true the record owns the visuals, and those saved earlier are freed. On false they remain the
// caller's. The pointers are copied, so the caller's array is not kept.
bool ANI_TakeVisuals(ANI_tdst_Anim* a, VIS_tdst_Visual** visuals, uint32_t count)
{
    if (!a || count == 0)
        return false;
    FreeSavedVisuals(a);
    auto* array = static_cast<Ptr32<VIS_tdst_Visual>*>(ANI_p_AllocZero(count * sizeof(Ptr32<VIS_tdst_Visual>)));
    for (uint32_t i = 0; i < count; ++i)
        array[i] = visuals[i];
    a->apst_SavedBoneVisuals = array;
    a->ul_SavedBoneVisualCount = count;
    return true;
}

void ANI_HoldVisuals(ANI_tdst_Anim* a)
{
    for (uint32_t i = 0; a && i < a->ul_SavedBoneVisualCount; ++i)
        if (VIS_tdst_Visual* v = a->apst_SavedBoneVisuals.Get()[i])
        {
            // Each saved visual counts as a user of its object and its material.
            GOBJ_AddRef(v->pst_Object);
            GOBJ_AddRef(v->pst_Material);
        }
}

uint32_t* ANI_ActionKitSlot(ANI_tdst_Anim* a)
{
    // Exposes the pointer as a raw 32-bit word, which relies on Ptr32 having exactly that size.
    return a ? reinterpret_cast<uint32_t*>(&a->pst_ActionKit) : nullptr;
}

// With a kit, the track lists of all its action items are resolved, not just the one being played;
// the player channels are not visited. Without a kit, only the channels of player 0 are.
void ANI_ResolveTrackKeys(ANI_tdst_Anim* a)
{
    if (const ACT_tdst_ActionKit* kit = a->pst_ActionKit)
    {
        for (uint32_t i = 0; i < kit->uw_ActionCount; ++i)
            if (const ACT_tdst_Action* action = ACT_pst_Actions(kit)[i])
                for (uint32_t item = 0; item < action->uc_ItemCount; ++item)
                    for (const Ptr32<EVE_tdst_ListTracksData>& data : ACT_pst_Items(action)[item].apst_Tracks)
                        if (data)
                            EVE_ResolveListKeys(data);
        return;
    }
    if (const ANI_tdst_Player* p = ANI_pst_Player(a->apst_Players[0]))
        for (uint32_t i = 0; i < ANI_GetChannelCount(&p->st_Channels); ++i)
            if (EVE_tdst_ListTracksData* data = p->st_Channels.pst_Channels.Get()[i].st_Tracks.pst_Data)
                EVE_ResolveListKeys(data);
}

void ANI_StartAtAttach(OBJ_tdst_GameObject* object, ANI_tdst_Anim* a)
{
    if (ACT_tdst_ActionKit* kit = a->pst_ActionKit)
    {
        // The flag lets a record retain its kit only once, however often it is attached, and tells
        // ANI_Free that there is something to give back.
        if (!(a->uc_Holds & ANI_C_Holds_Kit))
        {
            ACT_RetainActionKit(kit);
            a->uc_Holds |= ANI_C_Holds_Kit;
        }
        ACT_SetAction(object, 0, 0, nullptr);
        return;
    }
    if (ANI_tdst_Player* p = ANI_pst_Player(a->apst_Players[0]))
    {
        ANI_ResetPlayer(p);
        // A step of zero time works out the starting pose without moving the rewound tracks on.
        if (a->uc_AnimFlags & ANI_C_Anim_KeysEvaluated)
            ANI_AdvanceObject(object, a, 0.0f, nullptr);
    }
}

void ANI_ReleaseDisplayRefs(ANI_tdst_Anim* a)
{
    // The visual and light pointers are cleared only when their flags say they were set, while the
    // handle is released whenever there is one. The flags stay as they are.
    if (a->uc_DisplayFlags & ANI_C_Display_VisualRefSet)
        a->pst_VisualRef = nullptr;
    if (a->pst_Handle)
        LOA_Handle_Release(a->pst_Handle);
    a->pst_Handle = nullptr;
    if (a->uc_DisplayFlags & ANI_C_Display_LightSet)
        a->pst_LightObject = nullptr;
}

void ANI_GetSkeletonKeys(const ANI_tdst_Anim* a, uint32_t* group, uint32_t* boneVisuals, uint32_t* animation)
{
    *group = a->ul_GroupKey;
    *boneVisuals = a->ul_ShapeKey;
    *animation = a->ul_AnimationKey;
}

bool ANI_b_SkeletonLoaded(const ANI_tdst_Anim* a)
{
    return a->uc_SkeletonFlags & ANI_C_Skeleton_Loaded;
}

void ANI_SetSkeletonLoaded(ANI_tdst_Anim* a)
{
    a->uc_SkeletonFlags |= ANI_C_Skeleton_Loaded;
}

void ANI_ClearSkeleton(ANI_tdst_Anim* a)
{
    // Only forgets the pointers: no reference is given back, so group, model and shape must be
    // held or released by someone else.
    a->pst_SkeletonModel = a->pst_Skeleton = nullptr;
    a->pst_DefaultShape = a->pst_Shape = nullptr;
    // Assigned outright, which also drops the mark that a pose has been computed.
    a->uc_AnimFlags = ANI_C_Anim_KeysEvaluated;
}

// Stores both groups without adding references, so the caller hands over the ones it holds.
void ANI_SetSkeletonGroups(ANI_tdst_Anim* a, GRP_tdst_Group* shared, GRP_tdst_Group* instance)
{
    a->pst_SkeletonModel = shared;
    a->pst_Skeleton = instance;
}

GRP_tdst_Group* ANI_GetGroupInstance(const ANI_tdst_Anim* a)
{
    return a->pst_Skeleton;
}

void ANI_SetBoneVisualTable(ANI_tdst_Anim* a, ANI_tdst_BoneVisuals* table)
{
    // Default and current shape start out the same. The default is what ANI_Reinit returns to and
    // ANI_Free releases, and no reference is added here.
    a->pst_DefaultShape = table;
    a->pst_Shape = table;
}

ANI_tdst_BoneVisuals* ANI_GetBoneVisualTable(const ANI_tdst_Anim* a)
{
    return a->pst_Shape;
}

void ANI_SetSkeletonDisplayed(ANI_tdst_Anim* a, bool on)
{
    if (on)
        a->uc_SkeletonFlags |= ANI_C_Skeleton_HasGeometry;
    else
        a->uc_SkeletonFlags &= static_cast<uint8_t>(~ANI_C_Skeleton_HasGeometry);
}

// Dropping the flag is enough for ANI_IsBlendRunning to answer false. The player in slot 1 stays
// allocated.
void ANI_ResetBlend(ANI_tdst_Anim* a)
{
    a->uc_PlayerFlags &= static_cast<uint8_t>(~ANI_C_Player_Blend);
    a->ul_PoseFlags = 0;
}

bool ANI_b_HasActionKit(const ANI_tdst_Anim* a)
{
    return a->pst_ActionKit;
}

void ANI_CreateDefaultPlayer(OBJ_tdst_GameObject* object, EVE_tdst_ListTracksData* data)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
    if (!a)
        return;
    // Released with data references, since a default player's channels hold their own.
    FreePlayer(&a->apst_Players[0], 1);
    ANI_tdst_Player* p = ANI_CreatePlayer(object);
    a->apst_Players[0] = p;
    if (data)
    {
        // The channel holds its data itself: there is no kit to own it.
        data->ul_NbUsers++;
        // The order matters. The data brings the frame count and the reset gives channel 0 its
        // weight; with either missing, a block of eight would get speed 0 when the frequency is
        // set.
        ANI_SetChannelData(p->st_Channels.pst_Channels, data);
        ANI_ResetChannelSet(&p->st_Channels);
        AI_ANISetBlendFrequency(&p->st_Channels, ANI_C_Frequency);
        a->uc_PlayerFlags |= ANI_C_Player_Current;
    }
    a->uc_AnimFlags = ANI_C_Anim_KeysEvaluated;
}

void ANI_MarkPoseComputed(ANI_tdst_Anim* a)
{
    a->uc_AnimFlags |= ANI_C_Anim_PoseComputed;
}
