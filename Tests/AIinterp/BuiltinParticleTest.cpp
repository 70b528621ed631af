// Particle-generator built-ins on objects showing a generator read from a
// written resource: particle sets, emission, bursts, flags, parameters,
// emitters, private copies and radial pushes; both call forms.
#include "AIfunctions_prt.h"
#include "BuiltinObjectSupport.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "Math/MATHvars.h"
#include "PRT/PRT.h"
#include "PRT/PRTprivate.h"
#include "ParticleWriter.h"
#include "TEXlist.h"
#include "TextureWriter.h"
#include "VISstruct.h"

#include <cstring>

namespace
{
using namespace bt;

// Each object gets its own generator, loaded from bytes the writer produces, and an instance
// holding its particle sets. Most built-ins here change either the generator, which objects may
// share, or the sets, which belong to one visual.
class BuiltinParticle : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        MATH_Init();
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        TEX_InitGlobalList();
        // Set ids come from a global counter; starting it afresh keeps the ids independent of the
        // tests that ran before.
        PRT_gul_NextSetId = PRT_C_FirstSetId;
    }
    void TearDown() override
    {
        // The instance goes first, then the reference to the generator, and the pointer is cleared
        // so that the base class finds nothing to release again.
        for (OBJ_tdst_GameObject* o : m_Shown)
        {
            VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
            PRT_FreeInstance(v);
            GOBJ_Release(v->pst_Object.Get());
            v->pst_Object = nullptr;
        }
        TEX_CloseGlobalList();
        // Must run before the pool is cleared: a bit still set here means that a particle block
        // was not given back.
        for (uint32_t w : PRT_gaul_UseMask)
            EXPECT_EQ(w, 0u) << "every block given back";
        PRT_ClearPool();
        ObjectTest::TearDown();
    }

    // An object whose visual shows a new generator (its only reference).
    OBJ_tdst_GameObject* Showing(const fix::ParticleGenerator& file = {})
    {
        fix::Bytes bytes = fix::ParticleGeneratorResource(file, 23);
        GOBJ_tdst_Object header;
        uint32_t version = 0;
        // Reading the header also finds the type entry, whose load function is used below. The
        // header takes the first 8 bytes, so the cursor starts after them.
        GOBJ_ReadHeader(&header, reinterpret_cast<char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &version);
        LOA_tdst_Cursor c = LOA_Cursor_Make(bytes.data() + 8, static_cast<uint32_t>(bytes.size() - 8));
        GOBJ_tdst_Object* g = header.pst_Type->pfn_Load(&header, &c, nullptr, version);
        OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_Visu);
        OBJ_pst_GetVisual(o)->pst_Object = GOBJ_AddRef(g);
        // Needs the generator to be in the visual already, since the instance is made from the
        // visual alone.
        PRT_CreateInstance(OBJ_pst_GetVisual(o));
        // Remembered for TearDown, which frees the instance and drops the reference taken above.
        m_Shown.push_back(o);
        return o;
    }
    static PRT_tdst_Generator* Gen(OBJ_tdst_GameObject* o) { return PRT_GetGenerator(o); }
    static PRT_tdst_Instance* Sets(OBJ_tdst_GameObject* o) { return PRT_GetInstance(OBJ_pst_GetVisual(o)); }
    // Finds a set by id, or null. The pointer leads into the set array, and removing a set moves
    // another one into the gap, so it should not be used after a removal.
    static const PRT_tdst_Set* SetOf(OBJ_tdst_GameObject* o, int32_t id)
    {
        for (int32_t i = 0; i < Sets(o)->l_NbSets; i++)
            if (Sets(o)->dst_Sets[i].ul_Id == static_cast<uint32_t>(id))
                return &Sets(o)->dst_Sets[i];
        return nullptr;
    }
    // The arguments of 8400: a position and three zero axes. This hides ObjectTest::Place, which
    // is why the tests name that one with its class.
    static Nodes Place(const MATH_tdst_Vector& at) { return Join({Vec(at), Vec(0, 0, 0), Vec(0, 0, 0), Vec(0, 0, 0)}); }

    std::vector<OBJ_tdst_GameObject*> m_Shown;
};

TEST_F(BuiltinParticle, SetsFollowTheCounterUpToThirtyThree)
{
    OBJ_tdst_GameObject* o = Showing();
    // A turn other than zero, so that the object's own orientation can be told from an unrotated
    // matrix.
    ObjectTest::Place(o, {0, 0, 0}, 0.5f);
    const int32_t next = Get(o, 8404).Int();
    // Marks the generator as idle; adding a set has to wake it.
    o->uc_ControlFlags |= OBJ_C_ControlFlag_GeneratorIdle;
    const int32_t first = Get(o, 8400, Join({Place({1, 2, 3}), Obj(nullptr)})).Int();
    EXPECT_EQ(first, next);
    EXPECT_FALSE(o->uc_ControlFlags & OBJ_C_ControlFlag_GeneratorIdle);
    // Null axes: the object's own orientation at the position.
    ASSERT_TRUE(SetOf(o, first));
    const PRT_tdst_Set& s = *SetOf(o, first);
    EXPECT_VEC_NEAR(s.st_Matrix.st_T, 1, 2, 3, 0);
    EXPECT_VEC_NEAR(s.st_Matrix.st_X, OBJ_pst_GetGlobalMatrix(o)->st_X.x, OBJ_pst_GetGlobalMatrix(o)->st_X.y, 0, 1e-6);
    // Given axes build the set's matrix.
    MATH_tdst_Vector p = {0, 0, 1}, x = {0, 1, 0}, y = {-1, 0, 0}, z = {0, 0, 1};
    EXPECT_EQ(AI_OBJGeneratorAddElement(o, &p, &x, &y, &z, nullptr), next + 1);
    ASSERT_TRUE(SetOf(o, next + 1));
    EXPECT_VEC_NEAR(SetOf(o, next + 1)->st_Matrix.st_X, 0, 1, 0, 0);

    // The instance starts with a set of its own.
    for (int32_t i = Sets(o)->l_NbSets; i < PRT_C_MaxSets; i++)
        ASSERT_GT(AI_OBJGeneratorAddElement(o, &p, nullptr, nullptr, nullptr, nullptr), 0) << i;
    // The set the instance starts with counts towards the limit, so 32 added ones fill it.
    EXPECT_EQ(Sets(o)->l_NbSets, 33);
    // Two kinds of failure are kept apart: -1 when the sets are full, and 0 when the visual shows
    // no generator.
    EXPECT_EQ(Get(o, 8400, Join({Place({0, 0, 0}), Obj(nullptr)})).Int(), -1) << "the 34th";
    EXPECT_EQ(AI_OBJGeneratorAddElement(Make(OBJ_C_IdentityFlag_Visu), &p, nullptr, nullptr, nullptr, nullptr), 0);

    // Removing by id: the last set takes the place; an unknown id does nothing.
    const uint32_t last = Sets(o)->dst_Sets[32].ul_Id;
    // The position is taken as an index before the removal, because the id can no longer be found
    // afterwards.
    const ptrdiff_t at = SetOf(o, first) - Sets(o)->dst_Sets.Get();
    Call(o, 8401, {Int(first)});
    EXPECT_EQ(Sets(o)->l_NbSets, 32);
    EXPECT_EQ(Sets(o)->dst_Sets[at].ul_Id, last);
    // The id is gone now, so the second removal must leave the 32 sets as they are.
    Call(o, 8401, {Int(first)});
    Call(Make(), 8401, {Int(last)});
    EXPECT_EQ(Sets(o)->l_NbSets, 32);
}

TEST_F(BuiltinParticle, FlagsParametersAndValueWords)
{
    OBJ_tdst_GameObject* o = Showing();
    PRT_tdst_Generator* g = Gen(o);
    g->ul_Flags = 0x41;
    // Bits to set, then bits to clear, with clearing last: 0x41 with 0x6 gives 0x47, and without
    // 0x3 it is 0x44. The overlay flags resolve the same conflict the other way round.
    Call(o, 8406, {Int(0x6), Int(0x3)});
    EXPECT_EQ(g->ul_Flags, 0x44u) << "the same bit in both: cleared";
    EXPECT_EQ(Get(o, 8407).Int(), 0x44);
    AI_OBJGeneratorSetFlags2(o, 0x18, 0x8);
    EXPECT_EQ(g->ul_Flags2, 0x10u);
    AI_OBJGeneratorSetFlags(nullptr, 1, 0);
    EXPECT_EQ(Get(Make(), 8407).Int(), 0);

    // 0-30 are read back; 31-34 are written but read as 0.
    for (int32_t n : {0, 7, 30})
    {
        // The value differs for each number (1.5, 8.5 and 31.5), so a parameter written to the
        // wrong field would not read back.
        Call(o, 8408, {Int(n), Float(1.5f + n)});
        EXPECT_FLOAT_EQ(Get(o, 8409, {Int(n)}).Float(), 1.5f + n) << n;
    }
    EXPECT_FLOAT_EQ(g->f_Offset, 1.5f);
    EXPECT_FLOAT_EQ(g->af_AngularSpeed[1], 31.5f);
    AI_OBJGeneratorSetParam(o, 31, 2.0f);
    EXPECT_EQ(g->f_Rate, 2.0f);
    EXPECT_EQ(Get(o, 8409, {Int(31)}).Float(), 0.0f);
    // Parameters 32 and 33 land in integer fields by conversion: 12.7 is cut to 12, and 255.0
    // becomes the number 255, not its float bit pattern.
    AI_OBJGeneratorSetParam(o, 32, 12.7f);
    EXPECT_EQ(g->uc_FrameDuration, 12);
    AI_OBJGeneratorSetParam(o, 33, 255.0f);
    EXPECT_EQ(g->ul_MainColour, 255u);
    // A copy of the whole generator, because a number out of range could damage any field, not
    // just those near the parameters.
    const PRT_tdst_Generator before = *g;
    AI_OBJGeneratorSetParam(o, 35, 9.0f);
    AI_OBJGeneratorSetParam(o, -1, 9.0f);
    EXPECT_EQ(std::memcmp(&before, g, sizeof before), 0);
    EXPECT_EQ(Get(o, 8409, {Int(35)}).Float(), 0.0f);

    Call(o, 8459, {Int(2), Float(0.25f)});
    EXPECT_EQ(g->af_Motion[2], 0.25f);
    // This setter takes raw bits: 0x3F800000 is the bit pattern of 1.0f. Only the indexes 0 to 2
    // are accepted, so index 3 below leaves its value at 0.
    AI_OBJGeneratorSetValue(o, 0, 0x3F800000u);
    EXPECT_EQ(g->af_Motion[0], 1.0f);
    AI_OBJGeneratorSetValue(o, 3, 0x3F800000u);
    EXPECT_EQ(g->af_Motion[3], 0.0f);
}

TEST_F(BuiltinParticle, TheEmitterSetterWritesTheObjectFieldItsNumberNames)
{
    OBJ_tdst_GameObject* o = Showing();
    PRT_tdst_Generator* g = Gen(o);
    OBJ_tdst_GameObject* emitter = Make();
    OBJ_tdst_GameObject* drawn = Make();
    OBJ_tdst_GameObject* target = Make();
    ObjectTest::Place(emitter, {4, 5, 6});
    AI_OBJGeneratorSetEmitter(o, 0, emitter);
    AI_OBJGeneratorSetEmitter(o, 1, drawn);
    AI_OBJGeneratorSetEmitter(o, 2, target);
    EXPECT_EQ(g->pst_Emitter.Get(), emitter);
    EXPECT_VEC_NEAR(g->st_Reference.st_T, 4, 5, 6, 0); // the emitter's place goes with it
    EXPECT_EQ(g->pst_ParticleObject.Get(), drawn);
    EXPECT_EQ(g->pst_Target.Get(), target);
    for (int32_t field : {-1, 3})
        AI_OBJGeneratorSetEmitter(o, field, nullptr);
    EXPECT_EQ(g->pst_Emitter.Get(), emitter);
    EXPECT_EQ(g->pst_ParticleObject.Get(), drawn);
    EXPECT_EQ(g->pst_Target.Get(), target);
}

TEST_F(BuiltinParticle, EmittersClonesAndTriggers)
{
    OBJ_tdst_GameObject* o = Showing();
    PRT_tdst_Generator* shared = Gen(o);
    OBJ_tdst_GameObject* emitter = Make();
    ObjectTest::Place(emitter, {4, 5, 6});
    Call(o, 8453, Obj(emitter));
    EXPECT_EQ(shared->pst_Emitter.Get(), emitter);
    EXPECT_VEC_NEAR(shared->st_Reference.st_T, 4, 5, 6, 0);
    // The position is followed by three axes. They are the unit axes, so the matrix holds no
    // rotation and its type is plain translation.
    Call(o, 8457, Join({Vec(1, 0, 0), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)}));
    EXPECT_EQ(shared->st_Reference.ul_Type, MATH_Cul_Translation);
    AI_OBJGeneratorSetEmitterObject(o, nullptr);
    EXPECT_EQ(shared->pst_Emitter.Get(), nullptr);

    // A second object shares the generator until it clones it.
    OBJ_tdst_GameObject* other = Showing();
    // The generator made for this object is released before the shared one takes its place, as the
    // visual holds one reference at a time.
    GOBJ_Release(OBJ_pst_GetVisual(other)->pst_Object.Get());
    OBJ_pst_GetVisual(other)->pst_Object = GOBJ_AddRef(&shared->st_Header);
    EXPECT_EQ(shared->st_Header.l_RefCount, 2);
    // The clone takes over the visual's reference: the original falls from 2 to 1 and the copy
    // starts with 1, so flags set on it no longer reach the first object.
    Call(other, 8454, {});
    EXPECT_NE(Gen(other), shared);
    EXPECT_EQ(Gen(other)->st_Header.l_RefCount, 1);
    EXPECT_EQ(shared->st_Header.l_RefCount, 1);
    AI_OBJGeneratorSetFlags(other, 0x80, 0);
    EXPECT_FALSE(shared->ul_Flags & 0x80);

    // Triggers count; a burst fills the sets.
    AI_OBJGeneratorAddElement(o, &OBJ_pst_GetGlobalMatrix(o)->st_T, nullptr, nullptr, nullptr, nullptr);
    // A count of -1 raises the trigger counter but emits nothing by itself.
    Call(o, 8403, {Int(-1)});
    EXPECT_EQ(shared->ul_Triggers, 1u);
    EXPECT_EQ(PRT_CountLive(Sets(o)), 0u);
    AI_OBJGeneratorTrigger(o, 5);
    EXPECT_EQ(shared->ul_Triggers, 2u);
    ASSERT_EQ(Sets(o)->l_NbSets, 2);
    EXPECT_EQ(PRT_CountLive(Sets(o)), 10u) << "five into each set";

    // One particle emitted into the first set at the position.
    Call(o, 8402, Join({Vec(7, 8, 9), Vec(0, 0, 0), Vec(0, 0, 0), Vec(0, 0, 0), {Int(0)}}));
    ASSERT_EQ(PRT_CountLive(Sets(o)), 11u);
    // The burst filled places 0 to 4 of the first set, so the single particle is number 5.
    EXPECT_VEC_NEAR(Sets(o)->dst_Sets[0].dst_Particles[5].st_Pos, 7, 8, 9, 0);

    // Particles pushed from a point: along the line, weaker with distance.
    PRT_tdst_Particle& p = Sets(o)->dst_Sets[0].dst_Particles[5];
    Call(o, 8458, Join({Vec(7, 8, 7), {Float(4.0f), Float(1.0f), Float(0.0f)}}));
    // D = (0, 0, 2), f = 1/2: k = -(2)(1 - 1/2) = -1.
    EXPECT_VEC_NEAR(p.st_Speed, 0, 0, -2, 1e-6);
    // Moved onto the point itself, where the distance is zero. The speed of -2 from the first push
    // becomes zero, so the call replaces the speed instead of adding to it.
    p.st_Pos = {7, 8, 7};
    Call(o, 8458, Join({Vec(7, 8, 7), {Float(4.0f), Float(1.0f), Float(0.0f)}}));
    // On the point: no direction, and no infinity either.
    EXPECT_VEC_NEAR(p.st_Speed, 0, 0, 0, 0);
}
} // namespace
