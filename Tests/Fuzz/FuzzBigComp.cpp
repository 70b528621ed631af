// Random bytes as stream blocks: decoded as the stream readers do, never past
// the input or the output buffer.
#include "FuzzFatal.h"

#include "BIGfiles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<uint8_t> output(BIG_DecodedBufferSize);
    if (size < 1)
        return 0;
    // Exact-size copies let the sanitizer see any read past the input.
    const uint32_t room = uint32_t(data[0]) << 12;
    std::vector<uint8_t> in(data + 1, data + size);
    std::vector<uint8_t> out(room);
    BIG_gb_Compressed = 1;
    try
    {
        BIGcomp_tdst_State all{in.data(), out.data(), 0};
        BIGcomp_DecodeAllAvailableBlocks(&all, in.data() + in.size(), int32_t(room));
    }
    catch (const FuzzFatal&)
    {
    }

    // One block at a time, with the checks the file-descriptor reader makes.
    const uint8_t* p = in.data();
    const uint8_t* end = in.data() + in.size();
    try
    {
        while (p < end && BIGcomp_HasCompleteBlock(p, uint32_t(end - p)) &&
               BIGcomp_FitsOutput(p, uint32_t(output.size())))
        {
            BIGcomp_tdst_State one{p, output.data(), 0};
            const uint8_t* next = BIGcomp_DecodeBlocks(&one, 1);
            if (next == p)
                break;
            p = next;
        }
    }
    catch (const FuzzFatal&)
    {
    }
    return 0;
}
