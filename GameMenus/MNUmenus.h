// The menu library, the front-end menu manager and the in-game interface as
// the engine starts, updates and closes them.
#pragma once

#include "MNU_MenuSystem.h"
#include "PCMenuGlue.h"
#include "PCMenuManager.h"

#include <cstdint>

// Lets the input devices feed the menu library's page stack (key and
// pointer events, the pointer position, whether a page is shown).
void PCMenu_ConnectInput();

struct MATH_tdst_Vector;
class CGUIPage;
class CGUIListPage;
class CGUIGridPage;
class CGUIItem;
class CGUIInput;
class CGUIAction;
class CGUITransition;
class CGUIVisualSet;

// The in-game interface the game-flow scripts build: elements named by their
// index in the vector of their kind, each owned by the object that made it.
// Creations answer the new index, -1 when none was made; lookups answer null
// for an index that names no element of the kind.
class CGUIManager
{
public:
    void Update();
    // Removes the elements of the owner (every ownerless one with null).
    void RemoveOwnerElements(void* owner);

    int32_t CreatePage(void* owner);
    int32_t CreateItem(void* owner);
    int32_t CreateVisualSet(void* owner);
    int32_t CreateActionList(void* owner, int32_t first, int32_t second);
    int32_t CreateSelectItemAction(void* owner, int32_t item);
    int32_t CreateCloseAction(void* owner, int32_t value, int32_t page, int32_t value2);
    int32_t CreateOpenPageAction(void* owner, int32_t page, int32_t value, int32_t value2);
    // The 52-byte script message is copied.
    int32_t CreateMessageAction(void* owner, const void* message);
    int32_t CreateSoundAction(void* owner, int32_t group, uint32_t soundEvent);
    int32_t CreateAnswerAction(void* owner, int32_t value);
    // Kinds 0 and 1 make a transition; another kind keeps an empty slot.
    int32_t CreateTransition(void* owner, int32_t kind, bool flag, int32_t value, float durationIn, float durationHold,
                             float durationOut);
    int32_t CreatePressInput(void* owner, int32_t pad, int32_t action);
    int32_t CreateStickInput(void* owner, int32_t pad, int32_t stick, int32_t direction);
    int32_t CreateReleaseInput(void* owner, int32_t pad, int32_t action);
    int32_t CreateGridPage(void* owner, int32_t columns, int32_t rows);
    int32_t CreateListPage(void* owner);
    int32_t CreateInputAction(void* owner);

    CGUIPage* GetPage(int32_t index) const;
    CGUIListPage* GetListPage(int32_t index) const;
    CGUIGridPage* GetGridPage(int32_t index) const;
    CGUIItem* GetItem(int32_t index) const;
    CGUIInput* GetInput(int32_t index) const;
    CGUIAction* GetAction(int32_t index) const;
    CGUITransition* GetTransition(int32_t index) const;
    CGUIVisualSet* GetVisualSet(int32_t index) const;
    // The page on top of the page stack; null when the stack is empty.
    CGUIPage* GetTopPage() const;
    // The index of the page's current item, 0 when not found.
    int32_t GetPageCurrentItem(int32_t page) const;
    int32_t IndexOfItem(const CGUIItem* item) const;

    void SetMessageBoxPage(int32_t page, int32_t slot);
    // Answers the box of the page: the current box when the page's box id is
    // its id, else the stacked one; then closes the box.
    void AnswerMessageBox(CGUIPage* page, int32_t value);
    // The new box's 16-bit id.
    int32_t ShowMessageBox(const char* text, int32_t slot, int32_t selected, const char* choice1,
                           const char* choice2, const char* choice3);
    int32_t CloseMessageBox();
};

// Page states.
enum : int32_t
{
    GUI_C_PageIdle = 0,
    GUI_C_PageOpen = 2,
};

class CGUIPage
{
public:
    int32_t GetState() const;
    // The game object of the script that made the page.
    void* GetOwner() const;
    bool IsInState(int32_t state) const;
    void Open(int32_t value, int32_t value2, CGUIPage* parent);
    void Close(int32_t value);
    void AddItem(CGUIItem* item, int32_t list, bool makeCurrent);
    void AddAction(CGUIAction* action);
    void AddTransition(CGUITransition* transition, int32_t list);
    void SetCurrentItem(CGUIItem* item);
    CGUIItem* GetCurrentItem() const;
};

class CGUIListPage
{
public:
    int32_t GetStringCount() const;
    void RemoveString(const char* text);
    void FillItems();
    int32_t GetFirstRowIndex() const;
    int32_t GetScrollPos() const;
    // The page keeps the string itself, not a copy.
    void AddString(const char* text);
    void ClearStrings();
    const char* GetCurrentString() const;
};

class CGUIGridPage
{
public:
    void SetCell(CGUIItem* item, bool makeCurrent, int32_t column, int32_t row);
};

class CGUIItem
{
public:
    void AddAction(CGUIAction* action);
    void AddTransition(CGUITransition* transition, int32_t list);
    void SetFocusVisualSet(CGUIVisualSet* set);
    void SetNormalVisualSet(CGUIVisualSet* set);
    CGUIVisualSet* GetVisualSet() const;
    CGUIVisualSet* GetFocusVisualSet() const;
    void ShowVisualSet();
    void HideVisualSet();
};

class CGUIAction
{
public:
    void AddInput(CGUIInput* input);
    void AddChild(CGUIAction* child);
};

class CGUIVisualSet
{
public:
    // A string display element (the string is copied), then a refresh.
    void AddElementAndRefresh(void* owner, const char* text, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                              const MATH_tdst_Vector* position, const MATH_tdst_Vector* size);
    // A text display element of a text entry {key, index}, without refresh.
    void AddElement(void* owner, uint32_t textKey, int32_t textIndex, int32_t a, int32_t b, int32_t c, int32_t d,
                    int32_t e, const MATH_tdst_Vector* position, const MATH_tdst_Vector* size);
    void AddEffectId(int32_t id);
    int32_t GetElementCount() const;
    // Through the element's value setter; nothing out of range.
    void SetElementValue(int32_t element, const char* text);
    void SetElementsValue(int32_t value);
    void SetLastValue(uint32_t textKey, int32_t textIndex);
    void Refresh();
};

// The front end's answer the scripts poll (the glue's request answer).
int32_t GUI_GetPCMenuAnswer(int32_t box);
