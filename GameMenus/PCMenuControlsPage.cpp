// The controls page: six rows of the 18 listed actions with their key cells,
// key rebinding through the input manager's capture, the look axes and the
// mouse sensitivity, kept or restored when the page is left.
#include "PCMenuGlue.h"
#include "PCMenuManager.h"
#include "PCMenuOptions.h"

#include "MNU_Element.h"
#include "MNU_Util.h"
#include "PCInputManager.h"
#include "PCLocalSettings.h"

#include <cstdio>
#include <cstring>

// Drives a scrolling list of key bindings through one shared state object. The element handler
// turns clicks and keys into changes of settings, list position or capture state, and Refresh
// redraws the page from those. A capture starts in StartRebinding, is polled by OnUpdate and is
// finished by EndCapture, which binds at once or first asks about a clash. Answers to message
// boxes are taken in OnShow, where m_iState tells which question was asked. The table here maps a
// list position to an action number, so its order is the order on screen.
const uint32_t PCMenuControlsState::c_aActions[PCMenuControlsState::c_iActionCount] = {
    39, 37, 40, 38, 45, 0, 7, 2, 3, 1, 6, 5, 4, 10, 43, 44, 41, 42};

namespace
{
// Held scrolling waits longer before its first step: one at 0.4 of held time, then one each 0.15,
// at about 0.55 and 0.70.
constexpr float c_fHoldDelay = 0.4f;
constexpr float c_fHoldRepeat = 0.15f;

PCMenuControlsState& State()
{
    return PCMenuOptions_States().m_Controls;
}

// Rows and columns count from 1, so the first cell is "Key_1_1".
void CellName(char (&out)[16], int32_t row, int32_t column)
{
    std::snprintf(out, sizeof out, "Key_%u_%u", static_cast<unsigned>(row), static_cast<unsigned>(column));
}

// Row and column (1-based) of a key cell, or false.
bool ParseCell(const MNU_CElement* element, int32_t& row, int32_t& column)
{
    if (!element)
        return false;
    // The out parameters are the loop counters themselves. A match leaves them on the cell, a miss
    // leaves them one past the last row and column, so callers may use them only after true.
    for (row = 1; row <= PCMenuControlsState::c_iRows; ++row)
        for (column = 1; column <= 2; ++column)
        {
            char name[16];
            CellName(name, row, column);
            if (PCMenuOptions_Is(element, name))
                return true;
        }
    return false;
}

const char* ActionText(uint32_t action)
{
    char key[16];
    std::snprintf(key, sizeof key, "Action_%u", action);
    return PCLocalSettings::Get().GetText("Actions", key);
}

void SetCaption(const char* cell, uint32_t action, uint32_t slot)
{
    uint8_t device = InputManagerPC::Unbound;
    uint8_t control = 0;
    // A failed lookup sets the device back to Unbound, so the caption doesn't depend on what the
    // call left in device.
    if (!InputManagerPC::Get().GetBinding(action, slot, device, control))
        device = InputManagerPC::Unbound;
    PCMenu_SetButtonText(cell, PCLocalSettings::Get().GetWideControlName(device, control, true));
}

// Redraws the page from the state and the settings, so a handler changes those first and calls
// this last. It also overwrites the blinking caption once a capture is over.
void Refresh()
{
    const PCMenuControlsState& state = State();
    const PCLocalSettings& texts = PCLocalSettings::Get();
    for (int32_t row = 1; row <= PCMenuControlsState::c_iRows; ++row)
    {
        // With m_iFirstShown at 4, row 2 reads index 4 + 2 - 1 = 5, which is action 0. Six rows
        // stay inside the 18 entries as long as m_iFirstShown is at most 12.
        const uint32_t action = PCMenuControlsState::c_aActions[state.m_iFirstShown + row - 1];
        char name[16];
        char key[16];
        std::snprintf(name, sizeof name, "Action_%u", static_cast<unsigned>(row));
        std::snprintf(key, sizeof key, "Action_%u", action);
        PCMenu_SetText(name, texts.GetWideText("Actions", key));
        CellName(name, row, 1);
        // Slots 0 and 1 belong to the two keyboard columns, slot 2 to the single gamepad column.
        SetCaption(name, action, state.m_bKeyboardMode ? 0 : 2);
        CellName(name, row, 2);
        if (state.m_bKeyboardMode)
            SetCaption(name, action, 1);
        // name still holds the second column's cell here; gamepad mode has no use for it and hides
        // it.
        PCMenu_SetVisible(name, state.m_bKeyboardMode);
    }
    PCMenu_SetEnabled("ActionUp", state.m_iFirstShown > 0);
    PCMenu_SetEnabled("ActionDown", state.m_iFirstShown < PCMenuControlsState::c_iLastFirstShown);
    PCMenu_SetText("Title",
                   texts.GetWideText("P_ControlsMenu", state.m_bKeyboardMode ? "TitleKeyboard" : "TitleGamepad"));
    PCMenu_SetEnabled("Keyboard", !state.m_bKeyboardMode);
    PCMenu_SetEnabled("Gamepad", state.m_bKeyboardMode);
    PCMenu_SetVisible("BlackRectangle3", state.m_bKeyboardMode);

    const int32_t percent = static_cast<int32_t>(InputManagerPC::Get().GetMouseSensitivity() * 100.0f);
    PCMenu_SetSliderValue("MouseSlider", percent);
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    PCMenuOptions_SetNarrowText("MouseVal", text);
    const GameSettingsMgr& settings = GameSettingsMgr::Get();
    PCMenu_SetChecked("FLNormal", settings.GetAxisSwitch(0) != 0);
    PCMenu_SetChecked("FLInverted", settings.GetAxisSwitch(0) == 0);
    PCMenu_SetChecked("NavNormal", settings.GetAxisSwitch(1) != 0);
    PCMenu_SetChecked("NavInverted", settings.GetAxisSwitch(1) == 0);
}

// One step of the list; false at either end.
bool Scroll(int32_t direction)
{
    PCMenuControlsState& state = State();
    const int32_t next = state.m_iFirstShown + direction;
    // At position 0 a step of -1 gives -1 and is refused before the sound, so holding on at an end
    // of the list stays quiet.
    if (next < 0 || next > PCMenuControlsState::c_iLastFirstShown)
        return false;
    PCMenuGlue_PlayMenuSound(0);
    state.m_iFirstShown = next;
    Refresh();
    return true;
}

void CheckOnly(int32_t row, int32_t column)
{
    for (int32_t r = 1; r <= PCMenuControlsState::c_iRows; ++r)
        for (int32_t c = 1; c <= 2; ++c)
        {
            char name[16];
            CellName(name, r, c);
            PCMenu_SetChecked(name, r == row && c == column);
        }
}

void StartRebinding(int32_t row, int32_t column)
{
    PCMenuControlsState& state = State();
    PCMenuGlue_PlayMenuSound(1);
    // Action and slot are fixed now because the result arrives in a later update, and the replace
    // question may come after that. With m_iFirstShown at 3, row 2 stores index 4, action 45.
    state.m_uAction = PCMenuControlsState::c_aActions[state.m_iFirstShown + row - 1];
    state.m_uSlot = state.m_bKeyboardMode ? static_cast<uint32_t>(column - 1) : 2u;
    state.m_iState = PCMenuControlsState::WaitingForKey;
    state.m_fBlinkTimer = 0.0f;
    CellName(state.m_szCell, row, column);
    InputManagerPC::Get().StartCapture();
    PCMenuManager::m_pInstance->HideCursor();
}

// The walk key takes keyboard keys only; a paired action gets the device's
// opposite control in the same slot.
void MakeBinding(uint32_t device, uint32_t control)
{
    const PCMenuControlsState& state = State();
    InputManagerPC& input = InputManagerPC::Get();
    // Another device is refused without a message, and the old binding stays.
    if (state.m_uAction == InputManagerPC::WalkAction && device != InputManagerPC::DeviceKeyboard)
        return;
    input.SetBinding(state.m_uSlot, state.m_uAction, device, control);
    uint32_t opposite = 0;
    uint32_t oppositeControl = 0;
    // Both lookups must succeed; an action without a partner, or a control without an opposite, is
    // bound alone.
    if (InputManagerPC::GetOppositeAction(state.m_uAction, opposite) &&
        input.GetOppositeControl(device, control, oppositeControl))
        input.SetBinding(state.m_uSlot, opposite, device, oppositeControl);
}

// Runs once per capture, since leaving WaitingForKey stops the polling in OnUpdate. A result other
// than clear or control changes no binding and just redraws the page.
void EndCapture(int32_t result, uint8_t device, uint8_t control)
{
    PCMenuControlsState& state = State();
    PCMenuManager* manager = PCMenuManager::m_pInstance;
    state.m_iState = PCMenuControlsState::Idle;
    manager->ResetCursor();
    InputManagerPC& input = InputManagerPC::Get();
    if (result == InputManagerPC::CaptureClear)
        input.ClearBinding(state.m_uSlot, state.m_uAction);
    else if (result == InputManagerPC::CaptureControl)
    {
        uint32_t other = 0;
        uint32_t otherSlot = 0;
        // Finding the control on the action being rebound is no clash and goes straight to
        // MakeBinding.
        if (input.FindBinding(device, control, other, otherSlot) && other != state.m_uAction)
        {
            // The pending pair waits for OnShow, which binds it if the answer is yes. OnShow
            // redraws the page as well, so this path returns without calling Refresh.
            state.m_uPendingDevice = device;
            state.m_uPendingControl = control;
            state.m_iState = PCMenuControlsState::ReplaceAsked;
            manager->SetInsertString(0, PCLocalSettings::Get().GetControlName(device, control, true));
            manager->SetInsertString(1, ActionText(other));
            manager->SetInsertString(2, ActionText(state.m_uAction));
            manager->ShowMessageBox(PCMenu_C_BoxYesNo, "BindReplaceConfirm", PCMenu_C_DefaultNo);
            return;
        }
        MakeBinding(device, control);
    }
    Refresh();
}

// Starts rebinding on a key cell unless a key is already awaited.
bool StartOnCell(const MNU_CElement* element)
{
    int32_t row = 0;
    int32_t column = 0;
    // Refusing while a key is awaited keeps the capture's action, slot and cell from being swapped
    // under it.
    if (!ParseCell(element, row, column) || State().m_iState == PCMenuControlsState::WaitingForKey)
        return false;
    StartRebinding(row, column);
    return true;
}

class ControlsElementHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        if (!PCMenuManager::m_pInstance)
            return false;
        PCMenuControlsState& state = State();
        GameSettingsMgr& settings = GameSettingsMgr::Get();
        int32_t row = 0;
        int32_t column = 0;
        if (ParseCell(element, row, column))
        {
            // Enter and a click start the capture on their own; the
            // activation that follows them must not restart it.
            StartOnCell(element);
            return true;
        }
        if (PCMenuOptions_Is(element, "Back"))
        {
            // The second argument tells whether settings or bindings have changed; the answer is
            // handled by the BackAsked case in OnShow.
            PCMenuOptions_AskBack(state.m_iState, settings.GameChanged() || InputManagerPC::Get().BindingsChanged(),
                                  PCMenuControlsState::BackAsked, "ControlsBackConfrim");
            return true;
        }
        if (PCMenuOptions_Is(element, "DefaultSettings"))
        {
            PCMenuOptions_AskDefaults(state.m_iState, PCMenuControlsState::DefaultsAsked, "GameSettingsDefaultConfirm");
            return true;
        }
        const bool keyboard = PCMenuOptions_Is(element, "Keyboard");
        if (keyboard || PCMenuOptions_Is(element, "Gamepad"))
        {
            PCMenuGlue_PlayMenuSound(1);
            state.m_bKeyboardMode = keyboard;
            Refresh();
            return true;
        }
        const bool up = PCMenuOptions_Is(element, "ActionUp");
        if (up || PCMenuOptions_Is(element, "ActionDown"))
        {
            Scroll(up ? -1 : 1);
            return true;
        }
        static const struct
        {
            const char* m_szName;
            int32_t m_iAxis;
            uint32_t m_uValue; // 1 normal, 0 inverted
        } s_Axes[] = {{"FLNormal", 0, 1}, {"FLInverted", 0, 0}, {"NavNormal", 1, 1}, {"NavInverted", 1, 0}};
        for (const auto& axis : s_Axes)
            if (PCMenuOptions_Is(element, axis.m_szName))
            {
                PCMenuGlue_PlayMenuSound(1);
                settings.SetAxisSwitch(axis.m_iAxis, axis.m_uValue);
                Refresh();
                return true;
            }
        if (PCMenuOptions_Is(element, "MouseSlider"))
        {
            InputManagerPC::Get().SetMouseSensitivity(PCMenuOptions_SliderToUnit(PCMenu_GetSliderValue("MouseSlider")));
            Refresh();
            return true;
        }
        return false;
    }

    bool OnKeyDown(MNU_CElement* element, const MNU_SKeyEvent& event) override
    {
        return event.m_iKey == 13 && StartOnCell(element);
    }

    bool OnPointerUp(MNU_CElement* element, const MNU_SPointerEvent& event) override
    {
        return event.m_iButtons == 1 && StartOnCell(element);
    }

    bool OnKeyUp(MNU_CElement* element, const MNU_SKeyEvent&) override
    {
        PCMenuControlsState& state = State();
        int32_t row = 0;
        int32_t column = 0;
        if (ParseCell(element, row, column))
        {
            // A key released on a cell moves the check mark there, but not during a capture, when
            // that key may be the one being bound.
            if (state.m_iState != PCMenuControlsState::WaitingForKey)
                CheckOnly(row, column);
            return false;
        }
        const bool up = PCMenuOptions_Is(element, "ActionUp");
        if (up || PCMenuOptions_Is(element, "ActionDown"))
        {
            state.m_bHolding = true;
            state.m_iHoldDirection = up ? -1 : 1;
            state.m_bHoldRepeating = false;
            state.m_fHoldTimer = 0.0f;
        }
        return false;
    }

    bool OnPointerDown(MNU_CElement*, const MNU_SPointerEvent& event) override
    {
        if (event.m_iButtons == 1)
            State().m_bHolding = false;
        return false;
    }

    bool OnPointerLeave(MNU_CElement*) override
    {
        State().m_bHolding = false;
        return false;
    }
};

class ControlsPageHandler : public MNU_CPageHandler
{
public:
    // Runs for a fresh showing and again after a message box. m_iState tells them apart: Idle is a
    // fresh showing, the asked states await an answer. The answer is taken once, before the
    // switch, so that the cases all judge the same value.
    bool OnShow(MNU_CPage* page) override
    {
        PCMenuManager* manager = PCMenuManager::m_pInstance;
        if (!manager)
            return false;
        PCMenuControlsState& state = State();
        GameSettingsMgr& settings = GameSettingsMgr::Get();
        InputManagerPC& input = InputManagerPC::Get();
        const int32_t answer = manager->TakeAnswer();
        const bool yes = answer == PCMenu_C_AnswerYes;
        switch (state.m_iState)
        {
        case PCMenuControlsState::DefaultsAsked:
            if (!yes)
                break;
            input.SetDefaultBindings();
            input.SaveBindings();
            PCMenuOptions_SetGameDefaults();
            if (!PCMenuOptions_WriteProfile())
            {
                PCMenuOptions_ShowSavingFailed(state.m_iState, PCMenuControlsState::SavingFailed);
                return true;
            }
            break;
        case PCMenuControlsState::BackAsked:
            if (yes)
            {
                // A failed write keeps the page open with the changes still in place. The
                // SavingFailed state then ends in the default case, which takes no new snapshot.
                if (!PCMenuOptions_WriteProfile())
                {
                    PCMenuOptions_ShowSavingFailed(state.m_iState, PCMenuControlsState::SavingFailed);
                    return true;
                }
                // Idle has to be set before leaving, or the next showing would be taken for an
                // answer to this question and skip its snapshot.
                state.m_iState = PCMenuControlsState::Idle;
                state.m_bHolding = false;
                manager->Back();
                return true;
            }
            // No puts the saved settings and bindings back and leaves; an answer that is neither
            // yes nor no stays on the page.
            if (answer == PCMenu_C_AnswerNo)
            {
                settings.RestoreGame();
                input.RestoreBindings();
                state.m_iState = PCMenuControlsState::Idle;
                state.m_bHolding = false;
                manager->Back();
                return true;
            }
            break;
        // MakeBinding uses the action and slot kept since StartRebinding. Without a yes the old
        // binding stays, and Refresh below brings its caption back.
        case PCMenuControlsState::ReplaceAsked:
            if (yes)
                MakeBinding(state.m_uPendingDevice, state.m_uPendingControl);
            break;
        // The snapshot belongs to this case alone. Taken after a message box, it would make
        // unsaved changes the new starting point, and answering No to Back could no longer undo
        // them.
        case PCMenuControlsState::Idle:
            // A fresh showing: what Back compares with.
            settings.SaveVideo();
            input.SaveBindings();
            break;
        default:
            break;
        }
        if (state.m_iState != PCMenuControlsState::WaitingForKey)
        {
            MNU_CUtil::InitFocus(page);
            CheckOnly(1, 1);
        }
        state.m_iState = PCMenuControlsState::Idle;
        state.m_bHolding = false;
        Refresh();
        return true;
    }

    bool OnUpdate(MNU_CPage*, float dt) override
    {
        PCMenuControlsState& state = State();
        if (state.m_iState == PCMenuControlsState::WaitingForKey)
        {
            uint8_t device = 0;
            uint8_t control = 0;
            const int32_t result = InputManagerPC::Get().GetCaptureResult(device, control);
            if (result != InputManagerPC::CaptureNone)
                EndCapture(result, device, control);
            else
            {
                // The underscore shows for the first half of each cycle, a blank for the second.
                // From 0.9 a dt of 0.25 gives 1.15, which wraps to 0.15 and brings the underscore
                // back.
                PCMenu_SetButtonText(state.m_szCell, state.m_fBlinkTimer < 0.5f ? u"_" : u" ");
                state.m_fBlinkTimer += dt;
                while (state.m_fBlinkTimer >= 1.0f)
                    state.m_fBlinkTimer -= 1.0f;
            }
        }
        if (state.m_bHolding)
        {
            state.m_fHoldTimer += dt;
            if (!state.m_bHoldRepeating && state.m_fHoldTimer >= c_fHoldDelay)
            {
                Scroll(state.m_iHoldDirection);
                state.m_bHoldRepeating = true;
                // The first step clears the timer, while later ones subtract the interval and
                // carry the rest over, so small overshoots don't add up. An update makes one step
                // at most, however long dt is.
                state.m_fHoldTimer = 0.0f;
            }
            else if (state.m_bHoldRepeating && state.m_fHoldTimer >= c_fHoldRepeat)
            {
                Scroll(state.m_iHoldDirection);
                state.m_fHoldTimer -= c_fHoldRepeat;
            }
        }
        return false;
    }
};
} // namespace

// Escape arrives in OnActivate as an activation of "Back", so key and button ask the same
// question. The shared click sound is not registered because the handlers above play their own.
void PCMenuControlsPage_Register(PCMenuManager& manager)
{
    manager.Register<ControlsElementHandler>(PCMenu_C_ControlsMenu);
    manager.Register<ControlsPageHandler>(PCMenu_C_ControlsMenu);
    manager.RegisterBackKey(PCMenu_C_ControlsMenu);
    manager.RegisterFocusSound(PCMenu_C_ControlsMenu);
}
