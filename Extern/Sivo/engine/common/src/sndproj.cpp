/*
 * Loads and unloads the project: a fixed header, then one data block holding the reverb, channel,
 * bank set, SndToc and environment tables. Loading runs under the engine lock and goes from file
 * lookup through header and table checks to handing the tables and settings to the other modules,
 * then starts either the map system or the bank system. The header and the load mode stay in one
 * shared record, which the unload and the query functions read later. The data block itself is
 * temporary and is freed once the tables have been handed over. A failed step returns false to the
 * loader, which does the cleanup in one place.
 */
#include "sndproj.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "EAXReverb.h"
#include "sndbank.h"
#include "snddir.h"
#include "sndmap.h"
#include "sndopt.h"
#include "snd3d.h"
#include "sndplay.h"
#include "sndres.h"
#include "sndstr.h"
#include "sndthrd.h"
#include "sndwin.h"
#include "sndxdtool.h"

namespace
{
constexpr uint32_t kNameMax = 32;

// Header word indexes.
enum : uint32_t
{
    kVersion = 0,
    kLocalised = 3,
    kSetting10 = 4,
    kSetting14 = 5,
    kSetting18 = 6,
    kSetting1C = 7,
    kDataOffset = 8,
    kDataSize = 9,
    kSetting28 = 10,
    kReverbOffset = 11,
    kReverbCount = 12,
    kChannelOffset = 13,
    kChannelCount = 14,
    kBankSetOffset = 15,
    kBankSetCount = 16,
    kTocSize = 17,
    kTocOffset = 18,
    kEnvironmentKind = 19,
    // Two offset and count pairs follow each other here, words 20 and 21, then 22 and 23.
    kEnvironment1 = 20,
    // One word per fade up to kFadeShape0, so there is room for six times and then six shapes.
    kFadeTime0 = 24,
    kFadeShape0 = 30,
    // Four words in 16.16 fixed point: saturation, clamp, transition and inaudible distance.
    kRollOff = 36,
};

struct Project
{
    // Kept after the load because the localised flag is still queried later; the table offsets in
    // it are zeroed once the data block is gone.
    uint32_t aulHeader[SND_C_ProjectHeaderBytes / 4];
    // -1 means no system is running, 0 the bank system, 1 the map system. Unloading picks the
    // system to stop from this value.
    int32_t lLoadMode = -1;
    bool bInitialised = false;
};
Project g_stProject;

// What AcceptProjectTool receives: the environment table's kind and the two
// pairs, turned into addresses when the kind says they are offsets.
struct EnvironmentTable
{
    uint32_t ulKind;
    const uint8_t* apPair[2];
    uint32_t aulCount[2];
};

// A table of count records of size bytes at offset inside the data block;
// false when it does not lie inside. A count of 0 needs no table.
bool TableFits(uint32_t offset, uint32_t count, uint32_t size, uint32_t dataSize)
{
    // The sum is done in 64 bits so that a large offset cannot wrap: offset 0xFFFFFFF0 with 2
    // records of 16 bytes would give 0x10 in 32 bits and seem to fit.
    return count == 0 || uint64_t(offset) + uint64_t(count) * size <= dataSize;
}

float RollOffValue(uint32_t word)
{
    // All bits set is the marker for a disabled distance and must be tested first, since the
    // division would turn it into a tiny negative number. Otherwise 0x00018000 is 98304 / 65536 =
    // 1.5.
    return word == 0xFFFFFFFFu ? -1.0f : float(int32_t(word)) / 65536.0f;
}

// The project file found against the master directory alone (the SndToc is
// not there yet).
void ResolveProjectName(const char* name, char* result, uint32_t size)
{
    char master[256];
    SND_fn_bGetMasterDirectory(master, sizeof(master));
    char path[512];
    std::snprintf(path, sizeof(path), "%s%s", master, name);
    // The caller's buffer holds 256 bytes, so a longer path counts as not found instead of being
    // cut short. The bare name is then returned after the error, and the caller still tries to
    // open it.
    if (std::strlen(path) < 256 && SND_fn_bTestFileExistSnd(path))
    {
        std::snprintf(path, sizeof(path), "%s%s", master, name);
        std::snprintf(result, size, "%s", path);
        return;
    }
    char text[320];
    std::snprintf(text, sizeof(text), "File %s cannot be found in any DataDirectory", name);
    SND_fn_vDisplayError(12, text);
    std::snprintf(result, size, "%s", name);
}

bool Fail(int32_t code, const char* text)
{
    SND_fn_vDisplayError(code, text);
    return false;
}

// Steps 2 to 12 of a load; the caller reports the failure and cleans up.
bool LoadProjectFile(const char* name, SND_tdhFileSnd& file, uint8_t*& data)
{
    // The caller lets through at most 32 characters, so with the extension and the terminator 37
    // bytes are used.
    char fileName[48];
    std::snprintf(fileName, sizeof(fileName), "%s.SP0", name);
    char path[256];
    ResolveProjectName(fileName, path, sizeof(path));
    file = SND_fn_hOpenFileReadSnd(path);
    if (file == SND_C_InvalidFile || file == nullptr)
    {
        // Cleared so that the caller's cleanup does not try to close an invalid handle.
        file = nullptr;
        return Fail(12, "ERROR: Cannot open project file.");
    }
    uint32_t header[SND_C_ProjectHeaderBytes / 4];
    if (SND_fn_ulReadFileSnd(file, sizeof(header), header) != sizeof(header))
        return Fail(13, "ERROR: Error reading, project file is corrupted.");
    std::memcpy(g_stProject.aulHeader, header, sizeof(header));
    const uint32_t* h = g_stProject.aulHeader;
    if (h[kVersion] != SND_C_DataVersion)
        return Fail(13, "ERROR: Obsolet project file; SIVO's version and project's version doesn't match.");
    if (SND_fn_ulSeekFileSnd(file, int32_t(h[kDataOffset]), 0) != h[kDataOffset])
        return Fail(13, "ERROR: Error seeking, project file is corrupted.");
    if (h[kLocalised] != 0 && SND_fn_szGetCurrentLangDirectory()[0] == 0)
        return Fail(13, "ERROR: This project is localised and you have not set any language.");

    const uint32_t dataSize = h[kDataSize];
    if (dataSize != 0)
    {
        // The file's length bounds the block before anything is allocated.
        const uint32_t end = SND_fn_ulSeekFileSnd(file, 0, 2);
        // Measuring the length moved the file position to the end, so it must return to the data
        // before the read.
        if (SND_fn_ulSeekFileSnd(file, int32_t(h[kDataOffset]), 0) != h[kDataOffset] ||
            uint64_t(h[kDataOffset]) + dataSize > end)
            return Fail(13, "ERROR: Error reading, project file is corrupted.");
        // Stored through the caller's reference, so any later failure return leaves the block for
        // the caller to free.
        data = static_cast<uint8_t*>(SND_fn_pvMallocSnd_Real(dataSize, 0));
        if (!data)
            return Fail(10, "ERROR: Cannot allocate sufficient memory to load project file.");
        if (SND_fn_ulReadFileSnd(file, dataSize, data) != dataSize)
            return Fail(13, "ERROR: Error reading, project file is corrupted.");
    }

    // Every table must lie inside the data block before it is used.
    auto table = [&](uint32_t offsetWord, uint32_t countWord) -> const uint8_t* {
        // Gives null for an empty table, whose offset is not checked. Call it only after TableFits
        // has accepted the offset and count.
        return data && h[countWord] != 0 ? data + h[offsetWord] : nullptr;
    };
    if (!TableFits(h[kReverbOffset], h[kReverbCount], SND_C_ReverbRecordBytes, dataSize) ||
        !TableFits(h[kChannelOffset], h[kChannelCount], SND_C_ChannelIdBytes, dataSize) ||
        !TableFits(h[kBankSetOffset], h[kBankSetCount], SND_C_BankSetEntryBytes, dataSize))
        return Fail(13, "ERROR: Error reading, project file is corrupted.");
    if (h[kTocSize] == 0)
        return Fail(13, "ERROR: Error reading, Size of SndToc is 0.");
    // Unlike the other tables the SndToc is mandatory, so a project without a data block is
    // refused here.
    if (!data || !TableFits(h[kTocOffset], 1, h[kTocSize], dataSize))
        return Fail(13, "ERROR: Error reading, project file is corrupted.");
    EnvironmentTable environment{h[kEnvironmentKind], {nullptr, nullptr}, {0, 0}};
    for (uint32_t i = 0; i < 2; ++i)
    {
        const uint32_t offset = h[kEnvironment1 + 2 * i], count = h[kEnvironment1 + 2 * i + 1];
        environment.aulCount[i] = count;
        // Only kind 2 stores offsets into the data block. For other kinds the address stays null
        // while the count is still passed on.
        if (environment.ulKind != 2 || count == 0)
            continue;
        if (offset >= dataSize)
            return Fail(13, "ERROR: Error reading, project file is corrupted.");
        environment.apPair[i] = data + offset;
    }

    SetSetting(SND_C_SettingStreamBuffer, h[kSetting28]);
    SetReverbTable(table(kReverbOffset, kReverbCount), h[kReverbCount]);
    BuildChannelIdList(table(kChannelOffset, kChannelCount), h[kChannelCount]);
    if (!SND_fn_bSetProjectBankSets(table(kBankSetOffset, kBankSetCount),
                                    h[kBankSetCount], data, dataSize))
        return Fail(13, "ERROR: Error reading, project file is corrupted.");
    if (!SND_fn_bFillSndToc(data + h[kTocOffset], h[kTocSize]))
        return Fail(13, "ERROR: Error reading, project file is corrupted.");
    SetSetting(SND_C_SettingWord18, h[kSetting18]);
    SetSetting(SND_C_SettingWord1C, h[kSetting1C]);
    SetSetting(SND_C_SettingParallelStreams, h[kSetting14]);
    SetSetting(SND_C_SettingWord10, h[kSetting10]);
    if (!AcceptProjectTool(&environment))
        return false;

    // The table offsets die with the data block.
    for (uint32_t w : {kReverbOffset, kChannelOffset, kBankSetOffset, kTocOffset})
        g_stProject.aulHeader[w] = 0;
    // Time and shape of one fade lie six words apart: fade 2 reads words 26 and 32.
    for (uint32_t i = 0; i < SND_C_FadeCount; ++i)
        SetFadeSetting(SND_tdeFadeSetting(i), SndReal(h[kFadeTime0 + i]), h[kFadeShape0 + i]);
    SND_fn_vSetDefaultRollOffParameters(RollOffValue(h[kRollOff]), RollOffValue(h[kRollOff + 1]),
                                        RollOffValue(h[kRollOff + 2]), RollOffValue(h[kRollOff + 3]));
    SND_fn_vFreeSnd(data);
    data = nullptr;

    char mode[9];
    // Header words 1 and 2 hold the mode as eight characters that need not end in a zero, hence
    // the ninth byte.
    std::memcpy(mode, &h[1], 8);
    mode[8] = 0;
    if (SND_fn_lStriCmp(mode, "MAP ") == 0)
    {
        g_stProject.lLoadMode = 1;
        SND_fn_vStartMapSystem();
    }
    else if (SND_fn_lStriCmp(mode, "BANK") == 0)
    {
        // Set before the start, so that if the start fails the caller sees mode 0 and unloads the
        // bank system.
        g_stProject.lLoadMode = 0;
        if (!SND_fn_bStartBankSystem())
            return false;
    }
    else
        return false;

    SND_fn_vCloseFileSnd(file);
    file = nullptr;
    // File and data are already released and nulled, so a failure here still goes through the
    // caller's cleanup without closing or freeing twice.
    return ApplyProjectSettingsTool() == 1;
}
} // namespace

int32_t SND_fn_bLoadProject(const char* name)
{
    if (!SND_M_bEnterEngineLock())
        return 0;
    SND_tdhFileSnd file = nullptr;
    uint8_t* data = nullptr;
    g_stProject.lLoadMode = -1;
    // A null name gets length 37 and is refused like an overlong one. Lengths 33 to 36 get the
    // second message.
    const size_t length = name ? std::strlen(name) : 37;
    bool ok = false;
    if (length >= 37)
        SND_fn_vDisplayError(12, "ERROR: Project name length is too long.");
    else if (length > kNameMax)
        SND_fn_vDisplayError(8, "ERROR: Filename is too long.");
    else
        ok = LoadProjectFile(name, file, data);
    if (!ok)
    {
        SND_fn_vDisplayError(8, "ERROR: Cannot initialize project.");
        SND_fn_vFreeSnd(data);
        for (uint32_t w : {kReverbOffset, kChannelOffset, kBankSetOffset, kTocOffset})
            g_stProject.aulHeader[w] = 0;
        if (file)
            SND_fn_vCloseFileSnd(file);
        // Nothing of a half-read project stays in use.
        if (g_stProject.lLoadMode == 0)
            SND_fn_bUnloadBankSystem();
        SND_fn_vFreeProjectBankSets();
        g_stProject.lLoadMode = -1;
    }
    g_stProject.bInitialised = ok;
    SND_fn_vQuitCriticalSectionThreadSnd();
    return ok ? 1 : 0;
}

// Returns 1 only when a loaded project's map or bank system reported a successful unload; with no
// project loaded it returns 0.
int32_t SND_fn_bUnloadProject()
{
    if (!SND_M_bEnterEngineLock())
        return 0;
    bool unloaded = false;
    if (g_stProject.bInitialised)
    {
        if (g_stProject.lLoadMode == 1)
            unloaded = SND_fn_bUnloadMapSystem() != 0;
        else if (g_stProject.lLoadMode == 0)
            unloaded = SND_fn_bUnloadBankSystem() != 0;
        else
            SND_fn_vDisplayError(8, "ERROR: Cannot get binary event, load mode is not valid.");
        // The shared tables are dropped only after the system that was running has gone.
        if (unloaded)
        {
            SetReverbTable(nullptr, 0);
            BuildChannelIdList(nullptr, 0);
            SND_fn_vFreeProjectBankSets();
        }
    }
    // Reset whatever the outcome, so a second call finds no project and returns 0.
    g_stProject.bInitialised = false;
    g_stProject.lLoadMode = -1;
    ReleaseProjectSettingsTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    return unloaded ? 1 : 0;
}

int32_t SND_fn_bIsProjectInitialised()
{
    return g_stProject.bInitialised ? 1 : 0;
}

int32_t SND_fn_bIsProjectLocalised()
{
    // The header keeps its flag after an unload, so the initialised state has to be tested as
    // well.
    return g_stProject.bInitialised && g_stProject.aulHeader[kLocalised] != 0 ? 1 : 0;
}

int32_t SND_fn_lGetProjectLoadMode()
{
    return g_stProject.lLoadMode;
}

void SND_fn_vProjectLanguageChanged()
{
    // Only a localised project in map mode passes the change on; in bank mode the call does
    // nothing.
    if (g_stProject.bInitialised && g_stProject.lLoadMode == 1 && g_stProject.aulHeader[kLocalised] != 0)
        SND_fn_vMapLanguageChanged();
}
