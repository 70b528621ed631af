// What the plays are heard through: the microphones, the 3D parameters of a
// play computed from its object type's callbacks, the event's own values
// composed into them, and the roll-off distances.
#include <cstdio>
#include <new>

#include "snd3d_p.h"
#include "sndthrd.h"
#include "sndwin.h"
#include "sndxdtool.h"

namespace
{
// One microphone in a singly linked list. The node's address is the handle given out, so a node
// must not move while it lives. pRenderer may be SND_C_InvalidMicrophone, in which case updates
// and deletion skip the renderer.
struct SndMicroNode
{
    SndMicrophone* pRenderer;
    SndMicroNode* pNext;
};
SndMicroNode* g_pMicros = nullptr;
uint32_t g_ulMicroCount = 0;

void Zero(SndMicroHandle, float* out)
{
    out[0] = out[1] = out[2] = 0.0f;
}
void Forward(SndMicroHandle, float* out)
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 1.0f;
}
void Sideways(SndMicroHandle, float* out)
{
    out[0] = 1.0f;
    out[1] = 0.0f;
    out[2] = 0.0f;
}
// Order matters: position, speed, front, second axis. ReadMicro relies on these indices, and the
// setter puts a default in place of null, so no slot is ever null.
SND_tdfnMicroVector g_afnMicro[4] = {Zero, Zero, Forward, Sideways};

// False makes ComputeSndPar flag every play it computes as free of Doppler.
bool g_bDoppler = true;
// A single table shared by all plays: it holds the values of the last play that FillMultiLayer
// filled it for.
SndMultiLayerTable g_stMultiLayer;

SndVector ToReal(const float* v)
{
    return {SND_fn_rFloatToReal(v[0]), SND_fn_rFloatToReal(v[1]), SND_fn_rFloatToReal(v[2])};
}

SndMicroHandle HandleOf(const SndMicroNode* node)
{
    return host::Addr32(node);
}

// Asks the four callbacks for this microphone's vectors and converts them to fixed point. The
// handle is passed along so that one set of callbacks can serve several microphones.
void ReadMicro(SndMicroNode* node, SndMicrophoneParams* params)
{
    float v[4][3];
    for (int i = 0; i < 4; ++i)
    {
        // Cleared before each call, so a callback that writes nothing yields a zero vector rather
        // than stack contents.
        v[i][0] = v[i][1] = v[i][2] = 0.0f;
        g_afnMicro[i](HandleOf(node), v[i]);
    }
    params->stPosition = ToReal(v[0]);
    params->stVelocity = ToReal(v[1]);
    params->stFront = ToReal(v[2]);
    params->stRight = ToReal(v[3]);
    const SndVector none = {0, 0, 0};
    auto isNone = [&](const SndVector& a) { return a.x == none.x && a.y == none.y && a.z == none.z; };
    // A zero direction gives no orientation, so a unit axis replaces it. The test runs on
    // converted values, so a vector too small for fixed point is caught as well.
    if (isNone(params->stFront))
        params->stFront = {SND_C_RealOne, 0, 0};
    if (isNone(params->stRight))
        params->stRight = {0, SND_C_RealOne, 0};
}

// A float distance, -1.0 switching it off.
SndReal Distance(float value)
{
    return value == -1.0f ? SndReal(-1) : SND_fn_rFloatToReal(value);
}

// Takes saturation, clamp, transition and inaudible distances, in that order. The last two are
// accepted only as a pair: {10, 100, 50, 80} fades from 50 to 80, while {10, 100, 50, -1} reports
// an error and leaves the fade off.
void RollOffFromCallback(const float* d, SndRollOff* out)
{
    if (d[0] == -1.0f)
    {
        SND_fn_vDisplayError(8, "Invalid RollOff parameter received: fDistSatur cannot be disabled.");
        out->rSatDist = 0;
    }
    else
        out->rSatDist = SND_fn_rFloatToReal(d[0]);
    out->rClampDist = Distance(d[1]);
    const bool transitionOff = d[2] == -1.0f, inaudibleOff = d[3] == -1.0f;
    // Off by default; only a valid pair below turns the fade on, so each error path leaves both
    // ends at -1.
    out->rFadeStart = out->rFadeEnd = -1;
    if (transitionOff != inaudibleOff)
        SND_fn_vDisplayError(
            8, "Invalid RollOff parameter received: Transition and inaudible distances are not in phase.");
    else if (!transitionOff && d[3] > d[2])
    {
        out->rFadeStart = SND_fn_rFloatToReal(d[2]);
        out->rFadeEnd = SND_fn_rFloatToReal(d[3]);
    }
    else if (!transitionOff)
        SND_fn_vDisplayError(
            8, "Invalid RollOff parameter received: Inaudible distance must be greater than transition distance.");
}

// Unset distances (-2) take the default's.
void FillUnset(SndRollOff* r)
{
    SndRollOff d;
    SND_fn_vGetDefaultRollOff(&d);
    SndReal* f[4] = {&r->rSatDist, &r->rClampDist, &r->rFadeStart, &r->rFadeEnd};
    const SndReal g[4] = {d.rSatDist, d.rClampDist, d.rFadeStart, d.rFadeEnd};
    // Each distance is filled on its own. A distance of -1 means switched off, not unset, and is
    // kept.
    for (int i = 0; i < 4; ++i)
        if (*f[i] == SND_C_UnsetDistance)
            *f[i] = g[i];
}

// Where an event keeps its own roll-off distances, or null.
const uint32_t* EventRollOff(const SndEvent* event)
{
    // The four words are saturation, clamp, fade start and fade end. They begin at word 7 for kind
    // 1 and at word 6 for kinds 5, 6, 7 and 9.
    const uint32_t kind = event->aulWord[1];
    if (kind == 1)
        return &event->aulWord[7];
    if ((kind >= 5 && kind <= 7) || kind == 9)
        return &event->aulWord[6];
    return nullptr;
}

// Turns a vector from an object's own axes into world axes, as the sum of the axes weighted by its
// components. With x = (0,1,0) and z = (0,0,1), local (2,0,1) becomes (0,2,1).
SndVector Turn(const float* x, const float* y, const float* z, const float* local)
{
    float w[3];
    for (int i = 0; i < 3; ++i)
        w[i] = x[i] * local[0] + y[i] * local[1] + z[i] * local[2];
    return ToReal(w);
}

// Clamps instead of wrapping: a sum beyond the 32-bit range stays at its end rather than changing
// sign.
SndReal Saturated(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : SndReal(v);
}

SndVector Sum(const SndVector& a, const SndVector& b)
{
    return {Saturated(int64_t(a.x) + b.x), Saturated(int64_t(a.y) + b.y), Saturated(int64_t(a.z) + b.z)};
}

// Computes a * p + b in 16.16 fixed point: a = 0.5, p = 2.0 and b = 1.0 give 2.0. The addition is
// done in 64 bits and then clamped.
SndReal Affine(SndReal a, SndReal p, SndReal b)
{
    return Saturated(int64_t(SND_fn_rMulRealRealSnd(a, p)) + b);
}

// Lets the game scale pitch, volume or pan through the extra-parameter callback, each answer p
// being turned into a * p + b with the event's coefficients. Kinds 5, 6 and 7 ask for one value,
// kind 9 for up to three. It changes values already in par, so the base pitch and volume must be
// set before.
void ApplyExtraValues(SndPlay* play, SndPar* par)
{
    const uint32_t* w = play->pEvent->aulWord;
    const uint32_t kind = w[1];
    SndReal a[3] = {}, b[3] = {}; // pitch, volume, pan
    bool wanted[3] = {kind == 5, kind == 6, kind == 7};
    if (kind == 9)
    {
        // Kind 9 packs each a and b pair into one word; a word of 0 means that value is not asked
        // for. The assignment inside the condition is intended.
        for (int i = 0; i < 3; ++i)
            if ((wanted[i] = w[3 + i] != 0))
                SND_fn_vSndRealTwinToSndReal(w[3 + i], &a[i], &b[i]);
    }
    else if (kind >= 5 && kind <= 7)
    {
        // Kinds 5, 6 and 7 map to indices 0, 1 and 2, and keep a and b in two full words.
        a[kind - 5] = SndReal(w[3]);
        b[kind - 5] = SndReal(w[4]);
    }
    if (!wanted[0] && !wanted[1] && !wanted[2])
        return;
    // Preset to 1.0 in case the callback leaves a value alone. Values not wanted are passed as
    // null pointers, so a callback has to test each before writing.
    float pitch = 1.0f, volume = 1.0f, pan = 1.0f;
    const SndObjectType* type = GetObjectType(play->lObjectType);
    (type ? type : GetObjectType(0))
        ->stCallbacks.pfnExtraParams(play->ulObject, SND_fn_hHandleOf(play->pEvent), wanted[0] ? &pitch : nullptr,
                                     wanted[2] ? &pan : nullptr, wanted[1] ? &volume : nullptr);
    if (wanted[0])
    {
        SndReal factor = Affine(a[0], SND_fn_rFloatToReal(pitch), b[0]);
        // A factor of 0 or less is reported and replaced by 1.0, which leaves the play's pitch as
        // it was.
        if (factor <= 0)
        {
            SND_fn_vDisplayError(8, "The resulting pitch of the Extra_Pitch event callback was below 0. Verify "
                                    "Coefficient A and B of the Extra Pitch (or Extra All) event");
            factor = SND_C_RealOne;
        }
        par->rPitch = SND_fn_rMulRealRealSnd(factor, par->rPitch);
    }
    if (wanted[1])
    {
        const SndReal v = Affine(a[1], SND_fn_rFloatToReal(volume), b[1]);
        if (v < SND_C_VolumeFloor)
            par->rVolume = SND_C_VolumeFloor;
        else if (v <= 0)
            par->rVolume = FloorVolume(int64_t(par->rVolume) + v);
        else
            par->rVolume = 0;
    }
    if (wanted[2])
    {
        // The shift drops the fraction, then the result is held to 0..128, where 64 is the
        // starting value set by ComputeSndPar. With a = 64.0, b = 0 and a callback value of 1.5,
        // the pan is 96.
        const int32_t p = Affine(a[2], SND_fn_rFloatToReal(pan), b[2]) >> 16;
        par->ucPan = uint8_t(p < 0 ? 0 : p > 128 ? 128 : p);
        par->ulFlags |= SND_C_ParFlag2D;
    }
}

// Fetches up to two start parameters into voice words 1 and 2; word 0 marks them as present, which
// stops a second fetch into the same par.
void FetchStartParameters(SndPlay* play, SndPar* par)
{
    const uint32_t* w = play->pEvent->aulWord;
    if (w[15] == 0 || par->aulVoiceWords[0] != 0)
        return;
    // The first fetch of a play uses the mask in word 23, later ones the mask in word 24. A mask
    // of 2 asks only for parameter 1, stored in voice word 2.
    const uint32_t mask = play->ulStartParamsFetched ? w[24] : w[23];
    const SndObjectType* type = GetObjectType(play->lObjectType);
    const SND_tdfnObjectParam callback = (type ? type : GetObjectType(0))->stCallbacks.pfnParameter;
    for (int32_t i = 0; i < 2; ++i)
        if (mask & (1u << i))
            par->aulVoiceWords[1 + i] = uint32_t(callback(play->ulObject, i));
    par->aulVoiceWords[0] = 1;
    play->ulStartParamsFetched = 1;
}

// Word 21 masks the layers whose value is asked for, word 22 those asked for an on/off state. With
// both 0 the function returns early and the shared table keeps its earlier contents.
void FillMultiLayer(SndPlay* play)
{
    const uint32_t* w = play->pEvent->aulWord;
    if (w[21] == 0 && w[22] == 0)
        return;
    const SndObjectType* type = GetObjectType(play->lObjectType);
    const SND_tdfnMultiLayerParam callback = (type ? type : GetObjectType(0))->stCallbacks.pfnMultiLayer;
    auto ask = [&](int32_t i, int32_t kind) {
        // The last argument tells the callback what is wanted: 0 for a layer's value, 1 for its
        // on/off state. An answer of -1 is reported and counts as 0.
        const int32_t value = callback(play->ulObject, i, kind);
        if (value != -1)
            return value;
        SND_fn_vDisplayError(29, "The parameter returned for this MultiLayer resource is invalid (default value was "
                                 "returned).");
        return 0;
    };
    // All 32 values are rewritten, with 0 for layers not asked for, so nothing from another play's
    // table remains.
    for (int32_t i = 0; i < 32; ++i)
        g_stMultiLayer.alValues[i] = (w[21] >> i) & 1u ? ask(i, 0) : 0;
    g_stMultiLayer.ulOnOff = 0;
    // With word 22 = 5, layers 0 and 2 are asked; if only layer 2 answers non-zero, ulOnOff
    // becomes 4.
    for (int32_t i = 0; i < 32; ++i)
        if ((w[22] >> i) & 1u && ask(i, 1) != 0)
            g_stMultiLayer.ulOnOff |= 1u << i;
}
} // namespace

// Back to the starting state: no microphones, default callbacks, Doppler on. Handles given out
// earlier are dead after this.
void InitMicros()
{
    SND_fn_vDestroyAllMicros();
    g_afnMicro[0] = Zero;
    g_afnMicro[1] = Zero;
    g_afnMicro[2] = Forward;
    g_afnMicro[3] = Sideways;
    g_bDoppler = true;
}

// Calls the game's callbacks again for each microphone and hands the new vectors to its renderer.
void UpdateMicros()
{
    for (SndMicroNode* node = g_pMicros; node; node = node->pNext)
    {
        SndMicrophoneParams params;
        ReadMicro(node, &params);
        if (node->pRenderer != SND_C_InvalidMicrophone)
            ModifyMicrophoneTool(node->pRenderer, &params);
    }
}

SndMicroHandle SND_fn_hCreateMicro()
{
    SndEngineLock lock(__FILE__, __LINE__);
    if (g_ulMicroCount >= SND_C_MaxMicros)
    {
        SND_fn_vDisplayError(8, "Too many microphone");
        return SND_C_NoMicro;
    }
    // The node has to exist before the callbacks run, because its address is the handle they
    // receive. They are therefore called with this handle before the caller has got it back.
    SndMicroNode* node = static_cast<SndMicroNode*>(SND_fn_pvMallocSnd_Real(sizeof(SndMicroNode), 0));
    *node = {SND_C_InvalidMicrophone, nullptr};
    SndMicrophoneParams params;
    ReadMicro(node, &params);
    node->pRenderer = CreateMicrophoneTool(&params);
    // Appended at the end to keep creation order, which decides the microphones that take the two
    // slots in ComputeSndPar.
    SndMicroNode** tail = &g_pMicros;
    while (*tail)
        tail = &(*tail)->pNext;
    *tail = node;
    ++g_ulMicroCount;
    return HandleOf(node);
}

void SND_fn_vDestroyAllMicros()
{
    SndEngineLock lock(__FILE__, __LINE__);
    while (g_pMicros)
    {
        // Read before the node is freed, as the link is gone afterwards.
        SndMicroNode* next = g_pMicros->pNext;
        if (g_pMicros->pRenderer != SND_C_InvalidMicrophone)
            DeleteMicrophoneTool(g_pMicros->pRenderer);
        SND_fn_vFreeSnd(g_pMicros);
        g_pMicros = next;
    }
    g_ulMicroCount = 0;
}

// One set of callbacks serves all microphones. Passing null restores the default for that vector;
// the change reaches the renderers at the next UpdateMicros.
void SND_fn_vSetMicroCallbacks(SND_tdfnMicroVector position, SND_tdfnMicroVector speed, SND_tdfnMicroVector front,
                               SND_tdfnMicroVector second)
{
    SndEngineLock lock(__FILE__, __LINE__);
    g_afnMicro[0] = position ? position : Zero;
    g_afnMicro[1] = speed ? speed : Zero;
    g_afnMicro[2] = front ? front : Forward;
    g_afnMicro[3] = second ? second : Sideways;
}

void SND_fn_vSetDefaultRollOffParameters(float saturation, float clamp, float transition, float inaudible)
{
    // Written as a negated comparison so that a NaN is refused too. A refused call leaves the
    // previous defaults in place.
    if (!(saturation > 0.0f))
    {
        SND_fn_vDisplayError(8, "DistSatur must be greater than 0.");
        return;
    }
    // Checked only when both ends are on; equal distances pass.
    if (transition != -1.0f && inaudible != -1.0f && inaudible < transition)
    {
        SND_fn_vDisplayError(8, "DistInaudible must be greater than TransitLinear.");
        return;
    }
    SndEngineLock lock(__FILE__, __LINE__);
    const SndRollOff r = {Distance(saturation), Distance(clamp), Distance(transition), Distance(inaudible)};
    // The defaults go to two places: the engine's own copy and the renderer tool's.
    SND_fn_vSetDefaultRollOff(&r);
    SetDefaultRollOffTool(&r);
}

// A factor of 0 turns Doppler off for plays computed from now on; the factor itself is still
// passed on to the engine and the tool.
void SND_fn_vSetDopplerParameter(float factor)
{
    SndEngineLock lock(__FILE__, __LINE__);
    g_bDoppler = factor != 0.0f;
    const SndReal real = SND_fn_rFloatToReal(factor);
    SND_fn_vSetDopplerFactor(real);
    SetDopplerFactorTool(real);
}

// Returns 1 with the event's own distances, unset ones filled from the defaults. It returns 0 and
// leaves the outputs unwritten when the event is unknown, an output pointer is null, the event's
// kind has no distances, or all four are unset.
int32_t SND_fn_bGetRollOffStaticParameter(SoundEventHandle event, float* saturation, float* clamp, float* transition,
                                          float* inaudible)
{
    const SndEvent* record = SND_fn_pEventOf(event);
    if (!record || !saturation || !clamp || !transition || !inaudible)
        return 0;
    const uint32_t* words = EventRollOff(record);
    if (!words)
        return 0;
    SndRollOff r = {SndReal(words[0]), SndReal(words[1]), SndReal(words[2]), SndReal(words[3])};
    if (r.rSatDist == SND_C_UnsetDistance && r.rClampDist == SND_C_UnsetDistance &&
        r.rFadeStart == SND_C_UnsetDistance && r.rFadeEnd == SND_C_UnsetDistance)
        return 0;
    FillUnset(&r);
    // The raw value -1 means off and must come out as -1.0, not as -1/65536. Other values are
    // scaled: 0x18000 gives 1.5.
    auto toFloat = [](SndReal v) { return v == -1 ? -1.0f : float(v) / 65536.0f; };
    *saturation = toFloat(r.rSatDist);
    *clamp = toFloat(r.rClampDist);
    *transition = toFloat(r.rFadeStart);
    *inaudible = toFloat(r.rFadeEnd);
    return 1;
}

// Builds a play's parameters from its object alone, starting from a cleared record; ComposePlayPar
// then adds what the event and the play bring. An unknown object type falls back to type 0.
void ComputeSndPar(int32_t extraId, SndObject object, int32_t objectType, SndPar* par)
{
    *par = SndPar{};
    par->rPitch = SND_C_RealOne;
    par->ucPan = 64;
    par->stRollOff = {-1, -1, -1, -1};
    const SndObjectType* type = GetObjectType(objectType);
    if (!type)
        type = GetObjectType(0);
    const SND_tdstObjectTypeCallbacks& cb = type->stCallbacks;
    // With neither an object nor a source there is no position to ask for, so the play is 2D and
    // without Doppler.
    if (extraId == -1 && object == SND_C_NoObject)
        par->ulFlags = SND_C_ParFlag2D | SND_C_ParFlagNoDoppler;
    else
    {
        float position[3] = {}, speed[3] = {};
        // An extraId of -1 means the sound comes from the object itself; any other value names a
        // source that the type's source callbacks locate.
        if (extraId == -1)
        {
            cb.pfnPosition(object, position);
            cb.pfnSpeed(object, speed);
            par->stPosition = ToReal(position);
            par->stVelocity = ToReal(speed);
        }
        else if (type->stSource.ulAbsolute)
        {
            type->stSource.pfnPosition(object, extraId, position);
            type->stSource.pfnSpeed(object, extraId, speed);
            par->stPosition = ToReal(position);
            par->stVelocity = ToReal(speed);
        }
        else
        {
            // A source given in the object's own axes: turned into the world
            // and carried along by the object.
            float x[3] = {}, y[3] = {}, z[3] = {}, own[3] = {}, ownSpeed[3] = {};
            cb.pfnAxisX(object, x);
            cb.pfnAxisY(object, y);
            cb.pfnAxisZ(object, z);
            type->stSource.pfnPosition(object, extraId, position);
            type->stSource.pfnSpeed(object, extraId, speed);
            cb.pfnPosition(object, own);
            cb.pfnSpeed(object, ownSpeed);
            // Position and speed are turned by the same axes, then the object's own are added; the
            // sums clamp at the 32-bit limits.
            par->stPosition = Sum(Turn(x, y, z, position), ToReal(own));
            par->stVelocity = Sum(Turn(x, y, z, speed), ToReal(ownSpeed));
        }
        if (!g_bDoppler)
            par->ulFlags |= SND_C_ParFlagNoDoppler;
    }
    // Without an object the four distances stay at -1, off. With one, they come from the type's
    // roll-off callback, or from the defaults when there is no callback or it returns 0.
    if (object != SND_C_NoObject)
    {
        par->stRollOff = {SND_C_UnsetDistance, SND_C_UnsetDistance, SND_C_UnsetDistance, SND_C_UnsetDistance};
        float d[4] = {};
        if (type->pfnRollOff && type->pfnRollOff(object, d) != 0)
        {
            RollOffFromCallback(d, &par->stRollOff);
            par->ulFlags |= SND_C_ParFlagOwnRollOff;
        }
        FillUnset(&par->stRollOff);
    }
    par->rVolume = 0;
    par->ulMicrophoneCount = g_ulMicroCount;
    uint32_t slot = 0;
    // Only the first two microphones in list order get a slot. A play without an object is heard
    // by both; otherwise the callback decides for each.
    for (SndMicroNode* node = g_pMicros; node && slot < 2; node = node->pNext, ++slot)
        par->astMicrophones[slot] = {
            node->pRenderer,
            object == SND_C_NoObject ? 1u : uint32_t(cb.pfnHeardByMicro(object, HandleOf(node)) != 0)};
}

// Expects par as ComputeSndPar left it, since volumes are added to it and flags are only ever set.
// The order inside matters too: base pitch and volume come before ApplyExtraValues, which scales
// them.
void ComposePlayPar(SndPlay* play, SndPar* par)
{
    const uint32_t* w = play->pEvent->aulWord;
    if (const uint32_t* own = EventRollOff(play->pEvent))
    {
        SndRollOff r = {SndReal(own[0]), SndReal(own[1]), SndReal(own[2]), SndReal(own[3])};
        // One distance set in the event is enough to replace the whole set from the object. The
        // event's unset ones then take the defaults, not the object's distances.
        if (r.rSatDist != SND_C_UnsetDistance || r.rClampDist != SND_C_UnsetDistance ||
            r.rFadeStart != SND_C_UnsetDistance || r.rFadeEnd != SND_C_UnsetDistance)
        {
            FillUnset(&r);
            par->stRollOff = r;
            par->ulFlags |= SND_C_ParFlagOwnRollOff;
        }
    }
    if (w[17] == 0)
        par->ulFlags |= SND_C_ParFlagNoDoppler;
    if (w[19] == 0)
        par->ulFlags |= SND_C_ParFlag2D;
    const SndObjectType* type = GetObjectType(play->lObjectType);
    const SndReal line = type && type->pVolumeLine ? type->pVolumeLine->rValue : 0;
    if (type && type->pVolumeLine)
        par->rVolume = FloorVolume(int64_t(par->rVolume) + line);
    const SndReal level = CurrentObjectTypeLevel(play->lObjectType);
    const SndReal volume = CurrentObjectVolume(play->lObjectType, play->ulObject);
    if (level != 0 || volume != 0)
        par->rVolume = FloorVolume(int64_t(par->rVolume) + level + volume);
    // The same sum as GroupVolumeOf, kept without the volume floor; the two must stay in step.
    play->llGroupVolume = int64_t(line) + level + volume;
    // Replaces the 1.0 from ComputeSndPar. The event's own pitch in word 4, kind 1 only, is
    // multiplied in next, unless it is 0x10000, which is 1.0.
    par->rPitch = play->rPitch;
    if (w[1] == 1 && w[4] != 0x10000u)
        par->rPitch = SND_fn_rMulRealRealSnd(par->rPitch, SndReal(w[4]));
    ApplyExtraValues(play, par);
    FetchStartParameters(play, par);
    FillMultiLayer(play);
}

// The part of the volume that comes from the object type and the object, not from the event:
// volume line, type level and object volume. Summed in 64 bits and not held to the floor.
int64_t GroupVolumeOf(int32_t objectType, SndObject object)
{
    const SndObjectType* type = GetObjectType(objectType);
    const SndReal line = type && type->pVolumeLine ? type->pVolumeLine->rValue : 0;
    return int64_t(line) + CurrentObjectTypeLevel(objectType) + CurrentObjectVolume(objectType, object);
}

// Gives -1 when the event does not use instances (word 16 is 0). Otherwise plays of the same
// object and type share a number, and a new pair gets one above the highest in use: with 1 and 3
// playing it gets 4, with none playing 1.
int32_t NewInstanceNumber(const SndEvent* event, SndObject object, int32_t objectType)
{
    if (event->aulWord[16] == 0)
        return -1;
    int32_t highest = 0;
    for (SndPlay* p = GetFirstPlay(); p; p = p->pNext)
    {
        // The instance number sits on the leaf while object and type are compared on the listed
        // play; plays without a leaf are passed over.
        SndPlay* leaf = LeafOfPlay(p);
        if (!leaf)
            continue;
        if (p->ulObject == object && p->lObjectType == objectType && leaf->pEvent->aulWord[16] != 0)
            return leaf->lInstance;
        if (leaf->lInstance != -1 && leaf->lInstance > highest)
            highest = leaf->lInstance;
    }
    return highest + 1;
}

// Points at the shared table itself, so its contents change with the next play that has
// multi-layer words.
const SndMultiLayerTable* SND_fn_pGetMultiLayerTable()
{
    return &g_stMultiLayer;
}
