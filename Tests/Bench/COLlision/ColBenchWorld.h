// The scene of the collision benchmarks: a world holding a ground mesh of
// 100 x 100 cells of two triangles (20 000 triangles) with its partition.
#pragma once

#include <vector>

#include "COLbroadphase.h"
#include "COLcontext.h"
#include "COLinit.h"
#include "GEOcollision.h"
#include "Math/TABles.h"
#include "OBJgameobject.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

namespace colbench
{
// Gives 101 * 101 = 10201 points, the highest index being 10200. The indices are 16-bit, so the
// grid can have at most 255 cells a side (256 * 256 = 65536 points).
constexpr int Cells = 100;
constexpr float CellSize = 2.0f;

// The memory is raw when T{} is assigned to it, so T must be a type that can be assigned over
// without having been constructed. The block comes from the main heap and must go back there, not
// to delete.
template <class T> T* HeapNew(uint32_t count = 1)
{
    auto* p = static_cast<T*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), count * sizeof(T)));
    for (uint32_t i = 0; i < count; i++)
        p[i] = T{};
    return p;
}

struct Ground
{
    std::vector<MATH_tdst_Vector> points;
    std::vector<uint16_t> indices;
    Ground()
    {
        // Points are stored row by row. Heights run from 0 to 0.4 in steps of 0.1, so the ground
        // is uneven but the same on every run: x = 1, y = 0 gives 7 % 5 = 2, a height of 0.2.
        for (int y = 0; y <= Cells; y++)
            for (int x = 0; x <= Cells; x++)
                points.push_back({x * CellSize, y * CellSize, 0.1f * static_cast<float>((x * 7 + y * 3) % 5)});
        for (int y = 0; y < Cells; y++)
            for (int x = 0; x < Cells; x++)
            {
                const auto a = static_cast<uint16_t>(y * (Cells + 1) + x);
                const auto b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + Cells + 1),
                           d = static_cast<uint16_t>(a + Cells + 2);
                // The two triangles share the diagonal a-d and both wind counter-clockwise seen
                // from above. The first cell has a = 0, b = 1, c = 101, d = 102.
                indices.insert(indices.end(), {a, b, d, a, d, c});
            }
    }
};

constexpr uint32_t GroundIdentity = 0x1000 | 0x2000 | 0x100;

// Makes the object (of GroundIdentity, in the world's tables) the ground:
// its collision map holds the partitioned mesh, and the broad phase has it.
inline void GiveGround(WOR_tdst_World* world, OBJ_tdst_GameObject* ground)
{
    // The element and source below point into this local's vectors, so it must outlive the call
    // that reads them.
    Ground g;
    GEO_tdst_CollisionElement element = {static_cast<uint32_t>(g.indices.size() / 3), 0, g.indices.data(), 3};
    GEO_tdst_CollisionSource source = {static_cast<uint32_t>(g.points.size()), g.points.data(), 1, &element};
    auto* cob = HeapNew<COL_tdst_Cob>();
    COL_SetMeshCobFromSource(cob, &source, nullptr);
    COL_Mesh_ComputeNeighbours(cob);
    COL_MeshPartition_BuildCob(cob, 0);

    COL_tdst_ColMap* map = COL_AllocColMap(ground);
    map->uc_NbCobs = 1;
    map->uc_ActiveMask = 0xFF;
    map->ppst_Cobs = HeapNew<Ptr32<COL_tdst_Cob>>();
    map->ppst_Cobs.Get()[0] = cob;
    ground->ul_StatusFlags |= OBJ_C_StatusFlag_Present | OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Detection;
    // The box spans 200 x 200 units, and -1 to 1 in height encloses the points' 0 to 0.4. It is
    // set before the object enters the broad phase; change it together with the mesh.
    ground->pst_BV->st_Min = ground->pst_BV->st_RefMin = {0, 0, -1};
    ground->pst_BV->st_Max = ground->pst_BV->st_RefMax = {Cells * CellSize, Cells * CellSize, 1};
    COL_BroadPhase_Add(world->pst_BroadPhase, ground);
}

// Owns the world and every object made through Add. It sets the global world pointers and clears
// them at the end, so only one should exist at a time.
struct GroundWorld
{
    WOR_tdst_World* world;
    std::vector<OBJ_tdst_GameObject*> objects;
    OBJ_tdst_GameObject* ground;

    explicit GroundWorld(uint32_t capacity)
    {
        TAB_Registry_Init();
        world = WOR_AllocWorld();
        // The ground takes a place too, so the extra 10 keep the whole capacity for the caller's
        // objects.
        WOR_InitWorld(world, capacity + 10, 1);
        WOR_gpst_CurrentWorld = WOR_gpst_SuperWorld = world;
        ground = Add(GroundIdentity);
        GiveGround(world, ground);
    }
    // A copy would remove the same objects and free the same world a second time.
    GroundWorld(const GroundWorld&) = delete;
    GroundWorld& operator=(const GroundWorld&) = delete;

    // The object stays owned by this struct, so callers must not remove it themselves. It is not
    // put in the broad phase here; GiveGround does that for the ground.
    OBJ_tdst_GameObject* Add(uint32_t identity)
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
        o->pst_World = world;
        WOR_AddObjectToTables(world, o, o->ul_IdentityFlags);
        objects.push_back(o);
        return o;
    }

    ~GroundWorld()
    {
        // Teardown reverses the setup: objects go while the world and its tables still exist, then
        // the tables, the world's memory and the global pointers, with the registry last.
        for (OBJ_tdst_GameObject* o : objects)
            OBJ_GameObject_Remove(o, 0);
        WOR_DestroyTables(world);
        nok::Free(world);
        WOR_gpst_CurrentWorld = WOR_gpst_SuperWorld = nullptr;
        TAB_Registry_Free();
    }
};
} // namespace colbench
