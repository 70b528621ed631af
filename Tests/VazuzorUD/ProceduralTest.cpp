// Procedural textures: registration from a world's textures, buffers and
// uploads through the driver, water, fire and the video decoded from a
// stream of the bigfile.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "BIGopen.h"
#include "BigFileWriter.h"
#include "ByteWriter.h"
#include "DISdata.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "MpegWriter.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PROC/PROC.h"
#include "RecordingDriver.h"
#include "TEXfile.h"
#include "TEXlist.h"
#include "TEXprivate.h"
#include "TexBigfileTest.h"
#include "TextureWriter.h"
#include "VISstruct.h"
#include "WORfile.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "Win32.h"

namespace
{
constexpr uint32_t kWater = 0xA1, kFire = 0xA2, kVideo = 0xA3, kStream = 0xB1;

class ProceduralTest : public TexBigfileTest
{
protected:
    void SetUp() override
    {
        TexBigfileTest::SetUp();
        host::SRand(1);
    }
    void TearDown() override
    {
        PROC_ReleaseAll(d);
        for (PROC_tdst_Entry& e : m_Entries)
        {
            e.pst_Kind.Get()->pfnv_Release(&e);
            nok::Free(e.pul_Pixels.Get());
        }
        TexBigfileTest::TearDown();
    }

    // An entry of the kind over a buffer of its own, outside the list.
    PROC_tdst_Entry* Entry(uint32_t kind, uint16_t width, uint16_t height, const fix::Bytes& params = {},
                           uint32_t textureKey = kVideo)
    {
        PROC_tdst_Entry& e = m_Entries.emplace_back();
        e.uw_Width = width;
        e.uw_Height = height;
        e.pst_Kind = &PROC_gast_Kinds[kind];
        e.pul_Pixels = static_cast<uint32_t*>(TEX_p_AllocZero(uint32_t(width) * height * 4));
        e.p_Data = PROC_gast_Kinds[kind].pfnp_Create(params.data(), static_cast<uint32_t>(params.size()), textureKey,
                                                     width, height);
        return &e;
    }

    // Entries point into this: it never grows past its first room.
    std::vector<PROC_tdst_Entry> m_Entries = []
    {
        std::vector<PROC_tdst_Entry> v;
        v.reserve(16);
        return v;
    }();
};

fix::Bytes Procedural(uint16_t type, uint16_t flags, uint16_t w, uint16_t h, const fix::Bytes& params = {})
{
    fix::TexHeader hd;
    hd.kind = TEX_C_KindProcedural;
    return fix::TextureResource(fix::ProceduralData(flags, w, h, type, params), hd);
}

const fix::MpegColour kRed{81, 90, 240}, kGreen{145, 54, 34}, kBlue{41, 240, 110};

testing::AssertionResult Near(uint32_t argb, uint32_t r, uint32_t g, uint32_t b)
{
    auto ch = [&](int s) { return static_cast<int>((argb >> s) & 0xFF); };
    if ((argb >> 24) == 0xFF && std::abs(ch(16) - int(r)) <= 8 && std::abs(ch(8) - int(g)) <= 8 &&
        std::abs(ch(0) - int(b)) <= 8)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hex << "pixel 0x" << argb;
}

bool Flat(const PROC_tdst_Entry* e)
{
    const uint32_t* p = e->pul_Pixels.Get();
    for (uint32_t i = 1; i < uint32_t(e->uw_Width) * e->uw_Height; i++)
        if (p[i] != p[0])
            return false;
    return true;
}
} // namespace

namespace
{
// Runs a frame and answers its upload requests: texture index and the first
// pixel, as they are when sent.
std::vector<std::pair<uint16_t, uint32_t>> UpdateAndWatch(DISP_tdst_DisplayData* d)
{
    std::vector<std::pair<uint16_t, uint32_t>> r;
    auto& driver = fix::RecordingDriver::Get();
    driver.Clear();
    driver.onCall = [&r](const fix::DriverCall& c)
    {
        if (c.slot != 11 || c.args[0] != DISP_C_Request_ProceduralUpload)
            return;
        auto* u = reinterpret_cast<const PROC_tdst_Upload*>(c.args[1]);
        r.push_back({u->uw_Texture, u->pul_Pixels.Get()[0]});
    };
    PROC_UpdateAll(d);
    driver.onCall = nullptr;
    return r;
}

TEST_F(ProceduralTest, WorldTexturesRegisterAndUploadEachFrame)
{
    fix::BigFileWriter big;
    big.AddFile(kWater, Procedural(PROC_C_KindWater, 0, 16, 16));
    big.AddFile(kFire, Procedural(PROC_C_KindFire, 0, 8, 32));
    big.AddFile(kVideo, Procedural(PROC_C_KindVideo, 0, 16, 16, fix::VideoTextureParams(kVideo, kStream)));
    big.AddFile(kStream, fix::Mpeg1Stream(16, 16, {kRed}));
    Open(big);
    WOR_tdst_World* w = WorldShowing({{kWater, kFire}, {kVideo, kVideo}});
    ASSERT_TRUE(DISP_SetWorld(d, w));

    ASSERT_EQ(PROC_gst_List.ul_Count, 3u);
    PROC_tdst_Entry* water = PROC_Find(TEX_FindByKey(kWater)->w_Index);
    PROC_tdst_Entry* fire = PROC_Find(TEX_FindByKey(kFire)->w_Index);
    PROC_tdst_Entry* video = PROC_Find(TEX_FindByKey(kVideo)->w_Index);
    ASSERT_TRUE(water && fire && video);
    EXPECT_EQ(water->pst_Kind.Get()->ul_Kind, PROC_C_KindWater);
    EXPECT_EQ(fire->uw_Width, 8);
    EXPECT_EQ(fire->uw_Height, 32);
    EXPECT_EQ(static_cast<PROC_tdst_Video*>(video->p_Data.Get())->ul_StreamKey, kStream);
    for (PROC_tdst_Entry* e : {water, fire, video})
        EXPECT_TRUE(e->pul_Pixels) << "buffers made after the upload";

    auto up = UpdateAndWatch(d);
    ASSERT_EQ(up.size(), 3u) << "every kind changed its pixels";
    EXPECT_EQ(up[0].first, water->uw_Texture);
    EXPECT_EQ(up[1].first, fire->uw_Texture);
    EXPECT_EQ(up[2].first, video->uw_Texture);
    EXPECT_TRUE(Near(up[2].second, 255, 0, 0)) << "the decoded picture is what goes up";

    // Detaching the world releases them all.
    DISP_SetWorld(d, nullptr);
    EXPECT_EQ(PROC_gst_List.ul_Count, 0u);
    EXPECT_FALSE(PROC_gst_List.dst_Entries);
    WOR_FreeWorld(w);
}

// On the alternative path the driver may lend its own buffer: then nothing
// is uploaded or freed by us. When it lends none, ours is used as usual.
TEST_F(ProceduralTest, DriverBuffersAreNeitherUploadedNorFreed)
{
    auto& r = fix::RecordingDriver::Get();
    struct Case
    {
        uint32_t settings;
        bool lend;
        bool driverOwns;
    } cases[] = {
        {PROC_C_SettingsDriverBuffers, true, true}, {PROC_C_SettingsDriverBuffers, false, false}, {0, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.settings << " " << c.lend);
        uint32_t* lent = static_cast<uint32_t*>(TEX_p_AllocZero(16 * 16 * 4));
        int16_t t = TEX_AddTexture(0xC0 + uint32_t(c.lend) + c.settings / 0x1000, 0, 0);
        TEX_GetTexture(t)->w_Width = 16;
        TEX_GetTexture(t)->w_Height = 16;
        PROC_RegisterTexture(t, TEX_GetTexture(t)->ul_Key, PROC_C_KindWater, 1, nullptr, 0, 16, 16);
        d->st_TexSettings.ul_Flags = c.settings;
        r.Clear();
        r.answers[11] = c.lend ? static_cast<int32_t>(host::Addr32(lent)) : 0;
        PROC_AllocBuffers(d);
        PROC_tdst_Entry* e = PROC_Find(t);
        EXPECT_EQ(r.Count(11), c.settings ? 1u : 0u) << "asked only on the alternative path";
        if (c.settings)
        {
            EXPECT_EQ(r.calls[0].args,
                      (std::vector<uint64_t>{DISP_C_Request_ProceduralBuffer, TEX_GetTexture(t)->ul_Key}));
        }
        EXPECT_EQ(e->pul_Pixels.Get() == lent, c.driverOwns);
        r.answers.clear();
        EXPECT_EQ(UpdateAndWatch(d).size(), c.driverOwns ? 0u : 1u);
        PROC_ReleaseAll(d);
        nok::Free(lent); // a double free if the release took the driver's
        d->st_TexSettings.ul_Flags = 0;
    }
}

TEST_F(ProceduralTest, WaterHeightsClampAt8192)
{
    PROC_tdst_Entry* e = Entry(PROC_C_KindWater, 8, 8);
    auto* w = static_cast<PROC_tdst_Water*>(e->p_Data.Get());
    int16_t* cur = w->apw_Heights[0].Get();
    for (int i : {3 * 8 + 2, 3 * 8 + 4, 2 * 8 + 3, 4 * 8 + 3})
        cur[i] = 8000; // the four neighbours of (3, 3)
    cur[5 * 8 + 5] = -8000;
    for (int i : {5 * 8 + 4, 5 * 8 + 6, 4 * 8 + 5, 6 * 8 + 5})
        cur[i] = -8000;
    ASSERT_EQ(PROC_WaterRender(e), 1);
    int16_t* out = w->apw_Heights[1].Get();
    EXPECT_EQ(w->ul_Current, 1u);
    // 16000 clamps to 8192, then decays by 8192 >> 6.
    EXPECT_EQ(out[3 * 8 + 3], 8192 - 128);
    EXPECT_EQ(out[5 * 8 + 5], -8192 + 128);
    EXPECT_EQ(out[3 * 8 + 0], 0) << "the border stays 0";
    // The input's own heights decayed in place: 8000 - 125.
    EXPECT_EQ(cur[3 * 8 + 2], 7875);
    // Pixels read the input's decayed slope: (0 - 7875) >> 6 = -124 at (1, 3).
    EXPECT_EQ(e->pul_Pixels.Get()[3 * 8 + 1], w->aul_Colours[128 - 124]);
    EXPECT_EQ(e->pul_Pixels.Get()[0], w->aul_Colours[128]);
}

TEST_F(ProceduralTest, WaterColoursAndDrops)
{
    PROC_tdst_Entry* e = Entry(PROC_C_KindWater, 32, 16);
    auto* w = static_cast<PROC_tdst_Water*>(e->p_Data.Get());
    EXPECT_EQ(w->aul_Colours[0], 0u);
    EXPECT_EQ(w->aul_Colours[32], 0xFF000000u) << "a = 1, but no grey at or below 128";
    EXPECT_EQ(w->aul_Colours[160], 0xFF808080u) << "a = 1: grey 128";
    EXPECT_EQ(w->aul_Colours[176] >> 24, 180u) << "|sin(11 pi / 4)| * 255";
    PROC_WaterDrops(e);
    // Four 2 x 2 blocks of sin(0.2) * 200 = 39 in both buffers, wherever they fell.
    for (int b = 0; b < 2; b++)
    {
        int sum = 0;
        const int16_t* h = w->apw_Heights[b].Get();
        for (int i = 0; i < 32 * 16; i++)
            sum += h[i];
        EXPECT_EQ(sum, 4 * 4 * 39);
        for (int y : {0, 1, 2, 15})
            for (int x = 0; x < 32; x++)
                EXPECT_EQ(h[y * 32 + x], 0) << "drops stay clear of the edges";
    }
    EXPECT_EQ(w->ul_Frame, 1u);
    for (int i = 0; i < 500; i++)
        PROC_WaterDrops(e), PROC_WaterRender(e);
    for (int i = 0; i < 2; i++)
    {
        EXPECT_LE(w->af_X[i], 32 - 8);
        EXPECT_LE(w->af_Y[i], 16 - 8);
    }
    // A surface too small for a drop takes none and renders all the same.
    PROC_tdst_Entry* tiny = Entry(PROC_C_KindWater, 4, 4);
    PROC_WaterDrops(tiny);
    EXPECT_EQ(PROC_WaterRender(tiny), 1);
}

TEST_F(ProceduralTest, FireColoursAndBothModes)
{
    PROC_tdst_Entry* e = Entry(PROC_C_KindFire, 8, 8);
    auto* f = static_cast<PROC_tdst_Fire*>(e->p_Data.Get());
    EXPECT_EQ(f->ul_Mode, 0u);
    EXPECT_EQ(f->aul_Colours[10], 0x28002828u);
    EXPECT_EQ(f->aul_Colours[74], 0xFF28FFFFu);
    EXPECT_EQ(f->aul_Colours[150], 0xFFFFFFFFu);
    EXPECT_EQ(f->aul_Colours[200], 0xDCDCDCDCu);
    f->apuc_Heat[0].Get()[3 * 8 + 3] = 200;
    ASSERT_EQ(PROC_FireRender(e), 1);
    const uint8_t* out = f->apuc_Heat[1].Get();
    // Each neighbour of (3, 3) sees 200 / 4 = 50, less 50 >> 4, two rows on.
    for (int i : {3 * 8 + 2, 3 * 8 + 4, 2 * 8 + 3, 4 * 8 + 3})
        EXPECT_EQ(out[i + 16], 47) << i;
    EXPECT_EQ(out[3 * 8 + 3 + 16], 0);
    EXPECT_EQ(e->pul_Pixels.Get()[5 * 8 + 4], f->aul_Colours[47]);
    EXPECT_EQ(f->ul_Current, 1u);

    // Mode 1 in place, from the end backwards: the average of the cell, the
    // two before it and the one two rows before.
    f->ul_Mode = 1;
    uint8_t* heat = f->apuc_Heat[1].Get();
    std::memset(heat, 0, 64);
    heat[2 * 8 + 5] = 100;
    heat[7 * 8 + 7] = 40;
    heat[5 * 8 + 7] = 80;
    ASSERT_EQ(PROC_FireRender(e), 1);
    EXPECT_EQ(heat[7 * 8 + 7], (40 + 80) >> 2);
    EXPECT_EQ(heat[2 * 8 + 7], 100 >> 2) << "two to its left";
    EXPECT_EQ(heat[2 * 8 + 5], 100 >> 2);
    EXPECT_EQ(heat[1 * 8 + 5], 0) << "the first two rows are left alone";

    // A texture its upload made larger shows the nearest cells.
    PROC_tdst_Entry* big = Entry(PROC_C_KindFire, 16, 16);
    PROC_FreeTwoBuffers(big);
    big->p_Data = PROC_CreateFire(nullptr, 0, 0, 8, 8);
    auto* g = static_cast<PROC_tdst_Fire*>(big->p_Data.Get());
    g->ul_Mode = 1;
    g->apuc_Heat[0].Get()[5 * 8 + 6] = 200;
    ASSERT_EQ(PROC_FireRender(big), 1);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(big->pul_Pixels.Get()[y * 16 + x], g->aul_Colours[g->apuc_Heat[0].Get()[y / 2 * 8 + x / 2]]);
}

TEST_F(ProceduralTest, VideoPicturesReachThePixelsInOrderAndLoop)
{
    fix::BigFileWriter big;
    big.AddFile(kStream, fix::Mpeg1Stream(32, 32, {kRed, kGreen, kBlue}));
    // Without its end code the last picture shows all the same.
    big.AddFile(kStream + 1, fix::Mpeg1Stream(32, 32, {kRed, kGreen, kBlue}, false));
    Open(big);
    for (uint32_t stream : {kStream, kStream + 1})
    {
        SCOPED_TRACE(stream);
        // The texture is smaller than the picture: the picture is scaled to it.
        PROC_tdst_Entry* e = Entry(PROC_C_KindVideo, 16, 8, fix::VideoTextureParams(kVideo, stream));
        const std::tuple<uint32_t, uint32_t, uint32_t> want[] = {
            {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 0}, {0, 255, 0}};
        for (auto [r, g, b] : want)
        {
            ASSERT_EQ(PROC_VideoRender(e), 1);
            EXPECT_TRUE(Near(e->pul_Pixels.Get()[0], r, g, b));
            EXPECT_TRUE(Flat(e));
        }
        EXPECT_EQ(static_cast<PROC_tdst_Video*>(e->p_Data.Get())->uw_PictureWidth, 32);
    }
}

TEST_F(ProceduralTest, MissingOrMismatchedStreamsRenderNothing)
{
    fix::BigFileWriter big;
    big.AddFile(kStream, fix::Mpeg1Stream(16, 16, {kRed}));
    Open(big);
    const fix::Bytes cases[] = {
        fix::VideoTextureParams(kVideo, 0xDEAD),      // no such file
        fix::VideoTextureParams(kVideo + 1, kStream), // not this texture's
        fix::Bytes{0xA3, 0, 0},                       // too short for its two words
        {},
    };
    for (const fix::Bytes& params : cases)
    {
        PROC_tdst_Entry* e = Entry(PROC_C_KindVideo, 16, 16, params);
        EXPECT_EQ(PROC_VideoRender(e), 0);
        EXPECT_EQ(PROC_VideoRender(e), 0);
        EXPECT_EQ(static_cast<PROC_tdst_Video*>(e->p_Data.Get())->ul_State, PROC_C_VideoNone);
        EXPECT_EQ(e->pul_Pixels.Get()[0], 0u);
    }
    // Registered through the list, a video without a stream sends nothing.
    int16_t t = TEX_AddTexture(kVideo, 0, 0);
    TEX_GetTexture(t)->w_Width = TEX_GetTexture(t)->w_Height = 16;
    fix::Bytes params = fix::VideoTextureParams(kVideo, 0xDEAD);
    PROC_RegisterTexture(t, kVideo, PROC_C_KindVideo, 0, params.data(), 8, 16, 16);
    PROC_AllocBuffers(d);
    EXPECT_TRUE(UpdateAndWatch(d).empty());
}
} // namespace

namespace
{
// Truncated, corrupted and foreign streams: pictures or nothing, never a
// fault; a stream that never gives a picture is given up.
TEST_F(ProceduralTest, CorruptStreamsDrawNothingAndNeverFault)
{
    const fix::Bytes good = fix::Mpeg1Stream(48, 32, {kRed, kGreen, kBlue}, false);
    std::vector<fix::Bytes> streams;
    streams.push_back(fix::Bytes(good.begin(), good.begin() + good.size() * 6 / 10));
    streams.push_back(fix::Bytes(good.begin(), good.begin() + 14)); // inside the sequence header
    streams.push_back({});
    streams.push_back(fix::Mpeg1Stream(2064, 16, {kRed})); // wider than a texture takes
    fix::Bytes garbage(5000);
    host::SRand(7);
    for (uint8_t& b : garbage)
        b = static_cast<uint8_t>(host::Rand());
    streams.push_back(garbage);
    for (int i = 0; i < 60; i++)
    {
        fix::Bytes bad = good;
        for (int k = 0; k < 1 + i % 4; k++)
            bad[static_cast<size_t>(host::Rand()) % bad.size()] ^= static_cast<uint8_t>(1 + host::Rand() % 255);
        streams.push_back(bad);
    }
    fix::BigFileWriter big;
    for (size_t i = 0; i < streams.size(); i++)
        big.AddFile(kStream + static_cast<uint32_t>(i), streams[i]);
    Open(big);
    for (size_t i = 0; i < streams.size(); i++)
    {
        SCOPED_TRACE(i);
        PROC_tdst_Entry* e =
            Entry(PROC_C_KindVideo, 16, 16, fix::VideoTextureParams(kVideo, kStream + static_cast<uint32_t>(i)));
        int pictures = 0;
        for (int frame = 0; frame < 8; frame++)
            pictures += PROC_VideoRender(e);
        auto* v = static_cast<PROC_tdst_Video*>(e->p_Data.Get());
        if (i == 0)
        {
            EXPECT_GT(pictures, 0) << "what was read before the cut still shows";
        }
        if (i >= 1 && i <= 4)
        {
            EXPECT_EQ(pictures, 0);
            EXPECT_EQ(v->ul_State, PROC_C_VideoNone);
            EXPECT_EQ(e->pul_Pixels.Get()[0], 0u);
        }
        nok::Free(e->pul_Pixels.Get());
        PROC_FreeVideo(e);
        m_Entries.pop_back();
    }
}

// Resources shorter than their layout, with a header size past their data,
// of a kind outside the table or a video without its words.
TEST_F(ProceduralTest, ShortAndOddResourcesRegisterSafely)
{
    fix::BigFileWriter big;
    fix::TexHeader hd;
    hd.kind = TEX_C_KindProcedural;
    big.AddFile(0xD1, fix::TextureResource({12, 0, 0, 0, 0, 0, 16}, hd)); // shorter than its header
    fix::Bytes far = fix::ProceduralData(0, 16, 16, PROC_C_KindVideo, fix::VideoTextureParams(0xD2, kStream));
    far[0] = 200; // header size past the data
    big.AddFile(0xD2, fix::TextureResource(far, hd));
    big.AddFile(0xD3, Procedural(9, 0, 16, 16));
    big.AddFile(0xD4, Procedural(PROC_C_KindVideo, 0, 16, 16, {0xD4, 0, 0}));
    big.AddFile(0xD5, Procedural(PROC_C_KindWater, 0, 0, 16)); // no size
    big.AddFile(kStream, fix::Mpeg1Stream(16, 16, {kRed}));
    Open(big);
    WOR_tdst_World* w = WorldShowing({{0xD1, 0xD2}, {0xD3, 0xD4}, {0xD5, 0xD5}});
    ASSERT_TRUE(DISP_SetWorld(d, w));
    PROC_tdst_Entry* none = PROC_Find(TEX_FindByKey(0xD1)->w_Index);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->pst_Kind.Get()->ul_Kind, PROC_C_KindNone);
    EXPECT_EQ(none->uw_Width, 128) << "without data, 128 x 128";
    EXPECT_EQ(PROC_Find(TEX_FindByKey(0xD3)->w_Index), nullptr) << "no kind 9";
    EXPECT_EQ(PROC_Find(TEX_FindByKey(0xD5)->w_Index), nullptr) << "refused by the reader";
    for (uint32_t key : {0xD2u, 0xD4u})
    {
        PROC_tdst_Entry* e = PROC_Find(TEX_FindByKey(key)->w_Index);
        ASSERT_TRUE(e) << key;
        EXPECT_EQ(static_cast<PROC_tdst_Video*>(e->p_Data.Get())->ul_StreamKey, 0xFFFFFFFFu);
    }
    for (int frame = 0; frame < 3; frame++)
        EXPECT_TRUE(UpdateAndWatch(d).empty());
    DISP_SetWorld(d, nullptr);
    WOR_FreeWorld(w);
}
} // namespace
