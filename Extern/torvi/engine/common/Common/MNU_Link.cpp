/*
 * Replaces the names in a package's area links with pointers, by walking its areas, elements,
 * widgets and keyframe actions through Accept and the Visit methods. Handlers walk further down,
 * pass to a more general handler, or hand their links to Solve, which looks up the package by name
 * and then the area. VisitPackage has to come first, since it sets the package that Solve tries
 * before the loaded ones. A link can be solved only once, because its names are freed afterwards.
 */
#include "MNU_Link.h"

#include "MNU_Area.h"
#include "MNU_Button.h"
#include "MNU_Check.h"
#include "MNU_EditBox.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"
#include "MNU_Keyframe.h"
#include "MNU_List.h"
#include "MNU_Package.h"
#include "MNU_Slider.h"

#include <cstring>

void MNU_CLinkSolverVisitor::Solve(MNU_CAreaLink* pAreaLink)
{
    // The names must still be there: a link that has been through here once has none left and
    // trips the assertion.
    MNU_ASSERT(pAreaLink && pAreaLink->GetLinkTags());
    const MNU_SLinkTags& tags = *pAreaLink->GetLinkTags();
    MNU_CPackage* pPackage = nullptr;
    // The package being solved wins over a loaded one with the same name. m_pPackages may be null,
    // in which case only the current package is tried.
    if (m_pCurrent && tags.m_Package == m_pCurrent->GetName())
        pPackage = m_pCurrent;
    else if (m_pPackages)
        for (MNU_CPackage* pLoaded : *m_pPackages)
            if (tags.m_Package == pLoaded->GetName())
            {
                pPackage = pLoaded;
                break;
            }
    MNU_CArea* pArea = nullptr;
    if (pPackage && !tags.m_Area.empty())
        pArea = MNU_CUtil::FindPage(pPackage, tags.m_Area.c_str());
    // A package that isn't found is no error here: the link just gets null pointers. An empty area
    // name gives a null area, though the package may still be set.
    pAreaLink->SetTarget(pArea, pPackage);
    // This comes last, since tags refers into the object freed here.
    pAreaLink->FreeLinkTags();
}

void MNU_CLinkSolverVisitor::VisitPackage(MNU_CPackage* pPackage)
{
    MNU_ASSERT(pPackage);
    m_pCurrent = pPackage;
    for (MNU_CArea* pArea : pPackage->GetAreas())
        pArea->Accept(this);
}

void MNU_CLinkSolverVisitor::VisitArea(MNU_CArea* pArea)
{
    MNU_ASSERT(pArea);
    for (MNU_CElement* pElement : pArea->GetElements())
        pElement->Accept(this);
}

void MNU_CLinkSolverVisitor::VisitPage(MNU_CPage* pPage)
{
    VisitArea(pPage);
}

void MNU_CLinkSolverVisitor::VisitButton(MNU_CButton* pButton)
{
    VisitArea(pButton);
}

void MNU_CLinkSolverVisitor::VisitCheckBox(MNU_CCheckBox* pCheckBox)
{
    VisitButton(pCheckBox);
}

void MNU_CLinkSolverVisitor::VisitCursor(MNU_CCursor* pCursor)
{
    VisitArea(pCursor);
}

void MNU_CLinkSolverVisitor::VisitElement(MNU_CElement* pElement)
{
    MNU_ASSERT(pElement);
    pElement->GetWidget()->Accept(this);
    for (MNU_CKeyframe* pKeyframe : pElement->GetKeyframes())
        pKeyframe->Accept(this);
}

void MNU_CLinkSolverVisitor::VisitFocusable(MNU_CFocusable* pElement)
{
    VisitElement(pElement);
}

void MNU_CLinkSolverVisitor::VisitCheckBoxElement(MNU_CCheckable* pElement)
{
    VisitElement(pElement);
}

void MNU_CLinkSolverVisitor::VisitRadioButtonElement(MNU_CRadioButton* pElement)
{
    VisitElement(pElement);
}

void MNU_CLinkSolverVisitor::VisitKeyframe(MNU_CKeyframe* pKeyframe)
{
    MNU_ASSERT(pKeyframe);
    for (MNU_CAction* pAction : pKeyframe->m_Actions)
        pAction->Accept(this);
}

void MNU_CLinkSolverVisitor::SolveAction(MNU_CAction* pAction)
{
    Solve(&pAction->m_Link);
    // Actions keep their own copy of the target, so it is refreshed as soon as the link is solved.
    pAction->m_pTarget = pAction->m_Link.GetArea();
}

void MNU_CLinkSolverVisitor::VisitGotoFrameAction(MNU_CAction* pAction)
{
    SolveAction(pAction);
}

void MNU_CLinkSolverVisitor::VisitContinueAction(MNU_CAction* pAction)
{
    SolveAction(pAction);
}

void MNU_CLinkSolverVisitor::VisitStopAction(MNU_CAction* pAction)
{
    SolveAction(pAction);
}

void MNU_CLinkSolverVisitor::VisitAreaInstance(MNU_CAreaInstance* pWidget)
{
    Solve(&pWidget->m_Link);
}

void MNU_CLinkSolverVisitor::VisitButtonInstance(MNU_CButtonInstance* pWidget)
{
    VisitAreaInstance(pWidget);
}

void MNU_CLinkSolverVisitor::VisitCheckBoxInstance(MNU_CCheckBoxInstance* pWidget)
{
    VisitAreaInstance(pWidget);
}

void MNU_CLinkSolverVisitor::VisitRadioButtonInstance(MNU_CRadioButtonInstance* pWidget)
{
    VisitAreaInstance(pWidget);
}

void MNU_CLinkSolverVisitor::VisitList(MNU_CList* pWidget)
{
    Solve(&pWidget->m_ItemLink);
    Solve(&pWidget->m_HeaderLink);
    Solve(&pWidget->m_FooterLink);
}

void MNU_CLinkSolverVisitor::VisitEditBox(MNU_CEditBox* pWidget)
{
    Solve(&pWidget->m_FieldLink);
    Solve(&pWidget->m_CaretLink);
    // The linked caret area starts out hidden; without one there is nothing to hide.
    if (MNU_CArea* pCaret = pWidget->m_CaretLink.GetArea())
        pCaret->SetVisible(false, false);
}

void MNU_CLinkSolverVisitor::VisitSlider(MNU_CSlider* pWidget)
{
    Solve(&pWidget->m_DecreaseLink);
    Solve(&pWidget->m_IncreaseLink);
    Solve(&pWidget->m_HandleLink);
    Solve(&pWidget->m_TrackLink);
}
