/*
 * Lists, writes, loads and deletes the save files of the current profile, and keeps a last result
 * and six status cells for other code to read. PCHD_EnumSaves builds a list from the profile's
 * folder, and the other calls name a save by its number in that list, so listing comes first; only
 * a save with number -1 can do without it. Saving and loading both free the list whether they
 * succeed or fail, after which old numbers mean nothing until it is built again. The header
 * carries the size and CRC of the data, which loading checks before it touches the caller's
 * buffer.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PCClock.h"
#include "PCHD.h"
#include "PCHD_Files.h"
#include "PCLog.h"

namespace
{
constexpr char c_sz_Magic[4] = {'S', 'A', 'V', '4'};
constexpr char c_sz_Prefix[] = "Save";
constexpr char c_sz_Suffix[] = ".SAV";
// The system's error for a medium that takes no writes.
constexpr DWORD c_ul_ErrorFileReadOnly = 6009;
// Where a save is written before it replaces its final name.
constexpr char c_sz_Temporary[] = "Save.TMP";

// Written and read as raw memory, so changing the order or size of a field makes existing files
// unreadable. ul_Crc and ul_Size describe only the data that follows the header.
struct SaveHeader
{
    char ac_Magic[4];
    uint32_t ul_SavePoint;
    uint32_t ul_GameSeconds;
    SYSTEMTIME st_Time;
    uint32_t ul_Crc;
    uint32_t ul_Size;
};
static_assert(sizeof(SaveHeader) == PCHD_C_SaveHeaderSize);

struct SaveElement
{
    SaveHeader st_Header;
    std::string s_Path;
};

// Null until listed; an emptied element stays in place and is skipped.
std::unique_ptr<std::vector<std::unique_ptr<SaveElement>>> s_p_List;
int32_t s_l_LastResult = PCHD_C_ResultOk;
// A cell holds 1 after a success, 2 after a failure and 0 once cleared.
int32_t s_al_Status[6] = {0, 1, 1, 0, 1, 1};
int32_t s_l_SavePointIndex = 0;

// Counts down n on filled elements only, so numbers stay dense after a deletion: with A, an
// emptied slot and C, n = 1 passes A, skips the gap and returns C. The pointer dies when the list
// is freed or that save is deleted.
SaveElement* Element(int32_t n)
{
    if (!s_p_List || n < 0)
        return nullptr;
    for (auto& element : *s_p_List)
        if (element && n-- == 0)
            return element.get();
    return nullptr;
}

std::string CurrentFolder()
{
    const PCHD_ProfileEntry* profile = PCHD_GetCurrentProfile();
    return profile ? profile->ac_Folder : "";
}

bool ReadHeader(const char* path, SaveHeader& header)
{
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD got = 0;
    // ReadFile also succeeds at the end of a file, with fewer bytes, so the count must be compared
    // to turn away a file shorter than a header.
    const bool ok = ReadFile(file, &header, sizeof header, &got, nullptr) && got == sizeof header;
    CloseHandle(file);
    return ok;
}

// Shared exit of failed saves and loads. It frees the list, so nothing obtained from Element may
// be used after it.
bool Fail(int32_t result)
{
    PCHD_FreeSaveList();
    s_l_LastResult = result;
    return false;
}
} // namespace

PCHD_tdst_SaveListHooks PCHD_gst_SaveListHooks;

// Does nothing while a list exists, even an empty one; PCHD_FreeSaveList must run first to pick up
// changes on disk. With no current profile the list is created empty.
void PCHD_EnumSaves()
{
    if (s_p_List)
        return;
    s_p_List = std::make_unique<std::vector<std::unique_ptr<SaveElement>>>();
    const std::string folder = CurrentFolder();
    if (folder.empty())
        return;
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA((folder + "\\" + c_sz_Prefix + "*" + c_sz_Suffix).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do
    {
        // In a do-while loop, continue jumps to the condition, so FindNextFileA still moves on to
        // the next entry.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        auto element = std::make_unique<SaveElement>();
        element->s_Path = folder + "\\" + found.cFileName;
        // Files of another format or data size are left out here, so they take no number in the
        // list.
        if (ReadHeader(element->s_Path.c_str(), element->st_Header) &&
            std::memcmp(element->st_Header.ac_Magic, c_sz_Magic, 4) == 0 &&
            element->st_Header.ul_Size == PCHD_C_SaveDataSize)
            s_p_List->push_back(std::move(element));
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

void PCHD_FreeSaveList()
{
    s_p_List.reset();
}

int32_t PCHD_GetSaveCount()
{
    int32_t count = 0;
    if (s_p_List)
        for (auto& element : *s_p_List)
            count += element ? 1 : 0;
    return count;
}

bool PCHD_GetSaveInfo(int32_t n, uint32_t* savePoint, uint32_t* gameSeconds, SYSTEMTIME* time)
{
    const SaveElement* element = Element(n);
    if (!element)
        return false;
    if (savePoint)
        *savePoint = element->st_Header.ul_SavePoint;
    if (gameSeconds)
        *gameSeconds = element->st_Header.ul_GameSeconds;
    if (time)
        *time = element->st_Header.st_Time;
    return true;
}

// Empties the slot instead of erasing it, so the saves behind it move down by one number: after
// deleting 0, the former 1 answers to 0.
bool PCHD_DeleteSave(int32_t n)
{
    SaveElement* element = Element(n);
    if (!element)
        return false;
    DeleteFileA(element->s_Path.c_str());
    for (auto& slot : *s_p_List)
        if (slot.get() == element)
            slot.reset();
    return true;
}

bool PCHD_SaveGame(int32_t n, uint32_t savePoint, const void* data, uint32_t size)
{
    s_l_LastResult = PCHD_C_ResultOk;
    if (PCHD_gst_SaveListHooks.pfnv_SaveBegins)
        PCHD_gst_SaveListHooks.pfnv_SaveBegins();
    const PCHD_ProfileEntry* profile = PCHD_GetCurrentProfile();
    if (!profile || !PCHD_ResolveProfile(profile->awc_Name) || (size && !data))
        return Fail(PCHD_C_ResultWriteFailed);

    const std::string folder = profile->ac_Folder;
    std::string path;
    if (n == -1)
    {
        // Takes the lowest number whose file cannot be opened: with Save0.SAV and Save2.SAV
        // present, the new save becomes Save1.SAV.
        for (uint32_t k = 0;; ++k)
        {
            char name[64];
            std::snprintf(name, sizeof name, "%s%u%s", c_sz_Prefix, k, c_sz_Suffix);
            path = folder + "\\" + name;
            if (!pchd::CanOpenForReading(path.c_str()))
                break;
        }
    }
    else if (const SaveElement* element = Element(n))
        path = element->s_Path;
    else
        return Fail(PCHD_C_ResultWriteFailed);

    // The save is written beside its final name and moved over it when
    // whole: a failed write never leaves a partial file or spoils the old.
    const std::string temporary = folder + "\\" + c_sz_Temporary;
    HANDLE file =
        CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        // Fetched before the log call, which could overwrite the thread's last error.
        const DWORD error = GetLastError();
        PCLog_Printf("[Error] PCHD_SaveGame() - Unable to create the file ('%s')\n", path.c_str());
        return Fail(error == c_ul_ErrorFileReadOnly ? PCHD_C_ResultReadOnly : PCHD_C_ResultWriteFailed);
    }

    SaveHeader header{};
    std::memcpy(header.ac_Magic, c_sz_Magic, 4);
    header.ul_SavePoint = savePoint;
    header.ul_GameSeconds = static_cast<uint32_t>(PCClock_GetGameSeconds());
    GetLocalTime(&header.st_Time);
    header.ul_Crc = PCHD_Crc32(data, size);
    header.ul_Size = size;
    const char* failure = nullptr;
    if (!pchd::WriteAll(file, &header, sizeof header))
        failure = "[Error] PCHD_SaveGame() - Unable to write the file header ('%s')\n";
    else if (!pchd::WriteAll(file, data, size))
        failure = "[Error] PCHD_SaveGame() - Unable to write the file data ('%s')\n";
    // Runs after a failed write too, and before the temporary file is moved or deleted. An earlier
    // failure keeps its own message.
    const bool flushed = pchd::FinishFile(file);
    if (!failure && !flushed)
        failure = "[Error] PCHD_SaveGame() - Unable to write the file data ('%s')\n";
    if (!failure && !pchd::CommitFile(temporary.c_str(), path.c_str()))
        failure = "[Error] PCHD_SaveGame() - Unable to replace the file ('%s')\n";
    if (failure)
    {
        PCLog_Printf(failure, path.c_str());
        DeleteFileA(temporary.c_str());
        return Fail(PCHD_C_ResultWriteFailed);
    }
    // The list no longer matches the folder, so it is dropped and the next PCHD_EnumSaves reads
    // the new header.
    PCHD_FreeSaveList();
    return true;
}

bool PCHD_LoadGame(int32_t n, void* buffer, uint32_t size)
{
    s_l_LastResult = PCHD_C_ResultOk;
    if (PCHD_gst_SaveListHooks.pfnv_LoadBegins)
        PCHD_gst_SaveListHooks.pfnv_LoadBegins();
    const SaveElement* element = Element(n);
    if (!element)
        return Fail(PCHD_C_ResultReadFailed);
    // Copied because Fail and the final free destroy the element that owns the string.
    const std::string path = element->s_Path;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        PCLog_Printf("[Error] PCHD_LoadGame() - Unable to open '%s'\n", path.c_str());
        return Fail(PCHD_C_ResultReadFailed);
    }
    SaveHeader header{};
    DWORD got = 0;
    const char* failure = nullptr;
    int32_t result = PCHD_C_ResultReadFailed;
    auto invalid = [&](const char* text)
    {
        failure = text;
        result = PCHD_C_ResultInvalid;
    };
    // The data is checked in a buffer of its own before it replaces the
    // caller's live save buffer.
    std::vector<uint8_t> data;
    // The header is read again, as the file may have changed since it was listed. Short or failed
    // reads give ReadFailed, while a wrong magic, size or CRC gives Invalid.
    if (!ReadFile(file, &header, sizeof header, &got, nullptr) || got != sizeof header)
        failure = "[Error] PCHD_LoadGame() - Error while reading the file header ('%s')\n";
    else if (std::memcmp(header.ac_Magic, c_sz_Magic, 4) != 0)
        invalid("[Error] PCHD_LoadGame() - Invalid save game file ('%s')\n");
    else if (header.ul_Size != size)
        invalid("[Error] PCHD_LoadGame() - Invalid game data size ('%s')\n");
    else
    {
        data.resize(size);
        if (!ReadFile(file, data.data(), size, &got, nullptr) || got != size)
            failure = "[Error] PCHD_LoadGame() - Error while reading the saved buffer ('%s')\n";
        else if (PCHD_Crc32(data.data(), size) != header.ul_Crc)
            invalid("[Error] PCHD_LoadGame() - Invalid game data ('%s')\n");
    }
    CloseHandle(file);
    if (failure)
    {
        PCLog_Printf(failure, path.c_str());
        return Fail(result);
    }
    // With size 0 the vector's data pointer may be null, which memcpy must not be given.
    if (size)
        std::memcpy(buffer, data.data(), size);
    PCHD_FreeSaveList();
    return true;
}

int32_t PCHD_GetLastResult()
{
    return s_l_LastResult;
}

void PCHD_ClearResults()
{
    // Only cells 0 and 3 are cleared; the other four keep their values.
    s_al_Status[0] = s_al_Status[3] = 0;
}

void PCHD_SetResult(int32_t slot, bool success)
{
    if (slot >= 0 && slot < 6)
        s_al_Status[slot] = success ? 1 : 2;
}

int32_t PCHD_GetResult(int32_t slot)
{
    return slot >= 0 && slot < 6 ? s_al_Status[slot] : 0;
}

void PCHD_SetSavePointIndex(int32_t index)
{
    s_l_SavePointIndex = index;
}

int32_t PCHD_GetSavePointIndex()
{
    return s_l_SavePointIndex;
}
