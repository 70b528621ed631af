// A sound-engine test heard through SDL's disk driver: options in a folder of
// their own, the two engine locks made and released, and the mix read back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "TempFolder.h"
#include "snddir.h"
#include "sndopt.h"
#include "sndthrd.h"

class DiskSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/varek-sivo-disk-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        m_Disk = name;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_Disk.c_str(), 1);
        SND_fn_vSetSoftDirectory(m_Folder.Linux("").c_str());
        StartOptions();
        SND_fn_vInitThreadSnd();
        QuitCriticalSectionTool();
        SND_fn_vQuitCriticalSectionThreadSnd();
    }
    void TearDown() override
    {
        SND_fn_vDesInitThreadSnd();
        ShutdownOptions();
        std::remove(m_Disk.c_str());
    }
    // Left samples heard, leading and trailing silence cut off.
    std::vector<int16_t> HeardLeft() const
    {
        std::vector<int16_t> left;
        std::ifstream in(m_Disk, std::ios::binary);
        int16_t pair[2];
        while (in.read(reinterpret_cast<char*>(pair), sizeof(pair)))
            left.push_back(pair[0]);
        size_t a = 0, b = left.size();
        while (a < b && left[a] == 0)
            ++a;
        while (b > a && left[b - 1] == 0)
            --b;
        return std::vector<int16_t>(left.begin() + long(a), left.begin() + long(b));
    }
    struct Tone
    {
        double Rms;
        double Frequency; // from upward zero crossings
    };
    // RMS and frequency of n samples from an offset, at 44100 Hz.
    static Tone Measure(const std::vector<int16_t>& s, size_t from, size_t n)
    {
        double sum = 0;
        size_t crossings = 0, first = 0, last = 0;
        for (size_t i = from; i < from + n && i < s.size(); ++i)
        {
            sum += double(s[i]) * s[i];
            if (i > 0 && s[i - 1] < 0 && s[i] >= 0)
            {
                first = crossings ? first : i;
                last = i;
                ++crossings;
            }
        }
        Tone t{std::sqrt(sum / double(n)), 0};
        if (crossings > 1)
            t.Frequency = double(crossings - 1) * 44100 / double(last - first);
        return t;
    }
    TempFolder m_Folder;
    std::string m_Disk;
};
