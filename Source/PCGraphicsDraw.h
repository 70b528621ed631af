// The driver's drawing routines that the library, the menus and the other
// driver objects call by name.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct DISP_tdst_DisplayData;
struct DISP_tdst_UV;
struct GEO_tdst_Element;
struct GEO_tdst_Object;
struct PCNamedTexture;
class PCVertexBuffer;

// The immediate-draw vertex: position, normal, colour, one texture set.
struct PCElementVertex
{
    MATH_tdst_Vector pos;
    MATH_tdst_Vector normal;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(PCElementVertex) == 36);

// The second stream of a lightmapped geometry: colours and second UVs.
struct PCLightmapData
{
    PCVertexBuffer* pst_Stream;
};

// Draws an element from the immediate buffer; with `copy` it draws nothing
// and returns its triangles' vertices (three a triangle, new[]), or null.
PCElementVertex* DrawElementImmediate(GEO_tdst_Element* element, const MATH_tdst_Vector* points,
                                      const DISP_tdst_UV* uvs, int32_t copy, int32_t pointCount);
// The menus' quad: corners rotated by `angle` radians about the centre.
void Xbox_v_DrawRotatedQuad(float x0, float y0, float x1, float y1, float ua, float va, float ub, float vb,
                            uint32_t colour0, uint32_t colour1, uint32_t colour2, uint32_t colour3, float angle,
                            uint32_t blend, PCNamedTexture* texture);
int32_t DrawPointSprites(void* sprites, void* positions);
void DrawLightmapPass(const PCLightmapData* lightmap, GEO_tdst_Object* geometry);
// Screen effects, then the letterbox bars.
void EndFrameEffects(DISP_tdst_DisplayData* display);
