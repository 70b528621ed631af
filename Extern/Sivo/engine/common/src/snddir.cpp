/*
 * Turns a bare file name into a full path by looking through a master directory and an ordered
 * list of partial directories, with or without a language subdirectory. The master has to be set
 * before partial directories can be added. Directories are stored with their final separator, so
 * paths are built by plain joining. A hashed table of contents, copied from a caller's block, says
 * whether a name is localised and so decides which paths the resolver tries. The directory list,
 * the language and the table are file-wide state, and the functions that edit the list hold the
 * engine lock while they do so.
 */
#include "snddir.h"

#include <cstdio>
#include <cstring>

#include "sndproj.h"
#include "sndstr.h"
#include "sndlock.h"
#include "sndwin.h"

namespace
{
constexpr uint32_t kPathMax = 255;
constexpr uint32_t kLanguageMax = 8;
constexpr uint32_t kTocNameBytes = 40;
// Only the first 36 characters of a name go into its key; longer names that agree that far share a
// bucket and are told apart by the full comparison in SND_fn_lFindInSndToc.
constexpr uint32_t kTocKeyChars = 36;

// Node of a list kept in the order of adding, which is also the search order. szPath is normalised
// before the node is linked, so it is empty or ends with the platform's separator.
struct PartialDirectory
{
    char szPath[kPathMax + 1];
    PartialDirectory* pNext;
};

// One hash bucket: ulCount records of SND_C_SndTocEntryBytes, back to back in a block the bucket
// owns. A record starts with a 40-byte name, followed by a 32-bit word that is non-zero for a
// localised file.
struct TocBucket
{
    uint32_t ulCount;
    uint8_t* pEntries;
};

char g_szSoftDirectory[kPathMax + 1] = "";
char g_szMasterDirectory[kPathMax + 1] = "";
char g_szLanguage[kLanguageMax + 1] = "";
PartialDirectory* g_pPartials = nullptr;
TocBucket g_aToc[SND_C_SndTocBuckets];
bool g_bTocSetUp = false;
bool g_bTocLoaded = false;

// The incoming table is already split into buckets and nothing here hashes its entries again, so
// changing a value would send lookups to the wrong bucket.
const uint8_t kTocPermutation[256] = {
    0,   61,  166, 19,  71,  94,  66,  252, 84,  238, 45,  219, 9,   3,   161, 127, 73,  205, 25,  118, 167, 248,
    171, 202, 144, 12,  225, 20,  79,  251, 22,  6,   8,   147, 134, 169, 186, 102, 100, 10,  230, 57,  220, 141,
    245, 160, 98,  241, 62,  133, 60,  227, 99,  109, 191, 92,  101, 55,  24,  153, 177, 115, 210, 13,  173, 68,
    193, 216, 46,  195, 114, 107, 39,  135, 123, 129, 28,  214, 226, 145, 132, 30,  91,  187, 2,   37,  29,  229,
    32,  85,  165, 174, 130, 93,  206, 113, 7,   59,  217, 106, 194, 97,  244, 188, 126, 203, 104, 192, 121, 181,
    53,  90,  34,  200, 1,   152, 209, 157, 136, 49,  143, 35,  122, 207, 117, 235, 213, 253, 255, 5,   86,  232,
    211, 75,  15,  254, 40,  164, 21,  76,  111, 116, 240, 231, 204, 112, 182, 16,  70,  125, 81,  131, 78,  17,
    146, 103, 148, 87,  58,  233, 67,  224, 222, 221, 33,  184, 69,  168, 26,  89,  239, 249, 159, 110, 51,  11,
    52,  175, 41,  156, 74,  142, 137, 96,  201, 50,  197, 208, 247, 48,  236, 185, 72,  176, 243, 189, 140, 23,
    199, 128, 31,  212, 138, 158, 234, 47,  162, 18,  154, 163, 190, 150, 223, 172, 64,  228, 44,  80,  54,  77,
    95,  250, 82,  149, 63,  242, 83,  215, 88,  183, 65,  179, 178, 151, 42,  218, 120, 105, 108, 170, 27,  38,
    119, 56,  139, 4,   198, 155, 124, 237, 246, 196, 43,  36,  14,  180,
};

// Cuts the text to size - 1 characters and terminates it. A null buffer or a zero size does
// nothing, so callers can pass their result arguments on unchecked.
void CopyCut(char* buffer, uint32_t size, const char* text)
{
    if (buffer && size > 0)
        std::snprintf(buffer, size, "%s", text);
}

// Every separator written either way becomes the platform's; false when the
// path is not empty and does not end with one.
bool NormaliseDirectory(char* path)
{
    const char separator = SND_fn_cGetDirectorySeparator();
    for (char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            *p = separator;
    const size_t n = std::strlen(path);
    return n == 0 || path[n - 1] == separator;
}

// directory [+ language + separator] + name, or false when it would not fit.
bool BuildPath(char (&out)[kPathMax + 1], const char* directory, bool withLanguage, const char* name)
{
    int n;
    if (withLanguage)
        n = std::snprintf(out, sizeof(out), "%s%s%c%s", directory, g_szLanguage, SND_fn_cGetDirectorySeparator(), name);
    else
        n = std::snprintf(out, sizeof(out), "%s%s", directory, name);
    // snprintf returns the length the whole text needs, so a cut path is noticed: 255 characters
    // pass, 256 give false.
    return n >= 0 && uint32_t(n) <= kPathMax;
}

bool Exists(const char* path)
{
    char copy[kPathMax + 1];
    std::snprintf(copy, sizeof(copy), "%s", path);
    return SND_fn_bTestFileExistSnd(copy) != 0;
}

bool CanOpen(const char* path)
{
    char copy[kPathMax + 1];
    std::snprintf(copy, sizeof(copy), "%s", path);
    const SND_tdhFileSnd file = SND_fn_hOpenFileReadSnd(copy);
    if (file == SND_C_InvalidFile || file == nullptr)
        return false;
    SND_fn_vCloseFileSnd(file);
    return true;
}

// Leaves each bucket empty with a null pointer, so it can run again, or on a table that was only
// partly filled.
void FreeToc()
{
    for (TocBucket& b : g_aToc)
    {
        SND_fn_vFreeSnd(b.pEntries);
        b = TocBucket{};
    }
    g_bTocLoaded = false;
}

// Reports the error and still copies the bare name to result, so the caller gets the name back
// rather than an empty string.
void NotFound(const char* name, char* result, uint32_t size)
{
    char text[kPathMax + 64];
    std::snprintf(text, sizeof(text), "File %s cannot be found in any DataDirectory", name);
    SND_fn_vDisplayError(12, text);
    CopyCut(result, size, name);
}

// Outcome of trying one directory: found, not there, or a path too long.
enum class Try
{
    Found,
    Absent,
    TooLong
};

// Writes result only when the file is found, so the caller can go on to the next directory after
// Absent.
Try TryCandidate(const char* directory, bool withLanguage, const char* name, char* result, uint32_t size)
{
    char path[kPathMax + 1];
    if (!BuildPath(path, directory, withLanguage, name))
        return Try::TooLong;
    if (!Exists(path))
        return Try::Absent;
    CopyCut(result, size, path);
    return Try::Found;
}
} // namespace

// Keeps the text as given, with no check for a final separator; null clears it.
// SND_fn_vResolveFileName does not consult this directory.
void SND_fn_vSetSoftDirectory(const char* path)
{
    std::snprintf(g_szSoftDirectory, sizeof(g_szSoftDirectory), "%s", path ? path : "");
}

const char* SND_fn_szGetSoftDirectory()
{
    return g_szSoftDirectory;
}

void SND_fn_vSetMasterDirectory(const char* path)
{
    SndEngineLock lock;
    if (!lock.bHeld)
        return;
    if (!path)
    {
        SND_fn_vDisplayError(47, "Error in SND_fn_vSetMasterDirectory : Game send us a NULL pointer string");
        return;
    }
    // The work is done on a local copy, so a refused path leaves the previous master directory in
    // place.
    char copy[kPathMax + 1];
    std::snprintf(copy, sizeof(copy), "%s", path);
    // The length is taken from the original because the copy is already cut at 255 characters. An
    // empty path passes and leaves the master unset.
    if (std::strlen(path) > kPathMax || !NormaliseDirectory(copy))
    {
        SND_fn_vDisplayError(47, "Error in SND_fn_vSetMasterDirectory : path string must include final \\ or /.");
        return;
    }
    std::memcpy(g_szMasterDirectory, copy, sizeof(copy));
}

int32_t SND_fn_bGetMasterDirectory(char* buffer, uint32_t size)
{
    SndEngineLock lock;
    if (!buffer)
    {
        SND_fn_vDisplayError(47, "Error in SND_fn_vGetMasterDirectory : the function receive a NULL pointer string");
        return 0;
    }
    CopyCut(buffer, size, g_szMasterDirectory);
    return 1;
}

void SND_fn_vAddPartialDirectory(const char* path)
{
    SndEngineLock lock;
    if (!lock.bHeld)
        return;
    if (!path)
    {
        SND_fn_vDisplayError(47, "Error in SndFile:SND_fn_vAddPartialDirectory : Game send us a NULL pointer string");
        return;
    }
    if (g_szMasterDirectory[0] == 0)
    {
        SND_fn_vDisplayError(47,
                             "Error in SndFile:SND_fn_vAddPartialDirectory : Game has not set the Master Directory.");
        return;
    }
    PartialDirectory* entry = static_cast<PartialDirectory*>(SND_fn_pvMallocSnd_Real(sizeof(PartialDirectory), 0));
    if (!entry)
    {
        SND_fn_vDisplayError(47, "Error in SND_fn_vAddPartialDirectory : Memory Allocation failed");
        return;
    }
    std::snprintf(entry->szPath, sizeof(entry->szPath), "%s", path);
    entry->pNext = nullptr;
    if (std::strlen(path) > kPathMax || !NormaliseDirectory(entry->szPath))
    {
        SND_fn_vFreeSnd(entry);
        SND_fn_vDisplayError(47, "Error in SND_fn_vAddPartialDirectory : path string must include final \\ or /.");
        return;
    }
    // A directory that is already known, or is the language subdirectory of a known one, is
    // dropped without an error. This call takes the engine lock again while it is held here, so
    // the lock has to be re-entrant.
    if (SND_fn_bIsDataDirectory(entry->szPath))
    {
        SND_fn_vFreeSnd(entry);
        return;
    }
    // Walking the links instead of the nodes lets an empty list and a filled one be handled alike;
    // the new entry is searched last among the partial directories.
    PartialDirectory** tail = &g_pPartials;
    while (*tail)
        tail = &(*tail)->pNext;
    *tail = entry;
}

void SND_fn_vRemovePartialDirectory(const char* path)
{
    SndEngineLock lock;
    if (!lock.bHeld || !path)
        return;
    // p addresses the link that leads to the node, so the head is unlinked like any other entry.
    for (PartialDirectory** p = &g_pPartials; *p; p = &(*p)->pNext)
        if (SND_fn_lStriCmp((*p)->szPath, path) == 0)
        {
            PartialDirectory* gone = *p;
            *p = gone->pNext;
            SND_fn_vFreeSnd(gone);
            return;
        }
}

// The master goes as well, so SND_fn_vAddPartialDirectory refuses entries until a new one is set.
// The language and the table of contents stay.
void SND_fn_vPurgeAllDirectories()
{
    SndEngineLock lock;
    g_szMasterDirectory[0] = 0;
    while (g_pPartials)
    {
        PartialDirectory* gone = g_pPartials;
        g_pPartials = gone->pNext;
        SND_fn_vFreeSnd(gone);
    }
}

uint32_t SND_fn_ulGetNumberOfPartialDirectory()
{
    SndEngineLock lock;
    uint32_t n = 1;
    for (const PartialDirectory* p = g_pPartials; p; p = p->pNext)
        ++n;
    return n;
}

int32_t SND_fn_bGetOnePartialDirectory(uint32_t index, char* buffer, uint32_t size)
{
    SndEngineLock lock;
    if (!buffer)
    {
        SND_fn_vDisplayError(8, "Invalid string pointer.");
        return 0;
    }
    // The index counts from 0 in the order of adding; one past the end reports an error and leaves
    // the buffer untouched.
    const PartialDirectory* p = g_pPartials;
    for (uint32_t i = 0; p && i < index; ++i)
        p = p->pNext;
    if (!p)
    {
        SND_fn_vDisplayError(
            8, "Partial directory element number is bigger than current number of PArtial directories.");
        return 0;
    }
    CopyCut(buffer, size, p->szPath);
    return 1;
}

int32_t SND_fn_bIsDataDirectory(const char* path)
{
    if (!path)
        return 0;
    SndEngineLock lock;
    char candidate[kPathMax + 1];
    // Gives 1 for the directory itself or its language subdirectory, 0 for neither and -1 when the
    // joined path is too long. With language "fr", the directory "snd/" matches both "snd/" and
    // "snd/fr/" where the separator is a slash. A -1 ends the search and the whole test answers 0.
    auto matches = [&](const char* directory) -> int32_t {
        if (SND_fn_lStriCmp(directory, path) == 0)
            return 1;
        if (!BuildPath(candidate, directory, true, ""))
            return -1;
        return SND_fn_lStriCmp(candidate, path) == 0 ? 1 : 0;
    };
    int32_t r = matches(g_szMasterDirectory);
    for (const PartialDirectory* p = g_pPartials; r == 0 && p; p = p->pNext)
        r = matches(p->szPath);
    if (r < 0)
    {
        SND_fn_vDisplayError(10, "Invalid size of path.");
        return 0;
    }
    return r;
}

// Only stores the name, cut to 8 characters; unlike SND_fn_vSetCurrentLanguage it does not notify
// the project code.
void SND_fn_vSetCurrentLangDirectory(const char* name)
{
    std::snprintf(g_szLanguage, sizeof(g_szLanguage), "%s", name ? name : "");
}

const char* SND_fn_szGetCurrentLangDirectory()
{
    return g_szLanguage;
}

void SND_fn_vSetCurrentLanguage(const char* name)
{
    SndEngineLock lock;
    if (!lock.bHeld || !name)
        return;
    // The name is cut before the comparison, so differences after the eighth character do not
    // count as a change: "language1" and "language2" are both stored as "language".
    char cut[kLanguageMax + 1];
    std::snprintf(cut, sizeof(cut), "%s", name);
    if (SND_fn_lStriCmp(cut, g_szLanguage) == 0)
        return;
    // Remembered before the overwrite: the first language set is not announced as a change. The
    // new name is stored before the call, so code reading it from there sees the new language.
    const bool hadLanguage = g_szLanguage[0] != 0;
    std::memcpy(g_szLanguage, cut, sizeof(cut));
    if (hadLanguage)
        SND_fn_vProjectLanguageChanged();
}

// Tries the master first and then the partial directories, the reverse of the resolver's order,
// and never the language subdirectories. A path that would be too long is passed over.
int32_t SND_fn_bFileNameExist(const char* name)
{
    if (!name)
        return 0;
    SndEngineLock lock;
    char path[kPathMax + 1];
    if (BuildPath(path, g_szMasterDirectory, false, name) && CanOpen(path))
        return 1;
    for (const PartialDirectory* p = g_pPartials; p; p = p->pNext)
        if (BuildPath(path, p->szPath, false, name) && CanOpen(path))
            return 1;
    return 0;
}

int32_t SND_fn_bLoadDataInMem(void* destination, uint32_t size, const char* path, uint32_t offset)
{
    if (!path || (!destination && size > 0))
        return 0;
    char copy[kPathMax + 1];
    std::snprintf(copy, sizeof(copy), "%s", path);
    const SND_tdhFileSnd file = SND_fn_hOpenFileReadSnd(copy);
    if (file == SND_C_InvalidFile || file == nullptr)
        return 0;
    // A short read counts as failure, though the destination may already hold part of the data.
    // The file is closed either way.
    const bool ok = SND_fn_ulSeekFileSnd(file, int32_t(offset), 0) == offset &&
                    SND_fn_ulReadFileSnd(file, size, destination) == size;
    SND_fn_vCloseFileSnd(file);
    return ok ? 1 : 0;
}

int32_t SND_fn_lGenerateSndTocKey(const char* name)
{
    if (!name)
        return -1;
    char cut[kTocKeyChars + 1];
    std::snprintf(cut, sizeof(cut), "%s", name);
    SND_fn_lStrLwr(cut);
    for (const char* p = cut; *p; ++p)
        if (static_cast<unsigned char>(*p) > 127)
        {
            char text[kPathMax + 64];
            std::snprintf(text, sizeof(text), "Filename %s contains an invalid character for SNDTOC.", name);
            SND_fn_vDisplayError(12, text);
            return -1;
        }
    // The first character gives the start value plus one, and each later one is XORed in and
    // mapped through the permutation. "a" gives 97 + 1 = 98; for "ab", 98 ^ 98 = 0 picks entry 0,
    // so the key is 0. An empty name gives 1.
    uint32_t h = uint32_t(static_cast<unsigned char>(cut[0])) + 1;
    for (const char* p = cut[0] ? cut + 1 : cut; *p; ++p)
        h = kTocPermutation[(h ^ static_cast<unsigned char>(*p)) & 0xFF];
    return int32_t(h);
}

// Has to come before SND_fn_bFillSndToc, because it throws away a table that is already loaded.
void SND_fn_vInitSndToc()
{
    FreeToc();
    g_bTocSetUp = true;
}

void SND_fn_vDesInitSndToc()
{
    FreeToc();
    g_bTocSetUp = false;
}

// The block holds, for each bucket in turn, a 32-bit count followed by that many records. The
// records are copied, so the caller keeps ownership of its block. The old table is dropped first,
// even when the new one is refused.
int32_t SND_fn_bFillSndToc(const void* table, uint32_t size)
{
    FreeToc();
    if (!table)
        return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(table);
    // Checked whole before anything is kept, so a short table leaves none.
    uint64_t at = 0;
    for (uint32_t b = 0; b < SND_C_SndTocBuckets; ++b)
    {
        if (at + 4 > size)
            return 0;
        uint32_t count;
        std::memcpy(&count, bytes + at, 4);
        // The sum is 64-bit so that a huge count cannot wrap round. An overshoot is caught by the
        // test before the next count is read, or after the loop for the last bucket.
        at += 4 + uint64_t(count) * SND_C_SndTocEntryBytes;
    }
    if (at > size)
        return 0;
    at = 0;
    for (TocBucket& bucket : g_aToc)
    {
        uint32_t count;
        std::memcpy(&count, bytes + at, 4);
        at += 4;
        if (count > 0)
        {
            const uint32_t n = count * SND_C_SndTocEntryBytes;
            bucket.pEntries = static_cast<uint8_t*>(SND_fn_pvMallocSnd_Real(n, 0));
            if (!bucket.pEntries)
            {
                FreeToc();
                return 1;
            }
            std::memcpy(bucket.pEntries, bytes + at, n);
            bucket.ulCount = count;
            // Forces a terminator into the last name byte, so string comparisons cannot run on
            // into the rest of the record.
            for (uint32_t i = 0; i < count; ++i)
                bucket.pEntries[i * SND_C_SndTocEntryBytes + kTocNameBytes - 1] = 0;
            at += n;
        }
    }
    g_bTocLoaded = true;
    return 1;
}

// Answers 1 for a localised file, 2 for one that is not, and 3 for a name the loaded table does
// not list. 0 means no answer: no table, a null name or a character above 127.
int32_t SND_fn_lFindInSndToc(const char* name)
{
    if (!g_bTocSetUp || !g_bTocLoaded)
        return 0;
    const int32_t key = SND_fn_lGenerateSndTocKey(name);
    if (key < 0)
        return 0;
    const TocBucket& bucket = g_aToc[key];
    for (uint32_t i = 0; i < bucket.ulCount; ++i)
    {
        const uint8_t* entry = bucket.pEntries + i * SND_C_SndTocEntryBytes;
        if (SND_fn_lStriCmp(reinterpret_cast<const char*>(entry), name) == 0)
        {
            uint32_t localised;
            std::memcpy(&localised, entry + kTocNameBytes, 4);
            return localised != 0 ? 1 : 2;
        }
    }
    return 3;
}

// Partial directories take precedence over the master. Answer 0 from the table goes straight to
// NotFound without trying a directory, and a path that is too long ends the search instead of
// being skipped. A null name just leaves result empty.
void SND_fn_vResolveFileName(const char* name, char* result, uint32_t size)
{
    if (result && size > 0)
        result[0] = 0;
    if (!name)
        return;
    const int32_t toc = SND_fn_lFindInSndToc(name);
    if (toc == 1 || toc == 2)
    {
        const bool localised = toc == 1;
        for (const PartialDirectory* p = g_pPartials; p; p = p->pNext)
        {
            const Try t = TryCandidate(p->szPath, localised, name, result, size);
            if (t == Try::Found)
                return;
            if (t == Try::TooLong)
                return NotFound(name, result, size);
        }
        // The master path of a listed file is returned without checking that the file exists, so
        // the caller may still fail to open it.
        char path[kPathMax + 1];
        if (!BuildPath(path, g_szMasterDirectory, localised, name))
            return NotFound(name, result, size);
        CopyCut(result, size, path);
        return;
    }
    if (toc == 3)
    {
        const bool language = g_szLanguage[0] != 0;
        // For an unlisted name all partial directories are tried plain, then all with the
        // language, then the master plain and with the language. Anything but Absent stops the
        // sequence, and TooLong ends in NotFound below.
        auto each = [&](bool withLanguage) -> Try {
            for (const PartialDirectory* p = g_pPartials; p; p = p->pNext)
            {
                const Try t = TryCandidate(p->szPath, withLanguage, name, result, size);
                if (t != Try::Absent)
                    return t;
            }
            return Try::Absent;
        };
        Try t = each(false);
        if (t == Try::Absent && language)
            t = each(true);
        if (t == Try::Absent)
            t = TryCandidate(g_szMasterDirectory, false, name, result, size);
        if (t == Try::Absent && language)
            t = TryCandidate(g_szMasterDirectory, true, name, result, size);
        if (t == Try::Found)
            return;
    }
    NotFound(name, result, size);
}
