// The options pages driven through the front end's page stack, offscreen,
// on the sample packages and texts.
#include "GameMenusFixture.h"

#include "INOjoy.h"
#include "MNU_Area.h"
#include "MNU_Button.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"
#include "MNU_PageStack.h"
#include "MNU_Slider.h"
#include "MNU_Text.h"
#include "MNU_Util.h"
#include "PCApp.h"
#include "PCHD.h"
#include "PCInputManager.h"
#include "PCMenuManager.h"
#include "PCMenuOptions.h"
#include "SampleMenus.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>

using namespace mnuengine;

namespace
{
// The profiles live in the folder the program read as its working folder
// (read once a process), not in each test's scratch folder.
const std::filesystem::path& WorkFolder()
{
    // The first call does the work and later calls only return the path. The lambda steps into the
    // new folder, has the program read it, then steps back, so this call must come before anything
    // else asks for the working folder.
    static const std::filesystem::path folder = []
    {
        // The process id keeps test runs going on side by side out of each other's profiles.
        const std::filesystem::path f =
            std::filesystem::temp_directory_path() / ("varek-options-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        const std::filesystem::path old = std::filesystem::current_path();
        std::filesystem::current_path(f);
        // Called for its effect, with the result dropped: the program remembers the current
        // folder, which is f only between the two current_path calls.
        PCApp_GetWorkDir();
        std::filesystem::current_path(old);
        return f;
    }();
    // Registered after the path exists, so it runs while the path still does.
    static const bool s_bRemovedAtExit = std::atexit([] { std::filesystem::remove_all(WorkFolder()); }) == 0;
    (void)s_bRemovedAtExit;
    return folder;
}

// Counts how often the settings asked for a display mode. It is a global because the hook that
// fills it is a lambda without captures.
struct DisplayRecord
{
    int32_t m_iApplied = 0;
};
DisplayRecord g_Display;

// Each test starts with P_Options on top, a live mode of 800x600x32, default page states and no
// profiles on disk. The settings manager, the input manager and the page states are shared by the
// whole process, so SetUp and TearDown both put them back to a known state; otherwise one test's
// changes would show in the next.
class OptionsPagesTest : public gm::FrontEndTest
{
protected:
    void SetUp() override
    {
        // The folder outlives a test, so what an earlier one left under this name goes first. That
        // may be a plain file instead of a folder, which remove_all also deletes.
        std::filesystem::remove_all(WorkFolder() / "Profiles");
        gm::FrontEndTest::SetUp();
        // A failed ASSERT in the base SetUp ends only that function, so this one has to look for
        // it and stop by itself.
        if (HasFatalFailure())
            return;
        // The resolutions are triples of width, height and depth, out of order on purpose: 1280,
        // 800, 1024 wide in 32 bits, then 800x600 again in 16. The resolution slider is expected
        // to sort them. The capability lines matter too: the colour diffusion choices are only
        // enabled later because ColorDiffusion is 1 here.
        WriteFile(m_dir / "Hardware.INI", std::string("[VIDEO]\r\nAdapterFormats=D3DFMT_X8R8G8B8 D3DFMT_R5G6B5\r\n"
                                                      "Resolutions=1280,800,32,800,600,32,1024,768,32,800,600,16\r\n"
                                                      "[CAPS]\r\nFullscreenGamma=1\r\nColorDiffusion=1\r\n"));
        GameSettingsMgr& s = GameSettingsMgr::Get();
        // Copied before any hook is replaced, so that TearDown can put the original set back.
        m_hooks = s.Hooks();
        s.ReadHardwareIni(m_dir.c_str());
        // The display is a record of what was applied: the mode is the
        // settings' live record.
        g_Display = {};
        s.Hooks().pfnb_HasDevice = [] { return true; };
        s.Hooks().pfnl_ApplyDisplayMode = []() -> int32_t
        {
            ++g_Display.m_iApplied;
            return 0;
        };
        s.Hooks().pfnv_SetGammaRamp = nullptr;
        // This goes through the hook above, so m_iApplied is already 1 when a test body starts. It
        // has to follow both the reset of g_Display and the installing of the hook.
        SetLiveMode(800, 600, 32);

        // Press sends its keys through SDL's event queue, so the event subsystem has to run before
        // the input manager starts.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        INO_JoyInit(m_window);
        ASSERT_TRUE(InputManagerPC::Get().IsInitialised());
        // The page states live outside the pages and survive their closing. Without the reset, a
        // scroll position or a waiting key capture would carry over into the next test.
        PCMenuOptions_States() = PCMenuOptionsStates{};
        m_manager = m_menus.get();
        m_manager->ShowPage(PCMenu_C_Options, false);
        ASSERT_STREQ(TopName(), "P_Options");
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped early, when there is no manager yet. The
        // pages close first, while input and hooks are still those they were opened with.
        if (m_manager)
            m_manager->CloseAll();
        INO_JoyClose();
        // Events left in the queue would otherwise be read by the first INO_JoyUpdate of a later
        // test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        GameSettingsMgr::Get().Hooks() = m_hooks;
        // The tests move volumes, frequency and tutorials in the one settings object, so both
        // groups return to their defaults, and no profile stays selected.
        GameSettingsMgr::Get().SetAudioDefaults();
        GameSettingsMgr::Get().SetGameDefaults();
        PCHD_SetCurrentProfile(nullptr);
        gm::FrontEndTest::TearDown();
    }

    // Starts from the current record and changes only the mode, so the other video settings stay
    // as they were. The checks at the end show that the settings took the mode over; a failed one
    // ends this helper but not its caller.
    static void SetLiveMode(uint32_t width, uint32_t height, uint32_t depth)
    {
        GameSettingsMgr& s = GameSettingsMgr::Get();
        PCVideoSettings v = s.GetVideoSettings();
        v.ul_Width = width;
        v.ul_Height = height;
        v.ul_Depth = depth;
        v.ul_FullScreen = 1;
        s.ApplyVideoSettings(v);
        ASSERT_EQ(s.GetVideoSettings().ul_Width, width);
        ASSERT_EQ(s.GetVideoSettings().ul_Depth, depth);
    }
    // For tests that answer Yes on leaving a page: the change is written to the selected profile,
    // so there has to be one.
    static void MakeProfile()
    {
        ASSERT_EQ(PCHD_CreateNewProfile(u"Tester"), 0);
        ASSERT_TRUE(PCHD_SetCurrentProfile(u"Tester"));
    }

    MNU_CPage* Top() { return m_manager->GetTopPage(); }
    // Looks on the top page only. A missing name is recorded as a failure and gives null, yet most
    // helpers below use the result directly, so they may only be given names that are on the page
    // now.
    MNU_CElement* Element(const char* name)
    {
        MNU_CElement* e = Top() ? MNU_CUtil::FindElement(Top(), name) : nullptr;
        EXPECT_NE(e, nullptr) << name << " on " << TopName();
        return e;
    }
    // As a click would.
    void Activate(const char* name)
    {
        if (MNU_CFocusable* f = MNU_CUtil::AsFocusable(Element(name)))
            f->Activate();
    }
    // The ASSERT leaves only this helper; a test goes on after a page that did not open, and its
    // next lookups then report the page they really found.
    void Open(const char* button, const char* page)
    {
        Activate(button);
        ASSERT_STREQ(TopName(), page);
    }
    // The arrow keys on the focused slider, as the player moves it.
    void Slide(const char* name, int32_t value)
    {
        // The cast is unchecked, so the name must belong to a slider. Key 39 raises the reading
        // and 37 lowers it, one press at a time, until it matches. The limit of 300 ends the loop
        // for a value the slider cannot reach, and the ASSERT then reports it. No key is sent when
        // the reading matches from the start.
        auto* slider = static_cast<MNU_CSlider*>(Element(name)->GetWidget());
        Focus(name);
        for (int i = 0; i < 300 && slider->GetReading() != value; ++i)
            Key(slider->GetReading() < value ? 39 : 37, true);
        ASSERT_EQ(slider->GetReading(), value) << name;
    }
    int32_t Reading(const char* name) { return static_cast<MNU_CSlider*>(Element(name)->GetWidget())->GetReading(); }
    std::u16string Text(const char* name) { return static_cast<MNU_CText*>(Element(name)->GetWidget())->GetText(); }
    std::u16string Caption(const char* name)
    {
        return static_cast<MNU_CButtonInstance*>(Element(name)->GetWidget())->m_Label;
    }
    // The element itself is the checkable here, unlike the sliders, texts and buttons above, whose
    // state sits in the element's widget.
    bool Checked(const char* name) { return static_cast<MNU_CCheckable*>(Element(name))->IsChecked(); }
    bool Enabled(const char* name) { return MNU_CUtil::AsFocusable(Element(name))->IsEnabled(); }
    void Frames(float seconds, float dt = 0.1f)
    {
        // The small margin absorbs float rounding. For 0.3 s in steps of 0.1 the updates run at t
        // = 0, 0.1 and 0.2, three in all; a sum landing just under 0.3 would otherwise add a
        // fourth, and the tests of exact repeat times would go wrong.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            m_system->GetPageStack()->Update(dt);
    }
    // Hands the key straight to the page stack, past SDL and the input manager. Press takes the
    // other way, which key capture needs.
    void Key(int32_t key, bool down)
    {
        MNU_SKeyEvent e;
        e.m_iKey = key;
        if (down)
            m_system->GetPageStack()->OnKeyDown(&e);
        else
            m_system->GetPageStack()->OnKeyUp(&e);
    }
    // The old element loses focus before the new one gains it. Both the element and the page are
    // told, since the page keeps its own record of which element is focused.
    void Focus(const char* name)
    {
        MNU_CFocusable* f = MNU_CUtil::AsFocusable(Element(name));
        if (MNU_CFocusable* old = Top()->GetFocused())
            old->Unfocus();
        f->Focus();
        Top()->SetFocused(f);
    }
    // A key pressed and released on the keyboard, seen by the input manager.
    static void Press(SDL_Scancode sc)
    {
        // Down and up each get an update of their own, so the input manager sees the key held once
        // and then released. Only the scancode is filled in.
        for (bool down : {true, false})
        {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.scancode = sc;
            ASSERT_EQ(SDL_PushEvent(&e), 1);
            INO_JoyUpdate();
        }
    }
    // An empty slot gives {-1, -1}. Device and control are unsigned bytes, so no real binding can
    // look like that.
    static std::pair<int, int> Binding(uint32_t action, uint32_t slot)
    {
        uint8_t device = 0, control = 0;
        if (!InputManagerPC::Get().GetBinding(action, slot, device, control))
            return {-1, -1};
        return {device, control};
    }

    PCMenuManager* m_manager = nullptr;
    GameSettingsHooks m_hooks;
};

TEST_F(OptionsPagesTest, HubOpensEachOptionsPageAndBackCloses)
{
    const struct
    {
        const char* m_szButton;
        const char* m_szPage;
    } cases[] = {{"Video", "P_VideoMenu"},
                 {"Sounds", "P_SoundsMenu"},
                 {"Controls", "P_ControlsMenu"},
                 {"Game", "P_GameOptions"}};
    // Each round ends on P_Options again, which is where the next round's button is looked up.
    for (const auto& c : cases)
    {
        Open(c.m_szButton, c.m_szPage);
        Activate("Back");
        EXPECT_STREQ(TopName(), "P_Options") << "nothing changed: no question";
    }
    Activate("Back");
    EXPECT_TRUE(m_manager->IsNoPageOpen());
}

TEST_F(OptionsPagesTest, SoundSlidersSetTheGroupVolumesAndShowWholePercents)
{
    Open("Sounds", "P_SoundsMenu");
    // With the default volumes the sliders start at their upper end.
    EXPECT_EQ(Reading("MusicSlider"), 100);
    EXPECT_EQ(Text("MusicVal"), u"100%");
    // The rows run in order on one open page. At the ends the volume is exactly 0 or 1; in between
    // it lies half a percent above the reading, so 50 sets 0.505 while the text still shows 50%.
    // The decibels are 20 times the base ten logarithm: 0.505 gives about -5.934. Silence, which
    // has no logarithm, is -96.
    const struct
    {
        const char* m_szSlider;
        const char* m_szText;
        int32_t m_iGroup;
        int32_t m_iValue;
        float m_fVolume;
        const char16_t* m_szShown;
        float m_fDecibels; // what the sound group is set to
    } cases[] = {{"MusicSlider", "MusicVal", 0, 0, 0.0f, u"0%", -96.0f},
                 {"VoicesSlider", "VoicesVal", 1, 1, 0.015f, u"1%", -36.478f},
                 {"EffectsSlider", "EffectsVal", 2, 50, 0.505f, u"50%", -5.934f},
                 {"MusicSlider", "MusicVal", 0, 44, 0.445f, u"44%", -7.033f},
                 {"MusicSlider", "MusicVal", 0, 100, 1.0f, u"100%", 0.0f}};
    for (const auto& c : cases)
    {
        // Emptied so that back() can only come from this slide. Each row must therefore name a
        // value the slider does not already have: otherwise Slide sends no key and the list stays
        // empty.
        gm::g.GroupVolumes.clear();
        Slide(c.m_szSlider, c.m_iValue);
        EXPECT_FLOAT_EQ(GameSettingsMgr::Get().GetVolume(c.m_iGroup), c.m_fVolume) << c.m_iValue;
        ASSERT_FALSE(gm::g.GroupVolumes.empty()) << c.m_szSlider;
        EXPECT_EQ(gm::g.GroupVolumes.back().first, c.m_iGroup);
        EXPECT_NEAR(gm::g.GroupVolumes.back().second, c.m_fDecibels, 0.01f) << c.m_iValue;
        EXPECT_EQ(Text(c.m_szText), c.m_szShown);
        EXPECT_EQ(Reading(c.m_szSlider), c.m_iValue);
    }
    // Choices are checked from the settings; EAX cannot be used without a
    // running sound engine.
    Activate("VirtualizationFull");
    EXPECT_EQ(GameSettingsMgr::Get().Get3DQuality(), 2u);
    EXPECT_TRUE(Checked("VirtualizationFull"));
    EXPECT_FALSE(Checked("VirtualizationNone"));
    Activate("3DAudioOff");
    EXPECT_FALSE(GameSettingsMgr::Get().GetHardwareSound());
    EXPECT_TRUE(Checked("3DAudioOff"));
    EXPECT_FALSE(Enabled("EAXOn"));
}

TEST_F(OptionsPagesTest, SoundBackWithChangesAsksYesNoCancel)
{
    MakeProfile();
    Open("Sounds", "P_SoundsMenu");
    // The volume goes from 1.0 to 0.505, and the three answers below are judged against these two
    // numbers.
    Slide("EffectsSlider", 50);

    // Cancel stays with the change; the box's default is Cancel.
    Activate("Back");
    ASSERT_STREQ(TopName(), "P_MessageBoxYNC");
    EXPECT_STREQ(m_manager->GetMessageName(), "SoundApplyConfirm");
    ASSERT_NE(Top()->GetFocused(), nullptr);
    EXPECT_STREQ(Top()->GetFocused()->GetName(), "Cancel");
    Activate("Cancel");
    ASSERT_STREQ(TopName(), "P_SoundsMenu");
    EXPECT_FLOAT_EQ(GameSettingsMgr::Get().GetVolume(2), 0.505f);

    // No restores what held when the page opened.
    Activate("Back");
    // The question came up again because Cancel had left the change in place.
    Activate("No");
    EXPECT_STREQ(TopName(), "P_Options");
    EXPECT_FLOAT_EQ(GameSettingsMgr::Get().GetVolume(2), 1.0f);

    // Yes keeps the change and writes it to the profile.
    Open("Sounds", "P_SoundsMenu");
    Slide("MusicSlider", 20);
    Activate("Back");
    Activate("Yes");
    EXPECT_STREQ(TopName(), "P_Options");
    // Puts another value in memory first. Without it, 0.205 would still be there from the slider
    // and the check would pass even if nothing had been written.
    GameSettingsMgr::Get().SetVolume(0, 1.0f);
    ASSERT_TRUE(PCHD_LoadProfile(u"Tester"));
    EXPECT_FLOAT_EQ(GameSettingsMgr::Get().GetVolume(0), 0.205f);
}

TEST_F(OptionsPagesTest, AProfileThatCannotBeWrittenKeepsThePage)
{
    MakeProfile();
    Open("Sounds", "P_SoundsMenu");
    Slide("MusicSlider", 30);
    // A file where the profiles' folder was: nothing can be written there.
    std::filesystem::remove_all(WorkFolder() / "Profiles");
    // The folder has to be gone before a file can take its name. The profile stays selected, so
    // Yes still tries to save it. SetUp of the next test deletes the file.
    WriteFile(WorkFolder() / "Profiles", std::string("x"));
    Activate("Back");
    Activate("Yes");
    ASSERT_STREQ(TopName(), "P_MessageBoxOK");
    EXPECT_STREQ(m_manager->GetMessageName(), "ProfileSavingFailed");
    Activate("OK");
    EXPECT_STREQ(TopName(), "P_SoundsMenu");
    EXPECT_FLOAT_EQ(GameSettingsMgr::Get().GetVolume(0), 0.305f);
}

TEST_F(OptionsPagesTest, ResolutionSliderRunsOverTheSortedModes)
{
    Open("Video", "P_VideoMenu");
    auto* slider = static_cast<MNU_CSlider*>(Element("ResolutionSlider")->GetWidget());
    // Hardware.INI lists four modes but the slider has three positions, 0 to 2: the 16 bit 800x600
    // adds none.
    EXPECT_EQ(Reading("ResolutionSlider"), 0) << "800, 1024, 1280 wide";
    EXPECT_EQ(Text("ResolutionVal"), u"800x600x32");
    Slide("ResolutionSlider", 2);
    EXPECT_EQ(Text("ResolutionVal"), u"1280x800x32");
    EXPECT_FALSE(slider->CanIncrease()) << "the last mode ends the slider";
    // Nothing is applied before the page is left.
    EXPECT_EQ(GameSettingsMgr::Get().GetVideoSettings().ul_Width, 800u);
}

// Leaving the video page after a mode change shows the timed box; only Yes
// keeps the new mode.
TEST_F(OptionsPagesTest, ModeChangeMustBeConfirmedWithinTheTimedBox)
{
    // Each row ends on P_Options, so the next can open the video page again. The rows differ only
    // in how the second box ends.
    const struct
    {
        const char* m_szAnswer; // null: let the box run out
        uint32_t m_uWidth;
    } cases[] = {{"Yes", 1280}, {"No", 800}, {nullptr, 800}};
    for (const auto& c : cases)
    {
        // The Yes row leaves 1280 as the live mode. Starting again from 800 makes position 2 a
        // change in each row and gives the mode that No and the timeout must return to.
        SetLiveMode(800, 600, 32);
        Open("Video", "P_VideoMenu");
        Slide("ResolutionSlider", 2);
        Activate("Back");
        ASSERT_STREQ(m_manager->GetMessageName(), "VideoBackConfrim");
        // This first Yes only agrees to apply. The new mode is then set at once and the timed box
        // asks whether to keep it.
        Activate("Yes");
        ASSERT_STREQ(TopName(), "P_MessageBoxYNTimed");
        EXPECT_STREQ(m_manager->GetMessageName(), "VideoApplyValidation");
        EXPECT_EQ(GameSettingsMgr::Get().GetVideoSettings().ul_Width, 1280u) << "applied while asking";
        if (c.m_szAnswer)
            Activate(c.m_szAnswer);
        else
        {
            // Brackets the time limit: after 14.5 s the box must still be open, and 0.6 s later,
            // at 15.1 s, it must have closed as if answered No.
            Frames(14.5f);
            ASSERT_STREQ(TopName(), "P_MessageBoxYNTimed");
            Frames(0.6f);
        }
        EXPECT_STREQ(TopName(), "P_Options") << (c.m_szAnswer ? c.m_szAnswer : "timeout");
        EXPECT_EQ(GameSettingsMgr::Get().GetVideoSettings().ul_Width, c.m_uWidth)
            << (c.m_szAnswer ? c.m_szAnswer : "timeout");
    }
}

TEST_F(OptionsPagesTest, UnchangedVideoRecordLeavesWithoutAskingEvenAfterAPanelSwitch)
{
    Open("Video", "P_VideoMenu");
    EXPECT_EQ(Text("Item1_Label"), u"Special effects") << "the effects panel comes first";
    // Both panels share the same row elements. Switching rewrites their labels and captions and
    // hides the choices a row does not use, as with the third choice of row 2 here. None of this
    // touches the video record.
    Activate("Basic");
    EXPECT_EQ(Text("Item1_Label"), u"Texture filtering");
    EXPECT_EQ(Caption("Item2_Choice1"), u"On");
    EXPECT_FALSE(MNU_CUtil::FindElement(Top(), "Item2_Choice3")->m_bVisible);
    Activate("Back");
    EXPECT_STREQ(TopName(), "P_Options");
    EXPECT_EQ(g_Display.m_iApplied, 1) << "only the test's own mode";
}

TEST_F(OptionsPagesTest, SixteenBitDepthSwitchesColourDiffusionOffAndDisablesIt)
{
    Open("Video", "P_VideoMenu");
    Open("Advanced", "P_VideoAdvanced");
    Activate("ColorDiffusionOn");
    EXPECT_TRUE(Checked("ColorDiffusionOn"));
    // Enabled here, so the hardware allows it and only the change of depth below can be what
    // disables it.
    EXPECT_TRUE(Enabled("ColorDiffusionOn"));
    EXPECT_FALSE(Enabled("BitDepth16")) << "the depth choices are shown, not offered";
    // The choice is disabled for the player; its handler still answers.
    auto* depth16 = MNU_CUtil::AsFocusable(Element("BitDepth16"));
    depth16->NotifyHandlers([&](MNU_CHandler* h) { return h->OnActivate(depth16); });
    EXPECT_TRUE(Checked("BitDepth16"));
    EXPECT_FALSE(Checked("ColorDiffusionOn"));
    EXPECT_FALSE(Enabled("ColorDiffusionOn"));
    EXPECT_FALSE(Enabled("ColorDiffusionOff"));

    // Back on the video page the working record keeps the advanced edits.
    Activate("Back");
    // The advanced page closes without a question of its own. Its edits go into the record shared
    // with the video page, so the depth appears in the resolution text, and it is the video page
    // that finds a difference and asks.
    ASSERT_STREQ(TopName(), "P_VideoMenu");
    EXPECT_EQ(Text("ResolutionVal"), u"800x600x16");
    Activate("Back");
    EXPECT_STREQ(m_manager->GetMessageName(), "VideoBackConfrim");
}

TEST_F(OptionsPagesTest, ControlsListScrollsBetweenItsEnds)
{
    Open("Controls", "P_ControlsMenu");
    EXPECT_EQ(Text("Action_1"), u"Forward");
    EXPECT_FALSE(Enabled("ActionUp"));
    // Checking the button each time stops the loop at the end of the list. Twelve steps are
    // needed, so 20 leaves room and still bounds the loop.
    for (int i = 0; i < 20; ++i)
        if (Enabled("ActionDown"))
            Activate("ActionDown");
    // Six rows are shown, so with 12 as the first they hold entries 12 to 17, and 17 is the last
    // of the list.
    EXPECT_EQ(PCMenuOptions_States().m_Controls.m_iFirstShown, 12);
    EXPECT_EQ(Text("Action_6"), u"Look right") << "action 42 ends the list";
    EXPECT_EQ(Text("Action_1"), u"Look");
    EXPECT_FALSE(Enabled("ActionDown"));
    for (int i = 0; i < 20; ++i)
        if (Enabled("ActionUp"))
            Activate("ActionUp");
    EXPECT_EQ(PCMenuOptions_States().m_Controls.m_iFirstShown, 0);
    EXPECT_EQ(Text("Action_1"), u"Forward");
}

TEST_F(OptionsPagesTest, HoldingTheScrollRepeatsAfterFourTenthsThenEveryFifteenHundredths)
{
    Open("Controls", "P_ControlsMenu");
    PCMenuControlsState& state = PCMenuOptions_States().m_Controls;
    Focus("ActionDown");
    // The hold starts with the release of key 32, sent here without a press. That alone does not
    // scroll: 0.3 s later the list is still at 0.
    Key(32, false);
    ASSERT_TRUE(state.m_bHolding);
    Frames(0.3f);
    EXPECT_EQ(state.m_iFirstShown, 0);
    Frames(0.1f);
    EXPECT_EQ(state.m_iFirstShown, 1) << "first repeat at 0.4 s";
    // Repeats happen only in updates. The second is due at 0.55 s, so the update at 0.5 s is too
    // early and the one at 0.6 s brings it.
    Frames(0.1f);
    EXPECT_EQ(state.m_iFirstShown, 1);
    Frames(0.1f);
    EXPECT_EQ(state.m_iFirstShown, 2) << "then every 0.15 s";
    // Finer frames, so that 0.3 s holds exactly two more repeats of 0.15 s: from 2 to 4.
    Frames(0.3f, 0.05f);
    EXPECT_EQ(state.m_iFirstShown, 4);
    // A press of the pointer ends the hold.
    MNU_SPointerEvent down;
    down.m_iButtons = 1;
    // Sent directly to the widget, without a position on the page. The full second that follows
    // would bring several repeats if the hold still ran.
    Element("ActionDown")->GetWidget()->OnPointerDown(Element("ActionDown"), down);
    EXPECT_FALSE(state.m_bHolding);
    Frames(1.0f);
    EXPECT_EQ(state.m_iFirstShown, 4);
}

TEST_F(OptionsPagesTest, CaptureEndingsOnAKeyCell)
{
    // The table gives the actions in the order of the list, so entry 0 is row 1 while the list is
    // at its top. Key_1_1 and Key_1_2 are that row's slots 0 and 1.
    const uint32_t forward = PCMenuControlsState::c_aActions[0];
    const std::pair<int, int> before = Binding(forward, 0);
    ASSERT_NE(before.first, -1) << "the defaults bind forward";
    // The order matters: Escape must find the default binding still there, and the caption check
    // after the loop needs the slot that Backspace emptied last.
    const struct
    {
        SDL_Scancode m_Key;
        std::pair<int, int> m_Expected;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, before},      // cancel: nothing changes
        {SDL_SCANCODE_BACKSPACE, {-1, -1}}, // clear: the slot is emptied
    };
    Open("Controls", "P_ControlsMenu");
    for (const auto& c : cases)
    {
        Focus("Key_1_1");
        // Key 13 on the focused cell starts the capture. It goes to the page only, so the input
        // manager does not take it for the key being captured.
        Key(13, true);
        ASSERT_EQ(PCMenuOptions_States().m_Controls.m_iState, PCMenuControlsState::WaitingForKey);
        Key(13, false);
        Frames(0.1f);
        EXPECT_EQ(Caption("Key_1_1"), u"_") << "blinks while waiting";
        Press(c.m_Key);
        // Gives the page an update in which to take up the captured key before the state is
        // checked.
        Frames(0.1f);
        EXPECT_EQ(PCMenuOptions_States().m_Controls.m_iState, PCMenuControlsState::Idle);
        EXPECT_STREQ(TopName(), "P_ControlsMenu");
        EXPECT_EQ(Binding(forward, 0), c.m_Expected) << c.m_Key;
    }
    EXPECT_EQ(Caption("Key_1_1"), u" ") << "an empty slot shows a blank";
}

TEST_F(OptionsPagesTest, RebindingAskesOnlyWhenAnotherActionHasTheKey)
{
    // The numbers in a binding are the input manager's own, not SDL scancodes: W is control 17 and
    // S is 31, both on device 0.
    const uint32_t forward = PCMenuControlsState::c_aActions[0];
    const std::pair<int, int> forwardKey = Binding(forward, 0);
    ASSERT_EQ(forwardKey.first, 0);
    Open("Controls", "P_ControlsMenu");

    // Forward's own key in its second slot: bound at once, no question.
    Activate("Key_1_2");
    ASSERT_EQ(PCMenuOptions_States().m_Controls.m_iState, PCMenuControlsState::WaitingForKey);
    Press(static_cast<SDL_Scancode>(SDL_SCANCODE_W));
    Frames(0.1f);
    EXPECT_STREQ(TopName(), "P_ControlsMenu");
    EXPECT_EQ(Binding(forward, 1).second, 17);

    // Backward's key on forward's first slot: asked, then moved on Yes.
    const uint32_t backward = PCMenuControlsState::c_aActions[2];
    const std::pair<int, int> backKey = Binding(backward, 0);
    ASSERT_EQ(backKey, std::make_pair(0, 31)) << "S is backward's";
    Activate("Key_1_1");
    Press(SDL_SCANCODE_S);
    Frames(0.1f);
    ASSERT_STREQ(TopName(), "P_MessageBoxYN");
    EXPECT_STREQ(m_manager->GetMessageName(), "BindReplaceConfirm");
    EXPECT_EQ(Binding(backward, 0), backKey) << "nothing moves before the answer";
    // Yes moves the key: forward gets it and backward loses it, so the two never share it after a
    // question.
    Activate("Yes");
    EXPECT_STREQ(TopName(), "P_ControlsMenu");
    EXPECT_EQ(Binding(forward, 0), backKey);
    EXPECT_NE(Binding(backward, 0), backKey);

    // Changed bindings make Back ask; No restores them.
    Activate("Back");
    EXPECT_STREQ(m_manager->GetMessageName(), "ControlsBackConfrim");
    Activate("No");
    EXPECT_STREQ(TopName(), "P_Options");
    // No undoes both sides of the move, the key forward gained and the one backward lost.
    EXPECT_EQ(Binding(forward, 0), forwardKey);
    EXPECT_EQ(Binding(backward, 0), backKey);
}

TEST_F(OptionsPagesTest, GameOptionsFrequencyAndDefaults)
{
    Open("Game", "P_GameOptions");
    EXPECT_EQ(Text("FrequencyVal"), u"Often");
    // Frequency and tutorials are both moved off their defaults, so that the reset further down
    // has something to put back. The setting changes with the slider, before the page is left.
    Slide("FrequencySlider", 3);
    EXPECT_EQ(GameSettingsMgr::Get().GetFrequency(), 3u);
    EXPECT_EQ(Text("FrequencyVal"), u"Always");
    Activate("TutorialsOff");
    EXPECT_TRUE(Checked("TutorialsOff"));
    Activate("DefaultSettings");
    ASSERT_STREQ(m_manager->GetMessageName(), "GameOptionsDefaultConfirm");
    Activate("Yes");
    ASSERT_STREQ(TopName(), "P_GameOptions");
    EXPECT_EQ(GameSettingsMgr::Get().GetFrequency(), 2u);
    EXPECT_TRUE(GameSettingsMgr::Get().GetTutorials());
    EXPECT_TRUE(Checked("TutorialsOn"));
    Activate("Back");
    EXPECT_STREQ(TopName(), "P_Options") << "the defaults are the new snapshot";
}
} // namespace
