// Chain, cloth, trail, particle-generator, vertex-spring and water built-ins
// on objects carrying those modifiers; through the interpreter and directly.
#include "AIfunctions_mdf.h"
#include "BuiltinModifierSupport.h"
#include "ANImain.h"
#include "ANIskeleton.h"
#include "WORlists.h"
#include "ANIstruct.h"
#include "MDFcloth.h"
#include "MDFparticles.h"
#include "MDFtrail.h"
#include "MDFverlet.h"
#include "MDFvsprings.h"
#include "MDFwater.h"

namespace
{
using namespace bt;

// Each test hangs modifiers on objects with Add, fills in the fields a built-in depends on, runs
// the built-in by number through Call or Get, and then looks at the same data block. Some steps
// use the matching AI_MDF function instead, so the script route and the C++ route are held to the
// same results. Calls that must be ignored are checked by finding the data unchanged afterwards.
// The impulse and agitation numbers rest on the 0.5 s frame time that ModifierTest::SetUp puts
// into the global clock.
class BuiltinModifier : public ModifierTest
{
protected:
    // A trail with the id and value whose segments carry the ids given.
    static MDF_tdst_Modifier* Trail(OBJ_tdst_GameObject* o, uint32_t id, uint32_t value,
                                    const std::vector<uint32_t>& segments)
    {
        MDF_tdst_Modifier* m = nullptr;
        // Add casts the data without a check, so the type number and the template type must belong
        // together.
        auto* t = Add<MDF_tdst_Trail>(o, 9, &m);
        // The built-ins match their trail id against this field, and 15738 returns the point mode
        // set below.
        t->ul_MaterialKey = id;
        t->ul_PointMode = value;
        t->ul_NumSegments = static_cast<uint32_t>(segments.size());
        // The segments come from the engine's allocator because the modifier frees them; a
        // vector's storage must not be handed over here.
        t->dst_Segments = Array<MDF_tdst_TrailSegment>(t->ul_NumSegments);
        for (uint32_t i = 0; i < t->ul_NumSegments; i++)
            t->dst_Segments[i] = {segments[i], 1.0f};
        return m;
    }
    // An animated object whose skeleton holds the bone.
    OBJ_tdst_GameObject* WithBone(OBJ_tdst_GameObject* bone)
    {
        // The animation flag gives the object the record that OBJ_pst_GetAnim returns below.
        OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_Anims);
        GRP_tdst_Group* g = GRP_Create();
        // The table holds objects as 32-bit addresses, hence the conversion.
        TAB_PairTable_Append(g->pst_AllObjects, host::Addr32(bone), 0);
        g->l_NbRefs = 1;
        OBJ_pst_GetAnim(o)->pst_Skeleton = g;
        return o;
    }
    // The cast is unchecked: pass only modifiers made by Trail.
    static MDF_tdst_Trail* TrailOf(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Trail*>(m->p_Data); }
};

TEST_F(BuiltinModifier, TrailsOfTheObjectAndItsBonesByIdOrAll)
{
    OBJ_tdst_GameObject* bone = Make(OBJ_C_IdentityFlag_Hierarchy);
    OBJ_tdst_GameObject* o = WithBone(bone);
    MDF_tdst_Modifier* seven = Trail(o, 7, 11, {0, 1});
    MDF_tdst_Modifier* three = Trail(o, 3, 22, {1, 2});
    MDF_tdst_Modifier* boneThree = Trail(bone, 3, 33, {1});
    const std::vector<MDF_tdst_Modifier*> all = {seven, three, boneThree};

    // Id -1 takes in both of the object's trails and the one on the bone; a zero second argument
    // disables.
    Call(o, 15700, {Int(-1), Int(0)});
    for (MDF_tdst_Modifier* m : all)
        EXPECT_TRUE(m->ul_Flags & MDF_C_Flag_Disabled);
    // Only the trail with id 7 comes back on, so the two with id 3 must stay disabled.
    AI_MDFEnableTrails(o, 7, 1);
    EXPECT_FALSE(seven->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_TRUE(three->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_TRUE(boneThree->ul_Flags & MDF_C_Flag_Disabled);
    // Id 3 exists on the object and on the bone, and the call has to get through to the bone's
    // trail as well.
    Call(o, 15700, {Int(3), Int(1)});
    EXPECT_FALSE(boneThree->ul_Flags & MDF_C_Flag_Disabled);

    // Two trails have id 3; the object's own (22) is found before the bone's (33).
    EXPECT_EQ(Get(o, 15738, {Int(3)}).Int(), 22);
    // With -1 the first trail in the object's list answers, which is the one with value 11.
    EXPECT_EQ(Get(o, 15738, {Int(-1)}).Int(), 11);
    // No trail with the id, or no trail at all as on the next line, gives -1.
    EXPECT_EQ(Get(o, 15738, {Int(5)}).Int(), -1);
    EXPECT_EQ(Get(Make(), 15738, {Int(-1)}).Int(), -1);

    // The arguments are trail id, segment id and width. Segment 1 is at index 0 in trail three and
    // in the bone's trail, so those become 2.5. Trail seven also has a segment 1, but its own id
    // does not match, so it keeps 1.0.
    Call(o, 15701, {Int(3), Int(1), Float(2.5f)});
    EXPECT_FLOAT_EQ(TrailOf(three)->dst_Segments[0].f_Width, 2.5f);
    EXPECT_FLOAT_EQ(TrailOf(three)->dst_Segments[1].f_Width, 1.0f);
    EXPECT_FLOAT_EQ(TrailOf(boneThree)->dst_Segments[0].f_Width, 2.5f);
    EXPECT_FLOAT_EQ(TrailOf(seven)->dst_Segments[1].f_Width, 1.0f);
    // With -1 for both ids the width goes to all five segments of the three trails.
    Call(o, 15701, {Int(-1), Int(-1), Float(4.0f)});
    for (MDF_tdst_Modifier* m : all)
        for (uint32_t i = 0; i < TrailOf(m)->ul_NumSegments; i++)
            EXPECT_FLOAT_EQ(TrailOf(m)->dst_Segments[i].f_Width, 4.0f);
}

TEST_F(BuiltinModifier, ChainsOfTheElementsFather)
{
    OBJ_tdst_GameObject* father = Make();
    MDF_tdst_Modifier* m = nullptr;
    // The chain sits on the father, while the built-ins are given one of its elements and have to
    // find the chain from there.
    auto* c = Add<MDF_tdst_VerletChain>(father, 10, &m);
    OBJ_tdst_GameObject* a = MakeChild(father, {0, 0, -1});
    OBJ_tdst_GameObject* b = MakeChild(father, {0, 0, -2});
    // A child of the same father that is not listed in the chain; it must never affect the
    // elements.
    OBJ_tdst_GameObject* stranger = MakeChild(father, {1, 0, 0});
    c->ul_NumObjects = 2;
    c->apst_Objects[0] = a;
    c->apst_Objects[1] = b;
    // Matrices, weights and impulses share the index of apst_Objects: a is 0 and b is 1.
    c->apst_Matrices[0] = OBJ_pst_GetGlobalMatrix(a);
    c->apst_Matrices[1] = OBJ_pst_GetGlobalMatrix(b);

    Call(nullptr, 15705, Join({Obj(stranger), {Float(1.0f)}}));
    Call(nullptr, 15705, Join({Obj(Make()), {Float(1.0f)}})); // no hierarchy record
    for (int i = 0; i < 2; i++)
        EXPECT_VEC_NEAR(c->ast_Weight[i], 0, 0, 0, 0);
    Call(nullptr, 15705, Join({Obj(a), {Float(0.5f)}}));
    // A weight is stored as a vector down the z axis, so 0.5 becomes (0, 0, -0.5).
    EXPECT_VEC_NEAR(c->ast_Weight[0], 0, 0, -0.5f, 1e-6f);
    // Impulses are speeds gained over the frame time (0.5 s).
    Call(nullptr, 15704, Join({Obj(b), Vec(1, 0, 0)}));
    // A speed of 1 over 0.5 s gives an impulse of 1 / 0.5 = 2.
    EXPECT_VEC_NEAR(c->ast_Impulse[1], 2, 0, 0, 1e-6f);
    // This call sets both at once. Its impulse adds to the one already there: (2, 0, 0) plus (0,
    // 1, 0) / 0.5 gives (2, 2, 0).
    Call(nullptr, 15703, Join({Obj(b), Vec(0, 1, 0), {Float(0.25f)}}));
    EXPECT_VEC_NEAR(c->ast_Impulse[1], 2, 2, 0, 1e-6f);
    EXPECT_VEC_NEAR(c->ast_Weight[1], 0, 0, -0.25f, 1e-6f);
    Call(nullptr, 15706, Obj(stranger));
    EXPECT_VEC_NEAR(c->ast_Weight[1], 0, 0, -0.25f, 1e-6f);
    // Naming one element clears the weights of the whole chain, so b loses its -0.25 too.
    Call(nullptr, 15706, Obj(a));
    EXPECT_VEC_NEAR(c->ast_Weight[0], 0, 0, 0, 0);
    EXPECT_VEC_NEAR(c->ast_Weight[1], 0, 0, 0, 0);

    // The element's own chains and its father's.
    MDF_tdst_Modifier* ownMod = nullptr;
    Add<MDF_tdst_VerletChain>(a, 10, &ownMod);
    // An extra bit that has to survive when the built-in changes the Disabled bit.
    m->ul_Flags |= 0x10;
    Call(a, 15702, {Int(99), Int(static_cast<int32_t>(MDF_C_Flag_Disabled))});
    EXPECT_EQ(m->ul_Flags & (MDF_C_Flag_Disabled | 0x10), MDF_C_Flag_Disabled | 0x10);
    EXPECT_TRUE(ownMod->ul_Flags & MDF_C_Flag_Disabled);
    // A zero second argument takes the Disabled bit away again.
    Call(a, 15702, {Int(0), Int(0)});
    EXPECT_FALSE(m->ul_Flags & MDF_C_Flag_Disabled);
}

TEST_F(BuiltinModifier, ClothsNeedTheExtendedRecord)
{
    OBJ_tdst_GameObject* o = Make();
    OBJ_tdst_GameObject* toucher = Make();
    auto* c = Add<MDF_tdst_Cloth>(o, 18);
    c->pst_LastContact = toucher;
    // The script value is the object's 32-bit address, so it is compared as an unsigned word.
    EXPECT_EQ(static_cast<uint32_t>(Get(o, 15707).Int()), host::Addr32(toucher));
    EXPECT_EQ(AI_MDFClothGetTouchingObject(o), toucher);
    Call(o, 15763, Join({Vec(-1, -2, -3), Vec(4, 5, 6)}));
    EXPECT_VEC_NEAR(c->st_WindMin, -1, -2, -3, 0);
    EXPECT_VEC_NEAR(c->st_WindMax, 4, 5, 6, 0);

    // Two free points that moved 1 and 3 in a frame of 0.5 s.
    MATH_tdst_Vector pos[2] = {{1, 0, 0}, {0, 3, 0}};
    // The count and the array go together, since the agitation is summed over the points.
    c->ul_NumPoints = 2;
    c->dst_Points = Array<MDF_tdst_ClothPoint>(2);
    for (int i = 0; i < 2; i++)
        c->dst_Points[i].pst_Pos = &pos[i];
    // The speeds are 1 / 0.5 = 2 and 3 / 0.5 = 6, and the result is their sum, not their mean.
    EXPECT_FLOAT_EQ(Get(o, 15739).Float(), 8.0f);
    EXPECT_FLOAT_EQ(AI_MDFClothGetAgitation(o), 8.0f);

    // Without the extended-record bit the cloth is out of reach.
    o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ExtendedObject;
    // Reads now give zero, and the wind call below leaves the earlier values standing.
    EXPECT_EQ(Get(o, 15739).Float(), 0.0f);
    EXPECT_EQ(Get(o, 15707).Int(), 0);
    Call(o, 15763, Join({Vec(0, 0, 0), Vec(0, 0, 0)}));
    EXPECT_VEC_NEAR(c->st_WindMax, 4, 5, 6, 0);
    // The bit goes back on before teardown, because the object still carries its cloth.
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_ExtendedObject;
    // The positions point into a local array, which the cloth must not try to free.
    c->dst_Points[0].pst_Pos = nullptr; // let the cloth free its own arrays
    c->dst_Points[1].pst_Pos = nullptr;
}

TEST_F(BuiltinModifier, ParticleGeneratorsById)
{
    OBJ_tdst_GameObject* o = Make();
    // This generator comes first in the list, so a built-in that took the first one instead of
    // matching the id would be caught.
    auto* other = Add<MDF_tdst_ParticleGenerator>(o, 23);
    auto* p = Add<MDF_tdst_ParticleGenerator>(o, 23);
    other->ul_Id = 4;
    p->ul_Id = 5;
    const MDF_tdst_ParticleGenerator before = *p;

    // Four calls that must do nothing: an unknown id, then a float parameter, a word parameter and
    // a flag number, each one past the last accepted (12, 5 and 11).
    Call(o, 15736, {Int(9), Int(0), Float(3.0f)});
    Call(o, 15736, {Int(5), Int(13), Float(3.0f)});
    Call(o, 15737, {Int(5), Int(6), Int(3)});
    Call(o, 15735, {Int(5), Int(12), Int(1)});
    // Comparing the raw bytes shows a stray write to any field, not just to the expected ones.
    EXPECT_EQ(std::memcmp(&before, p, sizeof before), 0);

    Call(o, 15736, {Int(5), Int(0), Float(3.0f)});
    AI_MDFParticleGeneratorSetParam(o, 5, 12, 7.0f);
    EXPECT_FLOAT_EQ(p->f_Length, 3.0f);
    EXPECT_FLOAT_EQ(p->f_AlphaNoiseFreq, 7.0f);
    EXPECT_FLOAT_EQ(other->f_Length, before.f_Length);
    const struct
    {
        int32_t parameter;
        const uint32_t* field;
    } words[] = {{0, &p->ul_BaseColour},
                 {2, &p->ul_GroundColour},
                 {3, &p->ul_Mode},
                 {4, reinterpret_cast<const uint32_t*>(&p->l_CountU)},
                 {5, reinterpret_cast<const uint32_t*>(&p->l_CountV)}};
    for (const auto& w : words)
    {
        // Each parameter gets its own value, such as 43 for parameter 3, so a write to the wrong
        // field shows.
        Call(o, 15737, {Int(5), Int(w.parameter), Int(40 + w.parameter)});
        EXPECT_EQ(*w.field, 40u + static_cast<uint32_t>(w.parameter)) << w.parameter;
    }
    // Parameter 1 is left out of the table and tested here; -1 is stored with all its bits set.
    AI_MDFParticleGeneratorSetParamB(o, 5, 1, -1);
    EXPECT_EQ(p->ul_TipColour, 0xFFFFFFFFu);

    p->ul_Flags = 0;
    Call(o, 15735, {Int(5), Int(0), Int(1)});
    Call(o, 15735, {Int(5), Int(11), Int(3)});
    // Flag 0 is 0x1 and flag 11 is 0x800. The value 3 switches on because its lowest bit is set.
    EXPECT_EQ(p->ul_Flags, 0x801u);
    Call(o, 15735, {Int(5), Int(0), Int(2)}); // bit 0 of the value: off
    EXPECT_EQ(p->ul_Flags, 0x800u);
}

TEST_F(BuiltinModifier, VertexSpringsListFiveObjectsOnce)
{
    OBJ_tdst_GameObject* o = Make();
    auto* s = Add<MDF_tdst_VertexSprings>(o, 29);
    std::vector<OBJ_tdst_GameObject*> pushers;
    for (int i = 0; i < 6; i++)
        pushers.push_back(Make());
    Call(o, 15740, Obj(pushers[0]));
    // Naming the same object again must not take a second place.
    Call(o, 15740, Obj(pushers[0]));
    EXPECT_EQ(s->ul_NumContacts, 1u);
    for (int i = 1; i < 6; i++)
        Call(o, 15740, Obj(pushers[i]));
    // An assertion, since the loop below reads five entries. The sixth object found the list full,
    // and the first five keep their order.
    ASSERT_EQ(s->ul_NumContacts, 5u);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(s->apst_Contacts[i], pushers[i]);
}

TEST_F(BuiltinModifier, WaterValuesAndWaves)
{
    OBJ_tdst_GameObject* o = Make();
    auto* w = Add<MDF_tdst_Water>(o, 11);
    const struct
    {
        uint32_t id;
        const float* field;
    } values[] = {{15721, &w->f_Level},
                  {15726, &w->f_GlobalSize},
                  {15727, &w->f_GlobalRatio},
                  {15728, &w->f_Jitter},
                  {15729, &w->f_ViewOffset},
                  {15723, &w->ast_Layers[2].f_Ratio},
                  {15724, &w->ast_Layers[2].f_SizeVariation},
                  {15725, &w->ast_Layers[2].f_Size}};
    float v = 1.25f;
    for (const auto& c : values)
    {
        // These three built-ins take a wave index before the value; the others take the value
        // alone.
        const bool wave = c.id >= 15723 && c.id <= 15725;
        Call(o, c.id, wave ? Nodes{Int(2), Float(v)} : Nodes{Float(v)});
        EXPECT_FLOAT_EQ(*c.field, v) << c.id;
        // A new value for each field, 1.25, 2.25 and so on, tells a misplaced write from the right
        // one.
        v += 1.0f;
    }
    // Index 3 is the last layer; 4 and -1 below are refused and leave the water unchanged.
    Call(o, 15722, {Int(3), Int(0x1234)});
    EXPECT_EQ(w->ast_Layers[3].ul_Material, 0x1234u);
    const MDF_tdst_Water before = *w;
    Call(o, 15722, {Int(4), Int(9)});
    Call(o, 15725, {Int(-1), Float(9.0f)});
    EXPECT_EQ(std::memcmp(&before, w, sizeof before), 0);
    Call(Make(), 15721, {Float(2.0f)}); // no water: nothing
}
} // namespace
