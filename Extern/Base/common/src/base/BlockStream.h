// Buffered byte streams over blocks handed out by a provider. The provider
// decides where the bytes live; the stream only moves bytes and counts the
// position.
#pragma once

#include <cstdarg>
#include <cstdint>

class BlockProvider
{
public:
    BlockProvider() = default;
    virtual ~BlockProvider() = default;

    // Hands out the block for a stream position: its bytes run from *cursor
    // to *end. A block without room (or a null handle) ends the stream.
    virtual void GetBlock(uint32_t position, void** block, uint8_t** cursor, uint8_t** end) = 0;
    // Writes out what the block holds up to the cursor.
    virtual void Flush(void* block, uint8_t* cursor);
    // The stream is done with the block.
    virtual void ReleaseBlock(void* block) = 0;

    // Whether a writer may flush a partially filled block.
    uint8_t m_b_FlushPartial = 0;
};

// What a writer and a reader share: the provider's current block and the
// stream position.
class BlockStream
{
public:
    explicit BlockStream(BlockProvider* provider) : m_pProvider(provider) {}
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;
    virtual ~BlockStream() = default;

    uint32_t GetPosition() const { return m_ul_Position; }

protected:
    // Asks the provider for the block at the position; false when it has no
    // room, which ends the stream.
    bool NextBlock();
    void ReleaseBlock();

    BlockProvider* m_pProvider;
    void* m_pBlock = nullptr;
    uint8_t* m_pCursor = nullptr;
    uint8_t* m_pEnd = nullptr;
    uint32_t m_ul_Position = 0;
};

class BlockWriter : public BlockStream
{
public:
    explicit BlockWriter(BlockProvider* provider) : BlockStream(provider) {}
    // Flushes a partial block.
    ~BlockWriter() override;

    uint32_t Write(const void* source, uint32_t length);
    // Formats into a 2048-byte buffer; a longer text is written as its first
    // 2047 characters and a 0 byte.
    uint32_t Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    uint32_t VPrintf(const char* format, va_list args);
    // Hands a partial block to the provider when it allows it.
    void Flush();
};

class BlockReader : public BlockStream
{
public:
    explicit BlockReader(BlockProvider* provider) : BlockStream(provider) {}
    // Releases the current block.
    ~BlockReader() override;

    // Returns the bytes read: fewer than asked only when the provider runs out.
    uint32_t Read(void* destination, uint32_t length);
    // The next 1, 2, 4 or 8 bytes in stored order; false when the provider runs out.
    bool ReadByte(void* destination);
    bool Read16(void* destination);
    bool Read32(void* destination);
    bool Read64(void* destination);
    // Elements of 1, 2, 4 or 8 bytes stored stride bytes apart in the
    // destination; returns the elements read.
    uint32_t ReadArray8(void* destination, uint32_t count, uint32_t stride);
    uint32_t ReadArray16(void* destination, uint32_t count, uint32_t stride);
    uint32_t ReadArray32(void* destination, uint32_t count, uint32_t stride);
    uint32_t ReadArray64(void* destination, uint32_t count, uint32_t stride);

private:
    bool ReadSmall(void* destination, uint32_t size);
    uint32_t ReadArray(void* destination, uint32_t count, uint32_t stride, uint32_t size);
};
