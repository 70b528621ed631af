// What one menu file holds: its top-level areas, materials, fonts and font
// substitutes, a default material and its page size.
#pragma once

#include "MNU_Visitor.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class MNU_CPackage : public MNU_CVisitable
{
public:
    static constexpr int MAX_NAME = 32;

    explicit MNU_CPackage(const char* szName);
    ~MNU_CPackage() override;
    MNU_CPackage(const MNU_CPackage&) = delete;
    MNU_CPackage& operator=(const MNU_CPackage&) = delete;

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitPackage(this); }

    void SetName(const char* szName);
    const char* GetName() const { return m_szName; }

    FNT_CFont* FindFont(const char* szName) const;
    FNT_CFont* FindSubstitute(const char* szName) const;
    // Takes ownership of the substitute; a name already present keeps its first.
    void AddSubstitute(const char* szName, FNT_CFont* pSubstitute);
    void SetDefaultMaterial(MNU_CMaterial* pMaterial);
    MNU_CMaterial* GetDefaultMaterial() const { return m_pDefaultMaterial; }

    // Takes ownership.
    void AddArea(MNU_CArea* pArea) { m_Areas.push_back(pArea); }
    void AddMaterial(MNU_CMaterial* pMaterial) { m_Materials.push_back(pMaterial); }
    // A reference taken from the font server, released with the package.
    void AddFont(FNT_CFont* pFont) { m_Fonts.push_back(pFont); }

    const std::vector<MNU_CArea*>& GetAreas() const { return m_Areas; }
    const std::vector<MNU_CMaterial*>& GetMaterials() const { return m_Materials; }
    const std::vector<FNT_CFont*>& GetFonts() const { return m_Fonts; }

    int16_t m_wPageWidth = 640;
    int16_t m_wPageHeight = 480;

private:
    char m_szName[MAX_NAME] = {};
    std::vector<MNU_CArea*> m_Areas;
    std::vector<MNU_CMaterial*> m_Materials;
    std::vector<FNT_CFont*> m_Fonts;
    std::map<std::string, FNT_CFont*> m_Substitutes;
    MNU_CMaterial* m_pDefaultMaterial = nullptr;
};
