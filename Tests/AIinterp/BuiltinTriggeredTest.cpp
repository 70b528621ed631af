// Triggered-effect and instancer built-ins on an object carrying several
// keyed effects and an instancer; through the interpreter and directly.
#include "AIfunctions_mdf.h"
#include "BuiltinModifierSupport.h"
#include "MDFinstancer.h"
#include "MDFtriggered.h"

namespace
{
using namespace bt;

// Effects are added to an object in the order of the Effect calls, and the built-ins choose one by
// its key. The mode decides which of the effect's parameter sets a trigger works on.
class BuiltinTriggered : public ModifierTest
{
protected:
    MDF_tdst_TriggeredEffect* Effect(OBJ_tdst_GameObject* o, uint32_t key, uint32_t mode)
    {
        auto* e = Add<MDF_tdst_TriggeredEffect>(o, 28);
        e->ul_Key = key;
        e->ul_Mode = mode;
        return e;
    }
};

TEST_F(BuiltinTriggered, ParametersAndProgressOfTheKeyedEffect)
{
    OBJ_tdst_GameObject* o = Make();
    MDF_tdst_TriggeredEffect* first = Effect(o, 10, 0);
    MDF_tdst_TriggeredEffect* second = Effect(o, 20, 0);
    MDF_tdst_EffectDissolve& d = second->st_Dissolve;
    d.f_RiseDuration = 2.0f;
    // Progress is the timer divided by the rise duration of 2 and stops at 1: 1 / 2 gives 0.5,
    // while 3 / 2 = 1.5 gives 1.
    const struct
    {
        float elapsed, progress;
    } progress[] = {{3.0f, 1.0f}, {1.0f, 0.5f}, {0.0f, 0.0f}};
    for (const auto& c : progress)
    {
        d.f_RiseTimer = c.elapsed;
        EXPECT_FLOAT_EQ(Get(o, 15761, {Int(20), Int(12)}).Float(), c.progress) << c.elapsed;
        EXPECT_FLOAT_EQ(AI_MDFTextureDissolveGetValue(o, 20, 12), c.progress) << c.elapsed;
    }

    // The whole effect is copied and compared byte by byte, so a write to any field would show.
    // Indices 5, 13 and -1 name no parameter that can be set, and reading 5 gives 0.
    const MDF_tdst_TriggeredEffect before = *second;
    Call(o, 15741, {Int(20), Int(5), Float(1.0f)});
    AI_MDFTextureDissolveSetValue(o, 20, 13, 1.0f);
    AI_MDFTextureDissolveSetValue(o, 20, -1, 1.0f);
    EXPECT_EQ(std::memcmp(&before, second, sizeof before), 0);
    EXPECT_EQ(Get(o, 15761, {Int(20), Int(5)}).Float(), 0.0f);

    Call(o, 15741, {Int(20), Int(3), Float(2.5f)});
    EXPECT_FLOAT_EQ(d.f_HoldDuration, 2.5f);
    EXPECT_FLOAT_EQ(AI_MDFTextureDissolveGetValue(o, 20, 3), 2.5f);
    // Only the effect with key 20 was changed; the one with key 10 on the same object keeps its 0.
    EXPECT_EQ(first->st_Dissolve.f_HoldDuration, 0.0f);
    AI_MDFTextureDissolveSetValue(o, 10, 11, 4.0f);
    EXPECT_FLOAT_EQ(first->st_Dissolve.f_DissolveIntensityScale, 4.0f);
    // A key no effect has: the last effect answers.
    AI_MDFTextureDissolveSetValue(o, 99, 0, 6.0f);
    EXPECT_FLOAT_EQ(d.f_RiseDuration, 6.0f);

    // Locked calls leave the effect alone.
    OBJ_tdst_GameObject* linked = Make();
    // The second argument is the lock: with 1 the layer and the target stay as they were, and the
    // same calls with 0 write them.
    Call(o, 15742, {Int(20), Int(1), Int(3)});
    Call(o, 15745, Join({{Int(20), Int(1)}, Obj(linked)}));
    EXPECT_EQ(d.ul_Layer, 0u);
    EXPECT_EQ(d.pst_Target.Get(), nullptr);
    Call(o, 15742, {Int(20), Int(0), Int(3)});
    Call(o, 15745, Join({{Int(20), Int(0)}, Obj(linked)}));
    EXPECT_EQ(d.ul_Layer, 3u);
    EXPECT_EQ(d.pst_Target.Get(), linked);
    // The first vector is the position and the next two become the X and Y axes.
    Call(o, 15762, Join({{Int(20), Int(0)}, Vec(1, 2, 3), Vec(0, 1, 0), Vec(-1, 0, 0), Vec(0, 0, 1)}));
    EXPECT_VEC_NEAR(d.st_Transform.st_T, 1, 2, 3, 0);
    EXPECT_VEC_NEAR(d.st_Transform.st_X, 0, 1, 0, 1e-6f);
    EXPECT_VEC_NEAR(d.st_Transform.st_Y, -1, 0, 0, 1e-6f);
}

TEST_F(BuiltinTriggered, FlagsAndTriggersReportWhatChanged)
{
    OBJ_tdst_GameObject* o = Make();
    MDF_tdst_TriggeredEffect* e = Effect(o, 1, 0);
    uint32_t& options = e->st_Dissolve.ul_Options;
    // Flag numbers are not bit positions: 0, 1 and 2 stand for the bits 0x02, 0x08 and 0x01.
    const struct
    {
        int32_t flag;
        uint32_t bit;
    } flags[] = {{0, 0x02}, {1, 0x08}, {2, 0x01}};
    for (const auto& f : flags)
    {
        options = 0;
        // The result is the bit that changed, so setting a flag again gives 0. Any nonzero value
        // sets it, as the 3 below shows.
        EXPECT_EQ(AI_MDFTextureDissolveSetFlag(o, 1, f.flag, 1), static_cast<int32_t>(f.bit)) << f.flag;
        EXPECT_EQ(options, f.bit);
        EXPECT_EQ(AI_MDFTextureDissolveSetFlag(o, 1, f.flag, 3), 0) << "already set";
        EXPECT_EQ(Call(o, 15743, {Int(1), Int(f.flag), Int(0)}), false) << "the evaluator pushes nothing";
        EXPECT_EQ(options, 0u);
    }
    // An unknown flag number answers 3 and leaves the options alone.
    EXPECT_EQ(AI_MDFTextureDissolveSetFlag(o, 1, 5, 1), 3);
    EXPECT_EQ(options, 0u);

    Call(o, 15744, {Int(1), Int(3)});
    EXPECT_EQ(e->st_Dissolve.ul_GlowState, 3u);
    EXPECT_EQ(AI_MDFTextureDissolveTrigger(o, 1, 3), 3);
    // A result of 0 does not mean that nothing happened: trigger 0 returns 0 and still sets
    // ul_State to 1. Triggers 3 and 4 return their own number and store it in ul_GlowState and
    // ul_DissolveState.
    EXPECT_EQ(AI_MDFTextureDissolveTrigger(o, 1, 0), 0);
    EXPECT_EQ(e->st_Dissolve.ul_State, 1u);
    EXPECT_EQ(AI_MDFTextureDissolveTrigger(o, 1, 4), 4);
    EXPECT_EQ(e->st_Dissolve.ul_DissolveState, 4u);

    OBJ_tdst_GameObject* burst = Make();
    MDF_tdst_TriggeredEffect* b = Effect(burst, 2, 1);
    // In mode 1 trigger 3 starts the burst and returns 0, where mode 0 returned 3. Mode 3 answers
    // 2, and an object without an effect answers 0.
    EXPECT_EQ(AI_MDFTextureDissolveTrigger(burst, 2, 3), 0);
    EXPECT_EQ(b->st_Burst.ul_Start, 1u);
    OBJ_tdst_GameObject* tint = Make();
    Effect(tint, 2, 3);
    EXPECT_EQ(AI_MDFTextureDissolveTrigger(tint, 2, 0), 2);
    EXPECT_EQ(AI_MDFTextureDissolveTrigger(Make(), 2, 0), 0);
}

TEST_F(BuiltinTriggered, InstancerPlacements)
{
    OBJ_tdst_GameObject* o = Make();
    OBJ_tdst_GameObject* sub = Make();
    auto* in = Add<MDF_tdst_Instancer>(o, 31);
    in->apst_SubObjects[1] = sub;
    Call(o, 15746, {Int(3)});
    // The test stops here if the placements are missing, because later lines index dst_Placements
    // directly.
    ASSERT_EQ(in->l_NumPlacements, 3);

    Call(o, 15748, {Int(2), Int(4)});
    // A negative sub-object number is refused, so placement 2 keeps its 4.
    Call(o, 15748, {Int(2), Int(-1)});
    EXPECT_EQ(Get(o, 15758, {Int(2)}).Int(), 4);
    EXPECT_EQ(AI_MDFInstancerGetSubObject(o, 2), 4);
    // With three placements the valid indices are 0 to 2, so writing to 3 does nothing and reading
    // it gives 0.
    Call(o, 15748, {Int(3), Int(1)});
    EXPECT_EQ(AI_MDFInstancerGetSubObject(o, 3), 0);

    Call(o, 15749, {Int(1), Int(1)});
    EXPECT_EQ(Get(o, 15759, {Int(1)}).Int(), 1);
    EXPECT_EQ(Get(o, 15759, {Int(0)}).Int(), 0);
    EXPECT_EQ(Get(o, 15759, {Int(7)}).Int(), 0);

    Call(o, 15747, Join({{Int(1)}, Vec(4, 5, 6), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)}));
    EXPECT_VEC_NEAR(in->dst_Placements[1].st_Matrix.st_T, 4, 5, 6, 0);
    EXPECT_VEC_NEAR(in->dst_Placements[0].st_Matrix.st_T, 0, 0, 0, 0);

    // The index goes straight into apst_SubObjects and not through placement 1, which was never
    // given a sub-object number. Slot 5 was not filled, so it gives null, which a script sees as
    // 0.
    EXPECT_EQ(static_cast<uint32_t>(Get(o, 15760, {Int(1)}).Int()), host::Addr32(sub));
    EXPECT_EQ(AI_MDFInstancerGetObject(o, 5), nullptr);
    EXPECT_EQ(Get(o, 15760, {Int(5)}).Int(), 0);
    // No instancer: the readers give 0.
    EXPECT_EQ(Get(Make(), 15758, {Int(0)}).Int(), 0);
}
} // namespace
