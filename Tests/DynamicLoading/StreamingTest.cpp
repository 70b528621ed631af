// The dynamic loader on a universe of three world lists that share the
// tower: a main actor walks through the gates, the loader streams each list
// in slices of the frames and the gates switch to it.
#include "WorldListFixture.h"

#include "AIobject.h"
#include "BIGfiles.h"
#include "BIGio.h"
#include "LOAdefs.h"
#include "OBJBoundingvolume.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "UniverseWriter.h"
#include "WORportal.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "cLoader.h"
#include "cLoaderThread.h"

#include <atomic>
#include <string>
#include <gtest/gtest.h>

namespace
{
using namespace fix;

constexpr uint32_t FirstList = 0x0E000001;
constexpr uint32_t Courtyard = 0x0E000010;
constexpr uint32_t Tower = 0x0E000020;

// Loading work on any thread and the test's own frame work enter here; two
// at once would mean both threads ran engine code together.
std::atomic<int32_t> g_Inside{0};
std::atomic<int32_t> g_Overlaps{0};
std::atomic<int32_t> g_LoaderSteps{0};
std::atomic<int32_t> g_MainSteps{0};
cLoader* g_Loader = nullptr;

// Set to stall the loader inside the first world it loads, so that the
// next check ends the slice in the middle of that world.
std::atomic<bool> g_StallInWorld{false};
std::atomic<bool> g_InLoadWorlds{false};
std::atomic<bool> g_Stalled{false};

bool OnLoaderThread()
{
    return g_Loader && g_Loader->IsLoaderThreadNow();
}

void Enter()
{
    if (g_Inside.fetch_add(1) != 0)
        g_Overlaps.fetch_add(1);
}

void Leave()
{
    // Long enough for the other thread to show up if the hand-over leaked.
    static std::atomic<int32_t> spin{0};
    for (int32_t i = 0; i < 2000; ++i)
        spin.fetch_add(1, std::memory_order_relaxed);
    g_Inside.fetch_sub(1);
}

void Observe(const char* label, uint32_t)
{
    Enter();
    const bool loader = OnLoaderThread();
    (loader ? g_LoaderSteps : g_MainSteps).fetch_add(1);
    if (loader && std::string(label) == "LoadWorlds")
        g_InLoadWorlds = true;
    if (loader && g_StallInWorld && g_InLoadWorlds && std::string(label) == "LOA_Resolve" && !g_Stalled)
    {
        g_Stalled = true;
        Sleep(3);
    }
    Leave();
}
} // namespace

class Streaming : public WorldList
{
protected:
    void SetUp() override
    {
        WorldList::SetUp();
        g_Overlaps = 0;
        g_LoaderSteps = g_MainSteps = 0;
        g_StallInWorld = g_InLoadWorlds = g_Stalled = false;
        cLoader::s_pfn_StepObserver = Observe;
        BigFileWriter writer;
        AddUniverse(writer, StreamingUniverse());
        Open(writer);
        BIG_gb_SpeedModeAllowed = 1;
        WOR_LoadUniverse(LOA_C_NoKey);
        g_Loader = cLoader::GetCurrent();
        ASSERT_NE(g_Loader, nullptr);
        ASSERT_EQ(WOR_LoadWOL(FirstList, 0), WOR_GetSuperWorld());
        m_Actor = OBJ_GameObject_Create(0);
        m_Actor->pst_World = World(Tower);
        AI_gapst_MainActors[0] = m_Actor;
    }
    void TearDown() override
    {
        AI_gapst_MainActors[0] = nullptr;
        m_Actor->pst_World = nullptr;
        OBJ_GameObject_Remove(m_Actor, 0);
        cLoader::s_pfn_StepObserver = nullptr;
        g_Loader = nullptr;
        WorldList::TearDown();
    }

    static WOR_tdst_World* World(uint32_t key)
    {
        const uint32_t position = BIG_KeyToPos(key);
        const uint32_t address = position == BIG_NoPosition ? LOA_C_NotLoaded : LOA_GetLoadedAddress(position);
        return address == LOA_C_NotLoaded ? nullptr : host::FromAddr32<WOR_tdst_World>(address);
    }
    static OBJ_tdst_GameObject* Object(uint32_t key)
    {
        const uint32_t position = BIG_KeyToPos(key);
        const uint32_t address = position == BIG_NoPosition ? LOA_C_NotLoaded : LOA_GetLoadedAddress(position);
        return address == LOA_C_NotLoaded ? nullptr : host::FromAddr32<OBJ_tdst_GameObject>(address);
    }
    static bool Present(uint32_t objectKey)
    {
        OBJ_tdst_GameObject* o = Object(objectKey);
        return o && (o->ul_StatusFlags & OBJ_C_StatusFlag_Present);
    }

    // What the portal built-in does: the gate's volume becomes a sphere.
    static void OpenGate(uint32_t gateKey, uint32_t worldKey, uint32_t listKey, float radius)
    {
        OBJ_tdst_GameObject* gate = Object(gateKey);
        ASSERT_NE(gate, nullptr);
        gate->pst_BV->st_Min = {0, 0, 0};
        gate->pst_BV->st_Max = {radius, 0, 0};
        OBJ_BV_SetMarker(gate->pst_BV, OBJ_C_BV_SphereMarker);
        WOR_AddPortal(gate, worldKey, listKey, nullptr, 0, 1);
    }

    // One frame: the actor steps forward (the test's own work on the
    // worlds), then the load-zone check gives the loader its slice.
    void Frame(float step)
    {
        Enter();
        MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(m_Actor);
        m->st_T.y += step;
        // Reads the super world's tables, as a frame does.
        m_SuperObjects = ObjectsOf(WOR_GetSuperWorld()).size();
        Leave();
        WOR_CheckLoadZones(m_Actor);
        ASSERT_EQ(g_Overlaps.load(), 0);
    }
    // Walks until the actor is past y, checking each frame; frames taken.
    int32_t WalkTo(float y)
    {
        int32_t frames = 0;
        while (OBJ_pst_GetGlobalMatrix(m_Actor)->st_T.y < y && !HasFatalFailure())
        {
            Frame(0.25f);
            ++frames;
        }
        return frames;
    }

    // The tower's gate opened wide, and slices given until the loader
    // stopped inside the garden's load.
    void StopInsideTheGarden()
    {
        OpenGate(kStreamingTowerGate, kStreamingGarden, kStreamingSecondList, 60.0f);
        g_StallInWorld = true;
        for (int32_t frame = 0; frame < 100 && !g_Stalled; ++frame)
            WOR_CheckLoadZones(m_Actor);
    }

    OBJ_tdst_GameObject* m_Actor = nullptr;
    size_t m_SuperObjects = 0;
};

TEST_F(Streaming, GatesStreamEachListInSlicesAndSwitchWithoutReloadingTheSharedWorld)
{
    WOR_tdst_World* tower = World(Tower);
    WOR_tdst_World* courtyard = World(Courtyard);
    ASSERT_TRUE(tower && courtyard);
    OBJ_tdst_GameObject* towerObject = Object(0x0E000201);
    OpenGate(kStreamingTowerGate, kStreamingGarden, kStreamingSecondList, 6.0f);
    EXPECT_EQ(g_Loader->GetSliceCount(), 0u);

    // Far from the gate the loader has nothing to do: no slice is given.
    WalkTo(2.0f);
    EXPECT_EQ(g_Loader->GetSliceCount(), 0u);
    EXPECT_EQ(World(kStreamingGarden), nullptr);

    // Inside the sphere, in front of the gate: the garden streams in.
    WalkTo(kStreamingTowerGateY - 0.5f);
    EXPECT_GT(g_Loader->GetSliceCount(), 1u);
    EXPECT_EQ(g_Loader->GetRequestedKey(), kStreamingSecondList);
    EXPECT_GT(g_LoaderSteps.load(), 0); // the list loads on the loading thread
    EXPECT_EQ(WOR_gpst_ApproachedPortal, tower->ppst_Portals.Get()[0].Get());

    // Through the gate: the list becomes current; the courtyard stays
    // loaded with its objects absent, the tower is the same world.
    WalkTo(kStreamingTowerGateY + 0.25f);
    EXPECT_EQ(g_Loader->GetCurrentKey(), kStreamingSecondList);
    EXPECT_EQ(WOR_gpst_ApproachedPortal, nullptr);
    ASSERT_NE(World(kStreamingGarden), nullptr);
    EXPECT_EQ(m_Actor->pst_World.Get(), World(kStreamingGarden));
    EXPECT_EQ(World(Tower), tower);
    EXPECT_EQ(Object(0x0E000201), towerObject);
    EXPECT_EQ(World(Courtyard), courtyard);
    EXPECT_FALSE(Present(0x0E000100));
    EXPECT_TRUE(Present(0x0E000600));
    EXPECT_TRUE(Present(0x0E000201));
    EXPECT_TRUE(Holds(WOR_GetSuperWorld(), Object(0x0E000600)));
    EXPECT_EQ(WOR_gi_LoadCallbacksPending, 1);

    // The garden's gate leads to the cellar: the courtyard is purged while
    // the cellar streams in.
    OpenGate(kStreamingGardenGate, kStreamingCellar, kStreamingThirdList, 6.0f);
    WalkTo(kStreamingGardenGateY + 0.25f);
    EXPECT_EQ(g_Loader->GetCurrentKey(), kStreamingThirdList);
    EXPECT_EQ(World(Courtyard), nullptr);
    EXPECT_EQ(Object(0x0E000100), nullptr);
    ASSERT_NE(World(kStreamingCellar), nullptr);
    EXPECT_EQ(m_Actor->pst_World.Get(), World(kStreamingCellar));
    EXPECT_EQ(World(Tower), tower);
    EXPECT_NE(World(kStreamingGarden), nullptr); // kept, absent
    EXPECT_FALSE(Present(0x0E000600));
    EXPECT_TRUE(Present(0x0E000702));
    EXPECT_GT(g_LoaderSteps.load(), 0);
    EXPECT_EQ(g_Overlaps.load(), 0);

    // A request for the current list reloads nothing; being synchronous, it
    // purges the garden that the gate kept.
    WOR_tdst_World* cellar = World(kStreamingCellar);
    const uint32_t loads = g_Loader->GetLoadCount();
    EXPECT_EQ(WOR_RequestWOL(kStreamingThirdList), cellar);
    EXPECT_EQ(g_Loader->GetLoadCount(), loads);
    EXPECT_EQ(World(kStreamingCellar), cellar);
    EXPECT_EQ(World(Tower), tower);
    EXPECT_EQ(World(kStreamingGarden), nullptr);
    EXPECT_TRUE(Present(0x0E000702));
    EXPECT_EQ(g_Loader->GetCurrentKeys(), (cLoader::tdst_KeySet{Tower, kStreamingCellar}));
}

TEST_F(Streaming, ARequestLoadsAnotherListAtOnceAndKeepsTheSharedWorld)
{
    WOR_tdst_World* tower = World(Tower);
    OBJ_tdst_GameObject* towerObject = Object(0x0E000201);
    EXPECT_EQ(WOR_LoadWOL(kStreamingThirdList, 0), WOR_GetSuperWorld()); // goes to the loader
    EXPECT_EQ(g_Loader->GetCurrentKey(), kStreamingThirdList);
    EXPECT_NE(World(kStreamingCellar), nullptr);
    EXPECT_EQ(World(Courtyard), nullptr);
    EXPECT_EQ(World(Tower), tower);
    EXPECT_EQ(Object(0x0E000201), towerObject);
    EXPECT_TRUE(Holds(WOR_GetSuperWorld(), towerObject));
    EXPECT_EQ(ObjectsOf(WOR_GetSuperWorld()).size(), 3u + 3u); // the tower and the cellar
    // Every step ran on the main thread: the request runs the loader to the
    // end without slicing.
    EXPECT_EQ(g_Overlaps.load(), 0);
}

TEST_F(Streaming, ShutdownWhileTheLoaderIsMidWorldFinishesAndFreesEverything)
{
    StopInsideTheGarden();
    ASSERT_TRUE(g_Stalled.load());
    EXPECT_FALSE(g_Loader->IsIdle());
    EXPECT_EQ(g_Loader->GetLoadedWorlds().count(kStreamingGarden), 0u);

    // The close shuts the loader down: the load completes, then every world
    // goes (the leak checker sees the rest).
    WOR_CloseSuperWorld();
    EXPECT_EQ(cLoader::GetCurrent(), nullptr);
    EXPECT_EQ(World(Courtyard), nullptr);
    EXPECT_EQ(World(Tower), nullptr);
    EXPECT_EQ(World(kStreamingGarden), nullptr);
    EXPECT_EQ(g_Overlaps.load(), 0);
    m_Actor->pst_World = nullptr;
}

TEST_F(Streaming, ADisabledLoaderStartsNoLoadButAFlushFinishesTheOneInProgress)
{
    StopInsideTheGarden();
    ASSERT_TRUE(g_Stalled.load());
    g_Loader->SetEnabled(false);
    g_Loader->Flush();
    EXPECT_TRUE(g_Loader->IsIdle());
    EXPECT_NE(World(kStreamingGarden), nullptr);
    EXPECT_EQ(g_Loader->GetLoadCount(), 1u);

    // A new request gets slices, but nothing loads until the loader is
    // enabled again.
    g_Loader->SetRequest(kStreamingThirdList, 1);
    for (int32_t frame = 0; frame < 20; ++frame)
        g_Loader->GiveSlice();
    EXPECT_EQ(g_Loader->GetLoadCount(), 1u);
    EXPECT_EQ(World(kStreamingCellar), nullptr);
    g_Loader->SetEnabled(true);
    g_Loader->Flush();
    EXPECT_EQ(g_Loader->GetLoadCount(), 2u);
    EXPECT_NE(World(kStreamingCellar), nullptr);
    EXPECT_EQ(g_Overlaps.load(), 0);
}
