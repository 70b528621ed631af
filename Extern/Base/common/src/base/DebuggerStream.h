// The debugger stream: the writer of every statistics dump and leak report.
// Text goes to the debugger output in pieces of at most 1023 bytes.
#pragma once

#include "BlockStream.h"

namespace nok
{
class DebuggerProvider : public BlockProvider
{
public:
    enum : uint32_t
    {
        BufferSize = 1023,
    };

    DebuggerProvider() { m_b_FlushPartial = 1; }

    // The whole buffer, every time.
    void GetBlock(uint32_t position, void** block, uint8_t** cursor, uint8_t** end) override;
    // Terminates the text at the cursor, passes it to the debugger output and pauses 1 ms.
    void Flush(void* block, uint8_t* cursor) override;
    // Flushes the full buffer.
    void ReleaseBlock(void* block) override;

private:
    char m_sz_Buffer[BufferSize + 1];
};

class DebuggerStream : public BlockWriter
{
public:
    static DebuggerStream* GetInstance();
    static DebuggerStream* ms_pInstance;

    DebuggerStream() : BlockWriter(&m_st_Provider) {}
    // Flushes a partial buffer while the provider still exists.
    ~DebuggerStream() override;

private:
    DebuggerProvider m_st_Provider;
};
} // namespace nok
