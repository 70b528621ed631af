// Object types (the game's sound groups): their callbacks, volume lines,
// levels and per-object volume overrides, and how levels fade.
#include <cstring>
#include <initializer_list>

#include "snd3d_p.h"
#include "sndthrd.h"
#include "sndwin.h"
#include "sndxdtool.h"

namespace
{
// Holds the object types in one growable array and the volume lines in a linked list. A type
// carries its callbacks, a level and a list of per-object overrides; levels and overrides use the
// same fade record, which settles on its target when read after its time is up. The float setters
// for lines, levels and object volumes take the engine lock, convert to 16.16 fixed point and ask
// for a synchronisation, so running plays hear the change. InitObjectTypes has to come first: it
// registers type 0, which plays of an unknown type fall back on.
SndObjectType* g_pTypes = nullptr;
uint32_t g_ulTypeCount = 0;
SndVolumeLine* g_pLines = nullptr;

void ZeroVector(SndObject, float* out)
{
    out[0] = out[1] = out[2] = 0.0f;
}
void OneEach(SndObject, SoundEventHandle, float* pitch, float* pan, float* volume)
{
    for (float* p : {pitch, pan, volume})
        if (p)
            *p = 1.0f;
}
int32_t NoParameter(SndObject, int32_t)
{
    return 0;
}
int32_t NoMultiLayer(SndObject, int32_t, int32_t)
{
    return 0;
}
int32_t AlwaysHeard(SndObject, SndMicroHandle)
{
    return 1;
}
void ZeroSource(SndObject, int32_t, float* out)
{
    out[0] = out[1] = out[2] = 0.0f;
}
int32_t AlwaysValid(SndObject, int32_t)
{
    return 1;
}

// Fills each slot with the given callback or a default, so callers can call through the table
// without testing for null. A null table gives the defaults alone.
void FillCallbacks(SND_tdstObjectTypeCallbacks* to, const SND_tdstObjectTypeCallbacks* from)
{
    SND_tdstObjectTypeCallbacks given = {};
    if (from)
        given = *from;
    to->pfnPosition = given.pfnPosition ? given.pfnPosition : ZeroVector;
    to->pfnSpeed = given.pfnSpeed ? given.pfnSpeed : ZeroVector;
    to->pfnExtraParams = given.pfnExtraParams ? given.pfnExtraParams : OneEach;
    to->pfnParameter = given.pfnParameter ? given.pfnParameter : NoParameter;
    to->pfnMultiLayer = given.pfnMultiLayer ? given.pfnMultiLayer : NoMultiLayer;
    to->pfnHeardByMicro = given.pfnHeardByMicro ? given.pfnHeardByMicro : AlwaysHeard;
    to->pfnAxisX = given.pfnAxisX ? given.pfnAxisX : ZeroVector;
    to->pfnAxisY = given.pfnAxisY ? given.pfnAxisY : ZeroVector;
    to->pfnAxisZ = given.pfnAxisZ ? given.pfnAxisZ : ZeroVector;
}

void DefaultSource(SND_tdstSourceCallbacks* source)
{
    *source = {ZeroSource, ZeroSource, AlwaysValid, 1};
}

// Leaves rStart and rTarget as they are. With ulState at 0 a read gives rTarget, so cancelling
// alone jumps to the end of the fade; read the level first to go on from where it is.
void CancelLevelFade(SndLevelFade* level)
{
    CancelTimedFade(&level->stFade);
    level->ulState = 0;
}

// Sets start and target at once, with no fade.
void SetLevelNow(SndLevelFade* level, SndReal value)
{
    CancelLevelFade(level);
    level->rStart = value;
    level->rTarget = value;
}

// The pointer dies with the override, which a mere read can remove through ReadOverride.
SndVolumeOverride* FindOverride(SndObjectType* type, SndObject object)
{
    for (SndVolumeOverride* o = type->pOverrideHead; o; o = o->pNext)
        if (o->ulObject == object)
            return o;
    return nullptr;
}

// Where a neighbour is missing, the head or tail of the list is changed instead. The override owns
// its timer, so that goes before the memory; the caller must not use o afterwards.
void Unlink(SndObjectType* type, SndVolumeOverride* o)
{
    (o->pPrevious ? o->pPrevious->pNext : type->pOverrideHead) = o->pNext;
    (o->pNext ? o->pNext->pPrevious : type->pOverrideTail) = o->pPrevious;
    --type->ulOverrideCount;
    CancelTimedFade(&o->stVolume.stFade);
    SND_fn_vFreeSnd(o);
}

// Appends without looking for an entry of the same object, so callers try FindOverride first.
// Gives null, after a message, when memory runs out.
SndVolumeOverride* AddOverride(SndObjectType* type, SndObject object)
{
    SndVolumeOverride* o = nullptr;
    try
    {
        o = static_cast<SndVolumeOverride*>(SND_fn_pvMallocSnd_Real(sizeof(SndVolumeOverride), 0));
    }
    catch (...)
    {
        o = nullptr;
    }
    if (!o)
    {
        SND_fn_vDisplayError(8, "Cannot change volume for object, out of memory.");
        return nullptr;
    }
    *o = {};
    o->ulObject = object;
    o->stVolume = SndLevelFade{};
    o->pPrevious = type->pOverrideTail;
    (type->pOverrideTail ? type->pOverrideTail->pNext : type->pOverrideHead) = o;
    type->pOverrideTail = o;
    ++type->ulOverrideCount;
    return o;
}

// A volume of 0 is the same as having no override, so the entry is removed and not stored as 0.
void SetObjectVolumeNow(SndObjectType* type, SndObject object, SndReal volume)
{
    SndVolumeOverride* o = FindOverride(type, object);
    if (volume == 0)
    {
        if (o)
            Unlink(type, o);
        return;
    }
    if (!o && !(o = AddOverride(type, object)))
        return;
    SetLevelNow(&o->stVolume, volume);
}

// The ends of a fade that reached its target: an override back at 0 goes.
SndReal ReadOverride(SndObjectType* type, SndVolumeOverride* o)
{
    const SndReal value = ReadLevelFade(&o->stVolume);
    // ReadLevelFade clears ulState once a fade is over, so a fade that merely passes through 0
    // keeps its entry. After Unlink the pointer o is dead, and callers have to look the object up
    // again.
    if (o->stVolume.ulState == 0 && value == 0)
        Unlink(type, o);
    return value;
}

} // namespace

// Saturates where the result does not fit: 0.5 gives 32768, while 40000.0 would be 2621440000 and
// gives INT32_MAX.
SndReal SND_fn_rFloatToReal(float value)
{
    const double v = double(value) * 65536.0;
    if (v != v)
        return 0; // not a number
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return SndReal(v);
}

// Takes 64 bits so that a sum of volumes too large for 32 bits is clamped and does not wrap.
SndReal FloorVolume(int64_t volume)
{
    if (volume < SND_C_VolumeFloor)
        return SND_C_VolumeFloor;
    return volume > INT32_MAX ? INT32_MAX : SndReal(volume);
}

// The record must already hold a live timer or SND_C_NoTimer, because the old timer is destroyed
// before a new one is made.
void StartTimedFade(SndTimedFade* fade, SndReal duration, uint32_t shape)
{
    CancelTimedFade(fade);
    fade->hTimer = SND_fn_lCreateTimer();
    fade->rDuration = duration;
    fade->rOffset = 0;
    fade->ulShape = shape;
}

void CancelTimedFade(SndTimedFade* fade)
{
    if (fade->hTimer != SND_C_NoTimer)
        SND_fn_vDestroyTimer(fade->hTimer);
    // Putting the marker back lets a second cancel pass without destroying the timer twice.
    fade->hTimer = SND_C_NoTimer;
}

SndReal TimedFadeElapsed(const SndTimedFade* fade)
{
    const int64_t t = int64_t(SND_fn_rGetCurrentTime(fade->hTimer)) + fade->rOffset;
    return t > INT32_MAX ? INT32_MAX : SndReal(t);
}

// Reading also ends a fade whose time is up. With a duration of 131072 (2 s) and 32768 (0.5 s)
// elapsed, FadeLevel gets a quarter of the way; from 131072 on, the timer goes and the target is
// the value.
SndReal ReadLevelFade(SndLevelFade* level)
{
    if (level->ulState == 0 || !TimedFadeRuns(&level->stFade))
        return level->rTarget;
    const SndReal t = TimedFadeElapsed(&level->stFade);
    if (t < level->stFade.rDuration)
        return FadeLevel(SND_fn_rDivRealRealSnd(t, level->stFade.rDuration), level->stFade.ulShape, level->rStart,
                         level->rTarget);
    CancelLevelFade(level);
    level->rStart = level->rTarget;
    level->stFade = SndTimedFade{};
    return level->rTarget;
}

void InitObjectTypes()
{
    FreeObjectTypes();
    g_pLines = nullptr;
    // Null callbacks make type 0 out of defaults only. CallbacksOf in the plays relies on it being
    // there.
    SND_fn_lRegisterObjectType(nullptr, nullptr);
}

void FreeObjectTypes()
{
    for (uint32_t i = 0; i < g_ulTypeCount; ++i)
    {
        SndObjectType* type = &g_pTypes[i];
        CancelLevelFade(&type->stLevel);
        // Unlink moves the head on, so the loop ends with an empty list. This has to precede
        // freeing the array, which holds the only way to the overrides and their timers.
        while (type->pOverrideHead)
            Unlink(type, type->pOverrideHead);
    }
    SND_fn_vFreeSnd(g_pTypes);
    g_pTypes = nullptr;
    g_ulTypeCount = 0;
}

// Types keep plain pointers to their lines, so no type may be used with its line after this.
void FreeVolumeLines()
{
    while (g_pLines)
    {
        SndVolumeLine* next = g_pLines->pNext;
        SND_fn_vFreeSnd(g_pLines);
        g_pLines = next;
    }
}

uint32_t GetObjectTypeCount()
{
    return g_ulTypeCount;
}

// Null for a negative or unknown index. Registering a type can move the array, so the pointer must
// not be kept across that.
SndObjectType* GetObjectType(int32_t index)
{
    return index >= 0 && uint32_t(index) < g_ulTypeCount ? &g_pTypes[index] : nullptr;
}

// Gives the value at this moment, possibly in mid-fade, where SND_fn_fGetObjectTypeLevel gives the
// target.
SndReal CurrentObjectTypeLevel(int32_t index)
{
    SndObjectType* type = GetObjectType(index);
    return type ? ReadLevelFade(&type->stLevel) : 0;
}

SndReal CurrentObjectVolume(int32_t index, SndObject object)
{
    SndObjectType* type = GetObjectType(index);
    SndVolumeOverride* o = type ? FindOverride(type, object) : nullptr;
    return o ? ReadOverride(type, o) : 0;
}

void SND_fn_vFadeObjectTypeLevel(int32_t index, SndReal target, SndReal time, uint32_t shape)
{
    SndObjectType* type = GetObjectType(index);
    if (!type)
        return;
    if (time == 0)
    {
        SetLevelNow(&type->stLevel, target);
        return;
    }
    // Read before the cancel: a new fade then starts from the level now heard and not from the old
    // target.
    const SndReal current = ReadLevelFade(&type->stLevel);
    CancelLevelFade(&type->stLevel);
    type->stLevel.rStart = current;
    type->stLevel.rTarget = target;
    type->stLevel.ulState = current < target ? 1 : 2;
    StartTimedFade(&type->stLevel.stFade, time, shape);
}

void SND_fn_vFadeObjectVolume(int32_t index, SndObject object, SndReal target, SndReal time, uint32_t shape)
{
    SndObjectType* type = GetObjectType(index);
    if (!type)
        return;
    SndVolumeOverride* o = FindOverride(type, object);
    const SndReal current = o ? ReadOverride(type, o) : 0;
    o = FindOverride(type, object); // reading may have ended it
    // An override already heading for this target jumps to it, as with a time of 0. With no
    // override, a target of 0 needs no work.
    if (time == 0 || (o && o->stVolume.rTarget == target) || (!o && target == 0))
    {
        SetObjectVolumeNow(type, object, target);
        return;
    }
    // A new override fades from 0, the value an object without one counts as having.
    if (!o && !(o = AddOverride(type, object)))
        return;
    CancelLevelFade(&o->stVolume);
    o->stVolume.rStart = current;
    o->stVolume.rTarget = target;
    o->stVolume.ulState = current < target ? 1 : 2;
    StartTimedFade(&o->stVolume.stFade, time, shape);
}

void RemoveObjectVolume(int32_t index, SndObject object)
{
    SndObjectType* type = GetObjectType(index);
    if (type)
        SetObjectVolumeNow(type, object, 0);
}

void ResetObjectTypeLevel(int32_t index)
{
    SndObjectType* type = GetObjectType(index);
    if (type)
        SetLevelNow(&type->stLevel, 0);
}

void ForgetLastEvent(SoundEventHandle event)
{
    for (uint32_t i = 0; i < g_ulTypeCount; ++i)
        if (g_pTypes[i].hLastEvent == event)
            g_pTypes[i].hLastEvent = 0;
}

int32_t SND_fn_lRegisterObjectType(const SND_tdstObjectTypeCallbacks* callbacks, SND_tdhVolumeLine line)
{
    SndEngineLock lock(__FILE__, __LINE__);
    // Object type 0 is registered by start-up, before the lock is let go.
    if (!lock.bHeld && g_ulTypeCount != 0)
        return -1;
    // Kept apart from g_pTypes so that a failed growth leaves the old array in use.
    SndObjectType* grown =
        static_cast<SndObjectType*>(SND_fn_pvReAllocSnd(g_pTypes, (g_ulTypeCount + 1) * sizeof(SndObjectType)));
    if (!grown)
        return -1;
    g_pTypes = grown;
    SndObjectType* type = &g_pTypes[g_ulTypeCount];
    std::memset(static_cast<void*>(type), 0, sizeof(*type));
    // Zeroed bytes are no valid fade: a timer handle of 0 is not SND_C_NoTimer, which is -2.
    type->stLevel = SndLevelFade{};
    FillCallbacks(&type->stCallbacks, callbacks);
    DefaultSource(&type->stSource);
    type->pVolumeLine = line;
    return int32_t(g_ulTypeCount++);
}

void SND_fn_vSetObjectTypeName(int32_t objectType, SND_tdfnObjectName name)
{
    SndEngineLock lock(__FILE__, __LINE__);
    // Type 0 is refused here, though SND_fn_vSetObjectTypeSourceCallbacks accepts it.
    if (lock.bHeld && objectType > 0 && uint32_t(objectType) < g_ulTypeCount)
        g_pTypes[objectType].pfnName = name;
}

void SND_fn_vSetObjectTypeRollOffCallback(int32_t objectType, SND_tdfnObjectRollOff rollOff)
{
    SndEngineLock lock(__FILE__, __LINE__);
    if (lock.bHeld && objectType > 0 && uint32_t(objectType) < g_ulTypeCount)
        g_pTypes[objectType].pfnRollOff = rollOff;
}

void SND_fn_vSetObjectTypeSourceCallbacks(int32_t objectType, const SND_tdstSourceCallbacks* source)
{
    SndEngineLock lock(__FILE__, __LINE__);
    SndObjectType* type = GetObjectType(objectType);
    if (!lock.bHeld || !type || !source)
        return;
    // Null entries keep working: they take the defaults.
    SND_tdstSourceCallbacks defaults;
    DefaultSource(&defaults);
    type->stSource.pfnPosition = source->pfnPosition ? source->pfnPosition : defaults.pfnPosition;
    type->stSource.pfnSpeed = source->pfnSpeed ? source->pfnSpeed : defaults.pfnSpeed;
    type->stSource.pfnValid = source->pfnValid ? source->pfnValid : defaults.pfnValid;
    type->stSource.ulAbsolute = source->ulAbsolute;
}

// The new line starts at 0 and stays in the list until FreeVolumeLines.
SND_tdhVolumeLine SND_fn_pCreateVolumeLine()
{
    SndEngineLock lock(__FILE__, __LINE__);
    if (!lock.bHeld)
        return nullptr;
    SndVolumeLine* line = static_cast<SndVolumeLine*>(SND_fn_pvMallocSnd_Real(sizeof(SndVolumeLine), 0));
    *line = {0, g_pLines};
    g_pLines = line;
    return line;
}

float SND_fn_fGetVolumeLine(SND_tdhVolumeLine line)
{
    return line ? float(line->rValue) / 65536.0f : 0.0f;
}

void SND_fn_vSetVolumeLine(SND_tdhVolumeLine line, float value)
{
    SndEngineLock lock(__FILE__, __LINE__);
    if (!lock.bHeld || !line)
        return;
    line->rValue = SND_fn_rFloatToReal(value);
    SND_fn_vSynchroSound();
}

float SND_fn_fGetObjectTypeLevel(int32_t objectType)
{
    SndEngineLock lock(__FILE__, __LINE__);
    SndObjectType* type = lock.bHeld ? GetObjectType(objectType) : nullptr;
    return type ? float(type->stLevel.rTarget) / 65536.0f : 0.0f;
}

void SND_fn_vSetObjectTypeLevel(int32_t objectType, float level)
{
    SndEngineLock lock(__FILE__, __LINE__);
    SndObjectType* type = lock.bHeld ? GetObjectType(objectType) : nullptr;
    if (!type)
        return;
    SetLevelNow(&type->stLevel, SND_fn_rFloatToReal(level));
    SND_fn_vSynchroSound();
}

// Gives the target of a running fade, and 0 for an object without an override.
float SND_fn_fGetObjectVolume(SndObject object, int32_t objectType)
{
    SndEngineLock lock(__FILE__, __LINE__);
    SndObjectType* type = lock.bHeld ? GetObjectType(objectType) : nullptr;
    SndVolumeOverride* o = type ? FindOverride(type, object) : nullptr;
    return o ? float(o->stVolume.rTarget) / 65536.0f : 0.0f;
}

void SND_fn_vSetObjectVolume(SndObject object, int32_t objectType, float volume)
{
    SndEngineLock lock(__FILE__, __LINE__);
    SndObjectType* type = lock.bHeld ? GetObjectType(objectType) : nullptr;
    if (!type)
        return;
    SetObjectVolumeNow(type, object, SND_fn_rFloatToReal(volume));
    SND_fn_vSynchroSound();
}

SoundEventHandle SND_fn_hGetObjectTypeLastEvent(int32_t objectType)
{
    SndEngineLock lock(__FILE__, __LINE__);
    SndObjectType* type = lock.bHeld ? GetObjectType(objectType) : nullptr;
    return type ? type->hLastEvent : 0;
}

void SND_fn_vSetMultiTrackChannel(float value, float fade, uint32_t shape, uint32_t channel, uint32_t fifth)
{
    // Negative values travel as their bit pattern: -1.0 becomes -65536 and is passed as
    // 0xFFFF0000.
    SetMultiTrackChannelParam(uint32_t(SND_fn_rFloatToReal(value)), uint32_t(SND_fn_rFloatToReal(fade)), shape,
                              channel, fifth);
}
