// Random bytes as the sound engine's data files, read through the sound
// bigfile: byte 0 chooses the project file, a bank file (loaded and unloaded
// through a bank set) or the maps file (maps and submaps loaded and dropped).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "EngineDoubles.h"
#include "PackFileWriter.h"
#include "SoundDataWriter.h"
#include "sndbank.h"
#include "snddir.h"
#include "sndmap.h"
#include "sndopt.h"
#include "sndproj.h"
#include "sndthrd.h"
#include "sndwin.h"
#include "sndxdtool.h"

namespace
{
// Packs the input as one file of a sound bigfile in a temporary folder and lets the engine load it
// by its normal project calls. Prepare runs once per process and makes that folder the working
// directory; Mount then rebuilds the pack for each input. When the input is not the project file
// itself, GoodProject supplies a valid one, so that the bank or maps reader is reached.
std::string g_Folder;

void RemoveFolder()
{
    // Runs from atexit, where an exception would terminate the process, hence the overload that
    // reports through an error code.
    std::error_code error;
    std::filesystem::remove_all(g_Folder, error);
}

void Prepare()
{
    // The process id keeps fuzzers running side by side out of each other's folder.
    g_Folder = "/tmp/varek-fuzz-snd-" + std::to_string(getpid());
    std::filesystem::create_directories(g_Folder + "/sound");
    std::atexit(RemoveFolder);
    if (chdir(g_Folder.c_str()) != 0)
        std::abort();
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    InitSettings();
    SND_fn_vInitSndToc();
    InitToolManager(nullptr);
}

// The set "S" and bank "b1" must match the names the entry point mounts and waits for. The table
// of contents is keyed with the engine's own key function, so both sides agree.
std::vector<uint8_t> GoodProject(const char* mode)
{
    fix::SoundProjectDesc desc;
    desc.mode = mode;
    desc.bankSets = {{"S", {"b1"}}};
    desc.toc = {{"b1.sb0", false}, {"MAPS.SM0", false}};
    return fix::BuildSoundProject(desc, SND_fn_lGenerateSndTocKey);
}

void Mount(const std::string& name, const uint8_t* data, size_t size, const char* mode)
{
    // The pack of the previous input is closed before the same path is written again.
    SND_fn_vCloseBigFilesSnd();
    fix::PackFileWriter pack;
    // Skipped when the input is the project, which would otherwise be in the pack twice.
    if (name != "gamesnd.sp0")
        pack.Add("gamesnd.sp0", GoodProject(mode));
    pack.Add(name, std::vector<uint8_t>(data, data + size));
    fix::PackFileWriter::Save(pack.Build(), g_Folder + "/sound/sound");
}

void Maps(const uint8_t* data, size_t size)
{
    // The names of the first descriptors, when the input has them.
    std::vector<std::string> names = {"Fix", "Level1"};
    uint32_t offset = 0, count = 0;
    // Shorter inputs leave count at 0, and only the two fixed names are tried.
    if (size >= 12)
    {
        std::memcpy(&offset, data + 4, 4);
        std::memcpy(&count, data + 8, 4);
    }
    for (uint32_t i = 0; i < count && i < 4; ++i)
    {
        // Offset 12 and i = 1 give 12 + 52 + 16 = 80, so 116 bytes are needed. The sum is 64-bit
        // because offset 0xFFFFFFF0 plus 16 would wrap to 0 in 32 bits and pass the check below.
        const uint64_t at = uint64_t(offset) + uint64_t(i) * 52 + 16;
        if (at + 36 > size)
            break;
        // A name may fill its 36 bytes without a terminator, so strnlen bounds it.
        names.emplace_back(reinterpret_cast<const char*>(data + at), strnlen(reinterpret_cast<const char*>(data + at), 36));
    }
    for (const std::string& name : names)
    {
        SND_fn_bLoadMap(name.c_str(), nullptr, 0, nullptr, 0);
        for (int32_t sub : {0, 1, 2, -2})
            SND_fn_bChangeSubMap(sub);
        SND_fn_hGetSoundEventHandleFromEditorId(0x100);
    }
    SND_fn_bUnloadCurrentMap();
    SND_fn_bUnloadMapFix(0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool prepared = (Prepare(), true);
    (void)prepared;
    if (size < 1)
        return 0;
    EngineDoubles::Get().Reset();
    const uint8_t which = data[0] % 3;
    ++data;
    --size;
    switch (which)
    {
    case 0:
        Mount("gamesnd.sp0", data, size, "BANK");
        SND_fn_bLoadProject("gamesnd");
        break;
    case 1:
        Mount("b1.sb0", data, size, "BANK");
        if (SND_fn_bLoadProject("gamesnd"))
        {
            SND_fn_bWaitBankSetLoaded("S");
            SND_fn_hGetSoundEventHandleFromEditorId(0x100);
            SND_fn_bWaitBankSetUnloaded("S");
        }
        break;
    default:
        Mount("maps.sm0", data, size, "MAP ");
        // Maps gets the same bytes that were mounted, so the names it reads belong to the loaded
        // file.
        if (SND_fn_bLoadProject("gamesnd"))
            Maps(data, size);
        break;
    }
    // Reached after a failed load too, so the next input does not inherit this project.
    SND_fn_bUnloadProject();
    return 0;
}
