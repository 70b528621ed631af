// Random bytes as a stream of the adaptive codec, 1 to 8 channels, with a
// seek now and then.
#include "Decoders.h"
#include "FuzzSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint16_t channels = uint16_t(1 + (data[0] & 7));
    SndToolResource resource;
    const SndSourceDesc desc = FuzzDesc(data + 2, size - 2);
    SMemory source(&desc, &resource);
    const SndFormat format{SND_C_FormatPCM, 16, channels, 22050};
    TDecoder* decoder = nullptr;
    if (Create_TDecoder(&decoder, &format, SND_C_CodecAdpcm, &resource) != 0)
        return 0;
    if (decoder->Connect(&source) == 0)
    {
        FuzzPull(decoder, channels, data[1]);
        if (data[0] & 8)
        {
            decoder->SeekTime(SndReal(data[1]) << 10);
            decoder->Reset();
            FuzzPull(decoder, channels, data[1]);
        }
    }
    delete decoder;
    return 0;
}
