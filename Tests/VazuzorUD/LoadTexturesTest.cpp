// A world's textures and palettes brought into the driver from a data
// bigfile: only marked textures go up, palettes through their own slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "BIGopen.h"
#include "BIGio.h"
#include "BIGread.h"
#include "BigFileWriter.h"
#include "BigStreamWriter.h"
#include "ByteWriter.h"
#include "DISdata.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "RecordingDriver.h"
#include "TEXdesc.h"
#include "TEXfile.h"
#include "TEXlist.h"
#include "TextureWriter.h"
#include "VISstruct.h"
#include "WORfile.h"
#include "WORobjects.h"
#include "WORstruct.h"

namespace
{
class LoadTexturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool cacheMade = false;
        if (!cacheMade)
        {
            BIG_CreateDiskCache();
            cacheMade = true;
        }
        const std::string dir = "/tmp/varek-textest-" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        m_Linux = dir + "/Tex.BF";
        m_Windows = "C:\\tmp\\varek-textest-" + std::to_string(getpid()) + "\\Tex.BF";
        LOA_Init();
        DISP_InitModule();
        d = DISP_CreateDisplay();
        fix::RecordingDriver::Install(d);
        fix::RecordingDriver::Get().Clear();
    }
    void TearDown() override
    {
        DISP_DestroyDisplay(d);
        DISP_CloseModule();
        LOA_Close();
        BIG_Close();
        std::filesystem::remove(m_Linux);
    }

    // A world whose objects show a two-texture record each.
    WOR_tdst_World* WorldShowing(const std::vector<std::pair<uint32_t, uint32_t>>& keys)
    {
        WOR_tdst_World* w = WOR_AllocWorld();
        WOR_InitWorld(w, 16, 1);
        for (auto [k1, k2] : keys)
        {
            fix::ByteWriter data;
            for (int i = 0; i < 20; i++) // the words before the two texture keys
                data.U32(0);
            data.U32(k1), data.U32(k2), data.U32(0);
            fix::Bytes file = fix::GraphicObject(13, 1, data.Buffer());
            GOBJ_tdst_Object header;
            uint32_t version;
            GOBJ_ReadHeader(&header, reinterpret_cast<char*>(file.data()), static_cast<uint32_t>(file.size()),
                            &version);
            LOA_tdst_Cursor c = LOA_Cursor_Make(file.data() + 8, static_cast<uint32_t>(file.size() - 8));
            GOBJ_tdst_Object* g = header.pst_Type->pfn_Load(&header, &c, nullptr, version);
            OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
            reinterpret_cast<VIS_tdst_Visual*>(o->pst_Base->p_VisuOrAnim.Get())->pst_Object = GOBJ_AddRef(g);
            WOR_AddObjectToTables(w, o, 0);
        }
        return w;
    }

    DISP_tdst_DisplayData* d = nullptr;
    std::string m_Linux, m_Windows;
};

fix::Bytes Raw(uint8_t format, uint16_t w, uint16_t h, size_t bytes)
{
    fix::TexHeader hd;
    hd.kind = TEX_C_KindRaw;
    hd.format = format;
    hd.width = w;
    hd.height = h;
    return fix::TextureResource(fix::Bytes(bytes, 0x5A), hd);
}

TEST_F(LoadTexturesTest, OnlyMarkedTexturesGoUpAndPalettesThroughTheirSlots)
{
    fix::BigFileWriter big;
    big.AddFile(0xA1, Raw(TEX_C_Fmt32, 4, 4, 64));
    fix::TexHeader tga;
    tga.kind = TEX_C_KindTga;
    big.AddFile(0xB1, fix::TextureResource(fix::TgaImage(2, 2, 24, fix::Bytes(12, 7), true), tga));
    big.AddFile(0xC1, Raw(TEX_C_Fmt32, 4, 4, 64));
    fix::TexHeader ref;
    ref.kind = TEX_C_KindPaletteRef;
    big.AddFile(0xD1, fix::TextureResource(fix::PaletteRefData(0xD2, 0xD3), ref));
    big.AddFile(0xD2, Raw(TEX_C_Fmt8, 4, 4, 16));
    big.AddFile(0xD3, fix::Bytes(1024, 0x11));
    fix::Descriptor desc;
    desc.baseKey = 0xF2;
    fix::TexHeader descHeader;
    descHeader.kind = TEX_C_KindDescriptor;
    big.AddFile(0xF1, fix::TextureResource(fix::DescriptorData(desc), descHeader));
    big.AddFile(0xF2, Raw(TEX_C_Fmt32, 2, 2, 16));
    big.WriteTo(m_Linux);
    BIG_Open(m_Windows.c_str());

    int16_t unused = TEX_AddTexture(0xC1, 0, 0);
    WOR_tdst_World* w = WorldShowing({{0xA1, 0xB1}, {0xD1, 0xF1}});
    TEX_LoadDisplayTextures(d, w);

    auto& r = fix::RecordingDriver::Get();
    std::vector<uint32_t> uploaded;
    for (const fix::DriverCall& c : r.Of(15))
        uploaded.push_back(TEX_GetTexture(static_cast<int32_t>(c.args[3]))->ul_Key);
    std::sort(uploaded.begin(), uploaded.end());
    // The descriptor's base texture goes up in its place.
    EXPECT_EQ(uploaded, (std::vector<uint32_t>{0xA1, 0xB1, 0xD2, 0xF2}));
    TEX_tdst_TextureRecord* f = TEX_FindByKey(0xF1);
    EXPECT_TRUE(f->uw_Flags & TEX_C_Procedural);
    uint32_t address;
    std::memcpy(&address, &f->w_Width, 4);
    EXPECT_EQ(host::FromAddr32<TEX_tdst_Descriptor>(address)->ul_BaseKey, 0xF2u);
    EXPECT_FALSE(TEX_GetTexture(unused)->ul_State & TEX_C_Loaded);

    TEX_tdst_TextureRecord* a = TEX_FindByKey(0xA1);
    EXPECT_TRUE(a->ul_State & TEX_C_Loaded);
    EXPECT_EQ(a->w_Width, 4);
    EXPECT_EQ(a->ul_Size, 64u);
    EXPECT_EQ(TEX_FindByKey(0xB1)->ul_Size, 16u) << "24-bit pixels go up as 32-bit";

    ASSERT_EQ(r.Count(17), 1u);
    TEX_tdst_TextureRecord* p = TEX_FindByKey(0xD1);
    ASSERT_TRUE(p->uw_Flags & TEX_C_Palettised);
    ASSERT_EQ(r.Count(18), 1u);
    const fix::DriverCall bind = r.Of(18)[0];
    EXPECT_EQ(bind.args[1], p->w_Index);
    EXPECT_EQ(bind.args[2], TEX_FindByKey(0xD2)->w_Index);
    EXPECT_EQ(bind.args[3], p->w_Width);
    EXPECT_EQ(static_cast<int64_t>(bind.args[4]), -1);
    EXPECT_TRUE(TEX_GetPalette(p->w_Width)->ul_State & TEX_C_Loaded);
    EXPECT_FALSE(TEX_IsPending());
    EXPECT_EQ(DISP_gul_TextureMemory, 64u + 16u + 16u + 16u);

    // Nothing new: a second load changes nothing in the driver.
    r.Clear();
    TEX_LoadDisplayTextures(d, w);
    EXPECT_EQ(r.Count(15), 0u);
    EXPECT_EQ(r.Count(17), 0u);
    WOR_FreeWorld(w);
}
} // namespace

namespace
{
// In a speed-mode stream the textures of a world end at a marker file: the
// load leaves the stream just past it, even when the world marks nothing.
TEST_F(LoadTexturesTest, StreamIsSkippedToTheMarker)
{
    constexpr uint32_t kWorld = 0x0B200000;
    fix::BigFileWriter big;
    fix::BigStreamWriter stream;
    stream.AddFile(0xE1, fix::Bytes(40, 1));
    stream.AddFile(0xE2, fix::Bytes(12, 2));
    fix::ByteWriter marker;
    marker.U32(0x0FF7C0DE);
    stream.AddFile(0xE3, marker.Buffer());
    stream.AddText(0xE4, "after the marker");
    big.AddRaw(fix::BigWorldStreamKey(kWorld), stream.Build());
    big.WriteTo(m_Linux);
    BIG_Open(m_Windows.c_str());

    BIG_gb_SpeedModeAllowed = 1;
    BIG_SpeedMode_Start(kWorld, false);
    ASSERT_TRUE(BIG_IsStreaming());
    WOR_tdst_World* w = WorldShowing({});
    TEX_LoadDisplayTextures(d, w);
    LOA_SetFetchAnyKey(true);
    uint32_t length = 0;
    const char* next = static_cast<const char*>(BIG_ReadFile(0, &length, true));
    LOA_SetFetchAnyKey(false);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(std::string(next, length).substr(0, 16), "after the marker");
    BIG_SpeedMode_Stop();
    BIG_gb_SpeedModeAllowed = 0;
    WOR_FreeWorld(w);
}
} // namespace
