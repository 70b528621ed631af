// The node chain of one sound (or one MultiTrack track): decoder, resampler,
// gain node and fade node, connected in that order, owned by its voice.
#pragma once

#include <cstdint>

#include "Decoders.h"
#include "FadeFilter.h"
#include "Resampler.h"
#include "ToolResource.h"
#include "VolumePan.h"
#include "sndmath.h"

class SourceChain
{
public:
    SourceChain() = default;
    SourceChain(const SourceChain&) = delete;
    SourceChain& operator=(const SourceChain&) = delete;
    ~SourceChain() { Release(); }

    // A new chain for the formats, codec type and resource; 0 or -1.
    static int32_t Create(SourceChain** out, const SndFormat* source, const SndFormat* output, uint32_t codec,
                          SndToolResource* resource);
    // Makes or reuses every node and connects them; on failure the nodes are
    // released.
    int32_t Init(const SndFormat* source, const SndFormat* output, uint32_t codec, SndToolResource* resource);
    // The voice moves to another resource: nodes kept where they fit.
    int32_t Reconfigure(const SndFormat* source, const SndFormat* output, uint32_t codec, SndToolResource* resource);
    void SetParams(const PrivSndPar* par);
    // Connects the decoder to a source: the key, -1 on failure.
    int32_t Connect(ToolNode* source);
    int32_t Disconnect(int32_t key);
    SndReal GetTime();
    void SeekTime(SndReal time);
    void GetGains(SndReal* left, SndReal* right);
    void FadeTo(SndReal duration, uint32_t curve, SndReal target);
    void SetLevel(SndReal dB);
    void GetFadeState(SndFadeState* out);
    void SetFadeState(const SndFadeState* state);
    void Pause();
    void Resume();
    void Release();

    // The fade node, else the gain node, else the decoder.
    ToolNode* GetOutputNode() const;
    TDecoder* GetDecoder() const { return m_pDecoder; }
    Resampler* GetResampler() const { return m_pResampler; }
    VolumePanFilter* GetGainNode() const { return m_pGain; }
    FadeFilter* GetFadeNode() const { return m_pFade; }

private:
    SndFormat m_stSource{};
    SndFormat m_stOutput{};
    uint32_t m_ulCodec = 0;
    SndToolResource* m_pResource = nullptr;
    TDecoder* m_pDecoder = nullptr;
    Resampler* m_pResampler = nullptr;
    VolumePanFilter* m_pGain = nullptr;
    FadeFilter* m_pFade = nullptr;
    int32_t m_lKeyFade = -1;      // fade <- gain
    int32_t m_lKeyResampler = -1; // resampler <- decoder
    int32_t m_lKeyGain = -1;      // gain <- resampler or decoder
    int32_t m_lLastAngle = 0;
    SndReal m_rLatency = 0;
};

// What the voices ask of the renderer: its latency and its speaker mode.
class SndRenderer;
void SND_fn_vSetToolVoiceRenderer(SndRenderer* renderer, uint32_t speakerMode);
SndRenderer* SND_fn_pGetToolVoiceRenderer();
uint32_t SND_fn_ulGetToolVoiceSpeakerMode();
