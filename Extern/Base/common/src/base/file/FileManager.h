// The virtual file system: every file the library opens is named by a
// virtual path ('/' separated, at most 255 characters) in which a mounted name
// such as "/disks/" or "/exedir/" stands for a device or a place on a device.
//
// Status codes: 0 success, 2 name already mounted, 3 no such mount, 4 alias
// target not covered, 5 path not covered (or not a directory). Failures a
// caller must handle are raised as nok::FileException kinds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Win32.h"
#include "base/RefCounted.h"
#include "base/file/FileDevice.h"

enum : uint32_t
{
    FileStatus_Ok = 0,
    FileStatus_AlreadyMounted = 2,
    FileStatus_NoSuchMount = 3,
    FileStatus_TargetNotCovered = 4,
    FileStatus_NotCovered = 5,
};

// A mounted name: a device, or an alias of a place on a device.
class FileMount : public RefCounted
{
public:
    enum : uint32_t
    {
        Kind_Alias = 0,
        Kind_Device = 1,
    };

    // Mount records live on the pool allocator.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    std::string m_Name;
    uint32_t m_ul_Kind = Kind_Device;
    RefPtr<FileDevice> m_pDevice;
    // Alias only: the target as given and the device path it resolved to.
    std::string m_Target;
    std::string m_DevicePrefix;
};

class FileManager
{
public:
    static FileManager* GetInstance();
    static FileManager* Get() { return ms_pInstance ? ms_pInstance : GetInstance(); }
    static FileManager* ms_pInstance;

    // '\' separates like '/'. 0 resolved; 5 when no mount covers the path, it
    // is longer than 255 characters, or it climbs out of the mount it names.
    uint32_t ResolvePath(const char* path, ResolvedPath* resolved);
    bool Exists(const char* path);
    bool IsDirectory(const char* path);
    // 0 when the path is a directory (it becomes the current directory), 5 otherwise.
    uint32_t SetCurrentDirectory(const char* path);
    const char* GetCurrentDirectory() const { return m_sz_CurrentDirectory; }
    // The device's file object; nok::FileNotFoundException "Virtual path not
    // found" (code 2) when no mount covers the path.
    FileObject* Open(const char* path, uint32_t openFlags);
    // With perLevel, every missing folder along the path (which then ends
    // with '/'); a prefix no mount covers raises "Virtual path not found" (code 3).
    void CreateDirectories(const char* path, bool perLevel);

    uint32_t FindMount(const char* name, RefPtr<FileMount>* mount);
    // The reference passes to the manager; it is dropped when the name is taken.
    uint32_t MountDevice(const char* name, RefPtr<FileDevice> device);
    uint32_t MountAlias(const char* name, const char* target);
    uint32_t Unmount(const char* name);

    // "C:\GAMES\X.BF" -> "/c/games/x.bf".
    static void NativeToVirtual(const char* native, char* out, uint32_t size);

    // Mounts "/cdroms/" and "/disks/" when missing, then one alias per drive
    // of the mask ("/c/" for "/disks/c:/"), dropping the aliases of drives
    // that left the mask.
    void MountDrives();
    void MountDrives(uint32_t driveMask, uint32_t (*driveType)(const char* root));

    CRITICAL_SECTION* GetLock() { return &m_st_Lock; }

private:
    FileManager();
    ~FileManager();
    static void Exit();

    // The first mount not less than the key.
    size_t LowerBound(const char* key) const;
    // The mount whose name begins the key (name lookups), or npos.
    size_t FindByName(const char* key) const;
    // The mount covering an absolute path (resolution), or null.
    FileMount* FindCovering(const char* path) const;
    void Insert(FileMount* mount);
    // Device path of an absolute path through a covering mount; false when the
    // path climbs out of the mount.
    bool Resolve(const char* absolute, ResolvedPath* resolved);

    char m_sz_CurrentDirectory[nok::PathSize];
    std::vector<RefPtr<FileMount>> m_Mounts;
    CRITICAL_SECTION m_st_Lock;
};
