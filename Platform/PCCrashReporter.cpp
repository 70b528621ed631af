// The fault handler runs on a signal: it writes with plain system calls into
// fixed buffers and never returns to the faulting code.
#include "PCCrashReporter.h"

#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr int kMaxFrames = 64;
// Big enough for the handler's own frames when the thread's stack is gone.
constexpr size_t kAltStackSize = 64 * 1024;

PCCrashReporter* g_po_Reporter = nullptr;
struct sigaction g_ast_Previous[kSignalCount];
std::atomic<int> g_i_Entered{0};
alignas(16) char g_ac_AltStack[kAltStackSize];

// A fault caught by the handler, in the report's terms.
struct CrashFault
{
    uint32_t ul_Code;
    bool b_Write;
    uint64_t ul_Address;    // the data address of an access violation
    uint64_t ul_At;         // the faulting instruction
    const ucontext_t* pst_Context;
};

// One report line: formatted into a fixed buffer and written with "\r\n".
class CrashWriter
{
public:
    explicit CrashWriter(int _i_File) : m_i_File(_i_File) {}

    void Raw(const char* _sz_Text)
    {
        size_t ul_Left = std::strlen(_sz_Text);
        while (ul_Left > 0)
        {
            ssize_t l_Done = ::write(m_i_File, _sz_Text, ul_Left);
            if (l_Done <= 0)
                return;
            _sz_Text += l_Done;
            ul_Left -= static_cast<size_t>(l_Done);
        }
    }

    void Line(const char* _sz_Format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, _sz_Format);
        std::vsnprintf(m_ac_Line, sizeof(m_ac_Line), _sz_Format, args);
        va_end(args);
        Raw(m_ac_Line);
        Raw("\r\n");
    }

private:
    int m_i_File;
    char m_ac_Line[1024];
};

void FormatNumberInto(uint64_t _ul_Value, char* _pc_Out, size_t _ul_Size)
{
    char ac_Digits[32];
    int i_Count = std::snprintf(ac_Digits, sizeof(ac_Digits), "%llu", static_cast<unsigned long long>(_ul_Value));
    size_t ul_Pos = 0;
    for (int i = 0; i < i_Count && ul_Pos + 1 < _ul_Size; ++i)
    {
        if (i > 0 && (i_Count - i) % 3 == 0 && ul_Pos + 2 < _ul_Size)
            _pc_Out[ul_Pos++] = ',';
        _pc_Out[ul_Pos++] = ac_Digits[i];
    }
    _pc_Out[ul_Pos] = '\0';
}

void DescribeInto(uint32_t _ul_Code, bool _b_Write, uint64_t _ul_Address, char* _pc_Out, size_t _ul_Size)
{
    const char* sz_Fixed = nullptr;
    switch (_ul_Code)
    {
    case PCCrash_DatatypeMisalignment: sz_Fixed = "Data type misalignment"; break;
    case PCCrash_AccessViolation:
        // Wider addresses keep all their digits.
        std::snprintf(_pc_Out, _ul_Size, "Access Violation: Attempt to %s data at 0x%08llX", _b_Write ? "write" : "read",
                      static_cast<unsigned long long>(_ul_Address));
        return;
    case PCCrash_InPageError: sz_Fixed = "Page fault: read error"; break;
    case PCCrash_IllegalInstruction: sz_Fixed = "Illegal instruction"; break;
    case PCCrash_ArrayBoundsExceeded: sz_Fixed = "Array bounds exceeded"; break;
    case PCCrash_FltDivideByZero: sz_Fixed = "Float Division by zero"; break;
    case PCCrash_FltOverflow: sz_Fixed = "Float overflow"; break;
    case PCCrash_IntDivideByZero: sz_Fixed = "Integer Division by zero"; break;
    case PCCrash_IntOverflow: sz_Fixed = "Integer overflow"; break;
    case PCCrash_StackOverflow: sz_Fixed = "Stack overflow"; break;
    default: std::snprintf(_pc_Out, _ul_Size, "Exception error 0x%08X", _ul_Code); return;
    }
    std::snprintf(_pc_Out, _ul_Size, "%s", sz_Fixed);
}

#if defined(__x86_64__)
uint64_t Register(const ucontext_t* _pst_Context, int _i_Reg)
{
    return static_cast<uint64_t>(_pst_Context->uc_mcontext.gregs[_i_Reg]);
}
#endif

// The signal and its details in the report's exception codes.
CrashFault Classify(int _i_Signal, const siginfo_t* _pst_Info, const ucontext_t* _pst_Context)
{
    CrashFault st_Fault{};
    st_Fault.pst_Context = _pst_Context;
    st_Fault.ul_Address = reinterpret_cast<uint64_t>(_pst_Info->si_addr);
    st_Fault.ul_At = st_Fault.ul_Address;
#if defined(__x86_64__)
    if (_pst_Context)
        st_Fault.ul_At = Register(_pst_Context, REG_RIP);
#endif
    switch (_i_Signal)
    {
    case SIGSEGV:
        st_Fault.ul_Code = PCCrash_AccessViolation;
#if defined(__x86_64__)
        if (_pst_Context)
        {
            // Page-fault error code bit 1: the access was a write.
            st_Fault.b_Write = (Register(_pst_Context, REG_ERR) & 2) != 0;
            // Memory around the stack pointer faults only when the stack ran
            // out into its guard page.
            uint64_t ul_Sp = Register(_pst_Context, REG_RSP);
            uint64_t ul_Distance =
                st_Fault.ul_Address > ul_Sp ? st_Fault.ul_Address - ul_Sp : ul_Sp - st_Fault.ul_Address;
            if (ul_Distance < 64 * 1024)
                st_Fault.ul_Code = PCCrash_StackOverflow;
        }
#endif
        break;
    case SIGBUS:
        st_Fault.ul_Code = _pst_Info->si_code == BUS_ADRALN ? PCCrash_DatatypeMisalignment : PCCrash_InPageError;
        break;
    case SIGILL: st_Fault.ul_Code = PCCrash_IllegalInstruction; break;
    case SIGFPE:
        switch (_pst_Info->si_code)
        {
        case FPE_INTOVF: st_Fault.ul_Code = PCCrash_IntOverflow; break;
        case FPE_FLTDIV: st_Fault.ul_Code = PCCrash_FltDivideByZero; break;
        case FPE_FLTOVF: st_Fault.ul_Code = PCCrash_FltOverflow; break;
        case FPE_FLTUND: st_Fault.ul_Code = PCCrash_FltUnderflow; break;
        case FPE_FLTRES: st_Fault.ul_Code = PCCrash_FltInexactResult; break;
        case FPE_FLTINV: st_Fault.ul_Code = PCCrash_FltInvalidOperation; break;
        case FPE_FLTSUB: st_Fault.ul_Code = PCCrash_ArrayBoundsExceeded; break;
        default: st_Fault.ul_Code = PCCrash_IntDivideByZero; break;
        }
        break;
    case SIGTRAP: st_Fault.ul_Code = PCCrash_Breakpoint; break;
    default: st_Fault.ul_Code = PCCrash_FatalAppExit; break;
    }
    return st_Fault;
}

void WriteHeader(CrashWriter& _o_Out, const char* _sz_Title)
{
    static const char sz_Stars[] = "************************************************";
    char ac_Date[64];
    time_t t_Now = std::time(nullptr);
    struct tm st_Now{};
    localtime_r(&t_Now, &st_Now);
    std::snprintf(ac_Date, sizeof(ac_Date), "%02d/%02d/%d %02d:%02d:%02d", st_Now.tm_mon + 1, st_Now.tm_mday,
                  st_Now.tm_year + 1900, st_Now.tm_hour, st_Now.tm_min, st_Now.tm_sec);
    _o_Out.Line("%s", sz_Stars);
    _o_Out.Line("**");
    _o_Out.Line("**  Crash Report for: %s ", _sz_Title);
    _o_Out.Line("**  Date:             %s", ac_Date);
    struct stat st_Exe{};
    if (::stat("/proc/self/exe", &st_Exe) == 0)
    {
        char ac_Size[40];
        char ac_Time[32];
        FormatNumberInto(static_cast<uint64_t>(st_Exe.st_size), ac_Size, sizeof(ac_Size));
        time_t t_Modified = st_Exe.st_mtime;
        if (!ctime_r(&t_Modified, ac_Time))
            std::snprintf(ac_Time, sizeof(ac_Time), "?\n");
        _o_Out.Line("**  Executable Size:  %s", ac_Size);
        _o_Out.Line("**  Executable Time:  %s**", ac_Time);
    }
    _o_Out.Line("%s", sz_Stars);
}

void WriteDescription(CrashWriter& _o_Out, const CrashFault& _st_Fault)
{
    char ac_Text[160];
    _o_Out.Raw("\r\n-- DESCRIPTION --\r\n");
    DescribeInto(_st_Fault.ul_Code, _st_Fault.b_Write, _st_Fault.ul_Address, ac_Text, sizeof(ac_Text));
    _o_Out.Line("%s", ac_Text);
    long l_Thread = ::syscall(SYS_gettid);
    _o_Out.Line("Error occured in thread: 0x%08lX (%ld)", l_Thread, l_Thread);
}

void WriteRegisters(CrashWriter& _o_Out, const CrashFault& _st_Fault)
{
    _o_Out.Raw("\r\n-- EXCEPTION --\r\n");
    _o_Out.Line("Exception at:         0x%08llX", static_cast<unsigned long long>(_st_Fault.ul_At));
#if defined(__x86_64__)
    const ucontext_t* pst_Context = _st_Fault.pst_Context;
    if (!pst_Context)
        return;
    auto r = [pst_Context](int _i_Reg) { return static_cast<unsigned long long>(Register(pst_Context, _i_Reg)); };
    _o_Out.Line("Integer Registers:    RDI=%08llX    RSI=%08llX    RAX=%08llX    RBX   =%08llX    RCX  =%08llX   "
                "RDX  =%08llX",
                r(REG_RDI), r(REG_RSI), r(REG_RAX), r(REG_RBX), r(REG_RCX), r(REG_RDX));
    _o_Out.Line("Extra Registers:      R8 =%08llX    R9 =%08llX    R10=%08llX    R11   =%08llX    R12  =%08llX   "
                "R13  =%08llX    R14=%08llX    R15=%08llX",
                r(REG_R8), r(REG_R9), r(REG_R10), r(REG_R11), r(REG_R12), r(REG_R13), r(REG_R14), r(REG_R15));
    unsigned long long ull_Segments = r(REG_CSGSFS);
    _o_Out.Line("Control Registers:    RBP=%08llX    RIP=%08llX    RSP=%08llX    EFlags=%08llX    SegCS=%08llX   "
                "SegSS=%08llX",
                r(REG_RBP), r(REG_RIP), r(REG_RSP), r(REG_EFL) & 0xFFFFFFFFull, ull_Segments & 0xFFFF,
                (ull_Segments >> 48) & 0xFFFF);
#endif
}

// Reads a "Key:   value kB" entry of /proc/meminfo in bytes (0 when missing).
uint64_t MemInfoBytes(const char* _pc_Text, const char* _sz_Key)
{
    const char* pc_At = std::strstr(_pc_Text, _sz_Key);
    if (!pc_At)
        return 0;
    pc_At += std::strlen(_sz_Key);
    while (*pc_At == ' ' || *pc_At == ':')
        ++pc_At;
    uint64_t ul_Value = 0;
    while (*pc_At >= '0' && *pc_At <= '9')
        ul_Value = ul_Value * 10 + static_cast<uint64_t>(*pc_At++ - '0');
    return ul_Value * 1024;
}

// Reads a small /proc file into a fixed buffer; the text is empty on failure.
void ReadProcFile(const char* _sz_Path, char* _pc_Buffer, size_t _ul_Size)
{
    _pc_Buffer[0] = '\0';
    int i_File = ::open(_sz_Path, O_RDONLY | O_CLOEXEC);
    if (i_File < 0)
        return;
    size_t ul_Used = 0;
    while (ul_Used + 1 < _ul_Size)
    {
        ssize_t l_Read = ::read(i_File, _pc_Buffer + ul_Used, _ul_Size - 1 - ul_Used);
        if (l_Read <= 0)
            break;
        ul_Used += static_cast<size_t>(l_Read);
    }
    _pc_Buffer[ul_Used] = '\0';
    ::close(i_File);
}

void WriteMemoryStatus(CrashWriter& _o_Out)
{
    static char s_ac_Text[8192];
    ReadProcFile("/proc/meminfo", s_ac_Text, sizeof(s_ac_Text));
    uint64_t ul_Total = MemInfoBytes(s_ac_Text, "MemTotal");
    uint64_t ul_Available = MemInfoBytes(s_ac_Text, "MemAvailable");
    uint64_t ul_Load = ul_Total ? (ul_Total - ul_Available) * 100 / ul_Total : 0;

    // The address space the process may use, and what it has not taken yet.
    uint64_t ul_VirtualTotal = 1ull << 47;
    struct rlimit st_Limit{};
    if (::getrlimit(RLIMIT_AS, &st_Limit) == 0 && st_Limit.rlim_cur != RLIM_INFINITY)
        ul_VirtualTotal = st_Limit.rlim_cur;
    ReadProcFile("/proc/self/statm", s_ac_Text, sizeof(s_ac_Text));
    uint64_t ul_Pages = 0;
    for (const char* pc = s_ac_Text; *pc >= '0' && *pc <= '9'; ++pc)
        ul_Pages = ul_Pages * 10 + static_cast<uint64_t>(*pc - '0');
    uint64_t ul_Used = ul_Pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    uint64_t ul_VirtualAvailable = ul_VirtualTotal > ul_Used ? ul_VirtualTotal - ul_Used : 0;

    char ac_A[40], ac_B[40], ac_C[40];
    _o_Out.Raw("\r\n-- MEMORY STATUS --\r\n");
    FormatNumberInto(ul_Load, ac_A, sizeof(ac_A));
    FormatNumberInto(ul_Total, ac_B, sizeof(ac_B));
    FormatNumberInto(ul_Available, ac_C, sizeof(ac_C));
    _o_Out.Line("Load          = %15s  Total Physical    = %15s  Available Physical = %15s", ac_A, ac_B, ac_C);
    FormatNumberInto(ul_VirtualTotal, ac_A, sizeof(ac_A));
    FormatNumberInto(ul_VirtualAvailable, ac_B, sizeof(ac_B));
    _o_Out.Line("Total Virtual = %15s  Available Virtual = %15s", ac_A, ac_B);
}

int WriteModule(struct dl_phdr_info* _pst_Info, size_t, void* _p_Out)
{
    uint64_t ul_Low = ~0ull;
    uint64_t ul_High = 0;
    for (int i = 0; i < _pst_Info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& st_Header = _pst_Info->dlpi_phdr[i];
        if (st_Header.p_type != PT_LOAD)
            continue;
        if (st_Header.p_vaddr < ul_Low)
            ul_Low = st_Header.p_vaddr;
        if (st_Header.p_vaddr + st_Header.p_memsz > ul_High)
            ul_High = st_Header.p_vaddr + st_Header.p_memsz;
    }
    if (ul_High == 0)
        return 0;
    static char s_ac_Exe[512];
    const char* sz_Name = _pst_Info->dlpi_name;
    if (!sz_Name || !*sz_Name)
    {
        // The executable itself is listed without a name.
        ssize_t l_Len = ::readlink("/proc/self/exe", s_ac_Exe, sizeof(s_ac_Exe) - 1);
        s_ac_Exe[l_Len > 0 ? l_Len : 0] = '\0';
        sz_Name = s_ac_Exe;
    }
    char ac_Size[40];
    FormatNumberInto(ul_High - ul_Low, ac_Size, sizeof(ac_Size));
    static_cast<CrashWriter*>(_p_Out)->Line("Module: %-48s  Size: %10s   Base Adress: 0x%08llX", sz_Name, ac_Size,
                                            static_cast<unsigned long long>(_pst_Info->dlpi_addr + ul_Low));
    return 0;
}

struct StackFrame
{
    uint64_t ul_Pc;
    uint64_t ul_Frame;
    uint64_t ul_Stack;
};

struct StackWalk
{
    StackFrame ast_Frames[kMaxFrames];
    int i_Count;
};

_Unwind_Reason_Code CollectFrame(struct _Unwind_Context* _pst_Context, void* _p_Walk)
{
    auto* pst_Walk = static_cast<StackWalk*>(_p_Walk);
    if (pst_Walk->i_Count >= kMaxFrames)
        return _URC_END_OF_STACK;
    uint64_t ul_Pc = _Unwind_GetIP(_pst_Context);
    if (ul_Pc == 0)
        return _URC_END_OF_STACK;
    StackFrame& st_Frame = pst_Walk->ast_Frames[pst_Walk->i_Count++];
    st_Frame.ul_Pc = ul_Pc;
    st_Frame.ul_Stack = _Unwind_GetCFA(_pst_Context);
#if defined(__x86_64__)
    st_Frame.ul_Frame = _Unwind_GetGR(_pst_Context, 6);   // rbp
#else
    st_Frame.ul_Frame = 0;
#endif
    return _URC_NO_REASON;
}

void WriteStackWalk(CrashWriter& _o_Out, const CrashFault& _st_Fault)
{
    static StackWalk s_st_Walk;
    _o_Out.Raw("\r\n-- STACK WALK --\r\n");
    s_st_Walk.i_Count = 0;
    _Unwind_Backtrace(CollectFrame, &s_st_Walk);
    // The walk starts in this handler: report from the faulting instruction on.
    int i_First = 0;
    for (int i = 0; i < s_st_Walk.i_Count; ++i)
    {
        if (s_st_Walk.ast_Frames[i].ul_Pc == _st_Fault.ul_At)
        {
            i_First = i;
            break;
        }
    }
    for (int i = i_First; i < s_st_Walk.i_Count; ++i)
    {
        const StackFrame& st_Frame = s_st_Walk.ast_Frames[i];
        uint64_t ul_Return = i + 1 < s_st_Walk.i_Count ? s_st_Walk.ast_Frames[i + 1].ul_Pc : 0;
        _o_Out.Line("Address: 0x%08llX   Return : 0x%08llX   Frame : 0x%08llX   Stack : 0x%08llX",
                    static_cast<unsigned long long>(st_Frame.ul_Pc), static_cast<unsigned long long>(ul_Return),
                    static_cast<unsigned long long>(st_Frame.ul_Frame),
                    static_cast<unsigned long long>(st_Frame.ul_Stack));
    }
}

void RestorePrevious()
{
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_ast_Previous[i], nullptr);
}

void OnFault(int _i_Signal, siginfo_t* _pst_Info, void* _p_Context)
{
    // A second faulting thread waits here: the first report ends the process.
    if (g_i_Entered.exchange(1) != 0)
    {
        for (;;)
            ::pause();
    }
    CrashFault st_Fault = Classify(_i_Signal, _pst_Info, static_cast<const ucontext_t*>(_p_Context));
    PCCrashReporter* po_Reporter = g_po_Reporter;
    if (po_Reporter)
    {
        int i_File = ::open(po_Reporter->GetFileName(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (i_File >= 0)
        {
            CrashWriter o_Out(i_File);
            WriteHeader(o_Out, po_Reporter->GetTitle());
            WriteDescription(o_Out, st_Fault);
            WriteRegisters(o_Out, st_Fault);
            WriteMemoryStatus(o_Out);
            o_Out.Raw("\r\n-- MODULES LIST --\r\n");
            dl_iterate_phdr(WriteModule, &o_Out);
            WriteStackWalk(o_Out, st_Fault);
            ::close(i_File);
        }
    }
    RestorePrevious();
    ::_exit(PCCrash_ExitStatus(st_Fault.ul_Code));
}

_Unwind_Reason_Code CountFrame(struct _Unwind_Context*, void*)
{
    return _URC_NO_REASON;
}

void CopyName(char* _pc_Out, const char* _sz_In)
{
    std::snprintf(_pc_Out, PCCrashReporter::kNameSize, "%s", _sz_In ? _sz_In : "");
}
} // namespace

PCCrashReporter::PCCrashReporter(const char* _sz_Title, const char* _sz_FileName)
{
    CopyName(m_sz_Title, _sz_Title);
    CopyName(m_sz_FileName, _sz_FileName);
    ::unlink(m_sz_FileName);
    if (g_po_Reporter)
        return;

    // The unwinder loads its tables lazily: do that now, not inside a fault.
    _Unwind_Backtrace(CountFrame, nullptr);

    // An alternate stack lets the report run when the stack itself ran out.
    stack_t st_Stack{};
    st_Stack.ss_sp = g_ac_AltStack;
    st_Stack.ss_size = sizeof(g_ac_AltStack);
    ::sigaltstack(&st_Stack, nullptr);

    struct sigaction st_Action{};
    st_Action.sa_sigaction = OnFault;
    st_Action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&st_Action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &st_Action, &g_ast_Previous[i]);
    g_po_Reporter = this;
    m_b_Installed = true;
}

PCCrashReporter::~PCCrashReporter()
{
    if (!m_b_Installed)
        return;
    RestorePrevious();
    g_po_Reporter = nullptr;
}

std::string PCCrashReporter::DescribeException(uint32_t _ul_Code, bool _b_Write, uint64_t _ul_Address)
{
    char ac_Text[160];
    DescribeInto(_ul_Code, _b_Write, _ul_Address, ac_Text, sizeof(ac_Text));
    return ac_Text;
}

std::string PCCrashReporter::FormatNumber(uint64_t _ul_Value)
{
    char ac_Text[40];
    FormatNumberInto(_ul_Value, ac_Text, sizeof(ac_Text));
    return ac_Text;
}
