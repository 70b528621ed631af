// The front end's own message boxes: showing and answering them, their page
// handlers, their texts with inserts, and their layout around the centre.
#include "ENGloop.h"
#include "MNU_Area.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"
#include "MNU_Keyframe.h"
#include "MNU_Text.h"
#include "MNU_Util.h"
#include "MNU_Widget.h"
#include "PCLocalSettings.h"
#include "PCMenuManager.h"
#include "PCMenuPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The pages of the box kinds 0 to 4.
constexpr int32_t c_BoxPages[5] = {PCMenu_C_MessageBoxOK, PCMenu_C_MessageBoxYN, PCMenu_C_MessageBoxYNC,
                                   PCMenu_C_MessageBoxYNTimed, PCMenu_C_MessageBoxInfo};
// Buttons with the answer each gives and the default-button value that
// focuses it.
struct BoxButton
{
    // Serves three ways: as the element's name on the page, as the key of its caption, and as the
    // test for what counts as a button in the layout.
    const char* m_szName;
    int32_t m_iAnswer;
    int32_t m_iDefault;
};
constexpr BoxButton c_Buttons[4] = {{"Yes", PCMenu_C_AnswerYes, PCMenu_C_DefaultYes},
                                    {"No", PCMenu_C_AnswerNo, PCMenu_C_DefaultNo},
                                    {"OK", PCMenu_C_AnswerOK, PCMenu_C_DefaultOK},
                                    {"Cancel", PCMenu_C_AnswerCancel, PCMenu_C_DefaultCancel}};
// In bytes, and applied twice: to the body as read and again once the inserts are in.
constexpr size_t c_MaxBodyLength = 511;
constexpr float c_TimedBoxSeconds = 15.0f;

// Null for a name that is not one of the four, which is how the handler and the layout tell
// buttons from other elements. Case is ignored.
const BoxButton* ButtonNamed(const char* name)
{
    for (const BoxButton& b : c_Buttons)
        if (MNU_CUtil::NamesEqualNoCase(name, b.m_szName))
            return &b;
    return nullptr;
}

// Can be null. BoxText and FillBox use the result unchecked, so the handlers test it before they
// call them.
PCMenuManager* Manager()
{
    return PCMenuManager::m_pInstance;
}

const char* BoxText(const char* key)
{
    return PCLocalSettings::Get().GetText(Manager()->GetMessageName(), key);
}

// The buttons' captions, the body with its inserts, the layout, and the
// focus on the default button.
void FillBox(MNU_CPage* page, int32_t defaultButton)
{
    // A box kind has only some of the four buttons; the missing ones are passed over.
    for (const BoxButton& b : c_Buttons)
        if (MNU_CElement* e = MNU_CUtil::FindElement(page, b.m_szName))
            PCMenu_SetElementText(e, PCMenu_Widen(BoxText(b.m_szName)));
    if (MNU_CElement* text = MNU_CUtil::FindElement(page, "Text"))
    {
        std::string body(BoxText("Text"));
        if (body.size() > c_MaxBodyLength)
            body.resize(c_MaxBodyLength);
        std::string shown = PCMenu_InsertStrings(body.c_str(), Manager()->GetInserts());
        // Inserts can lengthen the text again: a body of 500 with {0} replaced by 60 characters
        // makes 557, cut back to 511.
        if (shown.size() > c_MaxBodyLength)
            shown.resize(c_MaxBodyLength);
        // Comes after the inserts, so a bar inside an inserted string breaks the line as well.
        std::replace(shown.begin(), shown.end(), '|', '\n');
        PCMenu_SetElementText(text, PCMenu_Widen(shown));
    }
    PCMenu_LayOutBox(page);
    const BoxButton* chosen = nullptr;
    for (const BoxButton& b : c_Buttons)
        if (b.m_iDefault == defaultButton)
            chosen = &b;
    MNU_CFocusable* target = chosen ? MNU_CUtil::AsFocusable(MNU_CUtil::FindElement(page, chosen->m_szName)) : nullptr;
    // With no matching button, or a disabled one, the page keeps the default and focus it had.
    if (!target || !target->IsEnabled())
        return;
    // The page's default element is the one focused when the page is shown,
    // now and when it comes back on top.
    for (MNU_CElement* e : page->GetElements())
        if (MNU_CFocusable* f = MNU_CUtil::AsFocusable(e))
        {
            f->SetDefault(f == target);
            // The old selection is dropped before the target takes the focus, so that two buttons
            // are not shown selected together.
            if (f != target && f->IsSelected())
                f->Unfocus();
        }
    target->Focus();
    page->SetFocused(target);
}

class AnswerHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        const BoxButton* b = element ? ButtonNamed(element->GetName()) : nullptr;
        // Elements that are not answer buttons are reported as not handled.
        if (!b || !Manager())
            return false;
        Manager()->Answer(b->m_iAnswer);
        return true;
    }
};

class PlainBoxHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage* page) override
    {
        if (Manager())
            FillBox(page, Manager()->GetDefaultButton());
        return false;
    }
};

class TimedBoxHandler : public MNU_CPageHandler
{
public:
    // The same handler serves each showing of the page, so the countdown and both marks are reset
    // here. A shown value of 0 makes the first update write the line, since the count is at least
    // 1 while time remains.
    bool OnShow(MNU_CPage* page) override
    {
        if (!Manager())
            return false;
        FillBox(page, Manager()->GetDefaultButton());
        m_fCountdown = c_TimedBoxSeconds;
        m_iShown = 0;
        m_bDone = false;
        return false;
    }
    bool OnUpdate(MNU_CPage* page, float dt) override
    {
        if (!Manager() || m_bDone)
            return false;
        m_fCountdown -= dt;
        if (m_fCountdown <= 0.0f)
        {
            // Answered once: the box is gone from the stack after this.
            m_bDone = true;
            // Running out of time counts as No, whatever the default button is.
            Manager()->Answer(PCMenu_C_AnswerNo);
            return false;
        }
        // Rounded up, so 14.2 shows 15 and 0.3 shows 1; 0 is not displayed. The text is rebuilt
        // only when this whole number changes.
        const int32_t n = static_cast<int32_t>(std::ceil(m_fCountdown));
        if (n != m_iShown)
        {
            m_iShown = n;
            if (MNU_CElement* line = MNU_CUtil::FindElement(page, "Line4"))
                PCMenu_SetElementText(line, PCMenu_Widen(PCMenu_FormatCount(BoxText(n == 1 ? "Line4S" : "Line4"), n)));
        }
        return false;
    }

private:
    float m_fCountdown = 0.0f;
    int32_t m_iShown = 0;
    bool m_bDone = false;
};

// Closes by time alone: its page gets no answer handler, and the end of the countdown gives the OK
// answer. A duration of 0 or less ends the box at its first counted update.
class InfoBoxHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage* page) override
    {
        if (!Manager())
            return false;
        FillBox(page, Manager()->GetDefaultButton());
        m_fCountdown = Manager()->GetInfoBoxDuration();
        m_bDone = false;
        return false;
    }
    bool OnUpdate(MNU_CPage*, float dt) override
    {
        if (!Manager() || m_bDone)
            return false;
        // The save confirmation waits for the player to come back.
        if (std::strcmp(Manager()->GetMessageName(), "SaveSucceded") == 0 && ENG_gi_AppInactive)
            return false;
        // Reached only when the wait above does not apply, so an inactive application freezes the
        // remaining time and does not restart it.
        m_fCountdown -= dt;
        if (m_fCountdown <= 0.0f)
        {
            m_bDone = true;
            Manager()->Answer(PCMenu_C_AnswerOK);
        }
        return false;
    }

private:
    float m_fCountdown = 0.0f;
    bool m_bDone = false;
};

struct Box
{
    // Stays null when the page has no such element, and the layout then skips that part.
    MNU_CElement* m_pElement = nullptr;
    MNU_SRect m_Rect;
};

void SetVertical(MNU_CElement* element, int32_t y)
{
    // Written to all key frames, so that the page's animation does not carry the element back to
    // its old height. Each frame keeps its own x.
    for (MNU_CKeyframe* k : element->GetKeyframes())
    {
        int16_t x0 = 0, y0 = 0;
        k->GetState()->GetPosition(x0, y0);
        k->GetState()->SetPosition(x0, static_cast<int16_t>(y));
    }
}

int16_t Units(float v)
{
    // Rounds to the nearest unit, halves away from zero: 319.5 gives 320.
    return static_cast<int16_t>(std::lround(v));
}
} // namespace

void PCMenuBoxes_Register(PCMenuManager& manager)
{
    for (int32_t page : {PCMenu_C_MessageBoxOK, PCMenu_C_MessageBoxYN, PCMenu_C_MessageBoxYNC})
    {
        manager.Register<AnswerHandler>(page);
        manager.Register<PlainBoxHandler>(page);
        manager.RegisterCommonSounds(page);
    }
    // The timed page has the same buttons handling as the plain ones but its own page handler, as
    // FillBox must be joined by the countdown.
    manager.Register<AnswerHandler>(PCMenu_C_MessageBoxYNTimed);
    manager.Register<TimedBoxHandler>(PCMenu_C_MessageBoxYNTimed);
    manager.RegisterCommonSounds(PCMenu_C_MessageBoxYNTimed);
    manager.Register<InfoBoxHandler>(PCMenu_C_MessageBoxInfo);
}

void PCMenuManager::ShowMessageBox(int32_t kind, const char* messageName, int32_t defaultButton)
{
    // All of this is set before ShowPage, because the page handlers read the message name and
    // default button when the box is shown. Insert strings likewise have to be set before this
    // call; they are not cleared here and carry over to the next box.
    m_iDefaultButton = defaultButton;
    m_bMessageBoxOpen = true;
    // Drops an answer left from an earlier box, so TakeAnswer cannot return it for this one.
    m_iAnswer = PCMenu_C_AnswerNone;
    m_strMessageName = messageName ? messageName : "";
    if (kind < 0 || kind > 4)
        return;
    ShowPage(c_BoxPages[kind], false, true);
}

void PCMenuManager::SetInsertString(int32_t index, const char* text)
{
    // There are three slots, for {0} to {2}. Other indices are ignored, and null empties a slot.
    if (index >= 0 && index < 3)
        m_strInserts[index] = text ? text : "";
}

void PCMenuManager::Answer(int32_t answer)
{
    // Stored before the page goes back, so the answer is already there for whatever runs during
    // Back.
    m_iAnswer = answer;
    m_bMessageBoxOpen = false;
    Back(0);
}

int32_t PCMenuManager::TakeAnswer()
{
    const int32_t answer = m_iAnswer;
    // An answer can be taken once; further calls give PCMenu_C_AnswerNone until the next one.
    m_iAnswer = PCMenu_C_AnswerNone;
    return answer;
}

// Copies the text and puts the inserts in place of {0}, {1} and {2}: "Delete {0}?" with "Slot 1"
// gives "Delete Slot 1?". Inserted text is not scanned again, so braces inside it stay.
std::string PCMenu_InsertStrings(const char* text, const std::string (&inserts)[3])
{
    std::string out;
    if (!text)
        return out;
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length;)
    {
        if (text[i] == '{' && i + 2 < length && text[i + 2] == '}')
        {
            const char d = text[i + 1];
            // Any other single character between braces is dropped together with them.
            if (d >= '0' && d <= '2')
                out += inserts[d - '0'];
            i += 3;
            continue;
        }
        out += text[i++];
    }
    return out;
}

std::string PCMenu_FormatCount(const char* format, int32_t n)
{
    std::string out;
    if (!format)
        return out;
    for (size_t i = 0; format[i];)
    {
        if (format[i] != '%')
        {
            out += format[i++];
            continue;
        }
        if (format[i + 1] == '%')
        {
            out += '%';
            i += 2;
            continue;
        }
        // Flags and width are read over; the number is written plainly.
        size_t j = i + 1;
        // The test for the end has to come first: strchr also finds the terminating zero, so
        // without it the scan would run past the string.
        while (format[j] && std::strchr("-+ #0123456789", format[j]))
            ++j;
        if (format[j] == 'd' || format[j] == 'i' || format[j] == 'u')
        {
            out += std::to_string(n);
            i = j + 1;
            continue;
        }
        // For an unknown conversion only the percent sign is copied here; the loop then copies the
        // rest as plain text.
        out += format[i++];
    }
    return out;
}

std::u16string PCMenu_Widen(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    // Each byte becomes one code unit, with no decoding of multi-byte text. The cast to unsigned
    // char keeps 0xE9 as 0x00E9 where a signed char would give 0xFFE9.
    for (char c : text)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

void PCMenu_SetElementText(MNU_CElement* element, const std::u16string& text)
{
    if (!element)
        return;
    MNU_CWidget* w = element->GetWidget();
    switch (w->GetType())
    {
    case MNU_WT_TEXT:
        static_cast<MNU_CText*>(w)->SetText(text);
        break;
    case MNU_WT_BUTTONINST:
    case MNU_WT_CHECKBOXINST:
    case MNU_WT_RADIOBUTTONINST:
        // The three button types share this label field, hence the one cast. Widgets of other
        // types are left unchanged.
        static_cast<MNU_CButtonInstance*>(w)->m_Label = text;
        break;
    default:
        break;
    }
}

void PCMenu_LayOutBox(MNU_CPage* page)
{
    // The widgets hold the page's current key frames.
    page->SetTime(page->GetTime(), false);
    Box background, text, line;
    std::vector<MNU_CElement*> buttons;
    int32_t textHeight = 0, lineHeight = 0, rowHeight = 0, lastButtonY0 = 0;
    // Starts inverted, so the first rectangle measured sets both edges.
    int32_t left = 640, right = 0;
    auto widen = [&](const MNU_SRect& r)
    {
        left = std::min<int32_t>(left, r.m_wX0);
        right = std::max<int32_t>(right, r.m_wX1);
    };
    for (MNU_CElement* e : page->GetElements())
    {
        MNU_SRect r;
        e->GetWidget()->GetRect(r);
        const char* name = e->GetName();
        if (MNU_CUtil::NamesEqualNoCase(name, "BlackRectangle"))
            background = {e, r};
        else if (MNU_CUtil::NamesEqualNoCase(name, "Text"))
        {
            text = {e, r};
            textHeight = r.m_wY1 - r.m_wY0;
            widen(r);
        }
        else if (ButtonNamed(name))
        {
            if (buttons.empty())
                rowHeight = r.m_wY1 - r.m_wY0 + 30;
            buttons.push_back(e);
            lastButtonY0 = r.m_wY0;
            widen(r);
        }
        else if (MNU_CUtil::NamesEqualNoCase(name, "Line4"))
        {
            line = {e, r};
            lineHeight = r.m_wY1 - r.m_wY0 + 30;
            widen(r);
        }
    }
    int32_t width = right - left;
    if (width < 200)
    {
        // The smallest width runs from 220 to 420. It also covers a page where nothing was
        // measured, whose width comes out negative.
        left = 220;
        width = 200;
    }
    int32_t total = textHeight + lineHeight + rowHeight;
    if (total < 100)
    {
        // Half of what is missing goes to the text, which moves the buttons down: text 40 and row
        // 50 make 90, so the text counts as 45.
        textHeight += (100 - total) / 2;
        total = 100;
    }
    const int32_t top = buttons.empty() ? 240 - (textHeight - 29) / 2 : 240 - total / 2;

    if (lastButtonY0 > 0 && text.m_pElement && !text.m_pElement->GetKeyframes().empty())
    {
        MNU_CStateBase* first = text.m_pElement->GetKeyframes().front()->GetState();
        int16_t x = 0, y = 0;
        first->GetPosition(x, y);
        first->SetPosition(310, y);
    }
    if (text.m_pElement)
        SetVertical(text.m_pElement, top);
    if (line.m_pElement)
        SetVertical(line.m_pElement, top + textHeight + 30);
    for (MNU_CElement* b : buttons)
        SetVertical(b, top + textHeight + lineHeight + 30);
    if (background.m_pElement)
    {
        // The margins are equal on both sides: left 220 and width 200 give x 186 and width 268, 34
        // beyond each edge. Vertically, a total of 140 gives 135 to 345, centred on 240.
        const int16_t x = Units(static_cast<float>(left) - 0.17f * static_cast<float>(width));
        const int16_t y = Units(240.0f - 0.75f * static_cast<float>(total));
        const int16_t w = Units(1.34f * static_cast<float>(width));
        const int16_t h = Units(1.5f * static_cast<float>(total));
        for (MNU_CKeyframe* k : background.m_pElement->GetKeyframes())
            if (auto* rect = dynamic_cast<MNU_CRectState*>(k->GetState()))
            {
                rect->m_wX0 = x;
                rect->m_wX1 = static_cast<int16_t>(x + w);
                rect->m_wY0 = y;
                rect->m_wY1 = static_cast<int16_t>(y + h);
            }
    }
    // Evaluates the page again at the same time, so the widgets take up the key frames changed
    // above.
    page->SetTime(page->GetTime(), false);
}
