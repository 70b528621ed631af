// The sample's sound data: a bank-mode project "gamesnd" with one bank set
// per world list (named "0x%08x" with the list's key), each loading three
// banks: effects (four tones), music (a theme of two notes that loops) and,
// in the language folder, a voice line. Every sound is a steady tone of its
// own frequency, so that a recording of the mix tells them apart.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PackFileWriter.h"
#include "UniverseWriter.h"
#include "SoundDataWriter.h"

namespace fix
{
// Editor ids of the sample's events.
inline constexpr uint32_t kSampleChime = 0x00010001; // effect, 3D: 1000 Hz for 0.6 s, IMA-ADPCM
inline constexpr uint32_t kSampleBell = 0x00010002;  // effect, 3D: 1500 Hz for 0.4 s, adaptive codec
inline constexpr uint32_t kSampleMusic = 0x00020001; // music, 2D: a theme of 220 Hz then 330 Hz, 0.5 s each
// Music of a fight (kinds 3 and 4), 2D and quieter than the rest: a theme
// of 180 Hz then 200 Hz that loops, and a victory note of 140 Hz for 1.5 s;
// low and soft, so that runs reading the voice line's tone while a fight
// goes on hear nothing of them there. Each fades out the music playing
// before it starts (a StopNGo event), so one music plays at a time.
inline constexpr uint32_t kSampleBattleMusic = 0x00020002;
inline constexpr uint32_t kSampleVictoryMusic = 0x00020003;
// A steady theme, 2D: one 260 Hz note without ramps, its two halves joined
// in phase, that loops, so that its level holds still from window to window
// (13 whole cycles in a 50 ms window: no leak into the other tones' windows).
inline constexpr uint32_t kSampleSteadyMusic = 0x00020004;
inline constexpr uint32_t kSampleVoice = 0x00030001; // voice line, 3D: 600 Hz for 1.2 s, IMA-ADPCM
// The camera's cut (the whoosh its cut state plays), an effect, 3D on the
// camera: 2400 Hz for 0.5 s, IMA-ADPCM.
inline constexpr uint32_t kSampleCameraCut = 0xf006002e;
// A box landing after its tip over an edge, an effect, 3D on the box:
// 2800 Hz for 0.5 s, IMA-ADPCM.
inline constexpr uint32_t kSampleBoxLanding = 0xf0060047;

inline constexpr double kSampleChimeHz = 1000.0;
inline constexpr double kSampleBellHz = 1500.0;
inline constexpr double kSampleMusicHz[2] = {220.0, 330.0};
inline constexpr double kSampleBattleMusicHz[2] = {180.0, 200.0};
inline constexpr double kSampleVictoryMusicHz = 140.0;
inline constexpr double kSampleSteadyMusicHz = 260.0;
inline constexpr double kSampleSteadyMusicAmplitude = 6000.0;
inline constexpr double kSampleVoiceHz = 600.0;
inline constexpr double kSampleVoiceSeconds = 1.2;
inline constexpr double kSampleCameraCutHz = 2400.0;
inline constexpr double kSampleBoxLandingHz = 2800.0;
inline constexpr uint32_t kSampleSoundRate = 22050;

struct SampleSoundFiles
{
    // Files of the main sound bigfile, by the names the engine resolves
    // ("sound/gamesnd.sp0", "sound/english/voice.sb0", ...).
    std::vector<std::pair<std::string, std::vector<uint8_t>>> Main;
};

// The project with a bank set for each world list key; `key` is the
// engine's SndToc key function.
SampleSoundFiles SampleSoundData(const std::vector<uint32_t>& worldListKeys, const SndTocKeyFunction& key);

// The object of the first world whose sound zone, reached by the hero or
// the listener on arrival, starts the music theme and plays the chime and
// the voice line on the object (4 units along +x of the world's origin).
inline constexpr uint32_t kSampleSoundObject = 0x0E000B00;
void AddSampleSoundObject(UniverseFiles& universe);

// The main sound bigfile holding them. The engine reads its language
// folders from the main bigfile too, so the localised one stays empty.
PackImage SampleSoundBigfile(const SampleSoundFiles& files);
} // namespace fix
