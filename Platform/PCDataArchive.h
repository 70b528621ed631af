// The small read-only archive "KVTData.BF" (or "KVTData.FAT" with
// "KVTData.BIG") that holds the files the PC layer and the menus need beside
// the data bigfile.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Win32.h"

// One entry read whole into memory.
class PCArchiveFile
{
public:
    // False, with nothing copied and the position kept, when fewer than
    // length bytes remain.
    bool Read(uint32_t length, void* destination);
    uint32_t GetSize() const { return m_ul_Size; }
    uint32_t GetPosition() const { return m_ul_Position; }
    const uint8_t* GetData() const { return m_auc_Data.data(); }
    // A null file is allowed.
    static void Release(PCArchiveFile* file);

private:
    friend class PCDataArchive;
    std::vector<uint8_t> m_auc_Data;
    uint32_t m_ul_Size = 0;
    uint32_t m_ul_Position = 0;
};

class PCDataArchive
{
public:
    // The 16 bytes that precede an entry's name in the index.
    struct Entry
    {
        uint32_t ul_Reserved;
        uint32_t ul_Offset;
        uint32_t ul_Size;
        uint32_t ul_Zero;
    };
    static_assert(sizeof(Entry) == 16);

    // Packed: "<base>.BF" holds the index size, the index and the data.
    // Split: "<base>.FAT" holds the index, "<base>.BIG" the data. Failures
    // set error code 300 (a file that does not open) or 301 (a short or
    // malformed index); the entries read before a fault stay usable.
    PCDataArchive(const char* baseName, bool packed);
    ~PCDataArchive();
    PCDataArchive(const PCDataArchive&) = delete;
    PCDataArchive& operator=(const PCDataArchive&) = delete;

    // The archive start-up made (the latest one alive), or null.
    static PCDataArchive* GetInstance();

    // The named entry (any case) read whole, or null when the index has no
    // such name. An entry that cannot be read sets 301 and comes back empty.
    PCArchiveFile* OpenFile(const char* name);
    void Close();

    size_t GetEntryCount() const { return m_map_Index.size(); }

private:
    struct NoCase
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    // False when the index file does not open.
    bool ReadIndex(bool packed);
    // Sets the bad-entry code, logs the name and hands the empty file back.
    PCArchiveFile* Unreadable(PCArchiveFile* file, const std::string& name) const;

    std::string m_s_BaseName;
    std::map<std::string, Entry, NoCase> m_map_Index;
    HANDLE m_h_Data = INVALID_HANDLE_VALUE;
    uint32_t m_ul_DataOffset = 0;
    uint64_t m_ull_DataSize = 0;
};

// The archive start-up made and shutdown deletes.
extern PCDataArchive* PCApp_gpo_DataArchive;
