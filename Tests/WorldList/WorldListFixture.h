// The fixture of the world-list tests: a world table over the loader of
// the world tests, put back after each test.
#pragma once

#include "WorldTestSupport.h"

#include "AIobject.h"
#include "LOAdefs.h"
#include "SOUNDbinding.h"
#include "WORworldlist.h"

class WorldList : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        WOR_InitWorldTable();
        WOR_gi_FirstListPending = 1;
        WOR_gul_BankSetKey = LOA_C_NoKey;
    }
    void TearDown() override
    {
        WOR_CloseWorldTable();
        WOR_FreeWorldListIndex();
        SOUND_gb_SoundOn = 0;
        AI_gapst_MainActors[0] = nullptr;
        LoaderTest::TearDown();
    }

    // The address the callback builds from the file of the key.
    uint32_t Load(uint32_t key, LOA_tdpfnul_CallbackLoad callback)
    {
        uint32_t address = 0;
        LOA_MakeFileRef(key, &address, callback, LOA_C_MustExist);
        LOA_Resolve();
        return address;
    }

    static WOR_tdst_KeySet Expand(uint32_t key, uint32_t* main)
    {
        WOR_tdst_KeySet keys;
        *main = WOR_ExpandWorldList(key, &keys);
        return keys;
    }
};
