// The use point: its glow and use colours, the use sequence's timing, the
// used state across a reload, the registry and the breathing scale.
#include "AIfunctions_gro.h"
#include "IOBench.h"
#include "MoversNeighbours.h"
#include "ObjectsKeys.h"
#include "UsePointVars.h"

#include <algorithm>


namespace
{
constexpr uint32_t Templates[] = {0x2e00520b, 0x2e0069af, 0x2e0069ae, 0x2e004bf6, 0x24017b06};
constexpr uint32_t OwnerKey = 0x0E018300;

class UsePoint : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        movers::Reset();
        // WithTemplates is virtual and is asked here, not in a constructor, so the override of
        // UsePointBare takes effect. The templates must exist before a test makes its point.
        if (WithTemplates())
            for (uint32_t key : Templates)
                m_Bench->Plain(key);
        m_Notify = m_Bench->Object(0x0E018301, iobench::NoVars);
        // Each copy gets a key of its own, counted up from m_NextCopy. The function holds the
        // fixture's address and must not be called once the fixture is gone.
        movers::Copier = [this](OBJ_tdst_GameObject*) { return m_Bench->Object(m_NextCopy++, iobench::NoVars); };
    }
    void TearDown() override
    {
        movers::Reset();
        IOTest::TearDown();
    }
    OBJ_tdst_GameObject* Make(uint32_t key, int32_t type)
    {
        // Type, owner and pulse values are written before Init runs. The set-up is run once
        // directly here and only the hover is put on a track; a later test puts both on tracks.
        // All points share OwnerKey, so they also share one saved state.
        OBJ_tdst_GameObject* p = m_Bench->Object(key, Use_Vars);
        Var<int32_t>(p, Use_Vars, "mi_UseType") = type;
        Var<int32_t>(p, Use_Vars, "mk_owner") = static_cast<int32_t>(OwnerKey);
        Var<Ptr32<OBJ_tdst_GameObject>>(p, Use_Vars, "mo_UseNotify") = m_Notify;
        Var<float>(p, Use_Vars, "mf_PulsePeriod") = 0.5f;
        Var<float>(p, Use_Vars, "mf_HoverDivisor") = 4.0f;
        Run(p, Objects_C_Key_IO_UsePoint_Init);
        Run(p, Objects_C_Key_IO_UsePoint_Start);
        Run(p, Objects_C_Key_IO_UsePoint_Setup);
        fix::ScriptBench::SetTrack(p, 1, Objects_C_Key_IO_UsePoint_Hover);
        return p;
    }
    int32_t Kind(OBJ_tdst_GameObject* p) const
    {
        int32_t kind = -1;
        fn_iGetObjectKind(m_Manager, &kind, p);
        return kind;
    }
    // The last value written to the second-group parameter of a copy.
    static int32_t LastColour(int32_t parameter)
    {
        // Colours are stored oldest first, so the last match wins. Writes on any object count, and
        // -1 is returned if the parameter was never written.
        int32_t value = -1;
        for (const movers::ColourWrite& w : movers::Colours)
            if (w.Parameter == parameter)
                value = w.Value;
        return value;
    }
    virtual bool WithTemplates() const { return true; }
    OBJ_tdst_GameObject* m_Notify = nullptr;
    uint32_t m_NextCopy = 0x0E018380;
};

// A level without the effect templates.
class UsePointBare : public UsePoint
{
protected:
    bool WithTemplates() const override { return false; }
};
} // namespace

TEST_F(UsePoint, GlowsInUseTellsTheObjectHidesAtTwoAndAHalfSecondsAndDropsItsEffectsTwoSecondsLater)
{
    OBJ_tdst_GameObject* p = Make(0x0E018310, Use_C_TypeUsable);
    // One copy is made for each of the five templates, and the same number must be destroyed at
    // the end.
    EXPECT_EQ(m_Bench->ObjectsCreated().size(), 5u);
    EXPECT_EQ(Kind(p), IO_C_KindSaveObject);
    float index = 0.0f;
    fn_fGetObjectIndex(p, &index);
    EXPECT_EQ(index, 2.0f);
    Frames(3.2f);
    EXPECT_EQ(LastColour(0), AI_GROPackColor(176, 168, 146, 128));
    EXPECT_EQ(LastColour(2), AI_GROPackColor(176, 169, 146, 100)) << "the fade-in's second colour has green 169";
    EXPECT_EQ(fix::ScriptBench::Instance(p)->apst_Tracks[2].Get(), nullptr) << "the glow ends at full strength";

    Send(p, m_Events, 2, Use_C_IdUse);
    Step();
    EXPECT_NE(Kind(p), IO_C_KindSaveObject) << "a used point leaves the registry";
    Frames(1.6f);
    // The shift comes before the mask in C++. The mask is needed because an alpha of 128 or more
    // makes the packed value negative, and the shift would then fill in sign bits.
    const int32_t alpha = LastColour(2) >> 24 & 0xFF;
    EXPECT_EQ(LastColour(2) & 0xFFFFFF, AI_GROPackColor(176, 168, 146, 0)) << "the use's colours have green 168";
    EXPECT_GT(alpha, 0);
    // Counted from the message, one step, 1.6 s and 0.4 s make just over 2 s, so the point must
    // still be there. The next 0.5 s takes it past 2.5 s, where it is hidden and the object is
    // told.
    Frames(0.4f);
    EXPECT_NE(movers::HiddenNow(p), 1);
    Frames(0.5f);
    EXPECT_EQ(movers::HiddenNow(p), 1);
    ASSERT_EQ(fix::ScriptBench::Messages(m_Notify).size(), 1u);
    EXPECT_EQ(fix::ScriptBench::Messages(m_Notify)[0].i_Id, Use_C_IdUsed);
    EXPECT_TRUE(m_Bench->ObjectsDestroyed().empty());
    // The total is now about 4.6 s, just beyond the 2.5 s of the use and the 2 s that the effects
    // outlast it. The pointers to the copies must be null by then, or the point would keep
    // references to destroyed objects.
    Frames(2.1f);
    EXPECT_EQ(m_Bench->ObjectsDestroyed().size(), 5u);
    for (uint32_t i = 0; i < Use_C_Copies; i++)
        EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>(p, Use_Vars, "mo_EffectCopies", i).Get(), nullptr);
    // Used once: a second use does nothing.
    Send(p, m_Events, 2, Use_C_IdUse);
    // The 3 s are longer than a whole use, so a second message would have arrived by now if the
    // use had started again.
    Frames(3.0f);
    EXPECT_EQ(fix::ScriptBench::Messages(m_Notify).size(), 1u);
}

TEST_F(UsePoint, AUsedPointReloadedIsHiddenAtOnceAndUnregistered)
{
    OBJ_tdst_GameObject* p = Make(0x0E018320, Use_C_TypeUsable);
    Send(p, m_Events, 2, Use_C_IdUse);
    Step();
    // The used state is found under the owner's key after message 7 with id 1. The second object
    // below has the same owner, which is how it learns that it has been used.
    Send(p, m_Events, 7, 1);
    Step();
    EXPECT_EQ(SavedWord(p, OwnerKey), 1);

    OBJ_tdst_GameObject* again = m_Bench->Object(0x0E018321, Use_Vars);
    Var<int32_t>(again, Use_Vars, "mi_UseType") = Use_C_TypeUsable;
    Var<int32_t>(again, Use_Vars, "mk_owner") = static_cast<int32_t>(OwnerKey);
    // Only Init and Start are run, neither set-up nor hover, so the hiding is already done by
    // these two. The used time is non-zero although this object never received a use message.
    Run(again, Objects_C_Key_IO_UsePoint_Init);
    Run(again, Objects_C_Key_IO_UsePoint_Start);
    EXPECT_EQ(movers::HiddenNow(again), 1);
    EXPECT_NE(Kind(again), IO_C_KindSaveObject);
    EXPECT_NE(Var<float>(again, Use_Vars, "mf_UsedTime"), 0.0f);
}

TEST_F(UsePoint, RegistersOnlyWithAManagerPresentAndLeavesAtRemoval)
{
    // The flag is cleared before Make, because a point registers while it is being started. The
    // point made afterwards with the flag set shows the difference.
    Var<int32_t>(m_State, iobench::StateVars, "mi_IOManagerPresent") = 0;
    OBJ_tdst_GameObject* absent = Make(0x0E018330, 0);
    EXPECT_NE(Kind(absent), IO_C_KindSaveObject);
    Var<int32_t>(m_State, iobench::StateVars, "mi_IOManagerPresent") = 1;
    OBJ_tdst_GameObject* p = Make(0x0E018331, 3);
    EXPECT_EQ(Kind(p), IO_C_KindSaveObject);
    Run(p, Objects_C_Key_IO_UsePoint_Remove);
    EXPECT_NE(Kind(p), IO_C_KindSaveObject);
}

TEST_F(UsePoint, MessageOneElevenDestroysAPointOfAnyType)
{
    std::vector<OBJ_tdst_GameObject*> points;
    for (int32_t type : {0, 1, 2, 3})
        points.push_back(Make(0x0E018340 + static_cast<uint32_t>(type), type));
    // The count is taken before the messages are sent. Four points have five copies between them,
    // as many as the single usable point had above, so not every type makes its own.
    const size_t copies = m_Bench->ObjectsCreated().size();
    for (OBJ_tdst_GameObject* p : points)
        Send(p, m_Events, 111, 0);
    Step();
    // Comparing whole lists checks more than the number: the points go in the order in which they
    // were told, and a copy destroyed along with them would make the lists differ.
    std::vector<OBJ_tdst_GameObject*> destroyed;
    for (const fix::BuiltinCall& c : m_Bench->ObjectsDestroyed())
        destroyed.push_back(c.Object);
    EXPECT_EQ(destroyed, points) << "the copies stay until the removal listener runs";
    EXPECT_EQ(copies, 5u);
    for (OBJ_tdst_GameObject* p : points)
        EXPECT_EQ(Var<int32_t>(p, Use_Vars, "mi_Destroyed"), 1);
}

TEST_F(UsePoint, TheScaleBreathesBetweenPointEightAndOnePointTwo)
{
    OBJ_tdst_GameObject* p = Make(0x0E018350, 1);
    Frames(2.0f);
    std::vector<float> scales;
    // Scales set on other objects are recorded in the same list, so only those of the point itself
    // are kept.
    for (const auto& [o, s] : movers::Scales)
        if (o == p)
            scales.push_back(s);
    // This has to stop the test on an empty list, since the smallest element of an empty range
    // must not be dereferenced. The margin of 0.02 is there because the frames need not fall
    // exactly on the extremes.
    ASSERT_FALSE(scales.empty());
    EXPECT_NEAR(*std::min_element(scales.begin(), scales.end()), 0.8f, 0.02f);
    EXPECT_NEAR(*std::max_element(scales.begin(), scales.end()), 1.2f, 0.02f);
}

// Set up as the sample level has it: the set-up itself a track, the hover
// on another and nobody to tell. Once used it goes at 2.5 s and nothing
// shows it again.
TEST_F(UsePoint, SetUpByItsTrackAndUsedItStaysHiddenWhileItsHoverRunsOn)
{
    OBJ_tdst_GameObject* p = m_Bench->Object(0x0E018360, Use_Vars);
    Var<int32_t>(p, Use_Vars, "mi_UseType") = Use_C_TypeUsable;
    Var<int32_t>(p, Use_Vars, "mk_owner") = static_cast<int32_t>(OwnerKey);
    Var<float>(p, Use_Vars, "mf_PulsePeriod") = 1.5f;
    Var<float>(p, Use_Vars, "mf_HoverDivisor") = 10.0f;
    Run(p, Objects_C_Key_IO_UsePoint_Init);
    Run(p, Objects_C_Key_IO_UsePoint_Start);
    fix::ScriptBench::SetTrack(p, 2, Objects_C_Key_IO_UsePoint_Setup);
    fix::ScriptBench::SetTrack(p, 3, Objects_C_Key_IO_UsePoint_Hover);
    Frames(1.0f);
    // A 0 means that the point was explicitly shown; had nothing touched it, the answer would be
    // -1.
    EXPECT_EQ(movers::HiddenNow(p), 0);
    EXPECT_EQ(Kind(p), IO_C_KindSaveObject);

    Send(p, m_Events, 2, Use_C_IdUse);
    // No step comes between the message and these frames, so the two waits stand at 2.4 s and 2.6
    // s, on either side of the 2.5 s.
    Frames(2.4f);
    EXPECT_EQ(movers::HiddenNow(p), 0) << "still there during the use";
    Frames(0.2f);
    EXPECT_EQ(movers::HiddenNow(p), 1) << "gone 2.5 s after the use";
    // Counting the writes is stricter than reading the last state, as it would also catch a point
    // shown and hidden again. The 6 s cover the dropping of the effects 2 s after the hiding.
    const size_t writes = movers::Hidden.size();
    Frames(6.0f);
    EXPECT_EQ(movers::Hidden.size(), writes) << "nothing shows it again";
    EXPECT_EQ(fix::ScriptBench::Instance(p)->apst_Tracks[2].Get(), nullptr);
    EXPECT_NE(fix::ScriptBench::Instance(p)->apst_Tracks[3].Get(), nullptr) << "the hover goes on";
    EXPECT_NE(Kind(p), IO_C_KindSaveObject);
    for (uint32_t i = 0; i < Use_C_Copies; i++)
        EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>(p, Use_Vars, "mo_EffectCopies", i).Get(), nullptr);
}

TEST_F(UsePointBare, WithoutItsEffectTemplatesItStillGlowsGoesAtTwoAndAHalfSecondsAndTellsTheObject)
{
    OBJ_tdst_GameObject* p = Make(0x0E018370, Use_C_TypeUsable);
    // Nothing was copied, so nothing may be destroyed at the end either. The timing and the
    // message to the object must not depend on the copies.
    EXPECT_TRUE(m_Bench->ObjectsCreated().empty());
    Frames(1.0f);
    Send(p, m_Events, 2, Use_C_IdUse);
    Frames(2.6f);
    EXPECT_EQ(movers::HiddenNow(p), 1);
    ASSERT_EQ(fix::ScriptBench::Messages(m_Notify).size(), 1u);
    EXPECT_EQ(fix::ScriptBench::Messages(m_Notify)[0].i_Id, Use_C_IdUsed);
    Frames(2.1f);
    EXPECT_TRUE(m_Bench->ObjectsDestroyed().empty());
    EXPECT_EQ(fix::ScriptBench::Instance(p)->apst_Tracks[2].Get(), nullptr);
}
