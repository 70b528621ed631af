/*
 * Loads a read-only archive's whole index into a case-blind name map when it is constructed, then
 * reads one entry at a time into memory on request. The constructor parses the index through its
 * own handle, which also fixes where the data begins, and only then opens the data file and
 * measures the room left in it. OpenFile() checks an entry against that room before it allocates,
 * so the order index, offset, size matters. Opened files hold their own copy of the bytes and
 * outlive Close(); the caller gives them back with PCArchiveFile::Release().
 */
#include "PCDataArchive.h"

#include <cstring>
#include <strings.h>

#include "PCApp.h"
#include "PCLog.h"

namespace
{
PCDataArchive* s_po_Instance = nullptr;

constexpr int32_t c_l_ErrorOpen = 300;
constexpr int32_t c_l_ErrorIndex = 301;
constexpr uint32_t c_ul_MaxNameLength = 256;

bool ReadExact(HANDLE file, void* destination, uint32_t length)
{
    DWORD got = 0;
    return ReadFile(file, destination, length, &got, nullptr) && got == length;
}

HANDLE OpenShared(const std::string& path)
{
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

uint64_t SizeOf(HANDLE file)
{
    LARGE_INTEGER size{};
    return GetFileSizeEx(file, &size) && size.QuadPart > 0 ? static_cast<uint64_t>(size.QuadPart) : 0;
}
} // namespace

bool PCArchiveFile::Read(uint32_t length, void* destination)
{
    // The sum is taken in 64 bits: in 32 bits, position 10 plus length 0xFFFFFFFF would wrap to 9
    // and pass.
    if (static_cast<uint64_t>(m_ul_Position) + length > m_ul_Size)
        return false;
    // An empty entry's vector may have a null data(), which memcpy must not be given even for zero
    // bytes.
    if (length)
        std::memcpy(destination, m_auc_Data.data() + m_ul_Position, length);
    m_ul_Position += length;
    return true;
}

void PCArchiveFile::Release(PCArchiveFile* file)
{
    delete file;
}

bool PCDataArchive::NoCase::operator()(const std::string& a, const std::string& b) const
{
    // Names that differ only in case compare as equal, so the map holds one entry for both and
    // find() matches either.
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

PCDataArchive::PCDataArchive(const char* baseName, bool packed) : m_s_BaseName(baseName ? baseName : "")
{
    s_po_Instance = this;
    if (!ReadIndex(packed))
        return;
    const std::string dataName = m_s_BaseName + (packed ? ".BF" : ".BIG");
    m_h_Data = OpenShared(dataName);
    if (m_h_Data == INVALID_HANDLE_VALUE)
    {
        PCLog_Printf("[Error] PCDataArchive - Unable to open '%s'\n", dataName.c_str());
        PCApp_SetErrorCode(c_l_ErrorOpen);
        return;
    }
    const uint64_t fileSize = SizeOf(m_h_Data);
    // Packed example: an index of 100 bytes gives offset 104, so a 1000-byte file leaves 896 for
    // data. An offset past the end leaves 0 instead of a wrapped, huge size.
    m_ull_DataSize = fileSize > m_ul_DataOffset ? fileSize - m_ul_DataOffset : 0;
}

PCDataArchive::~PCDataArchive()
{
    Close();
    // A newer archive may have taken the pointer; then it stays.
    if (s_po_Instance == this)
        s_po_Instance = nullptr;
}

PCDataArchive* PCDataArchive::GetInstance()
{
    return s_po_Instance;
}

bool PCDataArchive::ReadIndex(bool packed)
{
    const std::string indexName = m_s_BaseName + (packed ? ".BF" : ".FAT");
    HANDLE index = OpenShared(indexName);
    if (index == INVALID_HANDLE_VALUE)
    {
        PCLog_Printf("[Error] PCDataArchive - Unable to open '%s'\n", indexName.c_str());
        PCApp_SetErrorCode(c_l_ErrorOpen);
        return false;
    }
    uint64_t indexSize = 0;
    if (packed)
    {
        uint32_t size = 0;
        if (!ReadExact(index, &size, 4))
        {
            PCLog_Printf("[Error] PCDataArchive - The index of '%s' is damaged at byte 0\n", indexName.c_str());
            PCApp_SetErrorCode(c_l_ErrorIndex);
            CloseHandle(index);
            return true;
        }
        indexSize = size;
        m_ul_DataOffset = size + 4u;
        // An index that wraps the offset cannot fit its own file.
        if (m_ul_DataOffset < 4u)
            m_ul_DataOffset = 0xFFFFFFFFu;
    }
    else
    {
        indexSize = SizeOf(index);
        m_ul_DataOffset = 0;
    }

    uint64_t consumed = 0;
    char name[c_ul_MaxNameLength];
    while (consumed < indexSize)
    {
        Entry entry{};
        uint32_t length = 0;
        // The length is tested before the name is read, as it bounds the write into the buffer;
        // 255 is the longest accepted. The name gets no terminator, so the string below is built
        // from the length.
        if (!ReadExact(index, &entry, sizeof entry) || entry.ul_Zero != 0 || !ReadExact(index, &length, 4) ||
            length >= c_ul_MaxNameLength || !ReadExact(index, name, length))
        {
            PCLog_Printf("[Error] PCDataArchive - The index of '%s' is damaged at entry byte %llu\n", indexName.c_str(),
                         static_cast<unsigned long long>(consumed));
            PCApp_SetErrorCode(c_l_ErrorIndex);
            break;
        }
        // The 16 bytes of Entry and 4 of length precede the name: an 11-character name advances by
        // 31.
        consumed += length + 20u;
        // A later entry of the same name (in any case) replaces the earlier.
        m_map_Index.insert_or_assign(std::string(name, length), entry);
    }
    CloseHandle(index);
    return true;
}

PCArchiveFile* PCDataArchive::Unreadable(PCArchiveFile* file, const std::string& name) const
{
    PCLog_Printf("[Error] PCDataArchive::OpenFile() - Unable to read '%s' from '%s'\n", name.c_str(),
                 m_s_BaseName.c_str());
    PCApp_SetErrorCode(c_l_ErrorIndex);
    return file;
}

PCArchiveFile* PCDataArchive::OpenFile(const char* name)
{
    if (!name)
        return nullptr;
    const auto found = m_map_Index.find(name);
    if (found == m_map_Index.end())
        return nullptr;
    const Entry& entry = found->second;
    auto* file = new PCArchiveFile;
    // The entry must lie inside the data file: a corrupt index never reads
    // past it nor asks for a buffer larger than the file.
    if (m_h_Data == INVALID_HANDLE_VALUE || static_cast<uint64_t>(entry.ul_Offset) + entry.ul_Size > m_ull_DataSize)
        return Unreadable(file, found->first);
    file->m_auc_Data.resize(entry.ul_Size);
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<int64_t>(m_ul_DataOffset) + entry.ul_Offset;
    if (!SetFilePointerEx(m_h_Data, at, nullptr, FILE_BEGIN) ||
        !ReadExact(m_h_Data, file->m_auc_Data.data(), entry.ul_Size))
    {
        file->m_auc_Data.clear();
        return Unreadable(file, found->first);
    }
    // Set only after a full read, so a file that failed has size 0 and Read() refuses a nonzero
    // length.
    file->m_ul_Size = entry.ul_Size;
    return file;
}

void PCDataArchive::Close()
{
    if (m_h_Data != INVALID_HANDLE_VALUE)
        CloseHandle(m_h_Data);
    m_h_Data = INVALID_HANDLE_VALUE;
    m_map_Index.clear();
}
