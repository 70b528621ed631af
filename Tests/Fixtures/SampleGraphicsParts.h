// What the sample's graphics files share: the objects' common form, a box
// geometry and single-layer materials.
#pragma once

#include "GeometryWriter.h"
#include "MaterialWriter.h"
#include "UniverseWriter.h"

namespace fix
{
inline constexpr uint32_t kSampleGeometryVersion = 7;
inline constexpr uint32_t kSampleMaterialVersion = 6;
inline constexpr uint32_t kSampleDrawMask = 0x0D2255FF;
// A square tile 0.5 across facing +y (the camera), its bottom edge at z 0.
inline constexpr uint32_t kTileGeometryKey = 0x0E000502;

// A visual object at (x, y, z) with a box of (-1, -1, 0)-(1, 1, 2).
UniverseObject GeometryObject(uint32_t key, float x, uint32_t geometry, uint32_t material, float y = 0.0f,
                              float z = 0.0f);
// A box `half` across each way from the axis, from `bottom` to `top`: its
// sides as element 0 (sub-material 0), its top and bottom as element 1.
Geometry BoxShape(float half, float bottom, float top);
// The graphic object of a box from its eight corners (corner i at the high
// x with bit 0 of i, y with bit 1, z with bit 2) and their normals: its
// twelve faces as element 0, and the uvs they share.
Bytes BoxGraphic(Geometry g);
// A material of one layer: the colour source in the layer's bits 13-15.
Bytes TexturedMaterial(uint32_t texture, uint32_t colour, uint32_t colourSource, uint32_t layerFlags = 0,
                       uint16_t genParams = 0, uint32_t summary = 0, uint32_t materialFlags = 0);
// A texture resource of an uncompressed TGA image (pixels as a TGA keeps them).
Bytes TgaTexture(uint16_t width, uint16_t height, uint8_t bits, const Bytes& pixels);
} // namespace fix
