// Shared pieces of the script tests: the world tests' loader fixture (fatal
// errors caught as exceptions, a data bigfile of script files opened for the
// resource loader) with the script tables made and cleared.
#pragma once

#include "WorldTestSupport.h"

#include <cstdint>

class ScriptLoadTest : public LoaderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Queues the key with the callback into a slot and resolves.
    uint32_t Load(uint32_t key, uint32_t (*callback)(uint32_t));
};
