// The lookups on loaded events and resources, by project mode, and the
// readying of an event record read from a bank or map.
#include <cstdio>
#include <cstring>

#include "Ptr32.h"
#include "sndbank.h"
#include "sndmap.h"
#include "sndproj.h"
#include "sndres.h"
#include "sndwin.h"

namespace
{
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Gives 0 for "no event", and otherwise the 32-bit address of the event with that index, looked up
// by project mode.
uint32_t EventAddress(uint32_t index)
{
    return index == kNone ? 0u : host::Addr32(SND_fn_pGetBinEvent(index));
}

uint32_t ResourceAddress(uint32_t index)
{
    return index == kNone ? 0u : host::Addr32(SND_fn_pGetBinRes(index));
}
} // namespace

// The handle is the event's 32-bit address. Load mode 0 searches the banks and 1 the map; an
// uninitialised project or another mode gives an error and 0.
SoundEventHandle SND_fn_hGetSoundEventHandleFromEditorId(uint32_t editorId)
{
    if (!SND_fn_bIsProjectInitialised())
    {
        SND_fn_vDisplayError(8, "ERROR: Cannot resolve event pointer with editor Id, project has not been initialized yet.");
        return 0;
    }
    switch (SND_fn_lGetProjectLoadMode())
    {
    case 0:
        return host::Addr32(SND_fn_pFindBankEvent(editorId));
    case 1:
        return host::Addr32(SND_fn_pFindMapEvent(editorId));
    default:
        SND_fn_vDisplayError(8, "ERROR: Cannot resolve event pointer with editor Id, load mode is not valid.");
        return 0;
    }
}

SndEvent* SND_fn_pGetBinEvent(uint32_t index)
{
    if (!SND_fn_bIsProjectInitialised())
    {
        SND_fn_vDisplayError(8, "ERROR: Cannot get binary event, project has not been initialized yet.");
        return nullptr;
    }
    switch (SND_fn_lGetProjectLoadMode())
    {
    case 0:
        return SND_fn_pGetLoadingBankEvent(index);
    case 1:
        return SND_fn_pGetMapEvent(index);
    default:
        SND_fn_vDisplayError(8, "ERROR: Cannot get binary event, load mode is not valid.");
        return nullptr;
    }
}

SndResRecord* SND_fn_pGetBinRes(uint32_t index)
{
    if (!SND_fn_bIsProjectInitialised())
    {
        SND_fn_vDisplayError(8, "ERROR: Cannot get binary resource, project has not been initialized yet.");
        return nullptr;
    }
    switch (SND_fn_lGetProjectLoadMode())
    {
    case 0:
        return SND_fn_pGetLoadingBankResource(index);
    case 1:
        // In map mode this index also means "no resource", besides the kNone that ResourceAddress
        // handles.
        return index == 0xFFFFFFFEu ? nullptr : SND_fn_pGetMapResource(index);
    default:
        SND_fn_vDisplayError(8, "ERROR: Cannot get binary resource, load mode is not valid.");
        return nullptr;
    }
}

// Works in bank mode only. Unlike the lookups above it returns null without an error otherwise.
SndResRecord* SND_fn_pstGetResFromEdIdSnd(uint32_t editorId)
{
    if (!SND_fn_bIsProjectInitialised() || SND_fn_lGetProjectLoadMode() != 0)
        return nullptr;
    return SND_fn_pFindBankResource(editorId);
}

// Readies an event in place: words that hold indexes in the file are replaced by 32-bit addresses,
// which ones depending on the type in word 1. Run it once per record read, since a second run
// would look up addresses as if they were indexes.
void SND_fn_vInitBinEvent(SndEvent* event, uint8_t* data, uint32_t dataSize)
{
    if (!event)
        return;
    uint32_t* w = event->aulWord;
    switch (w[1])
    {
    case 1:
    case 5:
    case 6:
    case 7:
    case 9:
        w[2] = ResourceAddress(w[2]);
        break;
    case 2:
        w[2] = EventAddress(w[2]);
        break;
    case 4:
        w[2] = EventAddress(w[2]);
        w[3] = EventAddress(w[3]);
        break;
    case 11:
        w[4] = EventAddress(w[4]);
        // The table has w[6] entries of 8 bytes at offset w[5], which must be a multiple of 4.
        // With w[5] = 64 and w[6] = 3 it ends at byte 88, so a data size of 88 passes and 87 does
        // not. The sum is made in 64 bits so that it cannot wrap.
        if (w[6] == 0)
            w[5] = 0;
        else if (data && (w[5] & 3) == 0 && uint64_t(w[5]) + uint64_t(w[6]) * 8 <= dataSize)
            w[5] = host::Addr32(data + w[5]);
        else
        {
            // A switch table outside the data block would be read past it.
            SND_fn_vDisplayError(13, "ERROR: Cannot init binary event, switch table is out of the data block.");
            w[5] = 0;
            w[6] = 0;
            w[18] = 0;
            return;
        }
        break;
    case 3:
    case 8:
    case 10:
        break;
    default:
        SND_fn_vDisplayError(22, "ERROR: Cannot init binary event, unknown event type.");
        w[18] = 0;
        return;
    }
    // Marks the event as ready. Failed events leave above with 0 here, and the bank code clears
    // the word when it unloads.
    w[18] = 1;
}
