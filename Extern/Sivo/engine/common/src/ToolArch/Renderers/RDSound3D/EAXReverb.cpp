/*
 * Drives the EAX listener reverb and fades between presets over about a second. SetReverbTable
 * stores a copy of the preset records, SetReverb looks one up by id and makes it the target, and
 * Step, called regularly with the current time, sends blended presets until the target is reached.
 * Detect has to succeed first, since targets are ignored and Step does nothing while EAX is
 * unsupported. The current preset is the start of a fade and becomes the target only when the fade
 * ends.
 */
#include "EAXReverb.h"

#include <cmath>
#include <cstring>

#include "DSBufferEx.h"
#include "sndopt.h"
#include "sndwin.h"

namespace
{
// Times are 16.16 fixed point, so 0.1 s is 6553.6, cut down to 6553.
constexpr SndReal kStepLength = 6553; // 0.1 s

// Eight bytes of header followed by the records; aRecords is only the start of an array whose real
// length is set by the allocation in SetReverbTable.
struct ReverbTable
{
    uint32_t ulCount;
    uint32_t ulPad;
    uint8_t aRecords[1];
};

// Blends by ratio instead of by difference: halfway between 1 and 4 is 2, not 2.5. Both values
// must be above zero for the logarithm.
float Geometric(float a, float b, float r)
{
    return std::exp((1 - r) * std::log(a) + r * std::log(b));
}

// For delays, which may be 0, where the plain logarithm would be minus infinity. The offset stays
// in the result: halfway from 0 to 0.01 gives about 0.001.
float GeometricOffset(float a, float b, float r)
{
    return std::exp((1 - r) * std::log(a + 0.0001f) + r * std::log(b + 0.0001f));
}

float Linear(float a, float b, float r)
{
    return (1 - r) * a + r * b;
}

// Only shortens vectors longer than 1 and leaves the others alone: (3, 4, 0) becomes (0.6, 0.8,
// 0), while (0.3, 0.4, 0) stays. A zero vector is therefore never divided.
EAXVECTOR Unit(EAXVECTOR v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 1)
        v = {v.x / length, v.y / length, v.z / length};
    return v;
}

EAXVECTOR Pan(EAXVECTOR a, EAXVECTOR b, float r)
{
    a = Unit(a);
    b = Unit(b);
    return {b.x + (1 - r) * (a.x - b.x), b.y + (1 - r) * (a.y - b.y), b.z + (1 - r) * (a.z - b.z)};
}

// Equal values are copied without calling f, which keeps them exact and keeps equal zeros away
// from the logarithm.
template <typename T, typename F> void Field(T& out, T a, T b, F f)
{
    out = (a == b) ? a : f(a, b);
}

// Copies the bytes because a record is a plain byte pointer with no promise of alignment for a
// float.
float FloatAt(const uint8_t* record, uint32_t offset)
{
    float v;
    std::memcpy(&v, record + offset, 4);
    return v;
}

int32_t IntAt(const uint8_t* record, uint32_t offset)
{
    int32_t v;
    std::memcpy(&v, record + offset, 4);
    return v;
}
} // namespace

// Silence comes from the -10000 levels. The sizes, times, ratios and reference frequencies are
// still above zero because EAX_Interpolate takes their logarithm when fading to or from this
// preset; a 0 there would break the fade. Fields not set here stay 0.
void EAX_FillDisabledPreset(EAXLISTENERPROPERTIES* p)
{
    *p = EAXLISTENERPROPERTIES{};
    p->ulEnvironment = 0;
    p->flEnvironmentSize = 100.0f;
    p->flEnvironmentDiffusion = 0.0f;
    p->lRoom = p->lRoomHF = p->lRoomLF = -10000;
    p->flDecayTime = p->flDecayHFRatio = p->flDecayLFRatio = 0.1f;
    p->lReflections = -10000;
    p->lReverb = -10000;
    p->flEchoTime = 0.075f;
    p->flModulationTime = 0.04f;
    p->flAirAbsorptionHF = -30.0f;
    p->flHFReference = 4000.0f;
    p->flLFReference = 250.0f;
    p->flRoomRolloffFactor = 0.0f;
    p->ulFlags = 0x3F;
}

// Reads the parameters from fixed byte offsets, so the record layout must not shift. The block
// copy covers 52 bytes, from 144 up to 196, where the single reads resume; it depends on the
// preset struct keeping those 13 words together in the same order.
void EAX_PresetFromRecord(const uint8_t* rec, EAXLISTENERPROPERTIES* p)
{
    p->ulEnvironment = EAX_C_EnvironmentUndefined;
    p->lRoom = IntAt(rec, 128);
    p->lRoomHF = IntAt(rec, 132);
    p->lRoomLF = IntAt(rec, 136);
    p->flRoomRolloffFactor = FloatAt(rec, 140);
    // Decay time through reverb pan: 13 words in the preset's order.
    std::memcpy(&p->flDecayTime, rec + 144, 13 * 4);
    p->flEnvironmentSize = FloatAt(rec, 196);
    p->flEnvironmentDiffusion = FloatAt(rec, 200);
    p->flEchoTime = FloatAt(rec, 204);
    p->flEchoDepth = FloatAt(rec, 208);
    p->flModulationTime = FloatAt(rec, 212);
    p->flModulationDepth = FloatAt(rec, 216);
    p->flHFReference = FloatAt(rec, 220);
    p->flLFReference = FloatAt(rec, 224);
    p->flAirAbsorptionHF = FloatAt(rec, 228);
    p->ulFlags = static_cast<uint32_t>(IntAt(rec, 232));
}

// r runs from 0 (start) to 1 (end), and values at or beyond either end copy that preset exactly.
// In between, levels blend linearly, while times, sizes and frequencies blend by ratio.
void EAX_Interpolate(const EAXLISTENERPROPERTIES* s, const EAXLISTENERPROPERTIES* e, float r,
                     EAXLISTENERPROPERTIES* o)
{
    if (r >= 1)
    {
        *o = *e;
        return;
    }
    if (r <= 0)
    {
        *o = *s;
        return;
    }
    auto geo = [r](float a, float b) { return Geometric(a, b, r); };
    auto geoOffset = [r](float a, float b) { return GeometricOffset(a, b, r); };
    auto lin = [r](float a, float b) { return Linear(a, b, r); };
    // The cast drops the fraction towards zero. Halfway from -10000 to -1000 is -5500.
    auto linInt = [r](int32_t a, int32_t b) { return static_cast<int32_t>(Linear(float(a), float(b), r)); };
    Field(o->ulEnvironment, s->ulEnvironment, e->ulEnvironment, [](uint32_t, uint32_t) { return 26u; });
    Field(o->flEnvironmentSize, s->flEnvironmentSize, e->flEnvironmentSize, geo);
    Field(o->flEnvironmentDiffusion, s->flEnvironmentDiffusion, e->flEnvironmentDiffusion, lin);
    Field(o->lRoom, s->lRoom, e->lRoom, linInt);
    Field(o->lRoomHF, s->lRoomHF, e->lRoomHF, linInt);
    Field(o->lRoomLF, s->lRoomLF, e->lRoomLF, linInt);
    Field(o->flDecayTime, s->flDecayTime, e->flDecayTime, geo);
    Field(o->flDecayHFRatio, s->flDecayHFRatio, e->flDecayHFRatio, geo);
    Field(o->flDecayLFRatio, s->flDecayLFRatio, e->flDecayLFRatio, geo);
    Field(o->lReflections, s->lReflections, e->lReflections, linInt);
    Field(o->flReflectionsDelay, s->flReflectionsDelay, e->flReflectionsDelay, geoOffset);
    o->vReflectionsPan = Pan(s->vReflectionsPan, e->vReflectionsPan, r);
    Field(o->lReverb, s->lReverb, e->lReverb, linInt);
    Field(o->flReverbDelay, s->flReverbDelay, e->flReverbDelay, geoOffset);
    o->vReverbPan = Pan(s->vReverbPan, e->vReverbPan, r);
    Field(o->flEchoTime, s->flEchoTime, e->flEchoTime, geo);
    Field(o->flEchoDepth, s->flEchoDepth, e->flEchoDepth, lin);
    Field(o->flModulationTime, s->flModulationTime, e->flModulationTime, geo);
    Field(o->flModulationDepth, s->flModulationDepth, e->flModulationDepth, lin);
    Field(o->flAirAbsorptionHF, s->flAirAbsorptionHF, e->flAirAbsorptionHF, lin);
    Field(o->flHFReference, s->flHFReference, e->flHFReference, geo);
    Field(o->flLFReference, s->flLFReference, e->flLFReference, geo);
    Field(o->flRoomRolloffFactor, s->flRoomRolloffFactor, e->flRoomRolloffFactor, lin);
    // During a fade a flag is set only if both presets have it.
    o->ulFlags = s->ulFlags & e->ulFlags;
    // GeometricOffset leaves its 0.0001 in, so a blend close to the upper end can come out
    // slightly above both presets; the caps hold the delays at 0.3 s and 0.1 s.
    o->flReflectionsDelay = std::fmin(o->flReflectionsDelay, 0.3f);
    o->flReverbDelay = std::fmin(o->flReverbDelay, 0.1f);
}

// A null table, a count of 0 or more than 65536 records clears the table. Otherwise the records
// are copied, so the caller may free its own afterwards.
void SetReverbTable(const void* records, uint32_t count)
{
    if (records == nullptr || count == 0 || count > 0x10000)
    {
        SetSettingsReverbCopies(nullptr);
        return;
    }
    const uint32_t bytes = count * EAX_C_PresetBytes;
    ReverbTable* t = static_cast<ReverbTable*>(SND_fn_pvMallocSnd_Real(8 + bytes, 0));
    t->ulCount = count;
    std::memcpy(t->aRecords, records, bytes);
    SetSettingsReverbCopies(t);
}

// Linear search by the id in the first four bytes of each record; with duplicate ids the first one
// wins. The result points into the stored table, and SetTarget copies the fields out at once
// instead of keeping it.
const uint8_t* FindReverbRecord(int32_t id)
{
    const ReverbTable* t = static_cast<const ReverbTable*>(GetSettingsReverbCopies());
    for (uint32_t i = 0; t != nullptr && i < t->ulCount; ++i)
    {
        const uint8_t* rec = t->aRecords + i * EAX_C_PresetBytes;
        if (IntAt(rec, 0) == id)
            return rec;
    }
    return nullptr;
}

EAXReverb::EAXReverb()
{
    EAX_FillDisabledPreset(&m_EAXDisabledPreset);
}

// Needs both reading and writing of the full parameter set, for the listener and for buffers. On
// success the listener pointer is kept without a new reference, and Release gives it back; on
// failure it stays with the caller.
bool EAXReverb::Detect(IKsPropertySet* listener)
{
    ULONG listenerSupport = 0, bufferSupport = 0;
    const ULONG both = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    if (listener == nullptr ||
        listener->QuerySupport(DSPROPSETID_EAX_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS,
                               &listenerSupport) != DS_OK ||
        (listenerSupport & both) != both ||
        listener->QuerySupport(DSPROPSETID_EAX_BufferProperties, DSPROPERTY_EAXBUFFER_ALLPARAMETERS,
                               &bufferSupport) != DS_OK ||
        (bufferSupport & both) != both)
        return false;
    m_lpEAXListener = listener;
    m_bSupported = 1;
    // m_bSupported must be set before this call, or SetTarget would return at once. m_bFirstPreset
    // is cleared only afterwards because SetTarget reads it.
    SetTarget(nullptr);
    m_bFirstPreset = 0;
    return true;
}

void EAXReverb::Release()
{
    if (m_lpEAXListener != nullptr)
        m_lpEAXListener->Release();
    m_lpEAXListener = nullptr;
    m_bSupported = 0;
    m_bEnabled = 0;
}

// Effect 0 fades to the disabled preset. An unknown id is reported and leaves the present target
// in place.
void EAXReverb::SetReverb(int32_t effect)
{
    if (effect == 0)
    {
        SetTarget(nullptr);
        return;
    }
    const uint8_t* rec = FindReverbRecord(effect);
    if (rec == nullptr)
    {
        SND_fn_vDisplayError(SND_C_DSError, "Invalid reverb effect Id.");
        return;
    }
    SetTarget(rec);
}

void EAXReverb::SetTarget(const uint8_t* record)
{
    if (!m_bSupported)
        return;
    if (record != nullptr)
        EAX_PresetFromRecord(record, &m_lTargetEAXReverb);
    else
    {
        m_lTargetEAXReverb = m_EAXDisabledPreset;
        if (m_bFirstPreset)
            m_lCurrentEAXReverb = m_EAXDisabledPreset;
    }
    // While EAX is off there is nothing to hear, so the current preset jumps to the target and
    // Enable later sends it as it is. Otherwise Step is told to begin a fade, or to restart one
    // already running.
    if (m_bEnabled || m_bFirstPreset)
    {
        m_bTransitionStarting = 1;
        m_bTransitionActive = 1;
    }
    else
        m_lCurrentEAXReverb = m_lTargetEAXReverb;
}

int32_t EAXReverb::Send(EAXLISTENERPROPERTIES* preset, const char* call)
{
    return ReportDSResult(m_lpEAXListener->Set(DSPROPSETID_EAX_ListenerProperties,
                                               DSPROPERTY_EAXLISTENER_ALLPARAMETERS | DSPROPERTY_EAXLISTENER_IMMEDIATE,
                                               NULL, 0, preset, sizeof(EAXLISTENERPROPERTIES)),
                          call);
}

// Sends at most one preset a call. The first call after SetTarget only notes the start time; the
// following ones act once their step is due, and a late caller catches up one step per call.
void EAXReverb::Step(SndReal now)
{
    if (!m_bSupported || !m_bTransitionActive)
        return;
    if (m_bTransitionStarting)
    {
        m_rStartTime = now;
        m_rStepCounter = SND_C_RealOne;
        m_bTransitionStarting = 0;
        return;
    }
    const int64_t elapsed = int64_t(now) - m_rStartTime;
    // The counter is 16.16 too: at 3.0 the product shifted down is 19659, about 0.3 s, and nothing
    // is sent until more time than that has passed. The 64-bit arithmetic keeps the product from
    // overflowing.
    if ((int64_t(kStepLength) * m_rStepCounter >> 16) >= elapsed)
        return;
    // Steps 1 to 10 blend with r = 0.1 to 1.0. The eleventh, or a gap of 1000 s or more, falls
    // through to the end of the fade.
    if (elapsed < (int64_t(1000) << 16) && m_rStepCounter >= SND_C_RealOne && m_rStepCounter <= 10 * SND_C_RealOne)
    {
        EAX_Interpolate(&m_lCurrentEAXReverb, &m_lTargetEAXReverb, float(m_rStepCounter) / 65536.0f / 10.0f,
                        &m_lTransitingEAXReverb);
        Send(&m_lTransitingEAXReverb,
             "m_lpEAXListener->Set(DSPROPSETID_EAX_ListenerProperties, "
             "DSPROPERTY_EAXLISTENER_ALLPARAMETERS|DSPROPERTY_EAXLISTENER_IMMEDIATE, "
             "NULL,0,&m_lTransitingEAXReverb,sizeof(EAXLISTENERPROPERTIES))");
        m_rStepCounter += SND_C_RealOne;
        return;
    }
    // The target becomes the starting point of the next fade and is sent once more in full.
    m_lCurrentEAXReverb = m_lTargetEAXReverb;
    Send(&m_lCurrentEAXReverb, "m_lpEAXListener->Set(DSPROPSETID_EAX_ListenerProperties, "
                               "DSPROPERTY_EAXLISTENER_ALLPARAMETERS|DSPROPERTY_EAXLISTENER_IMMEDIATE, "
                               "NULL,0,&m_lCurrentEAXReverb,sizeof(EAXLISTENERPROPERTIES))");
    m_bTransitionActive = 0;
}

int32_t EAXReverb::Enable(int32_t flag)
{
    if (flag)
    {
        if (!m_bSupported)
        {
            SND_fn_vDisplayError(0, "Cannot enable EAX, EAX is not supported on this sound card");
            return 0;
        }
        if (m_bEnabled)
            return 1;
        Send(&m_lCurrentEAXReverb, "m_lpEAXListener->Set(DSPROPSETID_EAX_ListenerProperties, "
                                   "DSPROPERTY_EAXLISTENER_ALLPARAMETERS | DSPROPERTY_EAXLISTENER_IMMEDIATE, "
                                   "NULL,0,&m_lCurrentEAXReverb,sizeof(EAXLISTENERPROPERTIES))");
        m_bEnabled = 1;
        return 1;
    }
    if (m_bSupported && m_bEnabled)
    {
        // Sends the disabled preset without storing it as the current one, so enabling again
        // brings back the reverb that was set.
        Send(&m_EAXDisabledPreset, "m_lpEAXListener->Set(DSPROPSETID_EAX_ListenerProperties, "
                                   "DSPROPERTY_EAXLISTENER_ALLPARAMETERS | DSPROPERTY_EAXLISTENER_IMMEDIATE, "
                                   "NULL,0,&m_EAXDisabledPreset,sizeof(EAXLISTENERPROPERTIES))");
        m_bEnabled = 0;
        return 0;
    }
    return 1;
}
