/*
 * Converts a material's pixel rectangle into texture-space offsets and extents, using the texture
 * size its subclass reports.
 */
#include "MNU_Material.h"

MNU_CMaterial* MNU_CMaterial::MaterialOverride = nullptr;

#include "MNU_Check.h"

void MNU_CMaterial::SetName(const char* szName)
{
    MNU_ASSERT(szName && szName[0] != '\0');
    m_Name = szName;
}

void MNU_CMaterial::GetTexCoords(float& fU, float& fV, float& fUExtent, float& fVExtent) const
{
    int iWidth = 0;
    int iHeight = 0;
    GetTextureSize(iWidth, iHeight);
    // A size of zero or less gives 0 instead of a division. U from 64 to 192 on width 256 gives
    // offset 0.25, extent 0.5.
    const float fW = iWidth > 0 ? static_cast<float>(iWidth) : 0.0f;
    const float fH = iHeight > 0 ? static_cast<float>(iHeight) : 0.0f;
    fU = fW > 0.0f ? m_wU0 / fW : 0.0f;
    fV = fH > 0.0f ? m_wV0 / fH : 0.0f;
    fUExtent = fW > 0.0f ? (m_wU1 - m_wU0) / fW : 0.0f;
    fVExtent = fH > 0.0f ? (m_wV1 - m_wV0) / fH : 0.0f;
}
