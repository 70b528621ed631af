/*
 * Loads the index of a packed archive into a map ordered by name and hands out streams that read
 * byte ranges of its data file. The constructor opens the data file and has ReadIndex fill the
 * map; OpenFile then looks a name up and turns its entry into a stream over the disk cache. On a
 * stream, Start sets the range and Read or ReadBlocking drain it, counting what was delivered
 * against the range's length. Streams borrow the data file that the bigfile deletes, so they must
 * not outlive it.
 */
#include "bigfile.h"

#include <cstdio>
#include <new>

#include "FileBlockProvider.h"
#include "PCApp.h"
#include "TypedStream.h"
#include "Win32.h"
#include "base/Exception.h"
#include "base/file/CacheStream.h"
#include "base/file/FileManager.h"
#include "base/file/PathText.h"
#include "base/memory/Allocator.h"

namespace
{
const char* const kSource = "Libraries/Sdk/Sources/PackFiles/bigfile";
constexpr int32_t kSeekCurrentLine = 57;

// "/disks/<name><extension>"; false when that does not fit a path.
bool MakePath(char* out, const char* name, const char* extension)
{
    const int n = std::snprintf(out, nok::PathSize, "/disks/%s%s", name, extension);
    // snprintf returns the length it wanted to write, so n equal to PathSize already means the
    // text was cut.
    return n > 0 && n < int(nok::PathSize);
}

// Leaves only by throwing. ReadIndex holds its entry as a raw pointer, so it must free the entry
// before calling this.
[[noreturn]] void CorruptIndex(const char* path, const char* message)
{
    nok::ThrowFileException(message, path, "", nullptr, nok::FileError_Unknown, 0);
}

void FreeEntry(BigFileIndexEntry* entry)
{
    // The name goes first because its pointer lives in the entry.
    if (entry)
        nok::Free(entry->m_pName.Get());
    nok::Free(entry);
}
} // namespace

// ---------------------------------------------------------------------------
// Bigfile

bool BigFile::NameLess::operator()(const char* a, const char* b) const
{
    // Compares lowered bytes as unsigned, so bytes from 0x80 sort after ASCII. "AB" and "ab" come
    // out equal, and "ab" sorts before "abc" because its terminator is the smaller byte.
    for (;; ++a, ++b)
    {
        const uint8_t ca = static_cast<uint8_t>(nok::ToLower(*a));
        const uint8_t cb = static_cast<uint8_t>(nok::ToLower(*b));
        if (ca != cb)
            return ca < cb;
        // Both names ended together: equal names must give false, as std::map requires of its
        // ordering.
        if (ca == 0)
            return false;
    }
}

// A name too long for the data path leaves the bigfile empty, just as a data file that does not
// open does.
BigFile::BigFile(const char* name, bool singleFile)
{
    char path[nok::PathSize];
    if (!MakePath(path, name, ".big"))
        return;
    try
    {
        m_pDataFile = FileManager::Get()->Open(path, OpenFlag_Read | OpenFlag_OpenExisting);
    }
    catch (const nok::FileException&)
    {
        // No data file: an empty bigfile.
        m_pDataFile = nullptr;
        return;
    }
    try
    {
        if (singleFile)
            ReadIndex(path, true);
        else
        {
            char index[nok::PathSize];
            if (!MakePath(index, name, ".fat"))
                CorruptIndex(path, "Index path too long");
            ReadIndex(index, false);
        }
    }
    catch (...)
    {
        // The destructor does not run when a constructor throws, so the entries read so far and
        // the data file are released here.
        Clear();
        throw;
    }
}

BigFile::~BigFile()
{
    Clear();
}

void BigFile::Clear()
{
    // The map's keys are the names owned by the entries, so they dangle after this loop; nothing
    // may look a name up until the map is cleared.
    for (auto& entry : m_Directory)
        FreeEntry(entry.second);
    m_Directory.clear();
    m_ul_EntryCount = 0;
    delete m_pDataFile;
    m_pDataFile = nullptr;
}

// Each record is five 32-bit fields, the last being the name's length, followed by the name
// without a terminator; a 7-byte name makes a record of 27 bytes. Records run back to back up to
// indexEnd.
void BigFile::ReadIndex(const char* path, bool singleFile)
{
    BigFileIndexReader reader;
    reader.Open(path);
    TypedBlockReader typed(&reader);

    const uint64_t fileSize = reader.GetFile()->GetSize();
    const uint64_t dataSize = m_pDataFile->GetSize();
    uint64_t indexEnd = fileSize;
    if (singleFile)
    {
        uint32_t indexSize = 0;
        // The stored size leaves out its own four bytes. The sum is made in 64 bits so that a huge
        // size cannot wrap past the check.
        if (fileSize < 4 || !typed.Serialize(&indexSize) || uint64_t(indexSize) + 4 > fileSize)
            CorruptIndex(path, "Corrupt index file");
        // Entry offsets count from the end of the index: with an index size of 100 the base is
        // 104, and an entry at offset 10 starts at byte 114.
        m_ul_BaseOffset = indexSize + 4;
        indexEnd = m_ul_BaseOffset;
    }
    // With the end kept to 32 bits, a name length that passes the check below is small enough that
    // nameLength + 1 cannot wrap.
    if (indexEnd > 0xFFFFFFFFull)
        CorruptIndex(path, "Corrupt index file");

    Allocator* heap = nok::GetMainAllocator();
    while (reader.GetPosition() < indexEnd)
    {
        const uint64_t left = indexEnd - reader.GetPosition();
        // The fixed fields take 20 bytes in the file, the same as the struct, which has its name
        // pointer where the file has the length.
        if (left < sizeof(BigFileIndexEntry))
            CorruptIndex(path, "Corrupt index file");
        BigFileIndexEntry* entry =
            static_cast<BigFileIndexEntry*>(Allocator::MallocOrThrow(heap, sizeof(BigFileIndexEntry)));
        ::new (entry) BigFileIndexEntry{};
        uint32_t nameLength = 0;
        const bool fields = typed.Serialize(&entry->m_ul_Reserved0) && typed.Serialize(&entry->m_ul_Offset) &&
                            typed.Serialize(&entry->m_ul_Size) && typed.Serialize(&entry->m_ul_Reserved12) &&
                            typed.Serialize(&nameLength);
        // The name must lie inside the index.
        if (!fields || nameLength > indexEnd - reader.GetPosition())
        {
            FreeEntry(entry);
            CorruptIndex(path, "Corrupt index file");
        }
        char* name;
        try
        {
            name = static_cast<char*>(Allocator::MallocOrThrow(heap, nameLength + 1));
        }
        catch (...)
        {
            FreeEntry(entry);
            throw;
        }
        // From here the entry owns the name, and FreeEntry releases both.
        entry->m_pName = name;
        const uint32_t read = typed.SerializeArray(name, nameLength, 1);
        name[read] = 0;
        // The data must lie inside the data file.
        const uint64_t end = uint64_t(entry->m_ul_Offset) + m_ul_BaseOffset + entry->m_ul_Size;
        if (read != nameLength || end > dataSize)
        {
            FreeEntry(entry);
            CorruptIndex(path, read != nameLength ? "Corrupt index file" : "Index entry outside the data file");
        }
        // A name already present keeps its first entry.
        if (!m_Directory.emplace(name, entry).second)
            FreeEntry(entry);
    }
    // Taken from the map, so dropped duplicates are not counted.
    m_ul_EntryCount = static_cast<uint32_t>(m_Directory.size());
}

// The entry stays owned by the bigfile and is valid only as long as it lives.
const BigFileIndexEntry* BigFile::Find(const char* name) const
{
    auto it = m_Directory.find(name);
    return it == m_Directory.end() ? nullptr : it->second;
}

bool BigFile::Exists(const char* name) const
{
    return Find(name) != nullptr;
}

// The caller owns the returned handle and must delete it. Null can mean an unknown name, a drive
// device that did not resolve, or memory that ran out.
BigFileStream* BigFile::OpenFile(const char* name, uint32_t budget)
{
    const BigFileIndexEntry* entry = Find(name);
    if (!entry)
        return nullptr;
    if (!CacheStreamManager::Get())
    {
        // Streams need the manager; it reads through the device of the drives.
        ResolvedPath resolved;
        if (FileManager::Get()->ResolvePath("/disks/", &resolved) != FileStatus_Ok)
            return nullptr;
        CacheStreamManager::Create(resolved.m_pDevice.Get());
    }
    try
    {
        CacheStream* stream = CacheStream::Create(m_pDataFile, budget);
        return new BigFileStream(m_pDataFile, stream, entry->m_ul_Offset + m_ul_BaseOffset, entry->m_ul_Size);
    }
    catch (const nok::MemoryException&)
    {
        return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Stream

BigFileStream::BigFileStream(FileObject* dataFile, CacheStream* stream, uint32_t start, uint32_t size)
    : m_pDataFile(dataFile), m_pStream(stream), m_ul_Start(start), m_ul_Size(size)
{
}

BigFileStream::~BigFileStream()
{
    Close();
}

void BigFileStream::Start(uint32_t offset, uint32_t length)
{
    if (!m_pStream)
        return;
    // Reads stay inside this file's bytes of the data file.
    if (offset > m_ul_Size)
        offset = m_ul_Size;
    // The offset is limited first so that this subtraction cannot wrap. In a file of 100 bytes,
    // offset 90 with length 50 becomes 10 bytes, and offset 120 becomes an empty read at 100.
    if (length > m_ul_Size - offset)
        length = m_ul_Size - offset;
    m_ul_Length = length;
    m_ul_Delivered = 0;
    CacheStreamManager::Start(m_pStream, m_ul_Start + offset, length);
    CacheStreamManager::Tick();
}

// Returns fewer bytes than asked when the read has less left or the cache stops delivering. Before
// the first Start the length is 0, so it returns 0 at once.
uint32_t BigFileStream::ReadBlocking(uint32_t n, void* destination)
{
    if (!m_pStream)
        return 0;
    if (n > m_ul_Length - m_ul_Delivered)
        n = m_ul_Length - m_ul_Delivered;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint32_t copied = 0;
    while (copied < n)
    {
        const uint32_t got = CacheStreamManager::Read(m_pStream, n - copied, out + copied);
        copied += got;
        CacheStreamManager::Tick();
        // Everything was asked for and nothing is in flight: no more will come.
        if (!got && m_pStream->IsIssued() && m_pStream->GetPendingCount() == 0)
            break;
        // Nothing ready: sleep until the worker finishes the next read (a
        // failed read does not signal, hence the bound).
        if (copied < n && !got)
            CacheStreamManager::Wait(m_pStream, 10);
    }
    m_ul_Delivered += copied;
    return copied;
}

// Does not block even with wait set. With 60 of 100 bytes ready, wait gives Read_NotReady and
// copies nothing, while without it the ready bytes are taken and a short code is returned. A call
// with n of 0 just reports whether the read is complete.
uint32_t BigFileStream::Read(uint32_t n, void* destination, uint32_t* got, bool wait)
{
    *got = 0;
    if (n == 0 || !m_pStream)
        return m_ul_Delivered == m_ul_Length ? Read_Complete : Read_More;
    if (wait && !m_pStream->HasAvailable(n))
    {
        // Ticked on this path too, so a caller that polls keeps the manager running.
        CacheStreamManager::Tick();
        return Read_NotReady;
    }
    const uint32_t copied = CacheStreamManager::Read(m_pStream, n, destination);
    CacheStreamManager::Tick();
    m_ul_Delivered += copied;
    *got = copied;
    const bool complete = m_ul_Delivered == m_ul_Length;
    if (copied < n)
        return complete ? Read_ShortComplete : (wait ? Read_More : Read_ShortMore);
    return complete ? Read_Complete : Read_More;
}

int32_t BigFileStream::Seek(uint32_t position, int32_t origin)
{
    switch (origin)
    {
    case Seek_Set:
        break;
    case Seek_End:
        // Counts back from the end: in a file of 100 bytes, 30 gives 70, and 120 stops at 0.
        position = position > m_ul_Size ? 0 : m_ul_Size - position;
        break;
    case Seek_Current:
        PCApp_Assert(0, kSource, kSeekCurrentLine, nullptr, "SeekFile_Current not supported", nullptr, 1);
    default:
        return -1;
    }
    if (position > m_ul_Size)
        position = m_ul_Size;
    // Start does not cancel what is still running, so the old read is dropped first.
    Cancel();
    Start(position, m_ul_Size - position);
    return static_cast<int32_t>(position);
}

void BigFileStream::Cancel()
{
    if (m_pStream)
        CacheStreamManager::Cancel(m_pStream);
}

bool BigFileStream::IsIssued() const
{
    // A closed stream counts as issued, so a loop waiting for this comes to an end.
    return !m_pStream || m_pStream->IsIssued();
}

// Cancels before deleting so that no request is left on a freed stream. The null pointer makes a
// second call, such as the destructor's, do nothing.
void BigFileStream::Close()
{
    if (!m_pStream)
        return;
    CacheStreamManager::Cancel(m_pStream);
    delete m_pStream;
    m_pStream = nullptr;
}
