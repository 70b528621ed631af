/*
 * Gives a menu material its texture. LoadTexture builds and stores the path, and LoadTextureFile
 * first asks the texture manager for a texture of that name before reading the archive and then
 * the disk. ShareTexture lets a material without a texture borrow the default's. However it was
 * obtained, m_pTexture is handed back through ReleaseTexture.
 */
#include "MNU_MaterialKesh.h"

#include "MNU_KeshFiles.h"
#include "PCLog.h"
#include "PCTextureMgr.h"

MNU_CMaterialKesh::~MNU_CMaterialKesh()
{
    ReleaseTexture();
}

void MNU_CMaterialKesh::ReleaseTexture()
{
    PCTextureMgr::Get().ReleaseTexture(m_pTexture);
    m_pTexture = nullptr;
}

bool MNU_CMaterialKesh::LoadTexture(const char* szFolder, const char* szFileName)
{
    // The reader's root folder has no trailing separator and names from data
    // never start with one: join them, or "Menu" + "Back.tga" would name a
    // file beside the folder.
    std::string path = szFolder ? szFolder : "";
    const std::string name = szFileName ? szFileName : "";
    if (!path.empty() && path.back() != '\\' && path.back() != '/' && !name.empty() && name[0] != '\\' &&
        name[0] != '/')
        path += '\\';
    path += name;
    // A path over 255 characters is cut, and the cut path is the one looked up, logged and
    // returned by GetPath.
    if (path.size() > MAX_PATH_STRLEN)
        path.resize(MAX_PATH_STRLEN);
    // The path is kept even when the load fails.
    m_szPath = path;
    if (LoadTextureFile(m_szPath.c_str()))
        return true;
    PCLog_Printf("[Error] MNU_CMaterialKesh::LoadTexture() - Unable to load '%s'\n", m_szPath.c_str());
    return false;
}

bool MNU_CMaterialKesh::LoadTextureFile(const char* szFileName)
{
    // Releasing first means that a failed load leaves the material without a texture.
    ReleaseTexture();
    PCTextureMgr& textures = PCTextureMgr::Get();
    if ((m_pTexture = textures.FindTexture(szFileName)) != nullptr)
        return true;
    std::vector<uint8_t> data;
    if (!LoadFileFromArchive(szFileName, data) && !LoadFileFromDisk(szFileName, data))
        return false;
    // The texture is created under the same name that FindTexture was asked for above, so
    // materials with the same path can share it.
    m_pTexture = textures.CreateTextureFromMemory(szFileName, data.data(), static_cast<UINT>(data.size()), 2);
    return m_pTexture != nullptr;
}

bool MNU_CMaterialKesh::LoadFileFromArchive(const char* szPath, std::vector<uint8_t>& data)
{
    return mnukesh::ReadFromArchive(szPath, data);
}

bool MNU_CMaterialKesh::LoadFileFromDisk(const char* szPath, std::vector<uint8_t>& data)
{
    return mnukesh::ReadFromDisk(szPath, data, "MNU_CMaterialKesh", "Texture");
}

void MNU_CMaterialKesh::ShareTexture(MNU_CMaterial* pNewDefault, MNU_CMaterial* pPreviousDefault)
{
    // The cast gives null for a null default or one of another class, and the tests below then
    // skip it.
    auto* pNew = dynamic_cast<MNU_CMaterialKesh*>(pNewDefault);
    auto* pPrevious = dynamic_cast<MNU_CMaterialKesh*>(pPreviousDefault);
    // What the old default lent is given back before the new one lends; the
    // old default itself keeps its own texture.
    if (pPrevious && pPrevious != this && pNewDefault != this && m_pTexture && m_pTexture == pPrevious->m_pTexture)
        ReleaseTexture();
    // A material with a texture of its own keeps it. Borrowing goes through FindTexture by name
    // instead of copying the pointer, because this material will later release what it holds.
    if (!m_pTexture && pNew && pNew->m_pTexture)
        m_pTexture = PCTextureMgr::Get().FindTexture(pNew->m_pTexture->s_Name.c_str());
}

void MNU_CMaterialKesh::GetTextureSize(int& iWidth, int& iHeight) const
{
    iWidth = m_pTexture ? static_cast<int>(m_pTexture->ul_Width) : 0;
    iHeight = m_pTexture ? static_cast<int>(m_pTexture->ul_Height) : 0;
}
