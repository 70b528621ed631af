// 64 textures of 256 x 256 (half TGA run-length encoded, half 24-bit raw)
// decoded and converted to the driver's 32-bit pixels, against a plain
// decoder doing the same work from the same bytes (the reference): the
// resource's closing header read, the TGA header parsed, runs expanded, every
// pixel converted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DISdata.h"
#include "TEXfile.h"
#include "TextureWriter.h"

namespace
{
constexpr int kTextures = 64;
constexpr uint16_t kSide = 256;

// Pixels with runs of a few equal pixels, as painted textures have.
std::vector<uint8_t> Pixels(int seed)
{
    // Three bytes a pixel: 65536 pixels, 196608 bytes. The product is computed as int, so it does
    // not wrap at 16 bits.
    std::vector<uint8_t> px(kSide * kSide * 3);
    for (size_t i = 0; i < px.size() / 3; i++)
    {
        // Dividing by 4 gives four neighbouring pixels the same value, and the multiplication
        // scatters the values from one group to the next. With seed 0, pixels 4 to 7 get
        // 0x9E3779B1 and so the bytes 0x79, 0x37, 0x9E.
        uint32_t v = static_cast<uint32_t>((i / 4) * 2654435761u + seed);
        px[i * 3] = static_cast<uint8_t>(v >> 8);
        px[i * 3 + 1] = static_cast<uint8_t>(v >> 16);
        px[i * 3 + 2] = static_cast<uint8_t>(v >> 24);
    }
    return px;
}

struct Set
{
    std::vector<std::vector<uint8_t>> resources;
    std::vector<std::vector<uint8_t>> pixels;
    Set()
    {
        for (int i = 0; i < kTextures; i++)
        {
            pixels.push_back(Pixels(i));
            fix::TexHeader h;
            // Odd indices become TGA and even ones raw, 32 of each. A raw resource has its format
            // and size set in the closing header, while the TGA image is given its own.
            if (i % 2)
            {
                h.kind = TEX_C_KindTga;
                resources.push_back(fix::TextureResource(fix::TgaImage(kSide, kSide, 24, pixels.back(), true), h));
            }
            else
            {
                h.kind = TEX_C_KindRaw;
                h.format = TEX_C_Fmt24;
                h.width = h.height = kSide;
                resources.push_back(fix::TextureResource(pixels.back(), h));
            }
        }
    }
};

const Set& TheSet()
{
    // Built on the first call and shared afterwards, so both benchmarks read the same bytes. Each
    // calls it ahead of its timed loop, which keeps the encoding out of the figures.
    static Set s;
    return s;
}

void BM_DecodeAndConvert(benchmark::State& state)
{
    const Set& s = TheSet();
    TEX_tdst_Settings settings;
    TEX_InitSettings(&settings);
    for (auto _ : state)
    {
        for (const auto& r : s.resources)
        {
            // A zeroed image for each texture, freed at the end of the pass so that memory does
            // not pile up over the iterations. That work is timed, whereas the reference reuses
            // one output vector.
            TEX_tdst_Image im{};
            im.uw_Request = TEX_C_ReqHeader | TEX_C_ReqPixels;
            if (!TEX_ParseImage(r.data(), static_cast<uint32_t>(r.size()), &im))
                state.SkipWithError("decode failed");
            TEX_ConvertForDriver(&settings, &im);
            benchmark::DoNotOptimize(im.puc_Pixels.Get()[1000]);
            TEX_FreeImage(&im);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTextures);
}

// Reads the low byte first: 0x00, 0x01 gives 256.
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The first byte lands in bits 16 to 23 and the top byte is always 0xFF: 0x79, 0x37, 0x9E becomes
// 0xFF79379E.
uint32_t Argb(const uint8_t* p)
{
    return 0xFF000000u | static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

// A plain decoder of the two kinds the set holds, into out; false when the
// bytes are not what it reads.
bool PlainDecode(const std::vector<uint8_t>& r, std::vector<uint32_t>& out)
{
    if (r.size() < 32)
        return false;
    // The header is the last 32 bytes of the resource; the size test above keeps both this pointer
    // and dataSize from going below zero.
    const uint8_t* head = r.data() + r.size() - 32;
    const uint8_t* data = r.data();
    const size_t dataSize = r.size() - 32;
    // Any kind but TGA is read as 24-bit raw, with width and height at bytes 8 and 10 of the
    // closing header.
    if (head[6] != TEX_C_KindTga)
    {
        const size_t n = size_t(U16(head + 8)) * U16(head + 10);
        if (n * 3 > dataSize)
            return false;
        out.resize(n);
        for (size_t i = 0; i < n; i++)
            out[i] = Argb(data + 3 * i);
        return true;
    }
    // A TGA header takes 18 bytes, with the bits per pixel at byte 16; only 24 is handled.
    if (dataSize < 18 || data[16] != 24)
        return false;
    const size_t n = size_t(U16(data + 12)) * U16(data + 14);
    out.resize(n);
    // Byte 0 is the length of the identification field that lies between the header and the
    // pixels.
    const uint8_t* p = data + 18 + data[0];
    const uint8_t* end = data + dataSize;
    // Type 2 is uncompressed true colour. Other types fall through to the packet loop, which
    // expects run-length data.
    if (data[2] == 2)
    {
        if (size_t(end - p) < n * 3)
            return false;
        for (size_t i = 0; i < n; i++)
            out[i] = Argb(p + 3 * i);
        return true;
    }
    // No step in the loop header: the packets advance i themselves, by count pixels.
    for (size_t i = 0; i < n;)
    {
        if (p >= end)
            return false;
        const uint8_t c = *p++;
        // The low seven bits hold the count less one, so 0x83 is a run of 4 pixels. Capping at n -
        // i stops a last packet from writing past out.
        const size_t count = std::min<size_t>((c & 0x7F) + 1u, n - i);
        if (c & 0x80)
        {
            if (end - p < 3)
                return false;
            const uint32_t v = Argb(p);
            p += 3;
            for (size_t k = 0; k < count; k++)
                out[i++] = v;
        }
        else
        {
            // A packet without the top bit carries count separate pixels, so all their bytes must
            // be there before the copy starts.
            if (size_t(end - p) < count * 3)
                return false;
            for (size_t k = 0; k < count; k++, p += 3)
                out[i++] = Argb(p);
        }
    }
    return true;
}

// The reference: the same resources through the plain decoder.
void BM_PlainDecodeAndConvert(benchmark::State& state)
{
    const Set& s = TheSet();
    std::vector<uint32_t> out;
    // An untimed pass proves that the decoder reads every resource at full size, since the timed
    // loop does not check results. It also leaves out at its final size, so the timed resizes need
    // no new memory.
    for (const auto& r : s.resources)
        if (!PlainDecode(r, out) || out.size() != size_t(kSide) * kSide)
            state.SkipWithError("the plain decoder does not read the set");
    for (auto _ : state)
    {
        for (const auto& r : s.resources)
        {
            benchmark::DoNotOptimize(PlainDecode(r, out));
            benchmark::DoNotOptimize(out[1000]);
        }
    }
    // Counted in textures, as in the other benchmark, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kTextures);
}
} // namespace

BENCHMARK(BM_DecodeAndConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecodeAndConvert)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
