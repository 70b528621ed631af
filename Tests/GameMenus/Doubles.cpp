/*
 * Stands in for the game functions the front end calls: each double records its call in the shared
 * g or answers from values a test put there. FrontEndTest builds on this, resetting g before each
 * test and then starting a menu manager over the sample archive and texts. Both must be in place
 * before Start, which loads the first packages.
 */
#include "GameMenusFixture.h"

#include "AIinterp.h"
#include "AIload.h"
#include "ENGloop.h"
#include "PCHD.h"
#include "SOUNDbinding.h"

namespace gm
{
Doubles g;

namespace
{
alignas(16) char s_objects[4][64];
alignas(16) char s_guiPage[64];
} // namespace

OBJ_tdst_GameObject* FakeObject(int i)
{
    // Callers pass 0 to 3; the index isn't checked.
    return reinterpret_cast<OBJ_tdst_GameObject*>(s_objects[i]);
}

CGUIPage* FakeGuiPage()
{
    return reinterpret_cast<CGUIPage*>(s_guiPage);
}

void ResetDoubles()
{
    g = Doubles();
    PCMenuGlue_gst_GameInterface.pfn_GetTopPage = [] { return g.TopPage; };
    // The lambdas read g when called, so a test can change page or owner at any time. The void*
    // return type is spelled out to match the interface's function pointer.
    PCMenuGlue_gst_GameInterface.pfn_GetOwner = [](CGUIPage*) -> void* { return g.Owner; };
    PCMenuGlue_gst_GameInterface.pfn_AnswerMessageBox = [](CGUIPage* page, int32_t answer)
    { g.BoxAnswers.emplace_back(page, answer); };
}

void FrontEndTest::SetUp()
{
    MenusEngineTest::SetUp();
    ResetDoubles();
    PCApp_ErrorCode = 0;
    ENG_gi_AppInactive = 0;
    // With sound off, menu sounds return early and nothing would reach g.Plays.
    SOUND_gb_SoundOn = 1;
    SOUND_gb_SoundDisabled = 0;
    OpenArchive(fix::SampleMenuEntries());
    const std::string texts = fix::SampleMenuTexts() + c_BoxTexts;
    m_settings->LoadText(texts.data(), texts.size());
    m_menus = std::make_unique<PCMenuManager>();
    m_menus->Start();
}

void FrontEndTest::TearDown()
{
    // The manager before the menu system that holds its pages.
    m_menus.reset();
    MenusEngineTest::TearDown();
    PCApp_ErrorCode = 0;
    ENG_gi_AppInactive = 0;
}
} // namespace gm

using gm::g;

const char* AI_GetTextRefString(const AI_tdst_TextRef* ref)
{
    auto it = g.Texts.find({ref->ul_Key, ref->i_Index});
    return it == g.Texts.end() ? nullptr : it->second.c_str();
}

void AI_MSGSend(OBJ_tdst_GameObject* target, AI_tdst_Message* message)
{
    g.Messages.emplace_back(target, *message);
}

uint32_t AI_ResolveReference(uint32_t typeId, uint32_t value)
{
    g.ResolvedTypes.push_back(typeId);
    // Changes the value visibly, 0xF00E0006 to 0xFF0E0006, so tests can tell a resolved event from
    // a raw one.
    return value ^ 0x0F000000u;
}

int32_t SOUND_PlayEvent(OBJ_tdst_GameObject* object, SoundGroup group, uint32_t event, int32_t)
{
    g.Plays.push_back({object, group, event});
    // A sound counts as playing until the test erases its number.
    g.Playing.insert(g.NextPlay);
    return g.NextPlay++;
}

void SOUND_SetGroupVolume(SoundGroup group, float value)
{
    g.GroupVolumes.emplace_back(group, value);
}

bool SOUND_IsPlaying(int32_t play)
{
    return g.Playing.count(play) != 0;
}

void PCHD_EnumProfiles()
{
    ++g.ProfileEnumerations;
}

int32_t PCHD_GetProfileCount()
{
    return g.ProfileCount;
}

int32_t PCHD_GetLastResult()
{
    return g.LastResult;
}

// Mesa's GL driver keeps allocations until the process ends, some from
// modules it has already unloaded; leak checks would only report those.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
