/*
 * Opens and closes the data bigfile, whose state lives in BIG_gst and BIG_gull_FileSize. BIG_Open
 * opens the path twice: as a C handle, from which the header and FAT are read, and through
 * FileManager for the disk cache. The header, FAT and stream table are then loaded in that order,
 * as each step relies on the one before. BIG_Close releases the FAT, the cache and both files.
 */
#include "BIGopen.h"

#include "BIGdefs.h"
#include "BIGfat.h"
#include "BIGfatal.h"
#include "BIGprivate.h"
#include "LOAdefs.h"
#include "WORload.h"

#include "Win32.h"
#include "base/file/FileManager.h"
#include "memory/Allocator.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#define BIGOPEN_SOURCE BIG_SOURCE_DIR "BIGopen.cpp"

BIG_tdst_Global BIG_gst;
uint64_t BIG_gull_FileSize = 0;

namespace
{
constexpr uint32_t VirtualPathSize = 256;

// Leaves the file at its start, where BIG_ReadHeader expects it. A failure gives 0.
uint64_t FileSizeOf(FILE* file)
{
    if (fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t size = ftello(file);
    fseeko(file, 0, SEEK_SET);
    return size > 0 ? uint64_t(size) : 0;
}
} // namespace

char BIG_gsz_OpenPath[260];

void BIG_Open(const char* path)
{
    BIG_gst = BIG_tdst_Global{};
    BIG_gull_FileSize = 0;
    std::snprintf(BIG_gsz_OpenPath, sizeof BIG_gsz_OpenPath, "%s", path ? path : "");

    char nativePath[1024];
    if (!host::ToLinuxPath(path, nativePath, sizeof nativePath))
        nativePath[0] = 0;
    BIG_gst.h_CLibFileHandle = std::fopen(nativePath, "rb");

    char virtualPath[VirtualPathSize];
    FileManager::NativeToVirtual(path, virtualPath, sizeof virtualPath);
    FileObject* file = FileManager::Get()->Open(virtualPath, OpenFlag_Read);
    // Failing to open here is not fatal; there is just no disk cache.
    if (file != nullptr)
    {
        BIG_gst.p_VfsFile = file;
        BIG_Cache_Create(file);
    }

    if (BIG_gst.h_CLibFileHandle == 0L)
    {
        // Second attempt: gives the owner write permission if the file exists, then opens for
        // update.
        if (access(nativePath, W_OK) != 0)
        {
            struct stat info;
            if (stat(nativePath, &info) == 0)
                chmod(nativePath, info.st_mode | S_IWUSR);
            BIG_gst.h_CLibFileHandle = std::fopen(nativePath, "r+b");
        }
        if (BIG_gst.h_CLibFileHandle == 0L)
            BIG_Fatal(BIGOPEN_SOURCE, 169, "(BIG_gst.h_CLibFileHandle != 0L)", "Unable to open file", path);
    }
    // Needed before BIG_ReadFat, which checks the header's counts against it.
    BIG_gull_FileSize = FileSizeOf(BIG_gst.h_CLibFileHandle);

    BIG_ReadHeader();
    BIG_ReadFat();
    BIG_LoadStreamTable();
    WOR_LoadWorldListIndex();
    std::strncpy(BIG_gst.ac_Path, path, BIG_PathSize - 1);
    BIG_gst.ac_Path[BIG_PathSize - 1] = 0;
}

void BIG_Close()
{
    LOA_gull_TablesChange++;
    LOA_KeyTable_Free(&BIG_gst.st_FatKeys);
    nok::Free(BIG_gst.dst_FatTable);
    BIG_gst.dst_FatTable = nullptr;
    // Left over only when a read of the FAT failed.
    nok::Free(BIG_gst.dst_FileTable);
    BIG_gst.dst_FileTable = nullptr;

    // The cache stream and the file object belong to this open: release them,
    // so that an open after a close does not keep the old file's blocks.
    BIG_Cache_Destroy();
    // Only after BIG_Cache_Destroy, since the cache was created on this object.
    delete BIG_gst.p_VfsFile;
    BIG_gst.p_VfsFile = nullptr;

    if (BIG_gst.h_CLibFileHandle != 0L)
    {
        if (std::fclose(BIG_gst.h_CLibFileHandle) != 0)
        {
            // The handle is unusable after fclose even when that fails.
            BIG_gst.h_CLibFileHandle = 0L;
            BIG_Fatal(BIGOPEN_SOURCE, 229, "fclose(BIG_gst.h_CLibFileHandle) == 0", "fclose error");
        }
        BIG_gst.h_CLibFileHandle = 0L;
    }
}
