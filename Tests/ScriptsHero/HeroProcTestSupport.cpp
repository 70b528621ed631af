/*
 * Builds the smallest animation and collision data that lets the hero's procedures run on the
 * bench hero. Event tracks and zones are written as file bytes and read back through the engine's
 * own readers, while the action kit and its actions are laid out by hand in zeroed memory. Both
 * builders work on m_Hero, so they can run only after SetUp. A test that checks the current action
 * calls Animate first, since the hero starts without an action kit.
 */
#include "HeroProcTestSupport.h"

#include "ACTstruct.h"
#include "AIfunctions_act.h"
#include "AIfunctions_objhier.h"
#include "ANImain.h"
#include "ANIstruct.h"
#include "COLload.h"
#include "COLstruct.h"
#include "CollisionWriter.h"
#include "EventTrackWriter.h"
#include "Events/EVEtracks.h"
#include "Math/TABles.h"
#include "WORlists.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "base/memory/Allocator.h"

#include <algorithm>
#include <cstring>

namespace
{
// Zero filling matters: kit entries and item fields that are not set afterwards must read as null
// or 0.
void* Zeroed(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}

// One looping item whose root track lasts the frames.
ACT_tdst_Action* OneItemAction(uint16_t frames, float frequency)
{
    fix::EventListFile list;
    fix::EventTrackFile root;
    root.KeySize = 1000;
    root.Events.push_back({frames, 0x0080, true, fix::KeyPoints({{0, 0, 0}})});
    list.Tracks.push_back(root);
    const std::vector<uint8_t> bytes = fix::WriteEventList(list);

    // The item lies directly behind the action header, so both are allocated as one block and the
    // item is reached through ACT_pst_Items.
    auto* a = static_cast<ACT_tdst_Action*>(Zeroed(sizeof(ACT_tdst_Action) + sizeof(ACT_tdst_ActionItem)));
    a->uc_ItemCount = 1;
    a->uc_LoopItem = 0;
    ACT_tdst_ActionItem& item = ACT_pst_Items(a)[0];
    item.apst_Tracks[0] = EVE_pst_ReadListTracks(bytes.data(), static_cast<uint32_t>(bytes.size()));
    item.f_Frequency = frequency;
    item.uc_Repeats = 1;
    return a;
}
} // namespace

// The list must not be empty, as its highest and first elements are both used. A failed ASSERT
// leaves this function but not the calling test.
void HeroProcTest::Animate(std::initializer_list<uint32_t> actions, uint16_t frames, float frequency)
{
    const uint32_t flags = m_Hero->ul_IdentityFlags;
    OBJ_ChangeIdentityFlags(m_Hero, flags | OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_FlashMatrix, flags);
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(m_Hero);
    ASSERT_NE(anim, nullptr);
    // A skeleton of one bone for the pose the player computes.
    GRP_tdst_Group* skeleton = GRP_Create();
    TAB_PairTable_Append(skeleton->pst_AllObjects, host::Addr32(m_Bench->Plain(0)), 0);
    skeleton->l_NbRefs = 1;
    anim->pst_Skeleton = skeleton;

    // The kit's table is indexed by action id, so it needs the highest id plus one entries: {1, 5}
    // gives six, with 1 and 5 filled and the rest null.
    const uint32_t count = std::max(actions) + 1;
    auto* kit = static_cast<ACT_tdst_ActionKit*>(
        Zeroed(sizeof(ACT_tdst_ActionKit) + count * sizeof(Ptr32<ACT_tdst_Action>)));
    kit->uw_ActionCount = static_cast<uint16_t>(count);
    for (uint32_t action : actions)
        ACT_pst_Actions(kit)[action] = OneItemAction(frames, frequency);
    anim->pst_ActionKit = kit;
    // Comes after the skeleton and the kit are attached, because the player works from both.
    ANI_StartAtAttach(m_Hero, anim);
    AI_ACTSetAction(m_Hero, static_cast<int32_t>(*actions.begin()));
}

int32_t HeroProcTest::CurrentAction() const
{
    return AI_ACTGetCurrentAction(m_Hero);
}

void HeroProcTest::GiveZones()
{
    // The identity change never adds zones: the loader sets the flag.
    m_Hero->ul_IdentityFlags |= OBJ_C_IdentityFlag_ZDE;
    // Ids 0-4 name five small movable spheres at the hero's feet.
    fix::ZoneSet zones;
    // Entries start as 0xFF and the loop then overwrites 0 to 4 with the index of their zone, so
    // id i leads to zone i.
    zones.IdTable.fill(0xFF);
    for (uint8_t i = 0; i < 5; i++)
    {
        fix::Zone z;
        z.Flags = 0x4;
        z.Kind = 2;
        z.Shape = {0, 0, 0, 0.25f};
        zones.IdTable[i] = i;
        zones.Zones.push_back(z);
    }
    fix::ByteWriter w;
    fix::WriteZoneSet(w, zones, fix::DataForm::Direct);
    COL_tdst_DetectionZoneSet* set = COL_AllocZoneSet(m_Hero);
    ASSERT_NE(set, nullptr);
    set->pst_Descriptor = COL_ReadZoneSet(w.Buffer().data(), static_cast<uint32_t>(w.Size()));
    ASSERT_TRUE(set->pst_Descriptor.Get());
    set->uw_ActiveMask = 0xFFFF;
    COL_ColMap_Init(m_Hero);
    // 0x1F sets bits 0 to 4, as many as there are zones.
    set->uw_OwnMask = 0x1F;
    COL_AllocOverlapList(m_Hero);
    ASSERT_TRUE(m_Hero->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDE);
}

OBJ_tdst_GameObject* HeroProcTest::Father(OBJ_tdst_GameObject* o)
{
    return AI_OBJGetFather(o);
}
