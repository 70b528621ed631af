/*
 * Checks the process-wide allocators: which object serves each type, how the main heap splits
 * requests between pool and packed allocator, and what happens on exhaustion, concurrent frees,
 * foreign pointers and process exit. The main heap picks an allocator by size, while nok::Free
 * finds the owner from the address alone, so many tests allocate through one and release through
 * the other. Pages, error outputs and allocators are shared by the whole process; scoped helpers
 * change them for a test and have to end before the results are examined.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MemoryTestSupport.h"
#include "base/ErrorManager.h"
#include "base/Exception.h"
#include "base/memory/Allocator.h"
#include "base/memory/HybridAllocator.h"
#include "base/memory/NativeAllocator.h"

namespace
{
Allocator* Pool()
{
    return nok::GetAllocator(nok::Allocator_Pool);
}
Allocator* Big()
{
    return nok::GetAllocator(nok::Allocator_Packed);
}
Allocator* Heap()
{
    return nok::GetMainAllocator();
}

// At exit, after every exit routine of the allocators: a death-test child
// asks for this check and reports through its exit code.
bool g_b_CheckAfterExit;
// Does nothing in an ordinary run, so the normal exit code is kept. When asked, it ends the
// process at once through _Exit, because std::exit must not be called again from an exit routine;
// 42 means that the allocators and the page manager are gone, 43 that something is left.
void CheckAfterExit()
{
    if (!g_b_CheckAfterExit)
        return;
    const bool gone = nok::SelectAllocator(nok::Allocator_Main) == nullptr &&
                      nok::SelectAllocator(nok::Allocator_Pool) == nullptr && PageManager::IsDead();
    std::_Exit(gone ? 42 : 43);
}
// Registered before anything allocates, so it runs after the allocators' exit routines.
__attribute__((constructor(101))) void RegisterCheckAfterExit()
{
    // Exit routines run in reverse order of registration, so the first one registered is the last
    // to run. 101 is the earliest constructor priority open to user code.
    std::atexit(&CheckAfterExit);
}

TEST(MemorySelect, TypesAndTheirObjects)
{
    // Types 3 and 5 have no allocator behind them, which is why the loops below use 0, 1, 2 and 4.
    EXPECT_EQ(nok::SelectAllocator(3), nullptr);
    EXPECT_EQ(nok::SelectAllocator(5), nullptr);
    EXPECT_EQ(nok::GetAllocator(3), nullptr);
    Allocator* heap = nok::SelectAllocator(nok::Allocator_Main);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(nok::SelectAllocator(nok::Allocator_Main), heap);
    EXPECT_EQ(nok::GetMainAllocator(), heap);
    EXPECT_EQ(nok::g_apst_Allocators[nok::Allocator_Main], heap);

    // The cast relies on the main heap being a HybridAllocator. Its entries refer to the same
    // objects that GetAllocator returns, and their limits, 256 and then the largest 32-bit value,
    // decide where a request goes.
    HybridAllocator* hybrid = static_cast<HybridAllocator*>(heap);
    EXPECT_EQ(hybrid->GetEntry(0).pst_Allocator, Pool());
    EXPECT_EQ(hybrid->GetEntry(0).ul_MaxBlockSize, 256u);
    EXPECT_EQ(hybrid->GetEntry(1).pst_Allocator, Big());
    EXPECT_EQ(hybrid->GetEntry(1).ul_MaxBlockSize, 0xFFFFFFFFu);
    EXPECT_EQ(hybrid->GetEntry(0).uc_Owned, 0);
    EXPECT_EQ(heap->GetMaxBlockSize(), 0xFFFFFFFFu);
    EXPECT_TRUE(heap->Validate());

    // Allocator objects live on the native heap, below 4 GB.
    for (uint32_t type : {0u, 1u, 2u, 4u})
        EXPECT_TRUE(Below4GB(nok::GetAllocator(type))) << type;
}

TEST(MemorySelect, CategoriesUnderMemory)
{
    ErrorManager* em = ErrorManager::GetInstance();
    const int32_t memory = Allocator::GetMemoryCategory();
    EXPECT_STREQ(em->GetCategoryName(memory), "Memory");
    EXPECT_EQ(em->GetCategoryParent(memory), ErrorManager::Category_Base);
    EXPECT_STREQ(em->GetCategoryName(Pool()->GetCategory()), "PoolAllocator-");
    EXPECT_STREQ(em->GetCategoryName(Big()->GetCategory()), "BigAlloc");
    EXPECT_EQ(em->GetCategoryParent(Pool()->GetCategory()), memory);
    EXPECT_EQ(em->GetCategoryParent(Big()->GetCategory()), memory);
    // The main heap and the native allocator have no category of their own and report directly
    // under Memory, unlike the pool and the packed allocator.
    EXPECT_EQ(Heap()->GetCategory(), memory);
    EXPECT_EQ(nok::GetAllocator(nok::Allocator_Native)->GetCategory(), memory);
    for (int32_t category : {memory, Pool()->GetCategory(), Big()->GetCategory()})
    {
        ASSERT_EQ(em->GetOptionCount(category), 3u);
        EXPECT_STREQ(em->GetOptionName(category, 0), "Validate FreeList");
        EXPECT_STREQ(em->GetOptionName(category, 1), "Auto-Validate Allocator");
        EXPECT_STREQ(em->GetOptionName(category, 2), "Real-Time Logging");
    }
}

TEST(MemoryMainHeap, RequestsGoToPoolUpTo256)
{
    struct Case
    {
        uint32_t size;
        // 256 and 257 sit on either side of the pool's limit, and a size of 0 still yields a real
        // block from the pool.
        bool pool;
    } cases[] = {{0, true}, {1, true}, {250, true}, {256, true}, {257, false}, {100000, false}};
    for (const Case& c : cases)
    {
        void* p = Heap()->Malloc(c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(nok::GetAllocatorOwner(p), c.pool ? Pool() : Big()) << c.size;
        EXPECT_TRUE(Heap()->IsValid(p));
        nok::Free(p);
    }
    nok::Free(nullptr);
    Heap()->Free(nullptr);
    // Rounded up to 16, this size fits no entry.
    EXPECT_EQ(Heap()->Malloc(0xFFFFFFFBu), nullptr);
}

TEST(MemoryMainHeap, ReallocMovesBetweenPoolAndBigAlloc)
{
    struct Case
    {
        uint32_t from, to;
        bool poolAfter;
    } cases[] = {{1000, 100, true}, {200, 300, false}, {200, 240, true}, {1000, 2000, false}, {300, 0, true}};
    // Covers both directions across the 256-byte limit and a resize within each side. Resizing to
    // 0 gives a pool block, not null.
    for (const Case& c : cases)
    {
        // The factor 3 is odd, so the pattern repeats only after 256 bytes, and a copy shifted by
        // a few bytes would show up.
        uint8_t* p = static_cast<uint8_t*>(Allocator::MallocOrThrow(Heap(), c.from));
        for (uint32_t i = 0; i < c.from; ++i)
            p[i] = static_cast<uint8_t>(i * 3 + 11);
        uint8_t* q = static_cast<uint8_t*>(Allocator::ReallocOrThrow(Heap(), p, c.to));
        EXPECT_EQ(nok::GetAllocatorOwner(q), c.poolAfter ? Pool() : Big()) << c.from << " -> " << c.to;
        // Only the smaller of the two sizes is guaranteed to be carried over; bytes gained by
        // growing are not checked.
        const uint32_t kept = c.from < c.to ? c.from : c.to;
        for (uint32_t i = 0; i < kept; ++i)
            ASSERT_EQ(q[i], static_cast<uint8_t>(i * 3 + 11));
        nok::Free(q);
    }
    // With a null block, Realloc acts as a plain allocation.
    void* fresh = Heap()->Realloc(nullptr, 40);
    EXPECT_EQ(nok::GetAllocatorOwner(fresh), Pool());
    nok::Free(fresh);
}

TEST(MemoryMainHeap, OrThrowHelpersRaiseTheMemoryException)
{
    // Allocated ahead of the exhausted scope, as is the block below, because both are needed
    // inside it.
    std::unique_ptr<PoolAllocator> token(new PoolAllocator);
    void* p = Allocator::MallocOrThrow(Heap(), 5000);
    {
        ExhaustedPages exhausted(token.get());
        try
        {
            Allocator::MallocOrThrow(Heap(), 1 << 20);
            ADD_FAILURE() << "no exception";
        }
        catch (const nok::MemoryException& e)
        {
            EXPECT_STREQ(e.GetMessage(), "There is not enough memory!");
        }
        // A failed resize leaves the old block in place, so p is still valid and is released after
        // the scope.
        EXPECT_THROW(Allocator::ReallocOrThrow(Heap(), p, 1 << 20), nok::MemoryException);
        EXPECT_THROW(Allocator::MallocOrThrow(nullptr, 16), nok::MemoryException);
    }
    nok::Free(p);
}

// Keeps the reports of one error category in a fixed buffer: while the pages
// are exhausted the heap cannot grow a string.
class CategoryCapture : public ErrorOutput
{
public:
    // Puts itself in place of the category's output and remembers the old one. The destructor
    // restores it, so the manager is not left pointing at an object that has ended.
    explicit CategoryCapture(int32_t category) : ErrorOutput(false), m_category(category)
    {
        ErrorManager* em = ErrorManager::GetInstance();
        m_saved = em->GetOutput(category);
        em->SetOutput(category, this);
    }
    ~CategoryCapture() override { ErrorManager::GetInstance()->SetOutput(m_category, m_saved); }
    // Appends as much as fits; the 1 subtracted leaves room for the terminating zero, and text
    // beyond 4095 characters is dropped.
    void Output(const char* text) override { std::strncat(m_text, text, sizeof(m_text) - std::strlen(m_text) - 1); }
    std::string Text() const { return m_text; }

private:
    int32_t m_category;
    ErrorOutput* m_saved = nullptr;
    char m_text[4096] = {};
};

TEST(MemoryMainHeap, PageFailuresWarnInTheAllocatorsOwnCategory)
{
    std::unique_ptr<PoolAllocator> token(new PoolAllocator);
    std::vector<void*> blocks;
    // Room for 65536 pointers is taken now, because growing the vector inside the exhausted scope
    // would itself need memory.
    blocks.reserve(1 << 16);
    CategoryCapture memoryReports(Allocator::GetMemoryCategory());
    CategoryCapture poolReports(Pool()->GetCategory());
    CategoryCapture bigReports(Big()->GetCategory());
    {
        ExhaustedPages exhausted(token.get());
        // Without new pages the 256-byte class serves from its free blocks until none is left.
        while (void* p = Pool()->Malloc(256))
            blocks.push_back(p);
        EXPECT_EQ(Big()->Malloc(1 << 20), nullptr);
    }
    // Freed once pages are available again. The reports are also read only from here on, since
    // Text() builds a string on the heap under test.
    for (void* p : blocks)
        nok::Free(p);
    EXPECT_NE(poolReports.Text().find("PoolAllocator::Malloc(): Unable to find a suitable page for allocation! Size: "
                                      "256. Returning NULL.\n\nFilename: "
                                      "Extern/Base/common/src/base/memory/poolallocator\nLineNo: 136\n"),
              std::string::npos)
        << poolReports.Text();
    EXPECT_NE(bigReports.Text().find("PackedAllocator::Malloc(): Unable to find a suitable page for allocation! Size: "
                                     "1048576. Returning NULL.\n\nFilename: "
                                     "Extern/Base/common/src/base/memory/packedallocator\nLineNo: 121\n"),
              std::string::npos)
        << bigReports.Text();
    // Memory is the parent of both categories, yet its output stays empty: a warning goes to the
    // allocator's own category and is not repeated further up.
    EXPECT_EQ(memoryReports.Text(), "");
}

TEST(MemoryMainHeap, EveryTypeHandsOutMemoryBelow4GB)
{
    const uint32_t sizes[] = {1, 16, 100, 256, 257, 4000, 70000, 3 << 20};
    for (uint32_t type : {0u, 1u, 2u, 4u})
    {
        Allocator* a = nok::GetAllocator(type);
        for (uint32_t size : sizes)
        {
            // Allocators with a size limit skip the requests they cannot serve.
            if (size > a->GetMaxBlockSize())
                continue;
            void* p = a->Malloc(size);
            ASSERT_NE(p, nullptr) << type << " " << size;
            // Tests the last byte, not the first, so a block that straddles the 4 GB line would
            // fail.
            EXPECT_TRUE(Below4GB(static_cast<uint8_t*>(p) + size - 1)) << type << " " << size;
            std::memset(p, 0x5A, size);
            a->Free(p);
        }
    }
    // Global new and the standard containers use the main heap.
    std::unique_ptr<std::vector<int>> v(new std::vector<int>(1000, 7));
    // The vector object itself is small and comes from the pool, while its 1000 integers take 4000
    // bytes and go to the packed allocator.
    EXPECT_EQ(nok::GetAllocatorOwner(v.get()), Pool());
    EXPECT_EQ(nok::GetAllocatorOwner(v->data()), Big());
    std::string s(300, 'x');
    EXPECT_TRUE(Below4GB(s.data()));
    // An alignment of 64 is beyond the default of operator new, so this type goes through the
    // aligned overload.
    struct alignas(64) Wide
    {
        uint8_t bytes[64];
    };
    std::unique_ptr<Wide> w(new Wide);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w.get()) % 64, 0u);
    EXPECT_TRUE(Below4GB(w.get()));
}

TEST(MemoryMainHeap, FreesFromManyThreadsAtOnce)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 3000;
    std::vector<void*> blocks(Threads * PerThread);
    std::mt19937 rng(99);
    for (void*& b : blocks)
    {
        // Three out of four sizes lie between 1 and 256 and go to the pool; the others lie between
        // 257 and 5256. The fixed seed makes the sizes repeat from run to run.
        const uint32_t size = rng() % 4 ? 1 + rng() % 256 : 257 + rng() % 5000;
        b = Allocator::MallocOrThrow(Heap(), size);
        std::memset(b, 0xC3, size < 64 ? size : 64);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
    {
        // The index t is copied, since the loop changes it while threads start. The blocks are
        // shared by reference and stay alive until the joins below.
        threads.emplace_back(
            [&blocks, t]
            {
                std::mt19937 local(static_cast<uint32_t>(t));
                std::vector<void*> own;
                for (int i = 0; i < PerThread; ++i)
                {
                    // Blocks of the main thread, interleaved across threads, and blocks of our own.
                    nok::Free(blocks[i * Threads + t]);
                    if (local() % 2)
                        own.push_back(Allocator::MallocOrThrow(Heap(), 1 + local() % 600));
                    // Keeps up to 20 blocks in flight and frees the oldest first, so allocations
                    // and frees from this thread overlap with those of the others.
                    if (own.size() > 20)
                    {
                        nok::Free(own.front());
                        own.erase(own.begin());
                    }
                }
                for (void* p : own)
                    nok::Free(p);
            });
    }
    for (std::thread& t : threads)
        t.join();
    // Checked only after the joins, when no thread is changing the pages any more.
    EXPECT_TRUE(PageManager::GetInstance()->Validate());
}

TEST(MemoryNative, BlocksStayOutOfThePageTable)
{
    Allocator* native = nok::GetAllocator(nok::Allocator_Native);
    uint8_t* p = static_cast<uint8_t*>(native->Malloc(100));
    ASSERT_NE(p, nullptr);
    // An address may have no table entry at all, or one without an owner; in both cases an owner
    // lookup finds nothing.
    const PageTableEntry* e = PageManager::Entry(p);
    EXPECT_TRUE(e == nullptr || e->pst_Owner.Get() == nullptr);
    std::memset(p, 1, 100);
    p = static_cast<uint8_t*>(native->Realloc(p, 100000));
    ASSERT_NE(p, nullptr);
    // The last byte of the old 100 shows that the contents moved along with the growing block.
    EXPECT_EQ(p[99], 1);
    EXPECT_GE(NativeAllocator::UsableSize(p), 100000u);
    native->Free(p);
    EXPECT_EQ(native->MoveTo(Heap(), nullptr, 16), nullptr);
}

TEST(MemoryMainHeapDeathTest, FreeOfAnUnownedPointerIsFatal)
{
    // In this style the child starts the test program anew and runs this test up to the death
    // statement, so it makes its own allocations instead of inheriting the parent's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* native = nok::GetAllocator(nok::Allocator_Native)->Malloc(64);
    EXPECT_EXIT(nok::Free(native), ::testing::ExitedWithCode(255),
                "Unable to find an allocator owner for allocation at address: 0x[0-9A-F]{8}\n");
    void* freed = Heap()->Malloc(5000);
    nok::Free(freed);
    // Either report is accepted: after the first free the address may no longer have an owner, or
    // the owner may recognise the block as already free.
    EXPECT_EXIT(nok::Free(freed), ::testing::ExitedWithCode(255),
                "Unable to find an allocator owner|already freed block");
    // Has to go back through the native allocator, because nok::Free finds no owner for this
    // block, as shown above.
    nok::GetAllocator(nok::Allocator_Native)->Free(native);
}

TEST(MemorySelectDeathTest, AllocatorsAreGoneAfterExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The flag is set only in the child, whose exit then runs the allocators' exit routines and
    // finally the check, which replaces exit code 0 with 42.
    EXPECT_EXIT(
        {
            g_b_CheckAfterExit = true;
            std::exit(0);
        },
        ::testing::ExitedWithCode(42), "");
}
} // namespace
