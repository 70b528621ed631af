#include "snddir.h"

#include <cstdio>

namespace
{
char g_szSoftDirectory[256] = "";
}

void SND_fn_vSetSoftDirectory(const char* path)
{
    std::snprintf(g_szSoftDirectory, sizeof(g_szSoftDirectory), "%s", path ? path : "");
}

const char* SND_fn_szGetSoftDirectory()
{
    return g_szSoftDirectory;
}
