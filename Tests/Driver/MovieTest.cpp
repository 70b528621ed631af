// Movies drawn by the movie player's own thread through the real driver: the
// last frame of the closing movie is what the screen shows at the end.
#include "DriverFixture.h"
#include "PCMovie.h"

#include <chrono>
#include <thread>

// In MovieWriter.cpp: the movie library's header and the display's cannot
// meet in one file.
bool WriteFlatMovie(const std::string& path, uint8_t b, uint8_t g, uint8_t r, int frames);

namespace
{
class MovieDriverTest : public DriverTest
{
protected:
    // What the screen shows: the last presented picture.
    std::vector<D3DCOLOR> Shown() { return ReadBack(true); }
};
} // namespace

TEST_F(MovieDriverTest, FramesFromThePlayersThreadReachTheScreen)
{
    const std::filesystem::path video = m_dir / "Video";
    std::filesystem::create_directories(video);
    ASSERT_TRUE(WriteFlatMovie((video / "kvtlogo.int").string(), 0x20, 0x40, 0xC0, 3));
    ASSERT_TRUE(WriteFlatMovie((video / "kvt_out.int").string(), 0x90, 0x30, 0x10, 3));
    VIDEO_SetFolder((video.string() + "/").c_str());
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);

    PCMoviePlayer* player = PCMoviePlayer::GetInstance();
    player->QueueStartMovies();
    player->Start();
    // Meanwhile this thread uses the device too, as loading does.
    for (int i = 0; i < 20; ++i)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        if (texture)
            texture->Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Stopping after the logo lets it end, then the closing movie plays out.
    player->Stop();
    EXPECT_FALSE(VIDEO_IsActive());
    const std::vector<D3DCOLOR> pixels = Shown();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[pixels.size() / 2 + 16], 0xFF103090u) << Log();
    delete player;
}

TEST_F(MovieDriverTest, FramesPlayedOnTheMainThreadReachTheScreen)
{
    const std::filesystem::path video = m_dir / "Video";
    std::filesystem::create_directories(video);
    ASSERT_TRUE(WriteFlatMovie((video / "cine.int").string(), 0x90, 0x30, 0x10, 2));
    VIDEO_SetFolder((video.string() + "/").c_str());
    VIDEO_PlayFile("cine.int", false, false);
    VIDEO_Update();
    EXPECT_TRUE(VIDEO_IsActive());
    const std::vector<D3DCOLOR> pixels = Shown();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[pixels.size() / 2 + 16], 0xFF103090u) << Log();
    VIDEO_Close();
    VIDEO_Update();
}
