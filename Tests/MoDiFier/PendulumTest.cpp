// Pendulums: the shared step, its limits and axis choice, and the pendulum,
// gizmo pendulum and bump sway types.
#include <cmath>
#include <memory>

#include "AIobject.h"
#include "DeformerClothWriter.h"
#include "MDFpendulum.h"
#include "Math/MATHmatrix.h"
#include "MdfTestSupport.h"
#include "MdfVecExpect.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "SoundDoubles.h"

namespace
{
// Exercises the pendulum arithmetic directly (Init for axis and rest length, the limit functions,
// Step) and then through the modifier types 22, 33 and 34, loaded from bytes. For the modifiers a
// Reinit comes before the first Apply, since it takes the rest state from the matrices that Apply
// then moves. A frame lasts 1/30 s throughout. The clock and the first main actor are global: the
// fixture saves the actor and puts it back, so a test may replace it.
class PendulumTest : public ModifierTest
{
protected:
    void SetUp() override
    {
        ModifierTest::SetUp();
        g_PCClock.m_f_FrameSeconds = 1.0f / 30.0f;
        m_hero = AI_gapst_MainActors[0];
    }
    void TearDown() override
    {
        AI_gapst_MainActors[0] = m_hero;
        g_PCClock.m_f_FrameSeconds = 0.0f;
        ModifierTest::TearDown();
    }
    static float Len(const MATH_tdst_Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

    OBJ_tdst_GameObject* m_hero = nullptr;
};
} // namespace

TEST_F(PendulumTest, InitChoosesTheAxisTowardThePivot)
{
    struct Case
    {
        MATH_tdst_Vector pivot;
        uint32_t bits;
    };
    // The object at the origin with identity axes: ties go to Y, then to Z.
    const Case cases[] = {
        {{3, 1, 1}, MDF_C_Pendulum_AxisX}, {{-3, 1, 1}, MDF_C_Pendulum_AxisX | MDF_C_Pendulum_AxisAway},
        {{2, 2, 1}, MDF_C_Pendulum_AxisY}, {{2, -2, 1}, MDF_C_Pendulum_AxisY | MDF_C_Pendulum_AxisAway},
        {{1, 2, 2}, MDF_C_Pendulum_AxisZ}, {{0, 0, 0}, MDF_C_Pendulum_AxisZ},
    };
    for (const Case& k : cases)
    {
        MDF_tdst_Pendulum p{};
        // Every low bit starts set, so stale axis bits would show in the result, while 0xF0 has to
        // come through untouched.
        p.ul_Flags = 0xF0 | 0xF;
        MATH_tdst_Matrix g{}, l{}, f{};
        MTX_SetIdentity(&g);
        MTX_SetIdentity(&l);
        MTX_SetIdentity(&f);
        // The rest length comes from this local offset, 2 units, and not from the pivot's
        // distance, which differs from case to case.
        l.st_T = {0, 0, -2};
        f.st_T = k.pivot;
        MDF_Pendulum_Init(&p, &g, &l, &f);
        EXPECT_EQ(p.ul_Flags, 0xF0u | k.bits) << k.pivot.x << " " << k.pivot.y << " " << k.pivot.z;
        EXPECT_EQ(p.f_RestLength, 2.0f);
    }
}

TEST_F(PendulumTest, LimitClassesAndTheirCorrections)
{
    // Na +x, Nb +y, Nc and Nd at 45 degrees between them.
    const float h = 1.0f / std::sqrt(2.0f);
    const MDF_tdst_PendulumLimit l{{1, 0, 0}, {0, 1, 0}, {h, h, 0}, {h, -h, 0}};
    struct Case
    {
        MATH_tdst_Vector u;
        int32_t cls;
    };
    // The sign against Na and Nb decides: negative on Na alone is 1, on Nb alone 2, on both 5. The
    // last case lies exactly on both planes and still counts as inside.
    const Case cases[] = {{{1, 1, 0}, 0}, {{-1, 1, 0}, 1}, {{1, -1, 0}, 2}, {{-1, -1, 0}, 5}, {{0, 0, 1}, 0}};
    for (const Case& k : cases)
    {
        float r = -1.0f;
        EXPECT_EQ(MDF_Pendulum_ClassifyLimit(&l, &k.u, &r), k.cls) << k.u.x << " " << k.u.y;
    }
    // Class 5 drops both inward components; class 0 leaves the velocity.
    MATH_tdst_Vector v{-2, -3, 4};
    MDF_Pendulum_CorrectVelocity(&l, 5, 0.0f, &v);
    ExpectVecNear(v, 0, 0, 4);
    v = {-2, -3, 4};
    MDF_Pendulum_CorrectVelocity(&l, 0, 0.0f, &v);
    ExpectVecNear(v, -2, -3, 4);
    // Class 1 removes the part running against Na, -2 along x, and leaves the 3 along y.
    v = {-2, 3, 0};
    MDF_Pendulum_CorrectVelocity(&l, 1, 0.0f, &v);
    ExpectVecNear(v, 0, 3, 0);
    // Classes 3 and 4 with their ratio.
    const MDF_tdst_PendulumLimit tilted{{1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}};
    const MATH_tdst_Vector u{0.5f, 0.5f, 0};
    float r;
    EXPECT_EQ(MDF_Pendulum_ClassifyLimit(&tilted, &u, &r), 4);
    EXPECT_FLOAT_EQ(r, 0.5f);
    // Moving through Nc: the Nb part is kept at the ratio.
    v = {0, 1, 0};
    MDF_Pendulum_CorrectVelocity(&tilted, 4, 0.5f, &v);
    ExpectVecNear(v, 0, 0.5f, 0);
    v = {0, -1, 0};
    MDF_Pendulum_CorrectVelocity(&tilted, 4, 0.5f, &v);
    ExpectVecNear(v, 0, -1, 0);
}

TEST_F(PendulumTest, PendulumHangsAlongGravityAtItsRestLength)
{
    OBJ_tdst_GameObject* father = MakeHost(OBJ_C_IdentityFlag_BaseObject);
    OBJ_pst_GetGlobalMatrix(father)->st_T = {0, 0, 10};
    OBJ_tdst_GameObject* bob =
        MakeHost(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_HasInitialPos);
    OBJ_tdst_Hierarchy* hr = OBJ_pst_GetHierarchy(bob);
    // Reinit needs the initial father as well as the current one; the object without it, further
    // down, is disabled.
    hr->pst_FatherInit = hr->pst_Father = father;
    MTX_SetIdentity(&hr->st_LocalMatrix);
    hr->st_LocalMatrix.st_T = {2, 0, 0};
    MTX_SetIdentity(OBJ_pst_GetInitialMatrix(bob));
    // The world position agrees with the local offset: 2 along x from the father at height 10. The
    // bob thus starts level with its pivot.
    OBJ_pst_GetGlobalMatrix(bob)->st_T = {2, 0, 10};
    fix::PendulumBlock b;
    b.Version = 0;
    Load(bob, fix::ModifierList({{22, 0, fix::PendulumBlockBytes(b)}}));
    MDF_tdst_Modifier* m = bob->pst_Extended->pst_Modifiers;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m_consumed, 8u + 32u);
    auto* p = static_cast<MDF_tdst_Pendulum*>(m->p_Data);
    EXPECT_EQ(p->f_WindFactor, 2.0f); // version 0 keeps the default
    MDF_Pendulum_Reinit(m);
    EXPECT_EQ(p->f_RestLength, 2.0f);
    // 600 frames of 1/30 s are 20 seconds of swinging. The length is checked after each step, so a
    // slow drift away from 2 is caught where it begins.
    for (int i = 0; i < 600; i++)
    {
        MDF_Pendulum_Apply(m, nullptr);
        ASSERT_NEAR(Len(p->st_Bob), 2.0f, 1e-4f);
    }
    // Swinging about the low point; damped by nothing, it stays bounded.
    const MATH_tdst_Vector& at = OBJ_pst_GetGlobalMatrix(bob)->st_T;
    // Having started at rest at the pivot's height, the bob must not end up above it; if it did,
    // the step would be adding energy.
    EXPECT_LT(at.z, 10.0f + 1e-3f);
    EXPECT_NEAR(std::sqrt(at.x * at.x + (at.z - 10) * (at.z - 10)), 2.0f, 1e-3f);
    // The chosen axis points at the pivot.
    const MATH_tdst_Matrix* g = OBJ_pst_GetGlobalMatrix(bob);
    const MATH_tdst_Vector toPivot{-g->st_T.x / 2, 0, (10 - g->st_T.z) / 2};
    // The swing stays in the xz plane, so X and Z are the axes that can point at the pivot.
    const MATH_tdst_Vector& axis = (p->ul_Flags & MDF_C_Pendulum_AxisX) ? g->st_X : g->st_Z;
    const float sign = (p->ul_Flags & MDF_C_Pendulum_AxisAway) ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * (axis.x * toPivot.x + axis.z * toPivot.z) / Len(axis), 1.0f, 1e-3f);

    // Without an initial father the pendulum disables itself.
    OBJ_tdst_GameObject* lone = MakeHost(OBJ_C_IdentityFlag_BaseObject);
    MDF_tdst_Modifier* l = MDF_CreateModifier(lone, 22, nullptr);
    MDF_Pendulum_Reinit(l);
    EXPECT_EQ(l->ul_Flags & MDF_C_Flag_Disabled, MDF_C_Flag_Disabled);
    MDF_DestroyModifier(l);
}

TEST_F(PendulumTest, BlocksWithLimitsGizmoIndicesAndCopies)
{
    fix::PendulumBlock pb;
    // The third vector comes back as Nc and the fourth as Nd. They are opposites, so mixing up the
    // two would be seen.
    pb.Limits = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}}};
    pb.WindFactor = 7;
    OBJ_tdst_GameObject* o = MakeHost(OBJ_C_IdentityFlag_BaseObject);
    // One matrix makes index 0 valid and the second element's index 9 invalid. That element is
    // still loaded and copied; it is skipped when the pendulums run.
    OBJ_SetAdditionalMatrices(o, 1, 0);
    fix::GizmoPendulumRec good{0, {}, pb};
    good.Rest.T = {0, 0, -1};
    const fix::GizmoPendulumRec far{9, {}, pb};
    Load(o, fix::ModifierList({{33, 0, fix::GizmoPendulumBlock(1, {good, far})}}));
    MDF_tdst_Modifier* m = o->pst_Extended->pst_Modifiers;
    ASSERT_NE(m, nullptr);
    auto* g = static_cast<MDF_tdst_GizmoPendulum*>(m->p_Data);
    ASSERT_EQ(g->ul_NumElements, 2u);
    EXPECT_EQ(g->dst_Elements[0].st_Pendulum.f_WindFactor, 7.0f);
    // Stored Na, Nb, Nd, Nc.
    ExpectVecNear(g->dst_Elements[1].st_Pendulum.dst_Limits[0].st_Nd, 0, 0, -1);
    ExpectVecNear(g->dst_Elements[1].st_Pendulum.dst_Limits[0].st_Nc, 0, 0, 1);
    // An index past the matrices is passed over.
    MDF_GizmoPendulum_Reinit(m);
    MDF_GizmoPendulum_Apply(m, nullptr);
    const auto* add = reinterpret_cast<MATH_tdst_Matrix*>(o->pst_Base->pst_AddMatrices->p_Array.Get());
    // The rest offset (0, 0, -1) gives a length of 1, which the step has to keep in the matrix it
    // writes.
    EXPECT_NEAR(Len(add[0].st_T), 1.0f, 1e-4f);

    OBJ_tdst_GameObject* copy = MakeHost(OBJ_C_IdentityFlag_BaseObject);
    MDF_CopyModifierList(copy, o);
    auto* c = static_cast<MDF_tdst_GizmoPendulum*>(copy->pst_Extended->pst_Modifiers->p_Data);
    EXPECT_NE(c->dst_Elements, g->dst_Elements);
    EXPECT_NE(c->dst_Elements[0].st_Pendulum.dst_Limits, g->dst_Elements[0].st_Pendulum.dst_Limits);
    // With the source gone, the copy must still hold its own elements.
    MDF_DestroyModifierList(o);
    EXPECT_EQ(c->dst_Elements[1].ul_Index, 9u);

    // Another version is the word alone; a cut block is refused.
    OBJ_tdst_GameObject* other = MakeHost();
    Load(other, fix::ModifierList({{33, 0, fix::GizmoPendulumBlock(2, {good})}}));
    EXPECT_EQ(m_consumed, 8u + 4u);
    std::vector<uint8_t> cut = fix::GizmoPendulumBlock(1, {good});
    cut.resize(cut.size() - 8);
    OBJ_tdst_GameObject* third = MakeHost();
    Load(third, fix::ModifierRecords({{33, 0, cut}}), 0);
    EXPECT_EQ(third->pst_Extended->pst_Modifiers.Get(), nullptr);
}

TEST_F(PendulumTest, BumpSwayActivityAndSoundSlots)
{
    fix::BumpSwayBlock b;
    b.Sound = 77;
    fix::BumpSwayRec e;
    e.M0.Axes[0] = 1;
    e.M2.T = {0, 0, 5};
    fix::PendulumBlock pb;
    pb.Version = 0;
    e.Pendulum = pb;
    b.Elements = {e};
    OBJ_tdst_GameObject* o = MakeHost(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    Load(o, fix::ModifierList({{34, 0, fix::BumpSwayBlockBytes(b)}}));
    MDF_tdst_Modifier* m = o->pst_Extended->pst_Modifiers;
    ASSERT_NE(m, nullptr);
    // Header 28, element 136 and a version 0 pendulum of 32 bytes, after the 8 bytes outside the
    // block.
    EXPECT_EQ(m_consumed, 8u + 28u + 136u + 32u);
    auto* s = static_cast<MDF_tdst_BumpSway*>(m->p_Data);
    EXPECT_EQ(s->ul_Sound, 77u);
    MDF_BumpSway_Reinit(m);
    // -1 marks a slot as free.
    EXPECT_EQ(s->ast_Slots[2].l_Play, -1);

    // Without a hero every element is active; far from a hero at rest it sleeps.
    AI_gapst_MainActors[0] = nullptr;
    EXPECT_EQ(MDF_BumpSway_Activity(&s->dst_Elements[0]), 1);
    OBJ_tdst_GameObject* hero = MakeHost(OBJ_C_IdentityFlag_BaseObject);
    OBJ_pst_GetGlobalMatrix(hero)->st_T = {100, 0, 0};
    AI_gapst_MainActors[0] = hero;
    EXPECT_EQ(MDF_BumpSway_Activity(&s->dst_Elements[0]), 0);
    // One unit from the (0, 0, 5) given in M2, against about 100 before.
    OBJ_pst_GetGlobalMatrix(hero)->st_T = {0, 0, 6};
    EXPECT_EQ(MDF_BumpSway_Activity(&s->dst_Elements[0]), 1);

    // One slot a pusher, three at most.
    g_sound.text.clear();
    std::vector<OBJ_tdst_GameObject*> pushers;
    for (int i = 0; i < 4; i++)
        pushers.push_back(MakeHost(OBJ_C_IdentityFlag_BaseObject));
    // Five calls leave three plays: the repeated first pusher already has a slot, and the fourth
    // pusher finds none left.
    MDF_BumpSway_StartSound(s, pushers[0]);
    MDF_BumpSway_StartSound(s, pushers[0]);
    MDF_BumpSway_StartSound(s, pushers[1]);
    MDF_BumpSway_StartSound(s, pushers[2]);
    MDF_BumpSway_StartSound(s, pushers[3]);
    EXPECT_EQ(g_sound.text, "play1/2/77/0 play1/2/77/0 play1/2/77/0 ");
    int taken = 0;
    for (const MDF_tdst_BumpSwaySlot& slot : s->ast_Slots)
        taken += slot.pst_Object != nullptr;
    EXPECT_EQ(taken, 3);
    // A draw frees the slots whose sound ended (none plays here) and puts the
    // owner's matrix back.
    OBJ_pst_GetGlobalMatrix(o)->st_T = {1, 2, 3};
    MDF_BumpSway_Apply(m, nullptr);
    EXPECT_EQ(s->ast_Slots[0].l_Play, -1);
    ExpectVecNear(OBJ_pst_GetGlobalMatrix(o)->st_T, 1, 2, 3);
}

TEST_F(PendulumTest, PivotDragTurnsAroundWhileRewinding)
{
    for (bool rewinding : {false, true})
    {
        MDF_tdst_Pendulum p{};
        p.ul_Flags = MDF_C_Pendulum_AxisZ;
        p.f_Inertia = 1.0f;
        p.f_TimeScale = 1.0f;
        // Gravity is zero and the bob hangs at rest, so the pivot's move from 0 to 1 along x is
        // the one thing that can push it sideways.
        p.f_RestLength = 2.0f;
        p.st_Bob = {0, 0, -2};
        MATH_tdst_Matrix f{}, w{}, rest{};
        MTX_SetIdentity(&f);
        MTX_SetIdentity(&w);
        MTX_SetIdentity(&rest);
        f.st_T = {1, 0, 0}; // the pivot moved along x since the last step
        p.st_Gravity = {0, 0, 0};
        {
            // The inner block ends the rewinding before the checks and before the next round.
            std::unique_ptr<RewindScope> rewind = rewinding ? std::make_unique<RewindScope>() : nullptr;
            MDF_Pendulum_Step(&p, &w, &rest, &f, nullptr, nullptr, 1);
        }
        // The bob lags behind the pivot, or ahead of it while rewinding.
        EXPECT_EQ(p.st_Bob.x < 0.0f, !rewinding) << rewinding;
        EXPECT_NEAR(Len(p.st_Bob), 2.0f, 1e-4f);
        // The step stores the new pivot, so a following step measures its movement from here and
        // does not count this one twice.
        ExpectVecNear(p.st_PivotLast, 1, 0, 0);
    }
}
