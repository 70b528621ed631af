// The engine's material: its texture is one of the display driver's named
// textures, read from the data archive or else the disk.
#pragma once

#include "MNU_Material.h"

#include <cstdint>
#include <string>
#include <vector>

struct PCNamedTexture;

class MNU_CMaterialKesh : public MNU_CMaterial
{
public:
    static constexpr size_t MAX_PATH_STRLEN = 255;

    MNU_CMaterialKesh() = default;
    ~MNU_CMaterialKesh() override;
    MNU_CMaterialKesh(const MNU_CMaterialKesh&) = delete;
    MNU_CMaterialKesh& operator=(const MNU_CMaterialKesh&) = delete;

    bool LoadTexture(const char* szFolder, const char* szFileName) override;
    void ShareTexture(MNU_CMaterial* pNewDefault, MNU_CMaterial* pPreviousDefault) override;
    void GetTextureSize(int& iWidth, int& iHeight) const override;

    bool LoadTextureFile(const char* szFileName);
    static bool LoadFileFromArchive(const char* szPath, std::vector<uint8_t>& data);
    static bool LoadFileFromDisk(const char* szPath, std::vector<uint8_t>& data);

    PCNamedTexture* GetTexture() const { return m_pTexture; }
    const char* GetPath() const { return m_szPath.c_str(); }

private:
    void ReleaseTexture();

    std::string m_szPath;
    PCNamedTexture* m_pTexture = nullptr;
};
