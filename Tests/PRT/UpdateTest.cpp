// The update: whole 1/60 s steps, phases and deaths, sub-generators, floor
// and ceiling, atlas frames, special motions.
#include <cmath>

#include "PrtTestSupport.h"

namespace
{
class UpdateTest : public PrtTest
{
protected:
    // A generator that does nothing by itself: no emission over time, no fall, no starting speed,
    // and a main phase of 100 s, so that no particle dies of age unless a test shortens it.
    fix::ParticleGenerator Quiet()
    {
        fix::ParticleGenerator s;
        s.rate = 0.0f;
        s.gravity[2] = 0.0f;
        s.ranges[0] = s.ranges[1] = 0.0f; // at rest
        s.ranges[8] = s.ranges[9] = 100.0f;
        return s;
    }
    // Emits a single particle and returns slot 0 of the first set. That is the new particle only
    // if the set was empty before the call.
    PRT_tdst_Particle* One(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g)
    {
        PRT_Emit(o, g, Instance(o), 0.0f, 1, 0);
        return &Instance(o)->dst_Sets[0].dst_Particles[0];
    }
};

TEST_F(UpdateTest, ShortFramesCarryTheirTimeToTheNextStep)
{
    PRT_tdst_Generator* g = Load(Quiet(), 23);
    OBJ_tdst_GameObject* o = Show(g);
    PRT_tdst_Particle* p = One(o, g);
    p->st_Speed = {60, 0, 0};
    const float life = p->f_Life;
    // 0.01 s is less than a step of 1/60 s (about 0.0167), so nothing moves or ages and the time
    // is carried over. The second call makes 0.02 s: one step runs and about 0.0033 s stays.
    PRT_Update(o, g, Instance(o), 0.01f, 0);
    EXPECT_FLOAT_EQ(p->st_Pos.x, 0.0f);
    EXPECT_FLOAT_EQ(p->f_Life, life);
    PRT_Update(o, g, Instance(o), 0.01f, 0);
    EXPECT_FLOAT_EQ(p->st_Pos.x, 1.0f);
    EXPECT_NEAR(p->f_Life, life - 1.0f / 60, 1e-5f);
    // Gravity: x += g dt^2 / 2 + v dt, then v += g dt.
    g->st_Gravity = {0, 0, -60};
    p->st_Speed = {0, 0, 0};
    // Together with the carried time this is about 0.02 s, still one step. Over it z gets -60 /
    // 3600 / 2, about -0.0083, and the speed -60 / 60 = -1.
    PRT_Update(o, g, Instance(o), 1.0f / 60 + 1e-5f, 0);
    EXPECT_NEAR(p->st_Pos.z, -0.5f / 60, 1e-6f);
    EXPECT_NEAR(p->st_Speed.z, -1.0f, 1e-5f);
    // Damping scales the speed once a step.
    g->ul_Flags |= PRT_C_Damping;
    g->f_Damping = 0.5f;
    g->st_Gravity = {0, 0, 0};
    // The speed of -1 left by the gravity step is halved once.
    PRT_Update(o, g, Instance(o), 1.0f / 60, 0);
    EXPECT_NEAR(p->st_Speed.z, -0.5f, 1e-5f);
}

// Each phase takes its length from its own range: 0.1 s birth, 0.2 s main, 0.3 s fade. A second
// object receives the particles that the phase end and the death give off.
TEST_F(UpdateTest, PhasesRunBirthMainFadeAndFeedTheSubGenerators)
{
    fix::ParticleGenerator s = Quiet();
    s.ranges[12] = s.ranges[13] = 0.1f; // birth
    s.ranges[8] = s.ranges[9] = 0.2f;   // main
    s.ranges[10] = s.ranges[11] = 0.3f; // fade
    PRT_tdst_Generator* g = Load(s, 23);
    fix::ParticleGenerator sub = Quiet();
    PRT_tdst_Generator* sg = Load(sub, 23);
    OBJ_tdst_GameObject* o = Show(g);
    OBJ_tdst_GameObject* so = Show(sg);
    g->pst_PhaseEndSub = so;
    g->auw_Burst[0] = 2;
    // The bursts are shifted by one against the death entries: auw_Burst[0] belongs to
    // pst_PhaseEndSub, and apst_DeathSub[1] uses auw_Burst[2].
    g->apst_DeathSub[1] = so;
    g->auw_Burst[2] = 3;
    PRT_tdst_Particle* p = One(o, g);
    p->st_Pos = {7, 0, 0};
    EXPECT_EQ(p->ul_Flags & PRT_C_PhaseMask, PRT_C_PhaseBirth);
    PRT_Update(o, g, Instance(o), 0.15f, 0);
    EXPECT_EQ(p->ul_Flags & PRT_C_PhaseMask, PRT_C_PhaseMain);
    // The 0.05 s beyond the end of birth is not taken off the main phase, which starts with its
    // full 0.2 s.
    EXPECT_FLOAT_EQ(p->f_Life, 0.2f);
    PRT_Update(o, g, Instance(o), 0.25f, 0);
    EXPECT_EQ(p->ul_Flags & PRT_C_PhaseMask, PRT_C_PhaseFade);
    // The inverse follows the new phase's length, not the particle's whole life.
    EXPECT_FLOAT_EQ(p->f_InvLife, 1.0f / 0.3f);
    // The phase end fed two particles at the particle's place.
    EXPECT_EQ(Instance(so)->dst_Sets[0].uw_NbLive, 2);
    EXPECT_FLOAT_EQ(Instance(so)->dst_Sets[0].dst_Particles[0].st_Pos.x, 7.0f);
    PRT_Update(o, g, Instance(o), 0.35f, 0);
    EXPECT_EQ(Instance(o)->dst_Sets[0].uw_NbLive, 0);
    // The 2 from the phase end plus the 3 from the death.
    EXPECT_EQ(Instance(so)->dst_Sets[0].uw_NbLive, 5);
    // A generator that stopped emitting does not feed itself on a death.
    g->ul_Flags |= PRT_C_NoEmission;
    // The object is its own death target. Without the exception its set would hold 4 new particles
    // after the death instead of none.
    g->apst_DeathSub[0] = o;
    g->auw_Burst[1] = 4;
    g->pst_PhaseEndSub = nullptr;
    p = One(o, g);
    // Put straight into the fade with no life left, so that the next step kills it.
    p->ul_Flags = PRT_C_PhaseFade;
    p->f_Life = 0.0f;
    PRT_Update(o, g, Instance(o), 0.02f, 0);
    EXPECT_EQ(Instance(o)->dst_Sets[0].uw_NbLive, 0);
}

TEST_F(UpdateTest, FloorRestsWithTheSecondSizeFromVersion12To15AndKillsWhenAsked)
{
    struct Case
    {
        uint32_t version;
        float wantZ;
    };
    // The same data under two versions: with 12 the particle rests one second size, 1.0, above the
    // floor; with 16 it rests on the floor at 0.
    for (const Case& c : {Case{12, 1.0f}, Case{16, 0.0f}})
    {
        SCOPED_TRACE(c.version);
        fix::ParticleGenerator s = Quiet();
        s.flags = 0x40 | PRT_C_Floor;
        s.floorToRotation[0] = 0.0f;
        s.floorToRotation[1] = 0.5f;
        s.ranges[6] = s.ranges[7] = 1.0f; // second size
        s.gravity[2] = -9.8f;
        PRT_tdst_Generator* g = Load(s, c.version);
        OBJ_tdst_GameObject* o = Show(g, {0, 0, 3});
        PRT_tdst_Particle* p = One(o, g);
        // 600 steps are 10 s, time enough to fall from 3 and settle, and far below the 100 s of
        // life.
        for (int32_t f = 0; f < 600; f++)
            PRT_Update(o, g, Instance(o), 1.0f / 60, 0);
        EXPECT_NEAR(p->st_Pos.z, c.wantZ, 0.01f);
    }
    // Dying on the floor, and at the ceiling.
    for (uint32_t flags : {PRT_C_Floor | PRT_C_DieOnFloor, PRT_C_Ceiling | PRT_C_DieAtCeiling})
    {
        fix::ParticleGenerator s = Quiet();
        s.flags = 0x40 | flags;
        s.impactEvent = 5;
        PRT_tdst_Generator* g = Load(s, 23);
        OBJ_tdst_GameObject* o = Show(g);
        // At 60 units a second the update of 1 s carries it well past the floor or the ceiling.
        // Its life of 100 s rules out a death by age.
        One(o, g)->st_Speed = {0, 0, (flags & PRT_C_Floor) ? -60.0f : 60.0f};
        PRT_Update(o, g, Instance(o), 1.0f, 0);
        EXPECT_EQ(Instance(o)->dst_Sets[0].uw_NbLive, 0);
    }
}

TEST_F(UpdateTest, AtlasFramesLoopHoldAndPingPong)
{
    struct Case
    {
        uint32_t mode;
        std::vector<int32_t> frames;
    };
    // The expected frames for a strip of three: mode 1 starts over after the last, mode 0 stays on
    // it, and mode 4 turns round at both ends without showing the end frame twice.
    const Case cases[] = {
        {1, {0, 1, 2, 0, 1, 2, 0}},
        {0, {0, 1, 2, 2, 2, 2, 2}},
        {4, {0, 1, 2, 1, 0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        fix::ParticleGenerator s = Quiet();
        s.atlas[0] = 3;
        s.atlas[1] = 1;
        s.atlas[2] = 2; // 2/120 s; frames of 1/60 s reach it in one frame
        s.flags2 = c.mode;
        PRT_tdst_Generator* g = Load(s, 23);
        OBJ_tdst_GameObject* o = Show(g);
        PRT_tdst_Particle* p = One(o, g);
        std::vector<int32_t> seen;
        for (int32_t f = 0; f < 14; f++)
        {
            // The frame number is packed into the particle's flags. It is read before every second
            // update, so 14 updates give 7 samples, beginning with frame 0.
            if (f % 2 == 0)
                seen.push_back(static_cast<int32_t>((p->ul_Flags & PRT_C_FrameMask) >> PRT_C_FrameShift));
            PRT_Update(o, g, Instance(o), 1.0f / 60, 0);
        }
        EXPECT_EQ(seen, c.frames);
    }
}

TEST_F(UpdateTest, SpecialMotionsSpiralPullAndAttract)
{
    fix::ParticleGenerator s = Quiet();
    s.flags2 = PRT_C2_SpecialMotion;
    s.motionMode = 1;
    s.motion[0] = 1.0f;
    s.motion[1] = 6.0f;
    PRT_tdst_Generator* g = Load(s, 23);
    // Loading turns the bit in the second flag word into one in ul_Flags.
    ASSERT_NE(g->ul_Flags & PRT_C_SpecialMotion, 0u);
    OBJ_tdst_GameObject* o = Show(g);
    PRT_tdst_Particle* p = One(o, g);
    // Radius 1, angle 1, height 0.5 around the reference point at the origin.
    p->st_Pos = {2, 0, 0};
    // In this mode the speed does not hold a velocity but the radius, the angle and the height of
    // the spiral.
    p->st_Speed = {1.0f, 1.0f, 0.5f};
    PRT_Update(o, g, Instance(o), 1.0f / 60, 0);
    // The angle loses about 0.026 in the step and becomes 0.974. The height drops by af_Motion[1]
    // / 60 = 0.1, from 0.5 to 0.4.
    const float a = 1.0f - (1.0f / 60) * 2 * PRT_C_Pi / 4.0f;
    EXPECT_NEAR(p->st_Speed.y, a, 1e-4f);
    EXPECT_NEAR(p->st_Speed.z, 0.4f, 1e-5f);
    // The radius shrinks with the angle, so the distance from the axis is also about 0.974.
    EXPECT_NEAR(p->st_Pos.x, MTH_FastCos(a) * a, 1e-4f);
    EXPECT_NEAR(p->st_Pos.z, 0.4f, 1e-5f);
    EXPECT_EQ(p->ul_Flags & PRT_C_PhaseMask, 0u);
    p->st_Speed.y = 0.3f; // below pi/8 after the step: fading
    PRT_Update(o, g, Instance(o), 1.0f / 60, 0);
    EXPECT_EQ(p->ul_Flags & PRT_C_PhaseMask, PRT_C_PhaseFade);

    // Pull towards the target object: half the way a step.
    g->uc_MotionMode = 2;
    g->af_Motion[0] = 0.0f;
    g->af_Motion[1] = 0.5f;
    OBJ_tdst_GameObject* target = Show(Load(Quiet(), 23), {0, 4, 0});
    g->pst_Target = target;
    // Clears the fade left by the spiral, so that the next motion starts on a fresh particle.
    p->ul_Flags = 0;
    p->st_Pos = {0, 0, 0};
    PRT_Update(o, g, Instance(o), 1.0f / 60, 0);
    // Half of the distance of 4 to the target.
    EXPECT_FLOAT_EQ(p->st_Pos.y, 2.0f);

    // The attractor: a particle near the motion vector is caught and drawn to it.
    g->uc_MotionMode = 3;
    g->f_MotionFactor = 1.0f;
    g->st_MotionVector = {1, 0, 0};
    g->af_Motion[4] = 0.5f;
    g->af_FadeLife[0] = 0.75f;
    p->ul_Flags = 0;
    p->st_Pos = {1, 0, 0};
    PRT_Update(o, g, Instance(o), 1.0f / 60, 0);
    // A caught particle is marked by these flag bits, and its life is set from the first fade
    // length.
    EXPECT_EQ(p->ul_Flags & 0x6u, 0x6u);
    EXPECT_FLOAT_EQ(p->f_Life, 0.75f);
    // Moved away by hand but still marked as caught, it is drawn back although it is 2 away. A
    // step takes off 5% of that distance: 1 + 2 * 0.95 = 2.9.
    p->st_Pos = {3, 0, 0};
    PRT_Update(o, g, Instance(o), 1.0f / 60, 0);
    EXPECT_FLOAT_EQ(p->st_Pos.x, 1.0f + 2.0f * 0.95f);
}
} // namespace
