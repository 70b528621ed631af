// Event-track built-ins on objects given track lists read from written
// resources; both call forms.
#include "AIfunctions_eve.h"
#include "BuiltinObjectSupport.h"
#include "EventTrackWriter.h"
#include "Events/EVEtracks.h"

namespace
{
using namespace bt;
using fix::EventFile;
using fix::EventTrackFile;

// Checks the event-track built-ins by building tracks from lists of event lengths, writing them
// out as resource bytes, reading those back onto an object and then looking at each track's state.
// Lengths are in frames and times in seconds, at 60 frames to the second. Tests often set a state
// by hand first, so that a built-in which should keep or reset it can be told apart. The music
// position is a global that the sound function below returns; teardown puts it back to -1.
float g_MusicPosition = -1.0f;
} // namespace

// The music manager as these tests set it.
float SOUND_f_GetMusicPlayPosition()
{
    // The function sits outside the unnamed namespaces because the built-ins, compiled elsewhere,
    // have to link to it by name.
    return g_MusicPosition;
}

namespace
{
class BuiltinEvent : public ObjectTest
{
protected:
    void TearDown() override
    {
        g_MusicPosition = -1.0f;
        ObjectTest::TearDown();
    }

    // Tracks of plain events of the given lengths in frames; flags per track.
    OBJ_tdst_GameObject* Tracks(const std::vector<std::pair<uint16_t, std::vector<uint16_t>>>& tracks)
    {
        // For example {1, {30, 30}} is one track of two half-second events. Flag 1 makes a track
        // start by itself, while 0 leaves it stopped until it is played.
        std::vector<EventTrackFile> files;
        for (const auto& [flags, frames] : tracks)
        {
            EventTrackFile t;
            t.Flags = flags;
            for (uint16_t f : frames)
                t.Events.push_back(EventFile{f, 0, true, {}});
            files.push_back(t);
        }
        OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_Events);
        const std::vector<uint8_t> bytes = fix::WriteEventList({false, 0, files});
        *EVE_NewObjectListTracks(o) =
            host::Addr32(EVE_pst_ReadListTracks(bytes.data(), static_cast<uint32_t>(bytes.size())));
        // Runs after the list is attached; from here on a track with flag 1 is already playing,
        // which the held-track test relies on.
        EVE_InitObjectListTracks(o, 1);
        return o;
    }
    static EVE_tdst_TrackState& State(OBJ_tdst_GameObject* o, uint32_t n)
    {
        // There is no bounds or null check: n must be below the track count and the object must
        // have come from Tracks.
        return o->pst_Extended->pst_Events->pst_States.Get()[n];
    }
    static bool Playing(OBJ_tdst_GameObject* o, uint32_t n) { return State(o, n).uw_Flags & EVE_C_StateFlag_Playing; }
};

TEST_F(BuiltinEvent, PlayKeepsAPlayingTrackAndRestartsAStoppedOne)
{
    OBJ_tdst_GameObject* o = Tracks({{0, {60, 60}}, {0, {30}}});
    Call(o, 15204, {Int(0)});
    // Places the track half a second into its second event, so the time over the whole track is
    // 1.0 + 0.5 = 1.5. A second play must not rewind it.
    State(o, 0).f_Time = 0.5f;
    State(o, 0).uw_CurrentEvent = 1;
    Call(o, 15204, {Int(0)});
    EXPECT_FLOAT_EQ(State(o, 0).f_Time, 0.5f);
    EXPECT_EQ(State(o, 0).uw_CurrentEvent, 1);
    EXPECT_FLOAT_EQ(AI_EVEGetTime(o), 1.5f);
    EXPECT_FLOAT_EQ(Get(o, 15214).Float(), 2.0f);

    Call(o, 15205, {Int(0)});
    EXPECT_FALSE(Playing(o, 0));
    EXPECT_EQ(State(o, 0).uw_CurrentEvent, 1) << "stopping keeps the place";
    // Playing a stopped track starts it over, so the kept place is lost here and the time reads 0.
    AI_EVEPlayTrack(o, 0);
    EXPECT_TRUE(Playing(o, 0));
    EXPECT_FLOAT_EQ(Get(o, 15215).Float(), 0.0f);

    // The list-wide forms; track numbers past the count change nothing.
    Call(o, 15200, {});
    EXPECT_TRUE(Playing(o, 1));
    AI_EVEStopAllTracks(o);
    EXPECT_FALSE(Playing(o, 0) || Playing(o, 1));
    Call(o, 15204, {Int(2)});
    Call(o, 15204, {Int(-1)});
    // A track number that does not exist reads as stopped.
    EXPECT_EQ(Get(o, 15210, {Int(2)}).Int(), 1);
    EXPECT_EQ(AI_EVEAreTracksStopped(o), 1);
}

TEST_F(BuiltinEvent, HeldTracksStillCountAsPlaying)
{
    OBJ_tdst_GameObject* o = Tracks({{1, {60}}, {0, {60}}});
    EXPECT_TRUE(Playing(o, 0));
    Call(o, 15206, {Int(0)});
    EXPECT_TRUE(State(o, 0).uw_Flags & EVE_C_StateFlag_Held);
    // Holding sets its own flag and leaves the playing one, so a held track is not reported as
    // stopped.
    EXPECT_EQ(Get(o, 15210, {Int(0)}).Int(), 0);
    EXPECT_EQ(AI_EVEIsTrackStopped(o, 0), 0);
    EXPECT_EQ(Get(o, 15211).Int(), 0);
    Call(o, 15207, {Int(0)});
    EXPECT_FALSE(State(o, 0).uw_Flags & EVE_C_StateFlag_Held);
    Call(o, 15202, {});
    // The list-wide hold also marks track 1, which was never started.
    EXPECT_TRUE(State(o, 1).uw_Flags & EVE_C_StateFlag_Held);
    Call(o, 15203, {});
    EXPECT_FALSE(State(o, 0).uw_Flags & EVE_C_StateFlag_Held || State(o, 1).uw_Flags & EVE_C_StateFlag_Held);
}

TEST_F(BuiltinEvent, ResetLeavesOnlySelfStartingTracksPlaying)
{
    OBJ_tdst_GameObject* o = Tracks({{1, {60}}, {0, {60}}, {1, {30, 30}}});
    AI_EVEPlayAllTracks(o);
    for (uint32_t n = 0; n < 3; n++)
    {
        // Every state is dirtied first, and track 1 plays although its flags do not start it, so
        // the reset has something to undo in each.
        State(o, n).f_Time = 0.25f;
        State(o, n).uw_Flags |= EVE_C_StateFlag_Held | EVE_C_StateFlag_Entered;
    }
    Call(o, 15208, {});
    EXPECT_TRUE(Playing(o, 0));
    EXPECT_FALSE(Playing(o, 1));
    EXPECT_TRUE(Playing(o, 2));
    for (uint32_t n = 0; n < 3; n++)
    {
        EXPECT_EQ(State(o, n).f_Time, 0.0f) << n;
        EXPECT_FALSE(State(o, n).uw_Flags & (EVE_C_StateFlag_Held | EVE_C_StateFlag_Entered)) << n;
    }
    // One track alone.
    AI_EVEStopAllTracks(o);
    State(o, 2).uw_CurrentEvent = 1;
    Call(o, 15209, {Int(2)});
    EXPECT_TRUE(Playing(o, 2));
    EXPECT_EQ(State(o, 2).uw_CurrentEvent, 0);
    // Track 0 would start itself on a reset too; that it stays stopped shows only track 2 was
    // touched.
    EXPECT_FALSE(Playing(o, 0));
}

TEST_F(BuiltinEvent, TracksWithoutEventsDoNotCount)
{
    OBJ_tdst_GameObject* o = Tracks({{0, {}}, {0, {60}}});
    // The flag is forced on an empty track. The list-wide question skips such a track and answers
    // stopped, while the question for the single track goes by its flag and answers 0.
    State(o, 0).uw_Flags = EVE_C_StateFlag_Playing;
    EXPECT_EQ(Get(o, 15211).Int(), 1);
    EXPECT_EQ(Get(o, 15210, {Int(0)}).Int(), 0);
    // Going to the end leaves an empty track alone.
    Call(o, 15212, {Int(0)});
    EXPECT_EQ(State(o, 0).f_Time, 0.0f);
    Call(o, 15212, {Int(1)});
    EXPECT_FLOAT_EQ(State(o, 1).f_Time, 1.0f);

    // No list at all: reads stopped and 0, changes nothing.
    OBJ_tdst_GameObject* plain = Make();
    AI_EVEPlayAllTracks(plain);
    Call(plain, 15204, {Int(0)});
    Call(plain, 15213, {Float(1.0f)});
    EXPECT_EQ(Get(plain, 15211).Int(), 1);
    EXPECT_EQ(Get(plain, 15210, {Int(0)}).Int(), 1);
    EXPECT_EQ(Get(plain, 15214).Float(), 0.0f);
}

TEST_F(BuiltinEvent, TimesAndTheMusic)
{
    OBJ_tdst_GameObject* o = Tracks({{0, {60, 60, 60}}, {0, {30, 120}}});
    // The time is spent event by event: track 0 uses 1.0 and stands at 0.5 in event 1, track 1
    // uses 0.5 and stands at 1.0 in event 1.
    Call(o, 15213, {Float(1.5f)});
    EXPECT_EQ(State(o, 0).uw_CurrentEvent, 1);
    EXPECT_FLOAT_EQ(State(o, 0).f_Time, 0.5f);
    EXPECT_EQ(State(o, 1).uw_CurrentEvent, 1);
    EXPECT_FLOAT_EQ(State(o, 1).f_Time, 1.0f);
    Call(o, 15213, {Int(2)}); // an int is whole seconds
    EXPECT_FLOAT_EQ(AI_EVEGetTime(o), 2.0f);

    struct Case
    {
        // The new time is music plus offset, and a negative sum is ignored: -1 + 2 gives 1, 3 -
        // 0.5 gives 2.5, but -1 + 0.25 and 0.5 - 1 change nothing.
        float music, offset, expected; // -1: unchanged
    } cases[] = {{-1.0f, 0.25f, -1.0f}, {-1.0f, 2.0f, 1.0f}, {3.0f, -0.5f, 2.5f}, {0.5f, -1.0f, -1.0f}};
    for (const Case& c : cases)
    {
        // Each round starts from 0.75, a time no case produces, so an ignored call shows as 0.75.
        Call(o, 15213, {Float(0.75f)});
        g_MusicPosition = c.music;
        Call(o, 15216, {Float(c.offset)});
        EXPECT_FLOAT_EQ(AI_EVEGetTime(o), c.expected < 0 ? 0.75f : c.expected) << c.music << " " << c.offset;
    }
}
} // namespace
