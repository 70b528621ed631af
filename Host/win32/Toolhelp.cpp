// Module snapshots from /proc/self/maps: every file mapped into the process is
// a module, from its lowest to its highest mapped address. A crash report
// lists them from inside the fault filter, so nothing here uses the engine's
// heap.
#include "Kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace host::kernel;

namespace
{
// One mapped file under its Linux path; end is one past its last byte. The path is stored inline,
// so an entry needs no allocation of its own.
struct Module
{
    uintptr_t base;
    uintptr_t end;
    char path[MAX_PATH];
};

// The module list is filled once at creation; next is the walk's position. It belongs to the
// snapshot, so all users of one handle advance the same walk.
struct SnapshotObject : Object
{
    SnapshotObject() : Object(Kind::Snapshot) {}
    std::vector<Module, MallocAllocator<Module>> modules;
    size_t next = 0;
};

// The whole of /proc/self/maps, NUL-terminated, in malloc memory.
char* ReadMaps()
{
    // Null when the file cannot be opened or memory runs out; otherwise the caller must free the
    // text.
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    size_t size = 0, room = 16384;
    char* text = static_cast<char*>(std::malloc(room));
    while (text != nullptr)
    {
        // Keeps at least 4096 bytes free before each read, and the read leaves one byte for the
        // closing zero.
        if (room - size < 4096)
        {
            char* grown = static_cast<char*>(std::realloc(text, room * 2));
            if (grown == nullptr)
            {
                std::free(text);
                text = nullptr;
                break;
            }
            text = grown;
            room *= 2;
        }
        const ssize_t n = read(fd, text + size, room - size - 1);
        // End of file and a read error both stop here, and what was read so far is used.
        if (n <= 0)
            break;
        size += static_cast<size_t>(n);
    }
    close(fd);
    if (text != nullptr)
        text[size] = '\0';
    return text;
}

// Merges the mappings of one file into one module. Ranges 0x1000-0x2000 and 0x5000-0x6000 of the
// same path give base 0x1000 and end 0x6000, the gap included.
void Collect(SnapshotObject& snap)
{
    char* text = ReadMaps();
    if (text == nullptr)
        return;
    for (char* line = text; *line != '\0';)
    {
        char* eol = std::strchr(line, '\n');
        if (eol != nullptr)
            *eol = '\0';
        unsigned long long start = 0, end = 0;
        // Filled by %n, which does not add to sscanf's result; only start and end count, hence the
        // test for 2. Mappings without a file, or with names such as [heap], fail the '/' test.
        int pathAt = 0;
        // start-end perms offset dev inode path
        if (std::sscanf(line, "%llx-%llx %*s %*s %*s %*s %n", &start, &end, &pathAt) >= 2 && pathAt > 0 &&
            line[pathAt] == '/')
        {
            const char* path = line + pathAt;
            Module* found = nullptr;
            for (Module& m : snap.modules)
                if (std::strcmp(m.path, path) == 0)
                    found = &m;
            if (found != nullptr)
            {
                if (start < found->base)
                    found->base = static_cast<uintptr_t>(start);
                if (end > found->end)
                    found->end = static_cast<uintptr_t>(end);
            }
            else if (std::strlen(path) + 2 < MAX_PATH) // room for "C:"
            {
                Module m{static_cast<uintptr_t>(start), static_cast<uintptr_t>(end), {}};
                std::memcpy(m.path, path, std::strlen(path) + 1);
                snap.modules.push_back(m);
            }
        }
        if (eol == nullptr)
            break;
        line = eol + 1;
    }
    std::free(text);
}

// size must be at least 1, since size - 1 would wrap at 0. Longer text is cut.
void CopyBounded(char* out, size_t size, const char* text)
{
    const size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Shared by Module32First and Module32Next: first rewinds the walk, then the module at next is
// copied out.
BOOL Fill(HANDLE hSnapshot, LPMODULEENTRY32 lpme, bool first)
{
    std::shared_ptr<SnapshotObject> snap = LookupAs<SnapshotObject>(hSnapshot, Kind::Snapshot);
    if (!snap || lpme == nullptr || lpme->dwSize < sizeof(MODULEENTRY32))
    {
        // An empty snap means the handle was the problem; otherwise it was the caller's record or
        // its dwSize.
        SetLastError(snap ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (first)
        snap->next = 0;
    // next is not advanced here, so further calls keep failing until Module32First rewinds.
    if (snap->next >= snap->modules.size())
    {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const Module& m = snap->modules[snap->next++];
    lpme->th32ModuleID = 1;
    lpme->th32ProcessID = GetCurrentProcessId();
    lpme->GlblcntUsage = 0xFFFF;
    lpme->ProccntUsage = 0xFFFF;
    lpme->modBaseAddr = reinterpret_cast<BYTE*>(m.base);
    const uintptr_t span = m.end - m.base;
    // The field has 32 bits; a wider span is capped rather than losing its high bits.
    lpme->modBaseSize = span > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(span);
    lpme->hModule = reinterpret_cast<HMODULE>(m.base);
    const char* slash = std::strrchr(m.path, '/');
    CopyBounded(lpme->szModule, sizeof lpme->szModule, slash != nullptr ? slash + 1 : m.path);
    // "C:" and backslashes, as GetModuleFileNameA gives them.
    lpme->szExePath[0] = 'C';
    lpme->szExePath[1] = ':';
    // Collect admits only paths that fit together with "C:", so nothing is cut here.
    CopyBounded(lpme->szExePath + 2, sizeof lpme->szExePath - 2, m.path);
    for (char* p = lpme->szExePath; *p != '\0'; ++p)
        if (*p == '/')
            *p = '\\';
    return TRUE;
}
} // namespace

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID)
{
    if ((dwFlags & TH32CS_SNAPMODULE) == 0 || (th32ProcessID != 0 && th32ProcessID != GetCurrentProcessId()))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Object and reference count share one block from the malloc allocator, in keeping with the
    // rule against the engine's heap.
    auto snap = std::allocate_shared<SnapshotObject>(MallocAllocator<SnapshotObject>());
    // If the maps cannot be read the snapshot is still valid but empty, and Module32First then
    // reports ERROR_NO_MORE_FILES.
    Collect(*snap);
    SetLastError(ERROR_SUCCESS);
    return Insert(std::move(snap));
}

BOOL Module32First(HANDLE hSnapshot, LPMODULEENTRY32 lpme)
{
    return Fill(hSnapshot, lpme, true);
}

BOOL Module32Next(HANDLE hSnapshot, LPMODULEENTRY32 lpme)
{
    return Fill(hSnapshot, lpme, false);
}
