// In-game interface built-ins: they hand element indices to the interface
// manager and keep the scripts' text buffer.
#include "AIfunctions_gui.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_msg.h"

#include "GameSettingsMgr.h"
#include "MNUmenus.h"
#include "WORreset.h"
#include "base/memory/Allocator.h"

#include <cstring>

namespace
{
// Passes script calls on to the global interface manager, turning integer indices into pages,
// items, actions and visual sets. Each call copes with a missing manager: the creators then give
// -1, lookups give null and the setters built on them do nothing. The one piece of state kept here
// is a text buffer of 256 bytes, terminator included. AI_GUIAppendText fills it piece by piece,
// and AI_GUIListPageAddString hands it to a list page when called with no text of its own.
constexpr size_t c_TextBufferSize = 256;

// Made on first use; a list page that takes it keeps it, and the next
// append starts a new one.
char* g_TextBuffer = nullptr;

CGUIManager* Manager()
{
    return ENG_gpo_GUIManager;
}

// Null stands for a missing manager as well as for whatever the manager gives as null. A non-null
// result from this or the lookups below therefore proves the manager exists, and callers use it
// without testing again.
CGUIPage* Page(int32_t i)
{
    return Manager() ? Manager()->GetPage(i) : nullptr;
}

CGUIListPage* ListPage(int32_t i)
{
    return Manager() ? Manager()->GetListPage(i) : nullptr;
}

CGUIItem* Item(int32_t i)
{
    return Manager() ? Manager()->GetItem(i) : nullptr;
}

CGUIAction* Action(int32_t i)
{
    return Manager() ? Manager()->GetAction(i) : nullptr;
}

CGUIVisualSet* VisualSet(int32_t i)
{
    return Manager() ? Manager()->GetVisualSet(i) : nullptr;
}

// -1: the page's current item.
CGUIItem* ItemOrCurrent(CGUIPage* page, int32_t item)
{
    if (item != -1)
        return Item(item);
    return page ? page->GetCurrentItem() : nullptr;
}

int32_t Volume(float v)
{
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<int32_t>(v * 15.0f);
}
} // namespace

void AI_GUIRemoveOwnerElements(OBJ_tdst_GameObject* owner)
{
    if (Manager())
        Manager()->RemoveOwnerElements(owner);
}

int32_t AI_GUICreatePage(OBJ_tdst_GameObject* owner, const char* name)
{
    const int32_t i = Manager() ? Manager()->CreatePage(owner) : -1;
    // The name is registered even when no page was made, in which case it goes with -1.
    PCMenuGlue_RegisterPageName(name, i);
    return i;
}

// The name is accepted but not used, as in the other creators below that leave that parameter
// unnamed.
int32_t AI_GUICreateItem(OBJ_tdst_GameObject* owner, const char*)
{
    return Manager() ? Manager()->CreateItem(owner) : -1;
}

int32_t AI_GUICreateVisualSet(OBJ_tdst_GameObject* owner, const char*)
{
    return Manager() ? Manager()->CreateVisualSet(owner) : -1;
}

int32_t AI_GUICreateActionList(OBJ_tdst_GameObject* owner, const char*, int32_t first, int32_t second)
{
    return Manager() ? Manager()->CreateActionList(owner, first, second) : -1;
}

int32_t AI_GUICreateSelectItemAction(OBJ_tdst_GameObject* owner, const char*, int32_t item)
{
    return Manager() ? Manager()->CreateSelectItemAction(owner, item) : -1;
}

int32_t AI_GUICreateCloseAction(OBJ_tdst_GameObject* owner, const char*, int32_t value, int32_t page, int32_t value2)
{
    return Manager() ? Manager()->CreateCloseAction(owner, value, page, value2) : -1;
}

int32_t AI_GUICreateOpenPageAction(OBJ_tdst_GameObject* owner, const char*, int32_t page, int32_t value, int32_t value2)
{
    return Manager() ? Manager()->CreateOpenPageAction(owner, page, value, value2) : -1;
}

int32_t AI_GUICreateMessageAction(OBJ_tdst_GameObject* owner, const char*, AI_tdst_Message* message)
{
    return Manager() ? Manager()->CreateMessageAction(owner, message) : -1;
}

int32_t AI_GUICreateSoundAction(OBJ_tdst_GameObject* owner, const char*, int32_t group, uint32_t soundEvent)
{
    return Manager() ? Manager()->CreateSoundAction(owner, group, soundEvent) : -1;
}

int32_t AI_GUICreateAnswerAction(OBJ_tdst_GameObject* owner, const char*, int32_t value)
{
    return Manager() ? Manager()->CreateAnswerAction(owner, value) : -1;
}

int32_t AI_GUICreateTransition(OBJ_tdst_GameObject* owner, const char*, int32_t kind, int32_t from, int32_t to,
                               float fade, float delay, float total)
{
    return Manager() ? Manager()->CreateTransition(owner, kind, from, to, fade, delay, total) : -1;
}

int32_t AI_GUICreatePressInput(OBJ_tdst_GameObject* owner, int32_t pad, int32_t action)
{
    return Manager() ? Manager()->CreatePressInput(owner, pad, action) : -1;
}

int32_t AI_GUICreateStickInput(OBJ_tdst_GameObject* owner, int32_t pad, int32_t stick, int32_t direction)
{
    return Manager() ? Manager()->CreateStickInput(owner, pad, stick, direction) : -1;
}

int32_t AI_GUICreateReleaseInput(OBJ_tdst_GameObject* owner, int32_t pad, int32_t action)
{
    return Manager() ? Manager()->CreateReleaseInput(owner, pad, action) : -1;
}

int32_t AI_GUICreateGridPage(OBJ_tdst_GameObject* owner, const char*, int32_t columns, int32_t rows)
{
    return Manager() ? Manager()->CreateGridPage(owner, columns, rows) : -1;
}

int32_t AI_GUICreateListPage(OBJ_tdst_GameObject* owner, const char*)
{
    return Manager() ? Manager()->CreateListPage(owner) : -1;
}

int32_t AI_GUICreateInputAction(OBJ_tdst_GameObject* owner, const char*)
{
    return Manager() ? Manager()->CreateInputAction(owner) : -1;
}

int32_t AI_GUIHasActivePage()
{
    // The conditional applies to the whole test, so 1 needs both a manager and a top page.
    return Manager() && Manager()->GetTopPage() ? 1 : 0;
}

int32_t AI_GUIGetTopPageState()
{
    const CGUIPage* top = Manager() ? Manager()->GetTopPage() : nullptr;
    // -1 means that no page is on top.
    return top ? top->GetState() : -1;
}

void AI_GUIOpenPage(int32_t page, int32_t value, int32_t value2)
{
    if (CGUIPage* p = Page(page); p && !p->IsBusy())
        p->Open(value, value2, nullptr);
    // The menu request is sent with the raw index in every case, even when the page is missing or
    // busy and was not opened.
    PCMenuGlue_RequestMenu(page);
}

void AI_GUIClosePage(int32_t page, int32_t value)
{
    // -1 picks the top page. The page is closed just when its state test agrees; otherwise the
    // call has no effect.
    CGUIPage* p = page == -1 ? (Manager() ? Manager()->GetTopPage() : nullptr) : Page(page);
    if (p && p->IsInState(false, false))
        p->Close(value, nullptr, 1);
}

int32_t AI_GUIPageAddItem(int32_t page, int32_t item, int32_t list, int32_t makeCurrent)
{
    if (CGUIPage* p = Page(page))
        p->AddItem(Item(item), list, makeCurrent != 0);
    // Gives back the index it was passed, whether or not a page took the item, so the result is no
    // sign of success.
    return item;
}

void AI_GUIPageAddAction(int32_t page, int32_t action)
{
    if (CGUIPage* p = Page(page))
        p->AddAction(Action(action));
}

void AI_GUIPageAddTransition(int32_t page, int32_t transition, int32_t list)
{
    // The manager needs no test here, since Page has just found a page through it.
    if (CGUIPage* p = Page(page))
        p->AddTransition(Manager()->GetTransition(transition), list);
}

void AI_GUIItemAddAction(int32_t item, int32_t action)
{
    if (CGUIItem* i = Item(item))
        i->AddAction(Action(action));
}

void AI_GUIItemAddTransition(int32_t item, int32_t transition, int32_t list)
{
    if (CGUIItem* i = Item(item))
        i->AddTransition(Manager()->GetTransition(transition), list);
}

void AI_GUIItemSetVisualSet(int32_t item, int32_t set)
{
    // This sets the look for the focused state; AI_GUIItemSetNormalVisualSet sets the other one.
    if (CGUIItem* i = Item(item))
        i->SetFocusVisualSet(VisualSet(set));
}

void AI_GUIItemSetNormalVisualSet(int32_t item, int32_t set)
{
    if (CGUIItem* i = Item(item))
        i->SetNormalVisualSet(VisualSet(set));
}

void AI_GUIActionAddChild(int32_t action, int32_t child)
{
    if (CGUIAction* a = Action(action))
        a->AddChild(Action(child));
}

void AI_GUIActionAddInput(int32_t action, int32_t input)
{
    if (CGUIAction* a = Action(action))
        a->AddInput(Manager()->GetInput(input));
}

void AI_GUIVisualSetAddElement(OBJ_tdst_GameObject* owner, int32_t set, const char* text, int32_t a, int32_t b,
                               int32_t c, int32_t d, int32_t e, const MATH_tdst_Vector* position,
                               const MATH_tdst_Vector* size)
{
    if (CGUIVisualSet* s = VisualSet(set))
        s->AddElementAndRefresh(owner, text, a, b, c, d, e, position, size);
}

void AI_GUIVisualSetAddElementNoRefresh(OBJ_tdst_GameObject* owner, int32_t set, const AI_tdst_TextRef* text, int32_t a,
                                        int32_t b, int32_t c, int32_t d, int32_t e, const MATH_tdst_Vector* position,
                                        const MATH_tdst_Vector* size)
{
    // The text is named by key and index, and the reference must not be null once the set exists.
    // Unlike AI_GUIVisualSetAddElement, this asks for no refresh.
    if (CGUIVisualSet* s = VisualSet(set))
        s->AddElement(owner, text->ul_Key, text->i_Index, a, b, c, d, e, position, size);
}

void AI_GUIVisualSetAddEffectId(int32_t set, int32_t id)
{
    if (CGUIVisualSet* s = VisualSet(set))
        s->AddEffectId(id);
}

void AI_GUIVisualSetSetElementValue(int32_t set, int32_t element, const char* text)
{
    CGUIVisualSet* s = VisualSet(set);
    CGUIDisplayElement* e = s ? s->GetElement(element) : nullptr;
    if (!e)
        return;
    e->SetText(text);
    // The refresh follows the text change so that the set is updated with the new text. A missing
    // set or element ends the call earlier.
    s->Refresh(true);
}

void AI_GUIItemSetLastValue(int32_t item, const AI_tdst_TextRef* text)
{
    CGUIItem* i = Item(item);
    // The text reference is read just when the item exists and has a visual set.
    if (CGUIVisualSet* s = i ? i->GetVisualSet() : nullptr)
        s->SetLastValue(text->ul_Key, text->i_Index);
}

int32_t AI_GUIGetPageCurrentItem(int32_t page)
{
    return Manager() ? Manager()->GetPageCurrentItem(page) : 0;
}

void AI_GUIItemSetElementsValue(int32_t page, int32_t item, int32_t value)
{
    // Despite the name, the value is the item's focus colour, passed as unsigned bits. The page
    // matters just when the item is -1.
    if (CGUIItem* i = ItemOrCurrent(Page(page), item))
        i->SetFocusColour(static_cast<uint32_t>(value));
}

void AI_GUIPageSetCurrentItem(int32_t page, int32_t item)
{
    CGUIPage* p = Page(page);
    // With item -1 the page is given its own current item again.
    if (p)
        p->SetCurrentItem(ItemOrCurrent(p, item));
}

void AI_GUIItemShowVisualSet(int32_t item, int32_t show)
{
    CGUIItem* i = Item(item);
    if (!i)
        return;
    if (show)
        i->ShowVisualSet(true);
    else
        i->HideVisualSet(true);
}

void AI_GUISetMessageBoxPage(int32_t page, int32_t slot)
{
    // The manager takes the slot first and the page second, the reverse of the script's order.
    if (Manager())
        Manager()->SetMessageBoxPage(slot, page);
}

int32_t AI_GUIShowMessageBox(const char* text, int32_t slot, int32_t selected, const char* a, const char* b,
                             const char* c)
{
    return Manager() ? Manager()->ShowMessageBox(text, slot, selected, a, b, c) : 0;
}

int32_t AI_GUICloseMessageBox(uint32_t)
{
    if (Manager())
        Manager()->CloseMessageBox();
    // The result is 0 whether or not there was a manager to close the box, and the argument is
    // ignored.
    return 0;
}

int32_t AI_GUIGetPCMenuAnswer(int32_t box)
{
    return GUI_GetPCMenuAnswer(box);
}

int32_t AI_GUIListPageGetStringCount(int32_t page)
{
    const CGUIListPage* p = ListPage(page);
    return p ? p->GetStringCount() : 0;
}

void AI_GUIListPageRemoveString(int32_t page, const char* text)
{
    if (CGUIListPage* p = ListPage(page))
        p->RemoveString(text);
}

void AI_GUIListPageFillItems(int32_t page)
{
    if (CGUIListPage* p = ListPage(page))
        p->FillItems();
}

int32_t AI_GUIListPageGetScrollRange(int32_t page)
{
    const CGUIListPage* p = ListPage(page);
    // The value is the index of the first row, not a range as the name suggests.
    return p ? p->GetFirstRowIndex() : 0;
}

int32_t AI_GUIListPageGetScrollPos(int32_t page)
{
    const CGUIListPage* p = ListPage(page);
    return p ? p->GetScrollPos() : 0;
}

// Appends the whole text or nothing. With 250 characters held, 5 more fit, giving 255 and the
// terminator; 6 more are dropped. Null counts as empty text, which still creates the buffer.
void AI_GUIAppendText(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    if (length >= c_TextBufferSize)
        return;
    if (!g_TextBuffer)
    {
        g_TextBuffer = static_cast<char*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), c_TextBufferSize));
        // The new buffer must be terminated at once, as the search for its end below reads it.
        g_TextBuffer[0] = '\0';
    }
    // The end is looked for only where the text would still fit.
    const size_t room = c_TextBufferSize - length;
    const size_t end = strnlen(g_TextBuffer, room);
    if (end >= room)
        return;
    std::memcpy(g_TextBuffer + end, text, length);
    g_TextBuffer[end + length] = '\0';
}

// Null before the first append and again after a list page has taken the buffer. The pointer is to
// the live buffer, so later appends change what it shows.
const char* AI_GUIGetTextBuffer()
{
    return g_TextBuffer;
}

void AI_GUIListPageAddString(int32_t page, const char* text)
{
    CGUIListPage* p = ListPage(page);
    if (!p)
        return;
    // Text of its own goes to the page and leaves the buffer untouched. Null or empty text means
    // the buffer is handed over instead, and if there is none nothing is added.
    if (text && text[0])
    {
        p->AddString(text);
        return;
    }
    // The page keeps the buffer; the next append starts a new one.
    if (g_TextBuffer)
    {
        p->AddString(g_TextBuffer);
        g_TextBuffer = nullptr;
    }
}

// The third argument is ignored. An unknown item reaches the cell as null.
void AI_GUIGridPageSetCell(int32_t page, int32_t item, int32_t, int32_t column, int32_t row)
{
    if (CGUIGridPage* g = Manager() ? Manager()->GetGridPage(page) : nullptr)
        g->SetCell(Item(item), column, row);
}

void AI_GUIListPageResetScroll(int32_t page)
{
    // Empties the list of its strings, which is more than the scroll reset in the name.
    if (CGUIListPage* p = ListPage(page))
        p->ClearStrings();
}

const char* AI_GUIListPageGetCurrentString(int32_t page)
{
    const CGUIListPage* p = ListPage(page);
    return p ? p->GetCurrentString() : nullptr;
}

// A placeholder result: the string is not looked at and the answer is 0.
int32_t AI_GUIStringStub(const char*)
{
    return 0;
}

const char* AI_GUIGetNoString()
{
    return nullptr;
}

// Packs the settings into one word: frequency in bits 0 and 1, three switches in bits 2, 3 and 9,
// and three volumes of 4 bits each from bit 16. With frequency 1, all switches on, volume 2 at
// 1.0, volume 1 at 0.5 and volume 0 at 0, the word is 0x007F0001.
int32_t AI_GUIGetGameSettings()
{
    const GameSettingsMgr& s = GameSettingsMgr::Get();
    uint32_t word = s.GetFrequency() & 3u;
    // The switch bits are inverted: a set bit means that the axis switch, or the tutorials below,
    // is off.
    if (!s.GetAxisSwitch(0))
        word |= 0x4;
    if (!s.GetAxisSwitch(1))
        word |= 0x8;
    if (!s.GetTutorials())
        word |= 0x200;
    // Volume stays within 15, so no volume can spill into its neighbour's bits.
    word |= static_cast<uint32_t>(Volume(s.GetVolume(2))) << 16;
    word |= static_cast<uint32_t>(Volume(s.GetVolume(1))) << 20;
    word |= static_cast<uint32_t>(Volume(s.GetVolume(0))) << 24;
    return static_cast<int32_t>(word);
}

AI_FUNCTIONS_GUI(AI_DEFINE_EVALUATOR, AI_NO_ROW)
