/*
 * Gives a bench SornMan just enough animation data for routines that ask which action plays and
 * whether it has ended. Animate switches on the object's animation part, hangs a one-object
 * skeleton and a freshly built action kit on it, then starts the first action. RunOut then sets
 * the ended flag on the player, so a test need not play frames to reach the end. It needs the
 * animation part that Animate switches on.
 */
#include "SornManIIBench.h"

#include "ACTstruct.h"
#include "AIfunctions_act.h"
#include "ANImain.h"
#include "ANIstruct.h"
#include "EventTrackWriter.h"
#include "Events/EVEtracks.h"
#include "Math/TABles.h"
#include "WORlists.h"
#include "OBJgameobject.h"
#include "base/memory/Allocator.h"

#include <algorithm>
#include <cstring>

namespace
{
// The zero fill matters for the kit: action ids nobody asked for stay null pointers.
void* Zeroed(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}

// Despite the name the action does not loop: its single item plays once and has no loop item, so
// it can run out. The track goes through the event list writer and the engine's own reader.
ACT_tdst_Action* LoopingAction(float frequency)
{
    fix::EventListFile list;
    fix::EventTrackFile root;
    root.KeySize = 1000;
    root.Events.push_back({30, 0x0080, true, fix::KeyPoints({{0, 0, 0}})});
    list.Tracks.push_back(root);
    const std::vector<uint8_t> bytes = fix::WriteEventList(list);
    auto* a = static_cast<ACT_tdst_Action*>(Zeroed(sizeof(ACT_tdst_Action) + sizeof(ACT_tdst_ActionItem)));
    a->uc_ItemCount = 1;
    a->uc_LoopItem = ACT_C_NoLoop;
    ACT_tdst_ActionItem& item = ACT_pst_Items(a)[0];
    item.apst_Tracks[0] = EVE_pst_ReadListTracks(bytes.data(), static_cast<uint32_t>(bytes.size()));
    item.f_Frequency = frequency;
    item.uc_Repeats = 1;
    return a;
}
} // namespace

// The list must not be empty, as its largest and first entries are read. The identity flags come
// first, since the animation fetched next depends on them.
void SornManIIBench::Animate(OBJ_tdst_GameObject* sm, std::initializer_list<uint32_t> actions, float frequency)
{
    const uint32_t flags = sm->ul_IdentityFlags;
    OBJ_ChangeIdentityFlags(sm, flags | OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_FlashMatrix, flags);
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(sm);
    ASSERT_NE(anim, nullptr);
    GRP_tdst_Group* skeleton = GRP_Create();
    TAB_PairTable_Append(skeleton->pst_AllObjects, host::Addr32(m_Bench->Plain(m_NextKey++)), 0);
    skeleton->l_NbRefs = 1;
    anim->pst_Skeleton = skeleton;
    // The kit is indexed by action id, so {4, 5} needs six entries, of which 0 to 3 stay null.
    const uint32_t count = std::max(actions) + 1;
    auto* kit =
        static_cast<ACT_tdst_ActionKit*>(Zeroed(sizeof(ACT_tdst_ActionKit) + count * sizeof(Ptr32<ACT_tdst_Action>)));
    kit->uw_ActionCount = static_cast<uint16_t>(count);
    for (uint32_t action : actions)
        ACT_pst_Actions(kit)[action] = LoopingAction(frequency);
    anim->pst_ActionKit = kit;
    ANI_StartAtAttach(sm, anim);
    AI_ACTSetAction(sm, static_cast<int32_t>(*actions.begin()));
}

void SornManIIBench::RunOut(OBJ_tdst_GameObject* sm)
{
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(sm);
    ASSERT_NE(anim, nullptr);
    ANI_pst_Player(anim->apst_Players[0])->uw_PlayFlags |= ANI_C_Play_Ended;
}
