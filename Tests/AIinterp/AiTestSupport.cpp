/*
 * Wraps the loader fixture: the link table is made once the base is set up, and the script tables
 * are cleared before it goes down.
 */
#include "AiTestSupport.h"

#include "AIdynfunc.h"
#include "AIlinktable.h"
#include "LOAdefs.h"

void ScriptLoadTest::SetUp()
{
    LoaderTest::SetUp();
    AI_InitLinkTable();
}

void ScriptLoadTest::TearDown()
{
    AI_FreeDynAIFunctionTable();
    AI_ResetDynAINodeStacks();
    LoaderTest::TearDown();
}

uint32_t ScriptLoadTest::Load(uint32_t key, uint32_t (*callback)(uint32_t))
{
    uint32_t slot = 0;
    LOA_MakeFileRef(key, &slot, callback, LOA_C_MustExist);
    LOA_Resolve();
    return slot;
}
