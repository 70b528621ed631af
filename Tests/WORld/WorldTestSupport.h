// Shared pieces of the world tests: fatal errors caught as exceptions, a
// data bigfile written to a temporary file and opened, and the loader's
// switches put back after each test.
#pragma once

#include "BigFileWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// What reached PCApp_Assert; this program's handler throws it.
struct FatalError
{
    int32_t Kind;
    std::string Expression;
    std::string Message;
};

// Opens the resource loader and, when given, a bigfile; undoes both after
// the test. Unknown keys have no position (compiled scripts off).
class LoaderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the image and opens it as the data bigfile.
    void Open(const fix::BigFileWriter& writer);
    // Starts the speed-mode stream of a world key.
    void StartStream(uint32_t worldKey);
    void StopStream();

    std::string m_LinuxPath;
    std::string m_WindowsPath;
};

// The objects of a world's all-objects table, in table order.
std::vector<OBJ_tdst_GameObject*> ObjectsOf(const WOR_tdst_World* world);
bool Holds(const WOR_tdst_World* world, const OBJ_tdst_GameObject* object);

// The sample universe in an open bigfile and a world table; the universe is
// not booted yet.
class SampleUniverseTest : public LoaderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The loaded object of the key, null when it is not loaded.
    static OBJ_tdst_GameObject* LoadedObject(uint32_t key);
};
