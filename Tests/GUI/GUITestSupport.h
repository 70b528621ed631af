// What the in-game interface tests share: a fresh manager per test, the
// recorded calls of its doubles, and small builders of pages and items.
#pragma once

#include "MNUmenus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct MATH_tdst_Vector;

namespace guitest
{
struct BoxCall
{
    int32_t box;
    std::string text;
    int32_t choices;
};

// What the doubles saw and answer.
struct Recorded
{
    std::vector<BoxCall> boxes;
    std::vector<std::string> log;
    int32_t justPressedCalls = 0;
    int32_t messagesSent = 0;
    int32_t messageCount = 0; // what the owner's box holds
    int32_t soundsPlayed = 0;
    float stickX = 0.0f;
    float stickY = 0.0f;
    bool failAllocations = false;
};
extern Recorded g_Recorded;

class GUITest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CGUIManager& M() { return *ENG_gpo_GUIManager; }
    // A page index with n selectable items, each with a focus set holding
    // one own-text element; the item indices go to items.
    int32_t PageWithItems(int32_t page, int32_t n, std::vector<int32_t>* items = nullptr);
    void Frames(int32_t n);
    // Moves the interface time on by the seconds.
    void Advance(double seconds);
    bool Logged(const std::string& part) const;

    void* const m_p_OwnerA = reinterpret_cast<void*>(uintptr_t{0x10000});
    void* const m_p_OwnerB = reinterpret_cast<void*>(uintptr_t{0x20000});
};
} // namespace guitest
