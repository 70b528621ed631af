// The load page (main-menu package) and the save page (in-game package):
// the current profile's saved games, newest first, with the save point's
// name, the play time, the completion and a picture of the save point.
#include "AIfunctions_sav.h"
#include "AIinterp.h"
#include "ENGloop.h"
#include "MNU_Area.h"
#include "MNU_Element.h"
#include "MNU_ImageKesh.h"
#include "MNU_KeshFiles.h"
#include "MNU_List.h"
#include "MNU_MaterialKesh.h"
#include "PCClock.h"
#include "PCGraphicsDraw.h"
#include "PCHD.h"
#include "PCLocalSettings.h"
#include "PCMenuGlue.h"
#include "PCMenuPages.h"
#include "PCMenuSaveList.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Runs the load page and the save page, which share their helpers but each keep their own
// PCMenuSaveListPage. OnShow binds the widgets, settles a question left open by a message box, and
// fills the list; OnUpdate follows the highlighted row; OnHide frees the save list and the picture
// unless something still needs them. Each row carries its save-list index as its value, so the
// order on screen is independent of the profile layer's order. Deleting and overwriting happen
// only on the return from a box answered with Yes.
constexpr int32_t c_DeleteAsked = 1;
constexpr int32_t c_OverwriteAsked = 2;
constexpr uint32_t c_SavePointNames = 0x0B004F7D;

PCMenuManager& Manager()
{
    return *PCMenuManager::m_pInstance;
}

// Gives null if nothing is bound or the widget is not a list, which CurrentRow then reports as -1
// and RowValue as -2.
MNU_CList* ListOf(const PCMenuSaveListPage& p)
{
    MNU_CWidget* widget = p.m_pList ? p.m_pList->GetWidget() : nullptr;
    return widget && widget->GetType() == MNU_WT_LIST ? static_cast<MNU_CList*>(widget) : nullptr;
}

int32_t CurrentRow(const PCMenuSaveListPage& p)
{
    MNU_CList* list = ListOf(p);
    return list ? list->m_iCurrentItem : -1;
}

// The save-list index of a row; -1 for the new-save row, and -2 for no row.
int32_t RowValue(const PCMenuSaveListPage& p, int32_t row)
{
    MNU_CList* list = ListOf(p);
    if (!list || row < 0 || row >= static_cast<int32_t>(list->m_Items.size()))
        return -2;
    return list->m_Items[static_cast<size_t>(row)].m_iValue;
}

// The text entry is the save point itself, not the reduced picture index.
std::u16string SavePointName(uint32_t savePoint)
{
    AI_tdst_TextRef ref;
    AI_MakeTextRef(c_SavePointNames, static_cast<int32_t>(savePoint), &ref);
    return PCMenuPages_Widen(AI_GetTextRefString(&ref));
}

// Needs a bound list with its columns looked up: Fill checks for the list first, and Bind must
// have run before that.
void AddRow(PCMenuSaveListPage& p, const char* section, const std::u16string& caption, int32_t value,
            uint32_t seconds, uint32_t savePoint)
{
    MNU_CList* list = ListOf(p);
    const int row = list->AddItem(caption, value);
    list->SetCell(row, p.m_iCaptionColumn, caption);
    list->SetCell(row, p.m_iTimeColumn, PCMenuSaveList_FormatTime(PCLocalSettings::Get().GetText(section, "SaveTime"),
                                                                 seconds).c_str());
    char pct[16];
    std::snprintf(pct, sizeof(pct), "%u%%", static_cast<unsigned>(PCMenuSaveList_Percent(savePoint)));
    list->SetCell(row, p.m_iPctColumn, pct);
}

// The save page starts with a row for a new save, of the game as it is now.
void Fill(PCMenuSaveListPage& p, const char* section, bool newSaveRow)
{
    MNU_CList* list = ListOf(p);
    if (!list)
        return;
    list->Clear();
    if (newSaveRow)
    {
        // A negative index would turn into a huge unsigned number, so it is raised to 0 first.
        const uint32_t savePoint = static_cast<uint32_t>(std::max(PCHD_GetSavePointIndex(), 0));
        AddRow(p, section, PCLocalSettings::Get().GetWideText(section, "EmptySlot"), -1,
               static_cast<uint32_t>(std::max(PCClock_GetGameSeconds(), 0)), savePoint);
    }
    for (const PCMenuSaveInfo& save : PCMenuSaveList_Sorted())
        AddRow(p, section, SavePointName(save.m_ulSavePoint), save.m_iIndex, save.m_ulSeconds, save.m_ulSavePoint);
    // Row 0 is the new-save row on the save page and the newest save on the load page.
    list->m_iCurrentItem = list->m_Items.empty() ? -1 : 0;
}

// Binds the page's widgets; the columns are looked up once.
void Bind(PCMenuSaveListPage& p, MNU_CPage* page, const char* listName)
{
    p.m_pPage = page;
    p.m_pList = PCMenuPages_Find(page, listName);
    // The key repeat works on the same list element, so it is bound along with the page.
    p.m_Repeat.m_pList = p.m_pList;
    MNU_CList* list = ListOf(p);
    if (list && p.m_iCaptionColumn < 0)
    {
        p.m_iCaptionColumn = list->FindColumn("Caption");
        p.m_iTimeColumn = list->FindColumn("Time");
        p.m_iPctColumn = list->FindColumn("Pct");
    }
}

// Reads the saves afresh. Until Fill runs again, the values in the rows still belong to the old
// list.
void RebuildSaveList()
{
    PCHD_FreeSaveList();
    PCHD_EnumSaves();
}

void DeleteCurrentSave(const PCMenuSaveListPage& p)
{
    // The new-save row gives -1 and a missing row -2, so neither deletes anything; the list is
    // rebuilt all the same.
    const int32_t save = RowValue(p, CurrentRow(p));
    if (save >= 0)
        PCHD_DeleteSave(save);
    RebuildSaveList();
}

// The save list stays if a load or save message with an index into it has just been sent. The
// picture goes in either case, and index -1 makes the next draw load it again.
void Unbind(PCMenuSaveListPage& p, bool keepList)
{
    if (!keepList)
        PCHD_FreeSaveList();
    delete p.m_pPicture;
    p.m_pPicture = nullptr;
    p.m_iPictureIndex = -1;
}

// Row changes: sound 0. Returns whether the row changed.
bool TrackRow(PCMenuSaveListPage& p, float dt)
{
    // The repeat may move the highlight, so it runs before the row is compared.
    PCMenuListRepeat_Update(p.m_Repeat, dt);
    const int32_t row = CurrentRow(p);
    // The pages set the last row right after Fill, so that a freshly filled list makes no sound.
    if (row == p.m_iLastRow)
        return false;
    p.m_iLastRow = row;
    PCMenuGlue_PlayMenuSound(0);
    return true;
}

PCMenuSaveListPage& Load()
{
    return PCMenu_gst_Pages.m_Load;
}

PCMenuSaveListPage& Save()
{
    return PCMenu_gst_Pages.m_Save;
}

// Expects a row that holds a save; both callers check that RowValue is not negative.
void LoadRow(int32_t row)
{
    PCMenuManager& m = Manager();
    PCMenuGlue_PlayMenuSound(1);
    // OnHide reads this flag to decide whether to free the save list, so it must be set before
    // CloseAll.
    m.SetKeepLoadList(true);
    // The message carries the save-list index, not the row: if the newest save has index 3, row 0
    // sends 3.
    PCMenuGlue_SendLoadMsg(RowValue(Load(), row));
    m.CloseAll();
    m.SetReleaseMainMenu();
}

void AskDelete(PCMenuSaveListPage& p)
{
    PCMenuGlue_PlayMenuSound(1);
    // Set before the box opens, because OnHide looks at it to keep the list and OnShow to know
    // which question was answered.
    p.m_iState = c_DeleteAsked;
    Manager().ShowMessageBox(PCMenu_C_BoxYesNo, "SaveDeleteConfirm", PCMenu_C_DefaultNo);
}

class LoadElementHandler : public PCMenuListPageHandler
{
public:
    LoadElementHandler() : PCMenuListPageHandler(PCMenu_gst_Pages.m_Load.m_Repeat, "SaveLoadList") {}

    bool OnActivate(MNU_CElement* element) override
    {
        if (PCMenuPages_Is(element, "Back"))
        {
            PCMenuGlue_PlayMenuSound(1);
            Manager().Back();
        }
        else if (PCMenuPages_Is(element, "Delete"))
            AskDelete(Load());
        else if (PCMenuPages_Is(element, "Load"))
        {
            // With an empty list the value is -2, so the button does nothing.
            if (RowValue(Load(), CurrentRow(Load())) >= 0)
                LoadRow(CurrentRow(Load()));
        }
        else if (!IsList(element))
            return false;
        return true;
    }

    // Loads the row under the pointer directly, without making it current first.
    bool OnDoubleClick(MNU_CElement* element, const MNU_SPointerEvent& event) override
    {
        if (!IsList(element))
            return false;
        const int32_t row = RowAt(element, event);
        if (RowValue(Load(), row) < 0)
            return false;
        LoadRow(row);
        return true;
    }
};

// Keeps the save list while its delete question is open, so that the answer still finds the
// highlighted save.
class LoadPageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage* page) override
    {
        PCMenuSaveListPage& p = Load();
        Bind(p, page, "SaveLoadList");
        PCMenuListRepeat_End(p.m_Repeat);
        if (p.m_iState == c_DeleteAsked)
        {
            // Cleared before Back can hide the page, so that OnHide does not take the question for
            // open and frees the list.
            p.m_iState = 0;
            if (Manager().TakeAnswer() == PCMenu_C_AnswerYes)
            {
                // Must come before Fill, since it finds the save through the row that is still
                // highlighted.
                DeleteCurrentSave(p);
                // When the last save is gone there is nothing to load, so the page is left.
                // Otherwise, and after a No as well, the list is filled again and the highlight
                // returns to row 0.
                if (PCHD_GetSaveCount() == 0)
                {
                    Manager().Back();
                    return true;
                }
            }
        }
        else
        {
            // A fresh opening reads the saves from the start; on the return from a box the list is
            // still there.
            PCHD_ClearResults();
            PCHD_EnumSaves();
        }
        Fill(p, "P_LoadSavedGame", false);
        p.m_iLastRow = CurrentRow(p);
        PCMenuPages_FocusDefault(page, false);
        return true;
    }

    bool OnHide(MNU_CPage*) override
    {
        PCMenuSaveListPage& p = Load();
        // While the delete question is open, both the list and the picture stay.
        if (p.m_iState == 0)
            Unbind(p, Manager().GetKeepLoadList());
        return true;
    }

    bool OnUpdate(MNU_CPage*, float dt) override
    {
        TrackRow(Load(), dt);
        return false;
    }
};

// Row 0 sends -1, which asks for a new save; any other row sends the index of the save to replace.
// As in LoadRow, the keep flag has to be set before the pages close.
void SaveRow(int32_t row)
{
    PCMenuManager& m = Manager();
    m.SetKeepSaveList(true);
    ENG_gi_AppInactive = 0;
    PCMenuGlue_SendSaveMsg(RowValue(Save(), row));
    m.CloseAll();
}

// The first row makes a new save; any other is overwritten once confirmed.
void ChooseSaveRow(int32_t row)
{
    PCMenuGlue_PlayMenuSound(1);
    if (row > 0)
    {
        // Nothing is written yet: OnShow calls SaveRow once the answer is Yes. Row -1, for no
        // selection, plays the sound and does nothing more.
        Save().m_iState = c_OverwriteAsked;
        Manager().ShowMessageBox(PCMenu_C_BoxYesNo, "SaveOverwriteConfirm", PCMenu_C_DefaultNo);
    }
    else if (row == 0)
        SaveRow(row);
}

// Names the current save point while the new-save row is highlighted. For other rows a single
// space replaces the text left from before.
void ShowSaveDescription(const PCMenuSaveListPage& p)
{
    const std::u16string name = CurrentRow(p) == 0
                                    ? SavePointName(static_cast<uint32_t>(std::max(PCHD_GetSavePointIndex(), 0)))
                                    : u" ";
    PCMenuPages_SetText(p.m_pPage, "SaveGameDesc", name.c_str());
}

class SaveElementHandler : public PCMenuListPageHandler
{
public:
    SaveElementHandler() : PCMenuListPageHandler(PCMenu_gst_Pages.m_Save.m_Repeat, "SaveList") {}

    bool OnActivate(MNU_CElement* element) override
    {
        PCMenuSaveListPage& p = Save();
        // Leaving without a save sends the game the cancelled message before the pages close.
        if (PCMenuPages_Is(element, "Back"))
        {
            PCMenuGlue_PlayMenuSound(1);
            ENG_gi_AppInactive = 0;
            PCMenuGlue_SendSaveCancelledMsg();
            Manager().CloseAll();
        }
        else if (PCMenuPages_Is(element, "Delete"))
            AskDelete(p);
        else if (PCMenuPages_Is(element, "Save"))
            ChooseSaveRow(CurrentRow(p));
        else if (IsList(element))
            PCMenuPages_SetEnabled(p.m_pPage, "Delete", CurrentRow(p) > 0);
        else
            return false;
        return true;
    }

    bool OnDoubleClick(MNU_CElement* element, const MNU_SPointerEvent& event) override
    {
        if (!IsList(element))
            return false;
        const int32_t row = RowAt(element, event);
        // Only -2, for no row, is refused; the new-save row's -1 is a valid choice here, unlike on
        // the load page.
        if (RowValue(Save(), row) < -1)
            return false;
        // The overwrite answer arrives later and acts on the current row, so the clicked row must
        // become current now.
        ListOf(Save())->m_iCurrentItem = row;
        ChooseSaveRow(row);
        return true;
    }
};

// Like the load page's handler, but it also settles the overwrite question and keeps the Delete
// button and the description in step with the row.
class SavePageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage* page) override
    {
        PCMenuManager& m = Manager();
        PCMenuSaveListPage& p = Save();
        m.SetGameUnderMenu(true);
        Bind(p, page, "SaveList");
        PCMenuListRepeat_End(p.m_Repeat);
        const int32_t state = p.m_iState;
        // Cleared before the answer is handled, so that when SaveRow closes the pages, OnHide sees
        // no open question and tidies up.
        p.m_iState = 0;
        if (state == c_DeleteAsked)
        {
            if (m.TakeAnswer() == PCMenu_C_AnswerYes)
                DeleteCurrentSave(p);
        }
        else if (state == c_OverwriteAsked)
        {
            // Anything but Yes keeps the page and its selection.
            if (m.TakeAnswer() != PCMenu_C_AnswerYes)
                return true;
            PCMenuGlue_PlayMenuSound(1);
            // The list has not been refilled since the question, so the current row is still the
            // one the player chose.
            SaveRow(CurrentRow(p));
            return true;
        }
        else
        {
            PCHD_ClearResults();
            PCHD_EnumSaves();
        }
        Fill(p, "P_SaveGame", true);
        p.m_iLastRow = CurrentRow(p);
        // Row 0 is the new-save row and has nothing to delete.
        PCMenuPages_SetEnabled(page, "Delete", CurrentRow(p) > 0);
        ShowSaveDescription(p);
        PCMenuPages_FocusDefault(page, false);
        return true;
    }

    bool OnHide(MNU_CPage*) override
    {
        PCMenuSaveListPage& p = Save();
        // A question box over the page keeps the list the answer acts on.
        if (p.m_iState != 0)
            return true;
        ENG_gi_AppInactive = 0;
        Unbind(p, Manager().GetKeepSaveList());
        return true;
    }

    bool OnUpdate(MNU_CPage*, float dt) override
    {
        PCMenuSaveListPage& p = Save();
        const bool changed = TrackRow(p, dt);
        // Set on every update, so the button follows the highlight however it was moved.
        PCMenuPages_SetEnabled(p.m_pPage, "Delete", CurrentRow(p) > 0);
        if (changed)
            ShowSaveDescription(p);
        return false;
    }
};

// Draws the picture of the selected row's save point over "SPImage".
template <bool SavePage>
class SavePictureHandler : public MNU_CDrawHandler
{
public:
    bool OnPostDraw(MNU_CElement* element) override
    {
        if (!PCMenuPages_Is(element, "SPImage"))
            return false;
        // The template parameter settles which page's state is used, so one handler serves both
        // pages.
        PCMenuSaveListPage& p = SavePage ? Save() : Load();
        const int32_t value = RowValue(p, CurrentRow(p));
        uint32_t savePoint = 0;
        // The new-save row has no save to ask, so the game's present save point supplies the
        // picture.
        if (SavePage && value == -1)
            savePoint = static_cast<uint32_t>(std::max(PCHD_GetSavePointIndex(), 0));
        else if (value < 0 || !PCHD_GetSaveInfo(value, &savePoint, nullptr, nullptr))
            return false;
        const int32_t picture = PCMenuSaveList_PictureIndex(savePoint);
        // The texture is loaded only when the picture changes. Save points 1 and 2 both give index
        // 1, so moving between them loads nothing.
        if (picture != p.m_iPictureIndex)
        {
            delete p.m_pPicture;
            p.m_pPicture = new MNU_CMaterialKesh;
            p.m_pPicture->LoadTexture("Menu\\Texture\\SavePoints\\", PCMenuSaveList_PictureFile(picture).c_str());
            // Stored even if the load gave no texture, so that a missing picture is not tried
            // again on every draw.
            p.m_iPictureIndex = picture;
        }
        if (!p.m_pPicture->GetTexture())
            return false;
        // The widget's rectangle is scaled to the screen before drawing. False is returned whether
        // or not a picture was drawn.
        MNU_SRect rect;
        element->GetWidget()->GetRect(rect);
        float sx = 1.0f, sy = 1.0f;
        mnukesh::ScreenScale(sx, sy);
        Xbox_v_DrawRotatedQuad(sx * rect.m_wX0, sy * rect.m_wY0, sx * rect.m_wX1, sy * rect.m_wY1, 0.0f, 0.125f, 1.0f,
                               0.875f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f,
                               MNU_CImageKesh::DriverBlendMode(p.m_pPicture->m_ucBlendMode), p.m_pPicture->GetTexture());
        return false;
    }
};
} // namespace

void PCMenuSavePages_Register(PCMenuManager& manager)
{
    manager.Register<LoadElementHandler>(PCMenu_C_LoadSavedGame);
    manager.Register<LoadPageHandler>(PCMenu_C_LoadSavedGame);
    manager.Register<SavePictureHandler<false>>(PCMenu_C_LoadSavedGame);
    // Only the load page gets a back key here; on the save page the Back button sends the
    // cancelled message itself.
    manager.RegisterBackKey(PCMenu_C_LoadSavedGame);

    manager.Register<SaveElementHandler>(PCMenu_C_SaveGame);
    manager.Register<SavePageHandler>(PCMenu_C_SaveGame);
    manager.Register<SavePictureHandler<true>>(PCMenu_C_SaveGame);
}
