// Actions of the in-game interface that pages and items run every frame
// while open, each gated by its inputs and a minimum interval.
#pragma once

#include "CGUIObject.h"

#include <cstdint>
#include <vector>

// Gives pages and items one way to trigger effects: a caller uses Run, and each concrete class
// supplies its own Effect. The inputs, interval and last run sit in the base class, so the kinds
// share one gate. Targets, children and inputs are plain pointers to objects that the interface
// manager frees. The manager passes a departing object to Forget on those that stay, so a class
// that adds a pointer of its own needs an override of Forget as well.
class CGUIInput;
class CGUIItem;
class CGUIPage;

enum : int32_t
{
    GUI_C_PlainAction = 0,
    GUI_C_InputAction = 2,
};

class CGUIAction : public CGUIObject
{
public:
    explicit CGUIAction(void* owner) : CGUIObject(owner) {}

    // The gate, then the action's effect.
    void Run(CGUIPage* page);
    // Composite actions only.
    virtual void AddChild(CGUIAction*) {}
    // Lets code holding a CGUIAction pointer recognise the navigating action, which answers
    // GUI_C_InputAction, without a dynamic cast.
    virtual int32_t Kind() const { return GUI_C_PlainAction; }
    void AddInput(CGUIInput* input);
    void Forget(const CGUIObject* gone) override;

    // Whether the action may run now (and notes the run).
    bool Gate();

    uint64_t m_ull_Interval = 0; // ticks, 0: none
    uint64_t m_ull_LastRun = 0;

protected:
    virtual void Effect(CGUIPage* page) = 0;
    // Not owned: the manager frees the inputs, so a departing one has to leave this list through
    // Forget.
    std::vector<CGUIInput*> m_apo_Inputs;

    // Protected members cannot be reached through a pointer to the base class, even from a derived
    // class, so the list needs this to get at its children's inputs and Effect.
    friend class CGUIActionList;
};

class CGUIActionList final : public CGUIAction
{
public:
    CGUIActionList(void* owner, CGUIAction* first, CGUIAction* second);
    void AddChild(CGUIAction* child) override;
    void Forget(const CGUIObject* gone) override;

private:
    void Effect(CGUIPage* page) override;
    // Not owned: each child also has its own entry in the manager's action vector and is freed
    // from there.
    std::vector<CGUIAction*> m_apo_Children;
};

class CGUISelectItemAction final : public CGUIAction
{
public:
    CGUISelectItemAction(void* owner, CGUIItem* item) : CGUIAction(owner), m_po_Item(item) {}
    void Forget(const CGUIObject* gone) override;

private:
    void Effect(CGUIPage* page) override;
    CGUIItem* m_po_Item;
};

// Navigates the page by the stick inputs that fired.
class CGUINavigateAction final : public CGUIAction
{
public:
    using CGUIAction::CGUIAction;
    int32_t Kind() const override { return GUI_C_InputAction; }
    // Run as the child of a composite, with the composite's inputs.
    void RunWith(CGUIPage* page, const std::vector<CGUIInput*>& inputs);

private:
    void Effect(CGUIPage* page) override;
    static void NavigateBy(CGUIPage* page, const std::vector<CGUIInput*>& inputs);
};

class CGUICloseAction final : public CGUIAction
{
public:
    CGUICloseAction(void* owner, int32_t closeAll, CGUIPage* next, int32_t value)
        : CGUIAction(owner), m_i_CloseAll(closeAll), m_po_Next(next), m_i_Value(value)
    {
    }
    void Forget(const CGUIObject* gone) override;

private:
    void Effect(CGUIPage* page) override;
    int32_t m_i_CloseAll;
    // May be null: the manager looks the page up by index, and an index without a page gives null.
    CGUIPage* m_po_Next;
    int32_t m_i_Value;
};

class CGUIOpenPageAction final : public CGUIAction
{
public:
    CGUIOpenPageAction(void* owner, CGUIPage* target, int32_t reset, int32_t mode)
        : CGUIAction(owner), m_po_Target(target), m_i_Reset(reset), m_i_Mode(mode)
    {
    }
    void Forget(const CGUIObject* gone) override;

private:
    void Effect(CGUIPage* page) override;
    CGUIPage* m_po_Target;
    int32_t m_i_Reset;
    int32_t m_i_Mode;
};

class CGUIMessageAction final : public CGUIAction
{
public:
    CGUIMessageAction(void* owner, const void* message);

private:
    void Effect(CGUIPage* page) override;
    uint8_t m_auc_Message[52];
};

class CGUISoundAction final : public CGUIAction
{
public:
    CGUISoundAction(void* owner, int32_t group, uint32_t soundEvent)
        : CGUIAction(owner), m_i_Group(group), m_ul_Event(soundEvent)
    {
    }

private:
    void Effect(CGUIPage* page) override;
    int32_t m_i_Group;
    uint32_t m_ul_Event;
};

class CGUIAnswerAction final : public CGUIAction
{
public:
    CGUIAnswerAction(void* owner, int32_t value) : CGUIAction(owner), m_i_Value(value) {}

private:
    void Effect(CGUIPage* page) override;
    int32_t m_i_Value;
};
