// Processes that fault on purpose: each writes its report and ends with the
// low byte of the exception code.
#include "PCCrashReporter.h"

#include "Win32.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The process id keeps parallel runs apart. Take the path before a death test forks, since the
// child has an id of its own and would name another file.
std::string ReportPath()
{
    return ::testing::TempDir() + "Crash." + std::to_string(::getpid()) + ".log";
}

// Binary mode leaves the "\r\n" that Lines splits on untouched. A file that cannot be opened gives
// an empty string.
std::string ReadFile(const std::string& _o_Path)
{
    std::ifstream o_In(_o_Path, std::ios::binary);
    std::stringstream o_Text;
    o_Text << o_In.rdbuf();
    return o_Text.str();
}

// The faults are real machine faults, not sanitizer reports. The address
// goes through a volatile so the compiler cannot see it.
volatile uintptr_t g_ul_FaultAddress = 0;

__attribute__((no_sanitize("address", "undefined"), noinline)) void WriteAt(uintptr_t _ul_Address)
{
    g_ul_FaultAddress = _ul_Address;
    *reinterpret_cast<volatile int*>(g_ul_FaultAddress) = 1;
}

__attribute__((no_sanitize("address", "undefined"), noinline)) int ReadAt(uintptr_t _ul_Address)
{
    g_ul_FaultAddress = _ul_Address;
    return *reinterpret_cast<volatile int*>(g_ul_FaultAddress);
}

// The volatile divisor keeps the compiler from folding 1 / 0 away. The fault comes from the
// processor, so this needs one that traps integer division by zero, as x86 does.
__attribute__((no_sanitize("undefined"), noinline)) int Divide(int _i_Num, int _i_Den)
{
    volatile int i_Den = _i_Den;
    return _i_Num / i_Den;
}

// Stops only when the stack runs out; the flag keeps the compiler from
// seeing an endless recursion.
volatile bool g_b_KeepRecursing = true;

// Each call holds at least 512 bytes of stack, and the addition after the inner call keeps the
// compiler from turning the recursion into a loop that would never use the stack up.
__attribute__((no_sanitize("address", "undefined"), noinline)) int Recurse(int _i_Depth)
{
    volatile char ac_Fill[512];
    ac_Fill[0] = static_cast<char>(_i_Depth);
    if (!g_b_KeepRecursing)
        return ac_Fill[0];
    return Recurse(_i_Depth + 1) + ac_Fill[0];
}

// One fault and what must come of it: ul_Code decides the exit status, sz_Description is the exact
// line under the description heading. pfn_Crash is a plain function pointer, so the lambdas cannot
// capture.
struct CrashCase
{
    const char* sz_Name;
    void (*pfn_Crash)();
    uint32_t ul_Code;
    const char* sz_Description;
};

// The breakpoint has no text of its own and is described by its code in hex. The last case faults
// on a thread other than the one that made the reporter.
const CrashCase kCases[] = {
    {"write null", [] { WriteAt(0); }, EXCEPTION_ACCESS_VIOLATION,
     "Access Violation: Attempt to write data at 0x00000000"},
    {"read low", [] { std::printf("%d", ReadAt(0x10)); }, EXCEPTION_ACCESS_VIOLATION,
     "Access Violation: Attempt to read data at 0x00000010"},
    {"divide", [] { std::printf("%d", Divide(1, 0)); }, EXCEPTION_INT_DIVIDE_BY_ZERO, "Integer Division by zero"},
    {"trap", [] { __builtin_trap(); }, EXCEPTION_ILLEGAL_INSTRUCTION, "Illegal instruction"},
    {"breakpoint", [] { std::raise(SIGTRAP); }, EXCEPTION_BREAKPOINT, "Exception error 0x80000003"},
    {"stack", [] { std::printf("%d", Recurse(0)); }, EXCEPTION_STACK_OVERFLOW, "Stack overflow"},
    {"other thread", [] { std::thread([] { WriteAt(8); }).join(); }, EXCEPTION_ACCESS_VIOLATION,
     "Access Violation: Attempt to write data at 0x00000008"},
};

// Lines of the report in order, without their "\r\n".
std::vector<std::string> Lines(const std::string& _o_Text)
{
    // Text after the last "\r\n" is dropped, while an empty line stays as an empty string:
    // "a\r\n\r\nb" gives "a" and "".
    std::vector<std::string> ao_Lines;
    size_t ul_Start = 0;
    for (size_t ul_End; (ul_End = _o_Text.find("\r\n", ul_Start)) != std::string::npos; ul_Start = ul_End + 2)
        ao_Lines.push_back(_o_Text.substr(ul_Start, ul_End - ul_Start));
    return ao_Lines;
}

// Matches whole lines only. The order checks in the fault test rely on a missing line giving npos,
// the largest size_t.
size_t IndexOf(const std::vector<std::string>& _ao_Lines, const std::string& _o_Line)
{
    for (size_t i = 0; i < _ao_Lines.size(); ++i)
        if (_ao_Lines[i] == _o_Line)
            return i;
    return std::string::npos;
}
} // namespace

TEST(PCCrashReporter, EachFaultWritesItsReportAndExitCode)
{
    for (const CrashCase& st_Case : kCases)
    {
        SCOPED_TRACE(st_Case.sz_Name);
        const std::string o_Path = ReportPath();
        // Every case uses the same path, so an old report must go first or it could pass for this
        // one's.
        std::remove(o_Path.c_str());
        // The statement runs in a child process, so the static reporter is built anew for each
        // case and never in the test process. The child must exit by itself, not die of the
        // signal: code 0x80000003 has to end with status 3. The empty pattern accepts any output.
        EXPECT_EXIT(
            {
                static PCCrashReporter s_o_Reporter("Quillmoor", o_Path.c_str());
                st_Case.pfn_Crash();
            },
            ::testing::ExitedWithCode(PCCrash_ExitStatus(st_Case.ul_Code)), "");

        const std::vector<std::string> ao_Lines = Lines(ReadFile(o_Path));
        // Fails when no report was written, and makes the fixed indexes below valid.
        ASSERT_GT(ao_Lines.size(), 12u);
        EXPECT_EQ(ao_Lines[0], std::string(48, '*'));
        EXPECT_EQ(ao_Lines[2], "**  Crash Report for: Quillmoor ");
        // Searching back from position 0 can match only at the start, so this tests a prefix; the
        // date and size that follow vary.
        EXPECT_EQ(ao_Lines[3].rfind("**  Date:             ", 0), 0u);
        EXPECT_EQ(ao_Lines[4].rfind("**  Executable Size:  ", 0), 0u);

        // The sections come in order, each after an empty line.
        size_t ul_Description = IndexOf(ao_Lines, "-- DESCRIPTION --");
        size_t ul_Exception = IndexOf(ao_Lines, "-- EXCEPTION --");
        size_t ul_Memory = IndexOf(ao_Lines, "-- MEMORY STATUS --");
        size_t ul_Modules = IndexOf(ao_Lines, "-- MODULES LIST --");
        size_t ul_Stack = IndexOf(ao_Lines, "-- STACK WALK --");
        ASSERT_NE(ul_Description, std::string::npos);
        ASSERT_LT(ul_Description, ul_Exception);
        ASSERT_LT(ul_Exception, ul_Memory);
        ASSERT_LT(ul_Memory, ul_Modules);
        ASSERT_LT(ul_Modules, ul_Stack);
        // Needed on its own: npos is larger than any index, so a missing last section would pass
        // the comparison above, while a missing earlier one fails the comparison after it.
        ASSERT_NE(ul_Stack, std::string::npos);
        EXPECT_EQ(ao_Lines[ul_Description - 1], "");
        EXPECT_EQ(ao_Lines[ul_Description + 1], st_Case.sz_Description);
        EXPECT_EQ(ao_Lines[ul_Description + 2].rfind("Error occured in thread: 0x", 0), 0u);
        EXPECT_EQ(ao_Lines[ul_Exception + 1].rfind("Exception at:         0x", 0), 0u);
        EXPECT_EQ(ao_Lines[ul_Memory + 1].rfind("Load          = ", 0), 0u);
        EXPECT_NE(ao_Lines[ul_Memory + 1].find("Total Physical    = "), std::string::npos);
        // The test program itself is among the modules, and the walk has frames.
        EXPECT_EQ(ao_Lines[ul_Modules + 1].rfind("Module: ", 0), 0u);
        EXPECT_NE(ao_Lines[ul_Modules + 1].find("test_Platform"), std::string::npos);
        // No later heading proves that a line follows this one, as it does for the sections
        // before.
        ASSERT_GT(ao_Lines.size(), ul_Stack + 1);
        EXPECT_EQ(ao_Lines[ul_Stack + 1].rfind("Address: 0x", 0), 0u);
        std::remove(o_Path.c_str());
    }
}

TEST(PCCrashReporter, ReportThatCannotBeCreatedStillEndsWithTheCode)
{
    EXPECT_EXIT(
        {
            static PCCrashReporter s_o_Reporter("Quillmoor", "/nonexistent-folder/Crash.log");
            WriteAt(0);
        },
        ::testing::ExitedWithCode(PCCrash_ExitStatus(EXCEPTION_ACCESS_VIOLATION)), "");
}

TEST(PCCrashReporter, ConstructionDeletesAnOldReport)
{
    const std::string o_Path = ReportPath();
    std::ofstream(o_Path) << "old report";
    // The child answers through its exit code: 1 if the old file still opens, 0 if not. _Exit
    // leaves at once, without exit handlers or static destructors.
    EXPECT_EXIT(
        {
            static PCCrashReporter s_o_Reporter("Quillmoor", o_Path.c_str());
            std::_Exit(std::ifstream(o_Path).good() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    std::remove(o_Path.c_str());
}

TEST(PCCrashReporter, DescriptionsAndNumberGroups)
{
    const struct
    {
        uint32_t ul_Code;
        const char* sz_Text;
    } kDescriptions[] = {
        {EXCEPTION_DATATYPE_MISALIGNMENT, "Data type misalignment"},
        {EXCEPTION_IN_PAGE_ERROR, "Page fault: read error"},
        {EXCEPTION_ILLEGAL_INSTRUCTION, "Illegal instruction"},
        {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "Array bounds exceeded"},
        {EXCEPTION_FLT_DIVIDE_BY_ZERO, "Float Division by zero"},
        {EXCEPTION_FLT_OVERFLOW, "Float overflow"},
        {EXCEPTION_INT_DIVIDE_BY_ZERO, "Integer Division by zero"},
        {EXCEPTION_INT_OVERFLOW, "Integer overflow"},
        {EXCEPTION_STACK_OVERFLOW, "Stack overflow"},
        {EXCEPTION_BREAKPOINT, "Exception error 0x80000003"},
        {0x1234, "Exception error 0x00001234"},
    };
    // A code without its own text is padded to eight hex digits: 0x1234 becomes 0x00001234.
    for (const auto& st_Case : kDescriptions)
        EXPECT_EQ(PCCrashReporter::DescribeException(st_Case.ul_Code, false, 0), st_Case.sz_Text);
    EXPECT_EQ(PCCrashReporter::DescribeException(EXCEPTION_ACCESS_VIOLATION, false, 0xDEADBEEF),
              "Access Violation: Attempt to read data at 0xDEADBEEF");
    // A wide address keeps all its digits.
    EXPECT_EQ(PCCrashReporter::DescribeException(EXCEPTION_ACCESS_VIOLATION, true, 0x7F0012345678ull),
              "Access Violation: Attempt to write data at 0x7F0012345678");

    // Groups count from the right: 100000 is two full groups and must not start with a comma, and
    // the largest 64-bit value has six full groups after its leading 18.
    const struct
    {
        uint64_t ul_Value;
        const char* sz_Text;
    } kNumbers[] = {{0, "0"},
                    {999, "999"},
                    {1000, "1,000"},
                    {1234567, "1,234,567"},
                    {100000, "100,000"},
                    {18446744073709551615ull, "18,446,744,073,709,551,615"}};
    for (const auto& st_Case : kNumbers)
        EXPECT_EQ(PCCrashReporter::FormatNumber(st_Case.ul_Value), st_Case.sz_Text);
}
