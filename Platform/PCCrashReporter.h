// The crash reporter: a fault nothing handles (on any thread) writes a text
// report of the processor state, memory, modules and stack, then ends the
// process with the fault's exception code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Linux carries only the low byte of an exit status: a crashed process exits
// with the exception code's low byte (5 for an access violation).
constexpr int PCCrash_ExitStatus(uint32_t _ul_Code)
{
    return static_cast<int>(_ul_Code & 0xFFu);
}

class PCCrashReporter
{
public:
    static constexpr size_t kNameSize = 128;

    // Deletes an old report, installs the process's exception filter and takes
    // the stack walk from "IMAGEHLP.DLL" when present.
    PCCrashReporter(const char* _sz_Title, const char* _sz_FileName);

    PCCrashReporter(const PCCrashReporter&) = delete;
    PCCrashReporter& operator=(const PCCrashReporter&) = delete;

    // The description line of a fault (without line end): _b_Write and
    // _ul_Address count only for an access violation.
    static std::string DescribeException(uint32_t _ul_Code, bool _b_Write, uint64_t _ul_Address);
    // A number with "," between groups of three digits.
    static std::string FormatNumber(uint64_t _ul_Value);
};
