/*
 * Serves a file to a block reader one disk-cache block at a time. GetBlock turns a byte position
 * into a block index, reads that block and hands out pointers into it; the block and its request
 * are then held until ReleaseBlock. Only one such pair is remembered, so a block has to be
 * released before the next is fetched.
 */
#include "FileBlockProvider.h"

#include "base/file/DiskCache.h"
#include "base/file/FileDevice.h"
#include "base/file/FileManager.h"

FileBlockProvider::~FileBlockProvider()
{
    // The block and its request go first, while the file they were read from still exists.
    if (m_pBlock)
        ReleaseBlock(m_pBlock);
    delete m_pFile;
}

bool FileBlockProvider::Open(const char* path)
{
    m_pFile = FileManager::Get()->Open(path, OpenFlag_Read | OpenFlag_OpenExisting);
    m_b_Opened = m_pFile != nullptr;
    return m_b_Opened;
}

void FileBlockProvider::GetBlock(uint32_t position, void** block, uint8_t** cursor, uint8_t** end)
{
    *block = nullptr;
    *cursor = *end = nullptr;
    const uint32_t blockSize = nok::g_ul_DiskCacheBlockSize;
    if (!m_pFile || !blockSize)
        return;

    // With blocks of 32768 bytes, position 70000 gives index 2 and offset 70000 - 65536 = 4464.
    const uint32_t index = position / blockSize;
    FileRequest* request = m_pFile->ReadBlocks(index, 1);
    request->Wait(0);
    CacheBlock* data = request->IsDone() && request->GetBlockCount() ? request->TakeBlock(0) : nullptr;
    const uint32_t offset = position - index * blockSize;
    // The last block can be partly filled, so the offset is checked against its valid bytes; an
    // offset equal to that count is already past the end.
    if (!data || offset >= data->m_ul_ValidBytes)
    {
        // Past the end, or no free cache block: the stream ends here.
        nok::DiskCache::Get()->Release(data);
        delete request;
        return;
    }
    // Kept alive along with the block; ReleaseBlock deletes it.
    m_pRequest = request;
    m_pBlock = data;
    *block = data;
    *cursor = data->m_pData + offset;
    *end = data->m_pData + data->m_ul_ValidBytes;
}

void FileBlockProvider::ReleaseBlock(void* block)
{
    nok::DiskCache::Get()->Release(static_cast<CacheBlock*>(block));
    delete m_pRequest;
    // Both members are cleared so that the destructor does not release the same block again.
    m_pRequest = nullptr;
    m_pBlock = nullptr;
}

BigFileIndexReader::~BigFileIndexReader()
{
    // The provider is a member: it goes before the base would release the block.
    if (m_pBlock)
    {
        m_Provider.ReleaseBlock(m_pBlock);
        m_pBlock = nullptr;
    }
}
