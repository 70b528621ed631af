// A display with the recording driver installed, and the objects a test
// made, removed after it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "DISdata.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "RecordingDriver.h"

class DisplayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MATH_Init(); }
    void SetUp() override
    {
        DISP_InitModule();
        d = DISP_CreateDisplay();
        DISP_gpst_Current = d;
        fix::RecordingDriver::Install(d);
        fix::RecordingDriver::Get().Clear();
    }
    void TearDown() override
    {
        for (OBJ_tdst_GameObject* o : m_Objects)
            OBJ_GameObject_Remove(o, 0);
        DISP_DestroyDisplay(d);
        DISP_CloseModule();
    }
    // An object with a visual, removed after the test.
    OBJ_tdst_GameObject* NewShown()
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        m_Objects.push_back(o);
        return o;
    }

    DISP_tdst_DisplayData* d = nullptr;
    std::vector<OBJ_tdst_GameObject*> m_Objects;
};
