// Halos measured against the depth buffer: each frame a glow's own shape is
// drawn into two occlusion queries (depth test passing always, then the
// normal test) and the halo is drawn over everything with the visible
// fraction. Three query pairs are in flight, so no result is waited for.
#pragma once

#include <cstdint>

#include "d3d9.h"

struct MDF_tdst_Modifier;

class PCHaloOcclusionMgr
{
public:
    static void SetDevice(IDirect3DDevice9* device);
    static void Register(MDF_tdst_Modifier* glow);
    static void Draw();
    static void ReleaseAll();
    // The visible fraction of a glow registered this frame (0 when it is not).
    static float GetFraction(const MDF_tdst_Modifier* glow);
    static int32_t GetPending(const MDF_tdst_Modifier* glow);
    // The driver's names for its part in the device's life.
    static void Bind(IDirect3DDevice9* device) { SetDevice(device); }
    static void Release() { ReleaseAll(); }
};
