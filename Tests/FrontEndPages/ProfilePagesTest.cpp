// The profile list and profile creation pages.
#include "FrontEndFixture.h"

using namespace frontend;

// Mesa's GL driver keeps allocations until the process ends, some from
// modules it has already unloaded; leak checks would only report those.
extern "C" const char* __asan_default_options()
{
    // Only the leak check is switched off; the sanitizer's other checks stay on. The runtime looks
    // this function up by its plain C name at start-up, so it holds for the whole test program.
    return "detect_leaks=0";
}

// Bad names are tried first, while no profile exists, so the profile count can be checked against
// 0 after each one.
TEST_F(FrontEndTest, ProfileNamesAreLettersAndDigitsOnly)
{
    m_manager->ShowPage(PCMenu_C_CreateProfile, false);
    ASSERT_EQ(TopName(), "P_CreateProfile");
    // Without profiles "Back" asks to quit.
    EXPECT_EQ(Label("Back"), u"Quit");
    struct Case
    {
        const char16_t* Name;
        const char* Message;
    };
    // Refused are an empty name, a space, a letter outside ASCII, dots, an underscore and a name
    // of eleven characters. The two dots matter because the name becomes a folder.
    const Case refused[] = {
        {u"", "ProfileEmptyName"},          {u"Jo Ann", "ProfileInvalidName"}, {u"Zo\u00EB", "ProfileInvalidName"},
        {u"a.b", "ProfileInvalidName"},     {u"..", "ProfileInvalidName"},     {u"Ab_1", "ProfileInvalidName"},
        {u"ElevenChars", "ProfileInvalidName"},
    };
    for (const Case& c : refused)
    {
        // The distance from the first case is its index, printed when one of the checks below
        // fails.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - refused));
        auto* edit = static_cast<MNU_CEditBox*>(Element("ProfileName")->GetWidget());
        // Data without a length limit must not let a long name through.
        edit->m_wLimit = 0;
        edit->SetText(c.Name);
        Click("Create");
        AnswerBox(c.Message, "OK");
        ASSERT_EQ(TopName(), "P_CreateProfile");
        // The name stays for the player to mend.
        EXPECT_EQ(static_cast<MNU_CEditBox*>(Element("ProfileName")->GetWidget())->GetText(), c.Name);
        EXPECT_EQ(PCHD_GetProfileCount(), 0);
    }

    // Digits alone make a valid name. Creating the profile also selects it and goes straight to
    // the main menu.
    static_cast<MNU_CEditBox*>(Element("ProfileName")->GetWidget())->SetText(u"2024");
    Click("Create");
    EXPECT_EQ(TopName(), "P_MainMenu");
    ASSERT_NE(PCHD_GetCurrentProfile(), nullptr);
    EXPECT_EQ(std::u16string(PCHD_GetCurrentProfile()->awc_Name), u"2024");
    EXPECT_TRUE(m_manager->IsProfileSelected());
    EXPECT_TRUE(fs::is_directory(WorkFolder() / "Profiles" / "2024"));

    // The same name again is refused; the page now offers "Back".
    m_manager->ShowPage(PCMenu_C_CreateProfile, true);
    EXPECT_EQ(Label("Back"), u"Back");
    // Opening the creation page drops the current profile, even though its folder and list entry
    // remain.
    EXPECT_EQ(PCHD_GetCurrentProfile(), nullptr);
    static_cast<MNU_CEditBox*>(Element("ProfileName")->GetWidget())->SetText(u"2024");
    Click("Create");
    AnswerBox("ProfileAlreadyExists", "OK");
    Click("Back");
    EXPECT_EQ(TopName(), "P_ProfileMenu");
}

// "Back" has no profile page to return to here, so it becomes a request to quit. The request is
// raised only after "Yes".
TEST_F(FrontEndTest, CreationWithoutProfilesQuitsOnlyWhenConfirmed)
{
    m_manager->ShowPage(PCMenu_C_CreateProfile, false);
    Click("Back");
    AnswerBox("ConfirmQuit", "No");
    EXPECT_EQ(TopName(), "P_CreateProfile");
    EXPECT_EQ(ENG_gi_QuitRequest, 0);
    Click("Back");
    AnswerBox("ConfirmQuit", "Yes");
    EXPECT_EQ(Stack().GetCount(), 0);
    EXPECT_EQ(ENG_gi_QuitRequest, 1);
}

TEST_F(FrontEndTest, DeletingTheLastProfileGoesToCreation)
{
    // Listed but not selected: the profile page works from the list alone.
    MakeProfile(u"Solo", false);
    m_manager->ShowPage(PCMenu_C_ProfileMenu, false);
    MNU_CList* list = List("ProfileList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_Items.size(), 1u);
    Click("Delete");
    AnswerBox("ConfirmProfileDelete", "No");
    EXPECT_EQ(PCHD_GetProfileCount(), 1);
    Click("Delete");
    AnswerBox("ConfirmProfileDelete", "Yes");
    // With nothing left to choose from, the player is sent on to make a new profile.
    EXPECT_EQ(TopName(), "P_CreateProfile");
    EXPECT_EQ(PCHD_GetProfileCount(), 0);
    EXPECT_FALSE(fs::exists(WorkFolder() / "Profiles" / "Solo"));
}

TEST_F(FrontEndTest, DeleteRemovesTheHighlightedProfileAndSelectLoadsOne)
{
    MakeProfile(u"Anna", false);
    MakeProfile(u"Bert", false);
    MakeProfile(u"Cleo", false);
    m_manager->ShowPage(PCMenu_C_ProfileMenu, false);
    MNU_CList* list = List("ProfileList");
    ASSERT_EQ(list->m_Items.size(), 3u);
    EXPECT_EQ(list->m_iCurrentItem, 0);
    // Down the list to "Bert" with the keys.
    Click("ProfileList");
    // The click gives the list the focus, but it lands in the middle and may pick a row, so the
    // highlight is put back to the top.
    list->m_iCurrentItem = 0;
    Key(40, true);
    Key(40, false);
    // Far too short for a held key to repeat, so exactly one step down is made.
    Update(0.01f);
    ASSERT_EQ(list->m_Items[static_cast<size_t>(list->m_iCurrentItem)].m_Label, u"Bert");
    Click("Delete");
    AnswerBox("ConfirmProfileDelete", "Yes");
    EXPECT_EQ(TopName(), "P_ProfileMenu");
    EXPECT_EQ(PCHD_FindProfile(u"Bert"), nullptr);
    ASSERT_EQ(List("ProfileList")->m_Items.size(), 2u);

    // Looked up again, since the deletion may have rebuilt the page.
    list = List("ProfileList");
    // An index into the shortened list: with "Bert" gone, row 1 is "Cleo".
    list->m_iCurrentItem = 1;
    Click("Select");
    EXPECT_EQ(TopName(), "P_MainMenu");
    ASSERT_NE(PCHD_GetCurrentProfile(), nullptr);
    EXPECT_EQ(std::u16string(PCHD_GetCurrentProfile()->awc_Name), u"Cleo");
    EXPECT_TRUE(m_manager->IsProfileSelected());
}

TEST_F(FrontEndTest, HeldListKeyRepeatsAfterAPauseThenSteadily)
{
    // Eight rows leave room for each step below without reaching the end of the list.
    for (const char16_t* name : {u"P0", u"P1", u"P2", u"P3", u"P4", u"P5", u"P6", u"P7"})
        MakeProfile(name, false);
    m_manager->ShowPage(PCMenu_C_ProfileMenu, false);
    MNU_CList* list = List("ProfileList");
    Click("ProfileList");
    list->m_iCurrentItem = 0;
    Key(40, true); // the list's own step
    EXPECT_EQ(list->m_iCurrentItem, 1);
    // The first repeat comes between 0.39 and 0.41 seconds after the press, so a short tap moves
    // one row only.
    Update(0.39f);
    EXPECT_EQ(list->m_iCurrentItem, 1);
    Update(0.02f);
    EXPECT_EQ(list->m_iCurrentItem, 2);
    // Later repeats are closer together: nothing after 0.14 more seconds, a step by 0.16, and
    // another 0.16 later.
    Update(0.14f);
    EXPECT_EQ(list->m_iCurrentItem, 2);
    Update(0.02f);
    EXPECT_EQ(list->m_iCurrentItem, 3);
    Update(0.16f);
    EXPECT_EQ(list->m_iCurrentItem, 4);
    Key(40, false);
    // Released, the key must not repeat, however much time goes by.
    Update(1.0f);
    EXPECT_EQ(list->m_iCurrentItem, 4);
    // Up, after the pause again.
    Key(38, true);
    EXPECT_EQ(list->m_iCurrentItem, 3);
    // The new key waits out the full first pause again and does not carry on at the quick pace.
    Update(0.41f);
    EXPECT_EQ(list->m_iCurrentItem, 2);
    Key(38, false);
}

TEST_F(FrontEndTest, HeldListArrowRepeatsUntilReleasedOrLeft)
{
    for (const char16_t* name : {u"P0", u"P1", u"P2", u"P3", u"P4", u"P5", u"P6", u"P7"})
        MakeProfile(name, false);
    m_manager->ShowPage(PCMenu_C_ProfileMenu, false);
    MNU_CList* list = List("ProfileList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_iCurrentItem, 0);
    MNU_SRect r;
    list->GetRect(r);
    MNU_SPointerEvent down;
    down.m_iButtons = 1;
    down.m_wX = static_cast<int16_t>((r.m_wX0 + r.m_wX1) / 2);
    down.m_wY = static_cast<int16_t>(r.m_wY1 - 8); // on the down arrow
    // Makes sure that the point 8 above the bottom edge is on the footer, as the timings below
    // mean nothing elsewhere.
    ASSERT_EQ(list->HitTest(down.m_wX, down.m_wY), MNU_CList::E_FOOTER);
    Stack().OnPointerMove(&down);
    Stack().OnPointerDown(&down);
    // Unlike a key, the press on the arrow does not step at once; the first step comes with the
    // repeat after about 0.4 seconds.
    Update(0.39f);
    EXPECT_EQ(list->m_iCurrentItem, 0);
    Update(0.02f);
    EXPECT_EQ(list->m_iCurrentItem, 1);
    Update(0.16f);
    EXPECT_EQ(list->m_iCurrentItem, 2);
    // Released: no more steps.
    Stack().OnPointerUp(&down);
    // Read after the release, so that a step made by the release itself would not count as a
    // repeat.
    const int32_t released = list->m_iCurrentItem;
    Update(1.0f);
    EXPECT_EQ(list->m_iCurrentItem, released);

    // Held again, then the pointer slides off the arrow onto the rows.
    Stack().OnPointerDown(&down);
    Update(0.41f);
    EXPECT_EQ(list->m_iCurrentItem, released + 1);
    // The button stays down and only the height changes, to 40 below the top edge; leaving the
    // arrow alone must end the repeat.
    MNU_SPointerEvent off = down;
    off.m_wY = static_cast<int16_t>(r.m_wY0 + 40);
    Stack().OnPointerMove(&off);
    Update(1.0f);
    EXPECT_EQ(list->m_iCurrentItem, released + 1);
}

// Boxes the pages above do not reach in their flows, shown as their pages
// would show them.
TEST_F(FrontEndTest, EveryQuestionOfTheFrontEndShowsItsWords)
{
    const std::pair<int32_t, const char*> boxes[] = {
        {PCMenu_C_BoxOK, "ProfileLoadError"},         {PCMenu_C_BoxOK, "ProfileReservedName"},
        {PCMenu_C_BoxOK, "ProfileCreationFailed"},    {PCMenu_C_BoxOK, "ProfileSavingFailed"},
        {PCMenu_C_BoxOK, "LoadFailed_InvalidData"},   {PCMenu_C_BoxOK, "SaveFailed_WriteFailed"},
        {PCMenu_C_BoxYesNo, "BindReplaceConfirm"},    {PCMenu_C_BoxYesNoCancel, "SoundApplyConfirm"},
        {PCMenu_C_BoxYesNoTimed, "VideoApplyValidation"}, {PCMenu_C_BoxInfo, "SaveSucceded"},
    };
    for (const auto& [kind, message] : boxes)
    {
        // Each round opens a page for the box to lie on and closes both at the end, so no box is
        // left over for the next.
        m_manager->ShowPage(PCMenu_C_CreateProfile, false);
        m_manager->ShowMessageBox(kind, message, PCMenu_C_DefaultOK);
        ASSERT_TRUE(m_manager->IsMessageBoxOpen()) << message;
        ExpectBoxWords(message);
        m_manager->CloseAll();
    }
}
