// The breakable prop: which blows break it, the pad pulse by the hero's
// distance, the grid cell it blocks and frees, the debris that hides it 3 s
// later, its size classes, and its broken state across a reload.
#include "AIcompiled.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "BreakableProp.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"
#include "OBJstruct.h"
#include "TrapsBench.h"

#include <cstring>

using namespace trapstest;

namespace
{
constexpr int32_t Hidden = 0x200000;

// Builds props on a simulated grid and sends them blows. Send only queues a message, so a test
// must call Step before it reads the outcome; fn_BreakObject and the directly run scripts act at
// once. The outcome is read from the broken state, the registration, the grid cell and the calls
// the bench has recorded since they were last cleared.
class BreakableProp : public TrapsTest
{
protected:
    // An intact prop at (x, 0, 0) on a grid cell, with the owner key given.
    OBJ_tdst_GameObject* Prop(uint32_t key, float x, int32_t owner = -1, int32_t size = 0)
    {
        OBJ_tdst_GameObject* p = m_Bench->Object(key, BreakableProp_Vars);
        Place(p, x, 0.5f, 0.0f);
        g_Grid.Exists = true;
        // The cell has to exist before the init runs, and it starts at 0 so that a later 32 can
        // only come from the prop blocking it.
        g_Grid.Cells[Grid::Cell({x, 0.5f, 0.0f})] = 0;
        // Owner and size class are written before the init because the init reads them; an owner
        // of -1 means no key, and the init then logs a report.
        Var<int32_t>(p, "mk_owner") = owner;
        Var<int32_t>(p, "mi_SizeClass") = size;
        Run(p, Objects_C_Key_IO_BreakableProp_Init);
        // A frame to join the script pass in step with the others.
        Step();
        return p;
    }
    // Returns a reference into the prop's own variables, so a test can both read a value and
    // overwrite it. T must match the type the variable is declared with, as nothing here checks
    // it.
    template <class T> static T& Var(OBJ_tdst_GameObject* p, const char* name)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(p), SCR_Var(BreakableProp_Vars, name));
    }
    static bool Broken(OBJ_tdst_GameObject* p)
    {
        // Starts at -1, so a call that leaves b unwritten reads as not broken.
        int32_t b = -1;
        fn_bIsBroken(p, &b);
        return b == 1;
    }
    // Queues without stepping, which lets a test put several blows into the same frame.
    void Send(OBJ_tdst_GameObject* p, int32_t type, int32_t id)
    {
        MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
        AI_MSGSendFull(p, type, m_Hero, nullptr, &zero, &zero, 0, 0, id, 0);
    }
    std::vector<fix::BuiltinCall> Pulses() const { return m_Bench->CallsOf("fn_AddVibrationRequest"); }
};
} // namespace

// For a type 1 blow the low four bits of the id are the kind and the next four the strength: 0x14
// is kind 4, strength 1, while 0x24 is strength 2 and 0x200014 still has 0x14 in its low byte.
// Message 110 breaks the prop without looking at the id, and gives no pulse even at 1 m.
TEST_F(BreakableProp, BlowsThatBreakItAndThePulseWithinThreeMetres)
{
    struct Case
    {
        const char* Name;
        int32_t Type, Id;
        float HeroDistance;
        bool Breaks, Pulses;
    } cases[] = {
        {"kind 4, strength 1, hero at 2.9 m", 1, 0x14, 2.9f, true, true},
        {"kind 4, strength 1, hero at 3.1 m", 1, 0x14, 3.1f, true, false},
        {"higher bits ignored", 1, 0x200014, 1.0f, true, true},
        {"kind 4, strength 2", 1, 0x24, 1.0f, false, false},
        {"kind 5, strength 1", 1, 0x15, 1.0f, false, false},
        {"message 110 with the hero beside it", 110, 0, 1.0f, true, false},
        {"another type with a breaking id", 2, 0x14, 1.0f, false, false},
    };
    uint32_t key = 0x0d000100;
    for (const Case& c : cases)
    {
        // Cleared before the prop is built, so the grid call made by its init is part of this
        // case's count.
        m_Bench->Calls.clear();
        // Props stand 10 apart (0, 10, 20 and so on), so each has its own cell and the hero is
        // near only the current one. This must be worked out before key++ below.
        const float x = 10.0f * static_cast<float>(key - 0x0d000100);
        OBJ_tdst_GameObject* p = Prop(key++, x);
        ASSERT_EQ(g_Grid.At(x, 0.5f), 32) << c.Name;
        ASSERT_TRUE(Registered(p)) << c.Name;
        Place(m_Hero, x + c.HeroDistance, 0.5f, 0.0f);
        Send(p, c.Type, c.Id);
        Step();
        EXPECT_EQ(Broken(p), c.Breaks) << c.Name;
        EXPECT_EQ(Registered(p), !c.Breaks) << c.Name;
        EXPECT_EQ(g_Grid.At(x, 0.5f), c.Breaks ? 0 : 32) << c.Name;
        const auto sounds = m_Bench->SoundsStarted();
        EXPECT_EQ(sounds.size(), c.Breaks ? 1u : 0u) << c.Name;
        if (c.Breaks && !sounds.empty())
        {
            EXPECT_EQ(sounds[0].Event, IO_C_PropSoundSmall) << c.Name;
            EXPECT_EQ(sounds[0].Group, 2) << c.Name;
            // One call from the init that blocked the cell and one from the break that freed it.
            EXPECT_EQ(m_Bench->CallsOf("AI_GRIDSetOverwriteBlocked").size(), 2u) << c.Name;
        }
        const auto pulses = Pulses();
        // An ASSERT because pulses[0] is read next; failing here ends the test and skips the
        // remaining cases.
        ASSERT_EQ(pulses.size(), c.Pulses ? 1u : 0u) << c.Name;
        if (c.Pulses)
        {
            EXPECT_EQ(pulses[0].Object, m_Pulse);
            // 0.15f widened to double is not the double 0.15, so the f is needed for an exact
            // match with the recorded float.
            EXPECT_EQ(pulses[0].Args, (std::vector<double>{1.0, 0.15f, 150.0, 150.0})) << c.Name;
        }
    }
}

TEST_F(BreakableProp, ABrokenPropIgnoresBlowsAndIsHiddenThreeSecondsAfterTheBreak)
{
    OBJ_tdst_GameObject* p = Prop(0x0d000200, 1.0f);
    Send(p, 110, 0);
    Step();
    const float brokeAt = Var<float>(p, "mf_BrokenTime");
    EXPECT_NEAR(brokeAt, Clock(), 1e-3f);
    Send(p, 110, 0);
    // Two different breaking blows in one frame, both sent to a prop that is already broken.
    Send(p, 1, 0x14);
    Step();
    // The calls were not cleared since the prop was built, so the 1 is the first break's own
    // sound.
    EXPECT_EQ(m_Bench->SoundsStarted().size(), 1u) << "a second break is dropped";
    // Steps of 0.1 s leave this loop between 2.9 and 3.0 s after the break, just before the prop
    // hides; the next loop ends between 3.05 and 3.15 s.
    while (Clock() - brokeAt < 2.9f)
        Step(0.1f);
    EXPECT_FALSE(AI_OBJGetStatusFlags(p) & Hidden);
    while (Clock() - brokeAt < 3.05f)
        Step(0.1f);
    EXPECT_TRUE(AI_OBJGetStatusFlags(p) & Hidden);
    // Track 2 runs the debris script after a break; it has to be empty again once the prop is
    // hidden.
    EXPECT_EQ(fix::ScriptBench::Instance(p)->apst_Tracks[2].Get(), nullptr);
}

// Parameter B and the sound are chosen separately: classes 7 and 11 share 1000 but differ in
// sound. Classes 12 and -1 lie outside 0-11, so they keep the 77 written beforehand, take the
// small sound and log one report.
TEST_F(BreakableProp, SizeClassesChooseParameterBAndTheBreakSound)
{
    struct Case
    {
        int32_t Size;
        float ParamB;
        uint32_t Sound;
    } cases[] = {
        {0, 10.0f, IO_C_PropSoundSmall},  {3, 1000.0f, IO_C_PropSoundSmall}, {5, 50.0f, IO_C_PropSoundLarge},
        {7, 1000.0f, IO_C_PropSoundLarge}, {9, 50.0f, IO_C_PropSoundSmall},   {11, 1000.0f, IO_C_PropSoundSmall},
        {12, 77.0f, IO_C_PropSoundSmall},  {-1, 77.0f, IO_C_PropSoundSmall},
    };
    uint32_t key = 0x0d000300;
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* p = m_Bench->Object(key++, BreakableProp_Vars);
        Var<int32_t>(p, "mi_SizeClass") = c.Size;
        // A marker no class produces; if it survives the init, the class was not recognised. The
        // report check below uses it the same way.
        Var<float>(p, "mf_ClassParamB") = 77.0f;
        m_Bench->Log.clear();
        Run(p, Objects_C_Key_IO_BreakableProp_Init);
        EXPECT_EQ(Var<float>(p, "mf_ClassParamB"), c.ParamB) << c.Size;
        EXPECT_EQ(Var<uint32_t>(p, "mk_BreakSound"), c.Sound) << c.Size;
        // A and C do not depend on the class and are set even for an unknown one.
        EXPECT_EQ(Var<float>(p, "mf_ClassParamA"), 4.0f);
        EXPECT_EQ(Var<float>(p, "mf_ClassParamC"), 20.0f);
        EXPECT_EQ(Reports("IO_BreakableProp : size class " + std::to_string(c.Size) + " is not one of 0-11"),
                  c.ParamB == 77.0f ? 1 : 0);
    }
}

TEST_F(BreakableProp, ABrokenPropReloadsHiddenUnregisteredAndSilent)
{
    OBJ_tdst_GameObject* p = Prop(0x0d000400, 1.0f, 0x5100);
    OBJ_tdst_GameObject* intact = Prop(0x0d000401, 5.0f, 0x5101);
    Send(p, 110, 0);
    // The break must be handled before message 7 is sent, or the prop would be stored as intact.
    Step();
    // Type 7 with id 1 makes a prop store its state under its owner key.
    Send(p, 7, 1);
    Send(intact, 7, 1);
    Step();

    // The same props loaded again: only the broken one starts hidden.
    m_Bench->Calls.clear();
    g_Grid.Cells.clear();
    // The object key is new and only the owner key 0x5100 is the same, so the state must have come
    // through the owner key.
    OBJ_tdst_GameObject* again = Prop(0x0d000402, 1.0f, 0x5100);
    OBJ_tdst_GameObject* whole = Prop(0x0d000403, 5.0f, 0x5101);
    EXPECT_TRUE(Broken(again));
    EXPECT_TRUE(AI_OBJGetStatusFlags(again) & Hidden);
    EXPECT_FALSE(Registered(again));
    EXPECT_EQ(g_Grid.At(1.0f, 0.5f), 0);
    EXPECT_TRUE(m_Bench->SoundsStarted().empty());
    EXPECT_FALSE(Broken(whole));
    EXPECT_TRUE(Registered(whole));
    EXPECT_EQ(g_Grid.At(5.0f, 0.5f), 32);

    // Without a key the init says so and nothing is kept.
    m_Bench->Log.clear();
    Prop(0x0d000404, 9.0f);
    EXPECT_EQ(Reports(std::string("IO_BreakableProp : ") + IO_sz_OwnerKeyNotSet), 1);
}

TEST_F(BreakableProp, BreakObjectWakesThePropPulsesMoreSoftlyAndActsOnce)
{
    OBJ_tdst_GameObject* p = Prop(0x0d000500, 1.0f);
    Place(m_Hero, 2.0f, 0.5f, 0.0f);
    // The flag is set by hand so that its clearing below can be credited to fn_BreakObject.
    p->pst_Extended->uw_FlagsA |= 0x4000;
    // Acts within the call: no frame is stepped before the checks. The hero is 1 m away, and
    // unlike message 110 this way of breaking does pulse.
    fn_BreakObject(p);
    EXPECT_TRUE(Broken(p));
    EXPECT_FALSE(p->pst_Extended->uw_FlagsA & 0x4000);
    ASSERT_EQ(Pulses().size(), 1u);
    // 0.125 is exact in both float and double, so it needs no f suffix.
    EXPECT_EQ(Pulses()[0].Args, (std::vector<double>{1.0, 0.125, 140.0, 140.0}));
    EXPECT_EQ(fix::ScriptBench::Instance(p)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(Objects_C_Key_IO_BreakableProp_Debris));
    fn_BreakObject(p);
    EXPECT_EQ(Pulses().size(), 1u);
    EXPECT_EQ(m_Bench->SoundsStarted().size(), 1u);

}

TEST_F(BreakableProp, RemovalFreesTheCellOfAnIntactPropAndSyncFollowsARewind)
{
    OBJ_tdst_GameObject* p = Prop(0x0d000600, 1.0f);
    Run(p, Objects_C_Key_IO_BreakableProp_Remove);
    EXPECT_EQ(g_Grid.At(1.0f, 0.5f), 0);
    EXPECT_FALSE(Registered(p));

    // A rewind restored the intact time behind the prop's back: sync makes
    // it solid, shown and registered again.
    OBJ_tdst_GameObject* q = Prop(0x0d000601, 3.0f);
    Send(q, 110, 0);
    Step();
    // A broken time of 0 means intact. The prop is hidden by hand as well, since its 3 s have not
    // passed and sync would otherwise have nothing to show again.
    Var<float>(q, "mf_BrokenTime") = 0.0f;
    AI_OBJSetHidden(q, 1);
    Run(q, Objects_C_Key_IO_BreakableProp_Sync);
    EXPECT_FALSE(AI_OBJGetStatusFlags(q) & Hidden);
    EXPECT_EQ(g_Grid.At(3.0f, 0.5f), 32);
    EXPECT_TRUE(Registered(q));
    // And broken again behind its back: hidden with the cell freed.
    Var<float>(q, "mf_BrokenTime") = Clock();
    Run(q, Objects_C_Key_IO_BreakableProp_Sync);
    EXPECT_TRUE(AI_OBJGetStatusFlags(q) & Hidden);
    EXPECT_EQ(g_Grid.At(3.0f, 0.5f), 0);
}
