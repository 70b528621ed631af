// Event-track playback: the play loop forwards and backwards, key
// interpolation, labels, time factors, the time helpers and script events.
#include "AiTestSupport.h"

#include "EventTrackWriter.h"
#include "Events/EVEprivate.h"
#include "OBJgameobject.h"
#include "ENGloop.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "PCClock.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "base/memory/Allocator.h"

#include <cmath>

namespace
{
using fix::EventFile;
using fix::EventTrackFile;

// An object playing a list read from a written resource.
class EventPlayTest : public ScriptLoadTest
{
protected:
    void TearDown() override
    {
        for (OBJ_tdst_GameObject* o : m_Objects)
            OBJ_GameObject_Remove(o, 0);
        EVE_gf_FrameTime = 0.0f;
        ScriptLoadTest::TearDown();
    }

    OBJ_tdst_GameObject* Object(const std::vector<EventTrackFile>& tracks)
    {
        OBJ_tdst_GameObject* o =
            OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
        m_Objects.push_back(o);
        const std::vector<uint8_t> bytes = fix::WriteEventList({false, 0, tracks});
        *EVE_NewObjectListTracks(o) =
            host::Addr32(EVE_pst_ReadListTracks(bytes.data(), static_cast<uint32_t>(bytes.size())));
        EVE_InitObjectListTracks(o, 1);
        return o;
    }

    static EVE_tdst_ListTracks* List(OBJ_tdst_GameObject* o) { return o->pst_Extended->pst_Events; }
    static EVE_tdst_TrackState& State(OBJ_tdst_GameObject* o, uint32_t n = 0) { return List(o)->pst_States.Get()[n]; }
    static void Play(OBJ_tdst_GameObject* o, float dt)
    {
        EVE_gf_FrameTime = dt;
        EVE_PlayListTracks(o, List(o), nullptr);
    }
    static MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) { return OBJ_pst_GetGlobalMatrix(o)->st_T; }

    std::vector<OBJ_tdst_GameObject*> m_Objects;
};

EventFile Key(uint16_t frames, float x, uint16_t flags = 0)
{
    return {frames, static_cast<uint16_t>(0x0080 | flags), true, fix::KeyPoints({{x, 0, 0}})};
}

EventTrackFile Track(uint16_t flags, std::vector<EventFile> events)
{
    EventTrackFile t;
    t.Flags = flags;
    t.KeySize = 1024;
    t.Events = std::move(events);
    return t;
}

TEST_F(EventPlayTest, ForwardsPassesEventsAndBackwardsReturns)
{
    // Two 30-frame keys on a looping track: 0.75 s ends on event 1 at 0.25 s,
    // blending from event 1 towards event 0 (the loop's next).
    OBJ_tdst_GameObject* o = Object({Track(0x0003, {Key(30, 10.0f), Key(30, 20.0f)})});
    Play(o, 0.75f);
    EXPECT_EQ(State(o).uw_CurrentEvent, 1);
    EXPECT_FLOAT_EQ(State(o).f_Time, 0.25f);
    EXPECT_FLOAT_EQ(Position(o).x, 15.0f);
    // Backwards by 0.6 s: event 0 at 0.15 s, keys of event 0 at t = 0.3.
    Play(o, -0.6f);
    EXPECT_EQ(State(o).uw_CurrentEvent, 0);
    EXPECT_NEAR(State(o).f_Time, 0.15f, 1e-6);
    EXPECT_NEAR(Position(o).x, 13.0f, 1e-4);
    // At the end of the last event a looping track continues on event 0 in the same step.
    State(o) = {1.0f, 0, 1, EVE_C_StateFlag_Playing};
    Play(o, 0.1f);
    EXPECT_EQ(State(o).uw_CurrentEvent, 0);
    EXPECT_NEAR(State(o).f_Time, 0.1f, 1e-6);
}

TEST_F(EventPlayTest, PlayedForwardsInFramesThenBackwardsEndsAtTheStart)
{
    OBJ_tdst_GameObject* o = Object({Track(0x0001, {Key(20, 1.0f), Key(25, 5.0f), Key(40, -3.0f)})});
    for (int i = 0; i < 70; i++)
        Play(o, 1.0f / 60.0f);
    EXPECT_EQ(State(o).uw_CurrentEvent, 2);
    for (int i = 0; i < 70; i++)
        Play(o, -1.0f / 60.0f);
    EXPECT_EQ(State(o).uw_CurrentEvent, 0);
    EXPECT_NEAR(State(o).f_Time, 0.0f, 1e-4);
    EXPECT_NEAR(Position(o).x, 1.0f, 1e-3);
    // A track that neither loops nor stops stays at its end, still playing.
    Play(o, 5.0f);
    EXPECT_EQ(State(o).uw_CurrentEvent, 2);
    EXPECT_FLOAT_EQ(State(o).f_Time, 40 / 60.0f);
    EXPECT_FLOAT_EQ(Position(o).x, -3.0f);
    // A track that stops at its end drops its playing bit there.
    OBJ_tdst_GameObject* s = Object({Track(0x0005, {Key(6, 1.0f)})});
    Play(s, 1.0f);
    EXPECT_FALSE(State(s).uw_Flags & EVE_C_StateFlag_Playing);
}

TEST_F(EventPlayTest, BezierAndSlerpKeys)
{
    // A third-degree key at t = 0.5: 0.125 P0 + 0.375 P1 + 0.375 P2 + 0.125 P3.
    EventFile cubic{60, 0x0080, true, fix::KeyPoints({{0, 0, 0}, {8, 0, 0}, {16, 0, 0}})};
    OBJ_tdst_GameObject* o = Object({Track(0x0001, {cubic, Key(60, 80.0f)})});
    Play(o, 0.5f);
    EXPECT_FLOAT_EQ(Position(o).x, 0.375f * 8 + 0.375f * 16 + 0.125f * 80);
    // A quadratic one: u^2 P0 + 2ut P1 + t^2 P3.
    EventFile quad{60, 0x0080, true, fix::KeyPoints({{0, 0, 0}, {8, 0, 0}})};
    OBJ_tdst_GameObject* q = Object({Track(0x0001, {quad, Key(60, 80.0f)})});
    Play(q, 0.5f);
    EXPECT_FLOAT_EQ(Position(q).x, 0.5f * 8 + 0.25f * 80);

    // Rotation keys: halfway between identity and a half turn about z.
    const float a[4] = {0, 0, 0, 1}, b[4] = {0, 0, 1, 0};
    OBJ_tdst_GameObject* r =
        Object({Track(0x0001, {{60, 0x0080, true, fix::KeyQuaternion(a)}, {60, 0x0080, true, fix::KeyQuaternion(b)}})});
    // They turn the axes only: the matrix keeps its scale and its other flags.
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(r);
    m->f_ScaleX = 2.0f, m->f_ScaleY = 3.0f, m->f_ScaleZ = 4.0f;
    m->ul_Type |= MATH_Cul_Scale | MATH_Cul_Translation;
    const uint32_t type = m->ul_Type;
    Play(r, 0.5f);
    EXPECT_NEAR(m->st_X.x, 0.0f, 1e-3);
    EXPECT_NEAR(std::fabs(m->st_X.y), 1.0f, 1e-3);
    EXPECT_EQ(m->ul_Type, type | MATH_Cul_Rotation);
    EXPECT_EQ(m->f_ScaleX, 2.0f);
    EXPECT_EQ(m->f_ScaleY, 3.0f);
    EXPECT_EQ(m->f_ScaleZ, 4.0f);
    // A time curve: speed 2 for the first 0.25 s, then 0: at 0.5 s the key
    // time is 0.5 (of its 1 s), halfway to the next key.
    EventFile curved{60, 0x0080, true, fix::WithTimeCurve(fix::KeyPoints({{0, 0, 0}}), 2.0f, {{0.25f, 0.0f}})};
    OBJ_tdst_GameObject* c = Object({Track(0x0001, {curved, Key(60, 10.0f)})});
    Play(c, 0.5f);
    EXPECT_FLOAT_EQ(Position(c).x, 5.0f);
    // A held event (0x0800) keeps its own keys.
    OBJ_tdst_GameObject* h = Object({Track(0x0001, {Key(60, 2.0f, 0x0800), Key(60, 80.0f)})});
    Play(h, 0.5f);
    EXPECT_FLOAT_EQ(Position(h).x, 2.0f);
}

TEST_F(EventPlayTest, GoToLabelsAndTimeFactor)
{
    // An unmatched go-to does nothing; a matched one jumps without using time.
    const EventFile nowhere{0, 0x0200 | 0x4000, true, {}};
    const EventFile back{0, 0x0200 | 0x2000, true, {}};
    const EventFile label{30, 0x2000, true, {}};
    OBJ_tdst_GameObject* o = Object({Track(0x0001, {Key(30, 1.0f), nowhere, Key(30, 2.0f)})});
    Play(o, 0.75f);
    EXPECT_EQ(State(o).uw_CurrentEvent, 2);
    EXPECT_FLOAT_EQ(State(o).f_Time, 0.25f);
    OBJ_tdst_GameObject* g = Object({Track(0x0001, {label, Key(30, 2.0f), back, Key(30, 9.0f)})});
    Play(g, 1.25f);
    EXPECT_EQ(State(g).uw_CurrentEvent, 0);
    EXPECT_FLOAT_EQ(State(g).f_Time, 0.25f);

    // A jump of all tracks: every track to the label's start, then played
    // again with the frame's time; one that comes back within the frame
    // restarts a bounded number of times.
    const EventFile jump{0, 0x0400 | 0x2000, true, {}};
    OBJ_tdst_GameObject* j = Object({Track(0x0001, {label, Key(30, 1.0f), jump}), Track(0x0001, {Key(120, 0.0f)})});
    for (int i = 0; i < 3; i++)
        Play(j, 0.4f);
    float position, total;
    EVE_GetTrackTimes(List(j), 0, &position, &total);
    EXPECT_NEAR(position, 0.4f, 1e-5);
    EXPECT_FLOAT_EQ(total, 1.0f);
    EVE_GetTrackTimes(List(j), 1, &position, &total);
    EXPECT_NEAR(position, 0.4f, 1e-5);
    Play(j, 1.5f);
    EXPECT_TRUE(State(j).uw_Flags & EVE_C_StateFlag_Playing);

    // Time factor 0.5 halves the step of that object only.
    OBJ_tdst_GameObject* slow = Object({Track(0x0001, {Key(60, 0.0f), Key(60, 0.0f)})});
    OBJ_tdst_GameObject* fast = Object({Track(0x0001, {Key(60, 0.0f), Key(60, 0.0f)})});
    slow->pst_Extended->f_TimeFactor = 0.5f;
    EVE_gf_FrameTime = 0.5f;
    EVE_PlayListTracks(slow, List(slow), nullptr);
    EVE_PlayListTracks(fast, List(fast), nullptr);
    EXPECT_FLOAT_EQ(State(slow).f_Time, 0.25f);
    EXPECT_FLOAT_EQ(State(fast).f_Time, 0.5f);
    EXPECT_FLOAT_EQ(EVE_gf_FrameTime, 0.5f);
}

// The world's event pass plays the lists of present objects with the
// engine's frame time; deactivated, absent and undisplayed ones wait.
TEST_F(EventPlayTest, WorldPassPlaysPresentObjects)
{
    TAB_Registry_Init();
    WOR_tdst_World* world = WOR_AllocWorld();
    WOR_InitWorld(world, 16, 1);
    std::vector<OBJ_tdst_GameObject*> objects;
    for (int i = 0; i < 4; i++)
    {
        OBJ_tdst_GameObject* o = Object({Track(0x0001, {Key(60, 0.0f), Key(60, 0.0f)})});
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
        OBJ_TableJoin(&world->st_EventsTable, o);
        objects.push_back(o);
    }
    objects[1]->ul_StatusFlags |= OBJ_C_StatusFlag_Deactivated;
    objects[2]->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    objects[3]->pst_Extended->uw_FlagsB |= 0x0004; // needs display, not displayed
    const float saved = g_PCClock.m_f_FrameSeconds;
    g_PCClock.m_f_FrameSeconds = 0.25f;
    ENG_gi_InEventPass = 1;
    EVE_MainCall(world);
    ENG_gi_InEventPass = 0;
    g_PCClock.m_f_FrameSeconds = saved;
    EXPECT_FLOAT_EQ(State(objects[0]).f_Time, 0.25f);
    for (int i = 1; i < 4; i++)
        EXPECT_EQ(State(objects[i]).f_Time, 0.0f) << i;
    WOR_DestroyTables(world);
    nok::Free(world);
    TAB_Registry_Free();
}

TEST(EventTime, TimeToEventIndexSnapsWithinAFrame)
{
    // Events in the low address space, as every engine record.
    static EVE_tdst_Event s_Events[2] = {{60, 0, 0}, {60, 0, 0}};
    EVE_tdst_Track track{};
    track.uw_NumEvents = 2;
    track.pst_AllEvents = s_Events;
    struct Case
    {
        float in;
        uint32_t event;
        float at;
    };
    for (const Case& c :
         {Case{1.5f, 1, 0.5f}, Case{0.99f, 1, 0.0f}, Case{1.99f, 1, 1.0f}, Case{0.5f, 0, 0.5f}, Case{7.0f, 1, 1.0f}})
    {
        float t = c.in;
        EXPECT_EQ(EVE_TimeToEventIndex(&track, nullptr, &t), c.event) << c.in;
        EXPECT_NEAR(t, c.at, 1e-5) << c.in;
    }
}

TEST_F(EventPlayTest, ScriptEventsWriteTheTrackValueOnce)
{
    // value-of-track := 7, as a once-only script event of an untranslated list.
    const std::vector<fix::NodeFile> nodes = {{0, 33, 0, 26}, {7, 33, 0, 1}, {0, 2600, 0, 2}, {0, 0, 0, 31}};
    EventFile script{30, 0x0040 | 0x0001, true, fix::ScriptNodes(nodes)};
    OBJ_tdst_GameObject* o = Object({Track(0x0003, {script, Key(30, 0.0f)})});
    Play(o, 0.1f);
    EXPECT_EQ(State(o).ul_Value, 7u);
    State(o).ul_Value = 3;
    Play(o, 0.1f); // entered: not again
    EXPECT_EQ(State(o).ul_Value, 3u);

    EventFile waits{30, 0x0040 | 0x0008, true, fix::ScriptNodes({{0, 0, 0, 31}})};
    OBJ_tdst_GameObject* w = Object({Track(0x0001, {waits})});
    EVE_gf_FrameTime = 0.1f;
    try
    {
        EVE_PlayListTracks(w, List(w), nullptr);
        ADD_FAILURE() << "a wait event played";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "EVE_C_EventFlag_WaitFalse no longer supported");
    }
}
} // namespace
