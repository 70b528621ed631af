// Load portals: records, the crossing test and the main actor's check.
#include "WorldTestSupport.h"
#include "COLstruct.h"
#include "OBJBoundingvolume.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "WORportal.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"
#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace
{
class Portals : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        m_World = new (Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(WOR_tdst_World))) WOR_tdst_World{};
        WOR_gpst_ApproachedPortal = nullptr;
    }
    void TearDown() override
    {
        while (m_World->ul_NbPortals)
            WOR_RemovePortal(m_World->ppst_Portals.Get()[0]->pst_Object);
        for (OBJ_tdst_GameObject* o : m_Objects)
        {
            o->pst_World = nullptr;
            OBJ_GameObject_Remove(o, 0);
        }
        nok::Free(m_World);
        WOR_gpst_ApproachedPortal = nullptr;
        LoaderTest::TearDown();
    }

    OBJ_tdst_GameObject* Object(float x, float y, float z)
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0);
        o->pst_World = m_World;
        OBJ_pst_GetGlobalMatrix(o)->st_T = {x, y, z};
        m_Objects.push_back(o);
        return o;
    }
    // A gate at the point facing +y, with a sphere of the radius around it.
    OBJ_tdst_GameObject* Gate(float x, float y, float z, float radius)
    {
        OBJ_tdst_GameObject* o = Object(x, y, z);
        o->pst_BV->st_Min = {0, 0, 0};
        o->pst_BV->st_Max = {radius, 0, 0};
        OBJ_BV_SetMarker(o->pst_BV, OBJ_C_BV_SphereMarker);
        return o;
    }
    void MoveTo(OBJ_tdst_GameObject* o, float x, float y, float z) { OBJ_pst_GetGlobalMatrix(o)->st_T = {x, y, z}; }
    WOR_tdst_Portal* PortalAt(uint32_t i) { return m_World->ppst_Portals.Get()[i]; }
    // A zeroed record on the main heap (below 4 GB).
    template <typename T> static T* New()
    {
        return new (Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(T))) T{};
    }

    WOR_tdst_World* m_World = nullptr;
    std::vector<OBJ_tdst_GameObject*> m_Objects;
};
} // namespace

TEST_F(Portals, AddingTwiceKeepsOneRecordAndRemovingMovesTheLastIntoTheSlot)
{
    OBJ_tdst_GameObject* a = Gate(0, 0, 0, 0.05f);
    OBJ_tdst_GameObject* b = Gate(10, 0, 0, 3);
    OBJ_tdst_GameObject* target = Object(0, 0, 0);
    OBJ_tdst_GameObject* targets[2] = {target, nullptr};

    EXPECT_EQ(WOR_AddPortal(a, 0x11, 0x21, targets, 2, 1), 0u);
    EXPECT_EQ(WOR_AddPortal(b, 0x12, 0x22, nullptr, 0, 0), 1u);
    EXPECT_EQ(WOR_AddPortal(a, 0x99, 0x99, nullptr, 0, 0), 0u);
    ASSERT_EQ(m_World->ul_NbPortals, 2u);

    WOR_tdst_Portal* p = PortalAt(0);
    EXPECT_EQ(p->ul_WorldKey, 0x11u);
    EXPECT_EQ(p->ul_WolKey, 0x21u);
    EXPECT_EQ(p->ul_RemovalMayYield, 1u);
    ASSERT_EQ(p->ul_NbTargets, 2u);
    EXPECT_EQ(p->ppst_Targets.Get()[0].Get(), target);
    EXPECT_NE(p->ppst_Targets.Get(), static_cast<void*>(targets)); // a copy
    EXPECT_FLOAT_EQ(p->f_RadiusSqr, 0.0025f);
    // A thin gate still reaches behind its plane and two units up.
    EXPECT_FLOAT_EQ(p->st_BoxMin.y, -0.1f);
    EXPECT_FLOAT_EQ(p->st_BoxMax.y, 2.0f);
    EXPECT_FLOAT_EQ(PortalAt(1)->st_BoxMin.y, -3.0f);
    EXPECT_FLOAT_EQ(PortalAt(1)->st_BoxMax.y, 3.0f);
    EXPECT_FLOAT_EQ(PortalAt(1)->st_Centre.x, 10.0f);

    WOR_RemovePortal(a);
    ASSERT_EQ(m_World->ul_NbPortals, 1u);
    EXPECT_EQ(PortalAt(0)->pst_Object.Get(), b);
    WOR_RemovePortal(a); // none left for it: nothing happens
    EXPECT_EQ(m_World->ul_NbPortals, 1u);
    WOR_RemovePortal(b);
    EXPECT_EQ(m_World->ul_NbPortals, 0u);
    EXPECT_EQ(m_World->ppst_Portals.Get(), nullptr);
}

TEST_F(Portals, CrossingNeedsTheFrontSideAndTheBox)
{
    OBJ_tdst_GameObject* gate = Gate(5, 0, 5, 1);
    WOR_AddPortal(gate, 1, 2, nullptr, 0, 0);
    const WOR_tdst_Portal* p = PortalAt(0);
    struct Case
    {
        MATH_tdst_Vector pos;
        bool crossed;
    } cases[] = {
        {{5, 0.5f, 5}, true},    // in front, inside the box
        {{5, 1.9f, 5}, true},    // the box reaches two units up
        {{5, -0.05f, 5}, false}, // behind the plane, though inside the box
        {{5, 0.0f, 5}, false},   // on the plane
        {{8, 0.5f, 5}, false},   // in front, beside the box
        {{5, 2.5f, 5}, false},   // above the box
    };
    OBJ_tdst_GameObject* actor = Object(0, 0, 0);
    for (const Case& c : cases)
    {
        MoveTo(actor, c.pos.x, c.pos.y, c.pos.z);
        EXPECT_EQ(WOR_PortalCrossed(p, actor), c.crossed) << c.pos.x << " " << c.pos.y;
    }
    float d = 0;
    MoveTo(actor, 5, 0.5f, 5);
    EXPECT_TRUE(WOR_PortalInRange(p, actor, &d));
    EXPECT_FLOAT_EQ(d, 0.25f);
    MoveTo(actor, 5, -1.5f, 5);
    EXPECT_FALSE(WOR_PortalInRange(p, actor, &d));
}

TEST_F(Portals, CheckRemembersTheNearestPortalAndForgetsOneLeftOrRemoved)
{
    OBJ_tdst_GameObject* far = Gate(0, 0, 0, 4);
    OBJ_tdst_GameObject* near = Gate(2, 0, 0, 4);
    WOR_AddPortal(far, 1, 2, nullptr, 0, 0);
    WOR_AddPortal(near, 1, 3, nullptr, 0, 0);
    OBJ_tdst_GameObject* actor = Object(0, 0, 0);

    // Behind both gates, inside both spheres: the nearer centre is approached.
    MoveTo(actor, 1.5f, -1, 0);
    WOR_CheckLoadZones(actor);
    EXPECT_EQ(WOR_gpst_ApproachedPortal, PortalAt(1));
    MoveTo(actor, 0.5f, -1, 0);
    WOR_CheckLoadZones(actor);
    EXPECT_EQ(WOR_gpst_ApproachedPortal, PortalAt(0));

    // Leaving every sphere without crossing forgets it.
    MoveTo(actor, 0, -20, 0);
    WOR_CheckLoadZones(actor);
    EXPECT_EQ(WOR_gpst_ApproachedPortal, nullptr);

    // A removed approached portal is forgotten without being read.
    MoveTo(actor, 2, -1, 0);
    WOR_CheckLoadZones(actor);
    ASSERT_EQ(WOR_gpst_ApproachedPortal, PortalAt(1));
    WOR_RemovePortal(near);
    MoveTo(actor, 2, -20, 0);
    WOR_CheckLoadZones(actor);
    EXPECT_EQ(WOR_gpst_ApproachedPortal, nullptr);
    EXPECT_EQ(actor->pst_World.Get(), m_World);
}

TEST_F(Portals, AFastActorThatPassedTheGateBetweenTwoFramesIsSeenByTheSweptSegment)
{
    OBJ_tdst_GameObject* gate = Gate(0, 0, 0, 1);
    WOR_AddPortal(gate, 1, 2, nullptr, 0, 0);
    const WOR_tdst_Portal* p = PortalAt(0);
    // The actor keeps last frame's matrix in its detection zones.
    OBJ_tdst_GameObject* actor = Object(0, 0, 0);
    auto* extended = New<OBJ_tdst_Extended>();
    auto* col = New<COL_tdst_ObjectCollision>();
    auto* zones = New<COL_tdst_DetectionZoneSet>();
    auto* previous = New<MATH_tdst_Matrix>();
    *previous = *OBJ_pst_GetGlobalMatrix(actor);
    extended->pst_Col = col;
    col->pst_Zones = zones;
    zones->pst_PreviousMatrix = previous;
    actor->pst_Extended = extended;

    struct Case
    {
        float fromY, toY, x;
        bool crossed;
    } cases[] = {
        {-5.0f, 5.0f, 0.0f, true},  // through the gate, far beyond its box
        {-5.0f, 5.0f, 3.0f, false}, // beside it
        {5.0f, 9.0f, 0.0f, false},  // in front both times: never met the plane
        {5.0f, -5.0f, 0.0f, false}, // came back through: now behind it
    };
    for (const Case& c : cases)
    {
        previous->st_T = {c.x, c.fromY, 0};
        MoveTo(actor, c.x, c.toY, 0);
        EXPECT_EQ(WOR_PortalCrossed(p, actor), c.crossed) << c.fromY << " -> " << c.toY << " at x " << c.x;
    }
    actor->pst_Extended = nullptr;
    for (void* p : {static_cast<void*>(extended), static_cast<void*>(col), static_cast<void*>(zones),
                    static_cast<void*>(previous)})
        nok::Free(p);
}
