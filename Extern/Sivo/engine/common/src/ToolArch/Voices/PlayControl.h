// Voices that chain whole resources without a gap: the play control node
// watches the data coming from an inner voice and reports the moments that
// matter; LoopVoice plays a sample's intro then its loop part for ever;
// ThemeVoice plays the elements a theme player queues, back to back.
#pragma once

#include <cstdint>

#include "Managers/sndmanager.h"
#include "Voices.h"

class PlayControlNode : public ToolNode
{
public:
    typedef void (*Callback)(void* argument);
    enum Event : uint32_t
    {
        EndOfData = 0,
        StopTimeReached = 1,
        EndNear = 2,
        PlayedOut = 3,
        EventCount = 4,
    };

    int32_t Connect(ToolNode* input) override;
    int32_t Reconnect(ToolNode* input, int32_t key) override;
    int32_t Disconnect(int32_t key) override;
    int32_t AcceptsFormat(const SndFormat* format) override;
    SndReal GetTime() override;
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller) override;
    void Reset() override;

    void SetCallbacks(Event event, Callback function, void* argument);
    // Reports StopTimeReached once `time` seconds have been rendered.
    void ArmStopAfter(SndReal time, uint32_t word);
    void SetLooping(uint32_t flag) { m_bLooping = flag; }
    // While held the node stays open without an input (it answers silence
    // and does not end), so that an input put in later is still heard.
    void SetHold(uint32_t flag) { m_bHold = flag; }
    ToolNode* GetInput() const { return m_pInput; }
    uint32_t GetPositionFrames() const { return m_ulPosition; }

private:
    friend int32_t CreatePlayControl(PlayControlNode** out, const SndFormat* format);
    void Call(Event event);
    // The tail is over: played out, then a near end held back during it.
    void EndTail();
    void StartLatency();
    int32_t LatencyFrames() const;

    struct Slot
    {
        Callback pfn;
        void* pArgument;
    };
    Slot m_aCallbacks[EventCount] = {};
    uint32_t m_bStopArmed = 0;
    uint32_t m_ulStopFrames = 0;
    uint32_t m_ulStopWord = 0;
    uint32_t m_ulStopCount = 0;
    uint32_t m_bInputEnded = 0;
    uint32_t m_bTail = 0;
    uint32_t m_bDeferredEndNear = 0;
    int32_t m_lTailFrames = 0;
    uint32_t m_ulBytesPerFrame = 4;
    uint32_t m_ulPosition = 0;
    int32_t m_lLatencyFrames = 0;
    uint32_t m_bLatencyActive = 1;
    SndReal m_rLatency = 0;
    ToolNode* m_pInput = nullptr;
    uint32_t m_bLooping = 0;
    uint32_t m_bHold = 0;
};

int32_t CreatePlayControl(PlayControlNode** out, const SndFormat* format);

// A looped sample (or MultiTrack): the intro plays once, the loop part joins
// it without a gap and repeats until the voice is stopped.
class LoopVoice : public Voice
{
public:
    void Pause() override;
    void Resume() override;
    void SeekTime(SndReal time) override;
    void FadeTo(SndReal duration, uint32_t curve, SndReal target) override;
    void SetLevel(SndReal dB) override;
    SndReal GetTime() override;
    void GetGains(SndReal* left, SndReal* right) override;
    ToolNode* GetOutputNode() override { return m_pControl; }
    int32_t IsFinished() override;
    int32_t SetParams(const SndPar* par) override;
    void FadeTrack(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key) override;
    void SetTrackLevel(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key) override;

    uint32_t IsOnLoop() const { return m_bLoopOffset; }

private:
    friend int32_t CreateLoopVoice(LoopVoice** out, const SndSourceDesc* desc, const SndFormat* output,
                                   SndToolResource* resource, const SndPar* par);
    friend void ReleaseLoopVoice(LoopVoice** voice);
    ~LoopVoice() override;
    static void PrepareLoop(void* self);
    static void SwitchToLoop(void* self);

    SndSourceDesc m_stIntro{};
    PlayControlNode* m_pControl = nullptr;
    int32_t m_lControlKey = -1;
    ToolVoice* m_pInner = nullptr;
    uint32_t m_bPrepared = 0;
    uint32_t m_bLoopOffset = 0;
    SndReal m_rLoopStart = 0;
    SndPar m_stPar{};
    SndSourceDesc m_stLoop{};
};

int32_t CreateLoopVoice(LoopVoice** out, const SndSourceDesc* desc, const SndFormat* output,
                        SndToolResource* resource, const SndPar* par);
void ReleaseLoopVoice(LoopVoice** voice);

class ThemeVoice : public Voice
{
public:
    void Pause() override;
    void Resume() override;
    void SeekTime(SndReal time) override;
    // Fades the inner voice; with a stop callback the voice stops once the
    // fade has been played.
    void FadeTo(SndReal duration, uint32_t curve, SndReal target) override;
    void FadeTo(SndReal duration, uint32_t curve, SndReal target, PlayControlNode::Callback stop, void* argument);
    void SetLevel(SndReal dB) override;
    SndReal GetTime() override;
    void GetGains(SndReal* left, SndReal* right) override;
    ToolNode* GetOutputNode() override { return m_pControl; }
    int32_t IsFinished() override;
    int32_t SetParams(const SndPar* par) override;
    void FadeTrack(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key) override;
    void SetTrackLevel(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key) override;

    void SetPlayer(void* player) { m_pPlayer = player; }
    void* GetPlayer() const { return m_pPlayer; }
    // The player's answer to "element near its end": the element to play
    // next, or none when nothing follows. 1 when accepted.
    int32_t QueueNext(SndToolResource* next);
    // Keeps the fade state of the old inner voice when the next element
    // needs a new one.
    void SetCarryFade(uint32_t flag) { m_bCarryFade = flag; }
    SndToolResource* GetCurrent() const { return m_pCurrent; }
    SndToolResource* GetNext() const { return m_pNext; }
    ToolVoice* GetInner() const { return m_pInner; }
    ToolVoice* GetPrepared() const { return m_pPrepared; }

private:
    friend int32_t CreateThemeVoice(ThemeVoice** out, const SndFormat* output, SndToolResource* first,
                                    SndToolResource* next, const SndPar* par);
    friend void ReleaseThemeVoice(ThemeVoice** voice);
    ~ThemeVoice() override;
    int32_t MakeInner(ToolVoice** out, SndToolResource* element);
    int32_t Prepare(SndToolResource* element);
    int32_t Accept(SndToolResource* next);
    void ReleaseInner();
    static void OnEndNear(void* self);
    static void OnEndOfData(void* self);
    static void OnStopTime(void* self);
    static void OnPlayedOut(void* self);

    SndToolResource* m_pCurrent = nullptr;
    PlayControlNode* m_pControl = nullptr;
    int32_t m_lControlKey = -1;
    ToolVoice* m_pInner = nullptr;
    ToolVoice* m_pPrepared = nullptr;
    SndToolResource* m_pNext = nullptr;
    SndToolResource* m_pAfter = nullptr;
    void* m_pPlayer = nullptr;
    uint32_t m_bNearEndPassed = 0;
    uint32_t m_bAwaiting = 0;
    uint32_t m_bCarryFade = 0;
    PlayControlNode::Callback m_pfnStop = nullptr;
    void* m_pStopArgument = nullptr;
    SndPar m_stPar{};
};

int32_t CreateThemeVoice(ThemeVoice** out, const SndFormat* output, SndToolResource* first,
                         SndToolResource* next, const SndPar* par);
void ReleaseThemeVoice(ThemeVoice** voice);
