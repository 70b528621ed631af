// The small read-only archive "KVTData.BF" that holds the files the PC layer
// and the menus need beside the data bigfile.
#pragma once

#include <cstdint>
#include <vector>

// One entry read whole into memory.
class PCArchiveFile
{
public:
    // False, with nothing copied and the position kept, when fewer than
    // length bytes remain.
    bool Read(uint32_t length, void* destination);
    uint32_t GetSize() const { return m_ul_Size; }
    // A null file is allowed.
    static void Release(PCArchiveFile* file);

private:
    std::vector<uint8_t> m_auc_Data;
    uint32_t m_ul_Size = 0;
    uint32_t m_ul_Position = 0;
};

class PCDataArchive
{
public:
    // Reads the index of "<baseName>.BF" (packed) or "<baseName>.FAT" and opens
    // the data; failures set error code 300 or 301.
    PCDataArchive(const char* baseName, bool packed);
    ~PCDataArchive();
    PCDataArchive(const PCDataArchive&) = delete;
    PCDataArchive& operator=(const PCDataArchive&) = delete;
    void Close();

    // The archive start-up made, or null.
    static PCDataArchive* GetInstance();
    // The named entry (any case) read whole, or null when there is none.
    PCArchiveFile* OpenFile(const char* name);
};

// Owned by start-up and shutdown.
extern PCDataArchive* PCApp_gpo_DataArchive;
