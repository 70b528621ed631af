// The data archive "KVTData.BF" that the PC layer and the menus read beside
// the data bigfile.
#pragma once

class PCDataArchive
{
public:
    // Reads the index of "<baseName>.BF" (packed) or "<baseName>.FAT" and opens
    // the data; failures set error code 300 or 301.
    PCDataArchive(const char* baseName, bool packed);
    ~PCDataArchive();
    PCDataArchive(const PCDataArchive&) = delete;
    PCDataArchive& operator=(const PCDataArchive&) = delete;

    // The archive start-up made; null when it made none.
    static PCDataArchive* GetInstance();
    void Close();
};

// Owned by start-up and shutdown.
extern PCDataArchive* PCApp_gpo_DataArchive;
