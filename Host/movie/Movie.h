// Our movie library: the calls the video layer makes, over FFmpeg's
// libraries. A movie is any file they read (our sample movies are Matroska
// with lossless video and PCM sound tracks); frames decode one by one into
// 32-bit pixels, the chosen sound track plays through a DirectSound buffer.
#pragma once

#include "DSound.h"
#include "Win32.h"

#include <cstdint>
#include <string>
#include <vector>

typedef uint32_t U32;
typedef int32_t S32;

// BinkOpen flags.
#define BINKSNDTRACK 0x00004000u   // open the tracks chosen with BinkSetSoundTrack
#define BINKPRELOADALL 0x00002000u // read the whole file into memory first

// BinkCopyToBuffer surface types (low bits) and flags.
#define BINKSURFACE32 3u  // B, G, R, unused bytes
#define BINKSURFACE32A 4u // B, G, R, A bytes (A opaque)
#define BINKSURFACE32R 5u // B, G, R, A bytes (A opaque), as the 32-bit textures take them
#define BINKSURFACEMASK 15u
#define BINKCOPYALL 0x80000000u

struct BinkMovie; // our decoder state

typedef struct BINK
{
    U32 Width;
    U32 Height;
    U32 Frames;   // frames in the movie
    U32 FrameNum; // the frame to decode next, from 1
    U32 FrameRate;
    U32 FrameRateDiv;
    U32 NumTracks; // sound tracks
    BinkMovie* movie;
} BINK, *HBINK;

// What BinkSetSoundSystem takes: opens the sound output from its parameter.
typedef S32(WINAPI* BINKSNDSYSOPEN)(uintptr_t param);

// Null when the file is missing or no decoder reads it.
HBINK BinkOpen(const char* name, U32 flags);
void BinkClose(HBINK bink);
// Non-zero while the next frame is not yet due.
S32 BinkWait(HBINK bink);
// Decodes frame FrameNum; starts the sound at the first frame. 0 on success.
S32 BinkDoFrame(HBINK bink);
// Copies the decoded frame; 0 when copied.
S32 BinkCopyToBuffer(HBINK bink, void* dest, S32 destpitch, U32 destheight, U32 destx, U32 desty, U32 flags);
// Steps to the next frame; after the last one back to the first.
void BinkNextFrame(HBINK bink);
// Moves to a frame (from 1); the next BinkDoFrame decodes it.
void BinkGoto(HBINK bink, U32 frame, S32 flags);
// The sound output for the movies opened after it.
S32 BinkSetSoundSystem(BINKSNDSYSOPEN open, uintptr_t param);
S32 WINAPI BinkOpenDirectSound(uintptr_t param);
// The sound tracks (by index) the next BinkOpen with BINKSNDTRACK plays.
void BinkSetSoundTrack(U32 total_tracks, U32* tracks);
// Volume of a track: 32768 is unity, 0 silent.
void BinkSetVolume(HBINK bink, U32 trackid, S32 volume);
// The text of the last failure.
const char* BinkGetError();

namespace host::movie
{
// FFmpeg's libraries load at the first movie opened or written, or at
// LoadLibraries. One line tells how that went (which libraries and how long,
// or which is missing); it goes to the function set here, nowhere when none.
using LibraryNote = void (*)(const char* line);
void SetLibraryNote(LibraryNote note);
// Loads them once. False when a library or one of its functions is missing:
// BinkGetError tells which, and every movie then fails to open with it.
bool LoadLibraries();

// Movies made by our tools and tests: lossless video of the given frames
// (B, G, R, A bytes, width x height each) and 16-bit PCM sound tracks.
struct SoundTrack
{
    int channels = 1;
    int rate = 22050;
    std::vector<int16_t> samples; // interleaved
};

bool WriteMovie(const std::string& linuxPath, int width, int height, int fps,
                const std::vector<std::vector<uint8_t>>& frames, const std::vector<SoundTrack>& tracks,
                std::string* error = nullptr);

// The played sound of the current movie, for tests: the DirectSound buffer
// a movie made (null when it has none).
IDirectSoundBuffer* SoundBufferOf(HBINK bink);
} // namespace host::movie
