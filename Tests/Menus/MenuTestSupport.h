// Recording doubles of the menu library's seams: widgets, handlers, fonts and
// the engine factories, all writing what they hear into one shared log.
#pragma once

#include "FNT_Font.h"
#include "FNT_FontServer.h"
#include "MNU_Area.h"
#include "MNU_Element.h"
#include "MNU_Factory.h"
#include "MNU_Handlers.h"
#include "MNU_Keyframe.h"
#include "MNU_LoadVisitor.h"
#include "MNU_Material.h"
#include "MNU_MenuSystem.h"
#include "MNU_Package.h"
#include "MNU_Widget.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mnutest
{
using Log = std::vector<std::string>;

// Null gives "none", so handlers and widgets can log an absent element without a check of their
// own.
inline std::string Name(const MNU_CElement* p)
{
    return p ? p->GetName() : "none";
}
inline std::string Name(const MNU_CArea* p)
{
    return p ? p->GetName() : "none";
}

// A widget of any type with a rectangle of its own for hit tests.
class TestWidget : public MNU_CWidget
{
public:
    // The base class gets a fresh plain MNU_CState, which tests rely on when they cast GetState().
    TestWidget(Log* pLog, int eType = MNU_WT_BUTTONINST) : MNU_CWidget(new MNU_CState), m_pLog(pLog), m_eType(eType)
    {
    }

    // Draw receives no element, so the name comes from m_Owner, filled in by AddFocusable and
    // AddDrawn. Widgets made by TestWidgetFactory have none and log "draw " alone.
    void Draw() override { m_pLog->push_back("draw " + m_Owner); }
    int GetType() const override { return m_eType; }
    // Answers with m_Rect and ignores the state's position, so moving the state does not move the
    // area that hit tests see.
    void GetRect(MNU_SRect& rect) const override { rect = m_Rect; }
    // Logs first and then lets the base class act, so this line stands before whatever the real
    // handling adds to the log.
    bool OnKeyDown(MNU_CElement* pElement, const MNU_SKeyEvent& event) override
    {
        m_pLog->push_back("key down " + Name(pElement) + " " + std::to_string(event.m_iKey));
        return MNU_CWidget::OnKeyDown(pElement, event);
    }
    // The base class still handles the press, but its answer is dropped in favour of m_bKeepFocus,
    // so a test decides what the caller is told.
    bool OnPointerDown(MNU_CElement* pElement, const MNU_SPointerEvent& event) override
    {
        m_pLog->push_back("down " + Name(pElement));
        MNU_CWidget::OnPointerDown(pElement, event);
        return m_bKeepFocus;
    }
    bool OnPointerUp(MNU_CElement* pElement, const MNU_SPointerEvent& event) override
    {
        m_pLog->push_back("up " + Name(pElement));
        return MNU_CWidget::OnPointerUp(pElement, event);
    }
    bool OnDoubleClick(MNU_CElement* pElement, const MNU_SPointerEvent&) override
    {
        m_pLog->push_back("double " + Name(pElement));
        return false;
    }
    // Logs a line such as "move E 10,20 b1" and does not call the base class, unlike the press and
    // release.
    bool OnPointerMove(MNU_CElement* pElement, const MNU_SPointerEvent& event) override
    {
        m_pLog->push_back("move " + Name(pElement) + " " + std::to_string(event.m_wX) + "," +
                          std::to_string(event.m_wY) + " b" + std::to_string(event.m_iButtons));
        return false;
    }
    bool OnPointerEnter(MNU_CElement* pElement) override
    {
        m_pLog->push_back("enter " + Name(pElement));
        return false;
    }
    bool OnPointerLeave(MNU_CElement* pElement) override
    {
        m_pLog->push_back("leave " + Name(pElement));
        return false;
    }
    void OnStateChanged(MNU_CElement* pElement) override { m_pLog->push_back("changed " + Name(pElement)); }
    bool CapturesPointer() const override { return m_bCaptures; }
    // Keeps only the latest time. The initial -1 means no update has come, which works as long as
    // tests use times from zero upwards.
    void Update(float fTime) override { m_fUpdatedAt = fTime; }

    // Borrowed from the test, so the log must outlive the widget; declare it before the area that
    // holds the elements.
    Log* m_pLog;
    int m_eType;
    std::string m_Owner;
    MNU_SRect m_Rect;
    bool m_bKeepFocus = false;
    bool m_bCaptures = false;
    float m_fUpdatedAt = -1.0f;
};

// The order is both x values and then both y values, not corner by corner: Rect(1, 2, 3, 4) spans
// x from 1 to 2 and y from 3 to 4.
inline MNU_SRect Rect(int16_t x0, int16_t x1, int16_t y0, int16_t y1)
{
    MNU_SRect r;
    r.m_wX0 = x0;
    r.m_wX1 = x1;
    r.m_wY0 = y0;
    r.m_wY1 = y1;
    return r;
}

// An unchecked cast, valid only for elements built on a TestWidget, such as those from
// AddFocusable and AddDrawn.
inline TestWidget* WidgetOf(MNU_CElement* pElement)
{
    return static_cast<TestWidget*>(pElement->GetWidget());
}

// A focusable element named `name` with a test widget covering `rect`.
inline MNU_CFocusable* AddFocusable(MNU_CArea* pArea, Log* pLog, const char* name, MNU_SRect rect = {})
{
    auto* pWidget = new TestWidget(pLog);
    pWidget->m_Owner = name;
    pWidget->m_Rect = rect;
    // The element starts without keyframes, so it takes events and focus but is not drawn until a
    // test adds one and sets a time.
    auto* pElement = new MNU_CFocusable(pWidget);
    pElement->SetName(name);
    pArea->AddElement(pElement);
    return pElement;
}

// An element that only draws (an image) with one keyframe at frame 0.
inline MNU_CElement* AddDrawn(MNU_CArea* pArea, Log* pLog, const char* name)
{
    auto* pWidget = new TestWidget(pLog, MNU_WT_IMAGE);
    pWidget->m_Owner = name;
    // A plain MNU_CElement, not a focusable one, so it has no focus, flags or activation to test.
    auto* pElement = new MNU_CElement(pWidget);
    pElement->SetName(name);
    pElement->AddKeyframe(new MNU_CKeyframe(new MNU_CState));
    pArea->AddElement(pElement);
    return pElement;
}

// Turns each page event into one line and answers false. The time of an update is left out, so the
// line does not depend on it.
class RecordingPageHandler : public MNU_CPageHandler
{
public:
    explicit RecordingPageHandler(Log* pLog) : m_pLog(pLog) {}
    bool OnShow(MNU_CPage* p) override { return Say("show " + Name(p)); }
    bool OnHide(MNU_CPage* p) override { return Say("hide " + Name(p)); }
    bool OnCovered(MNU_CPage* p, MNU_CPage* a) override { return Say("covered " + Name(p) + " by " + Name(a)); }
    bool OnUncovered(MNU_CPage* p, MNU_CPage* a) override { return Say("uncovered " + Name(p) + " by " + Name(a)); }
    bool OnUpdate(MNU_CPage* p, float) override { return Say("update " + Name(p)); }

    Log* m_pLog;

private:
    // The single place that writes and answers, which keeps the answer the same for all events.
    bool Say(const std::string& s)
    {
        m_pLog->push_back(s);
        return false;
    }
};

class RecordingHandler : public MNU_CHandler
{
public:
    // The tag tells several handlers on one element apart. With bAnswer set, the handler reports
    // the event as handled, and older handlers on the element no longer hear it.
    RecordingHandler(Log* pLog, std::string tag, bool bAnswer = false)
        : m_pLog(pLog), m_Tag(std::move(tag)), m_bAnswer(bAnswer)
    {
    }
    bool OnFocus(MNU_CElement* e) override { return Say("focus", e); }
    bool OnUnfocus(MNU_CElement* e) override { return Say("unfocus", e); }
    bool OnActivate(MNU_CElement* e) override { return Say("activate", e); }
    bool OnCancel(MNU_CElement* e) override { return Say("cancel", e); }
    bool OnPointerUp(MNU_CElement* e, const MNU_SPointerEvent&) override { return Say("pointer up", e); }

private:
    // Writes tag, event and element, for example "h1 activate E", before answering, so a swallowed
    // event is still recorded by the handler that swallowed it.
    bool Say(const char* what, MNU_CElement* e)
    {
        m_pLog->push_back(m_Tag + " " + what + " " + Name(e));
        return m_bAnswer;
    }
    Log* m_pLog;
    std::string m_Tag;
    bool m_bAnswer;
};

// A font whose every character is `m_iAdvance` wide; draws into the log.
class RecordingFont : public FNT_CFont
{
public:
    // One entry per DrawText call. The text is a copy, so it can be compared after the caller's
    // buffer has gone.
    struct SCall
    {
        std::u16string m_Text;
        float m_fX, m_fY, m_fScale;
        uint32_t m_ulColor;
        bool m_bBold, m_bItalic, m_bUnderline;
    };

    // Any name loads and the folder is ignored, so tests with this font need no files.
    bool Load(const char*, const char* szName) override
    {
        SetName(szName);
        return true;
    }
    void DrawText(const char16_t* pChars, float x, float y, float fScale, uint32_t ulColor, bool bBold, bool bItalic,
                  bool bUnderline, int iCount) override
    {
        // Takes exactly iCount characters, so pChars need not be terminated there. A negative
        // count would become a huge size in the cast.
        m_Calls.push_back({std::u16string(pChars, static_cast<size_t>(iCount)), x, y, fScale, ulColor, bBold, bItalic,
                           bUnderline});
    }
    int GetCharWidth(char16_t c) const override { return c < 32 ? 0 : m_iAdvance; }
    // Adds up one line only: the loop ends at the first character below 32, be it a line break or
    // the terminator. At the default advance "ab\ncd" measures 20.
    int GetTextWidth(const char16_t* p) const override
    {
        int w = 0;
        for (; *p >= 32; ++p)
            w += GetCharWidth(*p);
        return w;
    }
    // Set by the test, so one font class can stand for fonts with and without a nominal size.
    bool HasNominalSize() const override { return m_bNominal; }
    int GetKind() const override { return FNT_KIND_PIXMAP; }

    int m_iAdvance = 10;
    bool m_bNominal = true;
    std::vector<SCall> m_Calls;
};

// Loading a texture succeeds without touching any file, and the reported size is whatever the test
// puts in the two fields, 0 by 0 at first. Without a log, ShareTexture does nothing.
class TestMaterial : public MNU_CMaterial
{
public:
    explicit TestMaterial(Log* pLog = nullptr) : m_pLog(pLog) {}
    bool LoadTexture(const char*, const char*) override { return true; }
    // Either neighbour may be null and is then written as "none", for example "share M new none
    // previous none".
    void ShareTexture(MNU_CMaterial* pNew, MNU_CMaterial* pPrevious) override
    {
        if (m_pLog)
            m_pLog->push_back(std::string("share ") + GetName() + " new " + (pNew ? pNew->GetName() : "none") +
                              " previous " + (pPrevious ? pPrevious->GetName() : "none"));
    }
    void GetTextureSize(int& w, int& h) const override
    {
        w = m_iWidth;
        h = m_iHeight;
    }
    int m_iWidth = 0;
    int m_iHeight = 0;
    Log* m_pLog;
};

// The widgets it makes write into the factory's own log, not a test's, so they must not outlive
// the factory. Its materials get no log and stay silent.
class TestWidgetFactory : public MNU_CWidgetFactory
{
public:
    MNU_CWidget* CreateImage() override { return new TestWidget(&m_Log, MNU_WT_IMAGE); }
    MNU_CWidget* CreateText() override { return new TestWidget(&m_Log, MNU_WT_TEXT); }
    MNU_CWidget* CreatePlaceholder() override { return new TestWidget(&m_Log, MNU_WT_PLACEHOLDER); }
    MNU_CMaterial* CreateMaterial() override { return new TestMaterial; }
    Log m_Log;
};

// A reader that reads nothing: the file opens when it is in `m_Files`, and
// reading sets the page size the file names.
class TestLoadVisitor : public MNU_CLoadVisitor
{
public:
    // The file map is borrowed and must outlive the visitor. The package is also kept here so that
    // VisitPackage can compare it with the one it is given.
    TestLoadVisitor(MNU_CPackage* pPackage, const std::map<std::string, int16_t>* pFiles)
        : MNU_CLoadVisitor(pPackage, "root", nullptr), m_pPackage(pPackage), m_pFiles(pFiles)
    {
    }
    bool LoadFile(const char* szFileName) override
    {
        auto it = m_pFiles->find(szFileName);
        if (it == m_pFiles->end())
            return false;
        // Held until VisitPackage copies it into the package, so the file has to be loaded first;
        // otherwise the page width is set to 0.
        m_wWidth = it->second;
        return true;
    }
    void VisitPackage(MNU_CPackage* pPackage) override
    {
        // A visitor is made for one package, and being led to another counts as a test failure.
        EXPECT_EQ(pPackage, m_pPackage);
        pPackage->m_wPageWidth = m_wWidth;
    }

private:
    MNU_CPackage* m_pPackage;
    const std::map<std::string, int16_t>* m_pFiles;
    int16_t m_wWidth = 0;
};

class TestVisitorFactory : public MNU_CVisitorFactory
{
public:
    // Remembers the root it was asked for, because the visitor itself passes a fixed one to its
    // base class. The visitor sees the live map, so files added after its creation are found too.
    MNU_CLoadVisitor* CreateLoadVisitor(MNU_CPackage* pPackage, const std::string& root, MNU_CMenuSystem*) override
    {
        m_Roots.push_back(root);
        return new TestLoadVisitor(pPackage, &m_Files);
    }
    std::map<std::string, int16_t> m_Files;
    std::vector<std::string> m_Roots;
};

// Fonts of any kind the library knows, loaded from names listed here.
class TestFontFactory : public FNT_CFontFactory
{
public:
    // Only the pixmap kind is replaced by a recording font; other kinds get whatever the base
    // factory makes of them.
    FNT_CFont* CreateFont(int eKind) override
    {
        if (eKind == FNT_KIND_PIXMAP)
            return new RecordingFont;
        return FNT_CFontFactory::CreateFont(eKind);
    }
};

// A menu system over the test factories, shut down with the fixture.
struct MenuSystemFixture : ::testing::Test
{
    // The two factory pointers are declared before m_System and so are set before it receives
    // them; declaring them after it would hand over uninitialised pointers. They are kept so tests
    // can reach the factories' logs and files, and the fixture does not delete them.
    MenuSystemFixture()
        : m_pVisitors(new TestVisitorFactory), m_pWidgets(new TestWidgetFactory),
          m_System(m_pVisitors, m_pWidgets, new TestFontFactory)
    {
    }
    TestVisitorFactory* m_pVisitors;
    TestWidgetFactory* m_pWidgets;
    MNU_CMenuSystem m_System;
};
} // namespace mnutest
