// A block provider over a file of the virtual file system: every block is a
// disk-cache block read through the file's device.
#pragma once

#include <cstdint>

#include "base/BlockStream.h"

struct CacheBlock;
class FileObject;
class FileRequest;

class FileBlockProvider : public BlockProvider
{
public:
    FileBlockProvider() = default;
    FileBlockProvider(const FileBlockProvider&) = delete;
    FileBlockProvider& operator=(const FileBlockProvider&) = delete;
    // Releases the current block and closes the file.
    ~FileBlockProvider() override;

    // Opens the path for reading an existing file; the file manager's
    // exceptions pass through. Returns whether a file object came back.
    bool Open(const char* path);
    bool IsOpened() const { return m_b_Opened != 0; }
    FileObject* GetFile() const { return m_pFile; }

    // The cache block holding the position; none past the file's end or when
    // the cache has no free block.
    void GetBlock(uint32_t position, void** block, uint8_t** cursor, uint8_t** end) override;
    void Flush(void*, uint8_t*) override {}
    void ReleaseBlock(void* block) override;

private:
    uint8_t m_b_Opened = 0;
    FileObject* m_pFile = nullptr;
    FileRequest* m_pRequest = nullptr;
    CacheBlock* m_pBlock = nullptr;
};

// A block reader with its file provider built in.
class BigFileIndexReader : public BlockReader
{
public:
    BigFileIndexReader() : BlockReader(&m_Provider) {}
    // Releases the current block before the provider goes.
    ~BigFileIndexReader() override;

    bool Open(const char* path) { return m_Provider.Open(path); }
    FileObject* GetFile() const { return m_Provider.GetFile(); }

private:
    FileBlockProvider m_Provider;
};
