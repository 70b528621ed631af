/*
 * Loads maps, submaps and localised twins through the engine's calls, then checks events, resource
 * pointers and error texts against what the doubles recorded. NormalMaps and LocalMaps describe
 * small maps whose sample bytes differ, so the first byte tells which data reached a load.
 * Maps::Start packs such files with a map-mode project and loads that project, which must come
 * before a map can be loaded. The first test walks the full order: fix map, level, submap, then
 * level before fix on the way out.
 */
#include "SoundDataTest.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "Ptr32.h"
#include "sndmap.h"

namespace
{
// Flag bits or'ed onto a resource index: the top bit picks the fix map, the next one the localised
// map, and neither means the current map. So 0x80000000 is resource 0 of the fix, and 2 is the
// level's third resource.
constexpr uint32_t kFixRef = 0x80000000u;
constexpr uint32_t kLocalRef = 0x40000000u;

SndEvent* EventOf(uint32_t editorId)
{
    return host::FromAddr32<SndEvent>(SND_fn_hGetSoundEventHandleFromEditorId(editorId));
}

bool Has(const std::vector<uint32_t>& ids, uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

size_t LoadsOf(uint32_t id)
{
    const auto& loads = EngineDoubles::Get().loads;
    return size_t(std::count_if(loads.begin(), loads.end(), [id](const ResourceLoadCall& c) { return c.ulId == id; }));
}

// Submap -1 is expected to load together with its map, the numbered ones on request. Each submap
// pairs resource references with offsets, then lists its blocks by number: {2, 2} in submap 5 puts
// resource 2 at byte 2 of block 1, which is 0x55. The reference 0xFFFFFFFE names no resource and
// must not stop the submap from loading.
std::vector<fix::SoundMapDesc> NormalMaps()
{
    fix::SoundMapDesc fixMap{"Fix", 100, true, {}, {}, {}, {}};
    fixMap.events.push_back(fix::MakeSoundEvent(0x900, 1, kFixRef | 0));
    fixMap.resources.push_back(fix::MakeSampleDescriptor(0x20001, 4, 0, true));
    fixMap.subMaps.push_back({-1, {{kFixRef | 0, 0}}, {{1, {0xF1, 0xF2, 0xF3, 0xF4}}}});

    fix::SoundMapDesc level{"Level1", 1, false, {}, {}, {}, {}};
    level.events.push_back(fix::MakeSoundEvent(0x901, 1, 0));
    level.events.push_back(fix::MakeSoundEvent(0x902, 1, 2));
    level.resources.push_back(fix::MakeSampleDescriptor(0x30001, 4, 0, true));
    level.resources.push_back(fix::MakeDescriptor(0x30002, 4)); // loaded with the map
    level.resources.push_back(fix::MakeSampleDescriptor(0x30003, 2, 0, true));
    level.subMaps.push_back({-1, {{0, 0}}, {{1, {0xE1, 0xE2, 0xE3, 0xE4}}}});
    level.subMaps.push_back({5, {{0xFFFFFFFEu, 0}, {2, 2}}, {{1, {0, 0, 0x55, 0x56}}, {2, {9}}}});
    level.subMaps.push_back({6, {{2, 0}}, {{0, {1, 2}}}}); // the sample's block 1 is missing

    fix::SoundMapDesc other{"Level2", 2, false, {}, {}, {}, {}};
    other.events.push_back(fix::MakeSoundEvent(0x903, 3, 0));
    other.subMaps.push_back({-1, {}, {}});
    return {fixMap, level, other};
}

// The localised twin of Level1 with its own event ids (a block size of its own).
std::vector<fix::SoundMapDesc> LocalMaps(uint32_t editorId, uint32_t events = 1)
{
    fix::SoundMapDesc level{"Level1", 1, false, {}, {}, {}, {}};
    for (uint32_t i = 0; i < events; ++i)
        level.events.push_back(fix::MakeSoundEvent(editorId + i, 1, kLocalRef | 0));
    level.resources.push_back(fix::MakeSampleDescriptor(editorId << 8, 4, 0, true));
    level.subMaps.push_back({-1, {{kLocalRef | 0, 0}}, {{1, {1, 2, 3, 4}}}});
    level.subMaps.push_back({5, {}, {}});
    return {level};
}

class Maps : public SoundDataTest
{
protected:
    // The files are taken by value because the project is added to them. The localised flag only
    // marks the project; the caller supplies the maps.lm0 files and sets the language beforehand.
    // A failed assertion here ends Start, not the calling test.
    void Start(SoundFiles files, bool localised = false)
    {
        fix::SoundProjectDesc desc;
        desc.mode = "MAP ";
        desc.localised = localised ? 1 : 0;
        desc.toc = {{"MAPS.SM0", false}, {"MAPS.LM0", true}};
        files["gamesnd.sp0"] = Project(desc);
        Mount(files);
        ASSERT_EQ(SND_fn_bLoadProject("gamesnd"), 1);
    }
};
} // namespace

TEST_F(Maps, MapsAndSubMapsLoadAndUnload)
{
    {
        ErrorLog log;
        EXPECT_EQ(SND_fn_bChangeSubMap(5), 0);
        EXPECT_TRUE(Heard(log, "ERROR: Project has not been initialized yet."));
    }
    Start({{"maps.sm0", fix::BuildSoundMaps(NormalMaps())}});
    ErrorLog log;
    EXPECT_EQ(SND_fn_bChangeSubMap(5), 0);
    EXPECT_TRUE(Heard(log, "No map is currenlty loaded; cannot change SubMap."));
    ASSERT_EQ(SND_fn_bLoadMap("Fix", nullptr, 0, nullptr, 0), 1);
    // The map is stored as Level1, so this also checks that map names match regardless of case.
    ASSERT_EQ(SND_fn_bLoadMap("level1", nullptr, 0, nullptr, 0), 1);

    SndEvent* fixed = EventOf(0x900);
    SndEvent* play = EventOf(0x901);
    ASSERT_TRUE(fixed && play);
    EXPECT_EQ(play->aulWord[18], 1u);
    // The fixture stored reference 0 in word 2; loading must have replaced it with the resource's
    // address.
    EXPECT_EQ(play->aulWord[2], host::Addr32(SND_fn_pGetBinRes(0)));
    EXPECT_EQ(fixed->aulWord[2], host::Addr32(SND_fn_pGetBinRes(kFixRef)));
    EXPECT_EQ(SND_fn_pGetBinRes(0xFFFFFFFEu), nullptr);
    EXPECT_EQ(SND_fn_pstGetResFromEdIdSnd(0x30001), nullptr); // maps have no lookup by id
    const auto& loads = EngineDoubles::Get().loads;
    // One load comes from the fix and two from Level1: 0x30002 and the sample of submap -1. Sample
    // 0x30003 belongs to submap 5 and must wait for it.
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0].firstBytes[0], 0xF1); // the fix's submap fix
    EXPECT_EQ(loads[1].ulId, 0x30002u);      // loaded with the map, no block
    EXPECT_EQ(loads[1].pBlock, nullptr);
    EXPECT_EQ(loads[2].firstBytes[0], 0xE1);

    // The current map's own name again: nothing reloads.
    EXPECT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(loads.size(), 3u);

    ASSERT_EQ(SND_fn_bChangeSubMap(5), 1);
    ASSERT_EQ(LoadsOf(0x30003), 1u);
    EXPECT_EQ(loads.back().firstBytes[0], 0x55); // at its offset in the block
    EXPECT_EQ(SND_fn_bChangeSubMap(5), 1);
    EXPECT_EQ(LoadsOf(0x30003), 1u);

    // A submap naming a block it does not hold fails as a whole.
    EXPECT_EQ(SND_fn_bChangeSubMap(6), 0);
    EXPECT_TRUE(Heard(log, "ERROR: Cannot find SubBlock in SubMap list."));
    EXPECT_TRUE(Has(EngineDoubles::Get().unloads, 0x30003)); // submap 5 went first
    EXPECT_EQ(SND_fn_bChangeSubMap(5), 1);

    EXPECT_EQ(SND_fn_bUnloadMapFix(0), 0);
    EXPECT_TRUE(Heard(log, "ERROR: Cannot unload Map Fix, Current Map must be unloaded first."));
    ASSERT_EQ(SND_fn_bUnloadCurrentMap(), 1);
    const auto& unloads = EngineDoubles::Get().unloads;
    EXPECT_TRUE(Has(unloads, 0x30001));
    EXPECT_TRUE(Has(unloads, 0x30002)); // resources loaded with the map go through the resource layer too
    EXPECT_TRUE(Has(EngineDoubles::Get().stoppedEvents, 0x901));
    EXPECT_EQ(play->aulWord[18], 0u);
    EXPECT_EQ(EventOf(0x901), nullptr);
    // The fix event keeps its address while the level goes, so pointers into the fix outlive a
    // level change.
    EXPECT_EQ(EventOf(0x900), fixed);

    ASSERT_EQ(SND_fn_bLoadMap("Level2", nullptr, 0, nullptr, 0), 1);
    EXPECT_NE(EventOf(0x903), nullptr);
    // Level2 and the fix are both still loaded, so unloading the project has to release them
    // itself; 0x20001 shows it for the fix.
    ASSERT_EQ(SND_fn_bUnloadProject(), 1);
    EXPECT_TRUE(Has(unloads, 0x20001));
}

TEST_F(Maps, CallerBuffersOfTheRightSizeAreUsed)
{
    const std::vector<uint8_t> file = fix::BuildSoundMaps(NormalMaps());
    Start({{"maps.sm0", file}});
    uint32_t size = 0;
    // The file has a 12-byte header, then 52-byte descriptors. Level1 is the second, and its block
    // size sits 12 bytes in: 12 + 52 + 12 = byte 76.
    std::memcpy(&size, file.data() + 12 + 52 + 12, 4); // Level1's block size
    // One byte too many is refused as well, so the size must match exactly, not merely suffice.
    std::vector<uint8_t> wrong(size + 1), right(size);
    ErrorLog log;
    EXPECT_EQ(SND_fn_bLoadMap("Level1", wrong.data(), uint32_t(wrong.size()), nullptr, 0), 0);
    EXPECT_TRUE(Heard(log, "ERROR: Cannot allocate sufficient memory to load map descriptor."));
    ASSERT_EQ(SND_fn_bLoadMap("Level1", right.data(), uint32_t(right.size()), nullptr, 0), 1);
    SndEvent* play = EventOf(0x901);
    EXPECT_GE(reinterpret_cast<uint8_t*>(play), right.data());
    EXPECT_LT(reinterpret_cast<uint8_t*>(play), right.data() + right.size());
    // Unload while the right buffer is still alive: TearDown runs after the local vectors are
    // gone, and the map lives inside this one.
    EXPECT_EQ(SND_fn_bUnloadCurrentMap(), 1);
}

TEST_F(Maps, LocalisedMapsAndALanguageChange)
{
    const std::vector<fix::SoundMapDesc> noLevel = {NormalMaps()[0]};
    SND_fn_vSetCurrentLanguage("english");
    Start({{"maps.sm0", fix::BuildSoundMaps(NormalMaps())}, {"english/maps.lm0", fix::BuildSoundMaps(noLevel)}}, true);
    ErrorLog log;
    EXPECT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 0);
    EXPECT_TRUE(Heard(log, "ERROR: Cannot load map, can't find map in localised Maps BigFile."));
    // The normal half must not stay loaded when the localised half is missing.
    EXPECT_EQ(EventOf(0x901), nullptr);

    // Swaps the bigfiles under the loaded project, whose own file can be empty here because it has
    // already been read.
    Mount({{"gamesnd.sp0", {}},
           {"maps.sm0", fix::BuildSoundMaps(NormalMaps())},
           {"english/maps.lm0", fix::BuildSoundMaps(LocalMaps(0x1901))},
           {"french/maps.lm0", fix::BuildSoundMaps(LocalMaps(0x2901, 2))}});
    ASSERT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
    ASSERT_EQ(SND_fn_bChangeSubMap(5), 1);
    ASSERT_NE(EventOf(0x1901), nullptr);
    EXPECT_EQ(EventOf(0x1901)->aulWord[2], host::Addr32(SND_fn_pGetBinRes(kLocalRef)));
    EXPECT_NE(EventOf(0x901), nullptr);
    EXPECT_EQ(SND_fn_pGetBinRes(kFixRef | kLocalRef), nullptr); // no localised fix
    EXPECT_TRUE(Heard(log, "ERROR: Cannot find block resource memory"));

    // No map call follows: changing the language alone must drop the English twin, load the French
    // one and restore submap 5.
    SND_fn_vSetCurrentLanguage("french");
    EXPECT_EQ(EventOf(0x1901), nullptr);
    ASSERT_NE(EventOf(0x2901), nullptr);
    EXPECT_EQ(EventOf(0x2901)->aulWord[18], 1u);
    EXPECT_EQ(LoadsOf(0x30003), 2u); // its submap came back
}

// A broken maps file refuses the load with its message; nothing stays loaded.
TEST_F(Maps, BrokenMapsFilesAreRefused)
{
    const std::vector<uint8_t> good = fix::BuildSoundMaps(NormalMaps());
    auto put = [](std::vector<uint8_t>& f, size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); };
    uint32_t levelBlock = 0;
    // Level1's block position, 8 bytes into its descriptor at byte 64, hence byte 72. The cases
    // below use it to reach fields inside the block.
    std::memcpy(&levelBlock, good.data() + 12 + 52 + 8, 4);
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> breakIt;
        const char* message;
    };
    // Each entry spoils one thing in a good file. For instance, 0x10000000 descriptors at 52 bytes
    // each would need about 14 GB, and 37 is no multiple of 4.
    const Case cases[] = {
        {"version", [&](auto& f) { put(f, 0, 3); }, "ERROR: Invalid Maps BigFile version number."},
        {"short header", [](auto& f) { f.resize(8); }, "ERROR: Error reading, project file is corrupted maps.sm0."},
        {"descriptor count", [&](auto& f) { put(f, 8, 0x10000000); }, "ERROR: Maps file is corrupted."},
        {"block past the end", [&](auto& f) { put(f, 12 + 52 + 12, 0x7FFFFFFF); }, "ERROR: Maps file is corrupted."},
        {"event count", [&](auto& f) { put(f, levelBlock + 8, 0x01000000); }, "ERROR: Maps file is corrupted."},
        {"events off their word boundary", [&](auto& f) { put(f, levelBlock + 4, 37); }, "ERROR: Maps file is corrupted."},
        {"submap list", [&](auto& f) {
             // The table's place is itself stored in the block, so it is read first and the word
             // after the table's first one is then overwritten.
             uint32_t table = 0;
             std::memcpy(&table, f.data() + levelBlock + 20, 4);
             put(f, levelBlock + table + 4, 0x7FFFFFF0);
         }, "ERROR: Maps file is corrupted."},
        {"sub-block past the end", [&](auto& f) { f.resize(f.size() - 9); }, "ERROR: Maps file is corrupted."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = good;
        c.breakIt(file);
        Start({{"maps.sm0", file}});
        ErrorLog log;
        EXPECT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 0);
        EXPECT_TRUE(Heard(log, c.message));
        EXPECT_EQ(EventOf(0x901), nullptr);
        // A refused map must leave the project loaded, so this unload answers 1 and the next case
        // starts afresh.
        EXPECT_EQ(SND_fn_bUnloadProject(), 1);
    }
}
