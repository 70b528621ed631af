// Random bytes as a MultiTrack stream: 2 to 8 tracks read through the chunk
// stream by plain or IMA decoders, in turns.
#include <vector>

#include "Decoders.h"
#include "FuzzSound.h"
#include "SChunkStream.h"

// Plays several mono tracks from one chunk stream in turns until each has ended or 2000 rounds
// have passed. The first byte sets the track count, the second the read-ahead and the request
// sizes, the third one codec bit per track; the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint32_t tracks = 2 + (data[0] % 7);
    SndToolResource resource;
    const SndSourceDesc desc = FuzzDesc(data + 3, size - 3);
    SMemory source(&desc, &resource);
    SChunkStream* chunks = nullptr;
    if (CreateChunkStream(&chunks, tracks) != 0)
        return 0;
    chunks->Connect(&source);
    chunks->SetReadAhead(uint32_t(data[1]) * 16);
    std::vector<TDecoder*> decoders(tracks, nullptr);
    const SndFormat format{SND_C_FormatPCM, 16, 1, 22050};
    for (uint32_t t = 0; t < tracks; ++t)
    {
        const uint32_t codec = (data[2] >> t) & 1 ? SND_C_CodecIma : SND_C_CodecPcm;
        if (Create_TDecoder(&decoders[t], &format, codec, &resource) == 0)
        {
            decoders[t]->Connect(chunks);
            chunks->RegisterTrack(decoders[t], t);
        }
    }
    std::vector<int16_t> buffer(2048);
    std::vector<bool> done(tracks, false);
    for (int round = 0; round < 2000; ++round)
    {
        bool any = false;
        for (uint32_t t = 0; t < tracks; ++t)
        {
            if (done[t] || !decoders[t])
                continue;
            // Stays within 1 to 2000, under the buffer's 2048 samples: a second byte of 255 gives
            // 3315 % 2000 + 1 = 1316 for track 0 in round 0.
            const uint32_t n = 1 + (uint32_t(data[1]) * 13 + uint32_t(round) * 7 + t) % 2000;
            MixBlock block{n, buffer.data()};
            uint32_t got = 0;
            const int32_t r = decoders[t]->Render(&block, &got, nullptr);
            if (got > n)
                __builtin_trap();
            // A starved track is not finished; it is asked again next round, after the others have
            // had their turn.
            done[t] = r != SND_C_NodeData && r != SND_C_NodeNearEnd && r != SND_C_NodeStarved;
            any = any || !done[t];
        }
        if (!any)
            break;
    }
    // Decoders go before the chunk stream they are connected to; slots whose creation failed may
    // be null, which delete accepts.
    for (TDecoder* d : decoders)
        delete d;
    delete chunks;
    return 0;
}
