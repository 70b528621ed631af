// The crash reporter: a fault nothing handles (on any thread) writes a text
// report of the processor state, memory, modules and stack, then ends the
// process with the fault's exception code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Exception codes the report names; Linux signals are mapped onto them.
constexpr uint32_t PCCrash_DatatypeMisalignment = 0x80000002u;
constexpr uint32_t PCCrash_Breakpoint = 0x80000003u;
constexpr uint32_t PCCrash_AccessViolation = 0xC0000005u;
constexpr uint32_t PCCrash_InPageError = 0xC0000006u;
constexpr uint32_t PCCrash_IllegalInstruction = 0xC000001Du;
constexpr uint32_t PCCrash_ArrayBoundsExceeded = 0xC000008Cu;
constexpr uint32_t PCCrash_FltDivideByZero = 0xC000008Eu;
constexpr uint32_t PCCrash_FltInexactResult = 0xC000008Fu;
constexpr uint32_t PCCrash_FltInvalidOperation = 0xC0000090u;
constexpr uint32_t PCCrash_FltOverflow = 0xC0000091u;
constexpr uint32_t PCCrash_FltUnderflow = 0xC0000093u;
constexpr uint32_t PCCrash_IntDivideByZero = 0xC0000094u;
constexpr uint32_t PCCrash_IntOverflow = 0xC0000095u;
constexpr uint32_t PCCrash_StackOverflow = 0xC00000FDu;
// What abort() raises.
constexpr uint32_t PCCrash_FatalAppExit = 0x40000015u;

// Linux carries only the low byte of an exit status: that is the byte a
// crashed process exits with (5 for an access violation).
constexpr int PCCrash_ExitStatus(uint32_t _ul_Code)
{
    return static_cast<int>(_ul_Code & 0xFFu);
}

class PCCrashReporter
{
public:
    static constexpr size_t kNameSize = 128;

    // Deletes an old report and installs the handlers; the first reporter of
    // the process is the one that reports.
    PCCrashReporter(const char* _sz_Title, const char* _sz_FileName);
    ~PCCrashReporter();

    PCCrashReporter(const PCCrashReporter&) = delete;
    PCCrashReporter& operator=(const PCCrashReporter&) = delete;

    // The description line of a fault (without line end). _b_Write and
    // _ul_Address are read only for an access violation.
    static std::string DescribeException(uint32_t _ul_Code, bool _b_Write, uint64_t _ul_Address);
    // A number with "," between groups of three digits.
    static std::string FormatNumber(uint64_t _ul_Value);

    const char* GetTitle() const { return m_sz_Title; }
    const char* GetFileName() const { return m_sz_FileName; }

private:
    char m_sz_Title[kNameSize];
    char m_sz_FileName[kNameSize];
    bool m_b_Installed = false;
};
