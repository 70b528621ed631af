// The in-game interface the game-flow scripts build at run time: pages of
// items, inputs, actions, transitions and visual sets, each named by its
// index in the manager's vector of its kind and owned by the object whose
// script made it; a 32-page stack and six message-box slots.
#pragma once

#include "PCClock.h"

#include <cstdint>
#include <vector>

struct OBJ_tdst_GameObject;
class CGUIPage;
class CGUIListPage;
class CGUIGridPage;
class CGUIItem;
class CGUIInput;
class CGUIAction;
class CGUITransition;
class CGUIVisualSet;
class CGUIDisplayElement;

// What a message-box slot takes from its page (SetMessageBoxPage).
struct GUIMessageBoxSlot
{
    CGUIPage* pst_Page = nullptr; // null: the slot is not set up
    CGUIDisplayElement* pst_Text = nullptr;
    CGUIDisplayElement* apst_Choices[3] = {};
    CGUIDisplayElement* pst_Frame = nullptr;
    uint16_t uw_FrameEffect = 0;
};

enum : int32_t
{
    GUI_C_StackSize = 32,
    GUI_C_SlotCount = 6,
    GUI_C_NoSlot = 6,
    GUI_C_StackedSlot = 4,
};

// Box flags.
enum : int32_t
{
    GUI_C_BoxShown = 0x8,
    GUI_C_StackedBoxShown = 0x10,
};

class CGUIManager
{
public:
    static CGUIManager* Create();
    static void Destroy();

    // Once a frame; true while the page stack is not empty.
    bool Update();
    // Removes the elements of the owner (everything with null, and the
    // vectors are freed).
    void RemoveOwnerElements(void* owner);

    // Creations answer the new index, -1 (with an error line) when the
    // object could not be allocated.
    int32_t CreatePage(void* owner);
    int32_t CreateListPage(void* owner);
    int32_t CreateGridPage(void* owner, int32_t a, int32_t b);
    int32_t CreateItem(void* owner);
    int32_t CreateVisualSet(void* owner);
    int32_t CreatePressInput(void* owner, int32_t pad, int32_t action);
    int32_t CreateReleaseInput(void* owner, int32_t pad, int32_t action);
    int32_t CreateStickInput(void* owner, int32_t pad, int32_t stick, int32_t direction);
    int32_t CreateActionList(void* owner, int32_t first, int32_t second);
    int32_t CreateSelectItemAction(void* owner, int32_t item);
    int32_t CreateInputAction(void* owner);
    int32_t CreateCloseAction(void* owner, int32_t closeAll, int32_t page, int32_t value);
    int32_t CreateOpenPageAction(void* owner, int32_t page, int32_t reset, int32_t mode);
    // The 52-byte script message is copied.
    int32_t CreateMessageAction(void* owner, const void* message);
    int32_t CreateSoundAction(void* owner, int32_t group, uint32_t soundEvent);
    int32_t CreateAnswerAction(void* owner, int32_t value);
    // Kinds 0 (blend) and 1 (alpha); any other kind keeps an empty entry
    // whose index is still answered. Times in seconds.
    int32_t CreateTransition(void* owner, int32_t kind, int32_t from, int32_t to, float fade, float delay, float total);

    // Null for an index that names no object of the kind.
    CGUIPage* GetPage(int32_t index) const;
    CGUIListPage* GetListPage(int32_t index) const;
    CGUIGridPage* GetGridPage(int32_t index) const;
    CGUIItem* GetItem(int32_t index) const;
    CGUIInput* GetInput(int32_t index) const;
    CGUIAction* GetAction(int32_t index) const;
    CGUITransition* GetTransition(int32_t index) const;
    CGUIVisualSet* GetVisualSet(int32_t index) const;
    int32_t IndexOfItem(const CGUIItem* item) const;
    // The item-vector index of the page's current item, 0 when not found.
    int32_t GetPageCurrentItem(int32_t page) const;

    // The page stack. A push onto a full stack is refused (false).
    CGUIPage* GetTopPage() const;
    bool IsTopPage(const CGUIPage* page) const;
    int32_t GetStackCount() const { return m_i_StackCount; }
    bool PushPage(CGUIPage* page);
    void PopPage();
    void ClearStack();

    void SetMessageBoxPage(int32_t slot, int32_t page);
    uint16_t ShowMessageBox(const char* text, int32_t slot, int32_t defaultChoice, const char* choice1,
                            const char* choice2, const char* choice3);
    void CloseMessageBox();
    // The current box's answer when the page's box id is its id, else the
    // stacked box's; then the box closes.
    void AnswerMessageBox(CGUIPage* page, int32_t value);
    bool IsStackedBoxShown() const;
    const GUIMessageBoxSlot& GetSlot(int32_t slot) const { return m_ast_Slots[slot]; }
    int32_t GetBoxAnswer() const { return m_i_BoxAnswer; }
    uint16_t GetBoxId() const { return m_uw_BoxId; }
    int32_t GetBoxSlot() const { return m_i_BoxSlot; }
    int32_t GetBoxFlags() const { return m_i_BoxFlags; }
    int32_t GetStackedAnswer() const { return m_i_StackedAnswer; }
    uint16_t GetStackedId() const { return m_uw_StackedId; }

    // Time: the action stopwatch restarted at every resting state and fired
    // input, and the interface time the transitions run on.
    void RestartActionStopwatch();
    uint64_t GetActionTicks() const;
    uint64_t GetTime() const { return m_ull_Time; }
    void UpdateTime();
    void UpdateTransitions();
    void AddActiveTransition(CGUITransition* transition);
    void RemoveActiveTransition(CGUITransition* transition);
    const std::vector<CGUITransition*>& GetActiveTransitions() const { return m_apo_Active; }

    PCStopwatch m_o_ActionStopwatch;
    PCStopwatch m_o_TransitionClock;

private:
    CGUIManager() = default;
    ~CGUIManager() = default;
    void FitFrame(int32_t slot);
    void ShowBoxPage(int32_t slot, CGUIPage* parent);
    void BringTopPageToRest();

    std::vector<CGUIPage*> m_apo_Pages;
    std::vector<CGUIInput*> m_apo_Inputs;
    std::vector<CGUIAction*> m_apo_Actions;
    std::vector<CGUIItem*> m_apo_Items;
    std::vector<CGUITransition*> m_apo_Transitions;
    std::vector<CGUIVisualSet*> m_apo_VisualSets;
    CGUIPage* m_apo_Stack[GUI_C_StackSize] = {};
    int32_t m_i_StackCount = 0;
    std::vector<CGUITransition*> m_apo_Active;
    GUIMessageBoxSlot m_ast_Slots[GUI_C_SlotCount];
    int32_t m_i_BoxAnswer = 0;
    uint16_t m_uw_BoxId = 0;
    int32_t m_i_BoxSlot = GUI_C_NoSlot;
    uint16_t m_uw_BoxCounter = 0;
    int32_t m_i_BoxFlags = 0;
    int32_t m_i_StackedAnswer = 0;
    uint16_t m_uw_StackedId = 0;
    uint64_t m_ull_Time = 0;
    bool m_b_ClockStarted = false;
};

// The one manager, set by Create and cleared by Destroy.
extern CGUIManager* ENG_gpo_GUIManager;

// The front end's answer the scripts poll (the glue's request answer).
int32_t GUI_GetPCMenuAnswer(int32_t box);
