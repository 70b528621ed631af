/*
 * Turns virtual paths such as "/c/games/a.txt" into a device and a path on it, and passes file
 * operations on to that device. A table of mounts, sorted by name, drives this: Resolve makes the
 * path absolute, finds the mount that covers it and appends the rest to the mount's device prefix.
 * The constructor fills the table in a fixed order, since the drive aliases resolve through
 * "/disks/", and "/exedir/" and the current directory through the drive aliases. Path operations
 * share one lock, which a thread may enter again while holding it, as SetCurrentDirectory does
 * through IsDirectory.
 */
#include "base/file/FileManager.h"

#include <cstring>

#include "base/Exception.h"
#include "base/InstanceManager.h"
#include "base/file/DiskCache.h"
#include "base/file/Win32FileDevice.h"
#include "base/memory/Allocator.h"

namespace
{
SingletonSlot<FileManager> s_st_Slot;

// Holds the manager's lock for a scope (operations nest: a device's open may
// call back into the manager).
class ManagerLock
{
public:
    explicit ManagerLock(CRITICAL_SECTION* lock) : m_pLock(lock) { EnterCriticalSection(m_pLock); }
    ~ManagerLock() { LeaveCriticalSection(m_pLock); }
    ManagerLock(const ManagerLock&) = delete;
    ManagerLock& operator=(const ManagerLock&) = delete;

private:
    CRITICAL_SECTION* m_pLock;
};

// Appends the path below a mount to the device path: "." and empty components are
// dropped and ".." goes up one component. False when ".." would leave the mount,
// so no path from data reaches outside the mount it names.
bool AppendBelowMount(char* out, const char* rest)
{
    uint32_t length = static_cast<uint32_t>(std::strlen(out));
    // The length of the prefix is the floor that ".." cannot pass. With the prefix "c:/games/" and
    // the rest "a/../b.txt", the text grows to "c:/games/a/", falls back to "c:/games/" and ends
    // as "c:/games/b.txt".
    const uint32_t root = length;
    bool trailingSlash = false;
    const char* p = rest;
    while (*p)
    {
        const char* end = p;
        while (*end && *end != '/')
            ++end;
        const uint32_t n = static_cast<uint32_t>(end - p);
        trailingSlash = *end == '/';
        if (n == 0 || (n == 1 && p[0] == '.'))
            trailingSlash = true;
        else if (n == 2 && p[0] == '.' && p[1] == '.')
        {
            // Nothing is left below the mount to go up from.
            if (length == root)
                return false;
            // Back to the end of the previous component, or the mount's root.
            --length;
            // The separator at the end is already dropped, so this stops just after the one before
            // it.
            while (length > root && out[length - 1] != '/')
                --length;
            trailingSlash = true;
        }
        else
        {
            // Leaves room for the component, its separator and the final zero.
            if (length + n + 1 >= nok::PathSize)
                return false;
            std::memcpy(out + length, p, n);
            length += n;
            out[length++] = '/';
            trailingSlash = *end == '/';
        }
        p = *end ? end + 1 : end;
    }
    // Components were written with a separator after each; keep it only where the
    // path asked for a folder.
    if (length > root && out[length - 1] == '/' && !trailingSlash)
        --length;
    out[length] = 0;
    return true;
}
} // namespace

FileManager* FileManager::ms_pInstance = nullptr;

void* FileMount::operator new(size_t size)
{
    // Throws when memory runs out, so a mount expression never yields null.
    return Allocator::MallocOrThrow(nok::GetAllocator(nok::Allocator_Pool), static_cast<uint32_t>(size));
}

void FileMount::operator delete(void* p)
{
    nok::Free(p);
}

FileManager* FileManager::GetInstance()
{
    FileManager* instance = Singleton_Acquire(
        s_st_Slot, "FileManager", [] { return new FileManager; }, &FileManager::Exit);
    ms_pInstance = instance;
    return instance;
}

void FileManager::Exit()
{
    ms_pInstance = nullptr;
    Singleton_Release(s_st_Slot, [](FileManager* manager) { delete manager; });
}

namespace
{
// GetDriveTypeA has the Windows calling convention, which on 32-bit x86 differs from that of the
// plain function pointer MountDrives takes; this wrapper bridges the two.
uint32_t SystemDriveType(const char* root)
{
    return GetDriveTypeA(root);
}

// Native form to virtual form in place: lower case, '/' separators and the
// drive's colon gone ("c:/games/" -> "/c/games/").
void ToVirtualInPlace(char* text)
{
    nok::LowerCase(text);
    for (char* p = text; *p; ++p)
        if (*p == '\\')
            *p = '/';
    // The first character is tested before the second, so an empty text is not read past its end.
    // The letter moves into the colon's place, which keeps the length unchanged.
    if (text[0] && text[1] == ':')
    {
        text[1] = text[0];
        text[0] = '/';
    }
}
} // namespace

FileManager::FileManager()
{
    InitializeCriticalSection(&m_st_Lock);
    // Stays in force if the process's directory cannot be had or is not found below. The
    // constructor mounts nothing under this name, so relative paths then fail to resolve.
    nok::BoundedCopy(m_sz_CurrentDirectory, "/?/", nok::PathSize - 1, nok::PathSize);

    // Done before MountDrives creates the devices, because the file device reads its block size
    // from this configuration.
    nok::DiskCache::Get()->Configure(nok::DiskCache::DefaultTotalSize, nok::DiskCache::DefaultBlockSize);

    MountDrives();

    char path[nok::PathSize];
    const DWORD length = GetModuleFileNameA(nullptr, path, nok::PathSize);
    // GetModuleFileNameA returns the buffer size when it had to cut the path, so a result of
    // PathSize is rejected.
    if (length > 0 && length < nok::PathSize)
    {
        path[length] = 0;
        // The folder: cut after the last separator.
        char* cut = nullptr;
        for (char* p = path; *p; ++p)
            if (*p == '\\' || *p == '/')
                cut = p + 1;
        if (cut)
            *cut = 0;
        ToVirtualInPlace(path);
        MountAlias("/exedir/", path);
    }

    // Asking for one character less keeps room for the separator added below: at most PathSize - 2
    // characters come back, then '/' and the zero.
    const DWORD cwd = GetCurrentDirectoryA(nok::PathSize - 1, path);
    if (cwd > 0 && cwd < nok::PathSize - 1)
    {
        path[cwd] = 0;
        ToVirtualInPlace(path);
        const size_t n = std::strlen(path);
        if (n > 0 && path[n - 1] != '/')
        {
            path[n] = '/';
            path[n + 1] = 0;
        }
        // Sets this manager's directory, not the process's. It needs the drive mounts, since it
        // asks the device whether the folder exists.
        SetCurrentDirectory(path);
    }
}

FileManager::~FileManager()
{
    // Devices go with their last mount; their workers end here.
    m_Mounts.clear();
    DeleteCriticalSection(&m_st_Lock);
}

// Binary search for the first mount whose name does not sort before the key. The comparison is
// limited to the mount name's length, so "/c/" counts as equal to "/c/games/a.txt" and the search
// stops at the mount above a path.
size_t FileManager::LowerBound(const char* key) const
{
    size_t low = 0, high = m_Mounts.size();
    while (low < high)
    {
        const size_t mid = (low + high) / 2;
        const std::string& name = m_Mounts[mid]->m_Name;
        if (nok::BoundedCompare(name.c_str(), key, static_cast<uint32_t>(name.size())) == -1)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Returns size_t(-1) when nothing matches, so callers test for it before they index m_Mounts.
size_t FileManager::FindByName(const char* key) const
{
    const size_t i = LowerBound(key);
    if (i < m_Mounts.size())
    {
        const std::string& name = m_Mounts[i]->m_Name;
        if (nok::BoundedCompare(key, name.c_str(), static_cast<uint32_t>(name.size())) == 0)
            return i;
    }
    return size_t(-1);
}

FileMount* FileManager::FindCovering(const char* path) const
{
    // The search may land on a mount that merely sorts after the path, so the name must also be
    // found at the path's very start. With "/c/" and "/disks/" mounted, "/d/x" lands on "/disks/"
    // and is turned down.
    const size_t i = LowerBound(path);
    if (i < m_Mounts.size() && nok::Search(path, m_Mounts[i]->m_Name.c_str()) == path)
        return m_Mounts[i].Get();
    return nullptr;
}

// Inserting at the lower bound keeps the table sorted, which both lookups depend on.
void FileManager::Insert(FileMount* mount)
{
    m_Mounts.insert(m_Mounts.begin() + static_cast<ptrdiff_t>(LowerBound(mount->m_Name.c_str())),
                    RefPtr<FileMount>(mount));
}

// The caller holds the lock. False means no mount covers the path, ".." would leave the mount, or
// a text does not fit; the device must not be used then.
bool FileManager::Resolve(const char* path, ResolvedPath* resolved)
{
    char given[nok::PathSize];
    if (std::strlen(path) >= nok::PathSize)
        return false;
    nok::BoundedCopy(given, path, nok::PathSize - 1, nok::PathSize);
    for (char* p = given; *p; ++p)
        if (*p == '\\')
            *p = '/';

    // Keeps the path as given apart from its separators; a relative one stays relative here.
    nok::BoundedCopy(resolved->m_sz_VirtualPath, given, nok::PathSize - 1, nok::PathSize);
    resolved->m_sz_DevicePath[0] = 0;
    resolved->m_pDevice.Release();

    const bool relative = given[0] != '/';
    const PathText absolute(given, relative ? m_sz_CurrentDirectory : nullptr);
    // Each part may fit by itself while the two joined do not.
    if (relative && std::strlen(m_sz_CurrentDirectory) + std::strlen(given) >= nok::PathSize)
        return false;

    FileMount* mount = FindCovering(absolute.Get());
    if (!mount)
        return false;

    char device[nok::PathSize];
    // A device mount starts from an empty prefix, so "/disks/c:/x" becomes "c:/x". An alias starts
    // from its stored one: "/c/x" with the prefix "c:/" gives the same.
    nok::BoundedCopy(device, mount->m_ul_Kind == FileMount::Kind_Alias ? mount->m_DevicePrefix.c_str() : "",
                     nok::PathSize - 1, nok::PathSize);
    if (!AppendBelowMount(device, absolute.Get() + mount->m_Name.size()))
        return false;

    nok::BoundedCopy(resolved->m_sz_DevicePath, device, nok::PathSize - 1, nok::PathSize);
    resolved->m_pDevice = mount->m_pDevice;
    return true;
}

// The result holds a reference to the device, so it outlives an Unmount that comes after the lock
// is left.
uint32_t FileManager::ResolvePath(const char* path, ResolvedPath* resolved)
{
    ManagerLock lock(&m_st_Lock);
    return Resolve(path, resolved) ? FileStatus_Ok : FileStatus_NotCovered;
}

bool FileManager::Exists(const char* path)
{
    ManagerLock lock(&m_st_Lock);
    ResolvedPath resolved;
    // An uncovered path is simply absent: the test stops before the null device is called, and
    // nothing is thrown.
    return Resolve(path, &resolved) && resolved.m_pDevice->Exists(resolved);
}

bool FileManager::IsDirectory(const char* path)
{
    ManagerLock lock(&m_st_Lock);
    ResolvedPath resolved;
    return Resolve(path, &resolved) && resolved.m_pDevice->IsDirectory(resolved);
}

uint32_t FileManager::SetCurrentDirectory(const char* path)
{
    ManagerLock lock(&m_st_Lock);
    // Checked while the old directory is still set, because a relative path is meant against that
    // one.
    if (!IsDirectory(path))
        return FileStatus_NotCovered;
    // Kept in absolute form, so that later relative paths resolve.
    const PathText absolute(path, path[0] == '/' || path[0] == '\\' ? nullptr : m_sz_CurrentDirectory);
    nok::BoundedCopy(m_sz_CurrentDirectory, absolute.Get(), nok::PathSize - 1, nok::PathSize);
    for (char* p = m_sz_CurrentDirectory; *p; ++p)
        if (*p == '\\')
            *p = '/';
    return FileStatus_Ok;
}

FileObject* FileManager::Open(const char* path, uint32_t openFlags)
{
    ManagerLock lock(&m_st_Lock);
    ResolvedPath resolved;
    if (!Resolve(path, &resolved))
        nok::ThrowFileException("Virtual path not found", path, "", nullptr, nok::FileError_PathNotFound, 0);
    return resolved.m_pDevice->Open(resolved, openFlags);
}

void FileManager::CreateDirectories(const char* path, bool perLevel)
{
    ManagerLock lock(&m_st_Lock);
    char copy[nok::PathSize];
    nok::BoundedCopy(copy, path, nok::PathSize - 1, nok::PathSize);

    const auto createStep = [this](const char* step)
    {
        if (IsDirectory(step))
            return;
        ResolvedPath resolved;
        if (!Resolve(step, &resolved))
            nok::ThrowFileException("Virtual path not found", step, "", nullptr, nok::FileError_VirtualPathNotFound, 0);
        resolved.m_pDevice->CreateDirectory(resolved);
    };

    if (!perLevel)
    {
        createStep(copy);
        return;
    }
    // Cuts the copy after each separator in turn: "/c/a/b/" gives "/c/", "/c/a/" and "/c/a/b/".
    // Text after the last separator is not created, so "/c/a/b.txt" makes only "/c/a/".
    for (char* p = copy[0] == '/' ? copy + 1 : copy; *p; ++p)
        if (*p == '/' || *p == '\\')
        {
            const char kept = p[1];
            p[1] = 0;
            createStep(copy);
            p[1] = kept;
        }
}

uint32_t FileManager::FindMount(const char* name, RefPtr<FileMount>* mount)
{
    ManagerLock lock(&m_st_Lock);
    // Emptied first, so a failed search does not leave the caller with an earlier mount.
    mount->Release();
    const size_t i = FindByName(name);
    if (i == size_t(-1))
        return FileStatus_NoSuchMount;
    *mount = m_Mounts[i];
    return FileStatus_Ok;
}

uint32_t FileManager::MountDevice(const char* name, RefPtr<FileDevice> device)
{
    ManagerLock lock(&m_st_Lock);
    if (FindByName(name) != size_t(-1))
        return FileStatus_AlreadyMounted;
    FileMount* mount = new FileMount;
    mount->m_Name = name;
    mount->m_ul_Kind = FileMount::Kind_Device;
    mount->m_pDevice = static_cast<RefPtr<FileDevice>&&>(device);
    Insert(mount);
    return FileStatus_Ok;
}

uint32_t FileManager::MountAlias(const char* name, const char* target)
{
    ManagerLock lock(&m_st_Lock);
    if (FindByName(name) != size_t(-1))
        return FileStatus_AlreadyMounted;
    ResolvedPath resolved;
    if (!Resolve(target, &resolved))
        return FileStatus_TargetNotCovered;
    FileMount* mount = new FileMount;
    mount->m_Name = name;
    mount->m_ul_Kind = FileMount::Kind_Alias;
    mount->m_Target = target;
    // The target is resolved once, here. "/exedir/" on "/c/games/" stores "c:/games/" and the
    // device itself, so the alias keeps working after the mount it was resolved through is gone.
    mount->m_DevicePrefix = resolved.m_sz_DevicePath;
    mount->m_pDevice = resolved.m_pDevice;
    Insert(mount);
    return FileStatus_Ok;
}

uint32_t FileManager::Unmount(const char* name)
{
    ManagerLock lock(&m_st_Lock);
    const size_t i = FindByName(name);
    if (i == size_t(-1))
        return FileStatus_NoSuchMount;
    // Drops the table's reference only; the device lives on while an alias or a resolved path
    // still refers to it.
    m_Mounts.erase(m_Mounts.begin() + static_cast<ptrdiff_t>(i));
    return FileStatus_Ok;
}

void FileManager::NativeToVirtual(const char* native, char* out, uint32_t size)
{
    // Without this, size - 1 would wrap round to the largest value.
    if (size == 0)
        return;
    nok::BoundedCopy(out, native, size - 1, size);
    ToVirtualInPlace(out);
}

void FileManager::MountDrives()
{
    MountDrives(GetLogicalDrives(), &SystemDriveType);
}

// Brings the drive aliases in line with the mask and may be called again: "/cdroms/" and "/disks/"
// are kept if present, and MountAlias refuses a name already mounted.
void FileManager::MountDrives(uint32_t driveMask, uint32_t (*driveType)(const char* root))
{
    ManagerLock lock(&m_st_Lock);
    if (FindByName("/cdroms/") == size_t(-1))
        MountDevice("/cdroms/", RefPtr<FileDevice>(new Win32FileDevice));
    if (FindByName("/disks/") == size_t(-1))
        MountDevice("/disks/", RefPtr<FileDevice>(new Win32FileDevice));

    for (uint32_t n = 0; n < 32; ++n)
    {
        const char letter = static_cast<char>('a' + n);
        const char name[] = {'/', letter, '/', 0};
        // Bit 0 is drive a, so a mask of 0xC mounts "/c/" and "/d/". A letter whose bit is clear
        // loses its alias.
        if (driveMask & (1u << n))
        {
            const char root[] = {letter, ':', '\\', 0};
            if (driveType(root) != DRIVE_NO_ROOT_DIR)
            {
                const char target[] = {'/', 'd', 'i', 's', 'k', 's', '/', letter, ':', '/', 0};
                MountAlias(name, target);
            }
        }
        else if (FindByName(name) != size_t(-1))
            Unmount(name);
    }
}
