/*
 * Exercises the settings manager from its hardware description file through to the chunks it
 * saves. Tests write a Hardware.INI into a private folder, let the manager read it, and then check
 * modes, formats, capability bits and the video settings derived from them. Others load and save
 * video, audio and game chunks, including damaged ones, and look for the expected line in the log.
 * The fixture changes the process's current folder and a global error code, so its set-up and
 * tear-down have to restore both.
 */
#include "GameSettingsMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

#include "HardwareIniWriter.h"
#include "PCApp.h"
#include "PCLog.h"

namespace
{
// Each test runs in a folder of its own with the log open there.
class GameSettingsTest : public ::testing::Test
{
protected:
    // The current folder is changed before the log is opened, since Log() looks for KVT.LOG in the
    // new folder. The process id and test name in the path keep parallel runs from sharing files.
    void SetUp() override
    {
        m_old = std::filesystem::current_path();
        m_dir = std::filesystem::temp_directory_path() /
                ("varek-settings-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
        PCLog_Open();
        PCApp_ErrorCode = 0;
    }
    // The log is closed and the old folder restored before the test's folder is deleted, so
    // neither an open file nor the current folder is inside it at that point.
    void TearDown() override
    {
        PCLog_Close();
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
        PCApp_ErrorCode = 0;
    }
    // The stream is a temporary, so the text is flushed and the file closed by the end of the
    // statement, ready for ReadHardwareIni(). A second call replaces the earlier file.
    void Ini(const std::string& text) { std::ofstream(m_dir / "Hardware.INI") << text; }
    std::string Log()
    {
        std::ifstream f(m_dir / "KVT.LOG");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::filesystem::path m_old, m_dir;
    // One manager serves a whole test, so a repeated ReadHardwareIni() also shows that old values
    // are replaced.
    GameSettingsMgr m_s;
};

// The texture list mixes spaces and commas and repeats a format, and the mode list mixes both
// depths, to try the parser on uneven input.
const char c_FullIni[] = "[VIDEO]\n"
                         "Resolutions=800,600,32,1280,960,32,1024,768,16\n"
                         "AdapterFormats=D3DFMT_X8R8G8B8,D3DFMT_R5G6B5\n"
                         "[D3DFMT_X8R8G8B8]\n"
                         "TextureFormats=D3DFMT_DXT5 D3DFMT_A8R8G8B8,D3DFMT_P8,D3DFMT_A8R8G8B8\n"
                         "RenderTargets=D3DFMT_A8R8G8B8,D3DFMT_R5G6B5\n"
                         "BufferDepths=D3DFMT_D24S8\n"
                         "[D3DFMT_R5G6B5]\n"
                         "TextureFormats=D3DFMT_R5G6B5\n"
                         "[CAPS]\n"
                         "MaxVertexShaderConst=120\n"
                         "StreamsCount=4\n"
                         "PixelFog=3\n"
                         "PureDevice=2\n"
                         "FullscreenGamma=1\n"
                         "ShadowScaling=1\n";
} // namespace

TEST_F(GameSettingsTest, HardwareIniGivesModesFormatsAndCapabilityBits)
{
    Ini(c_FullIni);
    m_s.ReadHardwareIni();
    // The second argument picks the depth, 1 for 32 bits and 0 for 16. Of the two 32-bit modes in
    // the text only 800x600 is offered; 1280x960 is left out.
    ASSERT_EQ(m_s.GetResolutionCount(1), 1);
    EXPECT_EQ(m_s.GetResolution(0, 1), std::make_pair(800u, 600u));
    ASSERT_EQ(m_s.GetResolutionCount(0), 1);
    EXPECT_EQ(m_s.GetResolution(0, 0), std::make_pair(1024u, 768u));
    // An index past the end yields 0x0 and no error.
    EXPECT_EQ(m_s.GetResolution(1, 0), std::make_pair(0u, 0u));
    EXPECT_TRUE(m_s.HasTextureFormat(c_ul_FmtP8));
    // The code is the four letters in little-endian order: D is 0x44, X is 0x58, T is 0x54 and 5
    // is 0x35.
    EXPECT_TRUE(m_s.HasTextureFormat(0x35545844u)); // "DXT5"
    // R5G6B5 is listed as a texture format only under the 16-bit adapter format, and as a render
    // target under the 32-bit one. Neither makes it a texture format here.
    EXPECT_FALSE(m_s.HasTextureFormat(c_ul_FmtR5G6B5));
    // Bits 0-2, 10 always; 26 bone registers; paletted; streams; only the low
    // bit of a value counts (PixelFog 3 on, PureDevice 2 off); gamma.
    EXPECT_EQ(m_s.GetCapabilityBits(), 0x7u | 26u << 3 | 1u << 9 | 1u << 10 | 1u << 14 | 1u << 15 | 1u << 24);
    // The 32-bit render targets hold R5G6B5; shadow scaling.
    EXPECT_EQ(m_s.GetRenderCapabilityBits(), 0x3u);
}

// The sample data's file, written for the display stand-in.
TEST_F(GameSettingsTest, SampleHardwareIni)
{
    Ini(fix::HardwareIniText());
    m_s.ReadHardwareIni();
    ASSERT_EQ(m_s.GetResolutionCount(1), 3);
    EXPECT_EQ(m_s.GetResolution(2, 1), std::make_pair(1280u, 800u));
    ASSERT_EQ(m_s.GetResolutionCount(0), 2);
    EXPECT_TRUE(m_s.HasTextureFormat(0x31545844u)); // "DXT1"
    // 0x407 is bits 0 to 2 and bit 10, the same base that a folder without the file gives.
    EXPECT_EQ(m_s.GetCapabilityBits(), 0x407u | 50u << 3 | 1u << 11 | 1u << 13 | 1u << 14 | 1u << 15 | 1u << 19 |
                                           1u << 20 | 1u << 21 | 1u << 24 | 1u << 25 | 1u << 28);
    EXPECT_EQ(m_s.GetRenderCapabilityBits(), 0x3u);
    PCVideoSettings v;
    m_s.GetDefaultVideoSettings(v);
    EXPECT_EQ(v.ul_Width, 800u);
    EXPECT_EQ(PCApp_ErrorCode, 0);
}

TEST_F(GameSettingsTest, BoneRegistersFromMaxVertexShaderConst)
{
    // The results fit (value - 42) / 3: 120 gives 26 and 96 gives 18. 234 would give 64, but the
    // field is six bits wide and stops at 63. An absent or unreadable value gives 50.
    const struct
    {
        const char* pc_Line;
        uint32_t ul_Bones;
    } cases[] = {{"", 50}, {"MaxVertexShaderConst=234\n", 63}, {"MaxVertexShaderConst=120\n", 26},
                 {"MaxVertexShaderConst=garbage\n", 50}, {"MaxVertexShaderConst=96\n", 18}};
    for (const auto& c : cases)
    {
        Ini(std::string("[CAPS]\n") + c.pc_Line);
        m_s.ReadHardwareIni();
        // The bone count sits in bits 3 to 8, so it is shifted down by 3 and masked with 63.
        EXPECT_EQ((m_s.GetCapabilityBits() >> 3) & 63u, c.ul_Bones) << c.pc_Line;
    }
}

TEST_F(GameSettingsTest, BadOrMissingHardwareIniGivesDefaultsAndLogsOddLists)
{
    m_s.ReadHardwareIni(); // no file
    EXPECT_EQ(m_s.GetCapabilityBits(), 0x407u | 50u << 3);
    EXPECT_EQ(m_s.GetResolutionCount(0) + m_s.GetResolutionCount(1), 0);

    // Ten values make three groups of three with one left over. The bad middle group is dropped as
    // a whole, so 1600,1200,32 is still read in step and becomes the second 32-bit mode.
    Ini("[VIDEO]\nResolutions=800,600,32,1024,x7,16,1600,1200,32,2048\nAdapterFormats=D3DFMT_X8R8G8B8\n");
    m_s.ReadHardwareIni();
    ASSERT_EQ(m_s.GetResolutionCount(1), 2);
    EXPECT_EQ(m_s.GetResolution(1, 1), std::make_pair(1600u, 1200u));
    EXPECT_EQ(m_s.GetResolutionCount(0), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("[Warning] GameSettingsMgr::ReadHardwareIni() - Resolutions: 1 values left over\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("'1024,x7,16' is not a mode"), std::string::npos) << log;
}

TEST_F(GameSettingsTest, DisplayModeFallbacksAndCode1001)
{
    // Both modes are 32 bits deep but the only adapter format is a 16-bit one, so no listed mode
    // can be used.
    Ini("[VIDEO]\nResolutions=800,600,32,1024,768,32\nAdapterFormats=D3DFMT_R5G6B5\n");
    m_s.ReadHardwareIni();
    PCVideoSettings v;
    m_s.GetDefaultVideoSettings(v); // no 32-bit mode: falls through to 640x480x16
    EXPECT_EQ(PCApp_ErrorCode, 1001);
    std::ifstream error(m_dir / "KVTError.DAT", std::ios::binary);
    // 1001 is 0x3E9, stored as E9 03 00 00. The length is given explicitly because the string
    // constructor would otherwise stop at the first zero.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(error), {}), std::string("\xE9\x03\0\0", 4))
        << "the error file tells the launcher";
    EXPECT_EQ(v.ul_Width, 640u);
    EXPECT_EQ(v.ul_Depth, 16u);
    EXPECT_NE(Log().find("[Fatal] GameSettingsMgr::FindAvailableDisplayMode() - Unable to find a display mode\n"),
              std::string::npos);

    PCApp_ErrorCode = 0;
    Ini("[VIDEO]\nResolutions=800,600,32\nAdapterFormats=D3DFMT_X8R8G8B8\n");
    m_s.ReadHardwareIni();
    // 1024x768x32 is not listed, so a full-screen request is changed to the listed 800x600 without
    // raising the error code.
    v.ul_Width = 1024, v.ul_Height = 768, v.ul_Depth = 32, v.ul_FullScreen = 1;
    m_s.FindAvailableDisplayMode(v);
    EXPECT_EQ(v.ul_Width, 800u);
    EXPECT_EQ(v.ul_Height, 600u);
    EXPECT_EQ(PCApp_ErrorCode, 0);
    v.ul_Width = 1024, v.ul_FullScreen = 0; // a window is always available
    m_s.FindAvailableDisplayMode(v);
    EXPECT_EQ(v.ul_Width, 1024u);
    // A depth of 24 is refused even though the settings still describe a window.
    v.ul_Depth = 24;
    EXPECT_FALSE(m_s.IsModeAvailable(v));
}

TEST_F(GameSettingsTest, EffectPresetAndSupport)
{
    Ini(c_FullIni);
    m_s.ReadHardwareIni();
    PCVideoSettings v = m_s.GetVideoSettings();
    v.ul_FullScreen = 0;
    // All switches start on, so each 0 expected below must have been written by the validation.
    for (uint32_t& e : v.aul_Effect)
        e = 1;
    v.aul_Level[c_l_LevelEffects] = 0;
    m_s.ValidateVideoSettings(v);
    // Switch 1 alone of 0-6; 7 (shaders) and 8 (pixel fog) supported, 9 not.
    const uint32_t expected[11] = {0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(v.aul_Effect[i], expected[i]) << i;

    // Switches 2 and 6 were cleared by the previous call, so finding them at 1 shows that the
    // preset sets switches as well as clearing them.
    m_s.SetHardwareCaps(m_s.GetCapabilityBits() | c_ul_CapColorDiffusion | c_ul_CapOcclusion);
    v.aul_Level[c_l_LevelEffects] = 2;
    m_s.ValidateVideoSettings(v);
    EXPECT_EQ(v.aul_Effect[2], 1u);
    EXPECT_EQ(v.aul_Effect[6], 1u);
    v.ul_Depth = 16; // colour diffusion needs 32 bits
    m_s.ValidateVideoSettings(v);
    EXPECT_EQ(v.aul_Effect[2], 0u);
    // The switches run from 0 to 10, so 11 is the first index out of range.
    EXPECT_FALSE(m_s.IsEffectSupported(11));
}

TEST_F(GameSettingsTest, VolumesInDecibels)
{
    // The conversion is 20 * log10(volume), so 0.5 gives -6.02. A volume of 1e-9 would be -180 and
    // is held at -96, the same floor that zero and NaN get.
    EXPECT_NEAR(GameSettingsMgr::VolumeToDecibels(0.5f), -6.0206f, 1e-3f);
    EXPECT_EQ(GameSettingsMgr::VolumeToDecibels(0.0f), -96.0f);
    EXPECT_EQ(GameSettingsMgr::VolumeToDecibels(1e-9f), -96.0f);
    EXPECT_EQ(GameSettingsMgr::VolumeToDecibels(std::nanf("")), -96.0f);

    // The hook is a plain function pointer, so its lambda cannot capture and needs static storage
    // to write to.
    static float s_decibels[3];
    m_s.Hooks().pfnv_SetGroupVolume = [](int32_t group, float db) { s_decibels[group] = db; };
    // Volumes are limited to 0..1 before they are stored and sent: 1.5 becomes 1, which is 0 dB,
    // and -3 becomes 0, which is the -96 floor.
    m_s.SetVolume(0, 1.5f);
    EXPECT_EQ(m_s.GetVolume(0), 1.0f);
    EXPECT_EQ(s_decibels[0], 0.0f);
    m_s.SetVolume(2, 0.5f);
    EXPECT_NEAR(s_decibels[2], -6.02f, 0.01f);
    m_s.SetVolume(1, -3.0f);
    EXPECT_EQ(m_s.GetVolume(1), 0.0f);
    EXPECT_EQ(s_decibels[1], -96.0f);
}

TEST_F(GameSettingsTest, ChunksRoundTripAndBadChunksGiveDefaults)
{
    Ini(c_FullIni);
    m_s.ReadHardwareIni();
    const uint32_t caps = m_s.GetCapabilityBits();
    PCVideoSettings v = m_s.GetVideoSettings();
    v.ul_Brightness = 40;
    v.ul_FullScreen = 0;
    v.ul_Width = 1024;
    v.aul_Level[3] = 1;
    // The layout is a 16-bit version, five display values, four levels and eleven switches of 32
    // bits each: 2 + 20 * 4 = 82 bytes.
    PCChunkWriter chunk;
    chunk.U16(256);
    for (uint32_t x : {v.ul_Width, v.ul_Height, v.ul_Depth, v.ul_FullScreen, v.ul_Brightness})
        chunk.U32(x);
    for (uint32_t x : v.aul_Level)
        chunk.U32(x);
    for (uint32_t x : v.aul_Effect)
        chunk.U32(x);
    // Read without a device the chunk is stored as it stands and written back the same.
    GameSettingsMgr other;
    PCChunkReader in(chunk.m_auc_Bytes.data(), chunk.m_auc_Bytes.size());
    other.LoadVideoData(in);
    PCChunkWriter same, w;
    other.SaveVideoData(same, false);
    EXPECT_EQ(same.m_auc_Bytes, chunk.m_auc_Bytes);
    other.SaveVideoData(w, true);
    ASSERT_EQ(w.m_auc_Bytes.size(), 82u);
    EXPECT_EQ(w.m_auc_Bytes[0], 0x00);
    EXPECT_EQ(w.m_auc_Bytes[1], 0x01);
    // Five display values and four levels come before the switches, so switch 9 is value 5 + 4 + 9
    // = 18.
    EXPECT_EQ(w.m_auc_Bytes[2 + 4 * 18], 0u); // switch 9 written as 0

    PCChunkReader r(w.m_auc_Bytes.data(), w.m_auc_Bytes.size());
    m_s.LoadVideoData(r);
    EXPECT_EQ(m_s.GetVideoSettings().ul_Width, 1024u);
    EXPECT_EQ(m_s.GetVideoSettings().ul_Brightness, 40u);

    // Unknown version, cut short, one byte too many: defaults, the
    // hardware description kept.
    std::vector<uint8_t> unknown = w.m_auc_Bytes;
    // Byte 1 is the high half of the version, so 256 becomes 512.
    unknown[1] = 2;
    // Forty bytes end halfway through the tenth value, since (40 - 2) / 4 is 9.5.
    std::vector<uint8_t> cut(w.m_auc_Bytes.begin(), w.m_auc_Bytes.begin() + 40);
    std::vector<uint8_t> longer = w.m_auc_Bytes;
    longer.push_back(0);
    const struct
    {
        std::vector<uint8_t>* pv_Bytes;
        const char* pc_Line;
    } bad[] = {{&unknown, "[Error] GameSettingsMgr::LoadVideoData() - Unknown version\n"},
               {&cut, "[Error] GameSettingsMgr::LoadVideoData() - Error while loading the profile\n"},
               {&longer, "[Error] GameSettingsMgr::LoadVideoData() - Error while loading the profile\n"}};
    for (const auto& b : bad)
    {
        // Each round loads the good chunk first, so the width of 800 checked later must come from
        // a reset to defaults and not from the round before.
        PCChunkReader r(w.m_auc_Bytes.data(), w.m_auc_Bytes.size());
        m_s.LoadVideoData(r);
        ASSERT_EQ(m_s.GetVideoSettings().ul_Width, 1024u);
        // The last two cases expect the same log line, so the log is closed and opened again in
        // each round.
        PCLog_Close();
        PCLog_Open();
        PCChunkReader rb(b.pv_Bytes->data(), b.pv_Bytes->size());
        m_s.LoadVideoData(rb);
        EXPECT_EQ(m_s.GetVideoSettings().ul_Width, 800u);
        EXPECT_EQ(m_s.GetVideoSettings().ul_Brightness, 0u);
        EXPECT_EQ(m_s.GetCapabilityBits(), caps);
        EXPECT_NE(Log().find(b.pc_Line), std::string::npos) << b.pc_Line;
    }
}

TEST_F(GameSettingsTest, AudioAndGameChunks)
{
    static int s_messages[4];
    m_s.Hooks().pfnv_SendFLInverted = [](int32_t p) { s_messages[0] = p; };
    m_s.Hooks().pfnv_SendNavInverted = [](int32_t p) { s_messages[1] = p; };
    m_s.Hooks().pfnv_SendFrequency = [](int32_t p) { s_messages[2] = p; };
    // The added 10 tells a sent 0 apart from a slot that was not written.
    m_s.Hooks().pfnv_SendTutorials = [](int32_t p) { s_messages[3] = p + 10; };

    PCChunkWriter a;
    a.U16(256);
    a.F32(0.25f), a.F32(1.0f), a.F32(0.5f);
    a.U32(0), a.U32(1), a.U32(2);
    ASSERT_EQ(a.m_auc_Bytes.size(), 26u);
    PCChunkReader ra(a.m_auc_Bytes.data(), a.m_auc_Bytes.size());
    m_s.LoadAudioData(ra);
    EXPECT_EQ(m_s.GetVolume(0), 0.25f);
    EXPECT_FALSE(m_s.GetHardwareSound());
    EXPECT_EQ(m_s.Get3DQuality(), 2u);
    EXPECT_FALSE(m_s.AudioChanged());
    PCChunkWriter back;
    m_s.SaveAudioData(back);
    EXPECT_EQ(back.m_auc_Bytes, a.m_auc_Bytes);

    // One byte short of 26 is enough to drop the whole chunk: volume 0 returns to 1.0 although its
    // own bytes were intact.
    PCChunkReader shortAudio(a.m_auc_Bytes.data(), 25);
    m_s.LoadAudioData(shortAudio);
    EXPECT_EQ(m_s.GetVolume(0), 1.0f);
    EXPECT_NE(Log().find("[Error] GameSettingsMgr::LoadAudioData() - Error while loading the profile\n"),
              std::string::npos);

    PCChunkWriter g;
    g.U16(256);
    // The values are the two axis switches, the frequency and the tutorials flag. The inversion
    // messages carry the opposite of the switch, so switch 0 at 0 sends 1.
    g.U32(0), g.U32(1), g.U32(7), g.U32(0);
    ASSERT_EQ(g.m_auc_Bytes.size(), 18u);
    PCChunkReader rg(g.m_auc_Bytes.data(), g.m_auc_Bytes.size());
    m_s.LoadGameSettingsData(rg);
    EXPECT_EQ(m_s.GetAxisSwitch(0), 0u);
    EXPECT_EQ(m_s.GetFrequency(), 2u); // above 3 becomes 2
    EXPECT_EQ(s_messages[0], 1);
    EXPECT_EQ(s_messages[1], 0);
    EXPECT_EQ(s_messages[2], 2);
    EXPECT_EQ(s_messages[3], 10);
    // Volumes are scaled by 15 and cut to whole numbers: 0.5 gives 7 in bits 16-19 and 0.25 gives
    // 3 in bits 24-27. Volume 1 is back at its default of 1.0 after the short audio chunk and
    // gives 15.
    m_s.SetVolume(0, 0.25f);
    m_s.SetVolume(2, 0.5f);
    // Bits 2 (FL off) and 9 (no tutorials), frequency 2, argument bits
    // 4-8 and 12-15 only, the volumes in four bits each.
    EXPECT_EQ(m_s.GetOptionsWord(0xFFFFFFFFu), 2u | 1u << 2 | 1u << 9 | 0xF1F0u | 7u << 16 | 15u << 20 | 3u << 24);

    // The low byte turns version 256 into 257, which is rejected before any of the values are
    // used.
    g.m_auc_Bytes[0] = 1;
    PCChunkReader bad(g.m_auc_Bytes.data(), g.m_auc_Bytes.size());
    m_s.LoadGameSettingsData(bad);
    EXPECT_EQ(m_s.GetAxisSwitch(0), 1u);
    EXPECT_EQ(m_s.GetFrequency(), 2u);
    EXPECT_TRUE(m_s.GetTutorials());
    EXPECT_NE(Log().find("[Error] GameSettingsMgr::LoadGameSettingsData() - Unknown version\n"), std::string::npos);
}
