// Random bytes as a data bigfile: opened, its files read directly and its
// streams read in speed mode. Every input ends in success or a fatal error.
#include "FuzzFatal.h"

#include "BIGfiles.h"
#include "Exception.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string g_LinuxPath;
std::string g_WindowsPath;

std::string g_Folder;

void RemoveFolder()
{
    std::error_code error;
    std::filesystem::remove_all(g_Folder, error);
}

void Prepare()
{
    const std::string dir = "/tmp/varek-fuzz-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    // A run ends through exit(), after its last input or at its time limit.
    g_Folder = dir;
    std::atexit(RemoveFolder);
    g_LinuxPath = dir + "/Varek.BF";
    g_WindowsPath = "C:" + dir + "/Varek.BF";
    for (char& c : g_WindowsPath)
        if (c == '/')
            c = '\\';
    BIG_CreateDiskCache();
}

void Exercise()
{
    BIG_Open(g_WindowsPath.c_str());
    // Direct reads of the first files, links followed.
    const uint32_t count = BIG_gst.st_FatKeys.ul_Count < 32 ? BIG_gst.st_FatKeys.ul_Count : 32;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t length = 0;
        BIG_ReadFile(BIG_gst.st_FatKeys.p_Pairs[i].ul_Value, &length, true);
    }
    // Every stream key of the FAT read in speed mode, a few files each.
    BIG_gb_SpeedModeAllowed = 1;
    LOA_SetFetchAnyKey(true);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t key = BIG_gst.st_FatKeys.p_Pairs[i].ul_Key;
        if ((key >> 24) != 0xFF && (key >> 24) != 0xFE && (key >> 24) != 0xFD)
            continue;
        BIG_SpeedMode_Start(key, false);
        for (int f = 0; f < 4 && BIG_IsStreaming(); ++f)
        {
            uint32_t length = 0;
            LOA_FetchFile(&length);
        }
        BIG_SpeedMode_Stop();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool prepared = (Prepare(), true);
    (void)prepared;
    FILE* f = std::fopen(g_LinuxPath.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    try
    {
        Exercise();
    }
    catch (const FuzzFatal&)
    {
    }
    catch (const nok::MemoryException&)
    {
    }
    try
    {
        BIG_SpeedMode_Stop();
        BIG_gb_SpeedModeAllowed = 0;
        LOA_SetFetchAnyKey(false);
        BIG_Close();
    }
    catch (const FuzzFatal&)
    {
    }
    return 0;
}
