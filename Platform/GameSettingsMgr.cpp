/*
 * Holds the player's video, audio and game settings, each as a live set and a saved set, and
 * pushes changes to the engine through the hooks in m_st_Hooks. ReadHardwareIni fills the mode
 * lists and capability bits first, because the validation of video settings depends on them.
 * Profile chunks are then read into local values, replaced by defaults if damaged, and passed
 * through the same setters the rest of the program can use. The changed and restore methods work
 * by comparing or copying the saved set against the live one.
 */
#include "GameSettingsMgr.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PCApp.h"
#include "PCLog.h"
#include "Win32.h"

// ---------------------------------------------------------------------------
// Chunk bytes

// ---------------------------------------------------------------------------

namespace
{
// Written at the head of each of the three chunks; a loader that reads another number falls back
// to the defaults.
constexpr uint16_t c_uw_ChunkVersion = 256;
constexpr int32_t c_l_IniBuffer = 2048;

// Packs four characters with the first in the lowest byte, as Direct3D does for its compressed
// formats: 'D', 'X', 'T', '1' gives 0x31545844.
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
           static_cast<uint32_t>(d) << 24;
}

struct FormatName
{
    const char* pc_Name;
    uint32_t ul_Format;
};
// The names are those written in the INI file, the numbers Direct3D's own D3DFORMAT values.
constexpr FormatName c_ast_TextureFormats[] = {{"D3DFMT_A8R8G8B8", 21},
                                               {"D3DFMT_X8R8G8B8", 22},
                                               {"D3DFMT_R5G6B5", 23},
                                               {"D3DFMT_X1R5G5B5", 24},
                                               {"D3DFMT_A1R5G5B5", 25},
                                               {"D3DFMT_P8", 41},
                                               {"D3DFMT_DXT1", FourCC('D', 'X', 'T', '1')},
                                               {"D3DFMT_DXT3", FourCC('D', 'X', 'T', '3')},
                                               {"D3DFMT_DXT5", FourCC('D', 'X', 'T', '5')}};
constexpr FormatName c_ast_RenderTargets[] = {{"D3DFMT_A8R8G8B8", 21}, {"D3DFMT_R5G6B5", 23}};
constexpr FormatName c_ast_DepthBuffers[] = {
    {"D3DFMT_D16", 80}, {"D3DFMT_D24X8", 77}, {"D3DFMT_D24S8", 75}, {"D3DFMT_D32", 71}};

// Each recognised name found anywhere in the value appends its number once.
template <size_t N> void AppendFormats(const char* value, const FormatName (&names)[N], std::vector<uint32_t>& out)
{
    // The output follows the order of the table, not that of the value, and a name repeated in the
    // value still counts once.
    for (const FormatName& f : names)
        if (std::strstr(value, f.pc_Name) != nullptr)
            out.push_back(f.ul_Format);
}

bool AllowedResolution(uint32_t w, uint32_t h)
{
    return (w == 800 && h == 600) || (w == 1024 && h == 768) || (w == 1280 && h == 800) || (w == 1600 && h == 1200) ||
           (w == 2048 && h == 1536);
}

// One decimal number with blanks around it; anything else is not a number.
bool ParseNumber(const std::string& text, uint32_t& out)
{
    // The length test allows nine characters at most, so the sum below cannot overflow 32 bits:
    // 999999999 is the largest result. A blank in the middle, as in "8 00", or a sign fails the
    // digit test, and out is then left untouched.
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos || e - b >= 9)
        return false;
    uint32_t v = 0;
    for (size_t i = b; i <= e; ++i)
    {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        v = v * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    out = v;
    return true;
}

// Fills the whole record: 800x600 in 32 bits, full screen, each level at 2 and each effect on.
// Nothing here looks at the hardware, so callers validate the record before they rely on it.
void Defaults(PCVideoSettings& v)
{
    v.ul_Width = 800;
    v.ul_Height = 600;
    v.ul_Depth = 32;
    v.ul_FullScreen = 1;
    v.ul_Brightness = 0;
    for (uint32_t& l : v.aul_Level)
        l = 2;
    for (uint32_t& e : v.aul_Effect)
        e = 1;
}

// In the order of m_aul_Game: the two axis switches, the frequency, the tutorials.
constexpr uint32_t c_aul_GameDefaults[4] = {1, 1, 2, 1};
} // namespace

// Live and saved sets start out equal, so nothing counts as changed before a profile or the player
// alters it. No hook is called here.
GameSettingsMgr::GameSettingsMgr()
{
    std::memcpy(m_aul_Game, c_aul_GameDefaults, sizeof m_aul_Game);
    std::memcpy(m_aul_SavedGame, c_aul_GameDefaults, sizeof m_aul_SavedGame);
    Defaults(m_st_Video);
    m_st_SavedVideo = m_st_Video;
    for (int i = 0; i < 3; ++i)
        m_af_Volume[i] = m_af_SavedVolume[i] = 1.0f;
    m_aul_Audio[0] = m_aul_SavedAudio[0] = 1;
    m_aul_Audio[1] = m_aul_SavedAudio[1] = 1;
    m_aul_Audio[2] = m_aul_SavedAudio[2] = 0;
}

// ---------------------------------------------------------------------------
// "Hardware.INI"

void GameSettingsMgr::ReadFormats(const char* file, const char* section, DisplayFormats& formats)
{
    // The default for a missing key is an empty text, which matches no name and so adds nothing to
    // the list.
    char value[c_l_IniBuffer];
    GetPrivateProfileStringA(section, "TextureFormats", "", value, sizeof value, file);
    AppendFormats(value, c_ast_TextureFormats, formats.m_aul_Textures);
    GetPrivateProfileStringA(section, "RenderTargets", "", value, sizeof value, file);
    AppendFormats(value, c_ast_RenderTargets, formats.m_aul_RenderTargets);
    GetPrivateProfileStringA(section, "BufferDepths", "", value, sizeof value, file);
    AppendFormats(value, c_ast_DepthBuffers, formats.m_aul_DepthBuffers);
}

// Rebuilds the mode lists, m_ul_Caps and m_ul_RenderCaps from the file. The order matters: the
// resolutions are read first, then dropped for an adapter format that is not listed, and only a
// depth that still has resolutions gets its format lists, which the capability bits then consult.
void GameSettingsMgr::ReadHardwareIni(const char* folder)
{
    const std::string path = std::string(folder ? folder : ".") + "\\Hardware.INI";
    const char* file = path.c_str();
    for (DisplayFormats& f : m_ast_Formats)
        f = DisplayFormats();

    char value[c_l_IniBuffer];
    GetPrivateProfileStringA("VIDEO", "Resolutions", "", value, sizeof value, file);
    std::vector<std::string> items;
    if (value[0] != '\0')
    {
        // Splits at each comma and keeps empty pieces, so "800,600,32," gives four items: one mode
        // and one value left over, which the warning reports.
        std::string all = value;
        size_t start = 0;
        for (;;)
        {
            const size_t comma = all.find(',', start);
            items.push_back(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    if (items.size() % 3 != 0)
        PCLog_Printf("[Warning] GameSettingsMgr::ReadHardwareIni() - Resolutions: %u values left over\n",
                     static_cast<unsigned>(items.size() % 3));
    // Three items make one mode: width, height, depth. A triple that does not parse is logged and
    // skipped; one that parses but has a size or depth outside the accepted set is skipped
    // silently.
    for (size_t i = 0; i + 3 <= items.size(); i += 3)
    {
        uint32_t w, h, d;
        if (!ParseNumber(items[i], w) || !ParseNumber(items[i + 1], h) || !ParseNumber(items[i + 2], d))
        {
            PCLog_Printf("[Warning] GameSettingsMgr::ReadHardwareIni() - Resolutions: '%s,%s,%s' is not a mode\n",
                         items[i].c_str(), items[i + 1].c_str(), items[i + 2].c_str());
            continue;
        }
        if (!AllowedResolution(w, h) || (d != 16 && d != 32))
            continue;
        // Index 0 holds the 16-bit modes and index 1 the 32-bit ones, here and wherever
        // m_ast_Formats is used.
        std::vector<std::pair<uint32_t, uint32_t>>& list = m_ast_Formats[d == 16 ? 0 : 1].m_ast_Resolutions;
        list.emplace_back(w, h);
    }

    GetPrivateProfileStringA("VIDEO", "AdapterFormats", "", value, sizeof value, file);
    // An adapter format missing from the list makes its whole depth unavailable in full screen,
    // since IsModeAvailable finds no resolution there.
    if (std::strstr(value, "D3DFMT_R5G6B5") == nullptr)
        m_ast_Formats[0].m_ast_Resolutions.clear();
    if (std::strstr(value, "D3DFMT_X8R8G8B8") == nullptr)
        m_ast_Formats[1].m_ast_Resolutions.clear();
    if (!m_ast_Formats[0].m_ast_Resolutions.empty())
        ReadFormats(file, "D3DFMT_R5G6B5", m_ast_Formats[0]);
    if (!m_ast_Formats[1].m_ast_Resolutions.empty())
        ReadFormats(file, "D3DFMT_X8R8G8B8", m_ast_Formats[1]);

    auto key = [file](const char* name, int32_t fallback)
    { return static_cast<int32_t>(GetPrivateProfileIntA("CAPS", name, fallback, file)); };
    // Only the lowest bit of the entry counts, and a missing key reads as 0. "CanStretchRect" at 1
    // with a shift of 13 gives 0x2000.
    auto bit = [&key](const char* name, int shift) { return (static_cast<uint32_t>(key(name, 0)) & 1u) << shift; };

    // These bits are set whatever the file says; the ones below are added according to its
    // entries.
    uint32_t caps = c_ul_CapPixelShader | c_ul_CapVertexShader | 0x4u | 0x400u;
    // The result goes into the six bits from bit 3 up and is capped at 63 so that it cannot spill
    // into bit 9. An entry of 96 gives (96 - 42) / 3 = 18; one of 256 gives 71, stored as 63.
    const int32_t v = (key("MaxVertexShaderConst", 0) - 42) / 3;
    caps |= (v >= 64 ? 63u : static_cast<uint32_t>(v) & 0x3Fu) << 3;
    // Needs the texture lists read above; moved before ReadFormats, it would find them empty.
    if (HasTextureFormat(c_ul_FmtP8))
        caps |= c_ul_CapPaletted;
    caps |= bit("NonPow2Textures", 11) | bit("AlphaPalette", 12) | bit("CanStretchRect", 13);
    if (key("StreamsCount", 1) > 1)
        caps |= 1u << 14;
    caps |= bit("PixelFog", 15) | bit("PureDevice", 16) | bit("WFog", 17) | bit("ZFog", 18) | bit("FogRange", 19) |
            bit("VertexFog", 20) | bit("ZBias", 21) | bit("SquareOnlyTextures", 22) | bit("FullscreenGamma", 24) |
            bit("AllowDisableVSync", 25) | bit("InvertFogRange", 26) | bit("ForceVSFog", 27) |
            bit("ColorDiffusion", 28);
    // The occlusion bit is the device's to give.
    m_ul_Caps = caps | (m_ul_Caps & c_ul_CapOcclusion);

    m_ul_RenderCaps = 0;
    // With no hook set the 32-bit format is assumed. A display format other than the two tested
    // below leaves all render capabilities at 0.
    const uint32_t format = m_st_Hooks.pfnul_DisplayFormat ? m_st_Hooks.pfnul_DisplayFormat() : c_ul_FmtA8R8G8B8;
    if (format == c_ul_FmtR5G6B5 || format == c_ul_FmtA8R8G8B8)
    {
        const std::vector<uint32_t>& targets = m_ast_Formats[format == c_ul_FmtR5G6B5 ? 0 : 1].m_aul_RenderTargets;
        for (uint32_t t : targets)
            if (t == c_ul_FmtR5G6B5)
                m_ul_RenderCaps |= 1u;
        m_ul_RenderCaps |= bit("ShadowScaling", 1) | bit("ZEnableFix", 2);
    }
}

// ---------------------------------------------------------------------------
// Video

void GameSettingsMgr::GetDefaultVideoSettings(PCVideoSettings& out)
{
    // The record is validated against the hardware found, so the caller may get another mode than
    // 800x600x32, and a search that finds none sets the error code. The live settings are not
    // touched.
    Defaults(out);
    out.aul_Effect[c_l_EffectImmediatePresent] = 0;
    ValidateVideoSettings(out);
}

void GameSettingsMgr::SetVideoDefaults()
{
    // Clears the capabilities as well, so the effects that depend on a capability bit count as
    // unsupported until the bits are filled again.
    Defaults(m_st_Video);
    m_ul_Caps = 0;
    m_ul_RenderCaps = 0;
}

bool GameSettingsMgr::IsModeAvailable(const PCVideoSettings& record) const
{
    if (record.ul_Depth != 16 && record.ul_Depth != 32)
        return false;
    // A window can have any size, so only the depth is checked; full screen needs an exact match
    // in the list for its depth.
    if (!record.ul_FullScreen)
        return true;
    for (const auto& r : m_ast_Formats[record.ul_Depth == 16 ? 0 : 1].m_ast_Resolutions)
        if (r.first == record.ul_Width && r.second == record.ul_Height)
            return true;
    return false;
}

// Keeps a usable mode as it is, otherwise overwrites the record with each fallback in turn until
// one is available. The full-screen flag is never changed. If all fail, the record is left at the
// last fallback and the error code is set, which ends start-up.
void GameSettingsMgr::FindAvailableDisplayMode(PCVideoSettings& record)
{
    if (IsModeAvailable(record))
        return;
    static constexpr uint32_t c_aul_Fallbacks[3][3] = {{800, 600, 32}, {640, 480, 32}, {640, 480, 16}};
    for (const auto& f : c_aul_Fallbacks)
    {
        record.ul_Width = f[0];
        record.ul_Height = f[1];
        record.ul_Depth = f[2];
        if (IsModeAvailable(record))
            return;
    }
    PCLog_Printf("[Fatal] GameSettingsMgr::FindAvailableDisplayMode() - Unable to find a display mode\n");
    // Through the setter, so the error file tells the launcher why.
    PCApp_SetErrorCode(1001);
}

bool GameSettingsMgr::IsEffectSupported(int32_t n) const
{
    switch (n)
    {
    case 2:
        return (m_ul_Caps & c_ul_CapColorDiffusion) != 0;
    case 6:
        return (m_ul_Caps & c_ul_CapOcclusion) != 0;
    case 7:
        // This effect needs both shader kinds, so both bits must be set; testing the mask for
        // non-zero would accept either one alone.
        return (m_ul_Caps & (c_ul_CapPixelShader | c_ul_CapVertexShader)) ==
               (c_ul_CapPixelShader | c_ul_CapVertexShader);
    case 8:
        return (m_ul_Caps & c_ul_CapPixelFog) != 0;
    case 9:
        return (m_ul_Caps & c_ul_CapAllowDisableVSync) != 0;
    default:
        // The other effects need no capability; numbers outside 0 to 10 are never supported.
        return n >= 0 && n <= 10;
    }
}

void GameSettingsMgr::ValidateVideoSettings(PCVideoSettings& record)
{
    // Comes first because it may change the depth, which the last test of this method reads.
    FindAvailableDisplayMode(record);
    uint32_t* e = record.aul_Effect;
    // The levels 0 to 2 are presets that overwrite effects 0 to 6. A higher level keeps the
    // record's own choices, and effects 7 to 10 are never preset.
    switch (record.aul_Level[c_l_LevelEffects])
    {
    case 0:
        e[0] = e[2] = e[3] = e[4] = e[5] = e[6] = 0;
        e[1] = 1;
        break;
    case 1:
        e[0] = e[1] = e[3] = e[5] = 1;
        e[2] = e[4] = e[6] = 0;
        break;
    case 2:
        for (int i = 0; i <= 6; ++i)
            e[i] = 1;
        break;
    default:
        break;
    }
    // Only the exact value 1 counts as on, so a stray 5 read from a profile becomes 0. Unsupported
    // effects go off here even when a preset has just turned them on.
    for (int i = 0; i < 11; ++i)
        e[i] = e[i] == 1 && IsEffectSupported(i) ? 1 : 0;
    if (record.ul_Depth != 32)
        e[2] = 0;
}

// Brings the live settings and the device to the record, calling hooks only for the textures,
// water target and display mode that differ. The record is corrected in place, so the caller sees
// what was really used. Returns true when the display mode was applied again, and also when there
// is no device, in which case nothing is stored.
bool GameSettingsMgr::ApplyVideoSettings(PCVideoSettings& record)
{
    if (!HasDevice())
        return true;
    ValidateVideoSettings(record);
    if (m_st_Hooks.pfnv_SetGammaRamp)
        m_st_Hooks.pfnv_SetGammaRamp(static_cast<float>(record.ul_Brightness) / 100.0f);
    m_st_Video.ul_Brightness = record.ul_Brightness;

    const uint32_t oldShadows = m_st_Video.aul_Level[c_l_LevelShadows];
    // The new levels are stored before the shadow hooks run, so a hook that asks this manager for
    // the level gets the new one.
    std::memcpy(m_st_Video.aul_Level, record.aul_Level, sizeof record.aul_Level);
    const uint32_t newShadows = m_st_Video.aul_Level[c_l_LevelShadows];
    if (oldShadows != newShadows)
    {
        // A change between two non-zero levels, such as 1 to 2, releases the old textures and then
        // creates new ones; 0 to 2 only creates and 2 to 0 only releases.
        if (oldShadows != 0 && m_st_Hooks.pfnv_ReleaseShadowTextures)
            m_st_Hooks.pfnv_ReleaseShadowTextures();
        if (newShadows != 0 && m_st_Hooks.pfnv_CreateShadowTextures)
            m_st_Hooks.pfnv_CreateShadowTextures();
    }

    bool switch9Changed = false;
    for (int i = 0; i < 11; ++i)
    {
        const uint32_t now = record.aul_Effect[i] && IsEffectSupported(i) ? 1 : 0;
        const bool changed = now != m_st_Video.aul_Effect[i];
        m_st_Video.aul_Effect[i] = now;
        if (!changed)
            continue;
        if (i == c_l_EffectWater)
        {
            void (*water)() = now ? m_st_Hooks.pfnv_CreateWaterTarget : m_st_Hooks.pfnv_ReleaseWaterTarget;
            if (water)
                water();
        }
        if (i == c_l_EffectImmediatePresent)
            switch9Changed = true;
    }

    const bool modeChanged = record.ul_Width != m_st_Video.ul_Width || record.ul_Height != m_st_Video.ul_Height ||
                             record.ul_Depth != m_st_Video.ul_Depth || record.ul_FullScreen != m_st_Video.ul_FullScreen;
    // A change of the immediate-present effect takes the same path as a new mode, even when size,
    // depth and full screen stay the same.
    if ((modeChanged && IsModeAvailable(record)) || switch9Changed)
    {
        m_st_Video.ul_Width = record.ul_Width;
        m_st_Video.ul_Height = record.ul_Height;
        m_st_Video.ul_Depth = record.ul_Depth;
        m_st_Video.ul_FullScreen = record.ul_FullScreen;
        if (m_st_Hooks.pfnl_ApplyDisplayMode)
            m_st_Hooks.pfnl_ApplyDisplayMode();
        return true;
    }
    return false;
}

void GameSettingsMgr::SetBrightness(uint32_t percent)
{
    // Only the display changes. The brightness in the live record stays as it was until
    // ApplyVideoSettings stores one.
    if (m_st_Hooks.pfnv_SetGammaRamp)
        m_st_Hooks.pfnv_SetGammaRamp(static_cast<float>(percent) / 100.0f);
}

int32_t GameSettingsMgr::GetResolutionCount(int32_t depthIndex) const
{
    if (depthIndex < 0 || depthIndex > 1)
        return 0;
    return static_cast<int32_t>(m_ast_Formats[depthIndex].m_ast_Resolutions.size());
}

std::pair<uint32_t, uint32_t> GameSettingsMgr::GetResolution(int32_t i, int32_t depthIndex) const
{
    // A bad depth index needs no test of its own: the count is then 0, so every i is refused. The
    // pair of zeros stands for no such mode.
    if (i < 0 || i >= GetResolutionCount(depthIndex))
        return {0, 0};
    return m_ast_Formats[depthIndex].m_ast_Resolutions[static_cast<size_t>(i)];
}

bool GameSettingsMgr::HasTextureFormat(uint32_t format) const
{
    for (uint32_t f : m_ast_Formats[DepthIndex()].m_aul_Textures)
        if (f == format)
            return true;
    return false;
}

void GameSettingsMgr::SaveVideo()
{
    // The game settings are saved together with the video ones, so each caller of this method
    // commits both.
    m_st_SavedVideo = m_st_Video;
    std::memcpy(m_aul_SavedGame, m_aul_Game, sizeof m_aul_Game);
}

// ---------------------------------------------------------------------------
// Audio

float GameSettingsMgr::VolumeToDecibels(float value)
{
    // Written as a negation so that a NaN ends here too, along with zero and negative values, for
    // which the logarithm has no usable result.
    if (!(value > 0.0f))
        return -96.0f;
    if (value > 1.0f)
        return 0.0f;
    // 0.5 gives about -6 dB and 0.1 gives -20 dB; values too small for the range stop at -96.
    const float db = 20.0f * std::log10(value);
    return db < -96.0f ? -96.0f : (db > 0.0f ? 0.0f : db);
}

void GameSettingsMgr::SetVolume(int32_t channel, float value)
{
    if (channel < 0 || channel > 2)
        return;
    // Clamps to 0 to 1, with NaN becoming 0. The value is stored even when the sound does not run,
    // so it is not lost.
    const float v = value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
    m_af_Volume[channel] = v;
    if (SoundRuns())
        m_st_Hooks.pfnv_SetGroupVolume(channel, VolumeToDecibels(v));
}

float GameSettingsMgr::GetVolume(int32_t channel) const
{
    return channel >= 0 && channel <= 2 ? m_af_Volume[channel] : 0.0f;
}

void GameSettingsMgr::SetHardwareSound(bool on)
{
    m_aul_Audio[0] = on ? 1 : 0;
    if (!SoundRuns())
        return;
    // EAX is turned off before the buffers are forced into software. Turning hardware sound on
    // does not bring EAX back; SetEAX has to be called for that.
    if (!on && m_st_Hooks.pfnb_EnableEAX)
        m_st_Hooks.pfnb_EnableEAX(false);
    if (m_st_Hooks.pfnv_SetForceSoftwareBuffers)
        m_st_Hooks.pfnv_SetForceSoftwareBuffers(!on);
}

void GameSettingsMgr::SetEAX(bool on)
{
    m_aul_Audio[1] = on ? 1 : 0;
    if (!SoundRuns())
        return;
    // The wish is stored as given above, but the device gets EAX only if it supports it and
    // hardware sound is on.
    const bool eax = m_st_Hooks.pfnb_IsEAXSupported && m_st_Hooks.pfnb_IsEAXSupported() && m_aul_Audio[0] && on;
    if (m_st_Hooks.pfnb_EnableEAX)
        m_st_Hooks.pfnb_EnableEAX(eax);
}

bool GameSettingsMgr::IsEAXAvailable() const
{
    return SoundRuns() && m_st_Hooks.pfnb_IsEAXSupported && m_st_Hooks.pfnb_IsEAXSupported() && m_aul_Audio[0];
}

void GameSettingsMgr::Set3DQuality(uint32_t quality)
{
    if (quality > 2)
        return;
    m_aul_Audio[2] = quality;
    // The engine's scale runs the other way: quality 0 sends 2 and quality 2 sends 0. A quality
    // above 2 was refused earlier and leaves the current one in place.
    if (SoundRuns() && m_st_Hooks.pfnv_Set3DAlgorithm)
        m_st_Hooks.pfnv_Set3DAlgorithm(2 - static_cast<int32_t>(quality));
}

void GameSettingsMgr::SaveAudio()
{
    std::memcpy(m_af_SavedVolume, m_af_Volume, sizeof m_af_Volume);
    std::memcpy(m_aul_SavedAudio, m_aul_Audio, sizeof m_aul_Audio);
}

void GameSettingsMgr::ApplyAudio(const float volumes[3], const uint32_t values[3])
{
    for (int32_t i = 0; i < 3; ++i)
        SetVolume(i, volumes[i]);
    // Must precede SetEAX, which reads the hardware switch this call stores.
    SetHardwareSound(values[0] != 0);
    SetEAX(values[1] != 0);
    Set3DQuality(values[2]);
}

void GameSettingsMgr::RestoreAudio()
{
    const float volumes[3] = {m_af_SavedVolume[0], m_af_SavedVolume[1], m_af_SavedVolume[2]};
    const uint32_t values[3] = {m_aul_SavedAudio[0], m_aul_SavedAudio[1], m_aul_SavedAudio[2]};
    ApplyAudio(volumes, values);
    // The setters may have clamped or refused a value, so the live set is saved again and
    // AudioChanged then reports no difference.
    SaveAudio();
}

bool GameSettingsMgr::AudioChanged() const
{
    return std::memcmp(m_af_SavedVolume, m_af_Volume, sizeof m_af_Volume) != 0 ||
           std::memcmp(m_aul_SavedAudio, m_aul_Audio, sizeof m_aul_Audio) != 0;
}

void GameSettingsMgr::SetAudioDefaults()
{
    for (float& v : m_af_Volume)
        v = 1.0f;
    m_aul_Audio[0] = 1;
    m_aul_Audio[1] = 1;
    m_aul_Audio[2] = 0;
    SaveAudio();
}

// ---------------------------------------------------------------------------
// Game

void GameSettingsMgr::SetAxisSwitch(int32_t i, uint32_t value)
{
    if (i < 0 || i > 1)
        return;
    // The hook gets the opposite of the stored switch: a stored 1 sends 0, a stored 0 sends 1.
    // GetOptionsWord follows the same sense and sets its bit for a stored 0.
    m_aul_Game[i] = value ? 1 : 0;
    void (*send)(int32_t) = i == 0 ? m_st_Hooks.pfnv_SendFLInverted : m_st_Hooks.pfnv_SendNavInverted;
    if (send)
        send(value == 0 ? 1 : 0);
}

uint32_t GameSettingsMgr::GetAxisSwitch(int32_t i) const
{
    return i >= 0 && i <= 1 ? m_aul_Game[i] : 0;
}

void GameSettingsMgr::SetFrequency(uint32_t f)
{
    // Values from 0 to 3 are kept, and anything above becomes the default 2, so 7 is stored as 2.
    // The result fits the two bits GetOptionsWord gives it.
    m_aul_Game[2] = f > 3 ? 2 : f;
    if (m_st_Hooks.pfnv_SendFrequency)
        m_st_Hooks.pfnv_SendFrequency(static_cast<int32_t>(m_aul_Game[2]));
}

void GameSettingsMgr::SetTutorials(bool on)
{
    m_aul_Game[3] = on ? 1 : 0;
    if (m_st_Hooks.pfnv_SendTutorials)
        m_st_Hooks.pfnv_SendTutorials(on ? 1 : 0);
}

void GameSettingsMgr::ApplyGame(const uint32_t values[4])
{
    SetAxisSwitch(0, values[0]);
    SetAxisSwitch(1, values[1]);
    SetFrequency(values[2]);
    SetTutorials(values[3] != 0);
}

void GameSettingsMgr::RestoreGame()
{
    uint32_t values[4];
    std::memcpy(values, m_aul_SavedGame, sizeof values);
    ApplyGame(values);
    // This also makes the live video settings the saved ones, so video changes still pending count
    // as saved from here on.
    SaveVideo();
}

bool GameSettingsMgr::GameChanged() const
{
    return std::memcmp(m_aul_SavedGame, m_aul_Game, sizeof m_aul_Game) != 0;
}

void GameSettingsMgr::SetGameDefaults()
{
    // Unlike ApplyGame, this sends nothing to the engine; it only sets the stored values and saves
    // them, the video settings included.
    std::memcpy(m_aul_Game, c_aul_GameDefaults, sizeof m_aul_Game);
    SaveVideo();
}

// ---------------------------------------------------------------------------
// Profile chunks

void GameSettingsMgr::SaveVideoData(PCWriteBuffer& writer, bool zeroSwitch9) const
{
    // Works on a copy, so clearing the effect for the file does not change the running settings.
    PCVideoSettings v = m_st_Video;
    if (zeroSwitch9)
        v.aul_Effect[c_l_EffectImmediatePresent] = 0;
    writer.U16(c_uw_ChunkVersion);
    uint32_t values[20];
    // The record is written as twenty plain 32-bit words in the order of its fields. A field
    // added, removed or moved in PCVideoSettings changes the chunk, and LoadVideoData must be kept
    // in step.
    std::memcpy(values, &v, sizeof values);
    for (uint32_t x : values)
        writer.U32(x);
}

void GameSettingsMgr::SaveAudioData(PCWriteBuffer& writer) const
{
    writer.U16(c_uw_ChunkVersion);
    for (float v : m_af_Volume)
        writer.F32(v);
    for (uint32_t v : m_aul_Audio)
        writer.U32(v);
}

void GameSettingsMgr::SaveGameSettingsData(PCWriteBuffer& writer) const
{
    writer.U16(c_uw_ChunkVersion);
    for (uint32_t v : m_aul_Game)
        writer.U32(v);
}

void GameSettingsMgr::UseVideoChunk(PCVideoSettings& record)
{
    if (HasDevice())
    {
        ApplyVideoSettings(record);
        return;
    }
    // Without a device nothing can be applied, but the record must already name a usable mode,
    // because the window is created from it.
    FindAvailableDisplayMode(record);
    m_st_Video = record;
    // The game settings are reset here too, so a game chunk has to be loaded after the video chunk
    // to keep its values.
    std::memcpy(m_aul_Game, c_aul_GameDefaults, sizeof m_aul_Game);
}

void GameSettingsMgr::LoadVideoData(PCReadBuffer& reader)
{
    uint16_t version = 0;
    uint32_t values[20];
    bool read = reader.U16(version);
    const bool known = read && version == c_uw_ChunkVersion;
    // The loop stops at the first failed read and does not start for an unknown version. That
    // leaves read true in the latter case, which is how the message below tells the two apart.
    for (int i = 0; known && read && i < 20; ++i)
        read = reader.U32(values[i]);
    PCVideoSettings record;
    // Bytes left after the last value also reject the chunk, so a longer record is not taken for a
    // good one.
    if (!read || !known || !reader.AtEnd())
    {
        PCLog_Printf(read && !known ? "[Error] GameSettingsMgr::LoadVideoData() - Unknown version\n"
                                    : "[Error] GameSettingsMgr::LoadVideoData() - Error while loading the profile\n");
        // The defaults replace the chunk; the hardware description stays.
        Defaults(record);
    }
    else
        std::memcpy(&record, values, sizeof record);
    UseVideoChunk(record);
}

void GameSettingsMgr::LoadAudioData(PCReadBuffer& reader)
{
    uint16_t version = 0;
    float volumes[3];
    uint32_t values[3];
    bool read = reader.U16(version);
    const bool known = read && version == c_uw_ChunkVersion;
    for (int i = 0; known && read && i < 3; ++i)
        read = reader.F32(volumes[i]);
    for (int i = 0; known && read && i < 3; ++i)
        read = reader.U32(values[i]);
    if (!read || !known || !reader.AtEnd())
    {
        PCLog_Printf(read && !known ? "[Error] GameSettingsMgr::LoadAudioData() - Unknown version\n"
                                    : "[Error] GameSettingsMgr::LoadAudioData() - Error while loading the profile\n");
        volumes[0] = volumes[1] = volumes[2] = 1.0f;
        values[0] = values[1] = 1;
        values[2] = 0;
    }
    // The saved set takes the profile's values, so RestoreAudio later returns to them.
    std::memcpy(m_af_SavedVolume, volumes, sizeof volumes);
    std::memcpy(m_aul_SavedAudio, values, sizeof values);
    ApplyAudio(volumes, values);
}

void GameSettingsMgr::LoadGameSettingsData(PCReadBuffer& reader)
{
    uint16_t version = 0;
    uint32_t values[4];
    bool read = reader.U16(version);
    const bool known = read && version == c_uw_ChunkVersion;
    for (int i = 0; known && read && i < 4; ++i)
        read = reader.U32(values[i]);
    if (!read || !known || !reader.AtEnd())
    {
        PCLog_Printf(read && !known
                         ? "[Error] GameSettingsMgr::LoadGameSettingsData() - Unknown version\n"
                         : "[Error] GameSettingsMgr::LoadGameSettingsData() - Error while loading the profile\n");
        std::memcpy(values, c_aul_GameDefaults, sizeof values);
        std::memcpy(m_aul_Game, c_aul_GameDefaults, sizeof m_aul_Game);
        SaveVideo();
    }
    // Runs for good and damaged chunks alike, so the engine hears of the defaults as well.
    ApplyGame(values);
}

uint32_t GameSettingsMgr::GetOptionsWord(uint32_t bits) const
{
    // Maps a volume to four bits, cutting the fraction: 1.0 gives 15 and 0.5 gives 7.
    auto level = [](float v) { return static_cast<uint32_t>(v * 15.0f) & 0xFu; };
    // Of the caller's bits only 4 to 8 and 12 to 15 pass; the rest belong to the settings packed
    // here or stay 0. With the default settings, full volumes and no caller bits the word is
    // 0x0FFF0002.
    uint32_t w = (m_aul_Game[2] & 3u) | (bits & 0xF1F0u);
    if (m_aul_Game[0] == 0)
        w |= 1u << 2;
    if (m_aul_Game[1] == 0)
        w |= 1u << 3;
    if (m_aul_Game[3] == 0)
        w |= 1u << 9;
    w |= level(m_af_Volume[2]) << 16 | level(m_af_Volume[1]) << 20 | level(m_af_Volume[0]) << 24;
    return w;
}
