// Random bytes as an IMA-ADPCM stream, mono or stereo.
#include "Decoders.h"
#include "FuzzSound.h"

// Decodes everything after the first byte as 16-bit IMA-ADPCM at 22050 Hz; that byte's low bit
// picks mono or stereo, and the whole byte is also handed to FuzzPull.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint16_t channels = uint16_t(1 + (data[0] & 1));
    SndToolResource resource;
    const SndSourceDesc desc = FuzzDesc(data + 1, size - 1);
    SMemory source(&desc, &resource);
    const SndFormat format{SND_C_FormatPCM, 16, channels, 22050};
    TDecoder* decoder = nullptr;
    if (Create_TDecoder(&decoder, &format, SND_C_CodecIma, &resource) != 0)
        return 0;
    if (decoder->Connect(&source) == 0)
        FuzzPull(decoder, channels, data[0]);
    // Deleted while the source and resource it was given still exist.
    delete decoder;
    return 0;
}
