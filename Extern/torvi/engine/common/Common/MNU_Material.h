// A material names a texture and the part of it that images show; loading
// and sharing the texture are the engine binding's.
#pragma once

#include "MNU_Visitor.h"

#include <cstdint>
#include <string>

class MNU_CMaterial : public MNU_CVisitable
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitMaterial(this); }
    virtual bool LoadTexture(const char* szFolder, const char* szFileName) = 0;
    virtual void ShareTexture(MNU_CMaterial* pNewDefault, MNU_CMaterial* pPreviousDefault) = 0;
    virtual void GetTextureSize(int& iWidth, int& iHeight) const = 0;

    void SetName(const char* szName);
    const char* GetName() const { return m_Name.c_str(); }

    // Offsets and extents in texture space of the sub-rectangle; all 0
    // without a texture size.
    void GetTexCoords(float& fU, float& fV, float& fUExtent, float& fVExtent) const;

    // While set, every image draws with it instead of its own material
    // (instances set it around one child of their template).
    static MNU_CMaterial* MaterialOverride;
    static MNU_CMaterial* InUse(MNU_CMaterial* pOwn) { return MaterialOverride ? MaterialOverride : pOwn; }

    uint8_t m_ucBlendMode = 2;
    int16_t m_wU0 = 0;
    int16_t m_wU1 = 0;
    int16_t m_wV0 = 0;
    int16_t m_wV1 = 0;

private:
    std::string m_Name;
};
