/*
 * Lets the bigfile tests run the real reader against images on disk and observe its fatal errors.
 * An image is written to a temporary file and opened through its Windows path; a fatal error then
 * travels as an exception from PCApp_Assert to CatchFatal. The reader's state is global, so
 * ResetBig has to run between opens.
 */
#include "BigTestSupport.h"

#include "AIcompiled.h"
#include "BIGfiles.h"
#include "LOAread.h"
#include "PCApp.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

// Replaces the PC layer's handler in this program only: the fatal path becomes
// catchable, the production handler is untouched.
void PCApp_Assert(int32_t kind, const char* sourcePath, int32_t line, const char* expression, const char* message,
                  const char* detail, int32_t showBox)
{
    // Null texts become empty strings, because a std::string must not be built from a null
    // pointer.
    throw FatalError{kind,
                     sourcePath ? sourcePath : "",
                     line,
                     expression ? expression : "",
                     message ? message : "",
                     detail ? detail : "",
                     showBox};
}

TempBigFile::TempBigFile()
{
    // The counter keeps names apart within a process, and the process id does so between
    // processes.
    static int counter = 0;
    const std::string dir = "/tmp/varek-bigtest-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    const std::string name = "Varek" + std::to_string(counter++) + ".BF";
    LinuxPath = dir + "/" + name;
    WindowsPath = "C:\\tmp\\varek-bigtest-" + std::to_string(getpid()) + "\\" + name;
}

TempBigFile::~TempBigFile()
{
    std::remove(LinuxPath.c_str());
    // The folder goes with its last file.
    rmdir(LinuxPath.substr(0, LinuxPath.rfind('/')).c_str());
}

void TempBigFile::Write(const std::vector<uint8_t>& bytes) const
{
    // The stream closes on return, so the bytes are written out before BIG_Open reads them.
    std::ofstream out(LinuxPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void OpenBig(const TempBigFile& file, const std::vector<uint8_t>& bytes)
{
    static bool cacheMade = false;
    if (!cacheMade)
    {
        BIG_CreateDiskCache();
        cacheMade = true;
    }
    file.Write(bytes);
    BIG_Open(file.WindowsPath.c_str());
}

void ResetBig()
{
    if (BIG_gi_SpeedMode == BIG_SpeedMode_Streaming)
    {
        // Streaming counts only while it is allowed, so the switch goes on before the stop and off
        // afterwards.
        BIG_gb_SpeedModeAllowed = 1;
        BIG_SpeedMode_Stop();
    }
    BIG_gb_SpeedModeAllowed = 0;
    BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
    LOA_gb_BigEndian = false;
    LOA_gb_SortKeyTables = true;
    LOA_SetVariantIndex(1);
    LOA_SetFetchKey(0xFFFFFFFF);
    LOA_SetFetchAnyKey(false);
    AI_gul_CompiledScriptsEnable = 1;
    BIG_Close();
}

std::string Text(const void* p, uint32_t n)
{
    return {static_cast<const char*>(p), n};
}

std::string ReadText(uint32_t position, bool followLinks)
{
    uint32_t length = 0;
    const void* data = BIG_ReadFile(position, &length, followLinks);
    return Text(data, length);
}
