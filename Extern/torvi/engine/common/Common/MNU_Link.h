// Area links: a package name and an area name while a package is read, then
// plain pointers to the area and its package once the solver has run.
#pragma once

#include "MNU_Visitor.h"

#include <list>
#include <memory>
#include <string>

class MNU_CArea;
class MNU_CPackage;

struct MNU_SLinkTags
{
    std::string m_Area;
    std::string m_Package;
};

class MNU_CAreaLink
{
public:
    MNU_CAreaLink() : m_pTags(std::make_unique<MNU_SLinkTags>()) {}

    MNU_SLinkTags* GetLinkTags() const { return m_pTags.get(); }
    void FreeLinkTags() { m_pTags.reset(); }
    MNU_CArea* GetArea() const { return m_pArea; }
    MNU_CPackage* GetPackage() const { return m_pPackage; }
    void SetTarget(MNU_CArea* pArea, MNU_CPackage* pPackage)
    {
        m_pArea = pArea;
        m_pPackage = pPackage;
    }

private:
    MNU_CArea* m_pArea = nullptr;
    MNU_CPackage* m_pPackage = nullptr;
    std::unique_ptr<MNU_SLinkTags> m_pTags;
};

// Turns the names of every link of one package into pointers: to an area of
// the package itself or of a package loaded before it.
class MNU_CLinkSolverVisitor : public MNU_CWidgetVisitor
{
public:
    explicit MNU_CLinkSolverVisitor(const std::list<MNU_CPackage*>* pPackages) : m_pPackages(pPackages) {}

    void Solve(MNU_CAreaLink* pAreaLink);

    void VisitPackage(MNU_CPackage* pPackage) override;
    void VisitArea(MNU_CArea* pArea) override;
    void VisitPage(MNU_CPage* pPage) override;
    void VisitButton(MNU_CButton* pButton) override;
    void VisitCheckBox(MNU_CCheckBox* pCheckBox) override;
    void VisitCursor(MNU_CCursor* pCursor) override;
    void VisitElement(MNU_CElement* pElement) override;
    void VisitFocusable(MNU_CFocusable* pElement) override;
    void VisitCheckBoxElement(MNU_CCheckable* pElement) override;
    void VisitRadioButtonElement(MNU_CRadioButton* pElement) override;
    void VisitKeyframe(MNU_CKeyframe* pKeyframe) override;
    void VisitGotoFrameAction(MNU_CAction* pAction) override;
    void VisitContinueAction(MNU_CAction* pAction) override;
    void VisitStopAction(MNU_CAction* pAction) override;
    void VisitAreaInstance(MNU_CAreaInstance* pWidget) override;
    void VisitButtonInstance(MNU_CButtonInstance* pWidget) override;
    void VisitCheckBoxInstance(MNU_CCheckBoxInstance* pWidget) override;
    void VisitRadioButtonInstance(MNU_CRadioButtonInstance* pWidget) override;
    void VisitList(MNU_CList* pWidget) override;
    void VisitEditBox(MNU_CEditBox* pWidget) override;
    void VisitSlider(MNU_CSlider* pWidget) override;

private:
    void SolveAction(MNU_CAction* pAction);

    const std::list<MNU_CPackage*>* m_pPackages;
    MNU_CPackage* m_pCurrent = nullptr;
};
