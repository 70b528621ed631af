// Movies made at test time, decoded frame by frame through the movie library.
#include "Movie.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 6;
constexpr int kFps = 10;

// Frame i is one colour (B, G, R) with a white top-left pixel.
std::vector<uint8_t> FrameColour(int i)
{
    // For frames 0 to 5 the values stay within a byte and differ from frame to frame. Frame 3, for
    // example, is 120, 165, 20.
    return {static_cast<uint8_t>(40 * i), static_cast<uint8_t>(255 - 30 * i), static_cast<uint8_t>(17 + i)};
}

std::vector<std::vector<uint8_t>> MakeFrames()
{
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < kFrames; ++i)
    {
        std::vector<uint8_t> pixels(kWidth * kHeight * 4);
        const std::vector<uint8_t> colour = FrameColour(i);
        for (int p = 0; p < kWidth * kHeight; ++p)
        {
            pixels[p * 4 + 0] = colour[0];
            pixels[p * 4 + 1] = colour[1];
            pixels[p * 4 + 2] = colour[2];
            pixels[p * 4 + 3] = 255;
        }
        // A single marked corner shows a flipped or shifted picture, which a plain colour would
        // hide.
        pixels[0] = pixels[1] = pixels[2] = 255;
        frames.push_back(pixels);
    }
    return frames;
}

// One second of 16-bit mono sine, as many samples as the rate. The peak of 8000 stays well inside
// the range of int16_t.
host::movie::SoundTrack Tone(double hertz, int rate = 22050)
{
    host::movie::SoundTrack track;
    track.channels = 1;
    track.rate = rate;
    for (int i = 0; i < rate; ++i)
        track.samples.push_back(static_cast<int16_t>(8000 * std::sin(2 * M_PI * hertz * i / rate)));
    return track;
}

class MovieTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side from writing to the same file.
        m_path = ::testing::TempDir() + "movie" + std::to_string(::getpid()) + ".int";
        std::string error;
        ASSERT_TRUE(host::movie::WriteMovie(m_path, kWidth, kHeight, kFps, MakeFrames(), {Tone(440)}, &error)) << error;
    }
    void TearDown() override { std::remove(m_path.c_str()); }

    // The pixel at (x, y) of the frame now decoded.
    std::vector<uint8_t> Pixel(HBINK bink, int x, int y)
    {
        // The whole frame is copied for each pixel asked for, into a surface exactly the size of
        // the movie with 4 bytes a pixel. The result is in the order B, G, R, alpha.
        std::vector<uint8_t> surface(kWidth * kHeight * 4, 0);
        EXPECT_EQ(BinkCopyToBuffer(bink, surface.data(), kWidth * 4, kHeight, 0, 0, 0x80000005u), 0);
        const uint8_t* p = &surface[(y * kWidth + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    std::string m_path;
};

// Adds the alpha of 255 that Pixel returns as the fourth byte, so a frame colour can be compared
// directly.
std::vector<uint8_t> Opaque(std::vector<uint8_t> colour)
{
    colour.push_back(255);
    return colour;
}
} // namespace

TEST_F(MovieTest, FramesDecodeOneByOneLoopAndSeek)
{
    // The same checks run with the file read as it plays and with it preloaded, since both must
    // give the same pictures.
    for (U32 flags : {0u, BINKPRELOADALL})
    {
        HBINK bink = BinkOpen(m_path.c_str(), flags);
        ASSERT_NE(bink, nullptr) << BinkGetError();
        EXPECT_EQ(bink->Width, static_cast<U32>(kWidth));
        EXPECT_EQ(bink->Height, static_cast<U32>(kHeight));
        EXPECT_EQ(bink->Frames, static_cast<U32>(kFrames));
        EXPECT_EQ(bink->FrameRate / bink->FrameRateDiv, static_cast<U32>(kFps));
        EXPECT_EQ(bink->NumTracks, 1u);
        for (int i = 0; i < kFrames; ++i)
        {
            ASSERT_EQ(BinkDoFrame(bink), 0) << BinkGetError();
            EXPECT_EQ(Pixel(bink, 10, 10), Opaque(FrameColour(i))) << "frame " << i;
            EXPECT_EQ(Pixel(bink, 0, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
            BinkNextFrame(bink);
        }
        // Past the last frame the movie starts again.
        EXPECT_EQ(bink->FrameNum, 1u);
        ASSERT_EQ(BinkDoFrame(bink), 0);
        EXPECT_EQ(Pixel(bink, 5, 5), Opaque(FrameColour(0)));
        // Frame numbers count from 1 while FrameColour counts from 0, so frame 4 has colour 3. The
        // second jump goes backwards, to frame 2 and colour 1.
        BinkGoto(bink, 4, 0);
        ASSERT_EQ(BinkDoFrame(bink), 0);
        EXPECT_EQ(Pixel(bink, 5, 5), Opaque(FrameColour(3)));
        BinkGoto(bink, 2, 0);
        ASSERT_EQ(BinkDoFrame(bink), 0);
        EXPECT_EQ(Pixel(bink, 5, 5), Opaque(FrameColour(1)));
        BinkClose(bink);
    }
}

TEST_F(MovieTest, CopyIsClippedToTheSurface)
{
    HBINK bink = BinkOpen(m_path.c_str(), 0);
    ASSERT_NE(bink, nullptr);
    ASSERT_EQ(BinkDoFrame(bink), 0);
    // A surface narrower and shorter than the movie, with a guard after it.
    std::vector<uint8_t> surface(16 * 4 * 8 + 16, 0xAB);
    // The surface is 16 pixels wide and 8 rows high, 16 * 4 * 8 = 512 bytes. The 16 bytes after it
    // hold 0xAB and must still do so after the copy.
    EXPECT_EQ(BinkCopyToBuffer(bink, surface.data(), 16 * 4, 8, 0, 0, 0x80000005u), 0);
    EXPECT_EQ(surface[0], 255);
    // Byte 4 is the blue of the second pixel, just past the white corner.
    EXPECT_EQ(surface[4], FrameColour(0)[0]);
    for (size_t i = 16 * 4 * 8; i < surface.size(); ++i)
        EXPECT_EQ(surface[i], 0xAB);
    // An unknown surface type copies nothing.
    EXPECT_NE(BinkCopyToBuffer(bink, surface.data(), 16 * 4, 8, 0, 0, 9), 0);
    BinkClose(bink);
}

TEST_F(MovieTest, NextFrameIsDueAtTheMovieRate)
{
    HBINK bink = BinkOpen(m_path.c_str(), 0);
    ASSERT_NE(bink, nullptr);
    // Nothing has been shown yet, so the first frame is due at once.
    EXPECT_EQ(BinkWait(bink), 0);
    ASSERT_EQ(BinkDoFrame(bink), 0);
    BinkNextFrame(bink);
    EXPECT_EQ(BinkWait(bink), 1); // due 0.1 s after the first
    // At 10 frames a second the next frame is due after 100 ms, and 150 ms is safely beyond that.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(BinkWait(bink), 0);
    BinkClose(bink);
}

TEST(Movie, TheChosenSoundTrackPlays)
{
    // SDL's dummy driver lets the sound code run on a machine without an audio device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string path = ::testing::TempDir() + "tracks" + std::to_string(::getpid()) + ".int";
    std::vector<host::movie::SoundTrack> tracks;
    // Five pitches from 200 to 600 Hz, so the samples found in the buffer tell which track was
    // chosen.
    for (int t = 0; t < 5; ++t)
        tracks.push_back(Tone(200.0 + 100.0 * t));
    std::vector<std::vector<uint8_t>> frames = MakeFrames();
    frames.resize(2);
    ASSERT_TRUE(host::movie::WriteMovie(path, kWidth, kHeight, kFps, frames, tracks));

    LPDIRECTSOUND8 sound = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DS_OK);
    ASSERT_EQ(sound->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    ASSERT_EQ(BinkSetSoundSystem(BinkOpenDirectSound, reinterpret_cast<uintptr_t>(sound)), 1);
    U32 chosen = 4;
    // The sound system and the track are both set before BinkOpen, which is told by BINKSNDTRACK
    // to heed the choice. Tracks count from 0 here, so 4 is the last, at 600 Hz.
    BinkSetSoundTrack(1, &chosen);
    HBINK bink = BinkOpen(path.c_str(), BINKSNDTRACK);
    ASSERT_NE(bink, nullptr) << BinkGetError();
    EXPECT_EQ(bink->NumTracks, 5u);
    ASSERT_EQ(BinkDoFrame(bink), 0);
    IDirectSoundBuffer* buffer = host::movie::SoundBufferOf(bink);
    ASSERT_NE(buffer, nullptr) << BinkGetError();
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER), DS_OK);
    // The buffer holds the whole track: 22050 samples of 2 bytes make 44100. Locking from offset 0
    // does not wrap, so it all lies in the first part.
    ASSERT_EQ(bytes1, tracks[4].samples.size() * 2);
    EXPECT_EQ(std::memcmp(part1, tracks[4].samples.data(), bytes1), 0);
    buffer->Unlock(part1, bytes1, part2, bytes2);
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_NE(status & DSBSTATUS_PLAYING, 0u);
    // The movie goes first because its buffer belongs to the sound device, which is detached and
    // released after it.
    BinkClose(bink);
    BinkSetSoundSystem(nullptr, 0);
    sound->Release();
    std::remove(path.c_str());
}

TEST(Movie, BrokenFilesAreRefusedOrStop)
{
    const std::string path = ::testing::TempDir() + "broken" + std::to_string(::getpid()) + ".int";
    ASSERT_TRUE(host::movie::WriteMovie(path, kWidth, kHeight, kFps, MakeFrames(), {Tone(300)}));
    std::ifstream in(path, std::ios::binary);
    // The good file is kept in memory because the loop below overwrites it on disk.
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    EXPECT_EQ(BinkOpen((path + ".missing").c_str(), 0), nullptr);
    EXPECT_NE(std::string(BinkGetError()), "");
    // An empty file, plain text, the first 64 bytes, the first half, and a movie short of its last
    // 7 bytes.
    const std::vector<std::string> broken = {"", "not a movie at all, just text", whole.substr(0, 64),
                                             whole.substr(0, whole.size() / 2), whole.substr(0, whole.size() - 7)};
    for (const std::string& bytes : broken)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before BinkOpen reads the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        HBINK bink = BinkOpen(path.c_str(), BINKPRELOADALL);
        // Refusing a damaged file is a valid outcome, and there is then nothing to close.
        if (!bink)
            continue;
        // What opens decodes frames or stops; never past its end.
        for (U32 i = 0; i < bink->Frames + 2; ++i)
        {
            if (BinkDoFrame(bink) != 0)
                break;
            BinkNextFrame(bink);
        }
        BinkClose(bink);
    }
    std::remove(path.c_str());
}
