#include "SampleSound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ByteWriter.h"
#include "GaoWriter.h"
#include "ModifierWriter.h"
#include "SoundCodecWriter.h"

namespace fix
{
namespace
{
constexpr uint32_t kCodecAdpcm = 2;
constexpr uint32_t kCodecIma = 3;
constexpr uint32_t kDefaultDistance = 0xFFFFFFFEu; // -2: the project's roll-off
constexpr uint32_t kOne = 0x10000;
constexpr double kFightMusicAmplitude = 3000;

// A tone with 10 ms ramps at both ends, so that no click marks its edges.
std::vector<int16_t> Tone(double hz, double seconds, double amplitude)
{
    const size_t n = size_t(seconds * kSampleSoundRate);
    const size_t ramp = kSampleSoundRate / 100;
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double edge = std::min({1.0, double(i) / double(ramp), double(n - 1 - i) / double(ramp)});
        pcm[i] = int16_t(std::lround(amplitude * edge * std::sin(2 * M_PI * hz * double(i) / kSampleSoundRate)));
    }
    return pcm;
}

void Put(SoundDescriptor& d, size_t at, uint32_t value)
{
    std::memcpy(d.data() + at, &value, 4);
}

// A tone of whole cycles without ramps: played back to back, its copies
// join without a seam.
std::vector<int16_t> SteadyTone(double hz, double seconds, double amplitude)
{
    const size_t n = size_t(seconds * kSampleSoundRate);
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i)
        pcm[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / kSampleSoundRate)));
    return pcm;
}

// A mono sample mixed in software, its coded data in block 1 of the bank.
struct CodedSample
{
    std::vector<uint8_t> Bytes;
    uint32_t Frames = 0;
    uint32_t Codec = 0;
};

CodedSample Ima(const std::vector<int16_t>& pcm)
{
    return {EncodeIma(pcm, 1), uint32_t(pcm.size()), kCodecIma};
}

CodedSample Adaptive(const std::vector<int16_t>& pcm)
{
    CodedSample s;
    s.Bytes = EncodeAdpcm(pcm, 1, AdpcmOptions{}, &s.Frames);
    s.Codec = kCodecAdpcm;
    return s;
}

SoundDescriptor Describe(uint32_t id, const CodedSample& s, uint32_t offset)
{
    SoundDescriptor d = MakeSampleDescriptor(id, uint32_t(s.Bytes.size()), offset, true);
    Put(d, 48, s.Frames);
    Put(d, 52, uint32_t(s.Bytes.size()));
    Put(d, 64, kSampleSoundRate * 2);
    Put(d, 68, kSampleSoundRate);
    const uint16_t bits = 16, channels = 1;
    std::memcpy(d.data() + 72, &bits, 2);
    std::memcpy(d.data() + 74, &channels, 2);
    Put(d, 76, s.Codec);
    return d;
}

// A Play event of the resource at `index`; 3D events follow their object.
SoundEvent Play(uint32_t editorId, uint32_t index, bool threeD)
{
    SoundEvent e = MakeSoundEvent(editorId, 1, index);
    e.w[4] = kOne;
    for (size_t w = 7; w <= 10; ++w)
        e.w[w] = kDefaultDistance;
    e.w[13] = 1;
    e.w[14] = threeD ? 1 : 0;
    e.w[19] = threeD ? 1 : 0;
    return e;
}

// Samples of one bank, their descriptors (ids group | index) and block 1.
struct BankSamples
{
    std::vector<SoundDescriptor> Resources;
    SoundBlock Block{1, {}, 0};
    void Add(uint32_t group, const CodedSample& s)
    {
        Resources.push_back(Describe((group << 16) | uint32_t(Resources.size()), s, uint32_t(Block.bytes.size())));
        Block.bytes.insert(Block.bytes.end(), s.Bytes.begin(), s.Bytes.end());
    }
};

std::vector<uint8_t> EffectsBank()
{
    BankSamples b;
    b.Add(1, Ima(Tone(kSampleChimeHz, 0.6, 12000)));
    b.Add(1, Adaptive(Tone(kSampleBellHz, 0.4, 10000)));
    b.Add(1, Ima(Tone(kSampleCameraCutHz, 0.5, 10000)));
    b.Add(1, Ima(Tone(kSampleBoxLandingHz, 0.5, 10000)));
    SoundBankDesc bank;
    bank.events = {Play(kSampleChime, 0, true), Play(kSampleBell, 1, true), Play(kSampleCameraCut, 2, true),
                   Play(kSampleBoxLanding, 3, true)};
    bank.resources = b.Resources;
    bank.blocks = {b.Block};
    return BuildSoundBank(bank);
}

// A theme that loops from its first part: the two resources from `first`
// played back to back, its element array at `at` in the data block.
SoundDescriptor Theme(uint32_t index, uint32_t first, uint32_t at, ByteWriter& elements)
{
    for (uint32_t i = first; i < first + 2; ++i) // {resource index, repeat 0, group end 0}: each part once
    {
        elements.U32(i);
        elements.U32(0);
        elements.U32(0);
    }
    SoundDescriptor theme = MakeDescriptor((2u << 16) | index, 12);
    Put(theme, 12, at);
    Put(theme, 32, kOne);        // one second
    Put(theme, 40, 2);           // elements
    Put(theme, 44, 0xFFFFFFFFu); // no ending part
    return theme;
}

// The fight's notes themselves; the game names the fight's themes by the
// StopNGo events that lead into them.
constexpr uint32_t kBattleNotes = 0x00020012;
constexpr uint32_t kVictoryNote = 0x00020013;
constexpr uint32_t kFightMusicStopFade = kOne / 2; // half a second

// A StopNGo event on the music: it fades out every music that plays, waits
// until one has ended and then plays the event at `then`, so that a fight's
// theme takes the place of the music before it instead of sounding over it.
SoundEvent StopMusicThenPlay(uint32_t editorId, uint32_t then)
{
    SoundEvent e = MakeSoundEvent(editorId, 4); // no event of its own to stop
    e.w[3] = then;
    e.w[4] = kFightMusicStopFade;
    e.w[7] = 1; // every play of the music
    return e;
}

// The theme, the battle theme (two notes of their own, looping too), the
// victory theme (one note, once) and the steady theme (looping).
std::vector<uint8_t> MusicBank()
{
    BankSamples b;
    b.Add(2, Adaptive(Tone(kSampleMusicHz[0], 0.5, 8000)));
    b.Add(2, Ima(Tone(kSampleMusicHz[1], 0.5, 8000)));
    ByteWriter elements;
    b.Resources.push_back(Theme(2, 0, 0, elements));
    b.Add(2, Ima(Tone(kSampleBattleMusicHz[0], 0.5, kFightMusicAmplitude)));
    b.Add(2, Ima(Tone(kSampleBattleMusicHz[1], 0.5, kFightMusicAmplitude)));
    b.Resources.push_back(Theme(5, 3, 24, elements));
    b.Add(2, Ima(Tone(kSampleVictoryMusicHz, 1.5, kFightMusicAmplitude)));
    const std::vector<int16_t> steady = SteadyTone(kSampleSteadyMusicHz, 0.5, kSampleSteadyMusicAmplitude);
    b.Add(2, Ima(steady));
    b.Add(2, Ima(steady));
    b.Resources.push_back(Theme(9, 7, 48, elements));
    // The steady theme comes in over a tenth of a second: a sudden start
    // would click through every tone's window.
    SoundEvent steadyEvent = Play(kSampleSteadyMusic, 9, false);
    steadyEvent.w[5] = kOne / 10;
    SoundBankDesc bank;
    bank.data = elements.TakeBuffer();
    bank.events = {Play(kSampleMusic, 2, false),
                   Play(kBattleNotes, 5, false),
                   Play(kVictoryNote, 6, false),
                   steadyEvent,
                   StopMusicThenPlay(kSampleBattleMusic, 1),
                   StopMusicThenPlay(kSampleVictoryMusic, 2)};
    bank.resources = b.Resources;
    bank.blocks = {b.Block};
    return BuildSoundBank(bank);
}

std::vector<uint8_t> VoiceBank()
{
    BankSamples b;
    b.Add(3, Ima(Tone(kSampleVoiceHz, kSampleVoiceSeconds, 12000)));
    SoundBankDesc bank;
    bank.events = {Play(kSampleVoice, 0, true)};
    bank.resources = b.Resources;
    bank.blocks = {b.Block};
    return BuildSoundBank(bank);
}
} // namespace

SampleSoundFiles SampleSoundData(const std::vector<uint32_t>& worldListKeys, const SndTocKeyFunction& key)
{
    SoundProjectDesc project;
    for (uint32_t list : worldListKeys)
    {
        char name[16];
        std::snprintf(name, sizeof name, "0x%08x", list);
        project.bankSets.push_back({name, {"effects", "music", "voice"}});
    }
    // Full volume up to 2 units, fading out between 30 and 60.
    project.rollOff = {2 * kOne, 0xFFFFFFFFu, 30 * kOne, 60 * kOne};
    project.toc = {{"effects.sb0", false}, {"music.sb0", false}, {"voice.sb0", true}};
    SampleSoundFiles files;
    files.Main = {{"sound/gamesnd.sp0", BuildSoundProject(project, key)},
                  {"sound/effects.sb0", EffectsBank()},
                  {"sound/music.sb0", MusicBank()},
                  {"sound/english/voice.sb0", VoiceBank()}};
    return files;
}

void AddSampleSoundObject(UniverseFiles& universe)
{
    constexpr uint32_t kSoundZone = 15;
    SoundZoneBlock zone;
    zone.Enter = {{kSampleMusic, 0}, {kSampleChime, 2}, {kSampleVoice, 1}};
    zone.EnterZone = {2, {0, 0, 0}, {}, 50.0f}; // a sphere round the object
    UniverseObject object{kSampleSoundObject, {}};
    object.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdExtended;
    object.Object.ObjectMatrix = Matrix::Translated(4.0f, 0.0f, 0.0f);
    object.Object.Extended.ModifierList = ModifierRecords({{kSoundZone, 0, SoundZoneBlockBytes(zone)}});
    universe.Worlds.front().Objects.push_back(object);
}

PackImage SampleSoundBigfile(const SampleSoundFiles& files)
{
    PackFileWriter pack;
    for (const auto& [name, bytes] : files.Main)
        pack.Add(name, bytes);
    return pack.Build();
}
} // namespace fix
