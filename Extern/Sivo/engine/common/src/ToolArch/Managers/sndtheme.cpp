/*
 * Turns a Theme descriptor and its bank data into a heap record, checks the playlist and frees it
 * again. DescribeTheme bounds-checks the element table, copies the descriptor words, resolves
 * resources and then runs ValidateTheme on the result. A null return means no record could be
 * made, whereas a playlist that breaks the rules still yields a record, with valid at 0, which
 * FreeTheme must release.
 */
#include "sndtheme.h"

#include <cstring>
#include <new>

#include "sndevent.h"
#include "sndopt.h"
#include "sndwin.h"

namespace
{

bool IsLeaf(const SndResRecord* r)
{
    return r->ulType == SND_C_TypeSample || r->ulType == SND_C_TypeMultiTrack || r->ulType == SND_C_TypeSilence;
}

const char kLeafOnly[] = "\nTheme resource only accept TYPE_SAMPLE, TYPE_MULTITRACK or TYPE_SILENCE as a part.";
} // namespace

SndThemeRecord* DescribeTheme(const void* descriptor, const SndDataView& data, int32_t* valid)
{
    *valid = 0;
    const uint32_t offset = SND_fn_ulDescriptorWord(descriptor, 12), count = SND_fn_ulDescriptorWord(descriptor, 40);
    const int32_t ending = int32_t(SND_fn_ulDescriptorWord(descriptor, 44));
    // The product is taken in 64 bits, so a huge count cannot wrap to a small size and pass.
    if (count != 0 && !data.Holds(offset, uint64_t(count) * 12))
        return nullptr;
    // The ending is a byte distance from the element table, -1 for none: with offset 100 and
    // ending 24, its 12 bytes start at 124.
    if (ending != -1 && (ending < 0 || !data.Holds(uint64_t(offset) + uint32_t(ending), 12)))
        return nullptr;
    SndThemeRecord* t = new (std::nothrow) SndThemeRecord{};
    if (!t)
        return nullptr;
    t->ulId = SND_fn_ulDescriptorWord(descriptor, 0);
    t->ulType = SND_fn_ulDescriptorWord(descriptor, 4);
    t->rVolume = SndReal(SND_fn_ulDescriptorWord(descriptor, 20));
    t->ulLoaded = 1;
    t->ulLoopStart = SND_fn_ulDescriptorWord(descriptor, 24);
    t->ulNoLoop = SND_fn_ulDescriptorWord(descriptor, 28);
    t->rDuration = SndReal(SND_fn_ulDescriptorWord(descriptor, 32));
    t->ulTrackMask = SND_fn_ulDescriptorWord(descriptor, 36);
    t->ulElementCount = count;
    t->rFadeInTime = SndReal(SND_fn_ulDescriptorWord(descriptor, 48));
    t->ulFadeInCurve = SND_fn_ulDescriptorWord(descriptor, 52);
    t->rFadeOutTime = SndReal(SND_fn_ulDescriptorWord(descriptor, 56));
    t->ulFadeOutCurve = SND_fn_ulDescriptorWord(descriptor, 60);
    t->ulWord64 = SND_fn_ulDescriptorWord(descriptor, 64);
    t->ulTransitionKind = SND_fn_ulDescriptorWord(descriptor, 68);
    t->ulFadeAtOnce = SND_fn_ulDescriptorWord(descriptor, 72);
    // A stored time of -1.0 takes the project's fade pair.
    if (t->rFadeInTime == SND_C_UnknownTime)
        GetFadeSetting(SND_C_FadeTheme0, &t->rFadeInTime, &t->ulFadeInCurve);
    if (t->rFadeOutTime == SND_C_UnknownTime)
        GetFadeSetting(SND_C_FadeTheme1, &t->rFadeOutTime, &t->ulFadeOutCurve);
    t->pElements = count ? new (std::nothrow) SndThemeElement[count]() : nullptr;
    // If the array allocation fails, ulCount stays 0 while ulElementCount keeps the descriptor's
    // count; ValidateTheme rejects that mismatch.
    t->ulCount = t->pElements ? count : 0;
    for (uint32_t i = 0; i < t->ulCount; ++i)
    {
        const uint64_t at = uint64_t(offset) + 12ull * i;
        t->pElements[i] = {SND_fn_pGetBinRes(data.Word(at)), data.Word(at + 4), data.Word(at + 8)};
    }
    if (ending != -1)
    {
        const uint64_t at = uint64_t(offset) + uint32_t(ending);
        t->stEnding = {SND_fn_pGetBinRes(data.Word(at)), data.Word(at + 4), data.Word(at + 8)};
        // Points into the record itself, so a plain copy of the record would still refer to the
        // first one's ending.
        t->pEnding = &t->stEnding;
    }
    *valid = ValidateTheme(t);
    return t;
}

void FreeTheme(SndThemeRecord* theme)
{
    if (!theme)
        return;
    // The ending is stored inside the record and goes with it; the resources are left alone.
    delete[] theme->pElements;
    delete theme;
}

int32_t ValidateTheme(const SndThemeRecord* t)
{
    if (t->ulElementCount == 0)
    {
        SND_fn_vDisplayError(29, "\nThe Theme have no part\n");
        return 0;
    }
    if (t->ulLoopStart >= t->ulElementCount || t->ulCount != t->ulElementCount)
        return 0;
    int64_t open = 0;
    for (uint32_t i = 0; i < t->ulCount; ++i)
    {
        const SndThemeElement& e = t->pElements[i];
        // The type is checked only once a resource is loaded, so the verdict can change as
        // elements load.
        if (e.pResource && e.pResource->pLoaded && !IsLeaf(e.pResource))
        {
            SND_fn_vDisplayError(29, kLeafOnly);
            return 0;
        }
        // A group opens only outside a group and closes once.
        if (e.ulRepeat != 0 && open != 0)
            return 0;
        // Open is 1 inside a group and 0 outside. Words A/B of 3/0, 0/0, 0/1 give 1, 1, 0, a
        // closed group of three; 2/1 is a group of one and stays at 0.
        open = open - (e.ulRepeat == 0 ? 1 : 0) + (e.ulGroupEnd == 0 ? 1 : 0);
        if (open < 0)
            return 0;
    }
    if (open != 0)
        return 0;
    // A wrong ending is reported, but the theme remains valid.
    if (t->pEnding && t->pEnding->pResource && t->pEnding->pResource->pLoaded && !IsLeaf(t->pEnding->pResource))
        SND_fn_vDisplayError(29, kLeafOnly);
    return 1;
}

void GetThemeFlags(const SndThemeRecord* theme, uint32_t* flags)
{
    for (uint32_t i = 0; theme && i < theme->ulCount; ++i)
        GetResourceFlags(theme->pElements[i].pResource, flags);
}
