// The packed-file bigfile: a data file "<name>.big" and an index file
// "<name>.fat" under "/disks/", or one file holding both. Files are looked up
// by name (without regard to case) and read as byte ranges of the data file
// through read-ahead streams of the disk cache.
#pragma once

#include <cstdint>
#include <map>

#include "Ptr32.h"

class CacheStream;
class FileObject;

// One index entry as read from the file.
struct BigFileIndexEntry
{
    uint32_t m_ul_Reserved0;
    uint32_t m_ul_Offset;
    uint32_t m_ul_Size;
    uint32_t m_ul_Reserved12;
    // n bytes of the name and a terminator of our own, on the main heap.
    Ptr32<char> m_pName;
};
static_assert(sizeof(BigFileIndexEntry) == 20);

// The handle of one open file of a bigfile.
class BigFileStream
{
public:
    enum : uint32_t
    {
        Read_Complete = 1,      // n bytes, the read is complete
        Read_More = 0,          // n bytes, more follow
        Read_ShortComplete = 2, // fewer than n, the read is complete
        Read_NotReady = 3,      // waiting: fewer than n ready, nothing copied
        Read_ShortMore = 4,     // fewer than n, more to come
    };
    enum : int32_t
    {
        Seek_Set = 0,
        Seek_Current = 1,
        Seek_End = 2,
    };

    BigFileStream(FileObject* dataFile, CacheStream* stream, uint32_t start, uint32_t size);
    BigFileStream(const BigFileStream&) = delete;
    BigFileStream& operator=(const BigFileStream&) = delete;
    ~BigFileStream();

    // The current read: length bytes from offset, both kept inside the file.
    void Start(uint32_t offset, uint32_t length);
    // Waits for min(n, what the read has left) bytes; returns them.
    uint32_t ReadBlocking(uint32_t n, void* destination);
    uint32_t Read(uint32_t n, void* destination, uint32_t* got, bool wait);
    // From the start (0) or the end (2); the read then runs to the file's
    // end. Origin 1 is fatal, any other returns -1.
    int32_t Seek(uint32_t position, int32_t origin);
    void Cancel();
    bool IsIssued() const;
    // Cancels and frees the cache stream.
    void Close();

    uint32_t GetSize() const { return m_ul_Size; }
    uint32_t GetDelivered() const { return m_ul_Delivered; }
    uint32_t GetLength() const { return m_ul_Length; }
    CacheStream* GetCacheStream() const { return m_pStream; }

private:
    FileObject* m_pDataFile;
    CacheStream* m_pStream;
    uint32_t m_ul_Start;
    uint32_t m_ul_Size;
    uint32_t m_ul_Length = 0;
    uint32_t m_ul_Delivered = 0;
};

class BigFile
{
public:
    // Opens "/disks/<name>.big" and reads the index of "/disks/<name>.fat"
    // (single file: the index at the start of the .big). A data file that
    // does not open leaves an empty bigfile. A missing index raises the file
    // manager's exceptions; a corrupt one raises nok::FileException.
    explicit BigFile(const char* name, bool singleFile = false);
    BigFile(const BigFile&) = delete;
    BigFile& operator=(const BigFile&) = delete;
    ~BigFile();

    // A new handle on the named file, or null.
    BigFileStream* OpenFile(const char* name, uint32_t budget);
    bool Exists(const char* name) const;
    const BigFileIndexEntry* Find(const char* name) const;
    uint32_t GetEntryCount() const { return m_ul_EntryCount; }
    uint32_t GetBaseOffset() const { return m_ul_BaseOffset; }
    bool IsOpen() const { return m_pDataFile != nullptr; }

private:
    struct NameLess
    {
        bool operator()(const char* a, const char* b) const;
    };

    void ReadIndex(const char* path, bool singleFile);
    void Clear();

    std::map<const char*, BigFileIndexEntry*, NameLess> m_Directory;
    uint32_t m_ul_EntryCount = 0;
    FileObject* m_pDataFile = nullptr;
    uint32_t m_ul_BaseOffset = 0;
};
