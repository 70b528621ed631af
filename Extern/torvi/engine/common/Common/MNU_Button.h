// Button and check-box areas: a timeline with one pose per interaction
// state. The check-box element maps its flags and checked flag to ten states.
#pragma once

#include "MNU_Area.h"
#include "MNU_Element.h"

#include <cstdint>
#include <vector>

class MNU_CButton : public MNU_CArea
{
public:
    MNU_CButton();

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitButton(this); }
    int GetType() const override { return MNU_AREA_BUTTON; }

    // Jumps to the pose of the state: frame duration x timing of the state.
    void GoToState(int iStateIndex, bool bFireActions);

    std::vector<int32_t> m_Timings;
};

class MNU_CCheckBox : public MNU_CButton
{
public:
    MNU_CCheckBox();

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitCheckBox(this); }
    int GetType() const override { return MNU_AREA_CHECKBOX; }
};

class MNU_CCheckable : public MNU_CFocusable
{
public:
    static constexpr int NB_STATES = 10;
    enum eCheckedState
    {
        E_STATE_CHKENABLED = 5,
        E_STATE_CHKPRESSED,
        E_STATE_CHKDISABLED,
        E_STATE_CHKSELECTED,
        E_STATE_CHKOVER
    };

    explicit MNU_CCheckable(MNU_CWidget* pWidget) : MNU_CFocusable(pWidget) {}

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitCheckBoxElement(this); }
    int GetState() const override;
    void Activate() override;
    virtual void SetChecked(bool bChecked);
    bool IsChecked() const { return m_bChecked; }

protected:
    bool m_bChecked = false;
};

// A check-box element that unchecks the radio buttons of its group when it
// is checked, and that the user cannot uncheck.
class MNU_CRadioButton : public MNU_CCheckable
{
public:
    explicit MNU_CRadioButton(MNU_CWidget* pWidget) : MNU_CCheckable(pWidget) {}

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitRadioButtonElement(this); }
    void Activate() override;
    void SetChecked(bool bChecked) override;
};
