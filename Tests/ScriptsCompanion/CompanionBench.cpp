/*
 * Sets up the companion's world for a test and gives the tests their tools to shape it and to read
 * back what happened. SetUp builds the base grid fixture, the key lists and the bench, then the
 * two main actors and the clock, and TearDown clears the shared globals that point into the bench
 * before the bench goes. A test calls MakeGrid, and Animate where actions matter, before it runs a
 * routine. The finders at the end of that path filter the calls, log and voice lines the bench has
 * gathered since it was made or last cleared.
 */
#include "CompanionBench.h"
#include "TerrainDoubles.h"

#include "ACTstruct.h"
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "ANImain.h"
#include "ANIstruct.h"
#include "EventTrackWriter.h"
#include "Events/EVEtracks.h"
#include "Math/TABles.h"
#include "OBJgameobject.h"
#include "WORlists.h"
#include "OBJstruct.h"
#include "base/memory/Allocator.h"

#include <algorithm>
#include <cstring>

namespace
{
// The allocation throws on failure, so callers need no null check. Zeroing matters because callers
// fill in only a few fields and leave the rest as zero or null.
void* Zeroed(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}

// The event track is written as file bytes and read back by the engine's own reader, so its layout
// in memory is the loader's. The length is frames / frequency: 60 frames at 60 last 1 s.
ACT_tdst_Action* LoopingAction(uint16_t frames, float frequency)
{
    fix::EventListFile list;
    fix::EventTrackFile root;
    root.KeySize = 1000;
    root.Events.push_back({frames, 0x0080, true, fix::KeyPoints({{0, 0, 0}})});
    list.Tracks.push_back(root);
    const std::vector<uint8_t> bytes = fix::WriteEventList(list);
    // One block holds the action and its single item behind it.
    auto* a = static_cast<ACT_tdst_Action*>(Zeroed(sizeof(ACT_tdst_Action) + sizeof(ACT_tdst_ActionItem)));
    a->uc_ItemCount = 1;
    ACT_tdst_ActionItem& item = ACT_pst_Items(a)[0];
    item.apst_Tracks[0] = EVE_pst_ReadListTracks(bytes.data(), static_cast<uint32_t>(bytes.size()));
    item.f_Frequency = frequency;
    item.uc_Repeats = 1;
    return a;
}
} // namespace

void CompanionTest::SetUp()
{
    GridTest::SetUp();
    twTerrain::Reset();
    const SCR_tdst_KeyList lists[] = {Companion_KeyList()};
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
    m_Bench.emplace();
    AI_gul_WorldLoadCounter++;
    m_Hero = m_Bench->Plain(Companion_C_HeroObject);
    m_Her = m_Bench->Object(CompanionKey, Companion_Vars);
    AI_gapst_MainActors[0] = m_Hero;
    AI_gapst_MainActors[1] = m_Her;
    // They start 18 apart on the same row, in cells 20 and 2 of row 5, so he is out of her reach
    // unless a test moves him.
    Place(m_Hero, 20.5f, 5.5f);
    Place(m_Her, 2.5f, 5.5f);
    SetClock(10.0f);
}

void CompanionTest::TearDown()
{
    // These globals point at objects of the bench, so they are cleared before it is destroyed.
    AI_gapst_MainActors[0] = nullptr;
    AI_gapst_MainActors[1] = nullptr;
    m_Bench.reset();
    AI_b_InstallCompiledScripts(nullptr, 0);
    g_PCClock.m_f_TotalSeconds = 0.0f;
    g_PCClock.m_f_FrameSeconds = 0.0f;
    GridTest::TearDown();
}

void CompanionTest::MakeGrid(std::initializer_list<Cost> costs)
{
    GridShape shape;
    // 8 cells an edge times 4 blocks gives 32 cells a side. The window is as large as the grid, so
    // all of it is covered.
    shape.Edge = 8;
    shape.BlocksX = shape.BlocksY = shape.WindowWidth = shape.WindowHeight = 4;
    GridCells cells(shape);
    for (const Cost& c : costs)
        cells.At(c.X, c.Y) = c.Value;
    ASSERT_NE(Make(cells), nullptr);
}

OBJ_tdst_GameObject* CompanionTest::SideObject(int32_t type, int32_t priority, OBJ_tdst_GameObject* destination)
{
    OBJ_tdst_GameObject* o = m_Bench->Object(0, SideModel_Vars);
    Side<int32_t>(o, "mi_InteractionType") = type;
    Side<int32_t>(o, "mi_Priority") = priority;
    Side<Ptr32<OBJ_tdst_GameObject>>(o, "mo_Destination") = destination;
    return o;
}

std::vector<fix::BuiltinCall> CompanionTest::Calls(const std::string& name) const
{
    std::vector<fix::BuiltinCall> out;
    for (const fix::BuiltinCall& c : m_Bench->Calls)
        if (c.Name == name)
            out.push_back(c);
    return out;
}

bool CompanionTest::Logged(const std::string& prefix) const
{
    // A line shorter than the prefix compares unequal, so it needs no length check.
    for (const std::string& line : m_Bench->Log)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

std::vector<int32_t> CompanionTest::LinesOf(OBJ_tdst_GameObject* o) const
{
    std::vector<int32_t> out;
    for (const fix::VoiceLine& l : m_Bench->VoiceLines())
        if (l.Object == o)
            out.push_back(l.Line);
    return out;
}

void CompanionTest::Animate(OBJ_tdst_GameObject* o, std::initializer_list<uint32_t> actions, uint16_t frames,
                            float frequency)
{
    const uint32_t flags = o->ul_IdentityFlags;
    OBJ_ChangeIdentityFlags(o, flags | OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_FlashMatrix, flags);
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o);
    ASSERT_NE(anim, nullptr);
    GRP_tdst_Group* skeleton = GRP_Create();
    TAB_PairTable_Append(skeleton->pst_AllObjects, host::Addr32(m_Bench->Plain(0)), 0);
    skeleton->l_NbRefs = 1;
    anim->pst_Skeleton = skeleton;
    // The kit is indexed by action number, so it needs the highest number plus one: {1, 2, 5, 20}
    // makes 21 entries, with the unnamed ones null. The list must not be empty.
    const uint32_t count = std::max(actions) + 1;
    auto* kit =
        static_cast<ACT_tdst_ActionKit*>(Zeroed(sizeof(ACT_tdst_ActionKit) + count * sizeof(Ptr32<ACT_tdst_Action>)));
    kit->uw_ActionCount = static_cast<uint16_t>(count);
    for (uint32_t action : actions)
        ACT_pst_Actions(kit)[action] = LoopingAction(frames, frequency);
    anim->pst_ActionKit = kit;
    ANI_StartAtAttach(o, anim);
    AI_ACTSetAction(o, static_cast<int32_t>(*actions.begin()));
}
