/*
 * Puts a real bigfile on disk for each world test and brackets it with the loader's start and
 * stop. The base set-up only picks the paths and starts the loader; Open then writes the image and
 * opens it, and tear-down closes the loader before the bigfile and deletes the folder. The sample
 * fixture adds the world table and the sample universe on top, and undoes its own part before the
 * base's. Fatal errors surface as exceptions a test can catch.
 */
#include "WorldTestSupport.h"

#include "AIcompiled.h"
#include "BIGfiles.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "OBJstruct.h"
#include "PCApp.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "BIGfat.h"
#include "UniverseWriter.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

// Replaces the PC layer's handler in this program only.
void PCApp_Assert(int32_t kind, const char*, int32_t, const char* expression, const char* message, const char*, int32_t)
{
    // A null text becomes an empty one, since a std::string must not be built from a null pointer.
    throw FatalError{kind, expression ? expression : "", message ? message : ""};
}

void LoaderTest::SetUp()
{
    // Made once for the whole process: tear-down leaves the cache standing for the tests that
    // follow.
    static bool cacheMade = false;
    if (!cacheMade)
    {
        BIG_CreateDiskCache();
        cacheMade = true;
    }
    // Each test gets its own file name, Varek0.BF, then Varek1.BF; the process id in the folder
    // keeps parallel runs apart.
    static int counter = 0;
    const std::string dir = "/tmp/varek-wortest-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string name = "Varek" + std::to_string(counter++) + ".BF";
    m_LinuxPath = dir + "/" + name;
    // The same file as m_LinuxPath, spelled as a drive path for BIG_Open.
    m_WindowsPath = "C:\\tmp\\varek-wortest-" + std::to_string(getpid()) + "\\" + name;
    AI_gul_CompiledScriptsEnable = 0;
    LOA_Init();
}

void LoaderTest::TearDown()
{
    StopStream();
    LOA_Close();
    BIG_Close();
    LOA_gb_BigEndian = false;
    AI_gul_CompiledScriptsEnable = 1;
    // The folder goes with the file: a test run leaves nothing behind.
    std::error_code error;
    // With an error code passed, a failed removal does not throw out of tear-down.
    std::filesystem::remove_all(std::filesystem::path(m_LinuxPath).parent_path(), error);
}

void LoaderTest::Open(const fix::BigFileWriter& writer)
{
    writer.WriteTo(m_LinuxPath);
    BIG_Open(m_WindowsPath.c_str());
}

void LoaderTest::StartStream(uint32_t worldKey)
{
    BIG_gb_SpeedModeAllowed = 1;
    BIG_SpeedMode_Start(worldKey, false);
    ASSERT_TRUE(BIG_IsStreaming());
}

void LoaderTest::StopStream()
{
    // The switch raised by StartStream tells whether there is a stream to stop, so tear-down can
    // call this after a test that never streamed.
    if (BIG_gb_SpeedModeAllowed)
        BIG_SpeedMode_Stop();
    BIG_gb_SpeedModeAllowed = 0;
}

std::vector<OBJ_tdst_GameObject*> ObjectsOf(const WOR_tdst_World* world)
{
    std::vector<OBJ_tdst_GameObject*> objects;
    const TAB_tdst_Table* t = &world->st_AllWorldObjects;
    for (TAB_tdst_PairElem* e = TAB_PairTable_First(t); e < TAB_PairTable_End(t); ++e)
        if (!TAB_IsFreeOrEmpty(e->ul_Ptr))
            objects.push_back(host::FromAddr32<OBJ_tdst_GameObject>(e->ul_Ptr));
    return objects;
}

bool Holds(const WOR_tdst_World* world, const OBJ_tdst_GameObject* object)
{
    return TAB_PairTable_Find(&world->st_AllWorldObjects, host::Addr32(object)) != nullptr;
}

void SampleUniverseTest::SetUp()
{
    LoaderTest::SetUp();
    WOR_InitWorldTable();
    WOR_gi_FirstListPending = 1;
    fix::BigFileWriter writer;
    fix::AddUniverse(writer, fix::SampleUniverse());
    writer.SetUniverseKey(fix::kNoKey);
    Open(writer);
}

void SampleUniverseTest::TearDown()
{
    WOR_CloseWorldTable();
    WOR_FreeWorldListIndex();
    LoaderTest::TearDown();
}

OBJ_tdst_GameObject* SampleUniverseTest::LoadedObject(uint32_t key)
{
    const uint32_t position = BIG_KeyToPos(key);
    // A key without a position counts as not loaded and is never looked up by address.
    const uint32_t address = position == BIG_NoPosition ? LOA_C_NotLoaded : LOA_GetLoadedAddress(position);
    return address == LOA_C_NotLoaded ? nullptr : host::FromAddr32<OBJ_tdst_GameObject>(address);
}
