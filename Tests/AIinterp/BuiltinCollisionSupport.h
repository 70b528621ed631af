// A small collision world for the collision built-ins: objects whose cobs,
// game materials, line events and zone descriptors are written by the
// fixture writers and read by the engine's readers, then prepared as
// loading prepares them.
#pragma once

#include "BuiltinObjectSupport.h"
#include "COLload.h"
#include "COLreport.h"
#include "COLstruct.h"
#include "CollisionWriter.h"
#include "DYNstruct.h"
#include "OBJgameobject.h"

#include <vector>

namespace bt
{
class CollisionTest : public ObjectTest
{
protected:
    static COL_tdst_Cob* ReadCob(const fix::Cob& cob)
    {
        fix::ByteWriter w;
        fix::WriteCob(w, cob, fix::DataForm::Direct);
        COL_tdst_Refs refs;
        COL_tdst_Cob* c = COL_ReadCob(w.Buffer().data(), static_cast<uint32_t>(w.Size()), &refs);
        EXPECT_TRUE(c);
        return c;
    }
    static COL_tdst_GameMaterialTable* ReadMaterials(const std::vector<fix::GameMaterial>& materials)
    {
        fix::ByteWriter w;
        fix::WriteGameMaterialTable(w, materials);
        COL_tdst_GameMaterialTable* t =
            COL_ReadGameMaterialTable(w.Buffer().data(), static_cast<uint32_t>(w.Size()));
        EXPECT_TRUE(t);
        return t;
    }
    // A box cob from min to max (material id given).
    static fix::Cob BoxCob(fix::Vector3 min, fix::Vector3 max, uint32_t material = 0)
    {
        fix::Cob c;
        c.Kind = 1;
        c.MaterialId = material;
        c.Shape = {max.X, max.Y, max.Z, min.X, min.Y, min.Z};
        return c;
    }
    // A vertical wall of two triangles across the X axis at x = 0, from y -h
    // to h and z -h to h, facing -X (one element, material id given).
    static fix::Cob WallCob(float h, uint32_t material = 0)
    {
        fix::Cob c;
        c.Kind = 5;
        c.Points = {{0, -h, -h}, {0, h, -h}, {0, -h, h}, {0, h, h}};
        c.FaceNormals = {{-1, 0, 0}, {-1, 0, 0}};
        c.Elements = {{0, material, {{0, 2, 1}, {1, 2, 3}}}};
        return c;
    }

    // An object of the world's tables and broad phase holding the cobs, at
    // the position, with a box volume.
    OBJ_tdst_GameObject* Solid(const std::vector<fix::Cob>& cobs, MATH_tdst_Vector position, MATH_tdst_Vector min,
                               MATH_tdst_Vector max, COL_tdst_GameMaterialTable* materials = nullptr)
    {
        OBJ_tdst_GameObject* o = MakeInWorld(OBJ_C_IdentityFlag_ColMap);
        COL_tdst_ColMap* map = COL_AllocColMap(o);
        map->uc_NbCobs = static_cast<uint8_t>(cobs.size());
        auto* slots = static_cast<Ptr32<COL_tdst_Cob>*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), static_cast<uint32_t>(4 * cobs.size())));
        for (size_t i = 0; i < cobs.size(); i++)
        {
            slots[i] = ReadCob(cobs[i]);
            if (materials)
            {
                slots[i]->pst_MaterialTable = materials;
                slots[i]->uc_Flags |= COL_C_Cob_HasMaterials;
                materials->ul_UserCount++;
            }
        }
        map->ppst_Cobs = slots;
        OBJ_pst_GetGlobalMatrix(o)->st_T = position;
        COL_ColMap_Init(o);
        Activate(o, min, max);
        return o;
    }

    // A zone owner: the descriptor's zones, every id active, the zone
    // indices of movable set movable.
    OBJ_tdst_GameObject* Zoned(const fix::ZoneSet& zones, MATH_tdst_Vector position, uint16_t movable = 0,
                               uint32_t identity = OBJ_C_IdentityFlag_ZDE)
    {
        OBJ_tdst_GameObject* o = MakeInWorld(identity);
        fix::ByteWriter w;
        fix::WriteZoneSet(w, zones, fix::DataForm::Direct);
        COL_tdst_DetectionZoneSet* set = COL_AllocZoneSet(o);
        set->pst_Descriptor = COL_ReadZoneSet(w.Buffer().data(), static_cast<uint32_t>(w.Size()));
        EXPECT_TRUE(set->pst_Descriptor);
        set->uw_ActiveMask = 0xFFFF;
        OBJ_pst_GetGlobalMatrix(o)->st_T = position;
        COL_ColMap_Init(o);
        set->uw_OwnMask = movable;
        COL_AllocOverlapList(o);
        Activate(o, {-1, -1, -1}, {1, 1, 1});
        return o;
    }
    static fix::Zone BoxZone(fix::Vector3 min, fix::Vector3 max, uint8_t value = 0, uint8_t flags = 0x4)
    {
        fix::Zone z;
        z.Flags = flags;
        z.Kind = 1;
        z.Value = value;
        z.Shape = {max.X, max.Y, max.Z, min.X, min.Y, min.Z};
        return z;
    }
    static fix::Zone SphereZone(fix::Vector3 centre, float radius, uint8_t flags = 0x4)
    {
        fix::Zone z;
        z.Flags = flags;
        z.Kind = 2;
        z.Shape = {centre.X, centre.Y, centre.Z, radius};
        return z;
    }
    // Ids 0.. map to zones 0.. in order; the other ids to none.
    static fix::ZoneSet ZoneSetOf(std::vector<fix::Zone> zones)
    {
        fix::ZoneSet s;
        s.IdTable.fill(0xFF);
        for (size_t i = 0; i < zones.size(); i++)
            s.IdTable[i] = static_cast<uint8_t>(i);
        s.Zones = std::move(zones);
        return s;
    }

    static void Activate(OBJ_tdst_GameObject* o, MATH_tdst_Vector min, MATH_tdst_Vector max)
    {
        o->pst_BV->st_Min = o->pst_BV->st_RefMin = min;
        o->pst_BV->st_Max = o->pst_BV->st_RefMax = max;
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present | OBJ_C_StatusFlag_Active;
    }

    // Appends a report to the running world's array.
    COL_tdst_Report& Report(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, uint32_t flags,
                            MATH_tdst_Vector normal = {0, 0, 1}, MATH_tdst_Vector point = {1, 1, 1},
                            COL_tdst_GameMaterial* material = nullptr)
    {
        COL_tdst_Report& r = COL_pst_Reports(m_World)[m_World->st_Collision.ul_NbReports++];
        r = {};
        r.pst_A = a;
        r.pst_B = b;
        r.ul_Flags = flags;
        r.st_Normal = normal;
        r.st_Point = point;
        r.pst_Material = material;
        r.l_Triangle = r.l_Element = -1;
        return r;
    }
};

// A float variable, an int variable and a vector variable of the local
// stack, and array variables, as a script passes them by reference.
inline Nodes IntRef(int32_t offset)
{
    return {LocalRef(offset, AI_C_TypeIdx_Int)};
}
inline Nodes VecRef(int32_t offset)
{
    return {LocalRef(offset, AI_C_TypeIdx_Vector)};
}
template <class T> T& Local(int32_t offset)
{
    return *reinterpret_cast<T*>(AI_pc_LocalStack() + offset);
}
} // namespace bt
