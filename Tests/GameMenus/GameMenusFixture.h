// The sample menu packages read from an offscreen test archive, a started
// front end over them, and the doubles of what the front end asks of the
// game.
#pragma once

#include "MenusEngineFixture.h"

#include "AIstruct.h"
#include "MNU_Area.h"
#include "MNU_Element.h"
#include "MNU_Util.h"
#include "PCApp.h"
#include "PCMenuManager.h"
#include "PCMenuPrivate.h"
#include "SampleMenus.h"

#include <map>
#include <set>
#include <utility>

struct OBJ_tdst_GameObject;

namespace gm
{
struct SoundPlay
{
    OBJ_tdst_GameObject* Object;
    int32_t Group;
    uint32_t Event;
};
struct Doubles
{
    std::map<std::pair<uint32_t, int32_t>, std::string> Texts;
    std::vector<std::pair<OBJ_tdst_GameObject*, AI_tdst_Message>> Messages;
    std::vector<uint32_t> ResolvedTypes;
    std::vector<SoundPlay> Plays;
    std::set<int32_t> Playing;
    int32_t NextPlay = 100;
    int32_t ProfileCount = 0;
    int32_t LastResult = 0;
    int32_t ProfileEnumerations = 0;
    // The game's interface: its top page and that page's owner.
    CGUIPage* TopPage = nullptr;
    OBJ_tdst_GameObject* Owner = nullptr;
    std::vector<std::pair<CGUIPage*, int32_t>> BoxAnswers;
    std::vector<std::pair<int32_t, float>> GroupVolumes; // group, decibels
};
extern Doubles g;
// Resets the doubles and puts them in place of the game's interface.
void ResetDoubles();
// An address below 4 GB standing for a game object (the executable's own data).
OBJ_tdst_GameObject* FakeObject(int i);
CGUIPage* FakeGuiPage();

// The body texts of the boxes the tests ask for.
inline const char* const c_BoxTexts = "\r\n[AskQuit]\r\nText=Leave {0}{2} now?{7}|Sure\r\nYes=Sure\r\nNo=Stay\r\n"
                                      "\r\n[VideoApply]\r\nText=Keep this mode?\r\nYes=Keep\r\nNo=Undo\r\n"
                                      "Line4=Back in %d seconds\r\nLine4S=Back in %d second\r\n";

class FrontEndTest : public mnuengine::MenusEngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    MNU_CPageStack* Stack() { return m_system->GetPageStack(); }
    const char* TopName() { return m_menus->GetTopPage() ? m_menus->GetTopPage()->GetName() : ""; }
    MNU_CElement* Element(const char* name)
    {
        return m_menus->GetTopPage() ? MNU_CUtil::FindElement(m_menus->GetTopPage(), name) : nullptr;
    }
    MNU_CFocusable* Focusable(const char* name) { return MNU_CUtil::AsFocusable(Element(name)); }
    // Runs the page stack for a number of frames of dt seconds.
    void Run(int frames, float dt)
    {
        for (int i = 0; i < frames; ++i)
            Stack()->Update(dt);
    }

    std::unique_ptr<PCMenuManager> m_menus;
};
} // namespace gm
