/*
 * Small helpers for replacing files safely: a caller writes a temporary file with WriteAll, closes
 * it with FinishFile and renames it with CommitFile, while ReadWholeFile loads a file in one go.
 */
#include "PCHD_Files.h"

namespace pchd
{
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, DWORD share)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    // Settings, profiles and saves are small; a file past this is not one of ours.
    constexpr int64_t c_ll_MaxFile = 64 << 20;
    // The limit is tested before the buffer grows, and it keeps the size within the 32 bits that
    // ReadFile takes.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= c_ll_MaxFile;
    if (ok)
    {
        out.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        ok = ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) && got == out.size();
    }
    CloseHandle(file);
    return ok;
}

bool WriteAll(HANDLE file, const void* data, size_t size)
{
    DWORD written = 0;
    return WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

bool FinishFile(HANDLE file)
{
    // The handle is closed even when the flush fails, so the caller must not use it again.
    const bool flushed = FlushFileBuffers(file);
    CloseHandle(file);
    return flushed;
}

bool CommitFile(const char* temporary, const char* final)
{
    // Without a copy flag the move fails across volumes, so both paths belong on one.
    return MoveFileExA(temporary, final, MOVEFILE_REPLACE_EXISTING);
}

bool CanOpenForReading(const char* path)
{
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}
} // namespace pchd
