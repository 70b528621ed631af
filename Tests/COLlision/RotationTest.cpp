// Rotation dynamics: inertia from sphere zones, the turning step and the
// settling upright.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "COLcontext.h"
#include "COLstruct.h"
#include "DYNmain.h"
#include "DYNrotation.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"
#include "base/memory/Allocator.h"

namespace
{
// Builds rotating bodies out of sphere zones and checks what the dynamics derive from them and how
// they then turn. The fixture hangs the zones on a world object, turns rotation on and has the
// inertia computed, so a test starts from a ready body. The tests then write torque, angular
// momentum or flags straight into the rotation data, call one dynamics step by hand and read back
// the matrix and momenta. No world pass runs, so nothing but these calls moves a body.
template <class T> T* HeapNew(uint32_t n = 1)
{
    auto* p = static_cast<T*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(T) * n));
    // The allocator hands out raw memory, so each element is given its empty value here; callers
    // fill in only the fields they need.
    for (uint32_t i = 0; i < n; i++)
        p[i] = T{};
    return p;
}

class RotationTest : public WorldTest
{
protected:
    // A rotating body with the given colliding sphere zones (x, y, z, r).
    OBJ_tdst_GameObject* Body(std::initializer_list<COL_tdst_Sphere> spheres, float invMass = 1.0f)
    {
        OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x2000 | 0x200 | 0x4);
        COL_tdst_DetectionZoneSet* set = COL_AllocZoneSet(o);
        const uint32_t n = static_cast<uint32_t>(spheres.size());
        // One zone more than there are spheres: the last slot is for the detection-only sphere, so
        // even an empty list gives a set with one zone.
        auto* zones = HeapNew<COL_tdst_DetectionZone>(n + 1);
        set->ppst_Slots = HeapNew<Ptr32<COL_tdst_DetectionZone>>(n + 1);
        uint32_t i = 0;
        for (const COL_tdst_Sphere& s : spheres)
        {
            auto* shape = HeapNew<COL_tdst_Sphere>();
            *shape = s;
            zones[i] = {COL_C_Zone_CollidesMaps, COL_C_Sphere, 0, 0, reinterpret_cast<uint8_t*>(shape)};
            set->ppst_Slots.Get()[i] = zones + i;
            i++;
        }
        // A detection-only sphere counts for nothing.
        auto* ignored = HeapNew<COL_tdst_Sphere>();
        *ignored = {{50, 50, 50}, 9};
        zones[n] = {COL_C_Zone_Detection, COL_C_Sphere, 0, 0, reinterpret_cast<uint8_t*>(ignored)};
        set->ppst_Slots.Get()[n] = zones + n;
        set->uc_NbZones = static_cast<uint8_t>(n + 1);
        DYN_tdst_Dyna* d = COL_pst_GetDyna(o);
        DYN_SetFlags(d, d->ul_Flags | DYN_C_Rotation, d->ul_Flags);
        // The inverse mass has to be in place before the rotation data is computed, because the
        // inertia scales with the mass: 0.5 here means a mass of 2.
        d->f_InvMass = invMass;
        DYN_ComputeRotationData(o);
        return o;
    }
    static DYN_tdst_Rotation* R(OBJ_tdst_GameObject* o) { return COL_pst_GetDyna(o)->pst_Rotation; }
};

TEST_F(RotationTest, InertiaFromSphereZones)
{
    OBJ_tdst_GameObject* one = Body({{{1, 2, 3}, 0.5f}}, 0.5f);
    EXPECT_EQ(R(one)->st_CenterOfMass.x, 1.0f);
    EXPECT_EQ(R(one)->st_CenterOfMass.z, 3.0f);
    // 8 r^2 m / 3 on each axis, mass 2.
    EXPECT_FLOAT_EQ(R(one)->st_Inertia.st_X.x, 8 * 0.25f * 2 / 3);
    EXPECT_FLOAT_EQ(R(one)->st_Inertia.st_Z.z, 8 * 0.25f * 2 / 3);
    EXPECT_FLOAT_EQ(R(one)->st_InvInertia.st_Y.y, 3 / (8 * 0.25f * 2));
    EXPECT_EQ(R(one)->st_Inertia.st_X.y, 0.0f);

    OBJ_tdst_GameObject* two = Body({{{-1, 0, 0}, 1}, {{3, 0, 0}, 1}});
    EXPECT_EQ(R(two)->st_CenterOfMass.x, 1.0f);
    // Extents 6, 2, 2.
    EXPECT_FLOAT_EQ(R(two)->st_Inertia.st_X.x, 8.0f / 3);
    // Each axis takes m / 3 times the squared extents of the other two. The spheres span x from -2
    // to 4, so Y gets (6 * 6 + 2 * 2) / 3 = 40 / 3 while X gets (2 * 2 + 2 * 2) / 3 = 8 / 3.
    EXPECT_FLOAT_EQ(R(two)->st_Inertia.st_Y.y, 40.0f / 3);

    // With no colliding sphere there is no extent to work from, yet inertia and inverse must still
    // be finite and positive so that later divisions hold.
    OBJ_tdst_GameObject* none = Body({});
    for (float f : {R(none)->st_Inertia.st_X.x, R(none)->st_InvInertia.st_X.x, R(none)->st_InvInertia.st_Z.z})
    {
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_GT(f, 0.0f);
    }
}

TEST_F(RotationTest, TorqueAndLimit)
{
    DYN_tdst_Dyna* d = COL_pst_GetDyna(Body({{{0, 0, 0}, 1}}));
    d->pst_Rotation->st_Torque = {0, 0, 10};
    DYN_IntegrateTorque(nullptr, d, 0.5f);
    // 10 over half a second adds 5. The torque is used up by the step, so it has to be applied
    // again for the next one.
    EXPECT_EQ(d->pst_Rotation->st_AngularMomentum.z, 5.0f);
    EXPECT_EQ(d->pst_Rotation->st_Torque.z, 0.0f);
    d->pst_Rotation->f_MaxAngularMomentum = 2.0f;
    DYN_LimitAngularMomentum(d);
    EXPECT_FLOAT_EQ(d->pst_Rotation->st_AngularMomentum.z, 2.0f);
}

TEST_F(RotationTest, TurnsAboutTheCentreOfMass)
{
    OBJ_tdst_GameObject* o = Body({{{1, 0, 0}, 1}});
    DYN_tdst_Dyna* d = COL_pst_GetDyna(o);
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    const MATH_tdst_Matrix before = *m;
    DYN_Rotate(o, d, 0.1f); // no angular momentum: nothing moves
    // Compares the whole matrix byte by byte, type bits included, so even a harmless rewrite of
    // the axes would show.
    EXPECT_EQ(std::memcmp(m, &before, sizeof before), 0);

    d->pst_Rotation->st_AngularMomentum = {0, 0, 1};
    for (int i = 0; i < 10; i++)
        DYN_Rotate(o, d, 0.05f);
    MATH_tdst_Vector g;
    // The centre of mass sits at x = 1 in the body's own space. A turn about the object's origin
    // would carry it away from there, so the step must shift the translation as well as the axes.
    MATH_TransformPoint(&g, m, &d->pst_Rotation->st_CenterOfMass);
    EXPECT_NEAR(g.x, 1.0f, 1e-5f);
    EXPECT_NEAR(g.y, 0.0f, 1e-5f);
    // It turned about Z and stays orthonormal.
    EXPECT_GT(std::fabs(m->st_X.y), 0.1f);
    EXPECT_NEAR(m->st_Z.z, 1.0f, 1e-5f);
    EXPECT_NEAR(m->st_X.x * m->st_X.x + m->st_X.y * m->st_X.y, 1.0f, 1e-5f);
}

TEST_F(RotationTest, SettlingSnapsTheFirstAxisNearTheVertical)
{
    // Each case: the axis tilted by 0.05 rad; a step angle of 0.1 or 0.01.
    const struct
    {
        int axis;
        float step;
        int32_t settles;
    } cases[] = {{0, 0.1f, 1}, {1, 0.1f, 1}, {2, 0.1f, 1}, {2, 0.01f, 0}};
    for (const auto& c : cases)
    {
        OBJ_tdst_GameObject* o = Body({{{0, 0, 0}, 1}});
        DYN_tdst_Dyna* d = COL_pst_GetDyna(o);
        d->st_Momentum = {1, 2, 3};
        d->pst_Rotation->ul_Flags = DYN_C_Rotation_Settle;
        // Multiplied by the 0.1 time step below, this gives 0.1 or 0.01.
        d->pst_Rotation->st_AngularMomentum = {c.step / 0.1f, 0, 0};
        MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
        const float sa = std::sin(0.05f), ca = std::cos(0.05f);
        if (c.axis == 0)
        {
            // The chosen axis leans 0.05 rad from the vertical; the other two are picked to keep
            // the basis orthonormal and right-handed.
            m->st_X = {sa, 0, ca};
            m->st_Y = {0, 1, 0};
            m->st_Z = {-ca, 0, sa};
        }
        else if (c.axis == 1)
        {
            m->st_X = {1, 0, 0};
            m->st_Y = {0, sa, ca};
            m->st_Z = {0, -ca, sa};
        }
        else
        {
            m->st_X = {ca, 0, -sa};
            m->st_Y = {0, 1, 0};
            m->st_Z = {sa, 0, ca};
        }
        m->ul_Type |= MATH_Cul_Rotation;
        DYN_Rotate(o, d, 0.1f);
        const MATH_tdst_Vector* axes[3] = {&m->st_X, &m->st_Y, &m->st_Z};
        if (c.settles)
        {
            // Exact comparison on purpose: the tilted axis started at cos 0.05, about 0.9988, and
            // must be snapped, not just brought close. The absolute value lets it point up or
            // down.
            EXPECT_EQ(std::fabs(axes[c.axis]->z), 1.0f) << c.axis;
            EXPECT_EQ(axes[c.axis]->x, 0.0f);
            EXPECT_EQ(d->pst_Rotation->ul_Flags & DYN_C_Rotation_Settle, 0u);
            EXPECT_EQ(d->pst_Rotation->st_AngularMomentum.x, 0.0f);
            // Settling ends the linear motion too, not only the spin; the case that does not
            // settle keeps its 3 below.
            EXPECT_EQ(d->st_Momentum.z, 0.0f);
        }
        else
        {
            EXPECT_LT(axes[c.axis]->z, 1.0f);
            EXPECT_EQ(d->st_Momentum.z, 3.0f);
        }
    }
}

TEST_F(RotationTest, SettlingWithoutGroundStaysActive)
{
    OBJ_tdst_GameObject* o = Body({{{0, 0, 0}, 1}});
    DYN_tdst_Dyna* d = COL_pst_GetDyna(o);
    d->ul_Flags |= DYN_C_Active;
    d->pst_Rotation->ul_Flags = DYN_C_Rotation_Settle | DYN_C_Rotation_DeactivateOnGround;
    d->pst_Rotation->st_AngularMomentum = {1, 0, 0};
    DYN_Rotate(o, d, 0.1f); // upright already: Z settles at once
    // Only the settle bit is used up. The body has no ground contact, so the request to deactivate
    // stays pending and the body stays active.
    EXPECT_EQ(d->pst_Rotation->ul_Flags, DYN_C_Rotation_DeactivateOnGround);
    EXPECT_NE(d->ul_Flags & DYN_C_Active, 0u);
}
} // namespace
