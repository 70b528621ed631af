// Helpers shared by the memory tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/BlockStream.h"
#include "base/memory/PackedAllocator.h"
#include "base/memory/PageManager.h"
#include "base/memory/PoolAllocator.h"

// A block writer whose text lands in a string.
class StringProvider : public BlockProvider
{
public:
    StringProvider() { m_b_FlushPartial = 1; }
    void GetBlock(uint32_t, void** block, uint8_t** cursor, uint8_t** end) override
    {
        *block = m_buffer;
        *cursor = m_buffer;
        *end = m_buffer + sizeof(m_buffer);
    }
    void Flush(void*, uint8_t* cursor) override { m_text.append(reinterpret_cast<char*>(m_buffer), cursor - m_buffer); }
    void ReleaseBlock(void*) override { m_text.append(reinterpret_cast<char*>(m_buffer), sizeof(m_buffer)); }
    std::string m_text;

private:
    uint8_t m_buffer[512];
};

class StringWriter : public BlockWriter
{
public:
    StringWriter() : BlockWriter(&m_provider) {}
    const std::string& Text()
    {
        Flush();
        return m_provider.m_text;
    }

private:
    StringProvider m_provider;
};

inline bool Below4GB(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) <= 0xFFFFFFFFu;
}

inline std::string Hex8(const void* p)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

// Takes every page the page manager can hand out without committing more
// memory, so that the next request for pages fails; gives everything back
// when it goes. The allocators' warnings are silenced meanwhile.
class ExhaustedPages
{
public:
    explicit ExhaustedPages(Allocator* owner) : m_owner(owner)
    {
        PoolAllocator::ms_b_NoMallocWarning = true;
        PackedAllocator::ms_b_NoMallocWarning = true;
        PageManager* pm = PageManager::GetInstance();
        m_pages.reserve(1 << 16);
        pm->SetLimits(0, pm->GetReservedBytes(), PageManager::GrowthSize);
        while (void* page = pm->AllocPages(owner, 1))
            m_pages.push_back(page);
    }
    // Lets the page manager commit new metapages again (the taken pages stay taken).
    void AllowGrowth() { PageManager::GetInstance()->SetLimits(0, 0xFFFFFFFFu, PageManager::GrowthSize); }
    ~ExhaustedPages()
    {
        PageManager* pm = PageManager::GetInstance();
        pm->SetLimits(0, 0xFFFFFFFFu, PageManager::GrowthSize);
        for (void* page : m_pages)
            pm->FreePages(m_owner, page, 1);
        PoolAllocator::ms_b_NoMallocWarning = false;
        PackedAllocator::ms_b_NoMallocWarning = false;
    }

private:
    Allocator* m_owner;
    std::vector<void*> m_pages;
};
