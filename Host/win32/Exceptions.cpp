// The unhandled-exception filter over POSIX signals: a fault becomes an
// exception record and the faulting thread's registers, handed to the filter
// on the faulting thread.
#include "Kernel.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace
{
// Atomic because the signal handler reads it, on whichever thread faulted, and cannot take a lock.
// Null lets a signal go on to the earlier action.
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
// Set at the end of Install, once the earlier actions are saved, and never cleared.
std::atomic<bool> g_installed{false};
std::mutex g_installLock;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
// The actions that were there before ours, by signal number.
struct sigaction g_previous[NSIG];

// Room for the filter and what it calls (a report is written from there).
constexpr size_t kFaultStackSize = 256 * 1024;

// Fills both the 32-bit register names, which get the low halves, and the full 64-bit ones.
// Elsewhere than x86-64 only the flags are set and the registers stay zero.
void FillContext(const ucontext_t* uc, CONTEXT& ctx)
{
    std::memset(&ctx, 0, sizeof ctx);
    ctx.ContextFlags = CONTEXT_FULL;
#if defined(__x86_64__)
    const greg_t* r = uc->uc_mcontext.gregs;
    ctx.Edi = static_cast<DWORD>(r[REG_RDI]);
    ctx.Esi = static_cast<DWORD>(r[REG_RSI]);
    ctx.Ebx = static_cast<DWORD>(r[REG_RBX]);
    ctx.Edx = static_cast<DWORD>(r[REG_RDX]);
    ctx.Ecx = static_cast<DWORD>(r[REG_RCX]);
    ctx.Eax = static_cast<DWORD>(r[REG_RAX]);
    ctx.Ebp = static_cast<DWORD>(r[REG_RBP]);
    ctx.Eip = static_cast<DWORD>(r[REG_RIP]);
    ctx.Esp = static_cast<DWORD>(r[REG_RSP]);
    ctx.EFlags = static_cast<DWORD>(r[REG_EFL]);
    // Four 16-bit selectors packed in one register slot, from the lowest bits up: CS, GS, FS, SS.
    const uint64_t segments = static_cast<uint64_t>(r[REG_CSGSFS]);
    ctx.SegCs = static_cast<DWORD>(segments & 0xFFFFu);
    ctx.SegGs = static_cast<DWORD>((segments >> 16) & 0xFFFFu);
    ctx.SegFs = static_cast<DWORD>((segments >> 32) & 0xFFFFu);
    ctx.SegSs = static_cast<DWORD>((segments >> 48) & 0xFFFFu);
    ctx.Rax = static_cast<DWORD64>(r[REG_RAX]);
    ctx.Rbx = static_cast<DWORD64>(r[REG_RBX]);
    ctx.Rcx = static_cast<DWORD64>(r[REG_RCX]);
    ctx.Rdx = static_cast<DWORD64>(r[REG_RDX]);
    ctx.Rsi = static_cast<DWORD64>(r[REG_RSI]);
    ctx.Rdi = static_cast<DWORD64>(r[REG_RDI]);
    ctx.Rbp = static_cast<DWORD64>(r[REG_RBP]);
    ctx.Rsp = static_cast<DWORD64>(r[REG_RSP]);
    ctx.Rip = static_cast<DWORD64>(r[REG_RIP]);
    ctx.R8 = static_cast<DWORD64>(r[REG_R8]);
    ctx.R9 = static_cast<DWORD64>(r[REG_R9]);
    ctx.R10 = static_cast<DWORD64>(r[REG_R10]);
    ctx.R11 = static_cast<DWORD64>(r[REG_R11]);
    ctx.R12 = static_cast<DWORD64>(r[REG_R12]);
    ctx.R13 = static_cast<DWORD64>(r[REG_R13]);
    ctx.R14 = static_cast<DWORD64>(r[REG_R14]);
    ctx.R15 = static_cast<DWORD64>(r[REG_R15]);
#else
    (void)uc;
#endif
}

// Gives 0 where the registers are not known; Describe tests for that before it steps back over a
// breakpoint.
uintptr_t InstructionOf(const ucontext_t* uc)
{
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#else
    (void)uc;
    return 0;
#endif
}

uintptr_t StackOf(const ucontext_t* uc)
{
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#else
    (void)uc;
    return 0;
#endif
}

// 0 read, 1 write, 8 execute, from the page-fault error code.
ULONG_PTR AccessOf(const ucontext_t* uc)
{
#if defined(__x86_64__)
    const uint64_t error = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_ERR]);
    // Fetching is tested first. An error code of 0x14 gives 8, 0x6 gives 1 and 0x4 gives 0.
    if ((error & 0x10u) != 0)
        return 8;
    return (error & 0x2u) != 0 ? 1 : 0;
#else
    (void)uc;
    return 0;
#endif
}

// Turns the signal number and its si_code into the matching exception code, with the access type
// and address as parameters for memory faults. Clearing the record first leaves flags and
// parameter count at 0 for the other cases.
void Describe(int sig, const siginfo_t* info, const ucontext_t* uc, EXCEPTION_RECORD& rec)
{
    std::memset(&rec, 0, sizeof rec);
    uintptr_t at = InstructionOf(uc);
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    switch (sig)
    {
    case SIGSEGV:
    {
        // A fault just around the stack pointer is the stack running out.
        const uintptr_t sp = StackOf(uc);
        // The window runs from 64 KiB below the stack pointer to 4 KiB above it. With sp at
        // 0x100000, address 0xF8000 counts as overflow and 0xE0000 as an access violation. Address
        // 0 is left out, so a null pointer is never taken for overflow. Adding to the address
        // avoids the wrap that subtracting from a small sp would cause.
        if (address != 0 && address + 65536 >= sp && address <= sp + 4096)
        {
            rec.ExceptionCode = EXCEPTION_STACK_OVERFLOW;
            rec.NumberParameters = 2;
            rec.ExceptionInformation[0] = AccessOf(uc);
            rec.ExceptionInformation[1] = address;
            break;
        }
        rec.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
        rec.NumberParameters = 2;
        rec.ExceptionInformation[0] = AccessOf(uc);
        rec.ExceptionInformation[1] = address;
        break;
    }
    case SIGBUS:
        // A misaligned access is reported without parameters; other bus errors carry access type
        // and address, like an access violation.
        rec.ExceptionCode = info->si_code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
        if (rec.ExceptionCode == EXCEPTION_IN_PAGE_ERROR)
        {
            rec.NumberParameters = 2;
            rec.ExceptionInformation[0] = AccessOf(uc);
            rec.ExceptionInformation[1] = address;
        }
        break;
    case SIGFPE:
        switch (info->si_code)
        {
        case FPE_INTDIV:
            rec.ExceptionCode = EXCEPTION_INT_DIVIDE_BY_ZERO;
            break;
        case FPE_INTOVF:
            rec.ExceptionCode = EXCEPTION_INT_OVERFLOW;
            break;
        case FPE_FLTDIV:
            rec.ExceptionCode = EXCEPTION_FLT_DIVIDE_BY_ZERO;
            break;
        case FPE_FLTOVF:
            rec.ExceptionCode = EXCEPTION_FLT_OVERFLOW;
            break;
        case FPE_FLTUND:
            rec.ExceptionCode = EXCEPTION_FLT_UNDERFLOW;
            break;
        case FPE_FLTRES:
            rec.ExceptionCode = EXCEPTION_FLT_INEXACT_RESULT;
            break;
        case FPE_FLTSUB:
            rec.ExceptionCode = EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
            break;
        // Takes invalid floating-point operations and any code not listed above.
        default:
            rec.ExceptionCode = EXCEPTION_FLT_INVALID_OPERATION;
            break;
        }
        break;
    case SIGILL:
        rec.ExceptionCode = (info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG)
                                ? EXCEPTION_PRIV_INSTRUCTION
                                : EXCEPTION_ILLEGAL_INSTRUCTION;
        break;
    default: // SIGTRAP
        rec.ExceptionCode = info->si_code == TRAP_TRACE ? EXCEPTION_SINGLE_STEP : EXCEPTION_BREAKPOINT;
        // The breakpoint's own address, not the one after it.
        if (rec.ExceptionCode == EXCEPTION_BREAKPOINT && info->si_code == SI_KERNEL && at != 0)
            --at;
        break;
    }
    rec.ExceptionAddress = reinterpret_cast<PVOID>(at);
}

// The search goes on past us: the action that was there before takes the
// signal, now and for good.
void PassOn(int sig, siginfo_t* info, void* uc)
{
    struct sigaction previous = g_previous[sig];
    // The flag says which of the two handler members is in use, so it must be tested before either
    // is read. SIG_DFL and SIG_IGN are markers and must not be called.
    const bool isFunction = (previous.sa_flags & SA_SIGINFO) != 0
                                ? previous.sa_sigaction != nullptr
                                : (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN);
    if (!isFunction)
    {
        // Ignoring a fault would run into it again for ever.
        std::memset(&previous, 0, sizeof previous);
        previous.sa_handler = SIG_DFL;
    }
    // From here on this signal no longer reaches OnFault. A handler is also called directly, so
    // that it sees the original signal details.
    sigaction(sig, &previous, nullptr);
    if (isFunction)
    {
        if ((previous.sa_flags & SA_SIGINFO) != 0)
            previous.sa_sigaction(sig, info, uc);
        else
            previous.sa_handler(sig);
        return;
    }
    // A fault comes back when the instruction runs again; a signal that was
    // sent does not, so send it again (it arrives once we return).
    if (info->si_code <= 0)
        raise(sig);
}

// Runs on the faulting thread, normally on its alternate stack. The filter's verdict decides: end
// the process, return to the interrupted code, or hand the signal to the earlier action.
void OnFault(int sig, siginfo_t* info, void* raw)
{
    // The interrupted code may be about to read errno, so it must find the value unchanged after a
    // return.
    const int savedErrno = errno;
    auto* uc = static_cast<ucontext_t*>(raw);
    const LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load();
    if (filter == nullptr)
    {
        PassOn(sig, info, raw);
        errno = savedErrno;
        return;
    }
    EXCEPTION_RECORD rec;
    Describe(sig, info, uc, rec);
    CONTEXT ctx;
    FillContext(uc, ctx);
    EXCEPTION_POINTERS pointers{&rec, &ctx};
    const LONG verdict = filter(&pointers);
    // The process ends here without exit handlers. The parent sees only the low 8 bits of the
    // code: 0xC0000005 arrives as 5.
    if (verdict == EXCEPTION_EXECUTE_HANDLER)
        _exit(static_cast<int>(rec.ExceptionCode));
    if (verdict != EXCEPTION_CONTINUE_EXECUTION)
        PassOn(sig, info, raw);
    errno = savedErrno;
}

void Install()
{
    std::lock_guard<std::mutex> guard(g_installLock);
    // Tested again under the lock, as two threads may both have found it unset. A second pass
    // would save OnFault as its own earlier action, and PassOn would then call it without end.
    if (g_installed.load())
        return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnFault;
    // An overflowed stack has no room left for a handler, so it must run on the alternate one.
    // SA_SIGINFO supplies the fault address and the registers.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &action, &g_previous[sig]);
    g_installed.store(true);
}
} // namespace

namespace host::kernel
{
// Gives the calling thread its own signal stack, as each thread needs one. A non-null result must
// go to LeaveFaultStack on the same thread. Null means there is nothing to release: the handlers
// are not installed, the present stack is large enough, or the setup failed.
void* EnterFaultStack()
{
    if (!g_installed.load())
        return nullptr;
    stack_t old{};
    if (sigaltstack(nullptr, &old) != 0)
        return nullptr;
    // A stack that is already in use and big enough is kept; a smaller one is replaced.
    if ((old.ss_flags & SS_DISABLE) == 0 && old.ss_size >= kFaultStackSize)
        return nullptr;
    void* memory = mmap(nullptr, kFaultStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kFaultStackSize;
    if (sigaltstack(&stack, nullptr) != 0)
    {
        munmap(memory, kFaultStackSize);
        return nullptr;
    }
    return memory;
}

void LeaveFaultStack(void* stack)
{
    if (stack == nullptr)
        return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    // Switched off before the memory goes, or a later signal on this thread would be delivered to
    // unmapped pages.
    sigaltstack(&off, nullptr);
    munmap(stack, kFaultStackSize);
}
} // namespace host::kernel

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER lpTopLevelExceptionFilter)
{
    // The first real filter installs the handlers. Setting null later leaves them in place, and
    // OnFault then passes signals on.
    if (lpTopLevelExceptionFilter != nullptr && !g_installed.load())
    {
        Install();
        // The installing thread keeps its signal stack for the process's life.
        (void)host::kernel::EnterFaultStack();
    }
    // Swapped in one step, so the caller gets exactly the filter this one replaces.
    return g_filter.exchange(lpTopLevelExceptionFilter);
}

// Calls the filter directly, without a signal. It returns to the caller only if the filter asks to
// continue and the exception allows it; any other verdict, or no filter, ends the process.
void RaiseException(DWORD dwExceptionCode, DWORD dwExceptionFlags, DWORD nNumberOfArguments,
                    const ULONG_PTR* lpArguments)
{
    EXCEPTION_RECORD rec;
    std::memset(&rec, 0, sizeof rec);
    rec.ExceptionCode = dwExceptionCode;
    // Only the noncontinuable bit is kept, so the test for 0 below means "may continue".
    rec.ExceptionFlags = dwExceptionFlags & EXCEPTION_NONCONTINUABLE;
    rec.ExceptionAddress = __builtin_return_address(0);
    if (lpArguments != nullptr)
    {
        // Limited to the size of the record's array; further arguments are dropped. With a null
        // list the count stays 0.
        rec.NumberParameters =
            nNumberOfArguments < EXCEPTION_MAXIMUM_PARAMETERS ? nNumberOfArguments : EXCEPTION_MAXIMUM_PARAMETERS;
        for (DWORD i = 0; i < rec.NumberParameters; ++i)
            rec.ExceptionInformation[i] = lpArguments[i];
    }
    ucontext_t uc;
    getcontext(&uc);
    CONTEXT ctx;
    FillContext(&uc, ctx);
    // getcontext took the registers inside this function, so the instruction pointer is replaced
    // by the place in the caller that follows the call, matching ExceptionAddress.
    ctx.Eip = static_cast<DWORD>(reinterpret_cast<uintptr_t>(rec.ExceptionAddress));
    ctx.Rip = reinterpret_cast<uintptr_t>(rec.ExceptionAddress);
    EXCEPTION_POINTERS pointers{&rec, &ctx};
    if (const LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load())
    {
        const LONG verdict = filter(&pointers);
        if (verdict == EXCEPTION_CONTINUE_EXECUTION && rec.ExceptionFlags == 0)
            return;
    }
    std::fprintf(stderr, "Unhandled exception 0x%08X\n", dwExceptionCode);
    _exit(static_cast<int>(dwExceptionCode));
}
