// The data bigfile a fuzz target writes each input into: a folder of the
// process's own under /tmp, by its Linux path and by the Windows path that
// BIG_Open takes. The first call also makes the bigfile layer's disk cache.
#pragma once

#include "BIGfiles.h"

#include <filesystem>
#include <string>

#include <unistd.h>

struct FuzzBigPath
{
    std::string Linux;
    std::string Windows;
};

inline const FuzzBigPath& FuzzBigFile(const char* folder)
{
    static const FuzzBigPath path = [folder]
    {
        BIG_CreateDiskCache();
        const std::string name = std::string(folder) + "-" + std::to_string(getpid());
        std::filesystem::create_directories("/tmp/" + name);
        return FuzzBigPath{"/tmp/" + name + "/Varek.BF", "C:\\tmp\\" + name + "\\Varek.BF"};
    }();
    return path;
}
