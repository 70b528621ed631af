// Private to the options pages: the question states that outlive the
// handler objects (a package reload makes fresh handlers), and the small
// helpers the pages share.
#pragma once

#include "GameSettingsMgr.h"
#include "MNU_Handlers.h"

#include <cstdint>
#include <vector>

class MNU_CElement;
class MNU_CPage;
class MNU_CSlider;

// Sound and game options pages: 0 nothing asked, 1 defaults asked, 2 back
// asked, 3 saving failed.
struct PCMenuSimplePageState
{
    int32_t m_iState = 0;
};

struct PCMenuVideoState
{
    enum : int32_t
    {
        Idle = 0,
        DefaultsAsked = 2,
        ValidateDefaults = 3,
        BackAsked = 5,
        ValidateBack = 6,
        SavingFailed = 7,
    };
    int32_t m_iState = Idle;
    // 0 none yet, 1 "Basic", 2 "Effects".
    int32_t m_iPanel = 0;
    // The advanced page is open over the video page: coming back keeps the
    // working record instead of starting afresh.
    bool m_bAdvancedOpen = false;
    PCVideoSettings m_Working{};
    PCVideoSettings m_Saved{};
    struct Mode
    {
        uint32_t m_uWidth;
        uint32_t m_uHeight;
        uint32_t m_uDepth;
    };
    std::vector<Mode> m_Modes;
    // -1 when the record's mode is not in the list.
    int32_t m_iCurrentMode = -1;
};

struct PCMenuControlsState
{
    enum : int32_t
    {
        Idle = 0,
        DefaultsAsked = 1,
        WaitingForKey = 2,
        BackAsked = 3,
        ReplaceAsked = 4,
        SavingFailed = 5,
    };
    static constexpr int32_t c_iRows = 6;
    static constexpr int32_t c_iActionCount = 18;
    static constexpr int32_t c_iLastFirstShown = c_iActionCount - c_iRows;
    static const uint32_t c_aActions[c_iActionCount];

    int32_t m_iState = Idle;
    bool m_bKeyboardMode = true;
    int32_t m_iFirstShown = 0;
    uint32_t m_uAction = 0;
    uint32_t m_uSlot = 0;
    uint32_t m_uPendingDevice = 0;
    uint32_t m_uPendingControl = 0;
    bool m_bHolding = false;
    // -1 up, +1 down.
    int32_t m_iHoldDirection = 0;
    bool m_bHoldRepeating = false;
    float m_fHoldTimer = 0.0f;
    float m_fBlinkTimer = 0.0f;
    char m_szCell[16] = {};
};

struct PCMenuOptionsStates
{
    PCMenuSimplePageState m_Sound;
    PCMenuSimplePageState m_Game;
    PCMenuVideoState m_Video;
    PCMenuControlsState m_Controls;
};

// The one set of states, kept across showings and package reloads.
PCMenuOptionsStates& PCMenuOptions_States();

// 0 for 0, else (v + 0.5) / 100, at most 1.
float PCMenuOptions_SliderToUnit(int32_t value);
// Sets a text widget from narrow text (the local settings are narrow).
void PCMenuOptions_SetNarrowText(const char* element, const char* text);
// Writes the current profile; true when there is none to write.
bool PCMenuOptions_WriteProfile();
// The slider of the top page, or null.
MNU_CSlider* PCMenuOptions_FindSlider(const char* name);
bool PCMenuOptions_Is(const MNU_CElement* element, const char* name);

// Sound 1, then the kind-2 box when something changed (state := asked),
// else straight back (state := 0).
void PCMenuOptions_AskBack(int32_t& state, bool changed, int32_t asked, const char* message);
// Sound 1 and the kind-1 box (default No) for the defaults.
void PCMenuOptions_AskDefaults(int32_t& state, int32_t asked, const char* message);
// The kind-0 box telling that the profile could not be written.
void PCMenuOptions_ShowSavingFailed(int32_t& state, int32_t failed);

// The game settings' defaults, taken as the snapshot and sent to the
// scripts (each setter sends its message).
void PCMenuOptions_SetGameDefaults();

// Word n (0-19) of a video record.
uint32_t& PCMenuOptions_VideoWord(PCVideoSettings& record, int32_t n);
bool PCMenuOptions_VideoDiffers(const PCVideoSettings& a, const PCVideoSettings& b);

// The sound and game pages ask and answer alike; they differ in what they
// check, reset, restore, keep and show.
class PCMenuSimpleElementHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override;

protected:
    virtual PCMenuSimplePageState& State() = 0;
    virtual bool Changed() = 0;
    virtual const char* BackMessage() = 0;
    virtual const char* DefaultsMessage() = 0;
    // The page's own elements.
    virtual bool Choose(MNU_CElement* element) = 0;
};

class PCMenuSimplePageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage* page) override;

protected:
    virtual PCMenuSimplePageState& State() = 0;
    virtual void SetDefaults() = 0;
    virtual void Restore() = 0;
    virtual void Snapshot() = 0;
    // Fills the page's widgets once the answers are dealt with.
    virtual void Present(MNU_CPage* page) = 0;
};

void PCMenuSoundPage_Register(class PCMenuManager& manager);
void PCMenuGamePage_Register(class PCMenuManager& manager);
void PCMenuVideoPages_Register(class PCMenuManager& manager);
void PCMenuControlsPage_Register(class PCMenuManager& manager);
