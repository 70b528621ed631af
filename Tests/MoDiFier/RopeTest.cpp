// The rope: its block, the swing oscillator, grabbing, pushing and quarter
// turns, the sounds and the simulation step.
#include <bit>
#include <cmath>
#include <utility>

#include "ColSceneSupport.h"
#include "MDFrope.h"
#include "Math/MATHmatrix.h"
#include "MdfTestSupport.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "SoundDoubles.h"

namespace
{
constexpr float HalfPi = 1.57079633f;

class RopeTest : public ModifierTest
{
protected:
    void SetUp() override
    {
        ModifierTest::SetUp();
        g_sound = {};
        g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = 0.0f;
        ModifierTest::TearDown();
    }

    // A rope on an owner at the origin whose group holds the objects; the
    // rope is reinitialised as a loaded object is.
    MDF_tdst_Rope* MakeRope(const fix::RopeBlock& block, const std::vector<OBJ_tdst_GameObject*>& members = {})
    {
        m_owner = MakeHost();
        if (!members.empty())
            m_owner->pst_Extended->pst_Group = MakeGroup(members);
        const auto bytes = fix::RopeBlockBytes(block);
        EXPECT_EQ(Load(m_owner, fix::ModifierList({{20, 0, bytes}})), 8 + bytes.size());
        MDF_ReinitAll(m_owner);
        return static_cast<MDF_tdst_Rope*>(m_owner->pst_Extended->pst_Modifiers->p_Data);
    }

    // Objects hanging below the origin, one segment apart.
    std::vector<OBJ_tdst_GameObject*> Hanging(int n, float segment = 1.0f)
    {
        std::vector<OBJ_tdst_GameObject*> r;
        for (int i = 0; i < n; i++)
        {
            r.push_back(MakeHost());
            OBJ_pst_GetGlobalMatrix(r.back())->st_T = {0, 0, -segment * (i + 1)};
        }
        return r;
    }

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; i++)
            MDF_ApplyPass(m_owner, MDF_C_Flag_WorldFrame);
    }

    OBJ_tdst_GameObject* m_owner = nullptr;
};

fix::RopeBlock Chain(int n, uint32_t kind = 0)
{
    fix::RopeBlock b;
    for (int i = 0; i < n; i++)
        b.Points.push_back({kind, uint32_t(i)});
    return b;
}

float Dist(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
} // namespace

TEST_F(RopeTest, BlocksOfEveryVersion)
{
    struct Case
    {
        uint32_t version;
        float period;
        float damping;
        float reserved1;
    };
    const Case cases[] = {
        {1, 0.75f, 0.05f, 10.0f}, {2, 0.75f, 0.05f, 3.0f},
        {3, 0.75f, 0.5f, 3.0f},   {4, 0.75f, 0.5f, 3.0f}, // version 4: the period read is replaced by 0.75
        {5, 2.0f, 0.5f, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        fix::RopeBlock b;
        b.Version = c.version;
        b.Period = 2.0f;
        b.Amplitude = 0.5f;
        b.ReleaseDamping = 0.5f;
        b.Reserved1 = 3.0f;
        b.Points = {{8, 0}, {4, 0x3F800000}, {0, 2}};
        const auto bytes = fix::RopeBlockBytes(b);
        MDF_tdst_Rope* r = MakeRope(b);
        EXPECT_EQ(r->o_Swing.m_fPeriod, c.period);
        EXPECT_EQ(r->o_Swing.m_fAmplitude, c.version >= 4 ? 0.5f : 0.7853982f);
        EXPECT_EQ(r->f_ReleaseDamping, c.damping);
        EXPECT_EQ(r->f_Reserved1, c.reserved1);
        ASSERT_EQ(r->ul_NumPoints, 3u);
        // Kind 8 takes 4 bytes, the others 8: the last point's index is read right.
        EXPECT_EQ(MDF_RopePoint_Index(&r->dst_Points[2]), 2u);
        // A bare point of the file keeps its index word as x.
        EXPECT_EQ(r->dst_Points[1].ul_Kind, MDF_C_RopePoint_Bare);
        EXPECT_EQ(r->dst_Points[1].st_Place.x, 1.0f);
        EXPECT_EQ(m_owner->pst_Extended->pst_Modifiers->ul_Flags, MDF_C_Flag_WorldFrame);
    }
    // More points than the block can hold are refused.
    std::vector<uint8_t> bad = fix::RopeBlockBytes(Chain(1));
    bad[bad.size() - 12] = 0xFF;
    OBJ_tdst_GameObject* o = MakeHost();
    EXPECT_EQ(Load(o, fix::ModifierList({{20, 0, bad}})), 0u);
}

TEST_F(RopeTest, ReinitResolvesPointsThroughTheGroup)
{
    const auto objects = Hanging(2);
    fix::RopeBlock b = Chain(2);
    b.Points.push_back({1, 7}); // an index past the members
    b.Points.push_back({2, 1});
    MDF_tdst_Rope* r = MakeRope(b, objects);
    EXPECT_EQ(MDF_RopePoint_Object(&r->dst_Points[0]), objects[0]);
    EXPECT_EQ(MDF_RopePoint_Object(&r->dst_Points[2]), nullptr);
    EXPECT_EQ(MDF_Rope_PointPos(&r->dst_Points[2]), nullptr);
    EXPECT_EQ(r->dst_Points[0].pst_Anchor.Get(), m_owner);
    EXPECT_EQ(r->dst_Points[2].pst_Anchor.Get(), nullptr);     // fixed: no anchor
    EXPECT_EQ(r->dst_Points[3].ul_Kind, MDF_C_RopePoint_Free); // a grip is dropped
    EXPECT_TRUE(r->ul_Flags & MDF_C_Rope_ClearFathers);
    EXPECT_EQ(r->o_Swing.m_fAmplitudeFactor, 1.0f);
    EXPECT_FLOAT_EQ(MDF_Rope_GetLength(r), 4.0f);
    EXPECT_EQ(MDF_Rope_IsFixedBelow(r, objects[0]), 3);
    EXPECT_EQ(MDF_Rope_IsFixedBelow(r, m_owner), 1);
    EXPECT_EQ(MDF_Rope_GetAnchorDistance(r, 1), 2.0f);
    EXPECT_EQ(MDF_Rope_GetAnchorDistance(r, 99), 0.0f);
    // A step with a point whose object is missing moves the others safely.
    Step(3);
    EXPECT_NEAR(Dist(OBJ_pst_GetGlobalMatrix(objects[0])->st_T, {0, 0, 0}), 1.0f, 0.05f);
}

TEST_F(RopeTest, SwingOscillator)
{
    Rope2D s;
    s.Clear();
    s.Start(0, 5.5f);
    EXPECT_EQ(s.m_fPhase, 0.0f);
    EXPECT_EQ(s.m_fAmplitudeFactor, 0.0f);
    s.Start(-1, 1.0f); // started already: nothing
    EXPECT_EQ(s.m_fPhase, 0.0f);
    s.Update(0.1f);
    EXPECT_NEAR(s.m_fAmplitudeFactor, 0.1f / 5.5f, 1e-6f);
    EXPECT_NEAR(s.m_fPosition, std::sin(0.1f / 0.75f) * 0.7853982f * (0.1f / 5.5f), 1e-6f);

    // The turned flag marks the update that reverses the motion.
    s.Init(1, 0.0f, 0.0f, 0.1f);
    s.m_fPosition = s.m_fPrevPosition = 0;
    int turns = 0;
    for (int i = 0; i < 40; i++)
    {
        s.Update(0.02f);
        turns += s.m_bTurned;
    }
    EXPECT_GE(turns, 2);

    // The phase from two positions: a rising pair is read on the falling
    // half of the sine, a falling one on the rising half.
    Rope2D t;
    t.Clear();
    t.Init(1, 0.0f, 1.0f, 0.5f);
    for (int i = 0; i < 7; i++)
        t.Update(0.05f);
    Rope2D u = t;
    u.SyncPhase();
    EXPECT_NEAR(u.m_fPhase, 3.14159265f - 0.7f, 1e-4f);
    std::swap(u.m_fPosition, u.m_fPrevPosition);
    u.SyncPhase();
    EXPECT_NEAR(u.m_fPhase, std::asin(u.m_fPosition / u.m_fAmplitude), 1e-5f);

    // A zero amplitude finds phase 0, never NaN.
    Rope2D z;
    z.Clear();
    z.m_fAmplitude = 0;
    z.m_fPosition = 0.1f;
    z.SyncPhase();
    EXPECT_FALSE(std::isnan(z.m_fPhase));

    Rope2D bad;
    bad.m_fAmplitudeFactor = 0.5f;
    bad.m_fAccelarationTime = 0.0f;
    try
    {
        bad.Update(0.1f);
        ADD_FAILURE() << "no fatal error";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "m_fAccelarationTime != 0.0f");
    }
}

TEST_F(RopeTest, StartSwingTruncatesItsDirectionAndInitPlaysTheSound)
{
    MDF_tdst_Rope* r = MakeRope(Chain(0));
    MDF_Rope_StartSwing(r, 0.7f);
    EXPECT_EQ(r->o_Swing.m_fPhase, 0.0f);
    EXPECT_EQ(r->o_Swing.m_fAccelarationTime, 5.5f);
    MDF_Rope_DetachAll(r);
    MDF_Rope_StartSwing(r, -1.5f);
    EXPECT_NEAR(r->o_Swing.m_fPhase, 3.14159265f, 1e-6f);
    // The sign rule: plane Y without mirror reverses what scripts give.
    MDF_Rope_DetachAll(r);
    r->ul_Flags |= MDF_C_Rope_PlaneY;
    MDF_Rope_StartSwing(r, 1.0f);
    EXPECT_NEAR(r->o_Swing.m_fPhase, 3.14159265f, 1e-6f);

    MDF_Rope_InitSwing(r, 1, 2.0f, 0.25f, 0.5f);
    EXPECT_EQ(g_sound.text, "play1/2/393332/0 ");
    EXPECT_EQ(r->l_SoundPlayId, 7);
    EXPECT_EQ(r->o_Swing.m_fAmplitudeFactor, 0.25f);
    EXPECT_EQ(r->o_Swing.m_fPeriod, 0.5f);
    EXPECT_NEAR(r->o_Swing.m_fPhase, 3.14159265f, 1e-6f);
}

TEST_F(RopeTest, GrabMakesAGripAndTautPointsAboveIt)
{
    const auto objects = Hanging(4);
    MDF_tdst_Rope* r = MakeRope(Chain(4), objects);
    const MATH_tdst_Vector push{1, 0, 0};
    MDF_Rope_Grab(r, objects[2], &push);
    EXPECT_EQ(r->dst_Points[0].ul_Kind, MDF_C_RopePoint_Taut);
    EXPECT_EQ(r->dst_Points[1].ul_Kind, MDF_C_RopePoint_Taut);
    EXPECT_EQ(r->dst_Points[2].ul_Kind, MDF_C_RopePoint_Grip);
    EXPECT_EQ(r->dst_Points[3].ul_Kind, MDF_C_RopePoint_Free);
    EXPECT_TRUE(r->ul_Flags & MDF_C_Rope_PlaneY); // pushed along the owner's X
    EXPECT_FALSE(r->ul_Flags & MDF_C_Rope_Mirrored);

    // Another object grabbing lower: the old grip and its taut neighbour go.
    MDF_Rope_Grab(r, objects[3], &push);
    EXPECT_EQ(r->dst_Points[2].ul_Kind, MDF_C_RopePoint_Taut);
    EXPECT_EQ(r->dst_Points[3].ul_Kind, MDF_C_RopePoint_Grip);
    MDF_Rope_DetachAll(r);
    for (uint32_t i = 0; i < 4; i++)
        EXPECT_EQ(r->dst_Points[i].ul_Kind, MDF_C_RopePoint_Free);
}

TEST_F(RopeTest, PushAlongThePlaneFlipsTheDirectionAcrossItTurnsAQuarter)
{
    const auto objects = Hanging(3);
    MDF_tdst_Rope* r = MakeRope(Chain(3), objects);
    const MATH_tdst_Vector alongX{1, 0, 0}, backX{-1, 0, 0}, alongY{0, 1, 0};
    MDF_Rope_Grab(r, objects[2], &alongX);
    MDF_Rope_Push(r, &backX, 1.0f, 0.25f);
    EXPECT_TRUE(r->ul_Flags & MDF_C_Rope_Mirrored);
    EXPECT_FALSE(r->ul_Flags & MDF_C_Rope_Turning);

    MDF_Rope_Push(r, &alongY, 1.0f, 0.25f);
    ASSERT_TRUE(r->ul_Flags & MDF_C_Rope_Turning);
    EXPECT_LT(r->f_TurnAccel, 0.0f); // mirrored and pushed along +Y: negative
    float turned = 0;
    for (int i = 0; i < 200 && (r->ul_Flags & MDF_C_Rope_Turning); i++)
    {
        const MATH_tdst_Vector x0 = OBJ_pst_GetGlobalMatrix(m_owner)->st_X;
        Step();
        const MATH_tdst_Vector x1 = OBJ_pst_GetGlobalMatrix(m_owner)->st_X;
        turned += std::atan2(x0.x * x1.y - x0.y * x1.x, x0.x * x1.x + x0.y * x1.y);
    }
    EXPECT_FALSE(r->ul_Flags & MDF_C_Rope_Turning);
    EXPECT_EQ(r->f_TurnAngle, -HalfPi);
    EXPECT_NEAR(turned, -HalfPi, 1e-4f);

    // A ramp as long as the turn has no acceleration: no turn starts.
    MDF_Rope_Push(r, &alongX, 1.0f, 1.0f);
    MDF_Rope_Push(r, &alongY, 1.0f, 1.0f);
    EXPECT_FALSE(r->ul_Flags & MDF_C_Rope_Turning);
}

TEST_F(RopeTest, SwingSoundReleaseAndSettledGrip)
{
    const auto objects = Hanging(3);
    MDF_tdst_Rope* r = MakeRope(Chain(3), objects);
    const MATH_tdst_Vector push{1, 0, 0};
    MDF_Rope_Grab(r, objects[2], &push);
    MDF_Rope_InitSwing(r, 1, 1.0f, 0.0f, 0.75f);
    r->l_SoundPlayId = -1;
    g_sound.text.clear();
    Step(3); // the swing leaves 0: the swing sound plays once
    EXPECT_EQ(g_sound.text, "play1/2/393334/0 ");
    // The grip hangs at its distance from the anchor, turned by the swing.
    const MATH_tdst_Vector grip = OBJ_pst_GetGlobalMatrix(objects[2])->st_T;
    EXPECT_NEAR(Dist(grip, {0, 0, 0}), 3.0f, 0.05f);

    g_sound.text.clear();
    EXPECT_EQ(MDF_Rope_Release(r), 7);
    EXPECT_EQ(g_sound.text, "play1/2/393336/0 ");
    EXPECT_EQ(r->o_Swing.m_bStarted, 0u);
    g_sound.text.clear();
    for (int i = 0; i < 600 && g_sound.text.empty(); i++)
        Step();
    EXPECT_EQ(g_sound.text.rfind("stop7/", 0), 0u);
    EXPECT_EQ(r->l_SoundPlayId, -1);
    EXPECT_EQ(MDF_Rope_IsGripSettled(r, 0.1f), 1);
}

TEST_F(RopeTest, AFreeChainHangsAtItsSegmentLength)
{
    fix::RopeBlock b = Chain(4, 8);
    b.SegmentLength = 0.5f;
    MDF_tdst_Rope* r = MakeRope(b);
    for (uint32_t i = 0; i < 4; i++)
        r->dst_Points[i].st_Place = {0.3f * i, 0, -0.4f * i};
    Step(300);
    MATH_tdst_Vector prev{0, 0, 0};
    for (uint32_t i = 0; i < 4; i++)
    {
        const MATH_tdst_Vector p = r->dst_Points[i].st_Place;
        EXPECT_NEAR(Dist(p, prev), 0.5f, 0.02f) << i;
        EXPECT_LT(p.z, prev.z);
        prev = p;
    }
    // Paused: nothing moves.
    const MATH_tdst_Vector before = r->dst_Points[3].st_Place;
    m_owner->pst_Extended->pst_Modifiers->ul_Flags |= MDF_C_Flag_Paused;
    r->dst_Points[3].st_Accel = {100, 0, 0};
    Step();
    EXPECT_EQ(r->dst_Points[3].st_Place.x, before.x);
}

TEST_F(RopeTest, ACopyOwnsItsPoints)
{
    const auto objects = Hanging(2);
    MDF_tdst_Rope* r = MakeRope(Chain(2), objects);
    OBJ_tdst_GameObject* copy = MakeHost();
    copy->pst_Extended->pst_Group = m_owner->pst_Extended->pst_Group;
    MDF_CopyModifierList(copy, m_owner);
    auto* c = static_cast<MDF_tdst_Rope*>(copy->pst_Extended->pst_Modifiers->p_Data);
    EXPECT_NE(c->dst_Points, r->dst_Points);
    EXPECT_EQ(c->ul_NumPoints, 2u);
    EXPECT_EQ(MDF_RopePoint_Object(&c->dst_Points[1]), objects[1]);
    EXPECT_EQ(c->pst_Owner, copy);
    copy->pst_Extended->pst_Group = nullptr;
}

namespace
{
class RopeCollisionTest : public ColSceneTest
{
protected:
    void SetUp() override
    {
        ColSceneTest::SetUp();
        MDF_InitModifierTypes();
    }
};
} // namespace

TEST_F(RopeCollisionTest, PointsStopOnSpheresAndMeshesOfOverlappingObjects)
{
    OBJ_tdst_GameObject* owner = Make(OBJ_C_IdentityFlag_ExtendedObject);
    OBJ_tdst_GameObject* point = Make(OBJ_C_IdentityFlag_ExtendedObject);
    MDF_tdst_Modifier* m = MDF_CreateModifier(owner, 20, nullptr);
    MDF_AppendModifier(owner, m);
    auto* r = static_cast<MDF_tdst_Rope*>(m->p_Data);
    r->ul_NumPoints = 1;
    r->dst_Points =
        static_cast<MDF_tdst_RopePoint*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(MDF_tdst_RopePoint)));
    *r->dst_Points = {};
    r->dst_Points[0].st_Place.y = std::bit_cast<float>(host::Addr32(point));

    OBJ_tdst_GameObject* ball = Static(SphereCob({0, 0, 0}, 0.2f), {0, 0, -1.6f}, {-1, -1, -1}, {1, 1, 1});
    COL_tdst_OverlapList* overlap = COL_AllocOverlapList(point);
    overlap->ppst_Objects[0] = ball;
    overlap->ul_Count = 1;
    MATH_tdst_Vector& pos = OBJ_pst_GetGlobalMatrix(point)->st_T;
    // Moving through the sphere: stopped on its surface.
    pos = {0, 0, -2};
    r->dst_Points[0].st_OldPos = {0, 0, -1};
    MDF_Rope_Collide(r);
    EXPECT_NEAR(pos.z, -1.4f, 1e-5f);
    // Coming from inside: pushed out along the line from the centre.
    pos = {0, 0, -3};
    r->dst_Points[0].st_OldPos = {0.1f, 0, -1.6f};
    MDF_Rope_Collide(r);
    EXPECT_NEAR(pos.x, 0.2f, 1e-5f);
    EXPECT_NEAR(pos.z, -1.6f, 1e-5f);
    // Marked entries and the owner are left out.
    overlap->ppst_Objects[0] = Ptr32<OBJ_tdst_GameObject>::FromRaw(host::Addr32(ball) | 1u);
    pos = {0, 0, -2};
    r->dst_Points[0].st_OldPos = {0, 0, -1};
    MDF_Rope_Collide(r);
    EXPECT_EQ(pos.z, -2.0f);

    // A mesh within the next move from the position: the point and its
    // previous position go to the hit point.
    OBJ_tdst_GameObject* floor =
        Static(Mesh({{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}, {0, 1, 2}), {0, 0, -1.5f}, {-5, -5, -1}, {5, 5, 1});
    overlap->ppst_Objects[0] = floor;
    pos = {0, 0, -1.45f};
    r->dst_Points[0].st_OldPos = {0, 0, -0.95f};
    MDF_Rope_Collide(r);
    EXPECT_NEAR(pos.z, -1.5f, 1e-5f);
    EXPECT_NEAR(r->dst_Points[0].st_OldPos.z, -1.5f, 1e-5f);
    // A fixed point is never collided.
    r->dst_Points[0].ul_Kind = MDF_C_RopePoint_Fixed;
    pos = {0, 0, -2};
    r->dst_Points[0].st_OldPos = {0, 0, -1};
    MDF_Rope_Collide(r);
    EXPECT_EQ(pos.z, -2.0f);
}
