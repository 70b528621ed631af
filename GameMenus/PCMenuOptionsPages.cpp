// The front end's options pages: the options hub, the helpers the pages
// share, and the registrations of all six pages.
#include "PCMenuGlue.h"
#include "PCMenuManager.h"
#include "PCMenuOptions.h"

#include "MNU_Area.h"
#include "MNU_Element.h"
#include "MNU_PageStack.h"
#include "MNU_Slider.h"
#include "MNU_Util.h"
#include "PCHD.h"

#include <cstring>
#include <string>

// Questions on these pages run in two halves. Activating an element stores a nonzero state and
// opens a message box; the page's next OnShow takes the answer and uses that state to tell which
// question it belongs to. The states sit in one function-level static, built on the first call, so
// references handed out stay valid while handler objects come and go. PCMenuOptionsPages_Register
// ties it together: it fills the settings hooks, then registers the hub and the four groups of
// pages the hub leads to.
PCMenuOptionsStates& PCMenuOptions_States()
{
    static PCMenuOptionsStates s_States;
    return s_States;
}

float PCMenuOptions_SliderToUnit(int32_t value)
{
    // Zero and below give exactly 0. The added half step keeps truncation of unit * 100 on the
    // same value: 50 becomes 0.505, 99 becomes 0.995, and 100 would be 1.005, so it is cut to 1.
    if (value <= 0)
        return 0.0f;
    const float unit = (static_cast<float>(value) + 0.5f) / 100.0f;
    return unit > 1.0f ? 1.0f : unit;
}

void PCMenuOptions_SetNarrowText(const char* element, const char* text)
{
    std::u16string wide;
    // Each byte becomes one 16-bit unit of the same value. Going through unsigned char stops sign
    // extension where char is signed: byte 0xE9 becomes 0x00E9, not 0xFFE9. The text must not be
    // null.
    for (const char* c = text; *c; ++c)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    PCMenu_SetText(element, wide.c_str());
}

bool PCMenuOptions_WriteProfile()
{
    const PCHD_ProfileEntry* profile = PCHD_GetCurrentProfile();
    // Having no profile counts as success, so callers go on without showing the saving-failed box.
    if (!profile)
        return true;
    return PCHD_UpdateProfile(profile->awc_Name);
}

MNU_CSlider* PCMenuOptions_FindSlider(const char* name)
{
    PCMenuManager* manager = PCMenuManager::m_pInstance;
    MNU_CPage* page = manager ? manager->GetTopPage() : nullptr;
    MNU_CElement* element = page ? MNU_CUtil::FindElement(page, name) : nullptr;
    // The type test is what makes the cast below valid; a widget of another kind gives null, like
    // a missing element.
    if (!element || element->GetWidget()->GetType() != MNU_WT_SLIDER)
        return nullptr;
    return static_cast<MNU_CSlider*>(element->GetWidget());
}

bool PCMenuOptions_Is(const MNU_CElement* element, const char* name)
{
    return element && MNU_CUtil::NamesEqualNoCase(element->GetName(), name);
}

uint32_t& PCMenuOptions_VideoWord(PCVideoSettings& record, int32_t n)
{
    switch (n)
    {
    case 0:
        return record.ul_Width;
    case 1:
        return record.ul_Height;
    case 2:
        return record.ul_Depth;
    case 3:
        return record.ul_FullScreen;
    case 4:
        return record.ul_Brightness;
    default:
        break;
    }
    // Words 5 to 8 are aul_Level[0] to [3] and 9 to 19 are aul_Effect[0] to [10], so word 12 is
    // aul_Effect[3]. An n outside 0 to 19 lands on aul_Effect[0] instead of indexing past the
    // array.
    if (n >= 5 && n <= 8)
        return record.aul_Level[n - 5];
    return record.aul_Effect[n >= 9 && n <= 19 ? n - 9 : 0];
}

bool PCMenuOptions_VideoDiffers(const PCVideoSettings& a, const PCVideoSettings& b)
{
    // Copies are needed because VideoWord takes a non-const reference. The comparison covers just
    // the 20 words it can reach.
    PCVideoSettings x = a;
    PCVideoSettings y = b;
    for (int32_t n = 0; n < 20; ++n)
        if (PCMenuOptions_VideoWord(x, n) != PCMenuOptions_VideoWord(y, n))
            return true;
    return false;
}

void PCMenuOptions_AskBack(int32_t& state, bool changed, int32_t asked, const char* message)
{
    PCMenuManager* manager = PCMenuManager::m_pInstance;
    PCMenuGlue_PlayMenuSound(1);
    if (changed)
    {
        // Stored before the box opens, so the page's next OnShow can match the answer to this
        // question. Cancel is the default button here, which leaves the player on the page with
        // the changes kept.
        state = asked;
        manager->ShowMessageBox(PCMenu_C_BoxYesNoCancel, message, PCMenu_C_DefaultCancel);
    }
    else
    {
        state = 0;
        manager->Back();
    }
}

void PCMenuOptions_AskDefaults(int32_t& state, int32_t asked, const char* message)
{
    PCMenuGlue_PlayMenuSound(1);
    state = asked;
    PCMenuManager::m_pInstance->ShowMessageBox(PCMenu_C_BoxYesNo, message, PCMenu_C_DefaultNo);
}

void PCMenuOptions_ShowSavingFailed(int32_t& state, int32_t failed)
{
    // Neither answer branch of the simple pages' OnShow tests for this state, so their next
    // showing just clears it and presents the page, without a new Snapshot.
    state = failed;
    PCMenuManager::m_pInstance->ShowMessageBox(PCMenu_C_BoxOK, "ProfileSavingFailed", PCMenu_C_DefaultOK);
}

void PCMenuOptions_SetGameDefaults()
{
    GameSettingsMgr& settings = GameSettingsMgr::Get();
    settings.SetGameDefaults();
    settings.SetAxisSwitch(0, 1);
    settings.SetAxisSwitch(1, 1);
    settings.SetFrequency(2);
    settings.SetTutorials(true);
}

bool PCMenuSimpleElementHandler::OnActivate(MNU_CElement* element)
{
    if (!PCMenuManager::m_pInstance)
        return false;
    // The codes 2 for back and 1 for defaults must match the ones OnShow tests. Any other element
    // goes to Choose, whose result is returned as it is.
    if (PCMenuOptions_Is(element, "Back"))
    {
        PCMenuOptions_AskBack(State().m_iState, Changed(), 2, BackMessage());
        return true;
    }
    if (PCMenuOptions_Is(element, "DefaultSettings"))
    {
        PCMenuOptions_AskDefaults(State().m_iState, 1, DefaultsMessage());
        return true;
    }
    return Choose(element);
}

bool PCMenuSimplePageHandler::OnShow(MNU_CPage* page)
{
    PCMenuManager* manager = PCMenuManager::m_pInstance;
    if (!manager)
        return false;
    int32_t& state = State().m_iState;
    // Taken on every showing, even with nothing asked, so an old answer cannot be mistaken for the
    // reply to a later question.
    const int32_t answer = manager->TakeAnswer();
    if (state == 1 && answer == PCMenu_C_AnswerYes)
    {
        SetDefaults();
        if (!PCMenuOptions_WriteProfile())
        {
            PCMenuOptions_ShowSavingFailed(state, 3);
            return true;
        }
    }
    else if (state == 2 && (answer == PCMenu_C_AnswerYes || answer == PCMenu_C_AnswerNo))
    {
        // No puts the snapshot back and writes nothing; Yes keeps the values and writes the
        // profile. Cancel does not enter this branch, so the edits stay and the page is presented
        // again.
        if (answer == PCMenu_C_AnswerNo)
            Restore();
        else if (!PCMenuOptions_WriteProfile())
        {
            PCMenuOptions_ShowSavingFailed(state, 3);
            return true;
        }
        // Cleared before leaving, so the next visit starts at state 0 and takes a fresh snapshot.
        state = 0;
        manager->Back();
        return true;
    }
    else if (state == 0)
        Snapshot();
    // Reached after a plain showing, applied or refused defaults, a cancelled back or the failure
    // box. Of these, only the plain showing took a Snapshot.
    state = 0;
    Present(page);
    return true;
}

namespace
{
// Element names are looked up in a small table, ignoring case, and the matching page opens on top
// of the hub. Names that match neither the table nor "Back" return false.
class OptionsHubHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        PCMenuManager* manager = PCMenuManager::m_pInstance;
        if (!manager)
            return false;
        static const struct
        {
            const char* m_szName;
            int32_t m_iPage;
        } s_Links[] = {{"Video", PCMenu_C_VideoMenu},
                       {"Sounds", PCMenu_C_SoundsMenu},
                       {"Controls", PCMenu_C_ControlsMenu},
                       {"Game", PCMenu_C_GameOptions}};
        for (const auto& link : s_Links)
            if (PCMenuOptions_Is(element, link.m_szName))
            {
                // False for replaceTop keeps the hub on the stack, so Back from the opened page
                // returns to it.
                manager->ShowPage(link.m_iPage, false);
                return true;
            }
        if (PCMenuOptions_Is(element, "Back"))
        {
            manager->Back();
            return true;
        }
        return false;
    }
};
} // namespace

void PCMenuOptionsPages_Register(PCMenuManager& manager)
{
    // The settings tell the scripts of every change through the glue.
    GameSettingsHooks& hooks = GameSettingsMgr::Get().Hooks();
    // A hook is filled only when empty, so one set earlier stays and calling this again changes
    // nothing. The lambdas drop the value they get because the glue functions take no argument.
    if (!hooks.pfnv_SendFLInverted)
        hooks.pfnv_SendFLInverted = [](int32_t) { PCMenuGlue_SendFLInvertedMsg(); };
    if (!hooks.pfnv_SendNavInverted)
        hooks.pfnv_SendNavInverted = [](int32_t) { PCMenuGlue_SendNavInvertedMsg(); };
    if (!hooks.pfnv_SendFrequency)
        hooks.pfnv_SendFrequency = [](int32_t) { PCMenuGlue_SendFrequencyMsg(); };
    if (!hooks.pfnv_SendTutorials)
        hooks.pfnv_SendTutorials = [](int32_t) { PCMenuGlue_SendTutorialsMsg(); };
    manager.Register<OptionsHubHandler>(PCMenu_C_Options);
    manager.RegisterBackKey(PCMenu_C_Options);
    manager.RegisterCommonSounds(PCMenu_C_Options);
    PCMenuSoundPage_Register(manager);
    PCMenuVideoPages_Register(manager);
    PCMenuControlsPage_Register(manager);
    PCMenuGamePage_Register(manager);
}
