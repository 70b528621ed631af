// The sample menus read by a started front-end manager on an offscreen
// device; profiles and saves live in one scratch folder for the process
// (the program reads its working folder once), emptied before each test.
#pragma once

#include "MenusEngineFixture.h"

#include "ENGloop.h"
#include "MNU_Area.h"
#include "MNU_EditBox.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"
#include "MNU_List.h"
#include "MNU_PageStack.h"
#include "MNU_Text.h"
#include "PCHD.h"
#include "PCMenuManager.h"
#include "PCMenuPages.h"
#include "ProfileWriter.h"
#include "SampleMenus.h"

#include <cstring>
#include <string>

namespace frontend
{
namespace fs = std::filesystem;

// The helpers look at whichever page is on top at the time of the call, so a test repeats the
// lookup after a click that may change pages and does not keep old pointers.
class FrontEndTest : public mnuengine::MenusEngineTest
{
protected:
    static const fs::path& WorkFolder()
    {
        // Worked out on the first call and kept, so every test of the process shares one path; the
        // process id keeps runs at the same time apart.
        static const fs::path folder = fs::temp_directory_path() / ("varek-front-end-" + std::to_string(::getpid()));
        return folder;
    }

    void SetUp() override
    {
        // The base set-up comes first because the archive, the settings and the menu system used
        // below belong to it.
        MenusEngineTest::SetUp();
        OpenArchive(fix::SampleMenuEntries());
        const std::string texts = fix::SampleMenuTexts();
        m_settings->LoadText(texts.data(), texts.size());
        // Emptied at the start as well as at the end, so files left by a run that broke off cannot
        // reach this test.
        fs::remove_all(WorkFolder());
        fs::create_directories(WorkFolder());
        fs::current_path(WorkFolder());
        // The profile, the save list and the page states are globals that outlive a test. They are
        // cleared after the working folder has changed, so that listing the profiles starts from
        // the empty folder.
        PCHD_FreeSaveList();
        PCHD_SetCurrentProfile(nullptr);
        PCHD_EnumProfiles();
        PCMenu_gst_Pages = PCMenuPageStates{};
        ENG_gi_QuitRequest = ENG_gi_AppInactive = 0;
        // Made last, when the texts, the folder and the globals are all ready for it.
        m_manager = std::make_unique<PCMenuManager>();
        m_manager->Start();
    }

    void TearDown() override
    {
        // The manager is null when the set-up did not get as far as making it. The pages are
        // closed while it still exists, and only then is it destroyed.
        if (m_manager)
            m_manager->CloseAll();
        m_manager.reset();
        PCHD_FreeSaveList();
        PCHD_SetCurrentProfile(nullptr);
        PCMenu_gst_Pages = PCMenuPageStates{};
        ENG_gi_QuitRequest = ENG_gi_AppInactive = 0;
        // With an error code these calls report trouble instead of throwing, so the rest of the
        // clean-up still runs.
        std::error_code error;
        // The process steps out of the scratch folder first, since some systems refuse to remove a
        // folder that is in use as the working one.
        fs::current_path(m_dir, error);
        fs::remove_all(WorkFolder(), error);
        MenusEngineTest::TearDown();
    }

    MNU_CPageStack& Stack() { return *m_system->GetPageStack(); }
    MNU_CPage* Top() { return m_manager->GetTopPage(); }
    // An empty name means that no page is open.
    std::string TopName() { return Top() ? Top()->GetName() : ""; }
    // Null when no page is open or the top page has no such element.
    MNU_CElement* Element(const char* name)
    {
        MNU_CPage* top = Top();
        return top ? MNU_CUtil::FindElement(top, name) : nullptr;
    }
    MNU_CFocusable* Focusable(const char* name) { return MNU_CUtil::AsFocusable(Element(name)); }
    MNU_CList* List(const char* name)
    {
        MNU_CElement* e = Element(name);
        // The type is checked before the cast, so a name that belongs to another kind of widget
        // gives null.
        return e && e->GetWidget()->GetType() == MNU_WT_LIST ? static_cast<MNU_CList*>(e->GetWidget()) : nullptr;
    }
    // The cast is unchecked, so the name must be that of a button; "?" marks an element that is
    // not there.
    std::u16string Label(const char* name)
    {
        MNU_CElement* e = Element(name);
        return e ? static_cast<MNU_CButtonInstance*>(e->GetWidget())->m_Label : u"?";
    }
    // A missing element also counts as not enabled, so a test that expects false depends on the
    // name being right.
    bool Enabled(const char* name)
    {
        MNU_CFocusable* f = Focusable(name);
        return f && f->IsEnabled();
    }

    // A left click on the element, as the pointer would give it.
    void Click(const char* name)
    {
        MNU_CElement* e = Element(name);
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_NE(e, nullptr) << name << " on " << TopName();
        MNU_SRect r;
        e->GetWidget()->GetRect(r);
        MNU_SPointerEvent p;
        // The middle of the widget, so edges from 100 to 201 give 150.
        p.m_wX = static_cast<int16_t>((r.m_wX0 + r.m_wX1) / 2);
        p.m_wY = static_cast<int16_t>((r.m_wY0 + r.m_wY1) / 2);
        // The pointer moves there with no button down first, so the press finds it already over
        // the element.
        Stack().OnPointerMove(&p);
        p.m_iButtons = 1;
        Stack().OnPointerDown(&p);
        Stack().OnPointerUp(&p);
    }
    // Sends one half of a keystroke. A test can hold a key by letting time pass with Update
    // between the down and the up.
    void Key(int32_t key, bool down)
    {
        MNU_SKeyEvent k;
        k.m_iKey = key;
        if (down)
            Stack().OnKeyDown(&k);
        else
            Stack().OnKeyUp(&k);
    }
    void Update(float dt) { Stack().Update(dt); }
    // Answers the message box on top with its button.
    void AnswerBox(const char* message, const char* button)
    {
        ASSERT_TRUE(m_manager->IsMessageBoxOpen()) << TopName();
        EXPECT_STREQ(m_manager->GetMessageName(), message);
        // The words are read before the click, which may close the box.
        ExpectBoxWords(message);
        Click(button);
    }
    // The box on top shows the player words of the sample's text bank, not
    // its key.
    void ExpectBoxWords(const char* message)
    {
        MNU_CElement* text = Element("Text");
        ASSERT_NE(text, nullptr) << TopName();
        ASSERT_EQ(text->GetWidget()->GetType(), MNU_WT_TEXT);
        const std::u16string shown = static_cast<MNU_CText*>(text->GetWidget())->GetText();
        // This fails both for an empty text and for one made of spaces.
        EXPECT_NE(shown.find_first_not_of(u' '), std::u16string::npos) << message << " shows no text";
        // The key is widened letter by letter for the search, which suits keys in plain ASCII.
        EXPECT_EQ(shown.find(std::u16string(message, message + std::strlen(message))), std::u16string::npos)
            << message << " shows its key";
    }

    // A profile made, listed and, when asked, current and selected.
    void MakeProfile(const char16_t* name, bool select)
    {
        ASSERT_EQ(PCHD_CreateProfile(name), 0);
        if (!select)
            return;
        // The current profile and the manager's own selected flag are separate states; both are
        // set, as after a choice on the profile page.
        ASSERT_TRUE(PCHD_SetCurrentProfile(name));
        m_manager->SetProfileSelected(true);
    }
    // A save of the current profile with the time and save point given.
    static void WriteSave(const char* file, uint32_t savePoint, uint32_t seconds, std::array<uint16_t, 8> time)
    {
        // Needs a current profile, whose folder decides where the file goes, so MakeProfile with
        // select comes first.
        fix::SaveGameHeader header;
        header.SavePoint = savePoint;
        header.GameSeconds = seconds;
        std::copy(time.begin(), time.end(), header.Time);
        const std::string path = PCHD_GetCurrentProfile()->ac_Folder;
        // Takes what follows the last backslash. Without one, rfind gives npos, adding 1 wraps to
        // 0, and the whole text is used.
        const fs::path folder = WorkFolder() / "Profiles" / path.substr(path.rfind('\\') + 1);
        const std::vector<uint8_t> bytes =
            fix::SaveGameFile(header, std::vector<uint8_t>(PCHD_C_SaveDataSize, 0x5A));
        mnuengine::WriteFile(folder / file, bytes);
    }
    static std::vector<int32_t> Values(MNU_CList* list)
    {
        std::vector<int32_t> values;
        for (const auto& item : list->m_Items)
            values.push_back(item.m_iValue);
        return values;
    }
    static std::u16string Cell(MNU_CList* list, int row, const char* column)
    {
        // A row out of range throws and so fails the test.
        const auto& item = list->m_Items.at(static_cast<size_t>(row));
        const int c = list->FindColumn(column);
        // A negative column index turns into a huge unsigned one and fails this comparison, so the
        // result is empty text.
        return static_cast<size_t>(c) < item.m_Columns.size() ? item.m_Columns[static_cast<size_t>(c)].m_Text : u"";
    }

    std::unique_ptr<PCMenuManager> m_manager;
};
} // namespace frontend
