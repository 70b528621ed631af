// The sample's Training world list loaded from a bigfile in which one file
// is the input: every reader of level data the load reaches (instances,
// models, variables, translation tables, groups and object tables, object
// lists and link tables, networks and key lists, group grids, bone visuals,
// texts, the world list and its index) meets it through the real load, and
// everything is closed again. The first two bytes (low first) choose the file
// by its place among the bigfile's entries, modulo their count; the rest
// replaces it. Every input ends in a loaded and closed list or a fatal error.
#include "FuzzBigPath.h"
#include "FuzzFatal.h"

#include "AIcompiled.h"
#include "AIload.h"
#include "AIobject.h"
#include "BIGfiles.h"
#include "BIGopen.h"
#include "BigFileWriter.h"
#include "Exception.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "SOUNDbinding.h"
#include "SampleTraining.h"
#include "ScriptSeeds.h"
#include "TEXlist.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include <cstring>
#include <vector>

namespace
{
// The image again, the chosen entry's file replaced.
fix::BigFileWriter Replaced(size_t chosen, const uint8_t* data, size_t size)
{
    const fix::BigFileImage& image = TrainingImage();
    fix::BigFileWriter writer;
    for (size_t i = 0; i < image.Entries.size(); ++i)
    {
        const fix::BigFileImage::Entry& e = image.Entries[i];
        if (e.Position == 0xFFFFFFFFu)
        {
            writer.AddUnusedEntry();
            continue;
        }
        if (i == chosen)
        {
            writer.AddFile(e.Key, {data, size});
            continue;
        }
        uint32_t lengthWord;
        std::memcpy(&lengthWord, image.Bytes.data() + e.Position, 4);
        const uint8_t* body = image.Bytes.data() + e.Position + 4;
        writer.AddBlock(e.Key, lengthWord, {body, e.Size - 4});
    }
    return writer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const FuzzBigPath& path = FuzzBigFile("varek-fuzzlevel");
    const size_t chosen = (data[0] | size_t{data[1]} << 8) % TrainingImage().Entries.size();
    Replaced(chosen, data + 2, size - 2).WriteTo(path.Linux);

    AI_gul_CompiledScriptsEnable = 0;
    LOA_Init();
    WOR_InitWorldTable();
    WOR_gi_FirstListPending = 1;
    WOR_gul_BankSetKey = LOA_C_NoKey;
    TEX_InitGlobalList();
    BIG_Open(path.Windows.c_str());
    try
    {
        WOR_LoadUniverse(LOA_C_NoKey);
        WOR_LoadWOL(fix::kTrainingList, 0);
    }
    catch (const FuzzFatal&)
    {
    }
    catch (const nok::MemoryException&)
    {
    }
    WOR_CloseWorldTable();
    WOR_FreeWorldListIndex();
    TEX_CloseGlobalList();
    SOUND_gb_SoundOn = 0;
    AI_gapst_MainActors[0] = nullptr;
    WOR_gpst_CurrentWorld = nullptr;
    LOA_Close();
    BIG_Close();
    AI_ForgetFunctionRequests();
    return 0;
}
