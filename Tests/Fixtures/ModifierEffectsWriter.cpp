#include "ModifierEffectsWriter.h"

#include "ByteWriter.h"

namespace fix
{
std::vector<uint8_t> InstancerBlock(const uint32_t (&keys)[5], const std::vector<InstancerPlacement>& placements,
                                    bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(0);
    for (uint32_t k : keys)
        out.U32(k);
    out.I32(static_cast<int32_t>(placements.size()));
    for (const InstancerPlacement& p : placements)
    {
        for (float f : p.Matrix)
            out.F32(f);
        out.U32(p.MatrixType);
        out.U32(p.SubObject);
        out.U32(p.Enabled);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> StoredParamsBlock(uint32_t version, const uint32_t (&values)[9], bool streamed, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(version);
    if (version != 256)
        return out.TakeBuffer();
    for (uint32_t v : values)
        out.U32(v);
    if (!streamed)
        for (int i = 0; i < 256; i++)
            out.U8(0xEE);
    return out.TakeBuffer();
}
} // namespace fix
