// The SornMan bench with what the record's tests add: an action kit on the
// SornMan, a track run for one frame, and the stand-ins' settings.
#pragma once

#include "SornManBench.h"
#include "SornManBehaviours.h"
#include "SornManNeighbours.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// What the stand-ins answer and saw (SornManIINeighbours.cpp).
struct SornManIIStandIns
{
    static inline int32_t AnimValue = 0;
    static inline int32_t FreeSlots = 1;
    static inline int32_t TeleportStampElapsed = 1;
    static inline std::vector<OBJ_tdst_GameObject*> ZoneObjects;
    static inline int32_t CameraShakes = 0;
    static void Clear()
    {
        AnimValue = 0;
        FreeSlots = 1;
        TeleportStampElapsed = 1;
        ZoneObjects.clear();
        CameraShakes = 0;
    }
};

class SornManIIBench : public SornManBench
{
protected:
    void SetUp() override
    {
        SornManBench::SetUp();
        SornManIIStandIns::Clear();
    }
    // Gives the SornMan a kit with the actions (one item each, looping at the
    // frequency) and starts the first.
    void Animate(OBJ_tdst_GameObject* sm, std::initializer_list<uint32_t> actions, float frequency = 30.0f);
    // Runs the routine of the key on the track for one frame.
    void RunOnce(OBJ_tdst_GameObject* sm, int32_t track, uint32_t key)
    {
        fix::ScriptBench::SetTrack(sm, track, key);
        m_Bench->Frame();
    }
    size_t Count(const std::string& name) const { return m_Bench->CallsOf(name).size(); }
    size_t Reports(const std::string& text) const
    {
        size_t n = 0;
        for (const std::string& line : m_Bench->Log)
            n += line.find(text) != std::string::npos;
        return n;
    }
};
