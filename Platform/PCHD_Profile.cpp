/*
 * Keeps the list of player profiles and moves their settings between the game and disk.
 * PCHD_EnumProfiles builds the list from the folders found, and the other calls look a profile up
 * there by name before they touch its files. A profile file is a fixed header followed by chunks,
 * each with type, length and checksum; WalkChunks checks them and ApplyChunk hands them to the
 * settings readers. Profile saves go to a temporary file first and are then renamed, and
 * PCHD_LoadProfile looks for that temporary file first. The list and the current selection are
 * shared state without a lock.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GameSettingsMgr.h"
#include "PCApp.h"
#include "PCHD.h"
#include "PCHD_Files.h"
#include "PCInput.h"
#include "PCLog.h"
#include "PCStaticInit.h"

namespace
{
// Four bytes without a closing zero, so they are copied and compared by count, not as a string.
constexpr char c_sz_Magic[4] = {'K', 'V', 'T', '4'};
constexpr char c_sz_ProfileFile[] = "Profile.DAT";
constexpr char c_sz_ProfileTemp[] = "Profile.DA1";
constexpr char c_sz_DefaultFile[] = "DefaultProfile.DAT";
constexpr char c_sz_DefaultTemp[] = "DefaultProfile.DA1";
constexpr char c_sz_SafeFile[] = "SafeProfile.DAT";
// Video and audio, 2 | 4 = 6. PCHD_SaveProfileFile also compares its mask with this value to tell
// SaveVideoData that a default profile is being written.
constexpr int32_t c_l_MaskDefault = PCHD_C_ChunkVideo | PCHD_C_ChunkAudio;

using ProfileList = std::vector<std::unique_ptr<PCHD_ProfileEntry>>;

// The list holds pointers, so an entry keeps its address while the list grows, and s_p_Current and
// pointers given to callers stay good until the entry is removed or the list rebuilt.
ProfileList& Entries()
{
    return PCStaticObject<ProfileList, PCStatic_ProfileList, true>::Get();
}

// Null or an entry owned by Entries(). Whatever destroys that entry has to clear this first.
PCHD_ProfileEntry* s_p_Current = nullptr;

// Folds the letters a to z and nothing else; accented letters in two cases stay different names.
char16_t Fold(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

bool SameName(const char16_t* a, const char16_t* b)
{
    for (; *a && *b; ++a, ++b)
        if (Fold(*a) != Fold(*b))
            return false;
    // The loop stops at the end of the shorter name, so equality here means both ended: "Ann"
    // against "Anna" compares zero with 'a' and fails.
    return *a == *b;
}

bool IsEmpty(const char16_t* name)
{
    return !name || !name[0];
}

// A name as the file system sees it: one byte per character.
std::string FolderName(const char16_t* name)
{
    // Dropping the high byte loses nothing for a valid name, since PCHD_IsValidProfileName refuses
    // characters above 0xFF.
    std::string out;
    for (int32_t i = 0; name[i] && i < PCHD_C_MaxNameLength; ++i)
        out += static_cast<char>(name[i]);
    return out;
}

std::string InProfilesDir(const char* file)
{
    return std::string(PCHD_GetProfilesDir()) + "\\" + file;
}

std::string InFolder(const PCHD_ProfileEntry& entry, const char* file)
{
    return std::string(entry.ac_Folder) + "\\" + file;
}

// Adds an entry without looking for one of the same name; callers see to that. The name should be
// valid, as an invalid one gets an empty folder. The list owns the result.
PCHD_ProfileEntry* MakeEntry(const char16_t* name)
{
    auto entry = std::make_unique<PCHD_ProfileEntry>();
    // The zero fill also ends the name, since the copy below writes at most 10 of its 11
    // characters.
    std::memset(entry.get(), 0, sizeof *entry);
    for (int32_t i = 0; name[i] && i < PCHD_C_MaxNameLength; ++i)
        entry->awc_Name[i] = name[i];
    std::snprintf(entry->ac_Folder, sizeof entry->ac_Folder, "%s", PCHD_GetProfileFolder(entry->awc_Name));
    Entries().push_back(std::move(entry));
    return Entries().back().get();
}

void RemoveEntry(PCHD_ProfileEntry* entry)
{
    // Cleared before the entry is destroyed, so that the selection never points at freed memory.
    if (s_p_Current == entry)
        s_p_Current = nullptr;
    ProfileList& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->get() == entry)
        {
            // Erasing invalidates the iterator, so the search has to end here.
            entries.erase(it);
            return;
        }
}

bool IsFolder(const char* path)
{
    // A missing path reports all bits set, which would pass the folder test by itself; hence the
    // separate comparison.
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Deletes the matching files directly in the folder; subfolders are left alone, even when their
// name matches.
void DeleteMatching(const std::string& folder, const char* pattern)
{
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    // FindFirstFileA has already delivered the first match, so the body runs before the search
    // moves on.
    do
    {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileA((folder + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

// The four types together are 1 | 2 | 4 | 8 = 15, which is what IsWholeProfile expects to find.
constexpr int32_t c_l_KnownChunks = PCHD_C_ChunkInput | PCHD_C_ChunkVideo | PCHD_C_ChunkAudio | PCHD_C_ChunkGame;

// Walks the chunks after the header, checking each length and checksum
// against what the file holds before the chunk is handed on; logs what
// stops it. The chunk types met are added to `found`.
template <typename Each> bool WalkChunks(const uint8_t* file, size_t size, int32_t& found, Each each)
{
    // The header is skipped unread, so callers check it beforehand. With chunk data of 100 bytes,
    // the first chunk header is at 26, its data at 38 and the next chunk at 138.
    size_t at = PCHD_C_ProfileHeaderSize;
    while (at < size)
    {
        // Since at is below size here, the subtraction cannot wrap.
        if (size - at < PCHD_C_ChunkHeaderSize)
        {
            PCLog_Printf("[Error] PCHD_ParseChunks() - Error while reading a chunk header\n");
            return false;
        }
        uint32_t header[3];
        // Chunk data may have any length, so a header can start at an odd address; copying it
        // avoids an unaligned read. The three words are type, length and checksum.
        std::memcpy(header, file + at, sizeof header);
        at += PCHD_C_ChunkHeaderSize;
        const uint32_t length = header[1];
        // The length is compared with what is left rather than added to at, so a huge value cannot
        // wrap past the test. The length test comes first because the checksum reads that many
        // bytes.
        if (length > size - at || (length > 0 && PCHD_Crc32(file + at, length) != header[2]))
        {
            PCLog_Printf("[Error] PCHD_ParseChunks() - Chunk is not valid\n");
            return false;
        }
        // Unknown type bits are dropped, so a file with extra chunks can still match the known set
        // exactly.
        found |= static_cast<int32_t>(header[0] & c_l_KnownChunks);
        // An empty chunk counts as found, but its checksum is not looked at and no reader is
        // called.
        if (length > 0)
            each(header[0], file + at, length);
        at += length;
    }
    return true;
}

bool HasProfileHeader(const std::vector<uint8_t>& file)
{
    // The size is tested first, so the comparison never reads beyond a short file. The name stored
    // in the header is not compared with the profile's.
    if (file.size() >= PCHD_C_ProfileHeaderSize && std::memcmp(file.data(), c_sz_Magic, 4) == 0)
        return true;
    PCLog_Printf("[Error] PCHD_LoadProfileFile() - Invalid profile file\n");
    return false;
}

// A ".DA1" counts only when it is whole: every chunk a profile save writes is
// there and sound. A crash can cut it between two chunks, where the chunks
// before still check out.
bool IsWholeProfile(const std::vector<uint8_t>& file)
{
    // The walk runs with a handler that does nothing, so the file is judged before a single
    // setting changes.
    int32_t found = 0;
    if (!HasProfileHeader(file) ||
        !WalkChunks(file.data(), file.size(), found, [](uint32_t, const uint8_t*, size_t) {}))
        return false;
    // A file cut after input and video gives 1 | 2 = 3, not 15, although both chunks are sound.
    if (found == c_l_KnownChunks)
        return true;
    PCLog_Printf("[Error] PCHD_LoadProfile() - The profile file was cut short (chunks 0x%X of 0x%X)\n",
                 static_cast<unsigned>(found), static_cast<unsigned>(c_l_KnownChunks));
    return false;
}

// The type must equal one chunk type exactly. A value such as 3 passes a mask that has either bit,
// but matches no case and is ignored.
void ApplyChunk(uint32_t type, const uint8_t* data, size_t size)
{
    PCReadBuffer reader(data, size);
    GameSettingsMgr& settings = GameSettingsMgr::Get();
    switch (type)
    {
    case PCHD_C_ChunkInput:
        PCInput_LoadData(reader);
        break;
    case PCHD_C_ChunkVideo:
        settings.LoadVideoData(reader);
        break;
    case PCHD_C_ChunkAudio:
        settings.LoadAudioData(reader);
        break;
    case PCHD_C_ChunkGame:
        settings.LoadGameSettingsData(reader);
        break;
    default:
        break;
    }
}
} // namespace

// Guards the step from a name to a path: PCHD_GetProfileFolder and PCHD_CreateProfileDir depend on
// it, and so does the listing of folders.
bool PCHD_IsValidProfileName(const char16_t* name)
{
    if (IsEmpty(name))
        return false;
    // Refuses "." and "..", which would mean the Profiles folder itself or its parent; a name like
    // ".a" passes.
    bool onlyDots = true;
    int32_t length = 0;
    for (; name[length]; ++length)
    {
        // The length is tested inside the loop, so an overlong name is refused at its eleventh
        // character without reading further.
        const char16_t c = name[length];
        if (length >= PCHD_C_MaxNameLength || c < 0x20 || c > 0xFF || c == u'/' || c == u'\\' || c == u':' ||
            c == u'*' || c == u'?' || c == 0x7F)
            return false;
        onlyDots = onlyDots && c == u'.';
    }
    return !onlyDots;
}

// The result is a static buffer that the next call writes again; callers that keep the path copy
// it into a string.
const char* PCHD_GetProfilesDir()
{
    static char s_ac_Dir[300];
    std::snprintf(s_ac_Dir, sizeof s_ac_Dir, "%s\\Profiles", PCApp_GetWorkDir());
    return s_ac_Dir;
}

// Returns a static buffer that the next call overwrites, so copy the path before asking for
// another.
const char* PCHD_GetProfileFolder(const char16_t* name)
{
    static char s_ac_Folder[300];
    s_ac_Folder[0] = '\0';
    if (!PCHD_IsValidProfileName(name))
        return s_ac_Folder;
    // A path cut to fit would name another folder: too long gives none.
    const std::string folder = std::string(PCHD_GetProfilesDir()) + "\\" + FolderName(name);
    // The strict comparison leaves room for the closing zero: 299 characters fit, 300 do not.
    if (folder.size() < sizeof s_ac_Folder)
        std::memcpy(s_ac_Folder, folder.c_str(), folder.size() + 1);
    return s_ac_Folder;
}

bool PCHD_CreateProfileDir(const char16_t* name)
{
    if (!PCHD_IsValidProfileName(name))
        return false;
    const std::string profiles = PCHD_GetProfilesDir();
    // CreateDirectoryA makes one level at a time, so "Profiles" has to be there before the
    // profile's own folder.
    if (!IsFolder(profiles.c_str()))
        CreateDirectoryA(profiles.c_str(), nullptr);
    const std::string folder = PCHD_GetProfileFolder(name);
    if (!IsFolder(folder.c_str()))
        CreateDirectoryA(folder.c_str(), nullptr);
    // The outcome is judged by what exists now, so a folder that was there before counts as
    // success.
    return IsFolder(folder.c_str());
}

// Rebuilds the list from disk. Entry pointers obtained earlier are dead afterwards, so callers
// must look them up again.
void PCHD_EnumProfiles()
{
    // The selection survives the rebuild when its profile is still there.
    std::u16string current = s_p_Current ? std::u16string(s_p_Current->awc_Name) : std::u16string();
    // The name was copied above because clearing the list destroys the entry the selection points
    // to.
    s_p_Current = nullptr;
    Entries().clear();

    const std::string profiles = PCHD_GetProfilesDir();
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA((profiles + "\\*.*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                continue;
            // Holds at most the first 10 characters; the length test below works on the found name
            // itself, so a longer folder name is not taken for its shortened form.
            char16_t name[PCHD_C_MaxNameLength + 1] = {};
            // Going through unsigned char keeps byte 0xE9 as 0x00E9. A signed char would widen to
            // 0xFFE9 and the name would be refused.
            for (int32_t i = 0; found.cFileName[i] && i < PCHD_C_MaxNameLength; ++i)
                name[i] = static_cast<unsigned char>(found.cFileName[i]);
            // Folders whose name is not one a profile can have ("." and "..",
            // longer names, odd characters) are not profiles.
            if (std::strlen(found.cFileName) > static_cast<size_t>(PCHD_C_MaxNameLength) ||
                !PCHD_IsValidProfileName(name) || PCHD_FindProfile(name))
                continue;
            const std::string folder = profiles + "\\" + found.cFileName;
            // Either file makes it a profile: a crash before the very first rename leaves just the
            // temporary one, which PCHD_LoadProfile can use.
            if (pchd::CanOpenForReading((folder + "\\" + c_sz_ProfileFile).c_str()) ||
                pchd::CanOpenForReading((folder + "\\" + c_sz_ProfileTemp).c_str()))
                MakeEntry(name);
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    if (!current.empty())
        s_p_Current = PCHD_FindProfile(current.c_str());
}

void PCHD_MakeProfileList()
{
    Entries();
}

int32_t PCHD_GetProfileCount()
{
    return static_cast<int32_t>(Entries().size());
}

PCHD_ProfileEntry* PCHD_GetProfileEntry(int32_t index)
{
    const auto& entries = Entries();
    return index >= 0 && static_cast<size_t>(index) < entries.size() ? entries[static_cast<size_t>(index)].get()
                                                                    : nullptr;
}

// Matches without regard to the case of a to z, and gives null for a null or empty name.
PCHD_ProfileEntry* PCHD_FindProfile(const char16_t* name)
{
    if (IsEmpty(name))
        return nullptr;
    for (auto& entry : Entries())
        if (SameName(entry->awc_Name, name))
            return entry.get();
    return nullptr;
}

bool PCHD_ProfileExists(const char16_t* name)
{
    return PCHD_FindProfile(name) != nullptr;
}

PCHD_ProfileEntry* PCHD_GetCurrentProfile()
{
    return s_p_Current;
}

// An empty name clears the selection and succeeds. A new one is refused while another is set, even
// the same one again, so callers clear first and then select.
bool PCHD_SetCurrentProfile(const char16_t* name)
{
    if (IsEmpty(name))
    {
        s_p_Current = nullptr;
        return true;
    }
    PCHD_ProfileEntry* entry = PCHD_FindProfile(name);
    if (s_p_Current || !entry)
        return false;
    s_p_Current = entry;
    return true;
}

// Expects that no entry of this name exists; PCHD_ReplaceProfile removes the old one beforehand.
int32_t PCHD_CreateNewProfile(const char16_t* name)
{
    if (!PCHD_CreateProfileDir(name))
    {
        PCLog_Printf("[Error] PCHD_CreateNewProfile() - Path creation failed\n");
        return 4;
    }
    // The entry has to exist before the save, because PCHD_SaveProfile finds its folder through
    // the list.
    PCHD_ProfileEntry* entry = MakeEntry(name);
    if (PCHD_SaveProfile(entry->awc_Name, true))
        return 0;
    // A failed save may delete the files but leaves the list alone, so the entry is taken out
    // here.
    RemoveEntry(entry);
    return 5;
}

// An existing profile goes first, together with its saves. If it was the current one, the
// selection is cleared and has to be set again.
int32_t PCHD_ReplaceProfile(const char16_t* name)
{
    if (PCHD_ProfileExists(name))
        PCHD_RemoveProfile(name);
    if (IsEmpty(name))
        return 2;
    return PCHD_CreateNewProfile(name);
}

int32_t PCHD_CreateProfile(const char16_t* name)
{
    return PCHD_ProfileExists(name) ? 1 : PCHD_ReplaceProfile(name);
}

// Deletes the files but keeps the list entry; PCHD_RemoveProfile does both. True means the profile
// was listed, not that each file could be deleted.
bool PCHD_DeleteProfile(const char16_t* name)
{
    const PCHD_ProfileEntry* entry = PCHD_FindProfile(name);
    if (!entry)
    {
        PCLog_Printf("[Warning] PCHD_DeleteProfile() - Profile was not found\n");
        return false;
    }
    const std::string folder = entry->ac_Folder;
    DeleteFileA((folder + "\\" + c_sz_ProfileFile).c_str());
    DeleteFileA((folder + "\\" + c_sz_ProfileTemp).c_str());
    DeleteMatching(folder, "Save*.SAV");
    // A save cut short by a crash leaves its temporary file behind.
    DeleteMatching(folder, "Save*.TMP");
    // Windows removes a folder only when it is empty, so one that holds other files stays.
    RemoveDirectoryA(folder.c_str());
    return true;
}

bool PCHD_RemoveProfile(const char16_t* name)
{
    PCHD_ProfileEntry* entry = PCHD_FindProfile(name);
    if (!entry)
    {
        PCLog_Printf("[Warning] PCHD_DeleteProfile() - Profile was not found\n");
        return false;
    }
    // The files go before the entry, because PCHD_DeleteProfile looks up the folder through the
    // entry.
    PCHD_DeleteProfile(name);
    RemoveEntry(entry);
    return true;
}

bool PCHD_SaveProfile(const char16_t* name, bool deleteOnFailure)
{
    const PCHD_ProfileEntry* entry = PCHD_FindProfile(name);
    if (!entry)
    {
        PCLog_Printf("[Error] PCHD_SaveProfile() - Unable to find the profile in the profile entries\n");
        return false;
    }
    // The folder may have vanished since the profile was listed, so it is made again when needed.
    if (!PCHD_CreateProfileDir(name))
    {
        PCLog_Printf("[Error] PCHD_SaveProfile() - Unable to create the profile directory\n");
        return false;
    }
    // The temporary file lies in the same folder as the final one, which lets the commit be a
    // plain rename.
    const std::string temporary = InFolder(*entry, c_sz_ProfileTemp);
    const std::string final = InFolder(*entry, c_sz_ProfileFile);
    // The finished ".DA1" replaces the old file in one step, so a crash at
    // any point leaves one whole profile to load.
    if (PCHD_SaveProfileFile(temporary.c_str(), entry->awc_Name, PCHD_C_MaskAll) &&
        pchd::CommitFile(temporary.c_str(), final.c_str()))
        return true;
    // PCHD_LoadProfile prefers a whole temporary file, so one left here would bring back a save
    // that was reported as failed.
    DeleteFileA(temporary.c_str());
    // Meant for a profile being created. PCHD_UpdateProfile passes false, so a failed update keeps
    // the old file and the saves.
    if (deleteOnFailure)
        PCHD_DeleteProfile(name);
    PCLog_Printf("[Error] PCHD_SaveProfile() - Unable to write the profile file\n");
    return false;
}

bool PCHD_UpdateProfile(const char16_t* name)
{
    return PCHD_SaveProfile(name, false);
}

// Makes sure Profile.DAT can be opened; when it cannot, a new one is written from the settings now
// in memory.
bool PCHD_ResolveProfile(const char16_t* name)
{
    const PCHD_ProfileEntry* entry = PCHD_FindProfile(name);
    if (!entry)
    {
        PCLog_Printf("[Error] PCHD_ResolveProfile() - Unable to find the profile in the profile entries\n");
        return false;
    }
    if (pchd::CanOpenForReading(InFolder(*entry, c_sz_ProfileFile).c_str()))
        return true;
    return PCHD_CreateProfileDir(name) && PCHD_SaveProfile(name, false);
}

bool PCHD_LoadProfile(const char16_t* name)
{
    const PCHD_ProfileEntry* entry = PCHD_FindProfile(name);
    if (!entry)
    {
        PCLog_Printf("[Error] PCHD_LoadProfile() - Unable to find the profile in the profile entries\n");
        return false;
    }
    // A ".DA1" is the newer file when a crash came between writing it and
    // renaming it; one cut short is ignored and the old file loads.
    std::string path = InFolder(*entry, c_sz_ProfileTemp);
    std::vector<uint8_t> temporary;
    // The usual case: a completed save has renamed the temporary file away, so there is none to
    // read.
    if (!pchd::ReadWholeFile(path.c_str(), temporary, FILE_SHARE_READ))
        path = InFolder(*entry, c_sz_ProfileFile);
    else if (!IsWholeProfile(temporary))
    {
        path = InFolder(*entry, c_sz_ProfileFile);
        PCLog_Printf("[Warning] PCHD_LoadProfile() - '%s' is not whole, '%s' is loaded\n", c_sz_ProfileTemp,
                     c_sz_ProfileFile);
    }
    // Safe mode leaves the video settings alone: the mask -3 has each bit set but 2, so input,
    // audio and game still load.
    const int32_t mask = PCApp_IsSafeMode() ? PCHD_C_MaskAllButVideo : PCHD_C_MaskAll;
    if (PCHD_LoadProfileFile(path.c_str(), mask))
        return true;
    PCLog_Printf("[Error] PCHD_LoadProfile() - PCHD_LoadProfileFile() failed\n");
    return false;
}

bool PCHD_LoadDefaultProfile()
{
    // Safe mode takes just the audio chunk, as PCHD_LoadProfile also skips video then.
    const int32_t mask = PCApp_IsSafeMode() ? PCHD_C_ChunkAudio : c_l_MaskDefault;
    if (PCHD_LoadProfileFile(InProfilesDir(c_sz_DefaultFile).c_str(), mask))
        return true;
    PCLog_Printf("[Error] Error while loading the default profile\n");
    // Writes a default file from the settings in memory for later loads. The result is still
    // false, because this load failed.
    PCHD_SaveDefaultProfile();
    return false;
}

// Reads nothing but the video chunk and, unlike the default profile, is not written anew when it
// fails.
bool PCHD_LoadSafeProfile()
{
    if (PCHD_LoadProfileFile(InProfilesDir(c_sz_SafeFile).c_str(), PCHD_C_ChunkVideo))
        return true;
    PCLog_Printf("[Error] Error while loading the safe mode profile\n");
    return false;
}

// Uses the same write and rename as PCHD_SaveProfile, but stores just video and audio.
bool PCHD_SaveDefaultProfile()
{
    const std::string profiles = PCHD_GetProfilesDir();
    if (!IsFolder(profiles.c_str()))
        CreateDirectoryA(profiles.c_str(), nullptr);
    const std::string temporary = InProfilesDir(c_sz_DefaultTemp);
    const std::string final = InProfilesDir(c_sz_DefaultFile);
    if (PCHD_SaveProfileFile(temporary.c_str(), u"Default", c_l_MaskDefault) &&
        pchd::CommitFile(temporary.c_str(), final.c_str()))
        return true;
    DeleteFileA(temporary.c_str());
    PCLog_Printf("[Error] Error while writing the default profile\n");
    return false;
}

bool PCHD_SaveProfileFile(const char* path, const char16_t* name, int32_t mask)
{
    // CREATE_ALWAYS empties an existing file at once, which is why the saves above pass a
    // temporary path and not the final one.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        PCLog_Printf("[Error] PCHD_SaveProfileFile() - Unable to create the profile file [%u]\n", GetLastError());
        return false;
    }
    // Four bytes of magic and eleven two-byte characters make the 26. The name is stored low byte
    // first; a tenth character fills bytes 22 and 23, and 24 and 25 stay zero as its end.
    uint8_t header[PCHD_C_ProfileHeaderSize] = {};
    std::memcpy(header, c_sz_Magic, 4);
    for (int32_t i = 0; name && name[i] && i < PCHD_C_MaxNameLength; ++i)
    {
        header[4 + 2 * i] = static_cast<uint8_t>(name[i] & 0xFF);
        header[5 + 2 * i] = static_cast<uint8_t>(name[i] >> 8);
    }
    bool ok = pchd::WriteAll(file, header, sizeof header);

    const GameSettingsMgr& settings = GameSettingsMgr::Get();
    PCWriteBuffer writer;
    // The type runs through 1, 2, 4 and 8, and the first failed write ends the loop.
    for (int32_t type = PCHD_C_ChunkInput; ok && type <= PCHD_C_ChunkGame; type <<= 1)
    {
        if (!(mask & type))
            continue;
        // One buffer serves all chunks, so the last chunk's bytes must go before the next is
        // gathered.
        writer.Clear();
        if (type == PCHD_C_ChunkInput)
            PCInput_SaveData(writer);
        else if (type == PCHD_C_ChunkVideo)
            settings.SaveVideoData(writer, mask == c_l_MaskDefault);
        else if (type == PCHD_C_ChunkAudio)
            settings.SaveAudioData(writer);
        else
            settings.SaveGameSettingsData(writer);
        const std::vector<uint8_t>& data = writer.m_auc_Bytes;
        // Type, length and checksum, in the order WalkChunks reads them back.
        const uint32_t chunk[3] = {static_cast<uint32_t>(type), static_cast<uint32_t>(data.size()),
                                   PCHD_Crc32(data.data(), data.size())};
        ok = pchd::WriteAll(file, chunk, sizeof chunk) && pchd::WriteAll(file, data.data(), data.size());
    }
    // FinishFile stands first so that the handle is closed even after a failed write; the file
    // could not be deleted below while it is open.
    ok = pchd::FinishFile(file) && ok;
    // A file cut short is removed, never left to be loaded.
    if (!ok)
        DeleteFileA(path);
    return ok;
}

bool PCHD_LoadProfileFile(const char* path, int32_t mask)
{
    // This first open serves the log: it tells a file that does not open from one that opens but
    // cannot be read.
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        PCLog_Printf("[Error] PCHD_LoadProfileFile() - Unable to open the profile file\n");
        return false;
    }
    CloseHandle(file);
    std::vector<uint8_t> image;
    if (!pchd::ReadWholeFile(path, image, FILE_SHARE_READ))
    {
        PCLog_Printf("[Error] PCHD_LoadProfileFile() - Unable to read the profile file header\n");
        return false;
    }
    // Must come before the chunks, because WalkChunks starts behind the header without checking
    // it.
    if (!HasProfileHeader(image))
        return false;
    if (!PCHD_ParseChunks(image.data(), image.size(), mask))
    {
        PCLog_Printf("[Error] PCHD_LoadProfileFile() - Error while reading the file\n");
        return false;
    }
    return true;
}

bool PCHD_ParseChunks(const uint8_t* file, size_t size, int32_t mask)
{
    int32_t found = 0;
    if (!WalkChunks(file, size, found,
                    [mask](uint32_t type, const uint8_t* data, size_t length)
                    {
                        // Chunks outside the mask are still checked for length and checksum, so
                        // damage in one of them fails the load too.
                        if (static_cast<uint32_t>(mask) & type)
                            ApplyChunk(type, data, length);
                    }))
        return false;
    // A file that holds none of the settings asked for loads, but says so:
    // nothing of it reaches the game.
    if (!(found & mask & c_l_KnownChunks))
        PCLog_Printf("[Warning] PCHD_ParseChunks() - The profile file holds none of the settings asked for\n");
    return true;
}
