// The graphic-object types registered and the texture list open, as the lights need them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DISdata.h"
#include "GOBJtypes.h"
#include "LGTstruct.h"
#include "OBJstruct.h"
#include "base/memory/Allocator.h"
#include "Math/MATHvars.h"
#include "TEXlist.h"

// Math tables are set up once for the suite, while the type table and the texture list are renewed
// for each test. The type table has to be initialised before types are registered in it. A derived
// fixture calls this SetUp first and this TearDown last.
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

// Light objects on the main heap: the display list holds 4-byte addresses.
struct LightObject
{
    MATH_tdst_Matrix st_Matrix;
    OBJ_tdst_GameObject st_Object;
    OBJ_tdst_Extended st_Ext;
};

class LightPointTest : public LightTypesTest
{
protected:
    void SetUp() override
    {
        LightTypesTest::SetUp();
        m_Display = {};
        DISP_LightListInit(&m_Display.st_Lights, DISP_C_MaxLights);
        m_Saved = DISP_gpst_Current;
        // The display becomes the current one for the length of a test, and TearDown puts the
        // saved one back.
        DISP_gpst_Current = &m_Display;
    }
    void TearDown() override
    {
        for (LightObject* o : m_Objects)
        {
            // The light is a separate allocation reached through the object, so it has to go
            // before the object's memory does.
            LGT_Release(o->st_Ext.pst_Light);
            nok::Free(o);
        }
        DISP_LightListFree(&m_Display.st_Lights);
        DISP_gpst_Current = m_Saved;
        LightTypesTest::TearDown();
    }
    // The nth call fills m_Objects[n], which is how tests find the object of a light. Only the
    // translation of the matrix is set; the rest stays zero.
    LGT_tdst_Light* Add(uint32_t flags, uint32_t colour, MATH_tdst_Vector at)
    {
        auto* o = static_cast<LightObject*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(LightObject)));
        std::memset(static_cast<void*>(o), 0, sizeof(LightObject));
        LGT_tdst_Light* l = LGT_Create();
        l->ul_Flags = flags;
        l->ul_Color = colour;
        l->f_Near = 1.0f;
        l->f_Far = 3.0f;
        o->st_Matrix.st_T = at;
        o->st_Object.pst_Matrices = &o->st_Matrix;
        o->st_Object.ul_IdentityFlags = OBJ_C_IdentityFlag_Lights;
        o->st_Object.pst_Extended = &o->st_Ext;
        o->st_Ext.pst_Light = &l->st_Header;
        DISP_LightListAdd(&m_Display.st_Lights, &o->st_Object);
        m_Objects.push_back(o);
        return l;
    }

    DISP_tdst_DisplayData m_Display;
    DISP_tdst_DisplayData* m_Saved = nullptr;
    std::vector<LightObject*> m_Objects;
};
