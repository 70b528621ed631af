// The pieces most of the sample's scripted objects are made of: a box-shaped
// scripted volume and one word of its variables.
#pragma once

#include "SampleTraining.h"
#include "ScriptWriter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

// A scripted volume at the centre, its variables with their callbacks.
inline fix::TrainingScript VolumeScript(uint32_t key, fix::VarsFile vars, const std::array<float, 3>& centre,
                                        const std::array<float, 3>& half)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = std::move(vars);
    s.Vars.WithCallbacks = true;
    s.Volume = true;
    s.Centre = centre;
    s.Half = half;
    return s;
}

// Sets element i of the named variable, growing its words to reach it.
inline void SetVarWord(fix::VarsFile& vars, const char* name, uint32_t word, size_t i = 0)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            if (v.Words.size() <= i)
                v.Words.resize(i + 1);
            v.Words[i] = word;
        }
}
