// The fixture of the resource layer's tests.
#pragma once

#include <gtest/gtest.h>

#include "RecordingManager.h"
#include "sndthrd.h"

// The engine's locks made and released, the resource layer started over the
// recording manager, centred 2D parameters and a project of the test's own.
class LayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SND_fn_vInitThreadSnd();
        QuitCriticalSectionTool();
        SND_fn_vQuitCriticalSectionThreadSnd();
        ASSERT_EQ(InitResourceLayer(m_aInit), 1);
        m_pManager = CurrentRecordingManager();
        m_Par.rPitch = SND_C_RealOne;
        m_Par.ucPan = 64;
        m_Par.ulFlags = SND_C_ParFlag2D;
    }
    void TearDown() override
    {
        DesInitResourceLayer();
        SND_fn_vSetResourceDataBlock(nullptr, 0);
        SND_fn_vDesInitThreadSnd();
    }
    void* m_aInit[4] = {};
    RecordingManager* m_pManager = nullptr;
    SndPar m_Par{};
    Project m_Project;
};
