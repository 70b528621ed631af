// The graphic-object types registered and the texture list open, as the lights need them.
#pragma once

#include <gtest/gtest.h>

#include "GOBJtypes.h"
#include "Math/MATHvars.h"
#include "TEXlist.h"

class LightTypesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MATH_Init(); }
    void SetUp() override
    {
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        TEX_InitGlobalList();
    }
    void TearDown() override { TEX_CloseGlobalList(); }
};
