// The game settings of the PC layer. Only the screen size exists so far; the
// settings file and its other options come with the PC layer's settings.
#pragma once

#include <cstdint>

class GameSettingsMgr
{
public:
    static GameSettingsMgr& Get()
    {
        static GameSettingsMgr s;
        return s;
    }

    int32_t GetScreenWidth() const { return m_l_ScreenWidth; }
    int32_t GetScreenHeight() const { return m_l_ScreenHeight; }
    void SetScreenSize(int32_t width, int32_t height)
    {
        m_l_ScreenWidth = width;
        m_l_ScreenHeight = height;
    }
    // Hardware capability word: bits 3-8 the bone matrices the vertex shader holds.
    uint32_t GetHardwareCaps() const { return m_ul_HardwareCaps; }
    void SetHardwareCaps(uint32_t caps) { m_ul_HardwareCaps = caps; }

    // Video effect switches, one bit each.
    bool GetEffectSwitch(int32_t index) const { return index >= 0 && index < 32 && (m_ul_EffectSwitches >> index) & 1; }
    void SetEffectSwitch(int32_t index, bool on)
    {
        if (index >= 0 && index < 32)
            m_ul_EffectSwitches = on ? m_ul_EffectSwitches | (1u << index) : m_ul_EffectSwitches & ~(1u << index);
    }

private:
    int32_t m_l_ScreenWidth = 640;
    int32_t m_l_ScreenHeight = 480;
    uint32_t m_ul_HardwareCaps = 0;
    uint32_t m_ul_EffectSwitches = 0;
};
