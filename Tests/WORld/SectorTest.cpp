/*
 * Tests the sector registry, the narrowing of the view frustum to a portal, and the display pass
 * that sets or clears the hide flag on objects of sector worlds. The fixture builds worlds, visual
 * objects and box markers by hand and records them, so that TearDown can release them after the
 * registry is reset. The tests work on the global SECT_gst_Sectors and OBJ_gst_Frustum, with a
 * camera at the origin looking along +y. Sectors are added, removed and joined by key, while a
 * sector's portal list holds indices into the portal table, which shift when a portal is removed.
 */
#include "LOAhandle.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "VIEWcamera.h"
#include "WORdisplay.h"
#include "WORfrustum.h"
#include "WORloading.h"
#include "WORobjects.h"
#include "WORsectors.h"
#include "WORstruct.h"

#include "Math/MATHvars.h"
#include "Math/TABles.h"
#include "base/memory/Allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr uint32_t kKey = 0x3C000000;

class Sectors : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MATH_Init(); }
    void SetUp() override
    {
        TAB_Registry_Init();
        VIEW_InitCamera(&m_camera);
        Look({0, 0, 0});
    }
    // The registry is emptied first, then the worlds go, then the objects. The handle count comes
    // last because it means something only once all holders are gone.
    void TearDown() override
    {
        SECT_Reset();
        for (WOR_tdst_World* w : m_worlds)
        {
            SECT_FreeObjectList(w);
            WOR_DestroyTables(w);
            nok::Free(w);
        }
        for (OBJ_tdst_GameObject* o : m_objects)
            OBJ_GameObject_Remove(o, 0);
        TAB_Registry_Free();
        EXPECT_EQ(LOA_gst_Handles.ul_NumUsed, 0u) << "every handle released";
    }

    // The camera at a point, looking along +y.
    void Look(const MATH_tdst_Vector& at)
    {
        // Only the translation changes; the rotation stays as VIEW_InitCamera left it. The calls
        // below then rebuild what derives from the matrix, ending with the global frustum.
        m_camera.st_Matrix.st_T = at;
        VIEW_ComputeViewMatrix(&m_camera);
        VIEW_ComputeSidePlanes(&m_camera);
        OBJ_SetupFrustum(&m_camera);
    }
    // h is a half size: 0.2 on each axis gives a cube 0.4 wide around the object's origin.
    static void GiveBox(OBJ_tdst_GameObject* o, const MATH_tdst_Vector& h)
    {
        o->pst_BV = static_cast<OBJ_tdst_BV*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(OBJ_tdst_BV)));
        *o->pst_BV = OBJ_tdst_BV{};
        o->pst_BV->st_Min = {-h.x, -h.y, -h.z};
        o->pst_BV->st_Max = h;
    }
    // A box marker centred at c with half sizes h.
    OBJ_tdst_GameObject* Marker(const MATH_tdst_Vector& c, const MATH_tdst_Vector& h)
    {
        // No identity flags and no world: a marker serves through its global position and its box.
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0);
        m_objects.push_back(o);
        OBJ_pst_GetGlobalMatrix(o)->st_T = c;
        GiveBox(o, h);
        return o;
    }
    // A loaded sector world with a visual object at each point.
    WOR_tdst_World* Sector(uint32_t n, const MATH_tdst_Vector& c, const MATH_tdst_Vector& h,
                           const std::vector<MATH_tdst_Vector>& objects)
    {
        WOR_tdst_World* w = WOR_AllocWorld();
        WOR_InitWorld(w, 20, 1);
        w->ul_Key = kKey + n;
        m_worlds.push_back(w);
        for (const MATH_tdst_Vector& p : objects)
        {
            OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
            m_objects.push_back(o);
            OBJ_pst_GetGlobalMatrix(o)->st_T = p;
            GiveBox(o, {0.2f, 0.2f, 0.2f});
            o->pst_World = w;
            WOR_AddObjectToTables(w, o, o->ul_IdentityFlags);
            m_byWorld[n].push_back(o);
        }
        SECT_AddSector(kKey + n, Marker(c, h));
        // The new sector is the last entry. This relies on SECT_AddSector having accepted it; with
        // a full table the last entry would be an older sector.
        SECT_tdst_Sector& s = SECT_gst_Sectors.ast_Sectors[SECT_gst_Sectors.ul_NbSectors - 1];
        // No loader runs here, so the handle is pointed at the world by hand.
        s.pst_World->ul_Address = host::Addr32(w);
        return w;
    }
    // One flag for each object, in the order the points were given to Sector. n is the number
    // passed there, not a registry index.
    std::vector<bool> Hidden(uint32_t n)
    {
        std::vector<bool> out;
        for (OBJ_tdst_GameObject* o : m_byWorld[n])
            out.push_back((o->ul_StatusFlags & OBJ_C_StatusFlag_SectoHide) != 0);
        return out;
    }
    static std::vector<float> Planes()
    {
        std::vector<float> out;
        for (const OBJ_tdst_FrustumPlane& p : OBJ_gst_Frustum.ast_Plane)
            out.insert(out.end(), {p.st_Normal.x, p.st_Normal.y, p.st_Normal.z});
        return out;
    }
    static std::vector<int> PortalsOf(uint32_t sector)
    {
        const SECT_tdst_Sector& s = SECT_gst_Sectors.ast_Sectors[sector];
        return std::vector<int>(s.auc_Portals, s.auc_Portals + s.uc_NbPortals);
    }

    VIEW_tdst_Camera m_camera{};
    std::vector<WOR_tdst_World*> m_worlds;
    std::vector<OBJ_tdst_GameObject*> m_objects;
    std::vector<OBJ_tdst_GameObject*> m_byWorld[20];
};

TEST_F(Sectors, RegistryKeepsPortalListsAndRefusesPastItsTables)
{
    for (uint32_t i = 0; i < 3; ++i)
        SECT_AddSector(kKey + i, Marker({0, 0, 0}, {1, 1, 1}));
    OBJ_tdst_GameObject* door = Marker({0, 0, 0}, {1, 1, 1});
    // A portal is listed at both of its ends, so sector 1, which lies between the two, gets both
    // indices.
    SECT_AddPortal(kKey + 0, kKey + 1, door);
    SECT_AddPortal(kKey + 1, kKey + 2, door);
    EXPECT_EQ(PortalsOf(0), (std::vector<int>{0}));
    EXPECT_EQ(PortalsOf(1), (std::vector<int>{0, 1}));
    EXPECT_EQ(PortalsOf(2), (std::vector<int>{1}));

    // The last sector moves into the removed one's slot with its portals.
    SECT_RemoveSector(kKey + 0);
    ASSERT_EQ(SECT_gst_Sectors.ul_NbSectors, 2u);
    EXPECT_EQ(LOA_Handle_GetKey(SECT_gst_Sectors.ast_Sectors[0].pst_World), kKey + 2);
    // Removing a sector leaves its portals in the table: index 1 still stands for the same portal,
    // and the count below is still 2.
    EXPECT_EQ(PortalsOf(0), (std::vector<int>{1}));
    SECT_RemoveSector(kKey + 9);
    EXPECT_EQ(SECT_gst_Sectors.ul_NbSectors, 2u);

    // Portals are removed by their keys in their order only.
    SECT_RemovePortal(kKey + 1, kKey + 0);
    EXPECT_EQ(SECT_gst_Sectors.ul_NbPortals, 2u);
    SECT_RemovePortal(kKey + 0, kKey + 1);
    ASSERT_EQ(SECT_gst_Sectors.ul_NbPortals, 1u);
    // Portal 1 has become portal 0, so the lists naming it must be renumbered: sector 1 goes from
    // {0, 1} to {0}.
    EXPECT_EQ(PortalsOf(1), (std::vector<int>{0}));

    // Beyond the tables: 16 sectors, 64 portals, 11 portals to a sector.
    for (uint32_t i = 3; i < 20; ++i)
        SECT_AddSector(kKey + i, door);
    // Two sectors were left and 17 more are offered, 19 in all, so the last three are refused.
    EXPECT_EQ(SECT_gst_Sectors.ul_NbSectors, SECT_C_MaxSectors);
    for (uint32_t i = 0; i < 70; ++i)
        SECT_AddPortal(kKey + 2, kKey + 3 + (i % 10), door);
    // One portal was left and 70 are offered. Each of them names kKey + 2, whose own list is full
    // after ten, so reaching 64 shows that a full list does not stop a portal from entering the
    // table.
    EXPECT_EQ(SECT_gst_Sectors.ul_NbPortals, SECT_C_MaxPortals);
    EXPECT_EQ(PortalsOf(0).size(), SECT_C_MaxPortalsPerSector);
}

// A portal straight ahead narrows the frustum to its outline; one too far
// to the side leaves it as it was.
TEST_F(Sectors, PortalNarrowsTheFrustumUnlessFarToTheSide)
{
    OBJ_tdst_GameObject* door = Marker({0, 10, 0}, {1, 0.1f, 1});
    // Wide and near: its outer corners lie beyond 72.5 degrees of the view axis.
    OBJ_tdst_GameObject* side = Marker({0, 2, 0}, {8, 0.1f, 1});
    SECT_AddSector(kKey, door);
    SECT_AddPortal(kKey, kKey, door);
    SECT_AddPortal(kKey, kKey, side);

    const MATH_tdst_Vector throughMin{-0.5f, 20, -0.5f}, throughMax{0.5f, 21, 0.5f};
    // The door's edge is 1 aside at distance 10, a slope of about 0.1. This box starts at 4 / 21,
    // about 0.19, so it is in the whole frustum but outside the door's outline.
    const MATH_tdst_Vector besideMin{4, 20, -0.5f}, besideMax{5, 21, 0.5f};
    ASSERT_EQ(OBJ_FrustumTestBox(&besideMin, &besideMax, nullptr), 0) << "inside the whole frustum";

    const std::vector<float> whole = Planes();
    SECT_NarrowFrustumToPortal(&SECT_gst_Sectors.ast_Portals[1], &m_camera);
    // An outer corner at (8, 2, 1) has a dot of 2 / 8.3, about 0.24, with the view axis, below
    // 0.3.
    EXPECT_EQ(Planes(), whole) << "beyond dot 0.3";

    SECT_NarrowFrustumToPortal(&SECT_gst_Sectors.ast_Portals[0], &m_camera);
    EXPECT_EQ(OBJ_FrustumTestBox(&throughMin, &throughMax, nullptr), 0);
    EXPECT_EQ(OBJ_FrustumTestBox(&besideMin, &besideMax, nullptr), 1);
    const MATH_tdst_Vector aboveMin{-0.5f, 20, 4}, aboveMax{0.5f, 21, 5};
    EXPECT_EQ(OBJ_FrustumTestBox(&aboveMin, &aboveMax, nullptr), 1);
    EXPECT_NE(Planes(), whole);
    OBJ_SetupFrustum(&m_camera);
    EXPECT_EQ(Planes(), whole) << "the camera itself is unchanged";
}

// Sector 0 holds the camera. Sector 1 is seen through a portal ahead;
// sector 2's only portal is behind the camera; sector 3 lies two portals away.
TEST_F(Sectors, DisplayPassHidesNeighboursNotSeenAndShowsAllInOverlaps)
{
    Sector(0, {0, 0, 0}, {5, 5, 5}, {{0, 2, 0}});
    // The portal is 1 wide to each side at distance 5, so at 15 the view through it reaches about
    // 3. The second object starts at 4.3 and falls outside.
    Sector(1, {0, 15, 0}, {5, 5, 5}, {{0, 15, 0}, {4.5f, 15, 0}});
    Sector(2, {0, -15, 0}, {5, 5, 5}, {{0, -15, 0}});
    Sector(3, {0, 30, 0}, {5, 5, 5}, {{0, 30, 0}});
    SECT_AddPortal(kKey + 0, kKey + 1, Marker({0, 5, 0}, {1, 0.1f, 1}));
    // The camera's sector is the second key here, so the pass has to find the neighbour from
    // either end of a portal.
    SECT_AddPortal(kKey + 2, kKey + 0, Marker({0, -5, 0}, {1, 0.1f, 1}));
    SECT_AddPortal(kKey + 1, kKey + 3, Marker({0, 20, 0}, {1, 0.1f, 1}));
    // Set beforehand, so that a clear flag after the pass proves it was cleared and not just left
    // alone.
    m_byWorld[0][0]->ul_StatusFlags |= OBJ_C_StatusFlag_SectoHide;

    SECT_DisplayPass(&m_camera, m_worlds[0]);
    EXPECT_EQ(SECT_gst_Sectors.pst_Current.Get(), SECT_gst_Sectors.ast_Sectors[0].pst_World.Get());
    EXPECT_EQ(Hidden(0), (std::vector<bool>{false}));
    EXPECT_EQ(Hidden(2), (std::vector<bool>{true})) << "its portal is outside the frustum";
    EXPECT_EQ(Hidden(3), (std::vector<bool>{false})) << "two portals away: not visited";
    // A clear hide flag would also fit a sector that was visited and seen; the missing object list
    // shows that the pass did not get there.
    EXPECT_EQ(m_worlds[3]->p_Sectors.Get(), nullptr);
    // Through the portal only the first object of sector 1 is seen.
    EXPECT_EQ(Hidden(1), (std::vector<bool>{false, true}));

    // In two overlapping sector boxes nothing is hidden: the display list of
    // the world passed is shown again once.
    Sector(4, {0, 0, 0}, {6, 6, 6}, {});
    // The first pass hid this world's object, so the next one has something to show again.
    WOR_tdst_World* super = m_worlds[2];
    SECT_DisplayPass(&m_camera, super);
    EXPECT_EQ(Hidden(2), (std::vector<bool>{false}));
    EXPECT_EQ(SECT_gst_Sectors.pst_Current.Get(), nullptr);
}

// A portal too wide to narrow through shows every object of the neighbour
// inside the whole frustum.
TEST_F(Sectors, WidePortalShowsTheNeighbourInTheWholeFrustum)
{
    Sector(0, {0, 0, 0}, {5, 5, 5}, {});
    Sector(1, {0, 15, 0}, {5, 5, 5}, {{0, 15, 0}, {4.5f, 15, 0}, {40, 15, 0}});
    // The same shape as the side portal above, dot about 0.24, so the frustum stays whole. The
    // object at x = 4.5, hidden behind the narrow door in the previous test, is now shown.
    SECT_AddPortal(kKey + 0, kKey + 1, Marker({0, 2, 0}, {8, 0.1f, 1}));
    ASSERT_EQ(OBJ_IsCulled(m_byWorld[1][2]), 1) << "outside the whole frustum";
    SECT_DisplayPass(&m_camera, m_worlds[0]);
    EXPECT_EQ(Hidden(1), (std::vector<bool>{false, false, true}));
}

// An object removed from a sector world leaves its sector list.
TEST_F(Sectors, RemovedObjectLeavesTheSectorList)
{
    Sector(0, {0, 0, 0}, {5, 5, 5}, {});
    WOR_tdst_World* w = Sector(1, {0, 15, 0}, {5, 5, 5}, {{0, 15, 0}, {1, 15, 0}});
    SECT_AddPortal(kKey + 0, kKey + 1, Marker({0, 5, 0}, {1, 0.1f, 1}));
    SECT_DisplayPass(&m_camera, m_worlds[0]);
    // This pointer is kept across the removal below, so the test also expects the list to be
    // edited in place.
    const auto* list = reinterpret_cast<const SECT_tdst_ObjectList*>(w->p_Sectors.Get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ul_Count, 2u);
    OBJ_tdst_GameObject* gone = m_byWorld[1][0];
    // Taken out of both vectors first: TearDown would otherwise remove the object a second time,
    // and Hidden would read it after it is gone.
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), gone));
    m_byWorld[1].erase(m_byWorld[1].begin());
    OBJ_GameObject_Remove(gone, 0);
    ASSERT_EQ(list->ul_Count, 1u);
    EXPECT_EQ(list->ppst_Objects.Get()[0].Get(), m_byWorld[1][0]);
    // The pass walks the shortened list; an entry left behind would lead it to the removed object.
    SECT_DisplayPass(&m_camera, m_worlds[0]);
    EXPECT_EQ(Hidden(1), (std::vector<bool>{false}));
}
} // namespace
