// What the movie library's files share.
#pragma once

#include "AvLibraries.h"
#include "Movie.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace host::movie
{
// Where the demuxer reads from: the whole file in memory, or the open file.
struct Source
{
    std::vector<uint8_t> image; // preloaded file
    HANDLE file = INVALID_HANDLE_VALUE;
    uint64_t size = 0;
    uint64_t position = 0; // in the image
};

// A demuxer over a source, with its own reading position.
struct Demuxer
{
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    Source* source = nullptr;
    uint64_t filePosition = 0; // where this demuxer reads in an open file

    ~Demuxer();
    bool Open(Source& src, std::string& error);
};

void SetError(const std::string& text);

// The chosen sound track decoded whole into 16-bit PCM (one or two channels
// at the track's rate). False when the track cannot be decoded.
bool DecodeSoundTrack(Source& src, int streamIndex, SoundTrack& out, std::string& error);
} // namespace host::movie

struct BinkMovie
{
    host::movie::Source source;
    host::movie::Demuxer demuxer;
    AVCodecContext* video = nullptr;
    int videoStream = -1;
    std::vector<int> soundStreams; // demuxer stream index of each sound track
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<uint8_t> pixels; // the decoded frame, B, G, R, A bytes
    U32 decoded = 0;             // the frame held in pixels (from 1), 0 none
    U32 nextFromDecoder = 1;     // the frame the decoder gives next
    bool flushed = false;        // the decoder was told the input ended

    // Timing: frames shown since the first one was decoded.
    bool started = false;
    std::chrono::steady_clock::time_point start;
    uint64_t shown = 0;

    // Sound.
    int track = -1; // chosen sound track, -1 none
    LPDIRECTSOUND8 sound = nullptr;
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    LONG volume = 0; // hundredths of a decibel
    bool soundStarted = false;

    ~BinkMovie();
};
