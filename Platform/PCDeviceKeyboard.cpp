// The keyboard: buffered DirectInput key events, the menu keys they make
// while a page is shown, and the text-entry path fed by window messages.
#include "PCDevice.h"

#include "PCInputManager.h"
#include "PCLocalSettings.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* ClassName = "PCDeviceKeyboard";

// The menu key of a scan code; false for keys the menus do not hear.
bool MenuKey(uint32_t scan, int32_t& key, int32_t& character)
{
    key = 0;
    character = 0;
    if (scan >= 2 && scan <= 10) // the digits 1-9
    {
        character = static_cast<int32_t>('1' + (scan - 2));
        return true;
    }
    switch (scan)
    {
    case 1:
        key = 27;
        return true;
    case 14:
        key = 8;
        return true;
    case 28:
        key = 13;
        return true;
    case 57:
        key = 32;
        return true;
    case 199:
        key = 36;
        return true;
    case 200:
        key = 38;
        return true;
    case 203:
        key = 37;
        return true;
    case 205:
        key = 39;
        return true;
    case 207:
        key = 35;
        return true;
    case 208:
        key = 40;
        return true;
    case 211:
        key = 127;
        return true;
    default:
        return false;
    }
}

// The menu key of a window message's virtual key in text entry.
bool TextKey(uint32_t vk, int32_t& key, int32_t& character)
{
    key = 0;
    character = 0;
    if (vk >= 'A' && vk <= 'Z')
    {
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        character = static_cast<int32_t>(shift ? vk : vk - 'A' + 'a');
        return true;
    }
    if (vk >= '0' && vk <= '9')
    {
        character = static_cast<int32_t>(vk);
        return true;
    }
    if (vk == VK_BACK || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_SPACE || (vk >= VK_PRIOR && vk <= VK_DOWN))
    {
        key = static_cast<int32_t>(vk);
        return true;
    }
    if (vk == VK_DELETE)
    {
        key = 127;
        return true;
    }
    return false;
}

// The key's name from DirectInput, as single-byte text.
void KeyName(const WCHAR* wide, char* out, size_t capacity)
{
    size_t i = 0;
    for (; wide[i] != 0 && i + 1 < capacity; ++i)
        out[i] = wide[i] < 0x80 ? static_cast<char>(wide[i]) : '?';
    out[i] = '\0';
}
} // namespace

bool PCDeviceKeyboard::Init(HWND window)
{
    if (!Create(ClassName, GUID_SysKeyboard, &c_dfDIKeyboard, window) || !SetBufferSize(ClassName, 256))
        return false;
    Acquire();
    // DirectInput's key names are the defaults of the control names; the
    // local settings file may name them in the edition's language.
    PCLocalSettings& texts = PCLocalSettings::Get();
    for (uint32_t scan = 0; scan < 256; ++scan)
    {
        DIDEVICEOBJECTINSTANCEW info{};
        info.dwSize = sizeof info;
        if (FAILED(m_p_Device->GetObjectInfo(&info, scan, DIPH_BYOFFSET)))
            continue;
        char name[512];
        KeyName(info.tszName, name, sizeof name);
        char key[32];
        std::snprintf(key, sizeof key, "IOD_0_%u", scan);
        for (const char* section : {"Keys", "KeysLong"})
            if (std::strcmp(texts.GetText(section, key), " ") == 0)
                texts.SetText(section, key, name);
    }
    ResetState(false);
    return true;
}

void PCDeviceKeyboard::Update(bool capture, uint8_t& control, bool& changed)
{
    changed = false;
    if (m_uc_TextMode != 0 || Poll() == PollResult::Unavailable)
        return;
    DIDEVICEOBJECTDATA events[256];
    const DWORD count = ReadEvents(events);
    InputManagerPC& input = InputManagerPC::Get();
    const PCInputHooks& hooks = input.Hooks();
    const bool shown = input.IsPageShown();
    uint8_t walk[InputManagerPC::SlotCount];
    bool hasWalk[InputManagerPC::SlotCount];
    for (uint32_t slot = 0; slot < InputManagerPC::SlotCount; ++slot)
        hasWalk[slot] = input.GetWalkKey(slot, walk[slot]);
    for (DWORD i = 0; i < count; ++i)
    {
        const uint8_t scan = static_cast<uint8_t>(events[i].dwOfs);
        const bool down = (events[i].dwData & 0x80) != 0;
        bool isWalk = false;
        for (uint32_t slot = 0; slot < InputManagerPC::SlotCount; ++slot)
            isWalk = isWalk || (hasWalk[slot] && walk[slot] == scan);
        int32_t key = 0, character = 0;
        m_auc_Keys[scan] = down ? 0x80 : 0;
        if (down)
            m_auc_Pressed[scan] = 1;
        if (changed)
            continue; // the capture has its key: the rest only keep the state right
        if (down)
        {
            m_auc_MenuPressed[scan] = 0;
            if (!capture && shown && hooks.pfnv_KeyDown && MenuKey(scan, key, character))
            {
                hooks.pfnv_KeyDown(key, character);
                m_auc_MenuPressed[scan] = 1;
            }
            if (isWalk)
                input.SetWalkKeyState(1);
        }
        else if (capture)
        {
            // A key is captured when it is released.
            control = scan;
            changed = true;
        }
        else
        {
            // A key pressed in the game and let go over a page is no menu
            // key: Escape held past the pause page's second would otherwise
            // reach the in-game menu as "Continue".
            const bool pressedOnPage = m_auc_MenuPressed[scan] != 0;
            m_auc_MenuPressed[scan] = 0;
            if (shown && pressedOnPage && hooks.pfnv_KeyUp && MenuKey(scan, key, character))
                hooks.pfnv_KeyUp(key, character);
            if (isWalk)
                input.SetWalkKeyState(2);
        }
    }
}

void PCDeviceKeyboard::ResetState(bool)
{
    std::memset(m_auc_Keys, 0, sizeof m_auc_Keys);
}

bool PCDeviceKeyboard::TakePress(uint32_t control)
{
    if (control >= 256 || m_auc_Pressed[control] == 0)
        return false;
    m_auc_Pressed[control] = 0;
    return true;
}

float PCDeviceKeyboard::GetControlValue(uint32_t control) const
{
    return control < 256 && (m_auc_Keys[control] & 0x80) != 0 ? 1.0f : 0.0f;
}

void PCDeviceKeyboard::SetTextMode(bool on)
{
    m_uc_TextMode = on ? 1 : 0;
    if (m_p_Device == nullptr)
        return;
    if (on)
        m_p_Device->Unacquire();
    else
        m_p_Device->Acquire();
}

void PCDeviceKeyboard::OnKeyUp(uint32_t virtualKey)
{
    InputManagerPC& input = InputManagerPC::Get();
    const PCInputHooks& hooks = input.Hooks();
    int32_t key = 0, character = 0;
    if (m_uc_TextMode == 0 || !input.IsPageShown() || !TextKey(virtualKey, key, character))
        return;
    if (hooks.pfnv_KeyDown)
        hooks.pfnv_KeyDown(key, character);
    if (hooks.pfnv_KeyUp)
        hooks.pfnv_KeyUp(key, character);
}
