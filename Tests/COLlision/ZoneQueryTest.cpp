// Detection zones against positions, volumes and each other, and the
// collection of the objects of a world by test code.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "COLinit.h"
#include "COLbvtest.h"
#include "COLcontext.h"
#include "COLstruct.h"
#include "COLzonequery.h"
#include "OBJBoundingvolume.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"
#include "base/memory/Allocator.h"

namespace
{
// Takes the block from the main allocator and assigns a value-initialised T over it, so fields
// that a caller leaves alone have defined values. No constructor runs on the block itself, so T
// has to be a plain structure.
template <class T> T* HeapNew()
{
    auto* p = static_cast<T*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(T)));
    *p = T{};
    return p;
}

class ZoneQueryTest : public WorldTest
{
protected:
    // An active object at pos with a 1-unit box volume and, when r > 0, a
    // detection sphere zone of id 3 and radius r (or a box zone of half size
    // -r when r < 0).
    OBJ_tdst_GameObject* Thing(MATH_tdst_Vector pos, float r)
    {
        // Bit 0x400 is set only for objects that get a zone. ZoneSizeAndCentre clears it again and
        // expects the centre query to leave its output alone.
        OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x2000 | (r != 0.0f ? 0x400 : 0));
        OBJ_pst_GetGlobalMatrix(o)->st_T = pos;
        o->pst_BV->st_Min = {-1, -1, -1};
        o->pst_BV->st_Max = {1, 1, 1};
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Present;
        if (r == 0.0f)
            return o;
        // One descriptor with one zone is enough: the shape is chosen by the sign of r, and the
        // zone's data pointer leads to a separately allocated sphere or box.
        COL_tdst_DetectionZoneSet* set = COL_AllocZoneSet(o);
        COL_tdst_ZoneSet* d = COL_AllocZoneDescriptor();
        d->uc_NbZones = 1;
        d->pst_Zones = HeapNew<COL_tdst_DetectionZone>();
        if (r > 0)
        {
            auto* sphere = HeapNew<COL_tdst_Sphere>();
            sphere->f_Radius = r;
            *d->pst_Zones.Get() = {COL_C_Zone_Detection, COL_C_Sphere, 0, 0, reinterpret_cast<uint8_t*>(sphere)};
        }
        else
        {
            auto* box = HeapNew<COL_tdst_Box>();
            // r is negative here, so r is the low corner and -r the high one: r = -2 gives a cube
            // from -2 to 2.
            box->st_Min = {r, r, r};
            box->st_Max = {-r, -r, -r};
            *d->pst_Zones.Get() = {COL_C_Zone_Detection, COL_C_Box, 0, 0, reinterpret_cast<uint8_t*>(box)};
        }
        set->pst_Descriptor = d;
        // The only zone counts as shared, which is why COL_SetZoneSize has no effect on it until a
        // test sets uw_OwnMask.
        set->uc_NbZones = set->uc_NbShared = 1;
        set->ppst_Slots = HeapNew<Ptr32<COL_tdst_DetectionZone>>();
        set->ppst_Slots.Get()[0] = host::FromAddr32<COL_tdst_DetectionZone>(0);
        // This mask holds while COL_ColMap_Init runs; it is replaced below, once the id table is
        // filled in.
        set->uw_ActiveMask = 1;
        set->l_Loaded = 1;
        COL_ColMap_Init(o);
        EXPECT_TRUE(d->puc_IdTable);
        // The table turns a zone id into an index: id 3 leads to zone 0 and 0xFF marks an id
        // without a zone. It has 16 entries, so the tests use 16 and 19 as ids beyond its end.
        for (int id = 0; id < 16; id++)
            d->puc_IdTable.Get()[id] = id == 3 ? 0 : 0xFF;
        set->uw_ActiveMask = 1u << 3; // by id
        return o;
    }
    // Runs one collection from r and cuts the buffer down to the returned count, so that a test
    // can compare the whole list, order included.
    std::vector<OBJ_tdst_GameObject*> Collect(OBJ_tdst_GameObject* r, uint32_t code, uint32_t capacity = 255,
                                              int32_t* more = nullptr)
    {
        // Larger than the 255 results that CollectCountsUpToItsRoom gets even when it passes a
        // capacity of 1000.
        std::vector<OBJ_tdst_GameObject*> out(300);
        const uint32_t n = COL_CollectObjectsByTest(r, 10, 0, 0, 3, m_world, out.data(), code, capacity, more);
        out.resize(n);
        return out;
    }
};

TEST_F(ZoneQueryTest, PositionsAndCentresInZones)
{
    OBJ_tdst_GameObject* owner = Thing({0, 0, 0}, 2);
    OBJ_tdst_GameObject* boxOwner = Thing({10, 0, 0}, -2);
    OBJ_tdst_GameObject* in = Thing({1.9f, 0, 0}, 0);
    // Exactly at the sphere's radius of 2, to show that the boundary itself is outside; the object
    // at 1.9 is inside.
    OBJ_tdst_GameObject* edge = Thing({2, 0, 0}, 0);
    OBJ_tdst_GameObject* inBox = Thing({11.9f, 0, 0}, 0);
    OBJ_tdst_GameObject* onFace = Thing({12, 0, 0}, 0);
    EXPECT_EQ(COL_IsPositionInZone(owner, 3, in, 0), 1);
    // A last argument of 1 swaps the roles: the zone is now taken from the third argument and the
    // position from the first.
    EXPECT_EQ(COL_IsPositionInZone(in, 3, owner, 1), 1);
    EXPECT_EQ(COL_IsPositionInZone(owner, 3, edge, 0), 0);
    EXPECT_EQ(COL_IsPositionInZone(owner, 4, in, 0), 0);  // no such id
    EXPECT_EQ(COL_IsPositionInZone(owner, 19, in, 0), 0); // past the table
    // The box zone spans x from 8 to 12, so 11.9 is inside and 12, on the face, is not.
    EXPECT_EQ(COL_IsPositionInZone(boxOwner, 3, inBox, 0), 1);
    EXPECT_EQ(COL_IsPositionInZone(boxOwner, 3, onFace, 0), 0);
    // The volume centre is offset from the position.
    edge->pst_BV->st_Min = {-1.5f, -1, -1};
    // The volume now runs from -1.5 to 1 in x, so its centre is at 2 - 0.25 = 1.75, within the
    // radius, while the position stays on the boundary.
    EXPECT_EQ(COL_IsBVCenterInZone(owner, 3, edge, 0), 1);
    // The same query gave 1 above; an object that is no longer active is not found in the zone.
    in->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    EXPECT_EQ(COL_IsPositionInZone(owner, 3, in, 0), 0);
}

// Sizes and centres by zone id; the setters touch only the set's own zones.
TEST_F(ZoneQueryTest, ZoneSizeAndCentre)
{
    OBJ_tdst_GameObject* sphere = Thing({0, 0, 0}, 2);
    OBJ_tdst_GameObject* box = Thing({10, 0, 0}, -2);
    EXPECT_FLOAT_EQ(COL_GetZoneSize(sphere, 3), 2.0f);
    // A sphere answers with its radius but a box with its full extent: from -2 to 2 is 4, not the
    // half size 2.
    EXPECT_FLOAT_EQ(COL_GetZoneSize(box, 3), 4.0f);
    EXPECT_EQ(COL_GetZoneSize(box, 4), 0.0f) << "no zone of that id";
    EXPECT_EQ(COL_GetZoneSize(box, 16), 0.0f) << "past the id table";

    const MATH_tdst_Vector size = {2, 4, 6};
    COL_SetZoneSize(box, 3, &size);
    EXPECT_FLOAT_EQ(COL_GetZoneSize(box, 3), 4.0f) << "a shared zone is not changed";
    // Marks the zone in slot 0 as the set's own, after which the same setter call takes effect.
    box->pst_Extended->pst_Col->pst_Zones->uw_OwnMask = 1; // slot 0
    sphere->pst_Extended->pst_Col->pst_Zones->uw_OwnMask = 1;
    COL_SetZoneSize(box, 3, &size);
    // Extents of 2, 4 and 6 read back as 6, the largest of them.
    EXPECT_FLOAT_EQ(COL_GetZoneSize(box, 3), 6.0f);
    COL_SetZoneSize(sphere, 3, &size);
    EXPECT_FLOAT_EQ(COL_GetZoneSize(sphere, 3), 2.0f) << "the vector's x";

    // Starts at values that none of the checks expect, so a query that wrote nothing would fail
    // them.
    MATH_tdst_Vector c = {-1, -1, -1};
    COL_GetZoneWorldCenter(box, 3, &c);
    EXPECT_FLOAT_EQ(c.x, 10.0f);
    EXPECT_FLOAT_EQ(c.z, 0.0f);
    const MATH_tdst_Vector local = {1, 0, 2};
    // The new centre is relative to the object: with the box at x = 10 the world centre becomes 10
    // + 1 = 11, and z becomes 0 + 2 = 2.
    COL_SetZoneCenter(box, 3, &local);
    COL_GetZoneWorldCenter(box, 3, &c);
    EXPECT_FLOAT_EQ(c.x, 11.0f);
    EXPECT_FLOAT_EQ(c.z, 2.0f);
    EXPECT_FLOAT_EQ(COL_GetZoneSize(box, 3), 6.0f) << "moving keeps the size";
    COL_SetZoneCenter(sphere, 3, &local);
    COL_GetZoneWorldCenter(sphere, 3, &c);
    EXPECT_FLOAT_EQ(c.x, 1.0f);

    MATH_tdst_Vector untouched = {7, 7, 7};
    box->ul_IdentityFlags &= ~0x600u;
    COL_GetZoneWorldCenter(box, 3, &untouched);
    EXPECT_FLOAT_EQ(untouched.x, 7.0f) << "without a zone identity flag";
    box->ul_IdentityFlags |= 0x400u;
}

TEST_F(ZoneQueryTest, ZonesAgainstVolumesAndZones)
{
    OBJ_tdst_GameObject* sphere = Thing({0, 0, 0}, 2);
    // Both the volume and the zone of this object span x from 1.5 to 3.5, while the sphere object
    // has a volume to x = 1 and a zone to x = 2. That difference decides the results below.
    OBJ_tdst_GameObject* box = Thing({2.5f, 0, 0}, -1);
    OBJ_tdst_GameObject* far = Thing({0, 10, 0}, 0);
    EXPECT_EQ(COL_ZoneIntersectsBV(sphere, 3, box, 0), 1); // the sphere reaches the volume at 1.5
    EXPECT_EQ(COL_ZoneIntersectsBV(box, 3, sphere, 1), 1);
    EXPECT_EQ(COL_ZoneIntersectsBV(sphere, 3, far, 0), 0);
    EXPECT_EQ(COL_ZoneIntersectsBV(box, 3, sphere, 0), 0); // box zone from 1.5 misses the volume to 1
    EXPECT_EQ(COL_ZonesIntersect(sphere, 3, 3, box), 1);
    EXPECT_EQ(COL_ZonesIntersect(box, 3, 3, sphere), 1);
    // Two radii of 2 reach 4 units together: a distance of 5 keeps the zones apart, and 3.9 lets
    // them meet.
    OBJ_tdst_GameObject* apart = Thing({0, 5, 0}, 2);
    EXPECT_EQ(COL_ZonesIntersect(sphere, 3, 3, apart), 0);
    OBJ_tdst_GameObject* near = Thing({0, 3.9f, 0}, 2);
    EXPECT_EQ(COL_ZonesIntersect(sphere, 3, 3, near), 1);
}

TEST_F(ZoneQueryTest, CollectByCode)
{
    OBJ_tdst_GameObject* r = Thing({0, 0, 0}, 2);
    OBJ_tdst_GameObject* zoned = Thing({0.5f, 0, 0}, 2);
    OBJ_tdst_GameObject* plain = Thing({1.5f, 0, 0}, 0);
    Thing({20, 0, 0}, 0);
    // The expected order is the order of creation. r itself is not listed, although its position
    // lies in its own zone, and neither is the object at x = 20.
    EXPECT_EQ(Collect(r, 251), (std::vector<OBJ_tdst_GameObject*>{zoned, plain})); // their positions in r's zone
    EXPECT_EQ(Collect(r, 250), (std::vector<OBJ_tdst_GameObject*>{zoned}));        // r in their zones
    EXPECT_EQ(Collect(r, 238), (std::vector<OBJ_tdst_GameObject*>{zoned}));
    EXPECT_EQ(Collect(r, 239), (std::vector<OBJ_tdst_GameObject*>{zoned, plain}));
    EXPECT_EQ(Collect(r, 253), (std::vector<OBJ_tdst_GameObject*>{zoned})); // 1.5 is on r's box face
    EXPECT_EQ(Collect(r, 252), (std::vector<OBJ_tdst_GameObject*>{zoned})); // r's position in their boxes
    EXPECT_EQ(Collect(r, 255), (std::vector<OBJ_tdst_GameObject*>{zoned, plain}));
    EXPECT_EQ(Collect(r, 254), (std::vector<OBJ_tdst_GameObject*>{zoned}));
    EXPECT_EQ(Collect(r, 3), (std::vector<OBJ_tdst_GameObject*>{zoned})); // zone 3 against their zone 3
    // 259 is 0x103, whose low byte is 3.
    EXPECT_EQ(Collect(r, 256 + 3), Collect(r, 3));                        // only the low byte counts
    EXPECT_TRUE(Collect(r, 4).empty());
    // Without zones: nothing with 239, nothing at once with a zone code.
    EXPECT_TRUE(Collect(plain, 239).empty());
    EXPECT_TRUE(Collect(plain, 5).empty());
}

TEST_F(ZoneQueryTest, CollectCountsUpToItsRoom)
{
    OBJ_tdst_GameObject* r = Thing({0, 0, 0}, 5);
    // Puts 260 objects at x from 0 to 0.99, all well inside the radius of 5, so there are more
    // matches than one collection can return.
    for (int i = 0; i < 260; i++)
        Thing({0.01f * static_cast<float>(i % 100), 0, 0}, 0);
    int32_t more = 0;
    // Four results fill the given room, and the flag reports that further matches were left out.
    EXPECT_EQ(Collect(r, 251, 4, &more).size(), 4u);
    EXPECT_EQ(more, 1);
    // A capacity above 255 does not raise the limit: 255 of the 260 are returned and the flag is
    // set again.
    EXPECT_EQ(Collect(r, 251, 1000, &more).size(), 255u);
    EXPECT_EQ(more, 1);
    EXPECT_EQ(Collect(r, 251, 1000, &more).size(), 255u);
}
TEST_F(ZoneQueryTest, ZonesMetBySweptSegments)
{
    // The mover's segment (0, 0, 0)-(0, 0, 1) went from x = -2 last frame to
    // x = 2 now: its sweep crosses x = 0 without either end being there.
    OBJ_tdst_GameObject* m = Thing({2, 0, 0}, 1);
    // The previous position supplies the start of the sweep, which covers x from -2 to 2 and z
    // from 0 to 1 in the plane y = 0.
    COL_pst_GetZoneSet(m)->pst_PreviousMatrix->st_T = {-2, 0, 0};
    OBJ_tdst_GameObject* sphere = Thing({0, 0, 0.5f}, 0.3f);
    OBJ_tdst_GameObject* box = Thing({1, 0, 0.5f}, -0.2f);
    // Half a unit off the swept plane with a radius of 0.3, so it falls short by 0.2.
    OBJ_tdst_GameObject* aside = Thing({0, 0.5f, 0.5f}, 0.3f);
    // This box zone starts at z = 1.3, above the segment's end at z = 1.
    OBJ_tdst_GameObject* above = Thing({0, 0, 1.5f}, -0.2f);
    // Both ends are in the mover's own space; its matrix places them at x = 2.
    const MATH_tdst_Vector s = {0, 0, 0}, e = {0, 0, 1};
    EXPECT_EQ(COL_ZoneMeetsSweptSegment(m, &s, &e, sphere, 3), 1);
    EXPECT_EQ(COL_ZoneMeetsSweptSegment(m, &s, &e, box, 3), 1);
    EXPECT_EQ(COL_ZoneMeetsSweptSegment(m, &s, &e, aside, 3), 0);
    EXPECT_EQ(COL_ZoneMeetsSweptSegment(m, &s, &e, above, 3), 0);
    EXPECT_EQ(COL_ZoneMeetsSweptSegment(m, &s, &e, sphere, 4), 0); // no zone of that id
    // Not moved: only the segment itself counts.
    COL_pst_GetZoneSet(m)->pst_PreviousMatrix->st_T = {2, 0, 0};
    EXPECT_EQ(COL_ZoneMeetsSweptSegment(m, &s, &e, sphere, 3), 0);
    COL_pst_GetZoneSet(m)->pst_PreviousMatrix->st_T = {-2, 0, 0};

    std::vector<OBJ_tdst_GameObject*> out(8);
    // Only the two zones that met the sweep above are collected. The mover has a zone 3 around the
    // segment too, but is not in the result.
    EXPECT_EQ(COL_CollectZonesOnSweptSegment(m_world, m, &s, &e, 3, 10, 0, 0, out.data(), 8), 2u);
    EXPECT_EQ(out[0], sphere);
    EXPECT_EQ(out[1], box);
    EXPECT_EQ(COL_CollectZonesOnSweptSegment(m_world, m, &s, &e, 3, 10, 0, 0, out.data(), 1), 1u);
    EXPECT_EQ(COL_CollectZonesOnSweptSegment(m_world, m, &s, &e, 3, 10, 0, 0, out.data(), 0), 0u);
    OBJ_tdst_GameObject* plain = Thing({0, 0, 0}, 0);
    // This object was made without a zone set, where the previous matrix is kept, and it collects
    // nothing.
    EXPECT_EQ(COL_CollectZonesOnSweptSegment(m_world, plain, &s, &e, 3, 10, 0, 0, out.data(), 8), 0u);
}

TEST_F(ZoneQueryTest, DisplayedObjectsWithADisplayLevel)
{
    OBJ_tdst_GameObject* shown = Thing({0, 0, 0}, 0);
    OBJ_tdst_GameObject* levelless = Thing({1, 0, 0}, 0);
    OBJ_tdst_GameObject* second = Thing({2, 0, 0}, 0);
    shown->uc_DisplayLevel = 3;
    levelless->uc_DisplayLevel = 0;
    second->uc_DisplayLevel = 1;
    // The check keeps each object in the list once, as the count of 2 below requires.
    for (OBJ_tdst_GameObject* o : {shown, levelless, second})
        if (!InDisplayList(m_world, o))
            LST_Insert(&m_world->st_DisplayList, host::Addr32(o));
    std::vector<OBJ_tdst_GameObject*> out(4);
    const uint32_t n = COL_CollectDisplayedObjects(m_world, 10, 0, 0, out.data(), 4);
    out.resize(n);
    EXPECT_EQ(n, 2u);
    // Looks each object up rather than comparing lists, so the test does not depend on the display
    // list's order.
    EXPECT_NE(std::find(out.begin(), out.end(), shown), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), second), out.end());
    EXPECT_EQ(COL_CollectDisplayedObjects(m_world, 10, 0, 0, out.data(), 1), 1u);
}
} // namespace
