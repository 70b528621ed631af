// Shared pieces of the bigfile reader's tests: fatal errors caught as
// exceptions, and bigfile images written to a temporary file and opened.
#pragma once

#include "BigFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// What reached PCApp_Assert. The test program's own PCApp_Assert throws it in
// place of ending the process.
struct FatalError
{
    int32_t Kind;
    std::string Source;
    int32_t Line;
    std::string Expression;
    std::string Message;
    std::string Detail;
    int32_t ShowBox;
};

// Runs f and returns the fatal error it raised; fails the test when none came.
template <class F> FatalError CatchFatal(F&& f);

// The bigfile's temporary place, in the Windows form the reader is given.
struct TempBigFile
{
    TempBigFile();
    ~TempBigFile();
    void Write(const std::vector<uint8_t>& bytes) const;
    std::string WindowsPath; // C:\tmp\...\Varek.BF
    std::string LinuxPath;
};

// Writes the image and opens it with BIG_Open (the disk cache is created once).
void OpenBig(const TempBigFile& file, const std::vector<uint8_t>& bytes);
// Closes the bigfile and puts the reader's switches back to their load values.
void ResetBig();

std::string Text(const void* p, uint32_t n);
// The file at the position (the next stream file while streaming) as text.
std::string ReadText(uint32_t position, bool followLinks = true);

#include <gtest/gtest.h>

template <class F> FatalError CatchFatal(F&& f)
{
    try
    {
        f();
    }
    catch (const FatalError& e)
    {
        return e;
    }
    ADD_FAILURE() << "no fatal error";
    return {};
}
