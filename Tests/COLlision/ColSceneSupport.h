// Scenes of the collision tests: static objects carrying one cob (a
// triangle mesh or a box) and scripted objects with one sphere zone.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "COLbroadphase.h"
#include "COLinit.h"
#include "COLstruct.h"
#include "DYNmain.h"
#include "GEOcollision.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"
#include "base/memory/Allocator.h"

// Builds the objects that collision tests let meet: static ones that carry cobs, and scripted ones
// that carry a sphere zone. Shapes, cobs, zones and tables come from HeapNew, which takes raw
// memory from the main allocator and assigns a value-initialised T, so a field not set afterwards
// keeps its default. The cob makers return a cob that belongs to no object yet; Static puts it in
// an object's map and adds that object to the broad phase. Faller needs no cob: it wires a zone
// set, a descriptor and one zone into its object, then sets up gravity if the object is dynamic.
template <class T> T* HeapNew()
{
    auto* p = static_cast<T*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(T)));
    *p = T{};
    return p;
}

class ColSceneTest : public WorldTest
{
protected:
    static void SetBox(OBJ_tdst_GameObject* o, MATH_tdst_Vector min, MATH_tdst_Vector max)
    {
        o->pst_BV->st_Min = o->pst_BV->st_RefMin = min;
        o->pst_BV->st_Max = o->pst_BV->st_RefMax = max;
    }

    // A static object whose map holds the cobs, in the world's tables and
    // broad phase.
    OBJ_tdst_GameObject* Static(std::vector<COL_tdst_Cob*> cobs, MATH_tdst_Vector pos, MATH_tdst_Vector min,
                                MATH_tdst_Vector max)
    {
        OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x2000 | 0x100);
        COL_tdst_ColMap* map = COL_AllocColMap(o);
        // The count is one byte, so a map can take at most 255 cobs here; 256 would be stored as
        // 0.
        map->uc_NbCobs = static_cast<uint8_t>(cobs.size());
        map->uc_ActiveMask = 0xFF;
        // A slot is a 4-byte Ptr32, not a native pointer: three cobs need 12 bytes.
        auto* slots = static_cast<Ptr32<COL_tdst_Cob>*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), static_cast<uint32_t>(4 * cobs.size())));
        for (size_t i = 0; i < cobs.size(); i++)
            slots[i] = cobs[i];
        map->ppst_Cobs = slots;
        OBJ_pst_GetGlobalMatrix(o)->st_T = pos;
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present | OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Detection;
        SetBox(o, min, max);
        // Comes last, so that position, status flags and bounds have their final values when the
        // object enters the broad phase.
        COL_BroadPhase_Add(m_world->pst_BroadPhase, o);
        return o;
    }
    OBJ_tdst_GameObject* Static(COL_tdst_Cob* cob, MATH_tdst_Vector pos, MATH_tdst_Vector min, MATH_tdst_Vector max)
    {
        return Static(std::vector<COL_tdst_Cob*>{cob}, pos, min, max);
    }

    // A mesh of one element per index list, element e with material id e.
    static COL_tdst_Cob* MeshOfElements(std::vector<MATH_tdst_Vector> points,
                                        std::vector<std::vector<uint16_t>> elements)
    {
        std::vector<GEO_tdst_CollisionElement> from;
        // Three indices make a triangle, so a list of six gives a count of 2. The source points
        // into the vectors instead of copying them, so both must live until the cob has been
        // built.
        for (size_t e = 0; e < elements.size(); e++)
            from.push_back(
                {static_cast<uint32_t>(elements[e].size() / 3), static_cast<uint32_t>(e), elements[e].data(), 3});
        GEO_tdst_CollisionSource source = {static_cast<uint32_t>(points.size()), points.data(),
                                           static_cast<uint32_t>(from.size()), from.data()};
        auto* cob = HeapNew<COL_tdst_Cob>();
        // ASSERT_EQ cannot be used here: it returns without a value, and this function has to
        // return the cob.
        EXPECT_EQ(COL_SetMeshCobFromSource(cob, &source, nullptr), 1);
        COL_Mesh_ComputeNeighbours(cob);
        return cob;
    }
    static COL_tdst_Cob* Mesh(std::vector<MATH_tdst_Vector> points, std::vector<uint16_t> indices)
    {
        return MeshOfElements(std::move(points), std::vector<std::vector<uint16_t>>{std::move(indices)});
    }

    // Links cob to primitive to shape. The shape arrives as plain bytes, so kind must name its
    // real type; nothing here checks that the two agree.
    static COL_tdst_Cob* Primitive(uint8_t kind, uint8_t* shape)
    {
        auto* prim = HeapNew<COL_tdst_CobPrimitive>();
        prim->p_Shape = shape;
        auto* cob = HeapNew<COL_tdst_Cob>();
        cob->uc_Kind = kind;
        cob->p_KindData = reinterpret_cast<uint8_t*>(prim);
        return cob;
    }
    static COL_tdst_Cob* BoxCob(MATH_tdst_Vector min, MATH_tdst_Vector max)
    {
        auto* box = HeapNew<COL_tdst_Box>();
        box->st_Min = min;
        box->st_Max = max;
        return Primitive(COL_C_Box, reinterpret_cast<uint8_t*>(box));
    }
    static COL_tdst_Cob* SphereCob(MATH_tdst_Vector centre, float r)
    {
        auto* s = HeapNew<COL_tdst_Sphere>();
        s->st_Center = centre;
        s->f_Radius = r;
        return Primitive(COL_C_Sphere, reinterpret_cast<uint8_t*>(s));
    }

    // A scripted dynamic object with one colliding sphere zone of radius r.
    OBJ_tdst_GameObject* Faller(MATH_tdst_Vector pos, float r, bool dynamic = true)
    {
        OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x2000 | 0x200 | (dynamic ? 0x4 : 0));
        COL_tdst_DetectionZoneSet* set = COL_AllocZoneSet(o);
        COL_tdst_ZoneSet* d = COL_AllocZoneDescriptor();
        auto* sphere = HeapNew<COL_tdst_Sphere>();
        sphere->f_Radius = r;
        d->uc_NbZones = 1;
        d->pst_Zones = HeapNew<COL_tdst_DetectionZone>();
        *d->pst_Zones.Get() = {COL_C_Zone_CollidesMaps, COL_C_Sphere, 0, 0, reinterpret_cast<uint8_t*>(sphere)};
        set->pst_Descriptor = d;
        set->uc_NbZones = set->uc_NbShared = 1;
        set->ppst_Slots = HeapNew<Ptr32<COL_tdst_DetectionZone>>();
        set->ppst_Slots.Get()[0] = host::FromAddr32<COL_tdst_DetectionZone>(0);
        set->uw_ActiveMask = 1;
        set->l_Loaded = 1;
        OBJ_pst_GetGlobalMatrix(o)->st_T = pos;
        COL_ColMap_Init(o);
        EXPECT_TRUE(d->puc_IdTable);
        d->puc_IdTable.Get()[0] = 0; // zone id 0 is slot 0
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present | OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_AI;
        COL_AllocOverlapList(o);
        SetBox(o, {-r, -r, -r}, {r, r, r});
        // Without the 0x4 identity bit no dynamics record was asked for, so the rest must not run.
        if (!dynamic)
            return o;
        DYN_tdst_Dyna* dyna = o->pst_Base->pst_Dyna;
        // The forces record comes with its flag, so the flag has to be set before gravity can be
        // written through pst_Forces.
        DYN_SetFlags(dyna, dyna->ul_Flags | DYN_C_ForcesRecord, dyna->ul_Flags);
        dyna->pst_Forces->st_Gravity = {0.0f, 0.0f, -9.81f};
        return o;
    }

    // Gives the cob a material table of the ids with the flag words.
    static void Materials(COL_tdst_Cob* cob, std::vector<uint32_t> ids, std::vector<uint32_t> flags)
    {
        auto* table = HeapNew<COL_tdst_GameMaterialTable>();
        table->ul_NbMaterials = static_cast<uint32_t>(ids.size());
        auto* idArray =
            static_cast<uint32_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 4 * table->ul_NbMaterials));
        auto* materials = static_cast<COL_tdst_GameMaterial*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_GameMaterial) * table->ul_NbMaterials));
        // The arrays run in parallel: ids {3, 5} with flags {1, 2} give id 5 the flag word 2. The
        // loop counts ids, so flags must be at least as long.
        for (size_t i = 0; i < ids.size(); i++)
        {
            idArray[i] = ids[i];
            materials[i] = COL_tdst_GameMaterial{flags[i], 0.0f, 0.0f, 0, 0, 0};
        }
        table->pul_Ids = idArray;
        table->pst_Materials = materials;
        cob->pst_MaterialTable = table;
        cob->uc_Flags |= COL_C_Cob_HasMaterials;
    }
};
