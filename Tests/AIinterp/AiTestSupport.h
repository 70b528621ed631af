// Shared pieces of the script tests: fatal errors caught as exceptions, and a
// data bigfile of script files opened for the resource loader.
#pragma once

#include "BigFileWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// What reached PCApp_Assert; this program's handler throws it.
struct FatalError
{
    std::string Expression;
    std::string Message;
};

// Opens the resource loader (compiled scripts off: unknown keys have no
// position) and, when asked, a bigfile; undoes both after the test.
class ScriptLoadTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void Open(const fix::BigFileWriter& writer);
    // Queues the key with the callback into a slot and resolves.
    uint32_t Load(uint32_t key, uint32_t (*callback)(uint32_t));

    std::string m_LinuxPath;
    std::string m_WindowsPath;
};
