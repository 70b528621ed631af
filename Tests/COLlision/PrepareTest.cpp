// Preparation of loaded collision data and the triangle-mesh operations:
// neighbours, partition, zone slots, added cobs and the border walk.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "COLinit.h"
#include "COLload.h"
#include "GEOcollision.h"
#include "GEOstruct.h"
#include "VISstruct.h"
#include "LOAdefs.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"
#include "base/memory/Allocator.h"

namespace
{
// Builds small triangle meshes and game objects by hand and checks what preparation and the mesh
// operations make of them. MakeMeshCob turns a MeshSource into a cob, WithMap puts cobs into a new
// object's map, and COL_ColMap_Init then counts holders, builds partitions and resolves zone
// slots. Use counts link the steps: a cob starts at 0, rises with each prepared slot that names it
// and falls when a prepared map is freed. Tests that call a mesh operation directly go without the
// Init and, where they need a holder, set the count by hand.
struct MeshSource
{
    std::vector<MATH_tdst_Vector> points;
    std::vector<uint16_t> indices; // three per triangle, one element
};

// The cob comes from the main allocator and is zeroed before the mesh is set, so its use count
// starts at 0 and it has no material table. The caller has to see that it is released, through
// COL_FreeCob or through the last map that holds it.
COL_tdst_Cob* MakeMeshCob(const MeshSource& m)
{
    // Three indices make a triangle, so six indices give a count of 2. The last field is the
    // record length in indices, here 3 with no extra data, and the 0 is the element's material id.
    GEO_tdst_CollisionElement element = {static_cast<uint32_t>(m.indices.size() / 3), 0, m.indices.data(), 3};
    GEO_tdst_CollisionSource source = {static_cast<uint32_t>(m.points.size()), m.points.data(), 1, &element};
    auto* cob = static_cast<COL_tdst_Cob*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_Cob)));
    *cob = {};
    EXPECT_EQ(COL_SetMeshCobFromSource(cob, &source, nullptr), 1);
    return cob;
}

// Tiny triangles side by side along x, from x0, a tenth apart.
void AddStrip(MeshSource& m, uint32_t count, float x0)
{
    // Each triangle gets three points of its own and is 0.004 wide at a step of 0.005, so no two
    // share an index or touch. A strip of 75 from x 0.5 ends at 0.5 + 74 * 0.005 + 0.004 = 0.874.
    for (uint32_t i = 0; i < count; i++)
    {
        const float x = x0 + 0.005f * static_cast<float>(i);
        const auto base = static_cast<uint16_t>(m.points.size());
        m.points.push_back({x, 0.0f, 0.0f});
        m.points.push_back({x + 0.004f, 0.0f, 0.0f});
        m.points.push_back({x, 0.004f, 0.0f});
        m.indices.insert(m.indices.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
    }
}

class PrepareTest : public WorldTest
{
protected:
    // Fills the slots without touching use counts: a cob put in here still counts 0 until
    // COL_ColMap_Init runs on the object. The same cob may stand in several slots or objects, and
    // a null entry makes an empty slot.
    OBJ_tdst_GameObject* WithMap(std::vector<COL_tdst_Cob*> cobs)
    {
        OBJ_tdst_GameObject* o = Make(0x1000 | 0x2000 | 0x100);
        COL_tdst_ColMap* map = COL_AllocColMap(o);
        map->uc_NbCobs = static_cast<uint8_t>(cobs.size());
        auto* slots = static_cast<Ptr32<COL_tdst_Cob>*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), static_cast<uint32_t>(cobs.size() * 4)));
        for (size_t i = 0; i < cobs.size(); i++)
            slots[i] = cobs[i];
        map->ppst_Cobs = slots;
        return o;
    }
    // Follows the object's extended and collision records without checks, so both must exist. The
    // result is null once the map has been dropped or freed.
    static COL_tdst_ColMap* MapOf(OBJ_tdst_GameObject* o) { return o->pst_Extended->pst_Col->pst_ColMap; }
};
} // namespace

TEST_F(PrepareTest, PartitionNeedsSeventyFiveTrianglesAndTwoUnits)
{
    struct Case
    {
        uint32_t triangles;
        float spread; // extent along x
        bool built;
    };
    // Each failing case misses just one condition: 74 triangles over 10 units are too few, and 75
    // over 1.9 units are too short.
    for (const Case& c : {Case{74, 10.0f, false}, Case{75, 10.0f, true}, Case{75, 1.9f, false}})
    {
        MeshSource m;
        AddStrip(m, c.triangles - 1, 0.0f);
        // The last triangle is set apart so that its right corner lies at the wanted extent: for
        // 10 it starts at 9.996 and ends at 10. The others end before 0.37, so this one alone
        // decides the length.
        AddStrip(m, 1, c.spread - 0.004f);
        COL_tdst_Cob* cob = MakeMeshCob(m);
        OBJ_tdst_GameObject* o = WithMap({cob});
        COL_ColMap_Init(o);
        EXPECT_EQ(cob->uw_UseCount, 1);
        const COL_tdst_MeshPartition* p = COL_pst_GetMesh(cob)->pst_Partition;
        EXPECT_EQ(p != nullptr, c.built) << c.triangles << " " << c.spread;
        EXPECT_EQ((cob->uc_Flags & COL_C_Cob_Partition) != 0, c.built);
        if (!p)
            continue;
        // No box without triangles, each box within the bounds of its triangles.
        uint32_t listed = 0;
        for (int32_t b = 0; b < p->l_NbBoxes; b++)
        {
            const COL_tdst_PartitionBox& box = p->pst_Boxes.Get()[b];
            ASSERT_GT(box.l_NbLists, 0);
            for (int32_t l = 0; l < box.l_NbLists; l++)
            {
                ASSERT_GT(box.pst_Lists.Get()[l].uw_NbTriangles, 0);
                listed += box.pst_Lists.Get()[l].uw_NbTriangles;
            }
            EXPECT_GE(box.st_Min.x, 0.0f);
            EXPECT_LE(box.st_Max.x, c.spread);
        }
        // The sum may be larger than the number of triangles, which leaves room for one listed in
        // more than one box, but a smaller sum would mean a triangle was lost.
        EXPECT_GE(listed, c.triangles);
    }
}

TEST_F(PrepareTest, BoxesOfSeventyFiveStayWholeAndBoxesOfSeventySixSplitWhileLongEnough)
{
    MeshSource m;
    AddStrip(m, 75, 0.5f);
    AddStrip(m, 76, 5.2f);
    // No triangle uses this point. It only lengthens the mesh bounds, which is why the boxes have
    // to be shrunk to their triangles for the checks below to hold.
    m.points.push_back({8.0f, 0.0f, 0.0f}); // stretches the bounds to 8 along x
    COL_tdst_Cob* cob = MakeMeshCob(m);
    COL_MeshPartition_BuildCob(cob, 0);
    const COL_tdst_MeshPartition* p = COL_pst_GetMesh(cob)->pst_Partition;
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->l_NbBoxes, 2);
    const COL_tdst_PartitionBox& a = p->pst_Boxes.Get()[0];
    const COL_tdst_PartitionBox& b = p->pst_Boxes.Get()[1];
    // The order of the boxes in the array is not part of the test, so they are told apart by their
    // position along x.
    const COL_tdst_PartitionBox& few = a.st_Min.x < b.st_Min.x ? a : b;
    const COL_tdst_PartitionBox& many = a.st_Min.x < b.st_Min.x ? b : a;
    EXPECT_EQ(few.pst_Lists->uw_NbTriangles, 75);
    // This box holds more than 75 triangles, yet it spans only 5.2 to 5.579 once shrunk. It stays
    // whole because it is too short, while the other stays whole because of its count.
    EXPECT_EQ(many.pst_Lists->uw_NbTriangles, 76);
    // Shrunk to the triangles it lists.
    EXPECT_FLOAT_EQ(few.st_Min.x, 0.5f);
    EXPECT_NEAR(many.st_Max.x, 5.2f + 0.005f * 75 + 0.004f, 1e-4f);
    COL_FreeCob(cob);
}

TEST_F(PrepareTest, SplitAxesFollowTheBoxShape)
{
    struct Case
    {
        MATH_tdst_Vector max;
        int32_t children;
    };
    // Each axis that is cut doubles the number of boxes: 4 by 4 by 1 is cut along x and y and
    // gives 4, the cube is cut along all three and gives 8, and 1 by 1 by 2 is not cut and stays
    // 1.
    const Case cases[] = {{{1, 1, 4}, 2}, {{4, 4, 4}, 8}, {{1, 1, 2}, 1}, {{4, 1, 1}, 2}, {{4, 4, 1}, 4}};
    for (const Case& c : cases)
    {
        MeshSource m;
        // One triangle whose extent fills the box along all three axes, from the origin to max, so
        // the box needs no shrinking and its shape alone decides the cuts.
        m.points = {{0, 0, 0}, c.max, {0, c.max.y, c.max.z}};
        m.indices = {0, 1, 2};
        COL_tdst_Cob* cob = MakeMeshCob(m);
        COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);
        // The partition is put together by hand because a mesh of one triangle is far below the 75
        // that a normal build asks for. Its parts come from the main allocator, since COL_FreeCob
        // releases them along with the mesh.
        auto* p = static_cast<COL_tdst_MeshPartition*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_MeshPartition)));
        *p = {};
        auto* box = static_cast<COL_tdst_PartitionBox*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_PartitionBox)));
        *box = {{0, 0, 0}, c.max, 1, nullptr};
        auto* list = static_cast<COL_tdst_PartitionList*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_PartitionList)));
        auto* indices = static_cast<uint16_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 2));
        indices[0] = 0;
        *list = {0, 1, indices};
        box->pst_Lists = list;
        p->pst_Boxes = box;
        // There is memory for a single box here, so a split into 2, 4 or 8 has to make room for
        // the new ones. Code that keeps a pointer to a box across a split must expect the array to
        // move.
        p->l_NbBoxes = p->l_Capacity = 1;
        mesh->pst_Partition = p;
        // The return value tells whether the box was cut, so the uncut 1 by 1 by 2 box gives 0 and
        // leaves the count at 1.
        EXPECT_EQ(COL_MeshPartition_SplitBox(mesh, 0, 0), c.children > 1 ? 1 : 0);
        EXPECT_EQ(p->l_NbBoxes, c.children) << c.max.x << c.max.y << c.max.z;
        COL_FreeCob(cob);
    }
}

TEST_F(PrepareTest, NeighboursAcrossSharedEdges)
{
    MeshSource m;
    m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}};
    m.indices = {0, 1, 2, 1, 3, 2, 0, 4, 1};
    COL_tdst_Cob* cob = MakeMeshCob(m);
    COL_Mesh_ComputeNeighbours(cob);
    // Neighbour slots follow the edges in the order a-b, a-c, b-c, and 0xFFFF marks an edge with
    // no neighbour. Triangle 0 is (0, 1, 2): its a-b joins points 0 and 1, which triangle 2 has as
    // its a-c, and its b-c joins 1 and 2, which is the a-c of triangle 1. The direction in which
    // an edge is listed does not matter.
    const COL_tdst_MeshTriangle* t = COL_pst_GetMesh(cob)->pst_Elements->pst_Triangles;
    EXPECT_EQ(t[0].auw_Neighbour[0], 2);      // a-b shared with the third
    EXPECT_EQ(t[0].auw_Neighbour[1], 0xFFFF); // a-c is a border
    EXPECT_EQ(t[0].auw_Neighbour[2], 1);      // b-c shared with the second
    EXPECT_EQ(t[1].auw_Neighbour[1], 0);      // its a-c is the first's b-c
    EXPECT_EQ(t[2].auw_Neighbour[1], 0);      // its a-c (0, 1)
    COL_FreeCob(cob);
}

TEST_F(PrepareTest, MissingCobDropsTheWholeMap)
{
    COL_tdst_GameMaterialTable* table = static_cast<COL_tdst_GameMaterialTable*>(
        Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_GameMaterialTable)));
    *table = {};
    MeshSource m;
    m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.indices = {0, 1, 2};
    COL_tdst_Cob* cob = MakeMeshCob(m);
    cob->pst_MaterialTable = table;
    // The same cob fills both slots. Each slot counts as a use of the cob, giving 2, but the table
    // is counted for the cob and not for its slots, so it stays at 1.
    OBJ_tdst_GameObject* shared = WithMap({cob, cob});
    COL_ColMap_Init(shared);
    EXPECT_EQ(cob->uw_UseCount, 2);
    EXPECT_EQ(table->ul_UserCount, 1u); // counted once per cob

    // The valid cob stands before the empty slot. Preparation that counted it and then gave up on
    // the second slot without undoing that would leave 3.
    OBJ_tdst_GameObject* broken = WithMap({cob, nullptr});
    COL_ColMap_Init(broken);
    EXPECT_EQ(broken->ul_IdentityFlags & 0x100, 0u);
    EXPECT_EQ(MapOf(broken), nullptr);
    EXPECT_EQ(cob->uw_UseCount, 2) << "the dropped map holds no cob";
    EXPECT_EQ(table->ul_UserCount, 1u);
}

// Use counts count prepared holders only: freeing a map or zone set that was
// never prepared counts nothing down (a count of 0 would wrap), and the
// shared record lives on for the holder that prepares it later.
TEST_F(PrepareTest, FreeingWhatWasNeverPreparedCountsNothingDown)
{
    MeshSource m;
    m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.indices = {0, 1, 2};
    COL_tdst_Cob* cob = MakeMeshCob(m);
    // The map goes, but the cob has to outlive it with its count still at 0, because the same cob
    // is put into another object next.
    COL_FreeColMap(WithMap({cob})->pst_Extended->pst_Col);
    EXPECT_EQ(cob->uw_UseCount, 0);
    OBJ_tdst_GameObject* held = WithMap({cob});
    COL_ColMap_Init(held);
    EXPECT_EQ(cob->uw_UseCount, 1);
    COL_FreeColMap(held->pst_Extended->pst_Col); // the last holder frees the cob

    COL_tdst_ZoneSet* d = COL_AllocZoneDescriptor();
    // Two objects take the same descriptor in turn. The second round would work on freed memory if
    // the first free had released the descriptor along with the set.
    for (int i = 0; i < 2; i++)
    {
        OBJ_tdst_GameObject* o = Make(0x1000 | 0x2000 | 0x200);
        COL_AllocZoneSet(o)->pst_Descriptor = d;
        COL_FreeZoneSet(o->pst_Extended->pst_Col);
        EXPECT_EQ(d->uw_UseCount, 0) << i;
    }
    // No prepared set ever held the descriptor, so nothing else releases it.
    COL_FreeZoneDescriptor(d);
}

// Objects that name one map key get one loaded map: each prepared holder
// ends up with a map of its own over the shared cobs, so a mask or an added
// cob stays with its object and each map is freed once.
TEST_F(PrepareTest, ObjectsSharingALoadedMapEachGetTheirOwn)
{
    MeshSource m;
    m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.indices = {0, 1, 2};
    COL_tdst_Cob* cob = MakeMeshCob(m);
    OBJ_tdst_GameObject* first = WithMap({cob});
    OBJ_tdst_GameObject* second = WithMap({});
    COL_tdst_ColMap* loaded = MapOf(first);
    // Gives up the second object's own map and points it at the first one's, which leaves both
    // objects as loading one key twice would.
    COL_FreeColMap(second->pst_Extended->pst_Col);
    second->pst_Extended->pst_Col->pst_ColMap = loaded;
    COL_ColMap_Init(first);
    COL_ColMap_Init(second);
    EXPECT_EQ(cob->uw_UseCount, 2);
    // The first object to be prepared keeps the loaded map, and the next gets a copy of the slots
    // that points to the same cob. The cob's count of 2 stands for these two maps.
    EXPECT_EQ(MapOf(first), loaded);
    ASSERT_NE(MapOf(second), loaded);
    EXPECT_EQ(MapOf(second)->ppst_Cobs.Get()[0].Get(), cob);
    EXPECT_EQ(MapOf(second)->uc_NbCobs, 1);
    // Changes the mask on one map and the number of cobs on the other, so a map still shared would
    // show up in either direction.
    MapOf(first)->uc_ActiveMask = 0;
    EXPECT_EQ(MapOf(second)->uc_ActiveMask, 255);
    COL_AddCob(second, COL_C_Sphere, nullptr, nullptr);
    EXPECT_EQ(MapOf(first)->uc_NbCobs, 1);

    // Either may go first; the cob goes with the last of them.
    COL_FreeColMap(first->pst_Extended->pst_Col);
    EXPECT_EQ(cob->uw_UseCount, 1);
    // The second object still holds the cob, so preparing the third brings the count from 1 back
    // to 2.
    OBJ_tdst_GameObject* third = WithMap({cob});
    const COL_tdst_ColMap* own = MapOf(third);
    COL_ColMap_Init(third); // a new map where a freed one was is not taken for shared
    EXPECT_EQ(MapOf(third), own);
    EXPECT_EQ(cob->uw_UseCount, 2);

    // An object that shares a prepared object's map without having been
    // prepared lets go of it without freeing it or counting its cobs down.
    OBJ_tdst_GameObject* unprepared = WithMap({});
    COL_FreeColMap(unprepared->pst_Extended->pst_Col);
    unprepared->pst_Extended->pst_Col->pst_ColMap = MapOf(third);
    COL_FreeColMap(unprepared->pst_Extended->pst_Col);
    EXPECT_EQ(MapOf(unprepared), nullptr);
    EXPECT_EQ(MapOf(third)->ppst_Cobs.Get()[0].Get(), cob);
    EXPECT_EQ(cob->uw_UseCount, 2);

    // A loaded map without cobs: each object fills a map of its own.
    OBJ_tdst_GameObject* empty = WithMap({});
    OBJ_tdst_GameObject* alsoEmpty = WithMap({});
    COL_FreeColMap(alsoEmpty->pst_Extended->pst_Col);
    alsoEmpty->pst_Extended->pst_Col->pst_ColMap = MapOf(empty);
    COL_ColMap_Init(empty);
    // With no cobs to count, only the maps can show that two objects are prepared, so the second
    // must still get a map of its own instead of sharing the empty one.
    COL_ColMap_Init(alsoEmpty);
    ASSERT_NE(MapOf(alsoEmpty), nullptr);
    EXPECT_NE(MapOf(alsoEmpty), MapOf(empty));
    EXPECT_EQ(MapOf(alsoEmpty)->uc_NbCobs, 0);
}

// A map loaded by key that several objects share and that goes before any of
// them holds it, dropped for an empty slot or freed with its object, is gone
// for all of them: the others see no map, and nothing is freed twice.
TEST_F(PrepareTest, ALoadedMapGoneBeforeAnyoneHoldsItIsGoneForEverySharer)
{
    LOA_Init();
    MeshSource m;
    m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.indices = {0, 1, 2};
    COL_tdst_Cob* cob = MakeMeshCob(m);
    // The cob is reused in both rounds, so neither way of losing the map may free it or leave a
    // count behind. In the first round the empty slot makes preparation drop the map; in the
    // second the map is complete and goes with its object.
    for (const bool dropped : {true, false})
    {
        OBJ_tdst_GameObject* first = WithMap(dropped ? std::vector<COL_tdst_Cob*>{cob, nullptr} : std::vector{cob});
        OBJ_tdst_GameObject* second = WithMap({});
        OBJ_tdst_GameObject* third = WithMap({});
        COL_tdst_ColMap* loaded = MapOf(first);
        // Enters the map under key 0x500 as if it had been loaded, so that the test can see
        // whether freeing it also takes the key out of the loader.
        LOA_AddAddress(0x500, host::Addr32(loaded));
        for (OBJ_tdst_GameObject* o : {second, third})
        {
            COL_FreeColMap(o->pst_Extended->pst_Col);
            o->pst_Extended->pst_Col->pst_ColMap = loaded;
        }
        if (dropped)
        {
            COL_ColMap_Init(first);
            EXPECT_EQ(MapOf(first), nullptr);
        }
        else
        {
            OBJ_GameObject_Remove(first, 0);
            Forget(first);
        }
        EXPECT_EQ(LOA_GetLoadedAddress(0x500), LOA_C_NotLoaded) << "a new load of the key makes a new map";
        // The second object still carries the address of a map that is gone. Preparation has to
        // find that out without reading through the address, then clear the pointer and the 0x100
        // flag.
        COL_ColMap_Init(second);
        EXPECT_EQ(MapOf(second), nullptr) << dropped;
        EXPECT_EQ(second->ul_IdentityFlags & 0x100, 0u);
        OBJ_GameObject_Remove(second, 0);
        // The third object keeps the stale address right up to its removal, which must neither
        // read the map nor free it again.
        OBJ_GameObject_Remove(third, 0); // never prepared
        Forget(second);
        Forget(third);
        EXPECT_EQ(cob->uw_UseCount, 0) << "counted for no one";
    }
    COL_FreeCob(cob);
    LOA_Close();
}

TEST_F(PrepareTest, NinthCobIsFatalAndAddedSpheresHaveTheirDefaults)
{
    OBJ_tdst_GameObject* o = WithMap({});
    for (int i = 0; i < 8; i++)
        COL_AddCob(o, COL_C_Sphere, nullptr, nullptr);
    // A cob made by COL_AddCob is counted for its map at once and needs no COL_ColMap_Init, unlike
    // one that WithMap puts into a slot.
    const COL_tdst_Cob* first = MapOf(o)->ppst_Cobs.Get()[0];
    const auto* sphere = reinterpret_cast<const COL_tdst_Sphere*>(COL_pst_GetPrimitive(first)->p_Shape.Get());
    EXPECT_EQ(sphere->f_Radius, 1.0f);
    EXPECT_EQ(first->uc_Flags, 0);
    EXPECT_EQ(first->uw_UseCount, 1);
    EXPECT_EQ(MapOf(o)->uc_NbCobs, 8);
    try
    {
        COL_AddCob(o, COL_C_Sphere, nullptr, nullptr);
        FAIL() << "a ninth cob was added";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "Sorry, Max number of Cobs reached");
    }
    // The limit is checked before the map is changed, so the eight cobs are still there after the
    // error.
    EXPECT_EQ(MapOf(o)->uc_NbCobs, 8);
}

TEST_F(PrepareTest, ZoneSlotsUpToSixteenAndTheDescriptorFallback)
{
    struct Case
    {
        uint8_t descriptorZones;
        uint8_t setZones;
        uint8_t slotIndex;
        bool kept;
    };
    // Index 16 is the highest a slot may name, so 17 makes the set go even though a descriptor of
    // 18 zones has such a zone. In the last case the set has 3 slots against 17 zones, so the
    // slots are ignored and their index 17 does no harm.
    for (const Case& c : {Case{17, 17, 16, true}, Case{18, 18, 17, false}, Case{17, 3, 17, true}})
    {
        OBJ_tdst_GameObject* o = Make(0x1000 | 0x2000 | 0x200);
        COL_tdst_DetectionZoneSet* set = COL_AllocZoneSet(o);
        COL_tdst_ZoneSet* d = COL_AllocZoneDescriptor();
        d->uc_NbZones = c.descriptorZones;
        d->pst_Zones = static_cast<COL_tdst_DetectionZone*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), c.descriptorZones * sizeof(COL_tdst_DetectionZone)));
        // Each zone carries its own index as its value, so a resolved slot shows which zone it
        // points to.
        for (int i = 0; i < c.descriptorZones; i++)
            d->pst_Zones.Get()[i] = {0, 0, 0, static_cast<uint8_t>(i), nullptr};
        set->pst_Descriptor = d;
        set->uc_NbZones = set->uc_NbShared = c.setZones;
        set->ppst_Slots = static_cast<Ptr32<COL_tdst_DetectionZone>*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), c.setZones * 4u));
        // Before preparation a slot holds a zone index in place of a pointer, and must not be
        // followed. COL_ColMap_Init turns it into the address of that zone in the descriptor, so
        // index 16 becomes the zone whose value is 16.
        for (int i = 0; i < c.setZones; i++)
            set->ppst_Slots.Get()[i] = host::FromAddr32<COL_tdst_DetectionZone>(c.slotIndex);
        OBJ_pst_GetGlobalMatrix(o)->st_T = {1, 2, 3};
        COL_ColMap_Init(o);
        EXPECT_EQ((o->ul_IdentityFlags & 0x600) != 0, c.kept) << int(c.slotIndex) << " " << int(c.setZones);
        // Preparation also copies the object's global matrix as the previous one, so the first
        // movement starts from the real position. This holds even in the case where the zones are
        // dropped.
        EXPECT_EQ(set->pst_PreviousMatrix->st_T.z, 3.0f);
        if (c.setZones == 3)
        {
            // Counts differing from the descriptor's: its zones in order.
            EXPECT_EQ(set->uc_NbZones, 17);
            EXPECT_EQ(set->ppst_Slots.Get()[5].Get(), d->pst_Zones.Get() + 5);
        }
        else if (c.kept)
        {
            EXPECT_EQ(set->ppst_Slots.Get()[0]->uc_Value, 16);
        }
        if (c.kept)
        {
            EXPECT_EQ(d->uw_UseCount, 1);
        }
        else
        {
            d->uw_UseCount = 1; // the set still holds it
        }
    }
}

TEST_F(PrepareTest, BorderWalkOverOneTriangleTakesOneStepWithItsMargin)
{
    MeshSource wall;
    // The wall stands in the x-z plane, and its slanted edge runs from (4, 0, 0) to (0, 0, 4).
    wall.points = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
    wall.indices = {0, 1, 2};
    struct Case
    {
        float margin;
        int32_t downward;
        MATH_tdst_Vector expected;
    };
    // Going up from (1, 0, 1) meets the slanted edge at (1, 0, 3), about 1.41 from its upper end.
    // That is enough for a margin of 0.5 but not for 2, so the point slides back to 2 units from
    // the end, at about (1.41, 0, 2.59). With a margin of 3 the two ends would need 6 units, more
    // than the edge has, so its middle is taken.
    const float t = 2.0f / std::sqrt(32.0f); // margin 2 along the 5.66 long edge
    const Case cases[] = {
        {0.5f, 0, {1, 0, 3}},             // straight up to the edge
        {2.0f, 0, {4 * t, 0, 4 - 4 * t}}, // kept the margin from the end
        {0.5f, 1, {1, 0, 0}},             // straight down
        {3.0f, 0, {2, 0, 2}},             // an edge of at most twice the margin: its middle
    };
    for (const Case& c : cases)
    {
        COL_tdst_Cob* cob = MakeMeshCob(wall);
        cob->uw_UseCount = 1;
        OBJ_tdst_GameObject* o = WithMap({cob});
        const MATH_tdst_Vector start = {1, 0, 1};
        // The normal starts with values no unit normal can have, so the check below proves that
        // the walk wrote it.
        MATH_tdst_Vector out, normal = {9, 9, 9};
        COL_Mesh_WalkToBorder(o, 0, 0, &start, c.margin, c.downward, &out, &normal);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f) << c.margin;
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-5f) << c.margin;
        EXPECT_NEAR(normal.y, -1.0f, 1e-6f);
    }

    MeshSource floor;
    floor.points = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    floor.indices = {0, 1, 2};
    COL_tdst_Cob* cob = MakeMeshCob(floor);
    cob->uw_UseCount = 1;
    OBJ_tdst_GameObject* o = WithMap({cob});
    // A level floor has no upward direction within its plane, so the walk has nothing to follow.
    // It must still return finite numbers and the floor's normal, and not divide by a zero length.
    const MATH_tdst_Vector start = {1, 1, 0};
    MATH_tdst_Vector out, normal;
    COL_Mesh_WalkToBorder(o, 0, 0, &start, 0.5f, 0, &out, &normal);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
    EXPECT_EQ(normal.z, 1.0f);

    // Without a starting contact the point stays at the origin.
    MATH_tdst_Vector point = {5, 5, 5};
    COL_Mesh_FindBorderPoint(o, &point, 0.5f, 0, 1);
    EXPECT_EQ(point.x, 0.0f);
}

TEST_F(PrepareTest, BorderWalkStopsAfterFifteenSteps)
{
    // A long vertical strip of 40 triangles, one element.
    MeshSource strip;
    for (int i = 0; i <= 20; i++)
    {
        strip.points.push_back({0, 0, static_cast<float>(i)});
        strip.points.push_back({1, 0, static_cast<float>(i)});
    }
    for (uint16_t i = 0; i < 20; i++)
    {
        // Each step of i adds a unit square from two triangles that share the edge b-c. The top
        // edge c-d is the bottom edge of the next square, which gives the walk an unbroken way up.
        const uint16_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        strip.indices.insert(strip.indices.end(), {a, b, c, b, d, c});
    }
    COL_tdst_Cob* cob = MakeMeshCob(strip);
    cob->uw_UseCount = 1;
    OBJ_tdst_GameObject* o = WithMap({cob});
    const MATH_tdst_Vector start = {0.5f, 0, 0.25f};
    MATH_tdst_Vector out, normal = {9, 9, 9};
    COL_Mesh_WalkToBorder(o, 0, 0, &start, 0.1f, 0, &out, &normal);
    // A walk that runs out of steps clears the normal, so a caller can tell it from one that
    // reached a border.
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 0.0f);
    EXPECT_EQ(normal.z, 0.0f);
    // Two triangles make one unit of height, so fifteen steps end at roughly 7 to 8, well short of
    // the top at 20. The bounds are wide because only the early stop matters.
    EXPECT_LT(out.z, 20.0f);
    EXPECT_GT(out.z, 5.0f);
}

TEST_F(PrepareTest, ObjectWithoutGeometryKeepsAnEmptyMap)
{
    OBJ_tdst_GameObject* o = Make(0x1000 | 0x2000 | 0x100);
    COL_ColMap_Init(o);
    // Having no cobs is not the same as having an empty slot: the map and the 0x100 flag stay, so
    // cobs can still be added later.
    ASSERT_NE(MapOf(o), nullptr);
    EXPECT_EQ(MapOf(o)->uc_NbCobs, 0);
    EXPECT_EQ(MapOf(o)->uc_ActiveMask, 255);
    EXPECT_NE(o->ul_IdentityFlags & 0x100, 0u);
}

TEST_F(PrepareTest, MeshFromASourceIsScaledAndSavedPointsAreKeptOnce)
{
    const std::vector<MATH_tdst_Vector> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const uint16_t records[] = {0, 1, 2, 77}; // a record longer than its three indices
    GEO_tdst_CollisionElement element = {1, 9, records, 4};
    GEO_tdst_CollisionSource source = {3, points.data(), 1, &element};
    MATH_tdst_Matrix scaled;
    MTX_SetIdentity(&scaled);
    const MATH_tdst_Vector scale = {2.0f, 3.0f, 1.0f};
    // Scales x by 2 and y by 3, so (1, 0, 0) becomes (2, 0, 0) and (0, 1, 0) becomes (0, 3, 0).
    // The face normal must still have length 1 afterwards.
    MATH_SetScale(&scaled, &scale);
    auto* cob = static_cast<COL_tdst_Cob*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_Cob)));
    *cob = {};
    ASSERT_EQ(COL_SetMeshCobFromSource(cob, &source, &scaled), 1);
    COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);
    EXPECT_EQ(mesh->pst_Points.Get()[1].x, 2.0f);
    EXPECT_EQ(mesh->pst_Points.Get()[2].y, 3.0f);
    EXPECT_EQ(mesh->pst_Elements->ul_MaterialId, 9u);
    EXPECT_EQ(mesh->pst_FaceNormals->z, 1.0f);
    EXPECT_EQ(mesh->ul_NbFaceNormals, 1u);

    COL_Mesh_SaveOriginalPoints(cob);
    ASSERT_NE(mesh->pst_SavedPoints.Get(), nullptr);
    // Moves a point between the two saves: a second copy would store 7, while the kept first one
    // still has 2.
    mesh->pst_Points.Get()[1].x = 7.0f;
    COL_Mesh_SaveOriginalPoints(cob); // the first copy stays
    EXPECT_EQ(mesh->pst_SavedPoints.Get()[1].x, 2.0f);
    COL_FreeCob(cob);

    // A source without points is refused with 0. The cob then has no mesh attached, so its own
    // block is all there is to free.
    GEO_tdst_CollisionSource empty = {0, nullptr, 1, &element};
    auto* none = static_cast<COL_tdst_Cob*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_Cob)));
    *none = {};
    EXPECT_EQ(COL_SetMeshCobFromSource(none, &empty, nullptr), 0);
    nok::Free(none);
}

namespace
{
TEST_F(PrepareTest, MeshCobFromTheVisualGeometryTakesItsElementsAndSkipsStrips)
{
    GOBJ_InitTypeTable();
    GEO_RegisterType();
    GEO_tdst_Object* g = GEO_Create(4, 0, 3, 0);
    const MATH_tdst_Vector points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (int32_t i = 0; i < 4; i++)
        g->dst_Point[i] = points[i];
    // Element 0: two triangles of sub-material 6; element 1 drawn from strips
    // (no triangles left); element 2: one triangle of sub-material 2.
    const std::vector<std::vector<uint16_t>> tris = {{0, 1, 2, 1, 3, 2}, {0, 1, 2}, {2, 1, 0}};
    const int32_t materials[3] = {6, 4, 2};
    for (int32_t e = 0; e < 3; e++)
    {
        GEO_tdst_Element& el = g->dst_Element[e];
        el.l_NbTriangles = static_cast<int32_t>(tris[e].size() / 3);
        el.l_SubMaterial = materials[e];
        GEO_AllocTriangles(&el);
        for (size_t k = 0; k < tris[e].size(); k++)
            el.dst_Triangles[k / 3].auw_Index[k % 3] = tris[e][k];
    }
    // The element keeps its l_NbTriangles of 1 while its triangles are gone, so a reader that goes
    // by the count alone would follow a null pointer.
    nok::Free(g->dst_Element[1].dst_Triangles.Get());
    g->dst_Element[1].dst_Triangles = nullptr;

    OBJ_tdst_GameObject* o = Make(0x1000 | 0x2000 | 0x100 | 0x4000);
    OBJ_pst_GetVisual(o)->pst_Object = &g->st_Header;
    COL_AllocColMap(o);
    // With no geometry passed in, the mesh is taken from the object's visual, which therefore has
    // to be set first.
    COL_AddCob(o, COL_C_TriangleMesh, nullptr, nullptr);
    ASSERT_EQ(MapOf(o)->uc_NbCobs, 1);
    const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(MapOf(o)->ppst_Cobs.Get()[0]);
    ASSERT_EQ(mesh->ul_NbPoints, 4u);
    EXPECT_EQ(mesh->pst_Points.Get()[3].y, 1.0f);
    ASSERT_EQ(mesh->ul_NbElements, 3u);
    const COL_tdst_MeshElement* el = mesh->pst_Elements;
    EXPECT_EQ(el[0].uw_NbTriangles, 2);
    EXPECT_EQ(el[0].ul_MaterialId, 6u);
    EXPECT_EQ(el[0].pst_Triangles.Get()[1].auw_Index[1], 3);
    // The element without triangles stays in as an empty entry, so mesh elements keep the same
    // indices as those of the geometry. It adds nothing to the face normals, which come to 2 + 0 +
    // 1 = 3.
    EXPECT_EQ(el[1].uw_NbTriangles, 0);
    EXPECT_EQ(el[2].ul_MaterialId, 2u);
    EXPECT_EQ(el[2].pst_Triangles.Get()[0].auw_Index[0], 2);
    EXPECT_EQ(mesh->ul_NbFaceNormals, 3u);
    // The two triangles of element 0 share an edge.
    EXPECT_NE(el[0].pst_Triangles.Get()[0].auw_Neighbour[2], 0xFFFF);

    // No cob from what is not a geometry with points and elements.
    GEO_tdst_Object* bare = GEO_Create(0, 0, 0, 0);
    // The first object is a geometry with no points or elements, the second is of another type.
    // Both are turned down without an error, and the map keeps its one cob.
    COL_AddCob(o, COL_C_TriangleMesh, &bare->st_Header, nullptr);
    GOBJ_tdst_Object* other = GOBJ_DefaultCreate(6);
    COL_AddCob(o, COL_C_TriangleMesh, other, nullptr);
    EXPECT_EQ(MapOf(o)->uc_NbCobs, 1);
    GOBJ_Release(&bare->st_Header);
    GOBJ_Release(other);
}
} // namespace
