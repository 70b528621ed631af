// Instances, particle sets and the pool.
#include <cmath>
#include <cstring>

#include "PrtTestSupport.h"

namespace
{
using SetsTest = PrtTest;

// Blocks hold 32 particles and a request is rounded up to whole blocks, so 33 particles take
// blocks 0 and 1 and the next request starts at particle 64. The search begins at the pool's start
// and takes the first run of free blocks that is long enough.
TEST_F(SetsTest, PoolHandsOutConsecutiveFreeBlocks)
{
    PRT_tdst_Particle* a = PRT_AllocBlocks(33); // two blocks
    ASSERT_EQ(a, &PRT_gast_Pool[0]);
    PRT_tdst_Particle* b = PRT_AllocBlocks(32);
    EXPECT_EQ(b, &PRT_gast_Pool[64]);
    // Freed with the count it was taken with, as the count tells how many blocks go back: 33 gives
    // back two.
    PRT_FreeBlocks(a, 33);
    // A run of three does not fit in the two freed blocks: a used block ends a run.
    PRT_tdst_Particle* c = PRT_AllocBlocks(96);
    // Blocks 0 and 1 are free but block 2 is still b's, so the first run of three starts at block
    // 3, which is particle 96.
    EXPECT_EQ(c, &PRT_gast_Pool[96]);
    // A single block does fit in the hole at the start, and leaves only block 1 free before b.
    EXPECT_EQ(PRT_AllocBlocks(1), &PRT_gast_Pool[0]);
    EXPECT_EQ(PRT_AllocBlocks(0), nullptr);
    // 320 blocks in all: 314 are left as one run after block 5.
    EXPECT_EQ(PRT_AllocBlocks(315 * 32), nullptr);
    // 314 blocks from block 6 reach exactly to the end, 6 + 314 = 320.
    PRT_tdst_Particle* rest = PRT_AllocBlocks(315 * 32 - 32);
    EXPECT_EQ(rest, &PRT_gast_Pool[6 * 32]);
    // Block 1 is the last free one; after it even a single particle is refused.
    EXPECT_EQ(PRT_AllocBlocks(1), &PRT_gast_Pool[32]);
    EXPECT_EQ(PRT_AllocBlocks(1), nullptr);
    PRT_ClearPool();
    // With the pool cleared, one request can take all of it. It is given back below because
    // TearDown expects empty use masks.
    EXPECT_EQ(PRT_AllocBlocks(PRT_C_PoolSize), &PRT_gast_Pool[0]);
    PRT_FreeBlocks(&PRT_gast_Pool[0], PRT_C_PoolSize);
}

TEST_F(SetsTest, InstanceStartsWithOneSetAndRebuildsOnANewStamp)
{
    fix::ParticleGenerator s;
    s.perSet = 40;
    PRT_tdst_Generator* g = Load(s, 23);
    OBJ_tdst_GameObject* o = Show(g);
    PRT_tdst_Instance* in = Instance(o);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(PRT_GetGenerator(o), g);
    EXPECT_EQ(in->l_NbSets, 1);
    EXPECT_EQ(in->l_Capacity, 1);
    EXPECT_EQ(in->ul_NbPerSet, 40u);
    // The instance remembers the stamp it was built for; a differing stamp on the generator makes
    // the next draw rebuild it.
    EXPECT_EQ(in->ul_Stamp, g->ul_Stamp);
    EXPECT_EQ(in->dst_Sets[0].ul_Id, 1u);
    EXPECT_EQ(in->dst_Sets[0].ul_Budget, 40u);
    const MATH_tdst_Vector at = {1, 2, 3};
    // The instance's own first set has id 1, so the first added one gets 2.
    EXPECT_EQ(PRT_AddParticleSet(g, o, &at, nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(in->l_NbSets, 2);
    // A touched generator gives every instance one set again.
    PRT_Touch(g, 0);
    // Changed on the generator only. The instance keeps 40 per set until the draw below rebuilds
    // it with 20.
    g->ul_NbPerSet = 20;
    PRT_Draw(o);
    EXPECT_EQ(in->l_NbSets, 1);
    EXPECT_EQ(in->ul_NbPerSet, 20u);
    // No generator: no instance.
    OBJ_tdst_GameObject* plain = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    m_objects.push_back(plain);
    EXPECT_EQ(PRT_GetGenerator(plain), nullptr);
    // The generator passed in is valid, but the object's visual shows none, so there is no
    // instance to add to.
    EXPECT_EQ(PRT_AddParticleSet(g, plain, &at, nullptr, nullptr, nullptr, nullptr), -1);
}

// An instance starts with room for one set and grows by two places when full: 1, 3, 5 and so on to
// 33. Beyond that an add fails with -1 unless finished sets may be dropped.
TEST_F(SetsTest, SetsGrowByTwoUpTo33AndIdsWrap)
{
    fix::ParticleGenerator s;
    PRT_tdst_Generator* g = Load(s, 23);
    OBJ_tdst_GameObject* o = Show(g, {5, 0, 0});
    PRT_tdst_Instance* in = Instance(o);
    // Set by hand to show that adding a set wakes an idle object again.
    o->uc_ControlFlags |= OBJ_C_ControlFlag_GeneratorIdle;
    const MATH_tdst_Vector at = {1, 2, 3};
    PRT_gul_NextSetId = 0x7FFFFFF;
    EXPECT_EQ(PRT_AddParticleSet(g, o, &at, nullptr, nullptr, nullptr, nullptr), 0x7FFFFFF);
    // After the highest id the counter goes back to 2, not 1, which stays the id of an instance's
    // first set. Asking for the next id does not use it up: the add below still gets 2.
    EXPECT_EQ(PRT_GetNextSetId(), 2u);
    EXPECT_EQ(PRT_AddParticleSet(g, o, &at, nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(o->uc_ControlFlags & OBJ_C_ControlFlag_GeneratorIdle, 0);
    // The first add grew the room from 1 to 3 and the second used the place left over.
    EXPECT_EQ(in->l_Capacity, 3);
    // Without axes the set takes the object's matrix moved to the position.
    EXPECT_FLOAT_EQ(in->dst_Sets[1].st_Matrix.st_T.x, 1.0f);
    EXPECT_FLOAT_EQ(in->dst_Sets[1].st_Matrix.st_X.x, 1.0f);
    // The axes of a quarter turn about Z: X points along the old Y, and Y along the old negative
    // X.
    const MATH_tdst_Vector x = {0, 1, 0}, y = {-1, 0, 0}, z = {0, 0, 1};
    EXPECT_EQ(PRT_AddParticleSet(g, o, &at, &x, &y, &z, nullptr), 3);
    EXPECT_FLOAT_EQ(in->dst_Sets[3].st_Matrix.st_X.y, 1.0f);
    EXPECT_FLOAT_EQ(in->dst_Sets[3].st_Local.st_Y.x, -1.0f);
    while (in->l_NbSets < 33)
        ASSERT_GT(PRT_AddParticleSet(g, o, &at, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(in->l_Capacity, 33);
    EXPECT_EQ(PRT_AddParticleSet(g, o, &at, nullptr, nullptr, nullptr, nullptr), -1);
    // Finished sets make room, with budgeted sets only, and never the first.
    for (int32_t i = 0; i < in->l_NbSets; i++)
        in->dst_Sets[i].ul_Budget = 0;
    // The budgets are all 0 now, but without PRT_C_BudgetedSets that frees no place.
    EXPECT_EQ(PRT_AddParticleSet(g, o, &at, nullptr, nullptr, nullptr, nullptr), -1);
    g->ul_Flags |= PRT_C_BudgetedSets;
    EXPECT_GT(PRT_AddParticleSet(g, o, &at, nullptr, nullptr, nullptr, nullptr), 0);
    // The 32 sets behind the first are dropped and the new one joins it, which makes 2.
    EXPECT_EQ(in->l_NbSets, 2);
    EXPECT_EQ(in->dst_Sets[0].ul_Id, 1u);
}

// The slots hold first, a, b. Removing a moves b from slot 2 to slot 1, so a slot number does not
// identify a set across a removal; its id does.
TEST_F(SetsTest, RemoveSetMovesTheLastIntoItsSlotAndReleasesItsEmitter)
{
    fix::ParticleGenerator s;
    PRT_tdst_Generator* g = Load(s, 23);
    OBJ_tdst_GameObject* o = Show(g);
    OBJ_tdst_GameObject* e = Show(g, {0, 0, 4});
    PRT_tdst_Instance* in = Instance(o);
    const MATH_tdst_Vector at = {0, 0, 0};
    const int32_t a = PRT_AddParticleSet(g, o, &at, nullptr, nullptr, nullptr, e);
    const int32_t b = PRT_AddParticleSet(g, o, &at, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(in->dst_Sets[1].pst_Emitter.Get(), nullptr);
    // Gives set a pool blocks, so that the empty use mask after the removal shows they went back.
    // No other set here has taken any.
    ASSERT_TRUE(PRT_EnsureBlocks(g, in, &in->dst_Sets[1]));
    PRT_RemoveSet(in, static_cast<uint32_t>(a));
    EXPECT_EQ(in->l_NbSets, 2);
    EXPECT_EQ(in->dst_Sets[1].ul_Id, static_cast<uint32_t>(b));
    EXPECT_EQ(PRT_gaul_UseMask[0], 0u);
    PRT_RemoveSet(in, 12345); // unknown: nothing
    EXPECT_EQ(in->l_NbSets, 2);
}

TEST_F(SetsTest, SpawnPlacesOneParticleAndVelocitiesPointAtAPoint)
{
    fix::ParticleGenerator s;
    s.perSet = 3;
    s.ranges[12] = 0.1f; // birth phase
    s.ranges[13] = 0.2f;
    PRT_tdst_Generator* g = Load(s, 23);
    OBJ_tdst_GameObject* o = Show(g);
    PRT_tdst_Instance* in = Instance(o);
    const MATH_tdst_Vector p = {2, 0, 0}, x = {0, 1, 0}, y = {-1, 0, 0}, z = {0, 0, 1};
    // With room for 3, the first two spawns pass (0 + 1 and 1 + 1 are below 3) and the third is
    // dropped, since 2 + 1 is not.
    PRT_SpawnParticle(g, o, &p, &x, &y, &z, 0x100);
    PRT_SpawnParticle(g, o, &p, nullptr, nullptr, nullptr, 0);
    // Live + 1 must stay below the set's size.
    PRT_SpawnParticle(g, o, &p, nullptr, nullptr, nullptr, 0);
    PRT_tdst_Set* set = &in->dst_Sets[0];
    ASSERT_EQ(set->uw_NbLive, 2);
    const PRT_tdst_Particle& a = set->dst_Particles[0];
    // The caller's flags are kept and joined by the starting phase, which is birth because the
    // birth range is not zero.
    EXPECT_EQ(a.ul_Flags, 0x100u | PRT_C_PhaseBirth | PRT_C_Placed);
    EXPECT_FLOAT_EQ(a.st_Pos.x, 2.0f);
    EXPECT_GE(a.f_Life, 0.1f);
    EXPECT_LE(a.f_Life, 0.2f);
    // A quarter turn about Z as a quaternion: z and w are both sqrt(1/2).
    float w;
    // The rotation's w lies as float bits in an integer field, while its z lies in the speed. The
    // signs are ignored below because a quaternion and its negative are the same rotation.
    std::memcpy(&w, &a.ul_Rotation, 4);
    EXPECT_NEAR(std::fabs(a.st_Speed.z), 0.7071f, 1e-3f);
    EXPECT_NEAR(std::fabs(w), 0.7071f, 1e-3f);

    const MATH_tdst_Vector centre = {0, 0, 0};
    PRT_SetVelocitiesTowardPoint(g, in, &centre, 3.0f, 1.0f, 0.0f);
    // d = (2,0,0), r = 2: d x (1 - 1/2) x (-3/2).
    EXPECT_FLOAT_EQ(set->dst_Particles[0].st_Speed.x, -1.5f);
    // On the centre itself r is 0, and dividing by it would give a speed that is not finite. What
    // remains is the random part, at most 0.5 to either side.
    set->dst_Particles[1].st_Pos = centre;
    PRT_SetVelocitiesTowardPoint(g, in, &centre, 3.0f, 1.0f, 0.5f);
    const MATH_tdst_Vector& n = set->dst_Particles[1].st_Speed;
    EXPECT_TRUE(std::isfinite(n.x) && std::fabs(n.x) <= 0.5f && std::fabs(n.z) <= 0.5f);
}
TEST_F(SetsTest, InstancesAreMadeOnFirstUseAndCopiesGetTheirOwn)
{
    fix::ParticleGenerator s;
    PRT_tdst_Generator* g = Load(s, 23);
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    m_objects.push_back(o);
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    v->pst_Object = GOBJ_AddRef(&g->st_Header);
    EXPECT_EQ(PRT_GetInstance(v), nullptr);
    const MATH_tdst_Vector at = {0, 0, 0};
    // The add makes the missing instance first, with its set 1, and then adds set 2.
    EXPECT_EQ(PRT_AddParticleSet(g, o, &at, nullptr, nullptr, nullptr, nullptr), 2);
    PRT_tdst_Instance* in = PRT_GetInstance(v);
    ASSERT_NE(in, nullptr);
    // Three live particles make the set take pool blocks, which the mask check after
    // VIS_FreeInstanceData needs to mean anything.
    PRT_Emit(o, g, in, 0.0f, 3, 0);
    // A copied visual starts without an instance: the source's stays the source's.
    OBJ_tdst_GameObject* c = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    m_objects.push_back(c);
    VIS_Copy(v, OBJ_pst_GetVisual(c));
    EXPECT_EQ(PRT_GetInstance(OBJ_pst_GetVisual(c)), nullptr);
    EXPECT_NE(PRT_GetInstance(v), nullptr);
    // The instance goes with the visual's instance data, blocks included.
    VIS_FreeInstanceData(v);
    EXPECT_EQ(PRT_GetInstance(v), nullptr);
    EXPECT_EQ(PRT_gaul_UseMask[0], 0u);
    // Other visuals keep their ambient state in that word: it is no instance.
    OBJ_tdst_GameObject* plain = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    m_objects.push_back(plain);
    // 3.0f leaves bits in the word that are not zero. Read as a pointer they would look like an
    // instance, so the lookup has to check that the visual shows a generator.
    OBJ_pst_GetVisual(plain)->af_AmbientStart[0] = 3.0f;
    EXPECT_EQ(PRT_GetInstance(OBJ_pst_GetVisual(plain)), nullptr);
}
} // namespace
