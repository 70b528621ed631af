// Morph channel built-ins on objects given a morphing modifier, the
// two-bone chain solve and bone aiming without a skeleton.
#include "AIfunctions_morph.h"
#include "BuiltinModifierSupport.h"
#include "MDFmorph.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJhierarchy.h"

#include <cmath>
#include <vector>

namespace
{
using namespace bt;

// The morph tests build a modifier with predictable contents through Morph, change it by built-in
// number or by a direct AI_OBJMorph call, and read the channels back. The two-bone tests build
// bones with Bone, run the solve, and compare World positions: the end has to stay put while the
// middle moves to satisfy the segment lengths. Both groups also pass missing objects, bones or
// modifiers, which must leave everything as it was. The solve needs the math tables, so
// BuiltinTwoBone::SetUp fills them before any chain is built.
constexpr uint32_t MDF_Morphing = 4; // the morphing modifier's type

class BuiltinMorph : public ModifierTest
{
protected:
    // Channel j has keys[j] keys 0, 1, ..., weight j and position 10 + j.
    static MDF_tdst_Morphing* Morph(OBJ_tdst_GameObject* o, int32_t targets, const std::vector<int32_t>& keys)
    {
        auto* d = Add<MDF_tdst_Morphing>(o, MDF_Morphing);
        // Keys hold target numbers, and the setters check new ones against this count.
        d->l_NbTargets = targets;
        d->l_NbChannels = static_cast<int32_t>(keys.size());
        d->dst_Channels = Array<MDF_tdst_MorphChannel>(static_cast<uint32_t>(keys.size()));
        for (size_t j = 0; j < keys.size(); j++)
        {
            MDF_tdst_MorphChannel& c = d->dst_Channels[j];
            c.l_NbKeys = keys[j];
            // Each channel gets its own key array from the engine's allocator, because the
            // modifier frees it.
            c.dul_Keys = Array<uint32_t>(static_cast<uint32_t>(keys[j]));
            for (int32_t k = 0; k < keys[j]; k++)
                c.dul_Keys[k] = static_cast<uint32_t>(k);
            c.f_Weight = static_cast<float>(j);
            c.f_Position = 10.0f + static_cast<float>(j);
        }
        return d;
    }
};

// Uses std::sqrt, so the measured lengths do not depend on the tables the solve itself takes its
// roots from.
float Distance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST_F(BuiltinMorph, CountsWeightsAndPositions)
{
    OBJ_tdst_GameObject* plain = Make();
    OBJ_tdst_GameObject* o = Make();
    // Four targets and two channels differ on purpose, so that mixing up the two counts fails.
    MDF_tdst_Morphing* d = Morph(o, 4, {2, 3});

    EXPECT_EQ(Get(o, 8250).Int(), 4);
    EXPECT_EQ(Get(o, 8251).Int(), 2);
    // An object without a morphing modifier counts zero of both.
    EXPECT_EQ(Get(plain, 8250).Int(), 0);
    EXPECT_EQ(Get(plain, 8251).Int(), 0);
    EXPECT_EQ(AI_OBJMorphGetChannelCount(o), 2);

    Call(o, 8253, {Int(1), Float(0.75f)});
    Call(o, 8255, {Int(1), Float(2.5f)});
    EXPECT_FLOAT_EQ(d->dst_Channels[1].f_Weight, 0.75f);
    EXPECT_FLOAT_EQ(Get(o, 8252, {Int(1)}).Float(), 0.75f);
    EXPECT_FLOAT_EQ(Get(o, 8254, {Int(1)}).Float(), 2.5f);
    // Channel 0 still has its starting position of 10 after the writes to channel 1.
    EXPECT_FLOAT_EQ(AI_OBJMorphGetChannelPosition(o, 0), 10.0f);

    // Out of range or without a modifier: reads 0, writes nothing.
    for (int32_t channel : {-1, 2})
    {
        Call(o, 8253, {Int(channel), Float(9.0f)});
        AI_OBJMorphSetChannelPosition(o, channel, 9.0f);
        EXPECT_EQ(Get(o, 8252, {Int(channel)}).Float(), 0.0f) << channel;
        EXPECT_EQ(Get(o, 8254, {Int(channel)}).Float(), 0.0f) << channel;
    }
    // The object has no modifier, so there is nowhere to store the weight and the read below gives
    // 0.
    AI_OBJMorphSetChannelWeight(plain, 0, 1.0f);
    EXPECT_EQ(Get(plain, 8252, {Int(0)}).Float(), 0.0f);
    // Neither the calls with channels -1 and 2 nor the one on the plain object reached a real
    // channel.
    EXPECT_FLOAT_EQ(d->dst_Channels[0].f_Weight, 0.0f);
    EXPECT_FLOAT_EQ(d->dst_Channels[1].f_Position, 2.5f);
}

TEST_F(BuiltinMorph, ChannelKeys)
{
    OBJ_tdst_GameObject* o = Make();
    // One channel with the keys 0, 1, 2 and four targets, so the valid targets are 0 to 3.
    MDF_tdst_Morphing* d = Morph(o, 4, {3});
    struct Case
    {
        // A key index outside the channel reads as the number of keys: with three keys, both -1
        // and 3 give 3. A channel that does not exist reads as 0.
        int32_t channel, key, expected;
    } reads[] = {{0, 2, 2}, {0, -1, 3}, {0, 3, 3}, {1, 0, 0}, {-1, 0, 0}};
    for (const Case& c : reads)
        EXPECT_EQ(Get(o, 8256, {Int(c.channel), Int(c.key)}).Int(), c.expected) << c.channel << "," << c.key;

    Call(o, 8257, {Int(0), Int(0), Int(-1)});
    EXPECT_EQ(AI_OBJMorphGetChannelKey(o, 0, 0), -1) << "a negative target is stored";
    // Target 4 equals the target count and is one too many, so key 1 keeps its 1.
    Call(o, 8257, {Int(0), Int(1), Int(4)});
    EXPECT_EQ(d->dst_Channels[0].dul_Keys[1], 1u) << "a target past the count is refused";
    // Key 3 is past the last key and is ignored; the next call stores target 3, the highest
    // allowed.
    AI_OBJMorphSetChannelKey(o, 0, 3, 0);
    AI_OBJMorphSetChannelKey(o, 0, 2, 3);
    EXPECT_EQ(d->dst_Channels[0].dul_Keys[2], 3u);

    // Bone id -1 is the object; a bone the object lacks: nothing.
    Call(o, 8263, {Int(-1), Int(0), Int(1), Int(2)});
    EXPECT_EQ(d->dst_Channels[0].dul_Keys[1], 2u);
    // Bone 5 does not exist, so neither the set nor the clear may fall back to the object itself.
    AI_OBJMorphSetBoneChannelKey(o, 5, 0, 1, 0);
    AI_OBJMorphClearChannelKeys(o, 5, 0);
    EXPECT_EQ(d->dst_Channels[0].dul_Keys[1], 2u);
    // Clearing leaves the keys in place and sets each to -1, the empty target.
    Call(o, 8264, {Int(-1), Int(0)});
    for (int32_t k = 0; k < 3; k++)
        EXPECT_EQ(AI_OBJMorphGetChannelKey(o, 0, k), -1) << k;
}

TEST_F(BuiltinMorph, CopyChannelsLeavesTheRestAndEmptiesUnknownTargets)
{
    OBJ_tdst_GameObject* source = Make();
    OBJ_tdst_GameObject* o = Make();
    MDF_tdst_Morphing* s = Morph(source, 8, {4, 1, 2});
    // The destination has more channels (5 against 3) and fewer targets (3 against 8) than the
    // source, so both limits come into play.
    MDF_tdst_Morphing* d = Morph(o, 3, {2, 2, 2, 2, 2});
    // Weights from 50 up cannot be taken for the source's 0, 1 and 2.
    for (int32_t j = 0; j < 5; j++)
        d->dst_Channels[j].f_Weight = 50.0f + static_cast<float>(j);
    // Target 6 is valid in the source but not in the destination; the 2 set below is valid in
    // both.
    s->dst_Channels[0].dul_Keys[1] = 6;
    s->dst_Channels[2].dul_Keys[0] = 2;

    // Channels 0 to 2 are copied, while 3 and 4 have no counterpart in the source and keep their
    // values.
    Call(o, 8265, Obj(source));
    EXPECT_FLOAT_EQ(d->dst_Channels[2].f_Weight, 2.0f);
    EXPECT_FLOAT_EQ(d->dst_Channels[2].f_Position, 12.0f);
    EXPECT_FLOAT_EQ(d->dst_Channels[3].f_Weight, 53.0f);
    EXPECT_FLOAT_EQ(d->dst_Channels[4].f_Weight, 54.0f);
    EXPECT_FLOAT_EQ(d->dst_Channels[3].f_Position, 13.0f);
    EXPECT_EQ(AI_OBJMorphGetChannelKey(o, 0, 0), 0);
    EXPECT_EQ(AI_OBJMorphGetChannelKey(o, 0, 1), -1) << "target 6 is not below 3";
    // Only as many keys are copied as the source channel has, so the destination's second key
    // keeps its old 1.
    EXPECT_EQ(AI_OBJMorphGetChannelKey(o, 1, 1), 1) << "the source channel has one key";
    EXPECT_EQ(AI_OBJMorphGetChannelKey(o, 2, 0), 2);

    // Without a modifier on either side: nothing.
    AI_OBJMorphCopyChannels(o, Make());
    AI_OBJMorphCopyChannels(Make(), source);
    EXPECT_FLOAT_EQ(d->dst_Channels[3].f_Weight, 53.0f);
}

TEST_F(BuiltinMorph, AControllerDrivesAChannelByWhereItStands)
{
    OBJ_tdst_GameObject* controller = Make();
    OBJ_tdst_GameObject* face = Make();
    MDF_tdst_Morphing* d = Morph(face, 3, {2, 1});
    Place(controller, {0.5f, 2.0f, 0.0f});

    // The controller's x of 0.5 becomes the weight. For the same placement this call stores
    // position 3, while 8261 below stores 2.
    Call(controller, 8262, Join({Obj(face), {Int(-1), Int(0)}}));
    EXPECT_FLOAT_EQ(d->dst_Channels[0].f_Weight, 0.5f);
    EXPECT_FLOAT_EQ(d->dst_Channels[0].f_Position, 3.0f);

    // After the bone id and the channel come two targets for the channel's first two keys; channel
    // 1 has room for the first alone.
    Call(controller, 8261, Join({Obj(face), {Int(-1), Int(1), Int(2), Int(0)}}));
    EXPECT_FLOAT_EQ(d->dst_Channels[1].f_Weight, 0.5f);
    EXPECT_FLOAT_EQ(d->dst_Channels[1].f_Position, 2.0f);
    EXPECT_EQ(d->dst_Channels[1].dul_Keys[0], 2u) << "the second key is past the channel's one";

    // The two keys are judged separately: target 3 is refused and key 0 stays 0, yet -1 is still
    // written to key 1.
    AI_OBJMorphSetKeysDriveChannel(controller, face, -1, 0, 3, -1);
    EXPECT_EQ(d->dst_Channels[0].dul_Keys[0], 0u) << "target 3 is not below 3";
    EXPECT_EQ(AI_OBJMorphGetChannelKey(face, 0, 1), -1);

    // No morphed object, no such bone, a channel out of range: nothing.
    Place(controller, {7, 7, 7});
    // The controller now stands at 7, so a call that got through would change the weight from 0.5
    // to 7.
    Call(controller, 8262, Join({{Word(0, AI_C_TypeIdx_Object)}, {Int(-1), Int(0)}}));
    AI_OBJMorphDriveChannel(controller, face, 4, 0);
    AI_OBJMorphDriveChannel(controller, face, -1, 2);
    EXPECT_FLOAT_EQ(d->dst_Channels[0].f_Weight, 0.5f);
}

class BuiltinTwoBone : public BuiltinMorph
{
protected:
    // The tables are filled after the base fixture is up and before a test makes its bones.
    void SetUp() override
    {
        BuiltinMorph::SetUp();
        MATH_Init(); // the solve's square roots come from the tables
    }
    // A bone at a local placement that is also its initial one.
    OBJ_tdst_GameObject* Bone(OBJ_tdst_GameObject* father, const MATH_tdst_Vector& local)
    {
        OBJ_tdst_GameObject* b = father ? MakeChild(father, local, 0.0f, OBJ_C_IdentityFlag_HasInitialPos)
                                        : Make(OBJ_C_IdentityFlag_HasInitialPos);
        // Rotation and scale come from the bone's matrix, and the translation is replaced by the
        // local one, so the initial matrix is relative to the father.
        MATH_tdst_Matrix m = *OBJ_pst_GetGlobalMatrix(b);
        m.st_T = local;
        OBJ_SetInitialMatrix(b, &m);
        return b;
    }
    static MATH_tdst_Vector World(const OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Matrix m;
        // An object with no chain of fathers has no chain matrix; its global matrix is then the
        // world placement.
        if (!OBJ_ComputeChainMatrix(o, &m, 1))
            m = *OBJ_pst_GetGlobalMatrix(o);
        return m.st_T;
    }
};

TEST_F(BuiltinTwoBone, ZeroLengthsKeepTheInitialSegments)
{
    // The root needs a father of its own, since 8258 does nothing with fewer than three levels
    // above the end.
    OBJ_tdst_GameObject* top = Make();
    OBJ_tdst_GameObject* root = Bone(top, {0, 0, 0});
    OBJ_tdst_GameObject* mid = Bone(root, {0, 0, 1});
    OBJ_tdst_GameObject* end = Bone(mid, {0, 0, 1});
    // The end is pulled in and aside: the chain must bend.
    OBJ_pst_GetHierarchy(end)->st_LocalMatrix.st_T = {1.2f, 0, -0.6f};
    // The end is at (1.2, 0, 0.4), about 1.26 from the root. That is less than the two unit
    // segments together, so the chain can reach it by bending.
    const MATH_tdst_Vector target = World(end);

    // No lengths are passed, so both segments take the length 1 of their initial placement.
    Call(end, 8258, {});
    EXPECT_NEAR(Distance(World(mid), World(root)), 1.0f, 1e-3f);
    EXPECT_NEAR(Distance(World(end), World(mid)), 1.0f, 1e-3f);
    EXPECT_VEC_NEAR(World(end), target.x, target.y, target.z, 1e-4f);
    EXPECT_GT(Distance(World(mid), {0, 0, 1}), 0.1f) << "the middle moved";

    // Given lengths: the third argument is the end segment.
    OBJ_pst_GetHierarchy(end)->st_LocalMatrix.st_T = {1, 0, 2};
    // The middle goes back to its initial placement, as the first solve moved it.
    OBJ_pst_GetHierarchy(mid)->st_LocalMatrix = *OBJ_pst_GetInitialMatrix(mid);
    // Read after both local matrices are set, because the end's world position depends on the
    // middle's.
    const MATH_tdst_Vector far = World(end);
    // The fourth argument, 1.5, is the length from root to middle. The end has to stay at its
    // target although both lengths changed.
    Call(end, 8259, Join({Obj(mid), Obj(root), {Float(2.0f), Float(1.5f)}}));
    EXPECT_NEAR(Distance(World(mid), World(root)), 1.5f, 1e-3f);
    EXPECT_NEAR(Distance(World(end), World(mid)), 2.0f, 1e-3f);
    EXPECT_VEC_NEAR(World(end), far.x, far.y, far.z, 1e-4f);
}

TEST_F(BuiltinTwoBone, ToFathersNeedsThreeLevelsOfFathers)
{
    // The root has no father here, so even the end has only two levels above it.
    OBJ_tdst_GameObject* root = Bone(nullptr, {0, 0, 0});
    OBJ_tdst_GameObject* mid = Bone(root, {0, 0, 1});
    OBJ_tdst_GameObject* end = Bone(mid, {1, 0, 0});
    // A copy rather than a pointer, so it still holds the old placement after the calls.
    const MATH_tdst_Matrix before = OBJ_pst_GetHierarchy(mid)->st_LocalMatrix;
    Call(end, 8258, {});
    AI_OBJSolveTwoBoneChainToFathers(mid);
    AI_OBJSolveTwoBoneChainToFathers(nullptr);
    EXPECT_VEC_NEAR(OBJ_pst_GetHierarchy(mid)->st_LocalMatrix.st_T, before.st_T.x, before.st_T.y, before.st_T.z, 0);
    // Naming the bones outright does not help when the middle one is a null object.
    Call(end, 8259, Join({{Word(0, AI_C_TypeIdx_Object)}, Obj(root), {Float(0), Float(0)}}));
    EXPECT_VEC_NEAR(OBJ_pst_GetHierarchy(mid)->st_LocalMatrix.st_T, before.st_T.x, before.st_T.y, before.st_T.z, 0);

    // Aiming without a skeleton leaves the object where it is.
    Place(root, {1, 2, 3});
    // The cast carries a word with its top bit set through the signed integer node.
    Call(root, 8260, Join({Vec(5, 5, 5), {Float(1.0f), Int(static_cast<int32_t>(0x80000001u))}}));
    EXPECT_VEC_NEAR(OBJ_pst_GetGlobalMatrix(root)->st_T, 1, 2, 3, 0);
}
} // namespace
