/*
 * Checks how file references are queued and resolved. A reference names a key, a place for the
 * address, a callback and flags; LOA_Resolve takes the queue in order, finds the position of the
 * key in the FAT table and either reuses the address registered for that position or calls the
 * callback to load it. The callbacks here note the position and current key in a shared list and
 * return an invented address, so a test can tell what was loaded, in which order and how often.
 * The fixture sets up the loader, the FAT and the empty lists before a test.
 */
#include "AIcompiled.h"
#include "BIGfiles.h"
#include "LOAdefs.h"
#include "LOAhandle.h"
#include "LOAkeytable.h"
#include "PCLog.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Loads made by the callbacks: the position and the key being resolved.
struct Load
{
    uint32_t position;
    LOA_Key key;
    bool operator==(const Load&) const = default;
};
std::vector<Load> g_Loads;

// Addresses are never dereferenced by the loader: any non-zero value will do.
uint32_t AddressOf(uint32_t position)
{
    // Different positions give different addresses, so a stored address tells which file it came
    // from. Position 0x1000 becomes 0x10001000; 0xFD000001 wraps round to 0x0D000001, which is
    // still not zero.
    return 0x10000000u + position;
}

uint32_t LoadResource(uint32_t position)
{
    // The current key is read during the callback, which checks that the loader has set it for
    // this very request. The position alone would not show that, since two keys can name one file.
    g_Loads.push_back({position, LOA_GetCurrentKey()});
    return AddressOf(position);
}

uint32_t LoadNothing(uint32_t position)
{
    g_Loads.push_back({position, LOA_GetCurrentKey()});
    // A callback that returns 0 has built nothing, and the loader must not register the file as
    // loaded.
    return 0;
}

// These live outside LoadParent because the requests it queues are resolved after it has returned,
// when its own locals would be gone.
uint32_t g_Children[3];
// A file that refers to three others.
uint32_t LoadParent(uint32_t position)
{
    g_Loads.push_back({position, LOA_GetCurrentKey()});
    for (uint32_t i = 0; i < 3; ++i)
        LOA_MakeFileRef(0x300 + i, &g_Children[i], LoadResource, 0);
    return AddressOf(position);
}

class Resolve : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LOA_Init();
        LOA_KeyTable_Init(&BIG_gst.st_FatKeys, 16);
        // Key k lives at position k * 0x10 (0x300 + i at 0x3000 + i * 0x10 ...).
        for (uint32_t key : {0x100u, 0x101u, 0x102u, 0x200u, 0x201u, 0x300u, 0x301u, 0x302u})
            LOA_KeyTable_Insert(key, key * 0x10, &BIG_gst.st_FatKeys);
        g_Loads.clear();
        g_TimeSlices.clear();
    }
    void TearDown() override
    {
        LOA_KeyTable_Free(&BIG_gst.st_FatKeys);
        LOA_Close();
        // Some tests turn this or the speed mode on or off, so both are put back for the next one.
        AI_gul_CompiledScriptsEnable = 1;
        BIG_gb_SpeedModeAllowed = 0;
        // The handle table is global and outlives a test. Each handle is released until its count
        // reaches 0, and the highest index itself is included.
        for (int32_t i = 0; i <= LOA_gst_Handles.i_MaxIndex; ++i)
            while (LOA_gst_Handles.ast_Handles[i].ul_RefCount)
                LOA_Handle_Release(&LOA_gst_Handles.ast_Handles[i]);
    }
};
} // namespace

TEST_F(Resolve, SecondRequestForALoadedKeySharesTheAddressWithoutACallback)
{
    uint32_t first = 0, second = 0, third = 0;
    // Both requests are queued before anything is loaded. The first one registers the address, and
    // the second finds it later in the same pass.
    LOA_MakeFileRef(0x100, &first, LoadResource, LOA_C_MustExist);
    LOA_MakeFileRef(0x100, &second, LoadResource, LOA_C_MustExist);
    LOA_Resolve();
    LOA_MakeFileRef(0x100, &third, LoadResource, 0);
    LOA_Resolve();
    EXPECT_EQ(g_Loads, (std::vector<Load>{{0x1000, 0x100}}));
    EXPECT_EQ(first, AddressOf(0x1000));
    EXPECT_EQ(second, first);
    EXPECT_EQ(third, first);
    EXPECT_EQ(LOA_GetLoadedAddress(0x1000), first);
    EXPECT_EQ(LOA_GetPositionOfAddress(first), 0x1000u);
}

TEST_F(Resolve, RequestsQueuedByACallbackRunAfterEarlierOnesInTheSamePass)
{
    uint32_t parent = 0, other = 0;
    LOA_MakeFileRef(0x300 - 0x100, &parent, LoadParent, 0); // key 0x200
    LOA_MakeFileRef(0x101, &other, LoadResource, 0);
    LOA_Resolve();
    // The children are queued while the parent is loading, so they go behind 0x101, which was
    // already waiting, but still in this pass.
    EXPECT_EQ(g_Loads,
              (std::vector<Load>{{0x2000, 0x200}, {0x1010, 0x101}, {0x3000, 0x300}, {0x3010, 0x301}, {0x3020, 0x302}}));
    EXPECT_EQ(parent, AddressOf(0x2000));
    EXPECT_EQ(other, AddressOf(0x1010));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(g_Children[i], AddressOf(0x3000 + i * 0x10));
}

TEST_F(Resolve, AKeyNamingAFileLoadedAsAnotherTypeResolvesToNone)
{
    // 0x100 and a duplicate key 0x1FF name the same file.
    LOA_KeyTable_Insert(0x1FF, 0x1000, &BIG_gst.st_FatKeys);
    // Starting from 7 shows that 0 is written for a refused request instead of the variable being
    // left alone.
    uint32_t resource = 0, sameType = 0, otherType = 7, duplicate = 7, noCallback = 0;
    // This must come first, since the callback of the first load settles the type of the file. The
    // requests after it are judged against LoadResource: a different callback gets 0 even with
    // LOA_C_MustExist, the same one gets the address even through the other key, and a null one
    // takes whatever is loaded.
    LOA_MakeFileRef(0x100, &resource, LoadResource, 0);
    LOA_MakeFileRef(0x100, &otherType, LoadParent, 0);
    LOA_MakeFileRef(0x1FF, &duplicate, LoadParent, LOA_C_MustExist);
    LOA_MakeFileRef(0x1FF, &sameType, LoadResource, 0);
    LOA_MakeFileRef(0x100, &noCallback, nullptr, 0);
    LOA_Resolve();
    EXPECT_EQ(g_Loads, (std::vector<Load>{{0x1000, 0x100}}));
    EXPECT_EQ(resource, AddressOf(0x1000));
    EXPECT_EQ(otherType, 0u);
    EXPECT_EQ(duplicate, 0u);
    EXPECT_EQ(sameType, resource);
    EXPECT_EQ(noCallback, resource);

    // Once the file is let go, the other type may load it.
    LOA_DeleteAddress(resource);
    LOA_MakeFileRef(0x100, &otherType, LoadParent, 0);
    LOA_Resolve();
    EXPECT_EQ(otherType, AddressOf(0x1000));
    // One load at the start, one for the parent and three for its children make 5.
    EXPECT_EQ(g_Loads.size(), 5u) << "loaded again, with its three children";
}

TEST_F(Resolve, FlagsDecideWhatIsLoadedAndRegistered)
{
    // Flag 8 for a key not loaded: 0 and no callback.
    uint32_t onlyLoaded = 77;
    LOA_MakeFileRef(0x100, &onlyLoaded, LoadResource, LOA_C_OnlyIfLoaded);
    LOA_Resolve();
    EXPECT_EQ(onlyLoaded, 0u);
    EXPECT_TRUE(g_Loads.empty());

    // Flag 4: loaded and stored, not registered, so loaded again next time.
    uint32_t unregistered = 0;
    LOA_MakeFileRef(0x101, &unregistered, LoadResource, LOA_C_DontRegister);
    // Both requests run in one pass and both call the callback, as nothing was registered by the
    // first. The extra bit 16 makes no difference.
    LOA_MakeFileRef(0x101, &unregistered, LoadResource, LOA_C_DontRegister | 16);
    LOA_Resolve();
    EXPECT_EQ(unregistered, AddressOf(0x1010));
    EXPECT_EQ(g_Loads.size(), 2u);
    EXPECT_EQ(LOA_GetLoadedAddress(0x1010), LOA_C_NotLoaded);

    // A callback that builds nothing: 0 stored, nothing registered.
    uint32_t nothing = 5;
    LOA_MakeFileRef(0x102, &nothing, LoadNothing, 0);
    LOA_Resolve();
    EXPECT_EQ(nothing, 0u);
    EXPECT_EQ(LOA_GetLoadedAddress(0x1020), LOA_C_NotLoaded);

    // Flag 8 for a loaded key: its registered address.
    uint32_t loaded = 0;
    LOA_MakeFileRef(0x200, &loaded, LoadResource, 0);
    // It is queued behind the request that loads 0x200, so the address is registered by the time
    // this one is looked at. The other way round it would get 0.
    LOA_MakeFileRef(0x200, &onlyLoaded, LoadResource, LOA_C_OnlyIfLoaded);
    // Without a place for the address the file is still loaded and registered, as the look-up at
    // the end shows.
    LOA_MakeFileRef(0x201, nullptr, LoadResource, 0); // no out-pointer
    LOA_Resolve();
    EXPECT_EQ(onlyLoaded, AddressOf(0x2000));
    EXPECT_EQ(loaded, onlyLoaded);
    EXPECT_EQ(LOA_GetLoadedAddress(0x2010), AddressOf(0x2010));
}

TEST_F(Resolve, NullKeysStoreZeroAtOnceAndQueueNothing)
{
    for (LOA_Key key : {0u, 0xFFFFFFFFu})
    {
        uint32_t address = 1234;
        LOA_MakeFileRef(key, &address, LoadResource, LOA_C_MustExist);
        // The 0 is there before LOA_Resolve has run. LOA_C_MustExist doesn't make a null key an
        // error, and a null place for the address is accepted too.
        EXPECT_EQ(address, 0u);
        LOA_MakeFileRef(key, nullptr, LoadResource, LOA_C_MustExist);
    }
    LOA_Resolve();
    EXPECT_TRUE(g_Loads.empty());
}

TEST_F(Resolve, MissingKeyIsFatalOnlyWithFlag1)
{
    AI_gul_CompiledScriptsEnable = 0; // else a missing key stands for itself
    uint32_t address = 42;
    LOA_MakeFileRef(0xABC0DE, &address, LoadResource, 0);
    LOA_Resolve();
    // Unlike a null key, a key that is not in the FAT leaves the caller's variable untouched, so a
    // caller has to set it beforehand.
    EXPECT_EQ(address, 42u) << "left as it was";

    LOA_MakeFileRef(0xABC0DE, &address, LoadResource, LOA_C_MustExist);
    try
    {
        // The fatal-error handler of the tests throws, which brings its arguments back here. FAIL
        // is reached just when nothing was thrown.
        LOA_Resolve();
        FAIL() << "no fatal error";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.kind, 0);
        EXPECT_EQ(e.source, "Libraries/Sdk/Sources/BIGfiles/LOAding/LOAdefs.cpp");
        EXPECT_EQ(e.line, 937);
        EXPECT_EQ(e.expression, "0");
        EXPECT_EQ(e.message, "Key does not exists (abc0de)");
        EXPECT_FALSE(e.hasDetail);
        EXPECT_EQ(e.showBox, 1);
    }
    EXPECT_TRUE(g_Loads.empty());
}

// The engine's log of what f does; the log is written in a folder of its own.
template <class F> std::string LogOf(F&& f)
{
    // The log is opened by a relative name, so the working folder is changed before PCLog_Open and
    // put back once the text is read. The process id in the folder name keeps test programs that
    // run side by side apart. The function passed in has to return normally, or the old folder is
    // not restored.
    const std::filesystem::path back = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("varek-loalog-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    PCLog_Open();
    f();
    // The log is closed before it is read, so that nothing written is still held back in a buffer.
    PCLog_Close();
    std::stringstream text;
    text << std::ifstream("KVT.LOG").rdbuf();
    std::filesystem::current_path(back);
    std::filesystem::remove_all(folder);
    const std::string log = text.str();
    return log.substr(log.find("\n\n") + 2); // after the banner
}

TEST_F(Resolve, AReferenceThatIsLostIsLogged)
{
    AI_gul_CompiledScriptsEnable = 0; // else a missing key stands for itself
    uint32_t missing = 42, nothing = 5, loaded = 0;
    const std::string log = LogOf(
        [&]
        {
            LOA_MakeFileRef(0xABC0DE, &missing, LoadResource, 0);
            LOA_MakeFileRef(0xABC0DF, nullptr, LoadResource, 0); // nothing waits for it
            LOA_MakeFileRef(0x102, &nothing, LoadNothing, 0);
            LOA_MakeFileRef(0x100, &loaded, LoadResource, 0);
            LOA_Resolve();
        });
    // Four requests give two lines, in queue order. The missing key without a place for its
    // address is not reported, while a callback that returned 0 is.
    EXPECT_EQ(log, "[Error] Key abc0de is not in the bigfile: not loaded\n[Error] Key 102 did not load\n");
    EXPECT_EQ(missing, 42u);
    EXPECT_EQ(nothing, 0u);
    EXPECT_EQ(loaded, AddressOf(0x1000));
}

TEST_F(Resolve, AKeyThatStandsForItselfIsLoadedAtThatPosition)
{
    uint32_t address = 0;
    // This key is not in the FAT, yet LOA_C_MustExist raises no error: the key itself serves as
    // the position, so both numbers in the recorded load are the same.
    LOA_MakeFileRef(0xFD000001, &address, LoadResource, LOA_C_MustExist);
    LOA_Resolve();
    EXPECT_EQ(g_Loads, (std::vector<Load>{{0xFD000001, 0xFD000001}}));
}

TEST_F(Resolve, TimeSliceIsCheckedAfterEachRequestOnlyWhenSpeedModeIsAllowed)
{
    LOA_MakeFileRef(0x100, nullptr, LoadResource, 0);
    LOA_Resolve();
    EXPECT_TRUE(g_TimeSlices.empty());

    BIG_gb_SpeedModeAllowed = 1;
    LOA_MakeFileRef(0x200, nullptr, LoadParent, 0);
    LOA_MakeFileRef(0x100, nullptr, LoadResource, 0);
    LOA_Resolve();
    using Calls = std::vector<std::pair<std::string, uint32_t>>;
    // The step handed over is the key. 0x100 is listed although it was loaded in the first pass,
    // so a request that needs no callback is checked for time as well.
    EXPECT_EQ(g_TimeSlices, (Calls{{"LOA_Resolve", 0x200},
                                   {"LOA_Resolve", 0x100},
                                   {"LOA_Resolve", 0x300},
                                   {"LOA_Resolve", 0x301},
                                   {"LOA_Resolve", 0x302}}));
}

TEST_F(Resolve, PositionsWithTheSameLowByteSumShareABucketAndStayApart)
{
    // The two low bytes are added and the sum is cut to 8 bits: 0x12 + 0x34 = 0x46 either way
    // round, and 0xFF + 0xFF = 0x1FE becomes 0xFE.
    EXPECT_EQ(LOA_BucketOfPosition(0x1234), 0x46u);
    EXPECT_EQ(LOA_BucketOfPosition(0x3412), 0x46u);
    EXPECT_EQ(LOA_BucketOfPosition(0xFFFF), 0xFEu);
    LOA_AddAddress(0x1234, 0xA000);
    LOA_AddAddress(0x3412, 0xB000);
    EXPECT_EQ(LOA_GetLoadedAddress(0x1234), 0xA000u);
    EXPECT_EQ(LOA_GetLoadedAddress(0x3412), 0xB000u);

    // Both entries sit in bucket 0x46, so removing one must leave its neighbour reachable, by
    // position and by address.
    LOA_DeleteAddress(0xA000);
    EXPECT_EQ(LOA_GetLoadedAddress(0x1234), LOA_C_NotLoaded);
    EXPECT_EQ(LOA_GetPositionOfAddress(0xA000), LOA_C_NotLoaded);
    EXPECT_EQ(LOA_GetLoadedAddress(0x3412), 0xB000u);
    LOA_DeleteAddress(0xA000); // not registered: nothing happens
    EXPECT_EQ(LOA_GetPositionOfAddress(0xB000), 0x3412u);
}

// Deletions while removals are held leave every look-up at once; the tables
// are compacted when the last hold goes, and what was added meanwhile stays.
TEST_F(Resolve, HeldRemovalsAreGoneAtOnceAndCompactedAtTheEnd)
{
    uint32_t resource = 0;
    LOA_MakeFileRef(0x100, &resource, LoadResource, 0);
    LOA_Resolve();
    for (uint32_t i = 0; i < 40; ++i)
        LOA_AddAddress(0x5000 + i * 0x10, 0xC000 + i * 0x10);

    // Holds are counted. Two are taken here, so the first release must not compact anything yet.
    LOA_HoldRemovals();
    LOA_HoldRemovals();
    for (uint32_t i = 0; i < 40; i += 2)
        LOA_DeleteAddress(0xC000 + i * 0x10);
    LOA_DeleteAddress(0xC000); // twice: nothing more happens
    LOA_DeleteAddress(resource);
    // The deleted file loads again, under the same position, while held.
    uint32_t again = 0;
    // The new entry has the same position and address as the deleted one, because the address is
    // computed from the position. Compacting therefore can't pick what to drop by comparing
    // values, or it would lose the fresh entry too.
    LOA_MakeFileRef(0x100, &again, LoadResource, 0);
    LOA_Resolve();
    EXPECT_EQ(g_Loads.size(), 2u);
    EXPECT_EQ(again, resource);
    LOA_ReleaseRemovals(); // still held once
    for (int pass = 0; pass < 2; ++pass)
    {
        // The first pass checks the look-ups while one hold is left, and its release at the end
        // drops that hold. The second repeats them on the compacted tables, where the answers must
        // be the same. The release that ends it meets no hold, and the deletion after the loop
        // still works at once.
        for (uint32_t i = 0; i < 40; ++i)
        {
            const bool gone = i % 2 == 0;
            EXPECT_EQ(LOA_GetLoadedAddress(0x5000 + i * 0x10), gone ? LOA_C_NotLoaded : 0xC000 + i * 0x10) << i;
            EXPECT_EQ(LOA_GetPositionOfAddress(0xC000 + i * 0x10), gone ? LOA_C_NotLoaded : 0x5000 + i * 0x10) << i;
        }
        EXPECT_EQ(LOA_GetLoadedAddress(0x1000), resource);
        EXPECT_EQ(LOA_GetPositionOfAddress(resource), 0x1000u);
        LOA_ReleaseRemovals();
    }
    // Without a hold, a deletion is immediate again.
    LOA_DeleteAddress(resource);
    EXPECT_EQ(LOA_GetLoadedAddress(0x1000), LOA_C_NotLoaded);
    EXPECT_EQ(LOA_GetLoadedAddress(0x5010), 0xC010u);
}

TEST_F(Resolve, RequestsPastAFullRingWaitAndAreResolvedInOrder)
{
    // The ring holds 4999: the rest wait their turn, and one queued after
    // them is resolved after them.
    const uint32_t extra = 1500;
    // One slot of the ring stays unused, so 4999 requests fill it and 1500 more have to wait. The
    // vector keeps its size from here on, since the queue holds pointers to its elements.
    std::vector<uint32_t> addresses(LOA_C_RingSize - 1 + extra, 1);
    for (uint32_t i = 0; i < addresses.size(); ++i)
        LOA_MakeFileRef(i < LOA_C_RingSize - 1 ? 0x100 : 0x101, &addresses[i], LoadResource, 0);
    LOA_MakeFileRef(0x102, nullptr, LoadResource, 0);
    LOA_Resolve();
    // The waiting requests use 0x101 and the very last one 0x102, so this order shows that neither
    // group overtook the one before it.
    EXPECT_EQ(g_Loads, (std::vector<Load>{{0x1000, 0x100}, {0x1010, 0x101}, {0x1020, 0x102}}));
    for (uint32_t i = 0; i < addresses.size(); ++i)
        ASSERT_EQ(addresses[i], AddressOf(i < LOA_C_RingSize - 1 ? 0x1000 : 0x1010)) << i;
    // Dropped requests take the waiting ones with them.
    for (uint32_t i = 0; i < LOA_C_RingSize + 10; ++i)
        LOA_MakeFileRef(0x200, nullptr, LoadResource, 0);
    // Of the 5010 requests just queued, 11 did not fit in the ring. Had any survived the drop,
    // 0x200 would be loaded and the count would rise to 4.
    LOA_DropRequests();
    LOA_Resolve();
    EXPECT_EQ(g_Loads.size(), 3u);
}

TEST_F(Resolve, CloseAndInitForgetQueuedRequestsAndAddresses)
{
    uint32_t address = 0;
    LOA_MakeFileRef(0x100, &address, LoadResource, 0);
    LOA_Resolve();
    uint32_t stale = 7;
    LOA_MakeFileRef(0x101, &stale, LoadResource, 0);
    LOA_Close();
    LOA_Init();
    EXPECT_EQ(LOA_GetLoadedAddress(0x1000), LOA_C_NotLoaded);
    // The ring is empty after the restart, so this pass must not write through the pointer queued
    // before LOA_Close.
    LOA_Resolve();
    EXPECT_EQ(stale, 7u) << "the queued request went with the ring";
    EXPECT_EQ(g_Loads, (std::vector<Load>{{0x1000, 0x100}}));
}

TEST_F(Resolve, ARingThatWrapsKeepsTheOrder)
{
    // Move the indices near the end of the ring first.
    for (uint32_t i = 0; i < LOA_C_RingSize - 2; ++i)
        LOA_MakeFileRef(0x100, nullptr, LoadResource, LOA_C_OnlyIfLoaded);
    LOA_Resolve();
    // Counted from a fresh ring, 4998 requests have passed through without a load. These four then
    // take slots 4998, 4999, 0 and 1, across the end.
    for (LOA_Key key : {0x100u, 0x101u, 0x102u, 0x200u})
        LOA_MakeFileRef(key, nullptr, LoadResource, 0);
    LOA_Resolve();
    EXPECT_EQ(g_Loads, (std::vector<Load>{{0x1000, 0x100}, {0x1010, 0x101}, {0x1020, 0x102}, {0x2000, 0x200}}));
}

TEST_F(Resolve, HandleOfAKeyGetsItsAddressWhenTheNextPassEnds)
{
    uint32_t address = 0;
    LOA_MakeFileRef(0x100, &address, LoadResource, 0);
    LOA_Resolve();

    LOA_tdst_Handle* loaded = LOA_Handle_GetByKey(0x100);
    LOA_tdst_Handle* pending = LOA_Handle_GetByKey(0x101);
    ASSERT_TRUE(loaded && pending);
    uint32_t value = 1;
    LOA_Handle_GetAddress(loaded, &value);
    // Even the handle of a file that is already loaded gives 0 here: handles get their addresses
    // at the end of a pass, not when they are asked for.
    EXPECT_EQ(value, 0u) << "not before a resolve pass";

    // The pass is started for 0x101, but it also fills the handle of 0x100, for which nothing new
    // was queued.
    LOA_MakeFileRef(0x101, nullptr, LoadResource, 0);
    LOA_Resolve();
    LOA_Handle_GetAddress(loaded, &value);
    EXPECT_EQ(value, address);
    LOA_Handle_GetAddress(pending, &value);
    EXPECT_EQ(value, AddressOf(0x1010));
}
