// The script bench's recorders: what a routine's built-in calls did outside
// the scripts (sounds, voice lines, effects, objects, factory records) is
// seen through the bench, with sound off as in every test.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_snd.h"
#include "AIobject.h"
#include "SCRkeys.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint32_t KeyAct = 0x0a000301;
constexpr uint32_t HeroActor = 0xcc000431;
constexpr uint32_t LevelOther = 0x330005ec;
constexpr uint32_t RecordKey = 0x330057fd;

// What the routine does this frame, on the object that runs it.
void (*g_Act)(OBJ_tdst_GameObject* self) = nullptr;

// The key rows need one fixed routine, so the work that changes from test to test is reached
// through g_Act. It gets the object whose script is running, and a null g_Act makes the frame do
// nothing.
int32_t Act()
{
    if (g_Act)
        g_Act(AI_gpst_CurrentGameObject);
    return 1000;
}

inline constexpr SCR_tdst_Key ActKeys[] = {SCR_KEY_ROW(KeyAct, Act, Track)};
constexpr SCR_tdst_Var NoVars[] = {{"mi_Unused", 0, SCR_C_Int}};

class Recorders : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {SCR_KeyList("recorders", ActKeys)};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
    }
    void TearDown() override
    {
        // g_Act outlives the fixture, so it is cleared here. Otherwise a later test that runs a
        // frame before setting it would call the last test's lambda.
        g_Act = nullptr;
        AI_b_InstallCompiledScripts(nullptr, 0);
        LoaderTest::TearDown();
    }
};
} // namespace

TEST_F(Recorders, SoundsStartedAndStoppedOnObjects)
{
    fix::ScriptBench bench;
    OBJ_tdst_GameObject* actor = bench.Object(HeroActor, NoVars, {KeyAct});
    // g_Act is a plain function pointer, so the lambda may not capture. What it needs comes in
    // through self or a constant.
    g_Act = [](OBJ_tdst_GameObject* self)
    {
        AI_SNDPlay(self, 3, 0x5e000010);
        AI_SNDPlayForced(self, 1, 0x5e000011);
        AI_SNDStopAllWithFade(0.5f, 2);
    };
    bench.Frame();
    const std::vector<fix::SoundEvent> started = bench.SoundsStarted();
    // A fatal check, because the lines below index the list. Both ways of playing count as starts,
    // in call order, and the stop is kept out of this list.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].Object, actor);
    EXPECT_EQ(started[0].Group, 3);
    EXPECT_EQ(started[0].Event, 0x5e000010u);
    EXPECT_EQ(started[1].Event, 0x5e000011u);
    const std::vector<fix::BuiltinCall> stopped = bench.SoundsStopped();
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].Name, "AI_SNDStopAllWithFade");
    // Arguments are recorded as doubles. 0.5f has an exact binary form, so comparing it with 0.5
    // needs no tolerance.
    EXPECT_EQ(stopped[0].Args, (std::vector<double>{0.5, 2.0}));
}

TEST_F(Recorders, VoiceLinesFromABankAndQueuedByEvent)
{
    fix::ScriptBench bench;
    OBJ_tdst_GameObject* actor = bench.Object(HeroActor, NoVars, {KeyAct});
    g_Act = [](OBJ_tdst_GameObject* self)
    {
        AI_SNDPlayVoice(self, 2, 7, 1, 0.25f);
        AI_SNDQueueVoice(self, 0x5e000020, 0, 1.5f);
        AI_SNDStopVoices();
    };
    bench.Frame();
    const std::vector<fix::VoiceLine> lines = bench.VoiceLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Object, actor);
    EXPECT_EQ(lines[0].Bank, 2);
    EXPECT_EQ(lines[0].Line, 7);
    EXPECT_EQ(lines[0].Mode, 1);
    EXPECT_EQ(lines[0].Delay, 0.25f);
    // A voice queued by event has no line number: the recorder gives -1 and fills Event instead.
    EXPECT_EQ(lines[1].Line, -1);
    EXPECT_EQ(lines[1].Event, 0x5e000020u);
    EXPECT_EQ(lines[1].Delay, 1.5f);
    // A stop of the voices is no sound event's stop.
    EXPECT_TRUE(bench.SoundsStopped().empty());
    ASSERT_EQ(bench.CallsOf("AI_SNDStopVoices").size(), 1u);
}

TEST_F(Recorders, EffectsObjectsAndTheFactoryStore)
{
    fix::ScriptBench bench;
    bench.Object(HeroActor, NoVars, {KeyAct});
    OBJ_tdst_GameObject* other = bench.Plain(LevelOther);
    // The lambda cannot capture a local, but it can read a static, so the second object is handed
    // over this way.
    static OBJ_tdst_GameObject* s_Other;
    s_Other = other;
    g_Act = [](OBJ_tdst_GameObject* self)
    {
        AI_GFXCreateWithId(self, 4, 12);
        AI_GFXDelete(self, 12);
        AI_FACTAttachOrCreate(self, RecordKey);
        AI_OBJDestroy(s_Other);
    };
    // Checked before the frame, so that the record found afterwards must come from the routine.
    EXPECT_FALSE(bench.FactoryHolds(RecordKey));
    bench.Frame();
    const std::vector<fix::BuiltinCall> effects = bench.Effects();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].Name, "AI_GFXCreateWithId");
    // The object is not among the recorded arguments: of (self, 4, 12) only 4 and 12 are listed.
    EXPECT_EQ(effects[0].Args, (std::vector<double>{4.0, 12.0}));
    EXPECT_EQ(effects[1].Name, "AI_GFXDelete");
    ASSERT_EQ(bench.ObjectsDestroyed().size(), 1u);
    EXPECT_EQ(bench.ObjectsDestroyed()[0].Object, other);
    // The record is made in the store, and a clear empties it.
    EXPECT_TRUE(bench.FactoryHolds(RecordKey));
    EXPECT_EQ(bench.FactoryRecords(), 1u);
    g_Act = [](OBJ_tdst_GameObject* self) { AI_FACTClear(self); };
    bench.Frame();
    EXPECT_FALSE(bench.FactoryHolds(RecordKey));
    // The name matches as a prefix and calls add up over frames: one attach from the first frame
    // and one clear from the second make 2.
    EXPECT_EQ(bench.CallsOf("AI_FACT").size(), 2u);
}
