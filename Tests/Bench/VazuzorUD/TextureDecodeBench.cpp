// 64 textures of 256 x 256 (half TGA run-length encoded, half 24-bit raw)
// decoded and converted to the driver's 32-bit pixels, against a plain loop
// that converts the same decoded pixels (the reference).
#include <benchmark/benchmark.h>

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
    std::vector<uint8_t> px(kSide * kSide * 3);
    for (size_t i = 0; i < px.size() / 3; i++)
    {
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

// The reference: the same pixels converted by a plain loop into a buffer.
void BM_PlainConvertLoop(benchmark::State& state)
{
    const Set& s = TheSet();
    std::vector<uint32_t> out(kSide * kSide);
    for (auto _ : state)
    {
        for (const auto& px : s.pixels)
        {
            const uint8_t* p = px.data();
            for (size_t i = 0; i < out.size(); i++, p += 3)
                out[i] = 0xFF000000u | static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
            benchmark::DoNotOptimize(out[1000]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTextures);
}
} // namespace

BENCHMARK(BM_DecodeAndConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainConvertLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
