// Opens the sample data folder's "Varek.BF" the way start-up opens the data
// bigfile (variant index 4) and loads its resources by key through the
// resource loader, printing what each one holds.
//
//   LoadSampleData [folder]      (default "SampleData")

#include "BIGfiles.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "PCLog.h"
#include "Ptr32.h"
#include "base/memory/Allocator.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

namespace
{
// A loaded text: its bytes and a terminating 0, on the main heap.
uint32_t LoadText(uint32_t position)
{
    uint32_t length = 0;
    const void* data = BIG_ReadFile(position, &length, true);
    char* text = static_cast<char*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), length + 1));
    std::memcpy(text, data, length);
    text[length] = '\0';
    return host::Addr32(text);
}

struct SampleRecord
{
    int32_t l_Version;
    float af_Values[4];
    char asz_Name[16];
};

uint32_t LoadRecord(uint32_t position)
{
    uint32_t length = 0;
    char* cursor = static_cast<char*>(BIG_ReadFile(position, &length, true));
    if (length < sizeof(SampleRecord))
        return 0;
    SampleRecord* record =
        static_cast<SampleRecord*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(SampleRecord)));
    record->l_Version = LOA_ReadLong(&cursor, 0);
    for (float& f : record->af_Values)
        f = LOA_ReadFloat(&cursor, 0);
    LOA_ReadString(&cursor, record->asz_Name, sizeof record->asz_Name, 0);
    record->asz_Name[sizeof record->asz_Name - 1] = '\0';
    return host::Addr32(record);
}

// The bigfile is named the Windows way; drive C: is the root.
std::string WindowsPath(const std::filesystem::path& path)
{
    std::string out = "C:" + std::filesystem::absolute(path).lexically_normal().string();
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return out;
}

std::string OneLine(const char* text)
{
    std::string s(text);
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

int Run(const std::filesystem::path& folder)
{
    const std::filesystem::path bigfile = folder / "Varek.BF";
    if (!std::filesystem::is_regular_file(bigfile))
    {
        std::fprintf(stderr, "LoadSampleData: %s not found (run MakeSampleData first)\n", bigfile.string().c_str());
        return 1;
    }

    BIG_CreateDiskCache();
    LOA_Init();
    BIG_Open(WindowsPath(bigfile).c_str());
    LOA_SetVariantIndex(4);

    constexpr uint32_t kTexts[] = {0x00000101, 0x00000102, 0x00000300};
    constexpr uint32_t kRecord = 0x00000201;
    uint32_t texts[3] = {};
    uint32_t record = 0;
    for (int i = 0; i < 3; ++i)
        LOA_MakeFileRef(kTexts[i], &texts[i], LoadText, LOA_C_MustExist);
    LOA_MakeFileRef(kRecord, &record, LoadRecord, LOA_C_MustExist);
    LOA_Resolve();

    std::printf("Loaded %s by key:\n", bigfile.string().c_str());
    for (int i = 0; i < 3; ++i)
        std::printf("  key 0x%08X  \"%s\"\n", kTexts[i], OneLine(host::FromAddr32<char>(texts[i])).c_str());
    const SampleRecord* r = host::FromAddr32<SampleRecord>(record);
    if (r)
        std::printf("  key 0x%08X  record \"%s\" version %d values %g %g %g %g\n", kRecord, r->asz_Name,
                    r->l_Version, r->af_Values[0], r->af_Values[1], r->af_Values[2], r->af_Values[3]);

    const bool complete = r != nullptr && texts[0] && texts[1] && texts[2];
    for (uint32_t address : {texts[0], texts[1], texts[2], record})
        if (address)
        {
            LOA_DeleteAddress(address);
            nok::Free(host::FromAddr32<void>(address));
        }
    LOA_Close();
    BIG_Close();
    return complete ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 2)
    {
        std::fprintf(stderr, "usage: LoadSampleData [folder]\n");
        return 2;
    }
    try
    {
        return Run(argc == 2 ? argv[1] : "SampleData");
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "LoadSampleData: %s\n", e.what());
        return 1;
    }
}
