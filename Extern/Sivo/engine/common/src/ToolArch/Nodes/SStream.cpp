/*
 * Makes the byte sources for sound data and implements the streamed one, which takes its bytes
 * from an asynchronous file read. Open starts the read and holds it in m_hOpening; GetData serves
 * from there until the read is complete, then moves the handle to m_hMain and serves the rest.
 * Open checks a global count of streams still reading against a setting; the count drops when a
 * read completes, is replaced or loses its node. The end of the main phase closes the handle,
 * after which Open can start the node again.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "Sources.h"
#include "snddir.h"
#include "sndopt.h"

namespace
{
constexpr uint32_t kRecordedStreams = 16;
uint32_t g_ulStreamCount = 0;
uint32_t g_aulStreamIds[kRecordedStreams] = {};

const char* NameOf(const SndToolResource* owner)
{
    // The file name may fill all 40 bytes with no terminator, hence the extra one. The buffer is
    // static, so the text lasts only until the next call.
    static char name[41];
    if (!owner)
        return "";
    std::memcpy(name, owner->m_stSource.szFileName, 40);
    name[40] = 0;
    return name;
}

// The refusal names the resource and the ids already streaming, as long as
// the text stays below 1024 characters.
void ReportLimit(uint32_t limit, uint32_t refused)
{
    std::string text;
    char piece[160];
    std::snprintf(piece, sizeof(piece),
                  "There are currently more than %d Streaming Source playing at the same time !\n->Res 0x%x cannot be "
                  "started because ",
                  int(limit), refused);
    text = piece;
    const uint32_t n = g_ulStreamCount < kRecordedStreams ? g_ulStreamCount : kRecordedStreams;
    for (uint32_t i = 0; i < n; ++i)
    {
        // Ids 1, 2 and 3 read "0x1, 0x2 and 0x3"; a single id takes the first form.
        const char* form = i == 0 ? "0x%x" : i + 1 == n ? " and 0x%x" : ", 0x%x";
        std::snprintf(piece, sizeof(piece), form, g_aulStreamIds[i]);
        if (text.size() + std::strlen(piece) < 1024)
            text += piece;
    }
    text += " are already being streamed.\n";
    SND_fn_vDisplayError(8, text.c_str());
}
} // namespace

uint32_t SND_fn_ulGetParallelStreamCount()
{
    return g_ulStreamCount;
}

// Without a resource the format falls back to 16 bits, one channel and rate 0.
void SSource::SetCodedFormat(const SndToolResource* resource)
{
    m_stFormat.ulKind = SND_C_KindCoded;
    m_stFormat.uwBits = resource ? resource->m_uwBits : 16;
    m_stFormat.uwChannels = resource ? resource->m_uwChannels : 1;
    m_stFormat.ulRate = resource ? resource->m_ulRate : 0;
}

int32_t CreateSource(SSource** out, const SndSourceDesc* desc, SndToolResource* resource)
{
    *out = nullptr;
    // The streamed source is given no descriptor and has nothing to read until Open is called,
    // while SMemory takes its data at once. The caller owns the result.
    if (desc->ulStreamed)
        *out = new SStream(resource);
    else
        *out = new SMemory(desc, resource);
    return 0;
}

SStream::SStream(SndToolResource* owner)
{
    m_pOwner = owner;
    SetCodedFormat(owner);
}

SStream::~SStream()
{
    for (SND_tdhStreamSnd* h : {&m_hOpening, &m_hMain})
        if (*h != SND_C_InvalidStream)
        {
            SND_fn_vAbortLastStreamAsyncSnd(*h);
            SND_fn_vDestroyStreamAsyncSnd(*h);
            // Both members may hold the same handle, which must be destroyed only once.
            if (m_hOpening == m_hMain)
                m_hMain = SND_C_InvalidStream;
            *h = SND_C_InvalidStream;
        }
    StopCounting();
}

// m_bCounted lets this be called again without effect, so an opened stream leaves the count only
// once.
void SStream::StopCounting()
{
    if (m_bCounted)
    {
        m_bCounted = 0;
        if (g_ulStreamCount)
            --g_ulStreamCount;
    }
}

int32_t SStream::Open(const SndSourceDesc* desc)
{
    const uint32_t limit = GetSetting(SND_C_SettingParallelStreams);
    if (g_ulStreamCount >= limit)
    {
        ReportLimit(limit, m_pOwner ? m_pOwner->m_ulId : 0);
        return 0;
    }
    char given[41];
    std::memcpy(given, desc->szFileName, 40);
    given[40] = 0;
    char name[256];
    SND_fn_vResolveFileName(given, name, 255);
    name[255] = 0;
    SND_tdhStreamSnd handle = SND_fn_hCreateStreamAsyncSnd(name, desc->lStreamBuffer);
    // Returning here leaves an earlier reading in place, as that one is dropped only after the new
    // one has started.
    if (handle == SND_C_InvalidStream)
        return 0;
    SND_fn_vStartStreamAsyncSnd(handle, desc->ulFileOffset, desc->ulDataSize);
    if (m_hOpening != SND_C_InvalidStream)
    {
        // Opened again before its reading completed: the new reading counts
        // in place of the old one.
        SND_fn_vAbortLastStreamAsyncSnd(m_hOpening);
        SND_fn_vDestroyStreamAsyncSnd(m_hOpening);
        StopCounting();
    }
    m_hOpening = handle;
    m_ulDataSize = m_ulOpeningLeft = desc->ulDataSize;
    if (g_ulStreamCount < kRecordedStreams)
        g_aulStreamIds[g_ulStreamCount] = m_pOwner ? m_pOwner->m_ulId : 0;
    ++g_ulStreamCount;
    m_bCounted = 1;
    return 1;
}

int32_t SStream::Rebind(const SndSourceDesc*, SndToolResource* resource)
{
    m_pOwner = resource;
    SetCodedFormat(resource);
    // Answers 1 only while an opened read is still held in m_hOpening. The descriptor is not used,
    // as place and size are given to Open.
    return m_hOpening != SND_C_InvalidStream ? 1 : 0;
}

void SStream::Close()
{
    if (m_hMain != SND_C_InvalidStream)
    {
        SND_fn_vDestroyStreamAsyncSnd(m_hMain);
        if (m_hOpening == m_hMain)
            m_hOpening = SND_C_InvalidStream;
        m_hMain = SND_C_InvalidStream;
    }
    // The delivered count is cleared by the next GetData rather than here, so GetBytePosition
    // still gives the total after the end.
    m_bRestart = 1;
    m_ulDataSize = 0;
}

SndReal SStream::GetBytePosition()
{
    return m_ulState == SND_C_NodeFinished ? SND_C_EndedTime : SndReal(m_ulDelivered);
}

int32_t SStream::OpeningPhase(uint8_t* out, uint32_t n, uint32_t* taken)
{
    if (m_hOpening == SND_C_InvalidStream)
        return SND_C_NodeEndReached;
    if (SND_fn_bIsLastStreamAsyncDoneSnd(m_hOpening))
    {
        SND_fn_eSynchStreamAsyncSnd(m_hOpening, n, out, taken);
        // The read is complete, so the handle changes members and later calls go to MainPhase.
        // Near end is answered although bytes may remain: with 1000 left and 400 taken,
        // m_ulMainLeft is 600.
        m_hMain = m_hOpening;
        m_hOpening = SND_C_InvalidStream;
        m_ulMainLeft = m_ulOpeningLeft > *taken ? m_ulOpeningLeft - *taken : 0;
        StopCounting();
        return SND_C_NodeNearEnd;
    }
    const uint32_t want = n < m_ulOpeningLeft ? n : m_ulOpeningLeft;
    const int32_t answer = SND_fn_eSynchStreamAsyncSnd(m_hOpening, want, out, taken);
    m_ulOpeningLeft -= *taken < m_ulOpeningLeft ? *taken : m_ulOpeningLeft;
    switch (answer)
    {
    case SND_C_StreamMore:
        return SND_C_NodeData;
    case SND_C_StreamEnd:
    case SND_C_StreamShortEnd:
        // The read was not complete, so an end at this point means the file is shorter than the
        // size asked for.
        SND_fn_vDisplayError(13, SND_fn_szTraceSnd("End of file %s occured too soon (file is probably not big enough).",
                                                   NameOf(m_pOwner)));
        return SND_C_NodeEndReached;
    case SND_C_StreamNotReady:
        return SND_C_NodeStarved;
    default:
        SND_fn_vDisplayError(13, SND_fn_szTraceSnd("Unexpected error %d while streaming %s.", int(answer),
                                                   NameOf(m_pOwner)));
        return SND_C_NodeEndReached;
    }
}

int32_t SStream::MainPhase(uint8_t* out, uint32_t n, uint32_t* taken)
{
    const uint32_t want = n < m_ulMainLeft ? n : m_ulMainLeft;
    const int32_t answer = SND_fn_eSynchStreamAsyncSnd(m_hMain, want, out, taken);
    m_ulMainLeft -= *taken < m_ulMainLeft ? *taken : m_ulMainLeft;
    // Serves two cases, a short end and not-ready with nothing left, and reports the size only if
    // fewer bytes came than were asked for.
    const auto shortEnd = [&] {
        if (*taken < want)
            SND_fn_vDisplayError(13, SND_fn_szTraceSnd("Size of file %s size was lower than expected.",
                                                       NameOf(m_pOwner)));
        Close();
        return int32_t(SND_C_NodeEndReached);
    };
    switch (answer)
    {
    case SND_C_StreamMore:
        return SND_C_NodeData;
    case SND_C_StreamEnd:
        Close();
        return SND_C_NodeEndReached;
    case SND_C_StreamShortEnd:
        return shortEnd();
    case SND_C_StreamNotReady:
        // Not ready counts as starvation only while bytes are still owed; with none left, asking
        // again could bring nothing more.
        if (m_ulMainLeft)
            return SND_C_NodeStarved;
        SND_fn_vDisplayError(13, SND_fn_szTraceSnd("GetData requested too many data while streaming %s.",
                                                   NameOf(m_pOwner)));
        return shortEnd();
    default:
        SND_fn_vDisplayError(13, SND_fn_szTraceSnd("Unexpected return value %d for SND_fn_eSynchStreamAsyncSnd.",
                                                   int(answer)));
        return SND_C_NodeError;
    }
}

int32_t SStream::GetData(MixBlock* block, uint32_t* delivered, ToolNode*)
{
    *delivered = 0;
    if (m_bRestart)
    {
        m_bRestart = 0;
        m_ulDelivered = 0;
    }
    if (m_ulState == SND_C_NodeFinished || m_ulState == SND_C_NodePaused)
        return int32_t(m_ulState);
    uint8_t* out = static_cast<uint8_t*>(block->pvData);
    uint32_t taken = 0;
    // m_hMain chooses the phase: OpeningPhase fills it and Close empties it.
    const int32_t r = m_hMain == SND_C_InvalidStream ? OpeningPhase(out, block->ulFrames, &taken)
                                                     : MainPhase(out, block->ulFrames, &taken);
    if (taken > block->ulFrames)
        taken = block->ulFrames;
    m_ulDelivered += taken;
    *delivered = taken;
    return r;
}
