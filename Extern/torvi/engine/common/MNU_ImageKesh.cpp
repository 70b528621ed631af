/*
 * Draws a menu image as a single textured quad. The material supplies the texture and its
 * coordinates, and a local state filled through the display stack supplies tiling, colours,
 * rotation and rectangle. Once SetDrawRect has been called, its rectangle replaces the state's in
 * every later Draw.
 */
#include "MNU_ImageKesh.h"

#include "MNU_DisplayStack.h"
#include "MNU_KeshFiles.h"
#include "MNU_MaterialKesh.h"
#include "PCGraphicsDraw.h"

#include <cmath>

namespace
{
constexpr float c_f_DegreesToRadians = 0.017453292f;
}

void MNU_CImageKesh::SetDrawRect(float x, float y, float fWidth, float fHeight)
{
    m_bDrawRect = true;
    m_fX = x;
    m_fY = y;
    m_fWidth = fWidth;
    m_fHeight = fHeight;
}

uint32_t MNU_CImageKesh::DriverBlendMode(uint8_t ucBlend)
{
    // Bytes 0, 3, 4 and 5 give 0, and anything above 5 gives the same 4 as byte 1.
    switch (ucBlend)
    {
    case 1:
        return 4;
    case 2:
        return 1;
    default:
        return ucBlend > 5 ? 4 : 0;
    }
}

void MNU_CImageKesh::Draw()
{
    auto* pMaterial = dynamic_cast<MNU_CMaterialKesh*>(MNU_CMaterial::InUse(m_pMaterial));
    if (!pMaterial || !pMaterial->GetTexture())
        return;
    MNU_CImageState state;
    MNU_CDisplayStack::Apply(state, *m_pState);

    float u, v, uExtent, vExtent;
    pMaterial->GetTexCoords(u, v, uExtent, vExtent);
    const float u0 = u + state.m_fOffsetU, v0 = v + state.m_fOffsetV;
    // Tiling stretches the extent from the offset start: u0 0.25, extent 0.5 and tiling 2 give u1
    // 1.25.
    const float u1 = u0 + uExtent * state.m_fTilingU, v1 = v0 + vExtent * state.m_fTilingV;

    float sx, sy;
    mnukesh::ScreenScale(sx, sy);
    float left, top, right, bottom;
    if (m_bDrawRect)
    {
        left = m_fX;
        top = m_fY;
        right = m_fX + m_fWidth;
        bottom = m_fY + m_fHeight;
    }
    else
    {
        left = state.m_wX0;
        top = state.m_wY0;
        right = state.m_wX1;
        bottom = state.m_wY1;
    }
    // Whole pixels, at the texel centres' half-pixel offset.
    const float x0 = std::floor(sx * left) - 0.5f, y0 = std::floor(sy * top) - 0.5f;
    // The far edges round up where the near ones round down, so the quad covers partly touched
    // pixels: at sx 1.5, left 3 and right 13 become 3.5 and 19.5.
    const float x1 = std::ceil(sx * right) - 0.5f, y1 = std::ceil(sy * bottom) - 0.5f;
    const uint32_t* c = state.m_aulColors;
    Xbox_v_DrawRotatedQuad(x0, y0, x1, y1, u0, v0, u1, v1, c[0], c[1], c[2], c[3],
                           state.GetRotation() * c_f_DegreesToRadians, DriverBlendMode(pMaterial->m_ucBlendMode),
                           pMaterial->GetTexture());
}
