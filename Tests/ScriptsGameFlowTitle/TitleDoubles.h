// Doubles of this program beyond the menu bench's: the front end's boxes,
// the text display's strings, the hero's settling, the trigger's volume
// and text banks by script.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace title
{
struct Box
{
    std::string Text;
    int32_t Slot = 0, Selected = 0;
    std::string Choices[3];
};

struct Line
{
    std::string Text;
    uint32_t Colour = 0;
    int32_t Alpha = -1;
    MATH_tdst_Vector Pos = {0.0f, 0.0f, 0.0f};
};

struct Doubles
{
    bool HeroInside = false;
    int32_t ActiveCobs = 255;
    int32_t Settled = 0;
    int32_t NextBox = 1;
    std::vector<Box> Boxes;
    std::map<int32_t, Line> Lines;
    float RealTime = 100.0f;
    MATH_tdst_Vector MoveStick = {0.0f, 0.0f, 0.0f};
    // Overlay components' drawn flag (bit 0) by slot, as last set.
    std::map<int32_t, uint32_t> Components;
    // Texts of a bank by key; other banks answer "<index>" for any index.
    std::map<uint32_t, std::vector<std::string>> Banks;
};
extern Doubles t;
} // namespace title
