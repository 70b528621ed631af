// Wave-out capabilities: SDL2 converts any of the standard formats to what
// the device takes, so an available audio driver supports all twelve.
#include <cstring>

#include <SDL.h>

#include "WinMM.h"

namespace
{
bool AudioAvailable()
{
    // Opening the subsystem tells whether any driver (the environment's
    // SDL_AUDIODRIVER, or the first that works) can run here.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}
} // namespace

UINT waveOutGetNumDevs()
{
    return AudioAvailable() ? 1u : 0u;
}

MMRESULT waveOutGetDevCapsA(UINT_PTR uDeviceID, LPWAVEOUTCAPSA pwoc, UINT cbwoc)
{
    if (!pwoc)
        return MMSYSERR_INVALPARAM;
    // The mapper is -1, whether it came as 32 or 64 bits.
    if (uDeviceID != 0 && uint32_t(uDeviceID) != WAVE_MAPPER)
        return MMSYSERR_BADDEVICEID;
    if (!AudioAvailable())
        return MMSYSERR_NODRIVER;
    WAVEOUTCAPSA caps{};
    caps.vDriverVersion = 0x0100;
    std::strncpy(caps.szPname, "SDL2 audio", MAXPNAMELEN - 1);
    caps.dwFormats = 0xFFFu;
    caps.wChannels = 2;
    caps.dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
    std::memcpy(pwoc, &caps, cbwoc < sizeof(caps) ? cbwoc : sizeof(caps));
    return MMSYSERR_NOERROR;
}
