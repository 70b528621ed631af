// Movie built-ins: the requests they leave with the video layer and the
// movie player, through the interpreter and directly.
#include "AIfunctions_vid.h"
#include "BuiltinTestSupport.h"
#include "PCClock.h"
#include "PCMovie.h"

#include <cstdlib>
#include <string>

namespace
{
using namespace bt;

// Script strings live in the low address space.
char g_FileName[32] = "Credits.int";

// Checks what the movie built-ins ask for, not playback: either the request held by the video
// layer or the loading movie named in the player. The fixture points the video folder at a place
// without movies, and VIDEO_Update then drops a pending request, which separates one case from the
// next. Eval runs built-ins that return a value and checks the value stack around them. The movie
// player is a global object, so TearDown deletes it before closing the video layer.
class BuiltinMovie : public BuiltinTest
{
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        // A movie's sound device must not need a sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // No movie exists there: a request is dropped at the next update.
        m_Folder = ::testing::TempDir() + "nomovies/";
        VIDEO_SetFolder(m_Folder.c_str());
        // An empty request takes the place of whatever was pending, and the update then uses it
        // up.
        VIDEO_PlayFile("", false, false);
        VIDEO_Update();
    }
    void TearDown() override
    {
        // Tests that made no player have a null pointer here, which delete accepts.
        delete PCMoviePlayer_gpo_Instance;
        VIDEO_Close();
        VIDEO_Update();
        VIDEO_SetFolder("");
        BuiltinTest::TearDown();
    }
    static Value Eval(uint32_t id, const Nodes& args)
    {
        Nodes all = args;
        // Arguments are pushed first and the built-in runs last, taking them from the stack.
        all.push_back(Builtin(id));
        RunNodes({all});
        // One value must be left: more would mean an argument was not consumed, none that there is
        // no result.
        EXPECT_EQ(AI_ul_ValueStackDepth(), 1u) << id;
        const Value v = Pop();
        EXPECT_EQ(AI_ul_ValueStackDepth(), 0u) << id;
        return v;
    }
    std::string m_Folder;
};

TEST_F(BuiltinMovie, PlayByKindRequestsTheNumberedFile)
{
    const struct
    {
        // Kind picks the name pattern: 0 is Vis, 1 is Cine and 2 is Inter. Inter pads the number
        // to two digits, the others to three, so 7 becomes Cine_007.
        int32_t Kind, Number, Skippable, Loading;
        int32_t Answer;
        const char* Name; // null: the previous request stays
        bool WantSkippable;
    } cases[] = {
        {1, 7, 0, 0, 1, "Cine_007.int", false},
        {2, 3, 1, 0, 1, "Intersti\\Inter_03.int", true},
        {0, 12, 0, 1, 1, "Vis_012.int", true}, // a loading screen can always be skipped
        {3, 1, 1, 1, 0, nullptr, false},
        {-1, 1, 0, 0, 0, nullptr, false},
    };
    for (int direct = 0; direct < 2; direct++)
        for (const auto& c : cases)
        {
            // A known request goes in first, so a refused kind can be seen to leave it alone.
            VIDEO_PlayFile("before.int", false, false);
            const int32_t answer =
                direct ? AI_VIDPlayMovie(c.Kind, c.Number, c.Skippable, c.Loading)
                       : Eval(16201, {Int(c.Kind), Int(c.Number), Int(c.Skippable), Int(c.Loading)}).Int();
            EXPECT_EQ(answer, c.Answer) << c.Kind << " direct " << direct;
            const VIDEO_tdst_Request r = VIDEO_GetRequest();
            EXPECT_STREQ(r.sz_Name, c.Name ? c.Name : "before.int") << direct;
            if (c.Name)
            {
                EXPECT_EQ(r.b_Skippable, c.WantSkippable) << c.Name;
                EXPECT_EQ(r.b_Loading, c.Loading != 0) << c.Name;
            }
            // Drops this case's request before the next one starts.
            VIDEO_Update();
        }
}

TEST_F(BuiltinMovie, PlayFileRequestsTheNamedFile)
{
    // The file name travels as a 32-bit address. Skippable is passed as 0 but comes out true,
    // because the loading argument is 1.
    const Value v = Eval(16200, {Word(host::Addr32(g_FileName), AI_C_TypeIdx_String), Int(0), Int(1)});
    EXPECT_EQ(v.Type, AI_C_TypeIdx_Int);
    EXPECT_EQ(v.Int(), 1);
    VIDEO_tdst_Request r = VIDEO_GetRequest();
    EXPECT_STREQ(r.sz_Name, "Credits.int");
    EXPECT_TRUE(r.b_Skippable);
    EXPECT_TRUE(r.b_Loading);
    // A text that names nothing requests the empty name.
    EXPECT_EQ(AI_VIDPlayMovieFile(nullptr, 1, 0), 1);
    r = VIDEO_GetRequest();
    EXPECT_STREQ(r.sz_Name, "");
    EXPECT_TRUE(r.b_Skippable);
    EXPECT_FALSE(r.b_Loading);
}

TEST_F(BuiltinMovie, QueueNamesThePlayersPendingMovie)
{
    const struct
    {
        // Unlike the play call, this one refuses no kind: 3 and -7 both give a Cine name.
        int32_t Kind, Number;
        const char* Name;
    } cases[] = {
        {0, 2, "Vis_002.int"},
        {2, 4, "Intersti\\Inter_04.int"},
        {1, 9, "Cine_009.int"},
        {3, 5, "Cine_005.int"}, // any other kind is a cinematic
        {-7, 11, "Cine_011.int"},
    };
    for (int direct = 0; direct < 2; direct++)
        for (const auto& c : cases)
        {
            if (direct)
                AI_VIDQueueMovie(c.Kind, c.Number);
            else
            {
                RunNodes({{Int(c.Kind), Int(c.Number), Builtin(16502)}});
                // This built-in returns nothing, so the stack must be empty.
                EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
            }
            // Fetched after the call, since the player may not exist before it.
            PCMoviePlayer* player = PCMoviePlayer_gpo_Instance;
            ASSERT_NE(player, nullptr);
            EXPECT_STREQ(player->GetLoadingMovieName(), c.Name) << direct;
            EXPECT_TRUE(player->HasLoadingMovieRequest());
            // Without this, the next case could pass on the request left by this one.
            player->ClearLoadingMovieRequest();
        }
}

TEST_F(BuiltinMovie, StartShowsTheLogoFirstAndTheLoadingScreenAfter)
{
    RunNodes({{Builtin(16501)}});
    EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
    PCMoviePlayer* player = PCMoviePlayer_gpo_Instance;
    ASSERT_NE(player, nullptr);
    // The first start is not in loading mode; the second one, below, is.
    EXPECT_FALSE(player->IsLoadingMode());
    AI_VIDStartLoadingMovie();
    EXPECT_TRUE(player->IsLoadingMode());
    // Stopped before TearDown deletes the player.
    player->Stop();
}

TEST_F(BuiltinMovie, RealTimeIsThePlatformsRealClock)
{
    // Game time paused or not, the real clock goes on.
    g_PCClock.m_i_PauseNesting = 1;
    // The two clock readings enclose both calls, so each result must fall between them.
    const float before = PCClock_GetRealSeconds();
    const Value v = Eval(16505, {});
    const float direct = AI_VIDGetRealTime();
    const float after = PCClock_GetRealSeconds();
    // The clock is global, so the pause is taken back before the checks and does not carry over
    // into other tests.
    g_PCClock.m_i_PauseNesting = 0;
    EXPECT_EQ(v.Type, AI_C_TypeIdx_Float);
    // Equal values are accepted, as the clock need not advance between two readings.
    EXPECT_LE(before, v.Float());
    EXPECT_LE(v.Float(), direct);
    EXPECT_LE(direct, after);
}
} // namespace
