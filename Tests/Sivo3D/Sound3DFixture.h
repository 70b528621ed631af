// Starts the sound engine for a test with one registered object type whose
// callbacks answer from a state the test sets, and builds event records.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "ErrorLog.h"
#include "Ptr32.h"
#include "ResourceDouble.h"
#include "snd3d_p.h"
#include "sndtimer_p.h"

// What the callbacks of Sound3DTest answer. The defaults describe a valid object at the origin
// with neutral factors of 1, so a test sets just the fields it is about.
struct ObjectState
{
    float afPosition[3] = {};
    int32_t lParameter = 0;
    int32_t lValid = 1;
    float fExtraPitch = 1.0f, fExtraPan = 1.0f, fExtraVolume = 1.0f;
    int iExtraCalls = 0;
    bool bOwnRollOff = false;
    float afRollOff[4] = {};
    std::map<SndMicroHandle, int32_t> mHeard; // missing: heard
};

// Fixture over the real engine with the doubled resource layer beneath it. The engine takes plain
// function pointers, so the callbacks are static and their state is too; SetUp therefore has to
// clear that state by hand, or one test's values would reach the next.
class Sound3DTest : public ::testing::Test
{
protected:
    static constexpr SndObject kObject = 0x1000;
    static constexpr SndObject kOther = 0x2000;

    void SetUp() override
    {
        double_res::Reset();
        s_State = ObjectState{};
        s_iNextEvent = 0;
        // NewEvent writes only some of the words and relies on the others being zero.
        std::memset(s_aEvents, 0, sizeof(s_aEvents));
        SND_tdstInitRecord record = {nullptr, nullptr, "/nonexistent-sound"};
        ASSERT_EQ(SND_fn_bInitSound3D(&record), 1);
        SND_tdstObjectTypeCallbacks callbacks = {};
        callbacks.pfnPosition = Position;
        callbacks.pfnExtraParams = Extra;
        callbacks.pfnParameter = Parameter;
        callbacks.pfnHeardByMicro = Heard;
        // The type id is known only after registration, and the roll-off and source callbacks are
        // attached to it afterwards.
        m_lType = SND_fn_lRegisterObjectType(&callbacks, nullptr);
        SND_fn_vSetObjectTypeRollOffCallback(m_lType, RollOff);
        SND_tdstSourceCallbacks source = {nullptr, nullptr, Valid, 1};
        SND_fn_vSetObjectTypeSourceCallbacks(m_lType, &source);
    }

    void TearDown() override { SND_fn_vDesInitSound3D(); }

    // A loaded event of the kind, followed by the object, 3D, doppler on,
    // stopped on request, roll-off from the defaults.
    static SndEvent* NewEvent(uint32_t kind, uint32_t editorId)
    {
        // Records are handed out in order and not returned, so one test can make at most 96
        // events.
        SndEvent* e = &s_aEvents[s_iNextEvent++];
        e->aulWord[0] = editorId;
        e->aulWord[1] = kind;
        e->aulWord[13] = e->aulWord[14] = e->aulWord[17] = e->aulWord[19] = 1;
        e->aulWord[18] = 1;
        if (SND_fn_bIsLeafKind(kind))
        {
            // The four roll-off words start at 7 for kind 1 and at 6 for the other leaf kinds.
            // Word 10 thus belongs to roll-off in the first case (7 to 10) and is free to be
            // cleared in the second (6 to 9).
            const int rollOff = kind == 1 ? 7 : 6;
            for (int i = 0; i < 4; ++i)
                e->aulWord[rollOff + i] = 0xFFFFFFFEu;
            e->aulWord[2] = host::Addr32(&s_aResources[0]);
            if (kind == 1)
                e->aulWord[4] = 0x10000;
            else
                e->aulWord[10] = 0;
        }
        // This entry is what the editor id lookup answers from; a second event with the same id
        // takes over the entry.
        double_res::Get().mEditorIds[editorId] = host::Addr32(e);
        return e;
    }
    static SndEvent* LeafEvent(uint32_t editorId) { return NewEvent(1, editorId); }
    static SoundEventHandle H(const SndEvent* e) { return host::Addr32(e); }

    SoundPlayId Play(const SndEvent* e, SndObject object = kObject)
    {
        return SND_fn_lPlaySoundEvent(object, m_lType, H(e), 0);
    }

    // Moves a running timer's start back, as if the time had passed.
    static void Age(SND_tdhTimer timer, double seconds)
    {
        ASSERT_NE(timer, SND_C_NoTimer);
        // The start time counts 10,000,000 ticks per second, so ageing by 0.5 s moves it back by
        // 5,000,000.
        reinterpret_cast<SndTimer*>(timer)->ullStart -= uint64_t(seconds * 1e7);
    }

    static SndPlay* LeafPlay(SoundPlayId id)
    {
        // Follows the sub-plays down to the one that owns a voice. The result is null when the id
        // is unknown or the chain ends without a leaf.
        SndPlay* p = FindPlay(id);
        while (p && p->ulKind != SND_C_PlayLeaf)
            p = p->pSubPlay;
        return p;
    }

    static void Position(SndObject, float* out) { std::memcpy(out, s_State.afPosition, sizeof(s_State.afPosition)); }
    static int32_t Parameter(SndObject, int32_t) { return s_State.lParameter; }
    static int32_t Valid(SndObject, int32_t) { return s_State.lValid; }
    static void Extra(SndObject, SoundEventHandle, float* pitch, float* pan, float* volume)
    {
        // Counted before the pointers are looked at, so a call that asks for just one of the
        // values counts as well.
        ++s_State.iExtraCalls;
        if (pitch)
            *pitch = s_State.fExtraPitch;
        if (pan)
            *pan = s_State.fExtraPan;
        if (volume)
            *volume = s_State.fExtraVolume;
    }
    static int32_t RollOff(SndObject, float* out)
    {
        // The values are copied out whatever the answer; the return value tells the caller whether
        // the object has its own roll-off.
        std::memcpy(out, s_State.afRollOff, sizeof(s_State.afRollOff));
        return s_State.bOwnRollOff ? 1 : 0;
    }
    static int32_t Heard(SndObject, SndMicroHandle micro)
    {
        auto it = s_State.mHeard.find(micro);
        return it == s_State.mHeard.end() ? 1 : it->second;
    }

    // Holds -1 until SetUp has registered the type.
    int32_t m_lType = -1;
    ErrorLog m_Log;

    static inline ObjectState s_State;
    static inline SndEvent s_aEvents[96];
    static inline int s_iNextEvent = 0;
    static inline SndResRecord s_aResources[2] = {{1, 1, nullptr}, {2, 1, nullptr}};
};
