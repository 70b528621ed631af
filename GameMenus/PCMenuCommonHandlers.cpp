// Handlers many pages share: Escape as "Back", and the focus and click
// sounds.
#include "MNU_Area.h"
#include "MNU_Element.h"
#include "MNU_Util.h"
#include "PCMenuGlue.h"
#include "PCMenuManager.h"

#include <cstring>

namespace
{
// Turns page events into behaviour that many pages share. A released Escape activates the top
// page's own back button, so the page's usual activation code decides what leaving means. The two
// sound handlers only play and return false. Pages opt in through the Register methods, and one
// that plays its own clicks can take the focus sound alone.
constexpr int c_KeyEscape = 27;

class BackKeyHandler : public MNU_CHandler
{
public:
    bool OnKeyUp(MNU_CElement*, const MNU_SKeyEvent& event) override
    {
        if (event.m_iKey != c_KeyEscape || !PCMenuManager::m_pInstance)
            return false;
        MNU_CPage* top = PCMenuManager::m_pInstance->GetTopPage();
        if (!top)
            return false;
        // A page without a "Back" element is left through "Continue" instead.
        MNU_CElement* target = MNU_CUtil::FindElement(top, "Back");
        if (!target)
            target = MNU_CUtil::FindElement(top, "Continue");
        MNU_CFocusable* focusable = MNU_CUtil::AsFocusable(target);
        if (!focusable)
            return false;
        focusable->Activate();
        return true;
    }
};

class FocusSoundHandler : public MNU_CHandler
{
public:
    // The exclusions match anywhere in the name, so "BlackRectangle3" stays silent while a visible
    // "Key_1_1" sounds.
    bool OnPointerEnter(MNU_CElement* element) override
    {
        // Decorations that take the pointer make no sound.
        if (element && element->m_bVisible && !std::strstr(element->GetName(), "Shmue") &&
            !std::strstr(element->GetName(), "Rectangle"))
            PCMenuGlue_PlayMenuSound(0);
        return false;
    }
};

class ClickSoundHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        if (element && element->m_bVisible)
            PCMenuGlue_PlayMenuSound(1);
        return false;
    }
};
} // namespace

void PCMenuManager::RegisterCommonSounds(int32_t page)
{
    RegisterFocusSound(page);
    Register<ClickSoundHandler>(page);
}

void PCMenuManager::RegisterBackKey(int32_t page)
{
    Register<BackKeyHandler>(page);
}

void PCMenuManager::RegisterFocusSound(int32_t page)
{
    Register<FocusSoundHandler>(page);
}
