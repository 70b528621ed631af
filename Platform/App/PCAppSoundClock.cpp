// The sound mixed by the game's frame clock into a file (VAREK_SOUND_FILE).
#include "PCAppMain.h"

#include "DSound.h"
#include "PCClock.h"
#include "RDSound3D.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// VAREK_SOUND_FILE: the device's own pulls are held and the mix is taken by
// the game's frame clock into the file, so a run that listens to it hears
// at each game second what the game played then, however fast or slow its
// frames go on the wall clock.
struct SoundByFrames
{
    std::FILE* File = nullptr;
    int64_t StartMicroseconds = -1; // the frame clock when a device was first found
    uint64_t Mixed = 0;             // frames written since
    std::vector<int16_t> Block;
};
SoundByFrames s_SoundByFrames;
} // namespace

void PCApp_StartSoundByFrames()
{
    const char* path = std::getenv("VAREK_SOUND_FILE");
    if (!path || !*path)
        return;
    s_SoundByFrames.File = std::fopen(path, "wb");
    if (!s_SoundByFrames.File)
    {
        std::fprintf(stderr, "Varek: VAREK_SOUND_FILE=\"%s\" cannot be written: the sound plays as usual\n", path);
        return;
    }
    std::printf("Varek: sound mixed by the frame clock into %s\n", path);
    std::fflush(stdout);
}

// Mixes up to the frame clock's present; nothing while no device is open.
void PCApp_MixSoundToFrameClock()
{
    SoundByFrames& s = s_SoundByFrames;
    if (!s.File || !host::DirectSoundHold(true))
        return;
    const DWORD rate = host::DirectSoundDeviceRate();
    if (s.StartMicroseconds < 0)
    {
        s.StartMicroseconds = g_PCClock.m_ll_FrameClockMicroseconds;
        return;
    }
    const int64_t elapsed = g_PCClock.m_ll_FrameClockMicroseconds - s.StartMicroseconds;
    const uint64_t due = static_cast<uint64_t>(elapsed) * rate / 1000000u;
    constexpr int kBlockFrames = 1024;
    s.Block.resize(size_t(kBlockFrames) * 2);
    bool wrote = false;
    while (s.Mixed < due)
    {
        const int frames = static_cast<int>(std::min<uint64_t>(due - s.Mixed, kBlockFrames));
        // The sound engine's mixer keeps ahead of the device by its own
        // rounds on the wall clock; a round here keeps it ahead however fast
        // the frames go.
        if (RDSound3D* renderer = GetCurrentRDSound3D())
            renderer->MixRoundNow();
        if (!host::DirectSoundMixFrames(s.Block.data(), frames))
            break;
        std::fwrite(s.Block.data(), sizeof(int16_t) * 2, static_cast<size_t>(frames), s.File);
        s.Mixed += static_cast<uint64_t>(frames);
        wrote = true;
    }
    if (wrote)
    {
        // A round after the last block too: the mixer is then full ahead of
        // what was written, so a sound the next frame starts lands at the
        // same place whether or not the mixer's own timer ran in between (it
        // finds nothing to do until the next blocks are written).
        if (RDSound3D* renderer = GetCurrentRDSound3D())
            renderer->MixRoundNow();
        // Read while the game runs.
        std::fflush(s.File);
    }
}
