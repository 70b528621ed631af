#include "AiTestSupport.h"

#include "AIcompiled.h"
#include "AIdynfunc.h"
#include "AIlinktable.h"
#include "BIGfiles.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "PCApp.h"

#include <filesystem>
#include <unistd.h>

// Replaces the PC layer's handler in this program only.
void PCApp_Assert(int32_t, const char*, int32_t, const char* expression, const char* message, const char*, int32_t)
{
    throw FatalError{expression ? expression : "", message ? message : ""};
}

void ScriptLoadTest::SetUp()
{
    static bool cacheMade = false;
    if (!cacheMade)
    {
        BIG_CreateDiskCache();
        cacheMade = true;
    }
    static int counter = 0;
    const std::string dir = "/tmp/varek-aitest-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string name = "Varek" + std::to_string(counter++) + ".BF";
    m_LinuxPath = dir + "/" + name;
    m_WindowsPath = "C:\\tmp\\varek-aitest-" + std::to_string(getpid()) + "\\" + name;
    AI_gul_CompiledScriptsEnable = 0;
    AI_InitLinkTable();
    LOA_Init();
}

void ScriptLoadTest::TearDown()
{
    LOA_Close();
    BIG_Close();
    LOA_gb_BigEndian = false;
    AI_gul_CompiledScriptsEnable = 1;
    AI_FreeDynAIFunctionTable();
    AI_ResetDynAINodeStacks();
    std::filesystem::remove(m_LinuxPath);
}

void ScriptLoadTest::Open(const fix::BigFileWriter& writer)
{
    writer.WriteTo(m_LinuxPath);
    BIG_Open(m_WindowsPath.c_str());
}

uint32_t ScriptLoadTest::Load(uint32_t key, uint32_t (*callback)(uint32_t))
{
    uint32_t slot = 0;
    LOA_MakeFileRef(key, &slot, callback, LOA_C_MustExist);
    LOA_Resolve();
    return slot;
}
