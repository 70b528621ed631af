// Random bytes as the PC layer's data archive, packed (".BF") and split
// (".FAT" index with the same bytes as ".BIG" data): every entry the index
// names is opened and read through.
#include <cstring>
#include <string>

#include "FuzzPCFolder.h"
#include "PCApp.h"
#include "PCDataArchive.h"

namespace
{
void ReadAll(PCDataArchive& archive, const uint8_t* data, size_t size)
{
    // Names are tried from every spot of the input, as well as the known ones.
    for (const char* name : {"gamepads.dat", "KVT4PCLOCAL.DAT", "x"})
        PCArchiveFile::Release(archive.OpenFile(name));
    for (size_t at = 0; at + 20 < size && at < 4096; at += 1)
    {
        uint32_t length = 0;
        std::memcpy(&length, data + at + 16, 4);
        if (length == 0 || length > 255 || at + 20 + length > size)
            continue;
        PCArchiveFile* file =
            archive.OpenFile(std::string(reinterpret_cast<const char*>(data + at + 20), length).c_str());
        if (!file)
            continue;
        uint8_t chunk[64];
        while (file->Read(file->GetSize() - file->GetPosition() < 64 ? 1 : 64, chunk))
        {
        }
        if (file->GetPosition() != file->GetSize())
            __builtin_trap();
        PCArchiveFile::Release(file);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnterFolder();
    FuzzWriteFile("Fuzz.BF", data, size);
    FuzzWriteFile("Fuzz.FAT", data, size);
    FuzzWriteFile("Fuzz.BIG", data, size);
    for (bool packed : {true, false})
    {
        PCApp_ErrorCode = 0;
        PCDataArchive archive("Fuzz", packed);
        if (PCDataArchive::GetInstance() != &archive)
            __builtin_trap();
        ReadAll(archive, data, size);
        archive.Close();
    }
    return 0;
}
