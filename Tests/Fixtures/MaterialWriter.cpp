/*
 * Serialises material data as a fixed head followed by chained layers, and multi-materials as a
 * counted key list. The version decides which optional words appear.
 */
#include "MaterialWriter.h"

#include "ByteWriter.h"

namespace fix
{
Bytes MaterialData(const Material& m, uint32_t version, bool byteSwap)
{
    ByteWriter w(byteSwap);
    w.Zeros(8);
    w.U32(m.colour);
    w.Zeros(8);
    w.U32(m.flags);
    w.U32(m.layers.empty() ? 0 : 1);
    w.U32(m.summary);
    if (version > 1 || m.extraWord)
        w.U32(0);
    for (size_t i = 0; i < m.layers.size(); i++)
    {
        const MaterialLayer& l = m.layers[i];
        // No layer count is stored: this word is 1 while another layer follows, so three layers
        // write 1, 1, 0.
        w.U16(i + 1 < m.layers.size() ? 1 : 0);
        w.U16(l.genParams);
        w.U32(l.flags);
        w.U32(l.uWord);
        w.U32(l.vWord);
        if (version >= 3)
            w.U32(l.anim);
        w.U32(l.textureKey);
    }
    return w.TakeBuffer();
}

Bytes MultiMaterialData(const std::vector<uint32_t>& keys, bool byteSwap)
{
    ByteWriter w(byteSwap);
    w.U32(static_cast<uint32_t>(keys.size()));
    for (uint32_t k : keys)
        w.U32(k);
    return w.TakeBuffer();
}
} // namespace fix
