/*
 * Builds in memory what the animation tests play and puts it on an object. Lists from
 * MakeTrackData go into the items that MakeAction turns into an action, MakeKit gathers the
 * actions, and GiveKit hands the kit to an object and starts it. The tests give the skeleton
 * before the kit, because GiveKit starts play at once. Step then advances that one object, and
 * Current, Channel and Position read the state it leaves.
 */
#include "AnimTestSupport.h"

#include "ACTmain.h"
#include "ANIchannels.h"
#include "ANImain.h"
#include "ANIplay.h"
#include "EventTrackWriter.h"
#include "Events/EVEtracks.h"
#include "LOAkeytable.h"
#include "OBJgameobject.h"
#include "WORlists.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

#include <cstring>

namespace
{
void* Zeroed(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}
} // namespace

EVE_tdst_ListTracksData* MakeTrackData(const std::vector<uint16_t>& frames, const std::vector<uint16_t>& bones,
                                       float scale)
{
    fix::EventListFile list;
    fix::EventTrackFile root;
    root.KeySize = 1000;
    // x grows only after its key is added: {30, 30} at scale 1 gives keys at 0 and 1, so the
    // object covers one unit during the first 30 frames.
    float x = 0.0f;
    for (uint16_t f : frames)
    {
        root.Events.push_back({f, 0x0080, true, fix::KeyPoints({{x, 0, 0}})});
        x += scale;
    }
    list.Tracks.push_back(root);
    for (uint16_t bone : bones)
    {
        // A copy of the root's events, so the bone moves in step with the root.
        fix::EventTrackFile t = root;
        t.Bone = bone;
        list.Tracks.push_back(t);
    }
    const std::vector<uint8_t> bytes = fix::WriteEventList(list);
    return EVE_pst_ReadListTracks(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

ACT_tdst_Action* MakeAction(const std::vector<ItemDesc>& items, uint8_t loopItem)
{
    const uint32_t n = static_cast<uint32_t>(items.size());
    // The items lie in the same block, right behind the action. Their count is kept in a byte, so
    // 255 is the most. Channels without a track stay null from the zero fill.
    auto* a = static_cast<ACT_tdst_Action*>(Zeroed(sizeof(ACT_tdst_Action) + n * sizeof(ACT_tdst_ActionItem)));
    a->uc_ItemCount = static_cast<uint8_t>(n);
    a->uc_LoopItem = loopItem;
    for (uint32_t i = 0; i < n; ++i)
    {
        ACT_tdst_ActionItem& item = ACT_pst_Items(a)[i];
        for (size_t c = 0; c < items[i].Tracks.size(); ++c)
            item.apst_Tracks[c] = items[i].Tracks[c];
        item.f_Frequency = items[i].Frequency;
        item.uc_Repeats = items[i].Repeats;
        item.uc_ItemFlags = items[i].Flags;
        if (items[i].Transitions.empty())
            continue;
        auto* table = static_cast<LOA_tdst_KeyTable*>(Zeroed(sizeof(LOA_tdst_KeyTable)));
        LOA_KeyTable_Init(table, 4);
        for (const TransitionDesc& t : items[i].Transitions)
        {
            // The table keeps only an address, so each transition needs a block of its own that
            // outlives the caller's descriptions.
            auto* record = static_cast<ACT_tdst_Transition*>(Zeroed(sizeof(ACT_tdst_Transition)));
            *record = t.Transition;
            LOA_KeyTable_Insert(t.Key, host::Addr32(record), table);
        }
        item.pst_Transitions = table;
    }
    return a;
}

ACT_tdst_ActionKit* MakeKit(const std::vector<ACT_tdst_Action*>& actions)
{
    const uint32_t n = static_cast<uint32_t>(actions.size());
    auto* kit =
        static_cast<ACT_tdst_ActionKit*>(Zeroed(sizeof(ACT_tdst_ActionKit) + n * sizeof(Ptr32<ACT_tdst_Action>)));
    kit->uw_ActionCount = static_cast<uint16_t>(n);
    // An action's place in the vector is the number ACT_SetAction starts it by.
    for (uint32_t i = 0; i < n; ++i)
        ACT_pst_Actions(kit)[i] = actions[i];
    return kit;
}

OBJ_tdst_GameObject* AnimTest::MakeAnimated(bool eight)
{
    OBJ_tdst_GameObject* o =
        MakeInWorld(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_ExtendedObject |
                    OBJ_C_IdentityFlag_FlashMatrix | (eight ? OBJ_C_IdentityFlag_Anims8Channels : 0u));
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
    return o;
}

void AnimTest::GiveSkeleton(OBJ_tdst_GameObject* o, uint32_t members)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    GRP_tdst_Group* g = GRP_Create();
    for (uint32_t i = 0; i < members; ++i)
    {
        OBJ_tdst_GameObject* bone = Make(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy);
        // Members keep the order they are added in: a track for bone 0 moves member 0.
        TAB_PairTable_Append(g->pst_AllObjects, host::Addr32(bone), 0);
    }
    g->l_NbRefs = 1;
    a->pst_Skeleton = g;
}

void AnimTest::GiveKit(OBJ_tdst_GameObject* o, ACT_tdst_ActionKit* kit)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    a->pst_ActionKit = kit;
    // As an object's set-up does: the kit's track scripts name built-ins by id.
    ANI_ResolveTrackKeys(a);
    ANI_StartAtAttach(o, a);
}

void AnimTest::Step(OBJ_tdst_GameObject* o, float dt)
{
    // The update takes its time from this global, so it is swapped for one call and put back for
    // whatever runs next. dt may be negative, to play backwards.
    const float frame = EVE_gf_FrameTime;
    EVE_gf_FrameTime = dt;
    ANI_UpdateObject(o);
    EVE_gf_FrameTime = frame;
}

ANI_tdst_Player* Current(const OBJ_tdst_GameObject* o)
{
    return ANI_pst_Player(OBJ_pst_GetAnim(o)->apst_Players[0]);
}

ANI_tdst_Channel* Channel(const ANI_tdst_Player* p, uint32_t i)
{
    return p->st_Channels.pst_Channels.Get() + i;
}

float Position(const ANI_tdst_Player* p)
{
    float position = 0.0f;
    float total = 0.0f;
    ANI_GetChannelTimes(Channel(p, 0), &position, &total);
    return position;
}
