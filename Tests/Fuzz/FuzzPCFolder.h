// A memory-backed working folder of the fuzz process for the PC layer's
// file readers, entered once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

inline void FuzzEnterFolder()
{
    static const bool entered = []
    {
        const std::string folder = "/dev/shm/varek-fuzz-pc-" + std::to_string(::getpid());
        ::mkdir(folder.c_str(), 0700);
        return ::chdir(folder.c_str()) == 0;
    }();
    if (!entered)
        __builtin_trap();
}

inline void FuzzWriteFile(const char* path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        __builtin_trap();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}
