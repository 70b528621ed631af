// A script instance loaded from a small bigfile in which one file is the
// input: the instance file, its model, the model's translation table, the
// model's variables or the instance's own (the first byte chooses, modulo
// their count). The instance is prepared and reinitialised as a world's
// objects are, then the next 200 bytes are read back as the save buffer's
// variables into it and stored again, and everything is freed. Every input
// ends in a freed instance or a fatal error.
#include "FuzzBigPath.h"
#include "FuzzFatal.h"

#include "AIcompiled.h"
#include "AIdynfunc.h"
#include "AIfactory.h"
#include "AIlinktable.h"
#include "AIload.h"
#include "AIobject.h"
#include "BIGfiles.h"
#include "BIGopen.h"
#include "BigFileWriter.h"
#include "Exception.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "ScriptSeeds.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static bool linked = false;
    if (!linked)
    {
        AI_InitLinkTable();
        linked = true;
    }
    const FuzzBigPath& path = FuzzBigFile("varek-fuzzscript");
    const auto kind = static_cast<ScriptLevelKind>(data[0] % uint8_t(ScriptLevelKind::Count));
    const size_t saved = std::min(size - 1, sizeof AI_SaveBuffer.auc_Vars);
    const std::vector<uint8_t> file(data + 1 + saved, data + size);
    ScriptLevelFiles(kind, &file).WriteTo(path.Linux);

    AI_gul_CompiledScriptsEnable = 0;
    LOA_Init();
    BIG_Open(path.Windows.c_str());
    AI_tdst_Instance* instance = nullptr;
    try
    {
        instance = AI_LoadInstanceByKey(kScriptLevelInstance);
        if (instance)
        {
            std::memset(AI_SaveBuffer.auc_Vars, 0, sizeof AI_SaveBuffer.auc_Vars);
            std::memcpy(AI_SaveBuffer.auc_Vars, data + 1, saved);
            if (AI_SaveBufferLoadVars(instance))
                AI_SaveBufferStoreVars(instance);
        }
    }
    catch (const FuzzFatal&)
    {
    }
    catch (const nok::MemoryException&)
    {
    }
    AI_FreeInstance(instance);
    LOA_Close();
    BIG_Close();
    AI_FreeDynAIFunctionTable();
    AI_ResetDynAINodeStacks();
    AI_ForgetFunctionRequests();
    return 0;
}
