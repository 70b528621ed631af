/*
 * Reads whole files into memory and works out the scale from page to screen. Both readers fill the
 * caller's vector and return whether they succeeded, so a caller can try the archive and then the
 * disk. An archive miss is silent, while a disk failure is logged with the caller's class and file
 * kind.
 */
#include "MNU_KeshFiles.h"

#include "MNU_MenuSystem.h"
#include "PCDataArchive.h"
#include "PCLog.h"
#include "PCRender.h"
#include "Win32.h"

#include <cctype>

namespace mnukesh
{
std::string ArchiveName(const std::string& path)
{
    std::string name = path;
    // "Menu\Back.TGA" becomes "menu/back.tga". The unsigned char cast is needed because tolower is
    // undefined for negative values.
    for (char& c : name)
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool ReadFromArchive(const std::string& path, std::vector<uint8_t>& data)
{
    PCDataArchive* archive = PCDataArchive::GetInstance();
    if (!archive)
        return false;
    PCArchiveFile* file = archive->OpenFile(ArchiveName(path).c_str());
    if (!file)
        return false;
    // The bytes are copied out before the file is released. An empty entry still counts as read,
    // unlike an empty file on disk.
    data.assign(file->GetData(), file->GetData() + file->GetSize());
    PCArchiveFile::Release(file);
    return true;
}

bool ReadFromDisk(const char* path, std::vector<uint8_t>& data, const char* owner, const char* kind)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        PCLog_Printf("[Error] %s::LoadFileFromDisk() - %s file '%s' was not found\n", owner, kind, path);
        return false;
    }
    LARGE_INTEGER size{};
    // Menu textures and fonts are small; anything past this is not one.
    constexpr int64_t c_ll_MaxFile = 64 << 20;
    // The limit of 67108864 bytes also keeps the cast to DWORD below from losing bits.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= c_ll_MaxFile;
    const bool empty = ok && size.QuadPart == 0;
    if (ok && !empty)
    {
        data.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // A short read counts as a failure.
        ok = ReadFile(file, data.data(), static_cast<DWORD>(data.size()), &got, nullptr) && got == data.size();
    }
    CloseHandle(file);
    if (empty)
        PCLog_Printf("[Error] %s::LoadFileFromDisk() - %s file '%s' is empty\n", owner, kind, path);
    else if (!ok) // too large or unreadable: as good as absent
        PCLog_Printf("[Error] %s::LoadFileFromDisk() - %s file '%s' was not found\n", owner, kind, path);
    // A failed read may already have resized the vector, so it is emptied here.
    if (!ok || empty)
        data.clear();
    return ok && !empty;
}

void ScreenScale(float& sx, float& sy)
{
    const UINT width = PCRender::Get().GetScreenWidth(), height = PCRender::Get().GetScreenHeight();
    // Converting before dividing keeps the fraction: 800 over 640 gives 1.25, not 1.
    sx = static_cast<float>(width) / static_cast<float>(MNU_g_wPageWidth);
    sy = static_cast<float>(height) / static_cast<float>(MNU_g_wPageHeight);
}
} // namespace mnukesh
