// Loadable libraries: none exist here but the stack walk of "IMAGEHLP.DLL",
// built on the unwinder of this machine.
#include "Kernel.h"

#include <dlfcn.h>
#include <strings.h>
#include <unwind.h>

#include <cstring>

namespace
{
// The handle "IMAGEHLP.DLL" loads as.
char g_imageHlpTag;
HMODULE ImageHlpModule()
{
    return reinterpret_cast<HMODULE>(&g_imageHlpTag);
}

constexpr int kMaxFrames = 128;

struct Walk
{
    DWORD64 pc[kMaxFrames];
    DWORD64 frame[kMaxFrames];
    DWORD64 stack[kMaxFrames];
    int count;
};

// One walk a thread: a faulting thread walks while another may fault too.
thread_local Walk t_walk;

_Unwind_Reason_Code Collect(struct _Unwind_Context* context, void* raw)
{
    auto* walk = static_cast<Walk*>(raw);
    const DWORD64 pc = _Unwind_GetIP(context);
    if (pc == 0 || walk->count >= kMaxFrames)
        return _URC_END_OF_STACK;
    walk->pc[walk->count] = pc;
    walk->stack[walk->count] = _Unwind_GetCFA(context);
#if defined(__x86_64__)
    walk->frame[walk->count] = _Unwind_GetGR(context, 6); // rbp
#else
    walk->frame[walk->count] = 0;
#endif
    ++walk->count;
    return _URC_NO_REASON;
}

// The frame the walk starts from: the one at the given instruction (its low
// half is enough, as a 32-bit context gives it), else the innermost.
int FirstFrame(const Walk& walk, DWORD64 pc)
{
    for (int i = 0; i < walk.count; ++i)
        if (walk.pc[i] == pc || (pc >> 32 == 0 && (walk.pc[i] & 0xFFFFFFFFu) == pc))
            return i;
    return 0;
}

BOOL WINAPI StackWalk64(DWORD, HANDLE, HANDLE, LPSTACKFRAME64 frame, PVOID, PREAD_PROCESS_MEMORY_ROUTINE64,
                        PFUNCTION_TABLE_ACCESS_ROUTINE64, PGET_MODULE_BASE_ROUTINE64, PTRANSLATE_ADDRESS_ROUTINE64)
{
    if (frame == nullptr)
        return FALSE;
    Walk& walk = t_walk;
    int index;
    if (frame->Reserved[0] == 0)
    {
        walk.count = 0;
        _Unwind_Backtrace(Collect, &walk);
        index = FirstFrame(walk, frame->AddrPC.Offset);
    }
    else
    {
        index = static_cast<int>(frame->Reserved[0]);
    }
    if (index >= walk.count)
        return FALSE;
    frame->AddrPC.Offset = walk.pc[index];
    frame->AddrReturn.Offset = index + 1 < walk.count ? walk.pc[index + 1] : 0;
    frame->AddrFrame.Offset = walk.frame[index];
    frame->AddrStack.Offset = walk.stack[index];
    frame->AddrPC.Mode = frame->AddrReturn.Mode = frame->AddrFrame.Mode = frame->AddrStack.Mode = AddrModeFlat;
    frame->Reserved[0] = static_cast<DWORD64>(index + 1);
    return TRUE;
}

// Any address inside a loaded module has unwind tables to offer.
PVOID WINAPI SymFunctionTableAccess64(HANDLE, DWORD64 address)
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

DWORD64 WINAPI SymGetModuleBase64(HANDLE, DWORD64 address)
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0)
        return 0;
    return reinterpret_cast<DWORD64>(info.dli_fbase);
}

// Any function pointer goes out as FARPROC, as GetProcAddress gives it.
template <typename Function> FARPROC AsProc(Function* function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

_Unwind_Reason_Code Skip(struct _Unwind_Context*, void*)
{
    return _URC_NO_REASON;
}
} // namespace

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    if (lpLibFileName != nullptr &&
        (strcasecmp(lpLibFileName, "IMAGEHLP.DLL") == 0 || strcasecmp(lpLibFileName, "IMAGEHLP") == 0))
    {
        // The unwinder reads its tables on first use: not inside a fault.
        _Unwind_Backtrace(Skip, nullptr);
        SetLastError(ERROR_SUCCESS);
        return ImageHlpModule();
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (hModule == ImageHlpModule() && lpProcName != nullptr)
    {
        if (std::strcmp(lpProcName, "StackWalk64") == 0)
            return AsProc(&StackWalk64);
        if (std::strcmp(lpProcName, "SymFunctionTableAccess64") == 0)
            return AsProc(&SymFunctionTableAccess64);
        if (std::strcmp(lpProcName, "SymGetModuleBase64") == 0)
            return AsProc(&SymGetModuleBase64);
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    if (hLibModule == ImageHlpModule())
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
