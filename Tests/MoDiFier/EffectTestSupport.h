// Modifier tests that draw: a display with the recording driver, the texture
// list and the graphic-object types, around the modifier test world.
#pragma once

#include <vector>

#include "DISdata.h"
#include "GOBJtypes.h"
#include "MdfTestSupport.h"
#include "RecordingDriver.h"
#include "TEXlist.h"

class DisplayModifierTest : public ModifierTest
{
protected:
    void SetUp() override
    {
        ModifierTest::SetUp();
        GOBJ_RegisterTypes();
        TEX_InitGlobalList();
        DISP_InitModule();
        d = DISP_CreateDisplay();
        DISP_gpst_Current = d;
        fix::RecordingDriver::Install(d);
        fix::RecordingDriver::Get().Clear();
    }
    void TearDown() override
    {
        ModifierTest::TearDown(); // the modifiers release their textures first
        fix::RecordingDriver::Get().Clear();
        DISP_DestroyDisplay(d);
        DISP_gpst_Current = nullptr;
        DISP_CloseModule();
        TEX_CloseGlobalList();
    }
    // Reads a list of the one record; expects all of it to be taken.
    MDF_tdst_Modifier* LoadOne(OBJ_tdst_GameObject* o, uint32_t type, const std::vector<uint8_t>& block)
    {
        EXPECT_EQ(Load(o, fix::ModifierList({{type, 0, block}})), block.size() + 8);
        return o->pst_Extended->pst_Modifiers.Get();
    }

    DISP_tdst_DisplayData* d = nullptr;
};
