// Opens the sample data folder's "Varek.BF" the way start-up opens the data
// bigfile (variant index 4) and loads its resources by key through the
// resource loader, printing what each one holds. Then it boots the universe
// as the engine does (a new super world, the universe instance of the
// header) and loads the index's first world list (the universe's own)
// synchronously, as the universe script asks for it, printing the worlds and
// objects loaded.
//
//   LoadSampleData [folder]      (default "SampleData")
//
// Exit codes: 0 every resource loaded; 1 a failure, told in one line on
// standard error; 2 a wrong command line. A corrupt bigfile ends the process
// through the reader's fatal report instead.

#include "AIlinktable.h"
#include "ANIstruct.h"
#include "BIGfiles.h"
#include "DISdata.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "OBJstruct.h"
#include "WORlists.h"
#include "WORstruct.h"
#include "VISstruct.h"
#include "WORworldlist.h"
#include "PCLog.h"
#include "SamplePath.h"
#include "ToolOutput.h"
#include "TEXTload.h"
#include "WORloading.h"
#include "TXOedit.h"
#include "TXOstruct.h"
#include "Ptr32.h"
#include "base/Exception.h"
#include "base/memory/Allocator.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

namespace
{
const char kUsage[] = "usage: LoadSampleData [folder]\n"
                      "Loads the resources of <folder>/Varek.BF (default folder \"SampleData\", as written by\n"
                      "MakeSampleData) by key and prints what each holds.\n";

// Why the record was not loaded, for the report.
std::string g_RecordProblem;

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
    {
        g_RecordProblem =
            "holds " + std::to_string(length) + " bytes, a record needs " + std::to_string(sizeof(SampleRecord));
        return 0;
    }
    SampleRecord* record =
        static_cast<SampleRecord*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(SampleRecord)));
    record->l_Version = LOA_ReadLong(&cursor, 0);
    for (float& f : record->af_Values)
        f = LOA_ReadFloat(&cursor, 0);
    LOA_ReadString(&cursor, record->asz_Name, sizeof record->asz_Name, 0);
    record->asz_Name[sizeof record->asz_Name - 1] = '\0';
    return host::Addr32(record);
}

std::string KeyText(uint32_t key)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", key);
    return text;
}

// The key of a loaded resource: the FAT entry of its position.
uint32_t KeyOf(const void* address)
{
    const uint32_t position = LOA_GetPositionOfAddress(host::Addr32(address));
    const LOA_tdst_KeyTable& fat = BIG_gst.st_FatKeys;
    for (uint32_t i = 0; position != LOA_C_NotLoaded && i < fat.ul_Count; ++i)
        if (fat.p_Pairs.Get()[i].ul_Value == position)
            return fat.p_Pairs.Get()[i].ul_Key;
    return LOA_C_NoKey;
}

std::string OneLine(const char* text)
{
    std::string s(text);
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

void Report(const std::filesystem::path& bigfile, const std::string& failure)
{
    // After what was printed so far, when both streams go to one place.
    std::fflush(stdout);
    std::fprintf(stderr, "LoadSampleData: %s: %s\n", bigfile.string().c_str(), failure.c_str());
}

void PrintObject(const OBJ_tdst_GameObject* o)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    std::printf("    object 0x%08X at (%g, %g, %g)", KeyOf(o), m->st_T.x, m->st_T.y, m->st_T.z);
    if (const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o))
        if (h->pst_Father)
            std::printf(", child of 0x%08X", KeyOf(h->pst_Father.Get()));
    const GRP_tdst_Group* g = o->pst_Extended ? o->pst_Extended->pst_Group.Get() : nullptr;
    if (g && g->pst_AllObjects)
    {
        std::printf(", group 0x%08X of", KeyOf(g));
        const TAB_tdst_Table* t = g->pst_AllObjects;
        for (const TAB_tdst_PairElem* e = TAB_PairTable_First(t); e < TAB_PairTable_End(t); ++e)
            if (!TAB_IsFreeOrEmpty(e->ul_Ptr))
                std::printf(" 0x%08X", KeyOf(host::FromAddr32<void>(e->ul_Ptr)));
    }
    if (const ANI_tdst_Anim* a = OBJ_pst_GetAnim(o); a && a->pst_ActionKit)
        std::printf(", action %u of kit 0x%08X", a->uw_CurrentAction, KeyOf(a->pst_ActionKit.Get()));
    const VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    if (v && v->pst_Object && GOBJ_ul_GetType(v->pst_Object) == GOBJ_C_Type_Geometry)
    {
        const auto* geo = reinterpret_cast<const GEO_tdst_Object*>(v->pst_Object.Get());
        std::printf(", geometry 0x%08X of %d points and %d elements", KeyOf(geo), geo->l_NbPoints, geo->l_NbElements);
        if (v->pst_Material)
            std::printf(", material 0x%08X of type %u", KeyOf(v->pst_Material.Get()), GOBJ_ul_GetType(v->pst_Material));
    }
    std::printf("\n");
}

// The first text of the main world's texts, set into the first text object
// of the world and read back from its letters.
void ShowWorldText(WOR_tdst_World* super)
{
    const TEXT_tdst_Group* g = TEXT_gst_World.ul_Count ? TEXT_gst_World.ppst_Groups.Get()[0].Get() : nullptr;
    if (!g || !g->ul_NbTexts || !g->pc_Data || g->pul_Entries.Get()[0] >= TEXT_ul_DataLength(g))
        return;
    const char* text = g->pc_Data.Get() + g->pul_Entries.Get()[0];
    std::printf("  world text 0x%08X of text group 0x%08X: \"%s\"\n", WOR_gul_TextKey, g->ul_Key, text);
    const TAB_tdst_Table* t = &super->st_AllWorldObjects;
    for (const TAB_tdst_PairElem* e = TAB_PairTable_First(t); e < TAB_PairTable_End(t); ++e)
    {
        const auto* o = TAB_IsFreeOrEmpty(e->ul_Ptr) ? nullptr : host::FromAddr32<OBJ_tdst_GameObject>(e->ul_Ptr);
        if (!o || !TXO_GetTextObject(o))
            continue;
        TXO_SetString(o, 0, text);
        char letters[256];
        const int32_t n = TXO_GetLetters(o, 0, 0, -1, letters);
        std::printf("  text object of 0x%08X shows \"%.*s\" in %d letters\n", KeyOf(o), n, letters, n);
        return;
    }
}

// The engine's boot and its first world-list load; false when no world loaded.
bool BootUniverse(const std::filesystem::path& bigfile)
{
    // The graphics library starts first: worlds load graphic objects and textures.
    DISP_InitModule();
    // The universe's script is read with the link table's ids.
    AI_InitLinkTable();
    WOR_InitWorldTable();
    WOR_LoadUniverse(BIG_gst.st_ToSave.ul_UniverseKey);
    const LOA_tdst_KeyTable& index = WOR_gst_WorldListIndex;
    bool loaded = false;
    if (index.ul_Count == 0)
        Report(bigfile, "the world-list index names no world list");
    else
    {
        const uint32_t first = WOR_ul_UniverseWorldList();
        const uint32_t list = first ? first : index.p_Pairs.Get()[0].ul_Key;
        WOR_tdst_World* super = WOR_LoadWOL(list, 0);
        std::printf("Booted the universe into \"%s\" and loaded world list 0x%08X (main world 0x%08X):\n",
                    super->sz_Name, list, WOR_gul_MainWorldKey);
        for (const uint32_t key : WOR_gst_LoadedWorldKeys)
        {
            const uint32_t address = LOA_GetLoadedAddress(BIG_KeyToPos(key));
            const WOR_tdst_World* w = host::FromAddr32<WOR_tdst_World>(address);
            uint32_t count = 0;
            const TAB_tdst_Table* t = &w->st_AllWorldObjects;
            for (const TAB_tdst_PairElem* e = TAB_PairTable_First(t); e < TAB_PairTable_End(t); ++e)
                count += TAB_IsFreeOrEmpty(e->ul_Ptr) ? 0 : 1;
            std::printf("  world 0x%08X \"%s\": %u objects\n", key, w->sz_Name, count);
        }
        std::printf("  the super world holds:\n");
        const TAB_tdst_Table* t = &super->st_AllWorldObjects;
        for (const TAB_tdst_PairElem* e = TAB_PairTable_First(t); e < TAB_PairTable_End(t); ++e)
            if (!TAB_IsFreeOrEmpty(e->ul_Ptr))
                PrintObject(host::FromAddr32<OBJ_tdst_GameObject>(e->ul_Ptr));
        ShowWorldText(super);
        loaded = !WOR_gst_LoadedWorldKeys.empty();
        if (!loaded)
            Report(bigfile, "world list " + KeyText(list) + " loaded no world");
    }
    WOR_CloseWorldTable();
    WOR_FreeWorldListIndex();
    DISP_CloseModule();
    return loaded;
}

int Run(const std::filesystem::path& bigfile)
{
    std::string windows;
    const std::string problem = tools::BigfileProblem(bigfile, &windows);
    if (!problem.empty())
    {
        Report(bigfile, problem);
        return 1;
    }

    tools::OpenEngineLog();
    BIG_CreateDiskCache();
    LOA_Init();
    BIG_Open(windows.c_str());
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
        std::printf("  key 0x%08X  record \"%s\" version %d values %g %g %g %g\n", kRecord, r->asz_Name, r->l_Version,
                    r->af_Values[0], r->af_Values[1], r->af_Values[2], r->af_Values[3]);

    for (int i = 0; i < 3; ++i)
        if (!texts[i])
            Report(bigfile, "key " + KeyText(kTexts[i]) + " was not loaded");
    if (!r)
        Report(bigfile, "key " + KeyText(kRecord) + " " +
                            (g_RecordProblem.empty() ? std::string("was not loaded") : g_RecordProblem));
    const bool complete = r != nullptr && texts[0] && texts[1] && texts[2];
    for (uint32_t address : {texts[0], texts[1], texts[2], record})
        if (address)
        {
            LOA_DeleteAddress(address);
            nok::Free(host::FromAddr32<void>(address));
        }
    const bool booted = complete && BootUniverse(bigfile);
    LOA_Close();
    BIG_Close();
    // What failed to load on the way is told in the engine's log.
    const int logged = tools::ReportEngineLogErrors("LoadSampleData", bigfile);
    return complete && booted && logged == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string argument = argc == 2 ? argv[1] : "";
    if (argument == "-h" || argument == "--help")
    {
        std::fputs(kUsage, stdout);
        return tools::FinishOutput("LoadSampleData") ? 0 : 1;
    }
    if (argc > 2 || (!argument.empty() && argument[0] == '-'))
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::filesystem::path bigfile = std::filesystem::path(argc == 2 ? argv[1] : "SampleData") / "Varek.BF";
    int code = 1;
    try
    {
        code = Run(bigfile);
    }
    catch (const nok::Exception& e)
    {
        Report(bigfile, e.GetMessage());
        tools::ReportEngineLogErrors("LoadSampleData", bigfile);
    }
    catch (const std::exception& e)
    {
        Report(bigfile, e.what());
        tools::ReportEngineLogErrors("LoadSampleData", bigfile);
    }
    return tools::FinishOutput("LoadSampleData") ? code : 1;
}
