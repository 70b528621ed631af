// Templates for the composite widgets: button areas whose children are text
// widgets over one recording font, and links set straight to their areas.
#pragma once

#include "MenuTestSupport.h"

#include "MNU_Button.h"
#include "MNU_Check.h"
#include "MNU_DisplayStack.h"
#include "MNU_Interpolator.h"
#include "MNU_Link.h"
#include "MNU_Text.h"

#include <memory>

namespace mnutest
{
inline void Target(MNU_CAreaLink& link, MNU_CArea* pArea)
{
    link.SetTarget(pArea, nullptr);
    link.FreeLinkTags();
}

// A text child named `name` covering x0..x1, y0..y1, with a keyframe at 0.
inline MNU_CText* AddText(MNU_CArea* pArea, RecordingFont* pFont, const char* name, const char16_t* text,
                          int16_t x0 = 0, int16_t x1 = 100, int16_t y0 = 0, int16_t y1 = 20)
{
    auto* pText = new MNU_CText;
    pText->m_pFont = pFont;
    pText->SetText(text);
    auto* pState = new MNU_CTextState;
    pState->m_wX0 = x0;
    pState->m_wX1 = x1;
    pState->m_wY0 = y0;
    pState->m_wY1 = y1;
    auto* pKeyframe = new MNU_CKeyframe(pState);
    auto* pElement = new MNU_CElement(pText);
    pElement->SetName(name);
    pElement->AddKeyframe(pKeyframe);
    pArea->AddElement(pElement);
    pElement->SetTime(0.0f, pArea->m_iFrameDuration, false);
    return pText;
}

// A placeholder-like child of fixed rectangle, with a keyframe at 0.
inline TestWidget* AddBox(MNU_CArea* pArea, Log* pLog, const char* name, MNU_SRect rect)
{
    auto* pWidget = new TestWidget(pLog, MNU_WT_IMAGE);
    pWidget->m_Owner = name;
    pWidget->m_Rect = rect;
    auto* pElement = new MNU_CElement(pWidget);
    pElement->SetName(name);
    pElement->AddKeyframe(new MNU_CKeyframe(new MNU_CState));
    pArea->AddElement(pElement);
    return pWidget;
}

// Collects error lines while it lives.
struct ErrorLines
{
    ErrorLines()
    {
        Lines().clear();
        MNU_SetErrorSink([](const char* szLine) { Lines().push_back(szLine); });
    }
    ~ErrorLines() { MNU_SetErrorSink(nullptr); }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    bool Any(const std::string& part) const
    {
        for (const std::string& line : Lines())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
};

struct WidgetFixture : ::testing::Test
{
    WidgetFixture()
    {
        MNU_CInterpolator::Create();
        font.m_ucNominalSize = 10;
    }
    ~WidgetFixture() override { MNU_CInterpolator::Destroy(); }

    std::vector<std::u16string> Drawn()
    {
        std::vector<std::u16string> texts;
        for (const auto& call : font.m_Calls)
            texts.push_back(call.m_Text);
        font.m_Calls.clear();
        return texts;
    }

    Log log;
    RecordingHandler handler{&log, "h"};
    RecordingFont font;
    ErrorLines errors;
};
} // namespace mnutest
