// The player's video, audio and game settings, the display capabilities of
// "Hardware.INI" and the display modes and formats allowed on this machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The 20-value video record, in the order of the profile's video chunk.
struct PCVideoSettings
{
    uint32_t ul_Width;
    uint32_t ul_Height;
    uint32_t ul_Depth; // 16 or 32
    uint32_t ul_FullScreen;
    uint32_t ul_Brightness; // 0..100
    // Texture filtering, special effects (a preset), a level kept for the
    // pages, shadows: 0..2 each.
    uint32_t aul_Level[4];
    // Pinch, smart blur, colour diffusion, motion smoothing, motion blur,
    // lightmaps, halo occlusion, water, fog, immediate presentation, texture
    // quality: nonzero = on.
    uint32_t aul_Effect[11];
};
static_assert(sizeof(PCVideoSettings) == 80);

inline constexpr int32_t c_l_EffectImmediatePresent = 9;
inline constexpr int32_t c_l_EffectWater = 7;
inline constexpr int32_t c_l_LevelEffects = 1;
inline constexpr int32_t c_l_LevelShadows = 3;

// Capability bits shared with the display driver's device word.
inline constexpr uint32_t c_ul_CapPixelShader = 1u << 0;
inline constexpr uint32_t c_ul_CapVertexShader = 1u << 1;
inline constexpr uint32_t c_ul_CapPaletted = 1u << 9;
inline constexpr uint32_t c_ul_CapPixelFog = 1u << 15;
inline constexpr uint32_t c_ul_CapPureDevice = 1u << 16;
inline constexpr uint32_t c_ul_CapOcclusion = 1u << 23;
inline constexpr uint32_t c_ul_CapFullscreenGamma = 1u << 24;
inline constexpr uint32_t c_ul_CapAllowDisableVSync = 1u << 25;
inline constexpr uint32_t c_ul_CapForceVSFog = 1u << 27;
inline constexpr uint32_t c_ul_CapColorDiffusion = 1u << 28;

// Direct3D format numbers the settings know.
inline constexpr uint32_t c_ul_FmtA8R8G8B8 = 21;
inline constexpr uint32_t c_ul_FmtX8R8G8B8 = 22;
inline constexpr uint32_t c_ul_FmtR5G6B5 = 23;
inline constexpr uint32_t c_ul_FmtP8 = 41;

// Little-endian chunk bytes of a profile: written in order, read with bounds.
class PCChunkWriter
{
public:
    void U16(uint16_t v);
    void U32(uint32_t v);
    void F32(float v);
    std::vector<uint8_t> m_auc_Bytes;
};

class PCChunkReader
{
public:
    PCChunkReader(const void* data, size_t size) : m_puc_Data(static_cast<const uint8_t*>(data)), m_ul_Size(size) {}
    bool U16(uint16_t& v);
    bool U32(uint32_t& v);
    bool F32(float& v);
    bool AtEnd() const { return m_ul_Pos == m_ul_Size; }

private:
    bool Bytes(void* out, size_t n);
    const uint8_t* m_puc_Data;
    size_t m_ul_Size;
    size_t m_ul_Pos = 0;
};

// What the settings call in the subsystems above them; each is set by the
// subsystem when it starts. Unset, that subsystem is not running.
struct GameSettingsHooks
{
    // Display driver.
    bool (*pfnb_HasDevice)() = nullptr;
    void (*pfnv_SetGammaRamp)(float brightness) = nullptr;
    int32_t (*pfnl_ApplyDisplayMode)() = nullptr;
    uint32_t (*pfnul_DisplayFormat)() = nullptr;
    void (*pfnv_ReleaseShadowTextures)() = nullptr;
    void (*pfnv_CreateShadowTextures)() = nullptr;
    void (*pfnv_CreateWaterTarget)() = nullptr;
    void (*pfnv_ReleaseWaterTarget)() = nullptr;
    // Sound binding: the group volume in decibels and the engine switches.
    void (*pfnv_SetGroupVolume)(int32_t group, float decibels) = nullptr;
    bool (*pfnb_EnableEAX)(bool on) = nullptr;
    bool (*pfnb_IsEAXSupported)() = nullptr;
    void (*pfnv_SetForceSoftwareBuffers)(bool on) = nullptr;
    void (*pfnv_Set3DAlgorithm)(int32_t algorithm) = nullptr;
    // Messages to the scripts.
    void (*pfnv_SendFLInverted)(int32_t parameter) = nullptr;
    void (*pfnv_SendNavInverted)(int32_t parameter) = nullptr;
    void (*pfnv_SendFrequency)(int32_t frequency) = nullptr;
    void (*pfnv_SendTutorials)(int32_t on) = nullptr;
};

class GameSettingsMgr
{
public:
    static GameSettingsMgr& Get()
    {
        static GameSettingsMgr s;
        return s;
    }

    GameSettingsMgr();

    GameSettingsHooks& Hooks() { return m_st_Hooks; }

    // "Hardware.INI" in the given folder.
    void ReadHardwareIni(const char* folder = ".");

    // Video.
    const PCVideoSettings& GetVideoSettings() const { return m_st_Video; }
    void GetDefaultVideoSettings(PCVideoSettings& out);
    void SetVideoDefaults();
    void ValidateVideoSettings(PCVideoSettings& record);
    bool ApplyVideoSettings(PCVideoSettings& record);
    void SetBrightness(uint32_t percent);
    bool IsModeAvailable(const PCVideoSettings& record) const;
    void FindAvailableDisplayMode(PCVideoSettings& record);
    int32_t GetResolutionCount(int32_t depthIndex) const;
    std::pair<uint32_t, uint32_t> GetResolution(int32_t i, int32_t depthIndex) const;
    bool HasTextureFormat(uint32_t format) const;
    bool IsEffectSupported(int32_t n) const;
    void SaveVideo();

    // Audio: channel 0 music, 1 voices, 2 effects.
    void SetVolume(int32_t channel, float value);
    float GetVolume(int32_t channel) const;
    // The volume of a channel in decibels, as sent to the sound binding.
    static float VolumeToDecibels(float value);
    void SetHardwareSound(bool on);
    bool GetHardwareSound() const { return m_aul_Audio[0] != 0; }
    void SetEAX(bool on);
    bool GetEAX() const { return m_aul_Audio[1] != 0; }
    bool IsEAXAvailable() const;
    void Set3DQuality(uint32_t quality);
    uint32_t Get3DQuality() const { return m_aul_Audio[2]; }
    void SaveAudio();
    void RestoreAudio();
    bool AudioChanged() const;
    void SetAudioDefaults();

    // Game: axis switch 0 "FL", 1 "Nav".
    void SetAxisSwitch(int32_t i, uint32_t value);
    uint32_t GetAxisSwitch(int32_t i) const;
    void SetFrequency(uint32_t f);
    uint32_t GetFrequency() const { return m_aul_Game[2]; }
    void SetTutorials(bool on);
    bool GetTutorials() const { return m_aul_Game[3] != 0; }
    void RestoreGame();
    bool GameChanged() const;
    void SetGameDefaults();

    // Profile chunks.
    void SaveVideoData(PCChunkWriter& writer, bool zeroSwitch9) const;
    void SaveAudioData(PCChunkWriter& writer) const;
    void SaveGameSettingsData(PCChunkWriter& writer) const;
    void LoadVideoData(PCChunkReader& reader);
    void LoadAudioData(PCChunkReader& reader);
    void LoadGameSettingsData(PCChunkReader& reader);

    // The settings packed for the script built-ins.
    uint32_t GetOptionsWord(uint32_t bits) const;

    uint32_t GetCapabilityBits() const { return m_ul_Caps; }
    uint32_t GetRenderCapabilityBits() const { return m_ul_RenderCaps; }
    void SetRenderCapabilityBits(uint32_t bits) { m_ul_RenderCaps = bits; }

    // Short forms the graphics library reads.
    int32_t GetScreenWidth() const { return static_cast<int32_t>(m_st_Video.ul_Width); }
    int32_t GetScreenHeight() const { return static_cast<int32_t>(m_st_Video.ul_Height); }
    void SetScreenSize(int32_t width, int32_t height)
    {
        m_st_Video.ul_Width = static_cast<uint32_t>(width);
        m_st_Video.ul_Height = static_cast<uint32_t>(height);
    }
    uint32_t GetHardwareCaps() const { return m_ul_Caps; }
    void SetHardwareCaps(uint32_t caps) { m_ul_Caps = caps; }
    bool GetEffectSwitch(int32_t index) const { return index >= 0 && index < 11 && m_st_Video.aul_Effect[index] != 0; }
    void SetEffectSwitch(int32_t index, bool on)
    {
        if (index >= 0 && index < 11)
            m_st_Video.aul_Effect[index] = on ? 1 : 0;
    }

private:
    struct DisplayFormats
    {
        std::vector<std::pair<uint32_t, uint32_t>> m_ast_Resolutions;
        std::vector<uint32_t> m_aul_Textures;
        std::vector<uint32_t> m_aul_RenderTargets;
        std::vector<uint32_t> m_aul_DepthBuffers;
    };
    int32_t DepthIndex() const { return m_st_Video.ul_Depth == 16 ? 0 : 1; }
    bool HasDevice() const { return m_st_Hooks.pfnb_HasDevice && m_st_Hooks.pfnb_HasDevice(); }
    bool SoundRuns() const { return m_st_Hooks.pfnv_SetGroupVolume != nullptr; }
    void ReadFormats(const char* file, const char* section, DisplayFormats& formats);
    void ApplyAudio(const float volumes[3], const uint32_t values[3]);
    void ApplyGame(const uint32_t values[4]);
    void UseVideoChunk(PCVideoSettings& record);

    float m_af_Volume[3];
    uint32_t m_aul_Audio[3]; // hardware sound, EAX, 3D quality
    float m_af_SavedVolume[3];
    uint32_t m_aul_SavedAudio[3];
    PCVideoSettings m_st_SavedVideo;
    uint32_t m_aul_SavedGame[4];
    PCVideoSettings m_st_Video;
    uint32_t m_aul_Game[4]; // "FL", "Nav", frequency, tutorials
    uint32_t m_ul_Caps = 0;
    uint32_t m_ul_RenderCaps = 0;
    DisplayFormats m_ast_Formats[2]; // 16-bit, 32-bit
    GameSettingsHooks m_st_Hooks;
};
