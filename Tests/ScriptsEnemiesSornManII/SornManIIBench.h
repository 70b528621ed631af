// The SornMan bench with what the record's tests add: an action kit on the
// SornMan, a track run for one frame, and the stand-ins' settings.
#pragma once

#include "SornManBench.h"
#include "SornManBehaviours.h"
#include "SornManNeighbours.h"
#include "SCRguard.h"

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
    static inline int32_t TargetLife = 10;
    static void Clear()
    {
        TargetLife = 10;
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
    // Gives the SornMan a kit with the actions (one item each at the frequency,
    // run out at its end) and starts the first.
    void Animate(OBJ_tdst_GameObject* sm, std::initializer_list<uint32_t> actions, float frequency = 30.0f);
    // Marks the action playing as run out, as the player does at its end.
    static void RunOut(OBJ_tdst_GameObject* sm);
    // Runs the routine in the SornMan's context, as its track would.
    static int32_t Run(OBJ_tdst_GameObject* sm, int32_t (*routine)())
    {
        SCR_tdst_ProcGuard g(sm);
        return routine();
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
