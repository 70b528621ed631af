// Random bytes as "kvt4pclocal.dat": parsed, then every text the PC layer
// reads pulled, control names of both kinds and the button texts.
#include <cstring>

#include "PCInput.h"
#include "PCLocalSettings.h"

// Every slot bound to a keyboard key, so that the button texts look up
// names; the move keys on their defaults.
bool PCInput_GetBinding(int32_t action, int32_t slot, uint8_t& device, uint8_t& control)
{
    static constexpr uint8_t moves[] = {30, 32, 17, 31};
    device = 0;
    control = action >= 37 && action <= 40 ? moves[action - 37] : static_cast<uint8_t>(action * 3 + slot);
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PCLocalSettings settings;
    settings.LoadText(reinterpret_cast<const char*>(data), size);
    (void)settings.GetLanguage();
    (void)settings.GetRegion();
    (void)settings.GetText("P_MainMenu", "Version");
    (void)settings.GetWideText("Messages", "SafeMode");
    for (uint32_t device : {0u, 1u, 2u, 9u, 255u})
        for (uint32_t control = 0; control < 256; control += 1)
        {
            const char* name = settings.GetControlName(device, control, control & 1);
            if (!name || std::strlen(name) >= 264)
                __builtin_trap();
            (void)settings.GetWideControlName(device, control, false);
        }
    for (char letter : {'A', 'B', 'C', 'D', 'l', 'r', 'L', 'R', 'M', 'z'})
        if (std::strlen(INO_GetButtonText(letter)) >= 256)
            __builtin_trap();
    return 0;
}
