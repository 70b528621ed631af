// A fixture with the type table and the texture list set up, and a reader of
// graphic-object files from memory as the loader callback reads them.
#pragma once

#include <gtest/gtest.h>

#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "TEXlist.h"
#include "TextureWriter.h"

class GobjFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        TEX_InitGlobalList();
    }
    void TearDown() override { TEX_CloseGlobalList(); }

    static GOBJ_tdst_Object* LoadGob(uint32_t type, uint32_t version, const fix::Bytes& data)
    {
        fix::Bytes file = fix::GraphicObject(type, version, data);
        GOBJ_tdst_Object header;
        uint32_t v = 0;
        GOBJ_ReadHeader(&header, reinterpret_cast<char*>(file.data()), static_cast<uint32_t>(file.size()), &v);
        LOA_tdst_Cursor c = LOA_Cursor_Make(file.data() + 8, static_cast<uint32_t>(file.size() - 8));
        return header.pst_Type->pfn_Load(&header, &c, nullptr, v);
    }
};
