// SIVO.INI and the optional debug module.
#include <cstdio>
#include <cstring>

#include "snddir.h"
#include "sndopt.h"
#include "sndwin.h"

namespace
{
// Builds the path of SIVO.INI, reads and writes its text options through the Win32 profile
// functions, and loads the debug module when an option asks for it. StartOptions has to run first,
// since reads and writes use the path it stores; ShutdownOptions lets the module go.
char g_szOptionsPath[256] = "";
HMODULE g_hDebugModule = nullptr;
bool g_bDebugOn = false; // sticky for the run
} // namespace

const char* SND_fn_szGetOptionsPath()
{
    return g_szOptionsPath;
}

// "None" marks a missing key, so a key whose text is "None" counts as missing too.
int32_t SND_fn_bGetOptions(const char* section, const char* key, char* out, uint32_t size)
{
    GetPrivateProfileStringA(section, key, "None", out, size, g_szOptionsPath);
    return std::strcmp(out, "None") != 0 ? 1 : 0;
}

int32_t SND_fn_vSetOptions(const char* section, const char* key, const char* text)
{
    const BOOL written = WritePrivateProfileStringA(section, key, text, g_szOptionsPath);
    if (!written)
        SND_fn_vDisplayError(8, "Cannot change options in SIVO.INI (check if file has write access).");
    return written;
}

// Text that does not start with a number is replaced by the fallback, in the file as well.
int32_t SND_fn_lGetOptionWithDefault(const char* section, const char* key, int32_t fallback)
{
    char text[64];
    if (SND_fn_bGetOptions(section, key, text, sizeof(text)))
    {
        int32_t value = 0;
        if (std::sscanf(text, "%d", &value) == 1)
            return value;
    }
    char decimal[16];
    // The longest value, -2147483648, needs 12 characters with its terminator.
    std::snprintf(decimal, sizeof(decimal), "%d", fallback);
    SND_fn_vSetOptions(section, key, decimal);
    return fallback;
}

HMODULE SND_fn_vGetHModuleDbg()
{
    return g_hDebugModule;
}

void StartOptions()
{
    std::snprintf(g_szOptionsPath, sizeof(g_szOptionsPath), "%s\\%s", SND_fn_szGetSoftDirectory(), "SIVO.INI");
    if (!SND_fn_bTestSnd_Win32())
        SND_fn_vDisplayError(4, "Windows needed");
    char sections[1024];
    GetPrivateProfileStringA(nullptr, nullptr, "", sections, sizeof(sections), g_szOptionsPath);
    char value[64];
    SND_fn_bGetOptions(SND_C_OptionsSection, SND_C_DebugSwitchKey, value, sizeof(value));
    if (std::strcmp(value, "ON") == 0)
        g_bDebugOn = true;
    // A module that is already loaded is kept, so a second start adds no reference that
    // ShutdownOptions would leave behind.
    if (!g_bDebugOn || g_hDebugModule)
        return;
    char module[256];
    std::snprintf(module, sizeof(module), "%s\\SNDdbgV.DLL", SND_fn_szGetSoftDirectory());
    g_hDebugModule = LoadLibraryA(module);
    if (!g_hDebugModule)
        SND_fn_vDisplayError(17, module);
}

void ShutdownOptions()
{
    if (g_hDebugModule)
        FreeLibrary(g_hDebugModule);
    g_hDebugModule = nullptr;
}
