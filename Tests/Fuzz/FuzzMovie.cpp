// Random bytes as a movie file: opened, every frame decoded and copied, the
// sound track decoded. Broken files are refused or stop; nothing crashes.
#include "MovieInternal.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string s_path = "/tmp/fuzz_movie_" + std::to_string(::getpid()) + ".int";
    FILE* file = std::fopen(s_path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    HBINK bink = BinkOpen(s_path.c_str(), BINKPRELOADALL);
    if (!bink)
        return 0;
    std::vector<uint8_t> surface(static_cast<size_t>(bink->Width) * bink->Height * 4);
    for (U32 i = 0; i < bink->Frames && i < 64; ++i)
    {
        if (BinkDoFrame(bink) != 0)
            break;
        BinkCopyToBuffer(bink, surface.data(), static_cast<S32>(bink->Width * 4), bink->Height, 0, 0,
                         BINKCOPYALL | BINKSURFACE32R);
        BinkNextFrame(bink);
    }
    const U32 tracks = bink->NumTracks;
    BinkClose(bink);

    // Every sound track, decoded from the bytes in memory.
    host::movie::Source source;
    source.image.assign(data, data + size);
    source.size = size;
    host::movie::Demuxer demuxer;
    std::string error;
    if (tracks == 0 || !demuxer.Open(source, error))
        return 0;
    for (unsigned i = 0; i < demuxer.format->nb_streams && i < 8; ++i)
    {
        host::movie::SoundTrack pcm;
        if (demuxer.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            host::movie::DecodeSoundTrack(source, static_cast<int>(i), pcm, error);
    }
    return 0;
}
