// A started engine (locks, settings, SndToc, manager double) over sound
// bigfiles written into a scratch folder that becomes the current one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "EngineDoubles.h"
#include "ErrorLog.h"
#include "PackFileWriter.h"
#include "SoundDataWriter.h"
#include "TempFolder.h"
#include "snddir.h"
#include "sndopt.h"
#include "sndproj.h"
#include "sndthrd.h"
#include "sndwin.h"
#include "sndxdtool.h"

using SoundFiles = std::map<std::string, std::vector<uint8_t>>;

class SoundDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
        m_OldDirectory = cwd;
        std::filesystem::create_directories(m_Folder.Linux("sound"));
        ASSERT_EQ(chdir(m_Folder.Linux("").c_str()), 0);
        // Clears what an earlier test left in the shared doubles before the engine can make its
        // first call.
        EngineDoubles::Get().Reset();
        SND_fn_vInitThreadSnd();
        QuitCriticalSectionTool();
        SND_fn_vQuitCriticalSectionThreadSnd();
        InitSettings();
        SND_fn_vInitSndToc();
        ASSERT_EQ(InitToolManager(nullptr), 1);
    }
    void TearDown() override
    {
        // Goes first, while the manager, settings and locks are still there. Its answer is ignored
        // because a test may have unloaded the project already, which gives 0.
        SND_fn_bUnloadProject();
        SND_fn_vPurgeAllDirectories();
        SND_fn_vSetCurrentLangDirectory("");
        SND_fn_vDesInitSndToc();
        DesInitToolManager();
        FreeSettings();
        SND_fn_vDesInitThreadSnd();
        SND_fn_vCloseBigFilesSnd();
        // Leaves the scratch folder before m_Folder is destroyed along with the fixture.
        ASSERT_EQ(chdir(m_OldDirectory.c_str()), 0);
    }

    // The main sound bigfile and, when given, the localised one.
    void Mount(const SoundFiles& main, const SoundFiles& local = {})
    {
        // Bigfiles still open from an earlier Mount are closed before being written over. Both are
        // rewritten each time, so a call without local files replaces an older localised bigfile
        // with an empty one.
        SND_fn_vCloseBigFilesSnd();
        fix::PackFileWriter m;
        for (const auto& [name, bytes] : main)
            m.Add(name, bytes);
        fix::PackFileWriter::Save(m.Build(), m_Folder.Linux("sound/sound"));
        fix::PackFileWriter l;
        for (const auto& [name, bytes] : local)
            l.Add(name, bytes);
        fix::PackFileWriter::Save(l.Build(), m_Folder.Linux("sound/soundlocal"));
    }

    // Passes in the engine's own key function, so the SndToc keys in the file agree with those the
    // engine generates.
    static std::vector<uint8_t> Project(const fix::SoundProjectDesc& desc)
    {
        return fix::BuildSoundProject(desc, SND_fn_lGenerateSndTocKey);
    }

    // The whole text must match; the number beside it is ignored.
    static bool Heard(const ErrorLog& log, const std::string& text)
    {
        for (const auto& r : log.Reports())
            if (r.second == text)
                return true;
        return false;
    }

    TempFolder m_Folder;
    std::string m_OldDirectory;
};
