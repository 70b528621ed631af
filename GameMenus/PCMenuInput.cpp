// The input devices talk to the menu library's page stack through the input
// manager's hooks: key and pointer events go to the top page; the game's
// actions wait while the front end holds it under its pages.
#include "CGUIPage.h"
#include "MNUmenus.h"
#include "PCInputManager.h"
#include "PCMenuGlue.h"
#include "PCMenuManager.h"
#include "PCMenuPrivate.h"

namespace
{
// The stack is looked up again for each event, since the menu system may not exist yet or may be
// gone. Null then means there is nowhere to send input.
MNU_CPageStack* Stack()
{
    return MNU_CMenuSystem::m_pInstance ? MNU_CMenuSystem::m_pInstance->GetPageStack() : nullptr;
}

// A missing stack counts as no pages, so the input manager gets a plain 0.
int32_t PageCount()
{
    MNU_CPageStack* stack = Stack();
    return stack ? stack->GetCount() : 0;
}

void Key(int32_t key, int32_t character, bool down)
{
    MNU_CPageStack* stack = Stack();
    if (!stack)
        return;
    MNU_SKeyEvent e;
    e.m_iKey = key;
    e.m_iChar = character;
    if (down)
        stack->OnKeyDown(&e);
    else
        stack->OnKeyUp(&e);
}

void Pointer(int32_t event, int32_t buttons, int16_t x, int16_t y)
{
    MNU_CPageStack* stack = Stack();
    if (!stack)
        return;
    MNU_SPointerEvent e;
    e.m_iButtons = buttons;
    e.m_wX = x;
    e.m_wY = y;
    switch (event)
    {
    case PCInputHooks::PointerDown:
        stack->OnPointerDown(&e);
        break;
    case PCInputHooks::PointerUp:
        stack->OnPointerUp(&e);
        break;
    case PCInputHooks::DoubleClick:
        stack->OnDoubleClick(&e);
        break;
    // Whatever is not a press, release or double click is passed on as a move.
    default:
        stack->OnPointerMove(&e);
        break;
    }
}

void RefreshPointer(int16_t x, int16_t y)
{
    if (MNU_CPageStack* stack = Stack())
        stack->RefreshPointer(x, y);
}
} // namespace

void PCMenu_ConnectInput()
{
    PCInputHooks& hooks = InputManagerPC::Get().Hooks();
    hooks.pfnl_PageCount = &PageCount;
    hooks.pfnv_KeyDown = [](int32_t key, int32_t character) { Key(key, character, true); };
    hooks.pfnv_KeyUp = [](int32_t key, int32_t character) { Key(key, character, false); };
    hooks.pfnv_Pointer = &Pointer;
    hooks.pfnv_RefreshPointer = &RefreshPointer;
    // Without a manager the game cannot be under the menu, so the instance is tested before it is
    // asked.
    hooks.pfnb_GameUnderMenu = [] { return PCMenuManager::m_pInstance && PCMenuManager::m_pInstance->IsGameUnderMenu(); };
    hooks.pfnb_GamePageOpen = []
    {
        const CGUIPage* top = PCMenuGlue_gst_GameInterface.pfn_GetTopPage();
        // The top page can be null, and a page in another state than open does not count either.
        return top && top->GetState() == GUI_C_PageOpen;
    };
}
