// Shared pieces of the object tests: a full world made current, fatal errors
// caught as exceptions, and table membership checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Math/TABles.h"
#include "OBJstruct.h"
#include "WORstruct.h"

// What reached PCApp_Assert; this program's handler throws it.
struct FatalError
{
    std::string Message;
    std::string Detail;
};

class WorldTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates an object and keeps it for removal at the end of the test.
    OBJ_tdst_GameObject* Make(uint32_t identity);
    // Creates an object and adds it to the world's tables.
    OBJ_tdst_GameObject* MakeInWorld(uint32_t identity);
    // Forgets an object the test removed itself.
    void Forget(OBJ_tdst_GameObject* object);

    WOR_tdst_World* m_world = nullptr;
    std::vector<OBJ_tdst_GameObject*> m_objects;
};

bool InTable(const TAB_tdst_Table& table, const OBJ_tdst_GameObject* object);
bool InDisplayList(const WOR_tdst_World* world, const OBJ_tdst_GameObject* object);
std::vector<OBJ_tdst_GameObject*> TableObjects(const TAB_tdst_Table& table);
