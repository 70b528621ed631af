// A display with its work buffer, current while a deformer test runs.
#pragma once

#include "DISdata.h"
#include "DISwork.h"
#include "MdfTestSupport.h"

class WorkBufferTest : public ModifierTest
{
protected:
    void SetUp() override
    {
        ModifierTest::SetUp();
        m_saved = DISP_gpst_Current;
        m_display = DISP_CreateDisplay();
        DISP_gpst_Current = m_display;
    }
    void TearDown() override
    {
        // The global is put back before the display is destroyed, so it never points to freed
        // memory.
        DISP_gpst_Current = m_saved;
        DISP_DestroyDisplay(m_display);
        ModifierTest::TearDown();
    }
    // The points belong to m_display's work buffer, so the pointer is good only until TearDown.
    MATH_tdst_Vector* Work() const { return DISP_pst_Work(m_display)->ast_SkinPoints; }

    DISP_tdst_DisplayData* m_display = nullptr;
    DISP_tdst_DisplayData* m_saved = nullptr;
};
