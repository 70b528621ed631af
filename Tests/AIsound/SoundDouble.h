// A sound binding that records what the built-ins ask of it and answers
// from what a test sets.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct OBJ_tdst_GameObject;

namespace snd
{
struct PlayCall
{
    OBJ_tdst_GameObject* Object;
    int32_t Group;
    uint32_t Event;
    int32_t Forced;
};

struct Binding
{
    // Answers.
    bool PlaysAllowed = true; // false during a rewind
    int32_t NextPlay = 100;
    std::set<int32_t> Playing;
    float Position = 0.0f;
    int32_t OutputMode = 0;
    bool ReadyBanks = false;
    int32_t VoiceLists = 0;
    bool VoicePlaying = false;

    // What was asked, one line per call ("name a b c").
    std::vector<PlayCall> Plays;
    std::vector<std::string> Calls;
    std::vector<uint32_t> VoiceEvents; // the events of the last list added
};

extern Binding g;
// Clears every record and answer; sound on and enabled.
void Reset();
} // namespace snd
