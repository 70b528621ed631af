// What the video layer asks of the display driver and of the engine. Each
// side sets its own entries when it starts; an unset entry does nothing.
#pragma once

#include <cstdint>

struct IDirectSound8;

// A pre-transformed, coloured, textured vertex of the movie quad (28 bytes).
struct PCVideoVertex
{
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(PCVideoVertex) == 28);

struct PCVideoHooks
{
    // Display driver.
    uint32_t (*pfnul_ScreenWidth)() = nullptr;
    uint32_t (*pfnul_ScreenHeight)() = nullptr;
    // One level, A8R8G8B8, managed pool.
    bool (*pfnb_CreateFrameTexture)(uint32_t width, uint32_t height) = nullptr;
    void (*pfnv_ReleaseFrameTexture)() = nullptr;
    bool (*pfnb_LockFrameTexture)(void** bits, int32_t* pitch) = nullptr;
    void (*pfnv_UnlockFrameTexture)() = nullptr;
    // Clears the back buffer to black and presents it.
    void (*pfnv_ClearAndPresent)() = nullptr;
    // Fills the quad's dynamic vertex buffer (made on first use).
    bool (*pfnb_FillQuad)(const PCVideoVertex* vertices) = nullptr;
    void (*pfnv_ReleaseQuad)() = nullptr;
    // True once after the device was lost and reset.
    bool (*pfnb_DeviceWasReset)() = nullptr;
    // Resets the transform and render-state caches, draws the quad with the
    // frame texture (colour from the texture, alpha from the vertices, no
    // blending, alpha or depth test, linear filtering) and presents.
    void (*pfnv_DrawQuadAndPresent)() = nullptr;
    // The back buffer as render target again and pixel-shader slot 0.
    void (*pfnv_RestoreAfterMovie)() = nullptr;
    // Resets the driver's shader and render-state caches.
    void (*pfnv_ResetCaches)() = nullptr;
    // The movie thread draws too while on: the device is shared between
    // threads (asked by the thread that holds it).
    void (*pfnv_ShareDisplay)(bool on) = nullptr;

    // Engine.
    // The sound engine's DirectSound object; null while the sound binding is off.
    IDirectSound8* (*pfn_GetDirectSound)() = nullptr;
    void (*pfnv_PauseAllSounds)() = nullptr;
    void (*pfnv_ResumeAllSounds)(float fadeSeconds) = nullptr;
    // A sound event on the effects group without an object.
    void (*pfnv_PlayEvent)(uint32_t eventId) = nullptr;
    void (*pfnv_PauseScriptClock)() = nullptr;
    void (*pfnv_ResumeScriptClock)() = nullptr;
    void (*pfnv_ResetEffect1023)(float a, float b, float c, float d) = nullptr;
    // The bigfile's streamed reading and the dynamic loader.
    bool (*pfnb_StreamedReading)() = nullptr;
    bool (*pfnb_LoaderExists)() = nullptr;
    void (*pfnv_SetLoadingEnabled)(bool on) = nullptr;
    void (*pfnv_FlushLoader)() = nullptr;
    // The application window is active.
    bool (*pfnb_ApplicationActive)() = nullptr;
};

PCVideoHooks& PCVideo_Hooks();

// The display was reset: the quad is rebuilt (now, while a movie plays).
void VIDEO_OnDisplayReset();
