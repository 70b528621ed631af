/*
 * Drives two lifetime schemes: singletons created on first use and refused after their exit
 * routine, and objects destroyed by reference count. The singleton cases share global state: a
 * hook collects the message boxes the accessor raises, and a counter tells how often construction
 * ran. Shutdown itself is checked in child processes, where code running during exit asks for a
 * singleton and reports the answer through the exit code. The counting cases pass a death counter
 * into each object and read it after every change of ownership.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Win32.h"
#include "base/Clock.h"
#include "base/ErrorManager.h"
#include "base/InstanceManager.h"
#include "base/RefCounted.h"

namespace
{
struct Box
{
    std::string caption, text;
    UINT type;
};
std::vector<Box> g_boxes;

// Answers IDOK straight away, so the error path returns to the test without waiting for a user.
int RecordBox(const char* caption, const char* text, UINT type)
{
    g_boxes.push_back({caption, text, type});
    return IDOK;
}

struct Counted
{
    static int s_constructed;
    Counted() { ++s_constructed; }
};
int Counted::s_constructed = 0;

SingletonSlot<Counted> g_countedSlot;
SingletonStorage<Counted> g_countedStorage;
bool g_failNextCreation = false;

void ExitCounted()
{
    // Only the destructor is called, with no delete, because the object was constructed inside
    // g_countedStorage.
    Singleton_Release(g_countedSlot, [](Counted* c) { c->~Counted(); });
}

Counted* GetCounted()
{
    return Singleton_Acquire(
        g_countedSlot, "Counted",
        []
        {
            // The flag is cleared before the throw, so exactly one creation fails and the next
            // call reaches Construct.
            if (g_failNextCreation)
            {
                g_failNextCreation = false;
                throw 42;
            }
            return g_countedStorage.Construct();
        },
        ExitCounted);
}
} // namespace

TEST(Singleton, CreatedOnceRetriedAfterFailureAndReportedAfterExit)
{
    g_boxes.clear();
    host::SetMessageBoxHook(RecordBox);

    // A failed creation leaves it unborn: the next call tries again.
    g_failNextCreation = true;
    EXPECT_THROW(GetCounted(), int);
    EXPECT_EQ(Counted::s_constructed, 0);

    Counted* first = GetCounted();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetCounted(), first);
    EXPECT_EQ(Counted::s_constructed, 1);
    EXPECT_TRUE(g_boxes.empty());

    // After its exit routine the accessor reports and returns null, and never creates again.
    ExitCounted();
    EXPECT_EQ(GetCounted(), nullptr);
    EXPECT_EQ(Counted::s_constructed, 1);
    host::SetMessageBoxHook(nullptr);

    // An ASSERT, since the lines below index g_boxes[0].
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, "FATAL SINGLETON ERROR");
    EXPECT_EQ(g_boxes[0].text,
              "The program is trying to get the singleton instance for class Counted but the instance is NULL. "
              "Probably that you are trying to access it after it has been deinitialized!!!\n"
              "The program will crash shortly!");
    EXPECT_EQ(g_boxes[0].type & MB_TYPEMASK, MB_OK);
}

TEST(Singleton, CreationLockIsRecursive)
{
    CRITICAL_SECTION* lock = InstanceManager::GetLock();
    ASSERT_NE(lock, nullptr);
    EnterCriticalSection(lock);
    // A construction may create other singletons while the lock is held.
    EXPECT_NE(ErrorManager::GetInstance(), nullptr);
    LeaveCriticalSection(lock);
}

namespace
{
// Exit code 3 means the accessor returned null, 4 that it still gave an instance. _Exit ends the
// process inside the handler, so this code replaces the 0 passed to std::exit.
void UseClockAfterExit()
{
    // Runs after the clock's exit routine, which was registered later.
    std::_Exit(nok::Clock::GetInstance() == nullptr ? 3 : 4);
}
} // namespace

TEST(SingletonDeathTest, RealSingletonUsedAfterExitShowsTheError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers run in reverse order of registration, so UseClockAfterExit must be registered
    // before the first GetInstance. The other way round it would run while the clock still exists.
    EXPECT_EXIT(
        {
            std::atexit(UseClockAfterExit);
            nok::Clock::GetInstance();
            std::exit(0);
        },
        testing::ExitedWithCode(3), "FATAL SINGLETON ERROR.*class nok::Clock but the instance is NULL");
}

namespace
{
// Set only in the death test's child process, so a normal run passes through ~LastAtExit without
// effect.
bool g_useAfterInstanceManager = false;

// Constructed before every ordinary static initialiser, so destroyed after the
// instance manager's own exit routine.
struct LastAtExit
{
    ~LastAtExit()
    {
        if (g_useAfterInstanceManager)
            std::_Exit(nok::Clock::GetInstance() == nullptr ? 3 : 4);
    }
};
// 101 is the lowest priority number open to programs; lower numbers are constructed earlier and
// destroyed later.
__attribute__((init_priority(101))) LastAtExit g_lastAtExit;
} // namespace

TEST(SingletonDeathTest, AccessorAfterTheInstanceManagerIsGoneReportsIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The clock is not requested before exit here, so the expected message names InstanceManager,
    // not nok::Clock.
    EXPECT_EXIT(
        {
            g_useAfterInstanceManager = true;
            std::exit(0);
        },
        testing::ExitedWithCode(3), "FATAL SINGLETON ERROR.*class InstanceManager but the instance is NULL");
}

namespace
{
struct Tracked : RefCounted
{
    // The counter is written from the destructor, so it must outlive the object.
    explicit Tracked(int* deaths) : m_deaths(deaths) {}
    ~Tracked() override { ++*m_deaths; }
    int* m_deaths;
};

struct FlaggedTracked : FlaggedRefCounted
{
    FlaggedTracked(bool flag, int* deaths) : FlaggedRefCounted(flag), m_deaths(deaths) {}
    ~FlaggedTracked() override { ++*m_deaths; }
    int* m_deaths;
};
} // namespace

TEST(RefPtr, CountsReferencesAndDestroysOnce)
{
    int deaths = 0;
    Tracked* object = new Tracked(&deaths);
    {
        RefPtr<Tracked> a(object);
        EXPECT_EQ(object->GetRefCount(), 1);
        // With a single reference held, letting go of the old pointer before taking the new one
        // would destroy the object here.
        a = object; // the same object: unchanged
        EXPECT_EQ(object->GetRefCount(), 1);
        RefPtr<Tracked> b(a);
        EXPECT_EQ(object->GetRefCount(), 2);
        RefPtr<Tracked> c(std::move(b));
        EXPECT_EQ(object->GetRefCount(), 2);
        EXPECT_FALSE(b);
        a.Release();
        EXPECT_EQ(object->GetRefCount(), 1);
        EXPECT_EQ(deaths, 0);

        // Assigning another object releases the old one.
        RefPtr<Tracked> d(new Tracked(&deaths));
        // c held the last reference to the first object, so that one dies; c and d now share the
        // second, which dies at the end of the scope.
        c = d.Get();
        EXPECT_EQ(deaths, 1);
        d = c;
        EXPECT_EQ(d->GetRefCount(), 2);
    }
    EXPECT_EQ(deaths, 2);
}

TEST(RefPtr, ArraysFollowTheSameRules)
{
    int deaths = 0;
    {
        // The null in the middle puts empty pointers through the copy and the fill as well.
        RefPtr<Tracked> source[3] = {new Tracked(&deaths), nullptr, new Tracked(&deaths)};
        RefPtr<Tracked> copy[3];
        std::copy(std::begin(source), std::end(source), std::begin(copy));
        EXPECT_EQ(source[0]->GetRefCount(), 2);
        std::fill(std::begin(source), std::end(source), nullptr);
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(copy[2]->GetRefCount(), 1);
    }
    EXPECT_EQ(deaths, 2);
}

TEST(FlaggedRefCounted, DeletesAtZeroOnlyWhenFlagged)
{
    int deaths = 0;
    // Lives on the stack, so reaching zero must not delete it. Its own destructor runs only at the
    // end of the test, after the last check of deaths.
    FlaggedTracked embedded(false, &deaths);
    embedded.AddRef();
    embedded.Release();
    EXPECT_EQ(deaths, 0);

    FlaggedTracked* owned = new FlaggedTracked(true, &deaths);
    owned->AddRef();
    owned->AddRef();
    owned->Release();
    EXPECT_EQ(deaths, 0);
    owned->Release();
    EXPECT_EQ(deaths, 1);
}
