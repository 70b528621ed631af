// The glow mask: the elements drawn with alpha writes during the frame are
// recorded and drawn again at its end into the picture's alpha alone, which
// ColorDiffusion then takes as the mask of what glows.
#pragma once

#include <cstdint>

#include "d3d9.h"

struct PCElementVertex;
struct PCStaticIndexList;

class PCGlowMaskRecorder
{
public:
    static constexpr uint32_t c_ul_InitialCapacity = 125;

    static void Bind(IDirect3DDevice9* device);
    // A static list, or triangles copied (three vertices each, new[]; the
    // recorder frees them). Ignored while the recorded elements are redrawn.
    static void Record(const PCStaticIndexList* list, PCElementVertex* vertices, uint32_t triangles);
    static void EndFrame();
    static uint32_t GetCount();
    static uint32_t GetCapacity();
};
