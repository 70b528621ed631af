/*
 * Sends written text to the debugger output through one fixed buffer that is handed out again for
 * each block. This works because BlockWriter releases a full block, which prints it, before it
 * asks for the next.
 */
#include "DebuggerStream.h"

#include "InstanceManager.h"
#include "Win32.h"

namespace
{
SingletonSlot<nok::DebuggerStream> g_st_Slot;
SingletonStorage<nok::DebuggerStream> g_st_Storage;

void ExitDebuggerStream()
{
    Singleton_Release(g_st_Slot,
                      [](nok::DebuggerStream* stream)
                      {
                          nok::DebuggerStream::ms_pInstance = nullptr;
                          stream->~DebuggerStream();
                      });
}
} // namespace

namespace nok
{
DebuggerStream* DebuggerStream::ms_pInstance = nullptr;

void DebuggerProvider::GetBlock(uint32_t, void** block, uint8_t** cursor, uint8_t** end)
{
    uint8_t* buffer = reinterpret_cast<uint8_t*>(m_sz_Buffer);
    *block = buffer;
    *cursor = buffer;
    *end = buffer + BufferSize;
}

void DebuggerProvider::Flush(void*, uint8_t* cursor)
{
    *cursor = 0;
    OutputDebugStringA(m_sz_Buffer);
    Sleep(1);
}

void DebuggerProvider::ReleaseBlock(void* block)
{
    // The writer releases only full blocks, so the terminator goes into the extra byte after the
    // 1023 of text.
    Flush(block, reinterpret_cast<uint8_t*>(m_sz_Buffer) + BufferSize);
}

DebuggerStream::~DebuggerStream()
{
    // Leaves no current block, so the base destructor's own Flush does not touch the provider,
    // which is destroyed by then.
    BlockWriter::Flush();
}

DebuggerStream* DebuggerStream::GetInstance()
{
    // Published under the creation lock; readers take the pointer without it.
    return Singleton_Acquire(
        g_st_Slot, "nok::DebuggerStream", [] { return ms_pInstance = g_st_Storage.Construct(); }, ExitDebuggerStream);
}
} // namespace nok
