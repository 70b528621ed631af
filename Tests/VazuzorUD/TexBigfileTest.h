// A fixture for the tests of textures read from a data bigfile: the bigfile
// of the test, the graphics module with a display on the recording driver,
// and worlds whose objects show textures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "BIGopen.h"
#include "BIGio.h"
#include "BigFileWriter.h"
#include "ByteWriter.h"
#include "DISdata.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "RecordingDriver.h"
#include "TextureWriter.h"
#include "VISstruct.h"
#include "WORobjects.h"
#include "WORstruct.h"

class TexBigfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool cacheMade = false;
        if (!cacheMade)
        {
            BIG_CreateDiskCache();
            cacheMade = true;
        }
        const std::string dir = "/tmp/varek-textest-" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        m_Linux = dir + "/Tex.BF";
        m_Windows = "C:\\tmp\\varek-textest-" + std::to_string(getpid()) + "\\Tex.BF";
        LOA_Init();
        DISP_InitModule();
        d = DISP_CreateDisplay();
        fix::RecordingDriver::Install(d);
        fix::RecordingDriver::Get().Clear();
    }
    void TearDown() override
    {
        DISP_DestroyDisplay(d);
        DISP_CloseModule();
        LOA_Close();
        BIG_Close();
        // The folder goes with the file: a test run leaves nothing behind.
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(m_Linux).parent_path(), error);
    }

    // A world whose objects show a two-texture record each.
    WOR_tdst_World* WorldShowing(const std::vector<std::pair<uint32_t, uint32_t>>& keys)
    {
        WOR_tdst_World* w = WOR_AllocWorld();
        WOR_InitWorld(w, 16, 1);
        for (auto [k1, k2] : keys)
        {
            fix::ByteWriter data;
            for (int i = 0; i < 20; i++) // the words before the two texture keys
                data.U32(0);
            data.U32(k1), data.U32(k2), data.U32(0);
            fix::Bytes file = fix::GraphicObject(13, 1, data.Buffer());
            GOBJ_tdst_Object header;
            uint32_t version;
            GOBJ_ReadHeader(&header, reinterpret_cast<char*>(file.data()), static_cast<uint32_t>(file.size()),
                            &version);
            LOA_tdst_Cursor c = LOA_Cursor_Make(file.data() + 8, static_cast<uint32_t>(file.size() - 8));
            GOBJ_tdst_Object* g = header.pst_Type->pfn_Load(&header, &c, nullptr, version);
            OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
            reinterpret_cast<VIS_tdst_Visual*>(o->pst_Base->p_VisuOrAnim.Get())->pst_Object = GOBJ_AddRef(g);
            WOR_AddObjectToTables(w, o, 0);
        }
        return w;
    }

    void Open(fix::BigFileWriter& big)
    {
        big.WriteTo(m_Linux);
        BIG_Open(m_Windows.c_str());
    }

    DISP_tdst_DisplayData* d = nullptr;
    std::string m_Linux, m_Windows;
};
