// The filter runs on the faulting thread, inside the fault: it formats into
// fixed buffers and never returns to the faulting code.
#include "PCCrashReporter.h"

#include "Win32.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
// Filled by the constructor and used by the filter, which Windows calls with nothing but the
// exception pointers, hence a global. Being static it starts zeroed, so the three stack walk
// pointers stay null when the library does not load.
struct CrashReporterState
{
    char sz_Title[PCCrashReporter::kNameSize];
    char sz_FileName[PCCrashReporter::kNameSize];
    LPTOP_LEVEL_EXCEPTION_FILTER pfn_PreviousFilter;
    CRITICAL_SECTION st_Lock;
    HANDLE h_File;
    HMODULE h_ImageHlp;
    PSTACKWALK64_ROUTINE pfn_StackWalk64;
    PFUNCTION_TABLE_ACCESS_ROUTINE64 pfn_SymFunctionTableAccess64;
    PGET_MODULE_BASE_ROUTINE64 pfn_SymGetModuleBase64;
};

CrashReporterState g_st_Crash;
// Shared by every CrashLine call, so only the thread that holds the filter's lock may format into
// it.
char g_ac_Line[1024];

// Goes straight to WriteFile with no C stream in between, so the sections already written are not
// lost in a buffer if a later one faults. The text must be null-terminated.
void CrashRaw(const char* _sz_Text)
{
    DWORD ul_Written = 0;
    WriteFile(g_st_Crash.h_File, _sz_Text, static_cast<DWORD>(std::strlen(_sz_Text)), &ul_Written, nullptr);
}

// One report line, followed by "\r\n".
void CrashLine(const char* _sz_Format, ...) __attribute__((format(printf, 1, 2)));
void CrashLine(const char* _sz_Format, ...)
{
    va_list args;
    va_start(args, _sz_Format);
    // Text past 1023 characters is cut. The line end is written separately, so a cut line still
    // ends properly.
    std::vsnprintf(g_ac_Line, sizeof(g_ac_Line), _sz_Format, args);
    va_end(args);
    CrashRaw(g_ac_Line);
    CrashRaw("\r\n");
}

// Writes the number with a comma between groups of three digits. The size must be at least 1, as
// the terminator is written in any case.
void FormatNumberInto(uint64_t _ul_Value, char* _pc_Out, size_t _ul_Size)
{
    char ac_Digits[32];
    const int i_Count = std::snprintf(ac_Digits, sizeof(ac_Digits), "%llu", static_cast<unsigned long long>(_ul_Value));
    size_t ul_Pos = 0;
    // One pass adds at most a comma and a digit, so asking for two free places plus the terminator
    // keeps it inside the buffer. The largest 64-bit value takes 20 digits and 6 commas, which
    // fits the callers' 40 bytes.
    for (int i = 0; i < i_Count && ul_Pos + 2 < _ul_Size; ++i)
    {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three: 1234567 has 7 digits, so commas come before index 1 (6 left) and index 4 (3
        // left), giving 1,234,567.
        if (i > 0 && (i_Count - i) % 3 == 0)
            _pc_Out[ul_Pos++] = ',';
        _pc_Out[ul_Pos++] = ac_Digits[i];
    }
    _pc_Out[ul_Pos] = '\0';
}

// Puts the description of an exception code into the caller's buffer, without allocating, so that
// the filter can use it. The write flag and the address matter for an access violation alone.
void DescribeInto(uint32_t _ul_Code, bool _b_Write, uint64_t _ul_Address, char* _pc_Out, size_t _ul_Size)
{
    const char* sz_Fixed = nullptr;
    switch (_ul_Code)
    {
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        sz_Fixed = "Data type misalignment";
        break;
    case EXCEPTION_ACCESS_VIOLATION:
        // An address above 32 bits keeps all its digits.
        std::snprintf(_pc_Out, _ul_Size, "Access Violation: Attempt to %s data at 0x%08llX",
                      _b_Write ? "write" : "read", static_cast<unsigned long long>(_ul_Address));
        // The text is complete here; going on to the shared print below would pass it a null
        // string.
        return;
    case EXCEPTION_IN_PAGE_ERROR:
        sz_Fixed = "Page fault: read error";
        break;
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        sz_Fixed = "Illegal instruction";
        break;
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        sz_Fixed = "Array bounds exceeded";
        break;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        sz_Fixed = "Float Division by zero";
        break;
    case EXCEPTION_FLT_OVERFLOW:
        sz_Fixed = "Float overflow";
        break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        sz_Fixed = "Integer Division by zero";
        break;
    case EXCEPTION_INT_OVERFLOW:
        sz_Fixed = "Integer overflow";
        break;
    case EXCEPTION_STACK_OVERFLOW:
        sz_Fixed = "Stack overflow";
        break;
    default:
        // A code without a text of its own is shown as its number, as in "Exception error
        // 0x80000003".
        std::snprintf(_pc_Out, _ul_Size, "Exception error 0x%08X", _ul_Code);
        return;
    }
    std::snprintf(_pc_Out, _ul_Size, "%s", sz_Fixed);
}

void WriteHeader()
{
    static const char sz_Stars[] = "************************************************";
    SYSTEMTIME st_Now{};
    GetLocalTime(&st_Now);
    CrashLine("%s", sz_Stars);
    CrashLine("**");
    CrashLine("**  Crash Report for: %s ", g_st_Crash.sz_Title);
    CrashLine("**  Date:             %02d/%02d/%d %02d:%02d:%02d", st_Now.wMonth, st_Now.wDay, st_Now.wYear,
              st_Now.wHour, st_Now.wMinute, st_Now.wSecond);

    // Static, to keep the path's 260 bytes off the faulting thread's stack, which may be nearly
    // used up.
    static char s_ac_Exe[MAX_PATH];
    if (GetModuleFileNameA(nullptr, s_ac_Exe, sizeof(s_ac_Exe)) != 0)
    {
        HANDLE h_Exe = CreateFileA(s_ac_Exe, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        LARGE_INTEGER st_Size{};
        FILETIME st_Written{};
        // The size and time lines appear only when all three calls succeed; otherwise the header
        // just goes without them.
        if (h_Exe != INVALID_HANDLE_VALUE && GetFileSizeEx(h_Exe, &st_Size) &&
            GetFileTime(h_Exe, nullptr, nullptr, &st_Written))
        {
            char ac_Size[40];
            // The default ends in a newline because ctime_r's text does too, and the line printed
            // below counts on it.
            char ac_Time[32] = "?\n";
            FormatNumberInto(static_cast<uint64_t>(st_Size.QuadPart), ac_Size, sizeof(ac_Size));
            // File times count 100 ns steps from 1601.
            const uint64_t ul_Ticks =
                (static_cast<uint64_t>(st_Written.dwHighDateTime) << 32) | st_Written.dwLowDateTime;
            // Moves the start from 1601 to 1970 and turns 100 ns steps into seconds:
            // 116444736010000000 steps become second 1.
            const time_t t_Written = static_cast<time_t>((ul_Ticks - 116444736000000000ull) / 10000000ull);
            ctime_r(&t_Written, ac_Time);
            CrashLine("**  Executable Size:  %s", ac_Size);
            // The newline at the end of the time text comes before the closing "**", which so
            // lands on a line of its own as the frame's last row.
            CrashLine("**  Executable Time:  %s**", ac_Time);
        }
        if (h_Exe != INVALID_HANDLE_VALUE)
            CloseHandle(h_Exe);
    }
    CrashLine("%s", sz_Stars);
}

void WriteDescription(const EXCEPTION_RECORD& _st_Record)
{
    char ac_Text[160];
    // Many exceptions carry no parameters, so each entry is read only if the count covers it; a
    // missing one gives "read" and address 0.
    const bool b_Write = _st_Record.NumberParameters > 0 && _st_Record.ExceptionInformation[0] != 0;
    const uint64_t ul_Address = _st_Record.NumberParameters > 1 ? _st_Record.ExceptionInformation[1] : 0;
    CrashRaw("\r\n-- DESCRIPTION --\r\n");
    DescribeInto(_st_Record.ExceptionCode, b_Write, ul_Address, ac_Text, sizeof(ac_Text));
    CrashLine("%s", ac_Text);
    const DWORD ul_Thread = GetCurrentThreadId();
    CrashLine("Error occured in thread: 0x%08X (%d)", ul_Thread, static_cast<int>(ul_Thread));
}

void WriteRegisters(const EXCEPTION_POINTERS& _st_Pointers)
{
    const CONTEXT& st_C = *_st_Pointers.ContextRecord;
    // Gives the values the exact type that %llX expects. The width of 8 is a minimum: a smaller
    // value is padded with zeros, a larger one prints all its digits.
    auto r = [](DWORD64 _ul_Value) { return static_cast<unsigned long long>(_ul_Value); };
    CrashRaw("\r\n-- EXCEPTION --\r\n");
    CrashLine("Exception at:         0x%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(
                                                    _st_Pointers.ExceptionRecord->ExceptionAddress)));
    // The registers of this machine, under the labels of their low halves.
    CrashLine("Integer Registers:    RDI=%08llX    RSI=%08llX    RAX=%08llX    RBX   =%08llX    RCX  =%08llX   "
              "RDX  =%08llX",
              r(st_C.Rdi), r(st_C.Rsi), r(st_C.Rax), r(st_C.Rbx), r(st_C.Rcx), r(st_C.Rdx));
    CrashLine("Extra Registers:      R8 =%08llX    R9 =%08llX    R10=%08llX    R11   =%08llX    R12  =%08llX   "
              "R13  =%08llX    R14=%08llX    R15=%08llX",
              r(st_C.R8), r(st_C.R9), r(st_C.R10), r(st_C.R11), r(st_C.R12), r(st_C.R13), r(st_C.R14), r(st_C.R15));
    CrashLine("Control Registers:    RBP=%08llX    RIP=%08llX    RSP=%08llX    EFlags=%08X    SegCS=%08X   "
              "SegSS=%08X",
              r(st_C.Rbp), r(st_C.Rip), r(st_C.Rsp), st_C.EFlags, st_C.SegCs, st_C.SegSs);
}

void WriteMemoryStatus()
{
    MEMORYSTATUSEX st_Memory{};
    // GlobalMemoryStatusEx fails unless the structure's length is set first.
    st_Memory.dwLength = sizeof(st_Memory);
    GlobalMemoryStatusEx(&st_Memory);
    char ac_A[40], ac_B[40], ac_C[40];
    CrashRaw("\r\n-- MEMORY STATUS --\r\n");
    FormatNumberInto(st_Memory.dwMemoryLoad, ac_A, sizeof(ac_A));
    FormatNumberInto(st_Memory.ullTotalPhys, ac_B, sizeof(ac_B));
    FormatNumberInto(st_Memory.ullAvailPhys, ac_C, sizeof(ac_C));
    CrashLine("Load          = %15s  Total Physical    = %15s  Available Physical = %15s", ac_A, ac_B, ac_C);
    // The buffers are used again, which is fine only because the line above has already been
    // written out.
    FormatNumberInto(st_Memory.ullTotalVirtual, ac_A, sizeof(ac_A));
    FormatNumberInto(st_Memory.ullAvailVirtual, ac_B, sizeof(ac_B));
    CrashLine("Total Virtual = %15s  Available Virtual = %15s", ac_A, ac_B);
}

void WriteModules()
{
    CrashRaw("\r\n-- MODULES LIST --\r\n");
    HANDLE h_Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    // Without a snapshot the section keeps its heading and lists nothing, and the report goes on.
    if (h_Snapshot == INVALID_HANDLE_VALUE)
        return;
    // Static for the sake of the stack, as the entry holds two long names. Module32First fails
    // unless dwSize is set beforehand.
    static MODULEENTRY32 s_st_Module;
    s_st_Module.dwSize = sizeof(s_st_Module);
    for (BOOL b_More = Module32First(h_Snapshot, &s_st_Module); b_More; b_More = Module32Next(h_Snapshot, &s_st_Module))
    {
        char ac_Size[40];
        FormatNumberInto(s_st_Module.modBaseSize, ac_Size, sizeof(ac_Size));
        CrashLine("Module: %-48s  Size: %10s   Base Adress: 0x%08llX", s_st_Module.szExePath, ac_Size,
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(s_st_Module.modBaseAddr)));
    }
    CloseHandle(h_Snapshot);
}

void WriteStackWalk(const EXCEPTION_POINTERS& _st_Pointers)
{
    CrashRaw("\r\n-- STACK WALK --\r\n");
    // The walk needs all three functions; if one is missing, only the heading is written.
    if (!g_st_Crash.pfn_StackWalk64 || !g_st_Crash.pfn_SymFunctionTableAccess64 || !g_st_Crash.pfn_SymGetModuleBase64)
        return;
    // StackWalk64 may change the context it is given, so it works on a copy and the exception's
    // own record stays intact.
    CONTEXT st_Context = *_st_Pointers.ContextRecord;
    STACKFRAME64 st_Frame{};
    // The walk starts from the registers at the fault, not from the current ones, which would show
    // the filter's own calls first.
    st_Frame.AddrPC.Offset = st_Context.Rip;
    st_Frame.AddrPC.Mode = AddrModeFlat;
    st_Frame.AddrFrame.Offset = st_Context.Rbp;
    st_Frame.AddrFrame.Mode = AddrModeFlat;
    st_Frame.AddrStack.Offset = st_Context.Rsp;
    st_Frame.AddrStack.Mode = AddrModeFlat;
    // Each successful call fills the frame with the next caller and one line is written for it;
    // the first refusal ends the list. GetCurrentThread is the right thread because the filter
    // runs on the one that faulted.
    while (g_st_Crash.pfn_StackWalk64(IMAGE_FILE_MACHINE_AMD64, GetCurrentProcess(), GetCurrentThread(), &st_Frame,
                                      &st_Context, nullptr, g_st_Crash.pfn_SymFunctionTableAccess64,
                                      g_st_Crash.pfn_SymGetModuleBase64, nullptr))
    {
        CrashLine("Address: 0x%08llX   Return : 0x%08llX   Frame : 0x%08llX   Stack : 0x%08llX",
                  static_cast<unsigned long long>(st_Frame.AddrPC.Offset),
                  static_cast<unsigned long long>(st_Frame.AddrReturn.Offset),
                  static_cast<unsigned long long>(st_Frame.AddrFrame.Offset),
                  static_cast<unsigned long long>(st_Frame.AddrStack.Offset));
    }
}

LONG WINAPI PCCrash_Filter(PEXCEPTION_POINTERS _pst_Pointers)
{
    // A second faulting thread waits here: the first report ends the process.
    EnterCriticalSection(&g_st_Crash.st_Lock);
    g_st_Crash.h_File = CreateFileA(g_st_Crash.sz_FileName, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // If the report file cannot be created the sections are skipped, but the process is still
    // ended below.
    if (g_st_Crash.h_File != INVALID_HANDLE_VALUE)
    {
        WriteHeader();
        WriteDescription(*_pst_Pointers->ExceptionRecord);
        WriteRegisters(*_pst_Pointers);
        WriteMemoryStatus();
        WriteModules();
        WriteStackWalk(*_pst_Pointers);
    }
    // From here on the filter that was installed before this one is in charge again.
    SetUnhandledExceptionFilter(g_st_Crash.pfn_PreviousFilter);
    if (g_st_Crash.h_File != INVALID_HANDLE_VALUE)
        CloseHandle(g_st_Crash.h_File);
    if (g_st_Crash.h_ImageHlp)
        FreeLibrary(g_st_Crash.h_ImageHlp);
    LeaveCriticalSection(&g_st_Crash.st_Lock);
    DeleteCriticalSection(&g_st_Crash.st_Lock);
    // The exception code becomes the process's exit code, 0xC0000005 for an access violation. No
    // static destructors or exit handlers run, as they could touch the state that caused the
    // fault.
    TerminateProcess(GetCurrentProcess(), _pst_Pointers->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}
} // namespace

// GetProcAddress's answer as the function it names.
template <typename Function> Function ProcAs(FARPROC _pfn_Proc)
{
    // The step through void (*)() keeps compilers from warning about a cast between unlike
    // function types. A null answer stays null.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(_pfn_Proc));
}

PCCrashReporter::PCCrashReporter(const char* _sz_Title, const char* _sz_FileName)
{
    // A null name becomes an empty string, and one longer than the field is cut to fit.
    std::snprintf(g_st_Crash.sz_Title, sizeof(g_st_Crash.sz_Title), "%s", _sz_Title ? _sz_Title : "");
    std::snprintf(g_st_Crash.sz_FileName, sizeof(g_st_Crash.sz_FileName), "%s", _sz_FileName ? _sz_FileName : "");
    // Removes an earlier run's report, so that it is not taken for one of this run.
    DeleteFileA(g_st_Crash.sz_FileName);
    g_st_Crash.h_File = INVALID_HANDLE_VALUE;
    g_st_Crash.pfn_PreviousFilter = SetUnhandledExceptionFilter(PCCrash_Filter);
    InitializeCriticalSection(&g_st_Crash.st_Lock);
    // Loaded and looked up ahead of any fault, so that the filter only has to call through the
    // pointers. The library stays loaded until the filter frees it.
    g_st_Crash.h_ImageHlp = LoadLibraryA("IMAGEHLP.DLL");
    if (g_st_Crash.h_ImageHlp)
    {
        // An export that is not found leaves its pointer null, which WriteStackWalk checks for.
        g_st_Crash.pfn_StackWalk64 = ProcAs<PSTACKWALK64_ROUTINE>(GetProcAddress(g_st_Crash.h_ImageHlp, "StackWalk64"));
        g_st_Crash.pfn_SymFunctionTableAccess64 =
            ProcAs<PFUNCTION_TABLE_ACCESS_ROUTINE64>(GetProcAddress(g_st_Crash.h_ImageHlp, "SymFunctionTableAccess64"));
        g_st_Crash.pfn_SymGetModuleBase64 =
            ProcAs<PGET_MODULE_BASE_ROUTINE64>(GetProcAddress(g_st_Crash.h_ImageHlp, "SymGetModuleBase64"));
    }
}

// Gives the same text as the report, but as a string, which may allocate; the filter itself uses
// DescribeInto. Code 0xC0000005 with write set and address 16 gives "Access Violation: Attempt to
// write data at 0x00000010".
std::string PCCrashReporter::DescribeException(uint32_t _ul_Code, bool _b_Write, uint64_t _ul_Address)
{
    char ac_Text[160];
    DescribeInto(_ul_Code, _b_Write, _ul_Address, ac_Text, sizeof(ac_Text));
    return ac_Text;
}

// The string form of the report's number format: 0 gives "0", 1000 gives "1,000".
std::string PCCrashReporter::FormatNumber(uint64_t _ul_Value)
{
    char ac_Text[40];
    FormatNumberInto(_ul_Value, ac_Text, sizeof(ac_Text));
    return ac_Text;
}
