/*
 * Runs the file manager and its disk device against real files in a scratch folder, from opening
 * flags and errors to block reads, writes and cancelled requests. A test reaches a file by its
 * virtual path, hands block requests to the device's worker and compares the result with the bytes
 * on the host. All tests share one file manager and one disk cache, so those that use blocks
 * finish by checking that no block is still referenced; a leaked one would disturb the tests after
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "WorkerGate.h"
#include "base/Exception.h"
#include "base/file/DiskCache.h"
#include "base/file/FileManager.h"
#include "base/file/Win32FileDevice.h"

namespace
{
// The sizes expected further down rest on a block of 262144 bytes: a file of 307200 bytes leaves
// 45056 for its second block.
constexpr uint32_t kBlock = nok::DiskCache::DefaultBlockSize;

// Lets a unique_ptr own the file that the manager hands out. Tests declare the folder before the
// file, so the file is destroyed first and the folder is removed after it.
struct FileDeleter
{
    void operator()(FileObject* file) const { delete file; }
};
using FilePtr = std::unique_ptr<FileObject, FileDeleter>;

FilePtr Open(const std::string& path, uint32_t flags)
{
    return FilePtr(FileManager::Get()->Open(path.c_str(), flags));
}

// Runs an open that must fail; returns the exception.
template <class E> E OpenFails(const std::string& path, uint32_t flags)
{
    // An exception of another type is not caught here and fails the test by leaving it. An open
    // that succeeds by mistake gives a temporary owner, which deletes the file at once.
    try
    {
        Open(path, flags);
    }
    catch (const E& e)
    {
        // Returns a copy of type E, so asking for the base FileException keeps just the base part
        // of a more specific exception.
        return e;
    }
    ADD_FAILURE() << "no exception for " << path;
    // ADD_FAILURE does not stop the test, so the caller still needs an object to question. Its
    // file error of 99 matches none of the codes expected below.
    return E("", "", "", nullptr, 99, 0);
}

TEST(Win32FileDevice, OpenFlagsMapToAccessAndDisposition)
{
    struct Case
    {
        uint32_t Flags;
        DWORD Access;
        DWORD Disposition;
    };
    // Bit 0x1 selects reading and its absence writing, and the two sides rank the other bits
    // differently. When writing, 0x20 wins over 0x80, while 0x40 and 0x100 together still give
    // CREATE_NEW, just as no flags do.
    const Case cases[] = {
        {0x1, GENERIC_READ, OPEN_EXISTING},
        {0x1 | 0x40, GENERIC_READ, OPEN_EXISTING},
        {0x1 | 0x80, GENERIC_READ, OPEN_ALWAYS},
        {0x1 | 0x100, GENERIC_READ, TRUNCATE_EXISTING},
        // 0x40 is tested first, then 0x80, then 0x100.
        {0x1 | 0x40 | 0x80 | 0x100, GENERIC_READ, OPEN_EXISTING},
        {0x1 | 0x80 | 0x100, GENERIC_READ, OPEN_ALWAYS},
        {0x0, GENERIC_WRITE, CREATE_NEW},
        {0x20, GENERIC_WRITE, CREATE_ALWAYS},
        {0x20 | 0x80, GENERIC_WRITE, CREATE_ALWAYS},
        {0x80, GENERIC_WRITE, OPEN_ALWAYS},
        {0x40 | 0x100, GENERIC_WRITE, CREATE_NEW},
    };
    for (const Case& c : cases)
    {
        DWORD access = 0, disposition = 0;
        Win32FileDevice::TranslateOpenFlags(c.Flags, &access, &disposition);
        EXPECT_EQ(access, c.Access) << std::hex << c.Flags;
        EXPECT_EQ(disposition, c.Disposition) << std::hex << c.Flags;
    }
}

TEST(Win32FileDevice, OpenFailuresRaiseTheFileExceptionOfTheSystemError)
{
    TempFolder folder;
    folder.Write("exists.bin", {1, 2, 3});

    // 0x41 is 0x1 | 0x40, a read of an existing file. A missing file and a missing folder raise
    // the same exception type, so callers tell them apart by the codes: file error 1 with system
    // error 2 here, 2 with 3 below.
    auto missing = OpenFails<nok::FileNotFoundException>(folder.Virtual("missing.bin"), 0x41);
    EXPECT_EQ(missing.GetFileError(), 1u);
    EXPECT_EQ(missing.GetSystemError(), 2u);
    EXPECT_EQ(std::string(missing.GetMessage()), "File not found - Virtual Path: " + folder.Virtual("missing.bin"));
    // The device path carries the drive as "c:" where the virtual path begins with "/c".
    EXPECT_EQ(std::string(missing.GetDevicePath()), "c:" + folder.Linux("missing.bin"));
    EXPECT_NE(missing.GetDevice(), nullptr);

    auto noFolder = OpenFails<nok::FileNotFoundException>(folder.Virtual("a/b/x.bin"), 0x41);
    EXPECT_EQ(noFolder.GetFileError(), 2u);
    EXPECT_EQ(noFolder.GetSystemError(), 3u);
    EXPECT_STREQ(noFolder.GetMessage(), ("Path not found - Virtual Path: " + folder.Virtual("a/b/x.bin")).c_str());

    // Creating a file that exists.
    auto exists = OpenFails<nok::FileExistsException>(folder.Virtual("exists.bin"), 0x0);
    EXPECT_EQ(exists.GetFileError(), 0u);

    // A folder where a file is expected.
    auto isFolder = OpenFails<nok::FileException>(folder.Virtual(""), 0x41);
    // Caught through the base class, so the code is what identifies this failure.
    EXPECT_EQ(isFolder.GetFileError(), 5u);
}

TEST(Win32FileDevice, MissingFoldersAreCreatedWithFlag2)
{
    TempFolder folder;
    // Reading: the folders come first, then the open raises "File not found".
    auto e = OpenFails<nok::FileNotFoundException>(folder.Virtual("r1/r2/x.bin"), 0x1 | 0x40 | 0x2);
    // Without flag 0x2 the same kind of path gives file error 2, path not found. Getting 1 shows
    // that the folders existed by the time of the open.
    EXPECT_EQ(e.GetFileError(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Linux("r1/r2")));

    // Writing: every folder of the path, then the file.
    FilePtr file = Open(folder.Virtual("w1/w2/w3/out.bin"), 0x20 | 0x2);
    ASSERT_TRUE(file);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Linux("w1/w2/w3/out.bin")));

    // A file in place of a folder: making the folder fails and the open raises.
    folder.Write("plain", {1});
    auto blocked = OpenFails<nok::FileExistsException>(folder.Virtual("plain/sub/x.bin"), 0x20 | 0x2);
    // The exception names the folder that could not be made, not the file that was asked for.
    EXPECT_EQ(std::string(blocked.GetVirtualPath()), folder.Virtual("plain/"));
}

TEST(Win32FileDevice, FolderQuestions)
{
    TempFolder folder;
    folder.Write("file.bin", {1});
    std::filesystem::create_directories(folder.Linux("sub"));
    FileManager* manager = FileManager::Get();

    // Folder paths end in a slash. A regular file written that way must still be answered with
    // false.
    EXPECT_TRUE(manager->IsDirectory(folder.Virtual("sub/").c_str()));
    EXPECT_FALSE(manager->IsDirectory(folder.Virtual("file.bin/").c_str()));
    EXPECT_FALSE(manager->IsDirectory(folder.Virtual("none/").c_str()));
    EXPECT_TRUE(manager->Exists(folder.Virtual("file.bin").c_str()));
    EXPECT_FALSE(manager->Exists(folder.Virtual("none").c_str()));
    // A drive root asks the drive mask.
    EXPECT_TRUE(manager->IsDirectory("/c/"));
    EXPECT_TRUE(manager->IsDirectory("/disks/c:/"));
    EXPECT_FALSE(manager->IsDirectory("/disks/q:/"));

    // With true the missing parent n1 is made as well; the call with false below makes a single
    // folder whose parent is already there.
    manager->CreateDirectories(folder.Virtual("n1/n2/").c_str(), true);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Linux("n1/n2")));
    manager->CreateDirectories(folder.Virtual("single/").c_str(), false);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Linux("single")));

    ResolvedPath resolved;
    // A result of 0 means the path was resolved. The resolved path stays usable after the removal,
    // which lets the second call below show that removing a missing folder raises.
    ASSERT_EQ(manager->ResolvePath(folder.Virtual("single/").c_str(), &resolved), 0u);
    resolved.m_pDevice->RemoveDirectory(resolved);
    EXPECT_FALSE(std::filesystem::exists(folder.Linux("single")));
    EXPECT_THROW(resolved.m_pDevice->RemoveDirectory(resolved), nok::FileNotFoundException);

    ASSERT_EQ(manager->ResolvePath(folder.Virtual("file.bin").c_str(), &resolved), 0u);
    resolved.m_pDevice->Delete(resolved);
    EXPECT_FALSE(std::filesystem::exists(folder.Linux("file.bin")));
    EXPECT_THROW(resolved.m_pDevice->Delete(resolved), nok::FileNotFoundException);
}

TEST(Win32FileDevice, UtfEightNamesOnTheHostAreFoundThroughLowerCasedVirtualPaths)
{
    TempFolder folder;
    // "Été/Ωmega.BIN": both lead bytes (0xC3, 0xCE) are Latin-1 capitals,
    // which the native form's lower-casing changes.
    const std::string name = "\xC3\x89t\xC3\xA9/\xCE\xA9mega.BIN";
    folder.Write(name, {1, 2, 3});
    // Builds the native form by hand, with a drive letter and backslashes, because the conversion
    // under test starts from such a path.
    std::string native = "C:" + folder.Linux(name);
    std::replace(native.begin(), native.end(), '/', '\\');
    char path[nok::PathSize];
    FileManager::NativeToVirtual(native.c_str(), path, sizeof path);
    // Guards the test itself: Latin-1 lower-casing turns 0xC3 into 0xE3, so the original bytes
    // must be gone. If they were still there, the open below would succeed without any search for
    // the host's spelling.
    ASSERT_EQ(std::string(path).find("\xC3\x89"), std::string::npos) << path;
    FilePtr file = Open(path, 0x41);
    EXPECT_EQ(file->GetSize(), 3u);
    EXPECT_TRUE(FileManager::Get()->Exists(path));
}

TEST(Win32FileDevice, ReadRequestEndsAtTheFileEnd)
{
    TempFolder folder;
    const std::vector<uint8_t> bytes = PatternBytes(300 * 1024);
    folder.Write("300k.bin", bytes);
    FilePtr file = Open(folder.Virtual("300k.bin"), 0x41);
    EXPECT_EQ(file->GetSize(), bytes.size());

    // Four blocks are asked for but the file fills just two, 262144 + 45056 = 307200 bytes, so the
    // request must end with two.
    FileRequest* request = file->ReadBlocks(0, 4);
    // The checks that follow need a finished request, so Wait(0) has to wait for completion here
    // and not merely poll.
    ASSERT_TRUE(request->Wait(0));
    ASSERT_EQ(request->GetState(), uint32_t(FileRequest::State_Done));
    ASSERT_EQ(request->GetBlockCount(), 2u);
    EXPECT_EQ(request->GetBlock(0)->m_ul_ValidBytes, kBlock);
    EXPECT_EQ(request->GetBlock(1)->m_ul_ValidBytes, 45056u);
    EXPECT_EQ(request->GetBlock(1)->m_ul_Index, 1u);
    EXPECT_EQ(std::memcmp(request->GetBlock(0)->m_pData, bytes.data(), kBlock), 0);
    EXPECT_EQ(std::memcmp(request->GetBlock(1)->m_pData, bytes.data() + kBlock, 45056), 0);

    // Block 1 again: served from the cache, with its valid bytes.
    FileRequest* again = file->ReadBlocks(1, 1);
    again->Wait(0);
    ASSERT_EQ(again->GetBlockCount(), 1u);
    // Compares the pointers, not the bytes: both requests refer to the same cache block. The first
    // request is still alive at this point and keeps its block referenced.
    EXPECT_EQ(again->GetBlock(0), request->GetBlock(1));
    delete again;
    delete request;

    // Nothing past the end: one empty block.
    FileRequest* past = file->ReadBlocks(5, 1);
    past->Wait(0);
    ASSERT_EQ(past->GetBlockCount(), 1u);
    EXPECT_EQ(past->GetBlock(0)->m_ul_ValidBytes, 0u);
    delete past;
    // Deleting the three requests gave back their references, including both held on block 1.
    EXPECT_EQ(nok::DiskCache::Get()->CountReferenced(), 0u);
}

TEST(Win32FileDevice, WrittenBlocksReachTheFile)
{
    TempFolder folder;
    FilePtr file = Open(folder.Virtual("out.bin"), 0x20);
    nok::DiskCache* cache = nok::DiskCache::Get();
    // One full block and a tail of 100 bytes, 262244 in all, so a block written at the wrong
    // position changes the content or the size.
    const std::vector<uint8_t> bytes = PatternBytes(kBlock + 100, 7);

    // Handed over out of order: the request writes each at its own position.
    CacheBlock* blocks[2] = {cache->Allocate(file.get(), 1), cache->Allocate(file.get(), 0)};
    ASSERT_TRUE(blocks[0] && blocks[1]);
    std::memcpy(blocks[1]->m_pData, bytes.data(), kBlock);
    blocks[1]->m_ul_ValidBytes = kBlock;
    std::memcpy(blocks[0]->m_pData, bytes.data() + kBlock, 100);
    // The valid byte count limits what is written from the block; the file ends at 262144 + 100
    // and not at a block boundary.
    blocks[0]->m_ul_ValidBytes = 100;
    FileRequest* request = file->WriteBlocks(blocks, 2);
    request->Wait(0);
    EXPECT_EQ(request->GetState(), uint32_t(FileRequest::State_Done));
    delete request;
    // The test never releases the two blocks itself. WriteBlocks takes over their references, and
    // they are gone once the request is deleted.
    EXPECT_EQ(cache->CountReferenced(), 0u);
    EXPECT_EQ(file->GetSize(), bytes.size());
    // Closes the file before its content is read back through the host.
    file.reset();
    EXPECT_EQ(folder.Read("out.bin"), bytes);

    // Append: the first write lands after what is there.
    FilePtr appended = Open(folder.Virtual("out.bin"), 0x80 | 0x200);
    // Index 0 counts from the old end of the file here, not from its start.
    CacheBlock* tail = cache->Allocate(appended.get(), 0);
    std::memcpy(tail->m_pData, "xyz", 3);
    tail->m_ul_ValidBytes = 3;
    delete appended->WriteBlocks(&tail, 1);
    // The append makes the file 262247 bytes long; cutting it to 262246 drops the "z", so "xy"
    // remains.
    appended->SetSize(bytes.size() + 2);
    appended.reset();
    std::vector<uint8_t> expected = bytes;
    expected.insert(expected.end(), {'x', 'y'});
    EXPECT_EQ(folder.Read("out.bin"), expected);
}

TEST(Win32FileDevice, ARequestCancelledWhileQueuedNeverRuns)
{
    TempFolder folder;
    folder.Write("data.bin", PatternBytes(3 * kBlock));
    FilePtr file = Open(folder.Virtual("data.bin"), 0x41);
    ResolvedPath resolved;
    ASSERT_EQ(FileManager::Get()->ResolvePath(folder.Virtual("data.bin").c_str(), &resolved), 0u);
    FileDevice* device = resolved.m_pDevice.Get();

    // The callbacks receive the addresses of this gate and of the counters as plain integers, so
    // these must outlive the requests that use them.
    Gate gate;
    std::atomic<int> cancelledCalls{0}, laterCalls{0};
    FileRequest* busy = file->ReadBlocksNotify(0, 1, &GateCallback, reinterpret_cast<uintptr_t>(&gate));
    while (!gate.Entered)
        Sleep(1);
    // The worker is held: this one waits in the queue and is handed back there.
    FileRequest* cancelled = file->ReadBlocksNotify(1, 1, &CountCallback, reinterpret_cast<uintptr_t>(&cancelledCalls));
    // Certain because the loop above has seen the worker enter the gate; without that wait the
    // request might already have been running.
    EXPECT_EQ(cancelled->GetState(), uint32_t(FileRequest::State_Queued));
    // From here on the worker deletes this request, so the test does not touch the pointer again.
    device->CancelRequest(cancelled);
    FileRequest* later = file->ReadBlocksNotify(2, 1, &CountCallback, reinterpret_cast<uintptr_t>(&laterCalls));
    gate.Open = 1;

    // The later request was queued behind the cancelled one. Once it has finished, the worker has
    // passed the cancelled one, and a count of zero is conclusive.
    later->Wait(0);
    busy->Wait(0);
    EXPECT_EQ(gate.Calls, 1);
    EXPECT_EQ(laterCalls, 1);
    EXPECT_EQ(cancelledCalls, 0);
    // 2 is the value CountCallback returns. The counter is checked before this call, since running
    // the callback again would raise it.
    EXPECT_EQ(later->CallCallback(), 2u);
    device->CancelRequest(later);
    device->CancelRequest(busy);
    // The worker deletes handed-back requests and their blocks go back.
    for (int i = 0; i < 5000 && nok::DiskCache::Get()->CountReferenced() != 0; ++i)
        Sleep(1);
    // The loop above gives up after 5000 short sleeps, so a leaked block shows as a failure and
    // not as a hang.
    EXPECT_EQ(nok::DiskCache::Get()->CountReferenced(), 0u);
}
TEST(Win32FileDevice, AReadWithoutAFreeCacheBlockFailsAndGivesBackItsBlocks)
{
    TempFolder folder;
    folder.Write("data.bin", PatternBytes(3 * kBlock));
    folder.Write("holder.bin", {0});
    FilePtr file = Open(folder.Virtual("data.bin"), 0x41);
    // A file of its own owns the blocks taken below, so their indexes cannot coincide with cached
    // blocks of the file being read.
    FilePtr holder = Open(folder.Virtual("holder.bin"), 0x41);
    nok::DiskCache* cache = nok::DiskCache::Get();

    // Every block but one is taken: the read gets its first block, not its second.
    std::vector<CacheBlock*> held;
    // Stops with exactly one block unreferenced: in a cache of 8 blocks, 7 would be held.
    for (uint32_t i = 0; cache->CountReferenced() + 1 < cache->GetBlockCount(); ++i)
    {
        held.push_back(cache->Allocate(holder.get(), i));
        ASSERT_NE(held.back(), nullptr);
    }
    std::atomic<int> calls{0};
    FileRequest* request = file->ReadBlocksNotify(0, 3, &CountCallback, reinterpret_cast<uintptr_t>(&calls));
    // Wait reports that the request has ended, which includes failure. State and IsDone tell the
    // outcome, and the callback is not run for a failed read.
    ASSERT_TRUE(request->Wait(0));
    EXPECT_EQ(request->GetState(), uint32_t(FileRequest::State_Failed));
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->GetBlockCount(), 0u);
    EXPECT_EQ(calls, 0);
    // Just the blocks held by the test are still counted, so the one block the read had obtained
    // was given back.
    EXPECT_EQ(cache->CountReferenced(), uint32_t(held.size()));

    for (CacheBlock* block : held)
        cache->Release(block);
    EXPECT_EQ(cache->CountReferenced(), 0u);

    // With blocks free again the same read succeeds.
    FileRequest* again = file->ReadBlocks(0, 3);
    again->Wait(0);
    EXPECT_EQ(again->GetState(), uint32_t(FileRequest::State_Done));
    EXPECT_EQ(again->GetBlockCount(), 3u);
    ResolvedPath resolved;
    ASSERT_EQ(FileManager::Get()->ResolvePath(folder.Virtual("data.bin").c_str(), &resolved), 0u);
    // The failed request is handed back through the device, while the successful one is simply
    // deleted; either way no reference may remain.
    resolved.m_pDevice->CancelRequest(request);
    delete again;
    EXPECT_EQ(cache->CountReferenced(), 0u);
}
} // namespace
