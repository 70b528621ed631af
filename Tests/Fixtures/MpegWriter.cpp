#include "MpegWriter.h"

#include "ByteWriter.h"

namespace fix
{
namespace
{
class BitWriter
{
public:
    void Put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; i--)
        {
            m_Byte = static_cast<uint8_t>(m_Byte << 1 | ((value >> i) & 1));
            if (++m_Count == 8)
                Flush();
        }
    }
    // Zero bits up to the next byte.
    void Align()
    {
        while (m_Count)
            Put(0, 1);
    }
    void StartCode(uint8_t code)
    {
        Align();
        for (uint8_t b : {uint8_t(0), uint8_t(0), uint8_t(1), code})
            m_Out.push_back(b);
    }
    Bytes Take()
    {
        Align();
        return std::move(m_Out);
    }

private:
    void Flush()
    {
        m_Out.push_back(m_Byte);
        m_Byte = 0;
        m_Count = 0;
    }
    Bytes m_Out;
    uint8_t m_Byte = 0;
    int m_Count = 0;
};

struct Code
{
    uint32_t bits;
    int length;
};
// dct_dc_size_luminance and dct_dc_size_chrominance, by size 0-8.
const Code kLumaSize[9] = {{4, 3}, {0, 2}, {1, 2}, {5, 3}, {6, 3}, {14, 4}, {30, 5}, {62, 6}, {126, 7}};
const Code kChromaSize[9] = {{0, 2}, {1, 2}, {2, 2}, {6, 3}, {14, 4}, {30, 5}, {62, 6}, {126, 7}, {254, 8}};

// One intra block with its DC differential and the end of block.
void DcBlock(BitWriter& w, int32_t diff, bool chroma)
{
    int size = 0;
    for (int32_t m = diff < 0 ? -diff : diff; m; m >>= 1)
        size++;
    const Code& c = (chroma ? kChromaSize : kLumaSize)[size];
    w.Put(c.bits, c.length);
    if (size)
        w.Put(static_cast<uint32_t>(diff > 0 ? diff : diff + (1 << size) - 1), size);
    w.Put(2, 2); // end of block
}
} // namespace

Bytes Mpeg1Stream(uint16_t width, uint16_t height, const std::vector<MpegColour>& pictures, bool endCode)
{
    const uint32_t mbw = (width + 15u) / 16, mbh = (height + 15u) / 16;
    BitWriter w;
    w.StartCode(0xB3);
    w.Put(mbw * 16, 12);
    w.Put(mbh * 16, 12);
    w.Put(1, 4);        // square pixels
    w.Put(3, 4);        // 25 pictures a second
    w.Put(0x3FFFF, 18); // variable bit rate
    w.Put(1, 1);        // marker
    w.Put(2, 10);       // buffer size
    w.Put(0, 3);        // not constrained, default quantiser matrices
    w.StartCode(0xB8);
    w.Put(0, 1 + 5 + 6); // drop frame, hours, minutes
    w.Put(1, 1);         // marker
    w.Put(0, 6 + 6);     // seconds, pictures
    w.Put(1, 1);         // closed
    w.Put(0, 1);         // not broken
    for (size_t p = 0; p < pictures.size(); p++)
    {
        w.StartCode(0x00);
        w.Put(static_cast<uint32_t>(p), 10);
        w.Put(1, 3);       // intra
        w.Put(0xFFFF, 16); // buffer delay
        w.Put(0, 1);       // no extra information
        const MpegColour& c = pictures[p];
        for (uint32_t row = 0; row < mbh; row++)
        {
            w.StartCode(static_cast<uint8_t>(row + 1));
            w.Put(8, 5); // quantiser scale
            w.Put(0, 1);
            // The DC predictors start at 128 in every slice.
            for (uint32_t mb = 0; mb < mbw; mb++)
            {
                w.Put(1, 1); // address increment 1
                w.Put(1, 1); // intra
                for (int b = 0; b < 4; b++)
                    DcBlock(w, b == 0 && mb == 0 ? c.y - 128 : 0, false);
                DcBlock(w, mb == 0 ? c.cb - 128 : 0, true);
                DcBlock(w, mb == 0 ? c.cr - 128 : 0, true);
            }
        }
    }
    if (endCode)
        w.StartCode(0xB7);
    return w.Take();
}

Bytes VideoTextureParams(uint32_t textureKey, uint32_t streamKey, bool byteSwap)
{
    ByteWriter w(byteSwap);
    w.U32(textureKey);
    w.U32(streamKey);
    return w.TakeBuffer();
}
} // namespace fix
