/*
 * Drives sound banks through loading, sharing, aborting and unloading, using bank files built in
 * memory, and then looks into the bank and event records to see what each step left behind. Start
 * mounts the files and loads the project; load and unload requests then queue work that
 * SND_fn_vUpdateBankRequests carries forward a little per call. Settle repeats that call until
 * nothing is pending, while the SND_fn_bWait functions request and finish in one go. EngineDoubles
 * records which samples were loaded and unloaded and which events were stopped. The last test
 * covers memory transfers and needs no project.
 */
#include "SoundDataTest.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "Ptr32.h"
#include "sndbank.h"
#include "sndbank_p.h"

namespace
{
// Byte i is seed + 7 * i cut to eight bits, so seed 3 gives 3, 10, 17 and so on. A test can build
// the same bytes again and compare them with what was loaded.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7);
    return b;
}

// An event handle is the 32-bit address of the event's record, so it can be turned back into a
// pointer and its words read. An id that no loaded bank holds has handle 0.
SndEvent* EventOf(uint32_t editorId)
{
    return host::FromAddr32<SndEvent>(SND_fn_hGetSoundEventHandleFromEditorId(editorId));
}

// Events of every kind that holds references, samples in kept, temporary
// and invalid-id blocks, and a sequence that needs no block.
fix::SoundBankDesc RichBank()
{
    // References in the file are indexes: the 0 of event 0x100 names the first resource, and the 0
    // and 2 of stopNGo name the first and third events. The order of the push_back calls therefore
    // matters, as an event put in front would shift what the indexes mean.
    fix::SoundBankDesc b;
    b.events.push_back(fix::MakeSoundEvent(0x100, 1, 0));
    fix::SoundEvent stopNGo = fix::MakeSoundEvent(0x101, 4, 0);
    stopNGo.w[3] = 2;
    b.events.push_back(stopNGo);
    fix::SoundEvent sw = fix::MakeSoundEvent(0x102, 11, 5);
    sw.w[4] = 0;
    sw.w[5] = 8; // switch table at 8 in the data block
    sw.w[6] = 2;
    b.events.push_back(sw);
    // Type 99 is one the loader does not know. It is reported and its event stays unusable, but
    // the rest of the bank still loads.
    b.events.push_back(fix::MakeSoundEvent(0x103, 99));
    b.resources.push_back(fix::MakeSampleDescriptor(0x10001, 4, 0, true));           // sub-block 1
    b.resources.push_back(fix::MakeSampleDescriptor(0x10002, 4, 0, false, 1, 1));    // 2: temporary
    b.resources.push_back(fix::MakeDescriptor(0x10003, 4));                          // no block
    // The eight zero bytes in front keep the switch table away from offset 0, so a loader that
    // forgot to add the offset would be noticed.
    b.data = {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0, 0, 7, 0, 0, 0, 0x02, 0x01, 0, 0, 9, 0, 0, 0};
    // Each block starts with a different byte, which tells the test which block a sample was
    // given.
    b.blocks = {{1, {0xA1, 0xA2, 0xA3, 0xA4}}, {2, {0xB2, 0xB3, 0xB4, 0xB5}}, {3, {0xC3}}};
    return b;
}

// One event with neither resources nor blocks. Two of these with the same id make a duplicate
// across banks.
fix::SoundBankDesc PlainBank(uint32_t editorId)
{
    fix::SoundBankDesc b;
    b.events.push_back(fix::MakeSoundEvent(editorId, 3, 0));
    return b;
}

// The block is larger than two transfer buffers, so its load takes several updates and can be
// caught half way.
fix::SoundBankDesc BigBlockBank()
{
    fix::SoundBankDesc b;
    b.events.push_back(fix::MakeSoundEvent(0x700, 1, 0));
    b.resources.push_back(fix::MakeSampleDescriptor(0x70001, 70000, 0, false));
    b.blocks = {{0, Pattern(70000, 3)}};
    return b;
}

class Banks : public SoundDataTest
{
protected:
    // A bank project over the given banks ("name" -> file) and sets.
    void Start(const std::map<std::string, fix::SoundBankDesc>& banks, std::vector<fix::SoundBankSetDesc> sets)
    {
        // Sets name a bank without its extension, while the project's table and the mounted files
        // use the name with .sb0 added. The files are mounted before the project is loaded from
        // them.
        fix::SoundProjectDesc desc;
        desc.bankSets = std::move(sets);
        SoundFiles files;
        for (const auto& [name, bank] : banks)
        {
            desc.toc.push_back({name + ".sb0", false});
            files[name + ".sb0"] = fix::BuildSoundBank(bank);
        }
        files["gamesnd.sp0"] = Project(desc);
        Mount(files);
        // An ASSERT leaves only the function it stands in, and that function has to return void,
        // so the calling test carries on after a failure here.
        ASSERT_EQ(SND_fn_bLoadProject("gamesnd"), 1);
    }
    // Bounded, so that a loader that never finishes fails the check after the loop instead of
    // hanging the run.
    static void Settle()
    {
        for (int i = 0; i < 10000 && SND_fn_bIsBankRequestPending(); ++i)
            SND_fn_vUpdateBankRequests();
        ASSERT_EQ(SND_fn_bIsBankRequestPending(), 0);
    }
    static int32_t BankState(const char* name)
    {
        const SndBank* bank = SND_fn_pGetBank(name);
        return bank ? bank->lState : 0;
    }
    // The event array is left out of the test because it stays allocated after an unload; handles
    // that were kept go on pointing into it.
    static bool Emptied(const SndBank* bank)
    {
        return !bank->pResources && !bank->pBlocks && !bank->pData && !bank->pHeader && bank->lLoaded == 0;
    }
};
} // namespace

TEST_F(Banks, LoadedBankResolvesItsRecordsAndUnloadsThem)
{
    Start({{"b1", RichBank()}}, {{"SetA", {"b1"}}});
    ErrorLog log;
    ASSERT_EQ(SND_fn_bWaitBankSetLoaded("SetA"), 1);
    EXPECT_TRUE(Heard(log, "ERROR: Cannot init binary event, unknown event type."));
    EXPECT_TRUE(Heard(log, "ERROR: Invalid SubBlock Id."));

    SndEvent* play = EventOf(0x100);
    SndEvent* stopNGo = EventOf(0x101);
    SndEvent* sw = EventOf(0x102);
    SndEvent* unknown = EventOf(0x103);
    ASSERT_TRUE(play && stopNGo && sw && unknown);
    // Word 18 marks an event as usable. It is 1 once the event is set up, stays 0 for the unknown
    // type and goes back to 0 on unload.
    EXPECT_EQ(play->aulWord[18], 1u);
    EXPECT_EQ(unknown->aulWord[18], 0u);
    // The indexes of the file have become addresses by now: resource 0 for play, events 0 and 2
    // for stopNGo, and event 0 for the switch.
    EXPECT_EQ(play->aulWord[2], host::Addr32(SND_fn_pstGetResFromEdIdSnd(0x10001)));
    EXPECT_EQ(stopNGo->aulWord[2], host::Addr32(play));
    EXPECT_EQ(stopNGo->aulWord[3], host::Addr32(sw));
    EXPECT_EQ(sw->aulWord[4], host::Addr32(play));
    const uint8_t* table = host::FromAddr32<uint8_t>(sw->aulWord[5]);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 0x00);
    EXPECT_EQ(table[8], 0x02);
    EXPECT_EQ(SND_fn_hGetSoundEventHandleFromEditorId(0x999), 0u);

    // Each sample got the block its flags name; the sequence none.
    const auto& loads = EngineDoubles::Get().loads;
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0].firstBytes[0], 0xA1);
    EXPECT_EQ(loads[1].firstBytes[0], 0xB2);
    EXPECT_EQ(loads[2].pBlock, nullptr);
    const SndBank* bank = SND_fn_pGetBank("b1");
    // The count still covers the temporary block: freeing it clears the address in its record but
    // does not remove the record.
    ASSERT_EQ(bank->ulBlockCount, 3u);
    EXPECT_NE(bank->pBlocks[0].pAddress, nullptr);
    EXPECT_EQ(bank->pBlocks[1].pAddress, nullptr); // temporary: freed after the load
    EXPECT_NE(bank->pBlocks[2].pAddress, nullptr); // id 3: kept
    // With 1 the request is left for SND_fn_vProcessBankSetRequests to pass on, so that call has
    // to come before Settle.
    SND_tdhBankSet set = SND_fn_hUnloadBankSet("SetA", 1);
    ASSERT_NE(set, nullptr);
    SND_fn_vProcessBankSetRequests();
    Settle();
    EXPECT_EQ(SND_fn_lGetBankSetUnloadState(set), 2);
    // Reading through play is still valid here because the event array outlives the unload.
    EXPECT_EQ(play->aulWord[18], 0u);
    // All four events are stopped, the unknown one too, and the resources are unloaded in file
    // order.
    EXPECT_EQ(EngineDoubles::Get().stoppedEvents, (std::vector<uint32_t>{0x100, 0x101, 0x102, 0x103}));
    EXPECT_EQ(EngineDoubles::Get().unloads, (std::vector<uint32_t>{0x10001, 0x10002, 0x10003}));
    EXPECT_TRUE(Emptied(bank));
    EXPECT_EQ(SND_fn_hGetSoundEventHandleFromEditorId(0x100), 0u);

    // A kept handle plays again once the bank is back: its event array stayed.
    ASSERT_EQ(SND_fn_bWaitBankSetLoaded("SetA"), 1);
    EXPECT_EQ(EventOf(0x100), play);
    EXPECT_EQ(play->aulWord[18], 1u);
}

TEST_F(Banks, ABankWithoutResourcesSkipsTheirStates)
{
    Start({{"b0", PlainBank(0x10)}}, {{"Plain", {"b0"}}});
    SND_tdhBankSet set = SND_fn_hLoadBankSet("Plain", 0);
    ASSERT_NE(set, nullptr);
    // One entry per update, so a state the loader passes over is missing from the list.
    std::vector<int32_t> states;
    for (int i = 0; i < 100 && SND_fn_bIsBankRequestPending(); ++i)
    {
        SND_fn_vUpdateBankRequests();
        states.push_back(SND_fn_lBankLoaderState());
    }
    EXPECT_EQ(SND_fn_lGetBankSetLoadState(set), 3);
    EXPECT_EQ(std::count(states.begin(), states.end(), 8), 0);
    const auto seven = std::find(states.begin(), states.end(), 7);
    ASSERT_NE(seven, states.end());
    // The next entry is the state one update later. Going from 7 to 9 means that 8, which deals
    // with resources, was left out.
    EXPECT_EQ(*(seven + 1), 9);
    const auto sixteen = std::find(states.begin(), states.end(), 16);
    ASSERT_NE(sixteen, states.end());
    EXPECT_EQ(*(sixteen + 1), 17);
    EXPECT_EQ(states.back(), 21);
}

TEST_F(Banks, ABlockMovesInChunksThroughTwoBuffers)
{
    Start({{"big", BigBlockBank()}}, {{"Big", {"big"}}});
    ASSERT_NE(SND_fn_hLoadBankSet("Big", 0), nullptr);
    std::vector<uint32_t> reads, placed;
    for (int i = 0; i < 1000 && SND_fn_bIsBankRequestPending(); ++i)
    {
        SND_fn_vUpdateBankRequests();
        // Only changes are kept, so updates in which a number stands still do not affect the
        // lists.
        uint32_t r = 0, p = 0;
        SND_fn_vGetBankLoaderBlockProgress(&r, &p);
        if (reads.empty() || reads.back() != r)
            reads.push_back(r);
        if (placed.empty() || placed.back() != p)
            placed.push_back(p);
    }
    // Both counts rise by one buffer of 32768 bytes at a time, and the last step is the 70000 -
    // 65536 = 4464 bytes that remain.
    EXPECT_EQ(reads, (std::vector<uint32_t>{0, 32768, 65536, 70000}));
    EXPECT_EQ(placed, (std::vector<uint32_t>{0, 32768, 65536, 70000}));
    const SndBank* bank = SND_fn_pGetBank("big");
    ASSERT_TRUE(bank && bank->pBlocks && bank->pBlocks[0].pAddress);
    const std::vector<uint8_t> expected = Pattern(70000, 3);
    EXPECT_EQ(std::memcmp(bank->pBlocks[0].pAddress, expected.data(), expected.size()), 0);
}

TEST_F(Banks, AbortingALoadMidBlockFreesWhatItHeld)
{
    Start({{"big", BigBlockBank()}}, {{"Big", {"big"}}});
    SND_tdhBankSet set = SND_fn_hLoadBankSet("Big", 0);
    uint32_t read = 0, placed = 0;
    // Stops once some of the block has been read but not all of it, so the unload below arrives in
    // the middle of a transfer.
    for (int i = 0; i < 1000 && !(read > 0 && read < 70000); ++i)
    {
        SND_fn_vUpdateBankRequests();
        SND_fn_vGetBankLoaderBlockProgress(&read, &placed);
    }
    ASSERT_GT(read, 0u);
    EXPECT_EQ(BankState("big"), SND_C_BankLoading);
    // The request answers the handle the load gave, and the state turns to unloading at once,
    // before any further update.
    ASSERT_EQ(SND_fn_hUnloadBankSet("Big", 0), set);
    EXPECT_EQ(BankState("big"), SND_C_BankUnloading);
    Settle();
    EXPECT_EQ(BankState("big"), SND_C_BankNotLoaded);
    EXPECT_TRUE(Emptied(SND_fn_pGetBank("big")));
    EXPECT_EQ(SND_fn_lGetBankSetUnloadState(set), 2);
}

TEST_F(Banks, BankSetRequestsAndTheirWarnings)
{
    Start({{"b1", PlainBank(1)}}, {{"SetA", {"b1"}}});
    ErrorLog log;
    EXPECT_EQ(SND_fn_hLoadBankSet("Nope", 0), nullptr);
    EXPECT_TRUE(Heard(log, "BankSet not found."));
    EXPECT_EQ(SND_fn_hUnloadBankSet("SetA", 0), nullptr);
    EXPECT_TRUE(Heard(log, "BankSet not loaded."));
    ASSERT_NE(SND_fn_hLoadBankSet("SetA", 0), nullptr);
    // Refused although the first request has not finished: a set counts as taken from the moment
    // it is requested. The caller has to keep the first handle, as this call answers null.
    EXPECT_EQ(SND_fn_hLoadBankSet("SetA", 0), nullptr);
    EXPECT_TRUE(Heard(log, "Warning: BankSet already loaded or is being loaded."));
    EXPECT_EQ(SND_fn_lGetBankSetLoadState(nullptr), 0);
    EXPECT_TRUE(Heard(log, "Invalid sound bank handle."));
    Settle();
    EXPECT_EQ(SND_fn_bWaitBankSetLoaded("SetA"), 1); // already loaded: warns, answers loaded
}

TEST_F(Banks, ASharedBankStaysWhileAnySetHoldsIt)
{
    Start({{"b1", PlainBank(1)}, {"b2", PlainBank(2)}}, {{"A", {"b1"}}, {"B", {"b1", "b2"}}});
    // Both requests are held back until the process call, which raises the count of b1 to 2 before
    // anything has been loaded.
    ASSERT_NE(SND_fn_hLoadBankSet("A", 1), nullptr);
    ASSERT_NE(SND_fn_hLoadBankSet("B", 1), nullptr);
    SND_fn_vProcessBankSetRequests();
    EXPECT_EQ(SND_fn_pGetBank("b1")->lRefCount, 2);
    Settle();
    EXPECT_EQ(BankState("b1"), SND_C_BankLoaded);
    // Releasing A takes the count from 2 to 1 and the bank stays; releasing B takes it to 0, and
    // both banks go.
    EXPECT_EQ(SND_fn_bWaitBankSetUnloaded("A"), 1);
    EXPECT_EQ(BankState("b1"), SND_C_BankLoaded);
    EXPECT_EQ(SND_fn_pGetBank("b1")->lRefCount, 1);
    EXPECT_EQ(SND_fn_bWaitBankSetUnloaded("B"), 1);
    EXPECT_EQ(BankState("b1"), SND_C_BankNotLoaded);
    EXPECT_EQ(BankState("b2"), SND_C_BankNotLoaded);
}

TEST_F(Banks, LoadingWhileUnloadingLoadsAgainAfter)
{
    Start({{"b1", RichBank()}}, {{"A", {"b1"}}, {"B", {"b1"}}});
    ASSERT_EQ(SND_fn_bWaitBankSetLoaded("A"), 1);
    SND_tdhBankSet a = SND_fn_hUnloadBankSet("A", 0);
    ASSERT_NE(a, nullptr);
    // The request alone does not start the unload; the next update does. A load that arrives after
    // that does not cancel the unload but is remembered in the state.
    EXPECT_EQ(BankState("b1"), SND_C_BankUnloadRequested);
    SND_fn_vUpdateBankRequests();
    ASSERT_EQ(BankState("b1"), SND_C_BankUnloading);
    SND_tdhBankSet b = SND_fn_hLoadBankSet("B", 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(BankState("b1"), SND_C_BankUnloadingThenLoad);
    // Stops at the first state after the remembered load, before further updates could carry the
    // bank on to loaded.
    for (int i = 0; i < 100 && BankState("b1") == SND_C_BankUnloadingThenLoad; ++i)
        SND_fn_vUpdateBankRequests();
    // Back to load requested once unloaded, and its load served in the same call.
    EXPECT_EQ(BankState("b1"), SND_C_BankLoading);
    Settle();
    EXPECT_EQ(BankState("b1"), SND_C_BankLoaded);
    // Each handle answers for its own request, though both sets hold the same bank: 3 for B
    // loaded, 2 for A unloaded.
    EXPECT_EQ(SND_fn_lGetBankSetLoadState(b), 3);
    EXPECT_EQ(SND_fn_lGetBankSetUnloadState(a), 2);
    EXPECT_NE(EventOf(0x100), nullptr);
}

TEST_F(Banks, TheBankRequestedFirstWinsADuplicateId)
{
    // The set names b2 first while the project's table has b1 first, so a win for b2 can only come
    // from the order of the set.
    Start({{"b1", PlainBank(0x500)}, {"b2", PlainBank(0x500)}}, {{"X", {"b2", "b1"}}});
    ASSERT_EQ(SND_fn_bWaitBankSetLoaded("X"), 1);
    EXPECT_EQ(EventOf(0x500), SND_fn_pGetBank("b2")->pEvents);
}

// Broken bank files fail their set without reading outside what they hold.
TEST_F(Banks, BrokenBankFilesFailTheirSet)
{
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> breakIt;
        const char* message;
    };
    // Copied bytewise, since the offset need not be a multiple of 4.
    auto put = [](std::vector<uint8_t>& f, size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); };
    // The offset for the block id counts from the end: the block data is 4 + 4 + 1 = 9 bytes, and
    // before it stand three records of 8 bytes, so it hits the id of the first record. Cutting 2
    // bytes takes the single byte of block 3 and the last byte of block 2.
    const Case cases[] = {
        {"wrong version", [&](auto& f) { put(f, 0, (10u << 16) + 5); }, "The version of the bank b1 is incorrect."},
        {"cut in a block", [](auto& f) { f.resize(f.size() - 2); }, "The bank b1 is corrupted."},
        {"cut in the header", [](auto& f) { f.resize(20); }, "Unexpected return value 3 of SND_fn_eSynchStreamAsyncSnd."},
        {"huge event count", [&](auto& f) { put(f, 4, 0x7FFFFFFF); }, "The bank b1 is corrupted."},
        {"huge data size", [&](auto& f) { put(f, 16, 0xFFFFFFF0u); }, "The bank b1 is corrupted."},
        {"block id 4", [&](auto& f) { put(f, f.size() - 9 - 8 * 3 + 0, 4); }, "Problem while Allocating memory for Bank b1."},
    };
    const std::vector<uint8_t> good = fix::BuildSoundBank(RichBank());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so the faults do not add up.
        std::vector<uint8_t> file = good;
        c.breakIt(file);
        fix::SoundProjectDesc desc;
        desc.bankSets = {{"A", {"b1"}}};
        desc.toc = {{"b1.sb0", false}};
        Mount({{"gamesnd.sp0", Project(desc)}, {"b1.sb0", file}});
        ASSERT_EQ(SND_fn_bLoadProject("gamesnd"), 1);
        ErrorLog log;
        EXPECT_EQ(SND_fn_bWaitBankSetLoaded("A"), 0);
        EXPECT_TRUE(Heard(log, c.message));
        EXPECT_EQ(BankState("b1"), SND_C_BankNotLoaded);
        const SndBank* bank = SND_fn_pGetBank("b1");
        EXPECT_TRUE(Emptied(bank));
        // Nothing may be left pending when the project is unloaded, as the next round loads
        // another with the same names.
        Settle();
        SND_fn_bUnloadProject();
    }
    // Here the bank is in the set but has neither a table entry nor a file, so it fails when it is
    // opened.
    fix::SoundProjectDesc desc;
    desc.bankSets = {{"A", {"b1"}}};
    Mount({{"gamesnd.sp0", Project(desc)}});
    ASSERT_EQ(SND_fn_bLoadProject("gamesnd"), 1);
    ErrorLog log;
    EXPECT_EQ(SND_fn_bWaitBankSetLoaded("A"), 0);
    EXPECT_TRUE(Heard(log, "Problem while opening the bank file b1.SB0."));
}

TEST(SoundTransfers, CopyOnStatusAndTaggedHandles)
{
    ErrorLog log;
    const uint8_t source[3] = {1, 2, 3};
    uint8_t destination[3] = {};
    // Kinds run from 0 to 3; 4 is refused with null.
    EXPECT_EQ(SND_fn_hCreateTransfer(source, destination, 3, 4), nullptr);
    for (uint32_t kind : {0u, 1u, 2u, 3u})
    {
        SND_tdhTransfer t = SND_fn_hCreateTransfer(source, destination, 3, kind);
        ASSERT_NE(t, nullptr);
        // Cleared after the transfer was created, so finding 3 there again shows that asking for
        // the status does the copy.
        destination[2] = 0;
        EXPECT_EQ(SND_fn_lTransferStatus(t), 3);
        EXPECT_EQ(destination[2], 3);
    }
    EXPECT_EQ(SND_fn_lTransferStatus(nullptr), 0);
    EXPECT_TRUE(log.Has(8));
}
