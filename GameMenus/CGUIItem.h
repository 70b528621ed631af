// Items of the in-game interface: what a page shows and selects, with its
// actions, its two visual sets and eight lists of transitions.
#pragma once

#include "CGUIObject.h"

#include <cstdint>
#include <vector>

class CGUIAction;
class CGUIPage;
class CGUITransition;
class CGUIVisualSet;

// Transition lists of an item, in pairs: starting one stops the other.
enum : int32_t
{
    GUI_C_ItemShown = 0,
    GUI_C_ItemUncovered = 1,
    GUI_C_ItemCovered = 2,
    GUI_C_ItemHidden = 3,
    GUI_C_ItemFocusGained = 4,
    GUI_C_ItemFocusLost = 5,
    GUI_C_ItemEnabledLook = 6,
    GUI_C_ItemDisabledLook = 7,
    GUI_C_ItemListCount = 8,
};

class CGUIItem final : public CGUIObject
{
public:
    explicit CGUIItem(void* owner) : CGUIObject(owner) {}

    void AddAction(CGUIAction* action);
    void AddTransition(CGUITransition* transition, int32_t list);
    void SetFocusVisualSet(CGUIVisualSet* set) { m_po_Focus = set; }
    void SetNormalVisualSet(CGUIVisualSet* set) { m_po_Normal = set; }
    // Colour A of every element of the focus set (not applied now).
    void SetFocusColour(uint32_t colour);
    // The set the item shows now: the focus set while enabled, else the
    // normal set, else the focus set when the disabled look has transitions.
    CGUIVisualSet* GetVisualSet() const;
    CGUIVisualSet* GetFocusVisualSet() const { return m_po_Focus; }
    CGUIVisualSet* GetNormalVisualSet() const { return m_po_Normal; }

    // Focus gained and lost; instant: without transitions.
    void ShowVisualSet(bool instant);
    void HideVisualSet(bool instant);

    void Show(bool instant);
    void Hide(bool instant);
    void Cover(bool instant);
    void Uncover(bool instant);
    // False while the hidden transitions run; then both sets are hidden.
    bool IsHidden();
    bool IsShown() const;
    void UpdateLook();
    void RunActions(CGUIPage* page);

    bool IsEnabled() const { return m_i_Enabled != 0; }
    void SetEnabled(bool enabled) { m_i_Enabled = enabled ? 1 : 0; }
    void SetNoOwnFocusTransition(bool on) { m_i_NoOwnFocusTransition = on ? 1 : 0; }
    const std::vector<CGUITransition*>& GetTransitions(int32_t list) const { return m_aapo_Transitions[list]; }

    void Forget(const CGUIObject* gone) override;

private:
    // Starts list k on the item's current set and stops its pair.
    void StartList(int32_t k);

    std::vector<CGUIAction*> m_apo_Actions;
    std::vector<CGUITransition*> m_aapo_Transitions[GUI_C_ItemListCount];
    int32_t m_i_Enabled = 1;
    CGUIVisualSet* m_po_Focus = nullptr;
    CGUIVisualSet* m_po_Normal = nullptr;
    int32_t m_i_NoOwnFocusTransition = 0;
    int32_t m_i_Look = -1; // the look last applied: 1 enabled, 0 disabled
};
