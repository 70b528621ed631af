// The software voices: each plays one resource through a chain of nodes and
// offers its output node as one input of the sound manager's mixer.
// SampleVoice plays a sample, MultiTrackVoice mixes the 2 to 8 tracks of a
// MultiTrack resource, SilenceVoice counts the time of a silence.
#pragma once

#include <cstdint>
#include <vector>

#include "MixerNode.h"
#include "SChunkStream.h"
#include "SourceChain.h"
#include "Sources.h"

class Voice
{
public:
    Voice() = default;
    // Voices hold nodes through raw pointers, so a copy would share them and they could be deleted
    // twice.
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Kind 1, 16 bits, 1 or 2 channels.
    virtual int32_t IsFormatSupported(const SndFormat* format);
    // Answers 0 and keeps the earlier format when the new one is not supported.
    virtual int32_t SetFormat(const SndFormat* format);
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void SeekTime(SndReal time) = 0;
    virtual void FadeTo(SndReal duration, uint32_t curve, SndReal target) = 0;
    // The fade level at once; a running fade stops.
    virtual void SetLevel(SndReal dB) = 0;
    virtual SndReal GetTime() = 0;
    virtual void GetGains(SndReal* left, SndReal* right) = 0;
    // The node stays the voice's own. A SilenceVoice has none after a failed change of source, so
    // test the answer for null.
    virtual ToolNode* GetOutputNode() = 0;
    // Asks the output node, so a voice ends when its last node does.
    virtual int32_t IsFinished();
    virtual int32_t SetParams(const SndPar* par) = 0;
    // Does nothing here; only a voice with separate tracks has something to fade, and
    // MultiTrackVoice overrides this and SetTrackLevel.
    virtual void FadeTrack(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key);
    virtual void SetTrackLevel(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key);
    // The base version zeroes the record, so a voice without fades still hands out defined values.
    virtual void GetFadeState(SndFadeState* out);
    virtual void SetFadeState(const SndFadeState* state);

    SndToolResource* GetResource() const { return m_pResource; }

protected:
    // Protected, so code outside the classes cannot delete a voice and has to use
    // ReleaseToolVoice.
    virtual ~Voice() = default;
    // The output format, set through SetFormat. SilenceVoice reads its rate and channels when it
    // builds a source, so the format has to be set first.
    SndFormat m_stFormat{};
    SndToolResource* m_pResource = nullptr;
};

class ToolVoice : public Voice
{
public:
    // Gets the base pointer; the one of SilenceVoice casts it down to its own class before the
    // delete, since the destructor there is private.
    typedef void (*ReleaseFunction)(ToolVoice* voice);
    virtual int32_t ReplaceSource(const SndSourceDesc* desc, SndToolResource* resource) = 0;
    virtual int32_t SwitchResource(const SndSourceDesc* desc, SndToolResource* resource) = 0;
    // Has to be set before a voice is handed out: ReleaseToolVoice skips the call when it is null
    // and then only clears the caller's pointer.
    ReleaseFunction m_pfnRelease = nullptr;

protected:
    SndSourceDesc m_stDesc{};
};

// Has one chain and no separate tracks, so it leaves the track calls to the empty base versions.
class SampleVoice : public ToolVoice
{
public:
    static int32_t Create(ToolVoice** out, const SndSourceDesc* desc, const SndFormat* output,
                          SndToolResource* resource, const SndPar* par);
    void Pause() override;
    void Resume() override;
    void SeekTime(SndReal time) override;
    void FadeTo(SndReal duration, uint32_t curve, SndReal target) override;
    void SetLevel(SndReal dB) override;
    SndReal GetTime() override;
    void GetGains(SndReal* left, SndReal* right) override;
    ToolNode* GetOutputNode() override;
    int32_t SetParams(const SndPar* par) override;
    void GetFadeState(SndFadeState* out) override;
    void SetFadeState(const SndFadeState* state) override;
    int32_t ReplaceSource(const SndSourceDesc* desc, SndToolResource* resource) override;
    int32_t SwitchResource(const SndSourceDesc* desc, SndToolResource* resource) override;

    SourceChain* GetChain() const { return m_pChain; }
    SSource* GetSource() const { return m_pSource; }

private:
    ~SampleVoice() override;
    static void Release(ToolVoice* voice);
    int32_t Build(const SndSourceDesc* desc, SndToolResource* resource);
    void Drop();

    SSource* m_pSource = nullptr;
    SSource* m_pPending = nullptr;
    SourceChain* m_pChain = nullptr;
    int32_t m_lSourceKey = -1;
};

// Overrides the track calls too, since each Track carries a FadeFilter of its own.
class MultiTrackVoice : public ToolVoice
{
public:
    static int32_t Create(ToolVoice** out, const SndSourceDesc* desc, const SndFormat* output,
                          SndToolResource* resource, const SndPar* par);
    void Pause() override;
    void Resume() override;
    void SeekTime(SndReal time) override;
    void FadeTo(SndReal duration, uint32_t curve, SndReal target) override;
    void SetLevel(SndReal dB) override;
    SndReal GetTime() override;
    void GetGains(SndReal* left, SndReal* right) override;
    ToolNode* GetOutputNode() override;
    int32_t SetParams(const SndPar* par) override;
    void FadeTrack(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key) override;
    void SetTrackLevel(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key) override;
    void GetFadeState(SndFadeState* out) override;
    void SetFadeState(const SndFadeState* state) override;
    int32_t ReplaceSource(const SndSourceDesc* desc, SndToolResource* resource) override;
    int32_t SwitchResource(const SndSourceDesc* desc, SndToolResource* resource) override;

    // One track's leg between the shared chunk stream and the shared mixer: stream to chain, chain
    // to fade, fade to mixer. There is one key per link, so each link can be named on its own.
    struct Track
    {
        SourceChain* pChain;
        FadeFilter* pFade;
        int32_t lKeyChain; // chain <- chunk stream
        int32_t lKeyFade;  // track fade <- chain
        int32_t lKeyMixer; // mixer <- track fade
        uint32_t bDirty;
    };
    // A reference to the voice's own vector, so it and its elements are good only until the tracks
    // change.
    const std::vector<Track>& GetTracks() const { return m_aTracks; }
    SChunkStream* GetChunkStream() const { return m_pChunks; }
    MixerNode* GetMixer() const { return m_pMixer; }

private:
    ~MultiTrackVoice() override;
    static void Release(ToolVoice* voice);
    int32_t Build();
    void ApplyParams();
    void Convert(const SndPar* par);
    void DisconnectAll();
    void Drop();
    // Takes a plain function pointer, so a lambda passed here cannot capture anything.
    void ForEachNode(void (*action)(ToolNode*));

    SSource* m_pSource = nullptr;
    SSource* m_pPending = nullptr;
    SChunkStream* m_pChunks = nullptr;
    int32_t m_lChunkKey = -1;
    std::vector<Track> m_aTracks;
    MixerNode* m_pMixer = nullptr;
    Resampler* m_pResampler = nullptr;
    VolumePanFilter* m_pGain = nullptr;
    FadeFilter* m_pMaster = nullptr;
    int32_t m_lKeyResampler = -1, m_lKeyGain = -1, m_lKeyMaster = -1;
    uint32_t m_ulTrackCount = 0;
    uint32_t m_ulChannelKey = 0;
    uint32_t m_ulHighestRate = 0;
    PrivSndPar m_stPar{};
};

// Its source is also its output node. With no samples to scale, fades, levels and parameters have
// nothing to act on and are accepted without effect.
class SilenceVoice : public ToolVoice
{
public:
    static int32_t Create(ToolVoice** out, const SndFormat* output, SndToolResource* resource);
    void Pause() override;
    void Resume() override;
    void SeekTime(SndReal time) override;
    void FadeTo(SndReal, uint32_t, SndReal) override {}
    void SetLevel(SndReal) override {}
    SndReal GetTime() override;
    void GetGains(SndReal* left, SndReal* right) override;
    ToolNode* GetOutputNode() override { return m_pSource; }
    int32_t SetParams(const SndPar*) override { return 0; }
    // Answers 0 and leaves the running source as it is; SwitchResource is the call that starts a
    // new silence.
    int32_t ReplaceSource(const SndSourceDesc*, SndToolResource*) override { return 0; }
    int32_t SwitchResource(const SndSourceDesc* desc, SndToolResource* resource) override;

private:
    ~SilenceVoice() override { delete m_pSource; }
    static void Release(ToolVoice* voice);
    // Needs the format already set. Answers 0, or -1 with m_pSource left null.
    int32_t MakeSource(SndToolResource* resource);
    // Owned by the voice and null after a failed MakeSource, which is why Pause, Resume, SeekTime
    // and GetTime test it.
    SSilence* m_pSource = nullptr;
};

// By resource type: 1 a SampleVoice, 13 a MultiTrackVoice (2 to 8 tracks),
// 15 a SilenceVoice. 0 with the voice, else -1 and none.
int32_t CreateToolVoice(ToolVoice** out, const SndSourceDesc* desc, const SndFormat* output,
                        SndToolResource* resource, const SndPar* par);
// Drops the voice through its own release function.
void ReleaseToolVoice(ToolVoice** voice);
// The voices' start-up and shut-down hooks of the sound manager.
int32_t SND_fn_bStartToolVoices();
void SND_fn_vStopToolVoices();
void EmptyRoutineThunk();
