// The menu package reader: reads one ".MGM" file of tagged text into an
// empty package, building every object through the factory, then solves the
// package's links. Tags of an object must come in the order they are asked.
#pragma once

#include "MNU_XmlReader.h"
#include "MNU_Visitor.h"

#include <cstdint>
#include <list>
#include <string>

class MNU_CLoadVisitor : public MNU_CWidgetVisitor
{
public:
    // The root folder has no trailing backslash and no doubled separator.
    MNU_CLoadVisitor(MNU_CPackage* pPackage, const std::string& szRootPath, const std::list<MNU_CPackage*>* pPackages);

    // Opens root folder + "\" + file name and parses it; false when the file
    // cannot be read or is not a package.
    virtual bool LoadFile(const char* szFileName);
    // Parses a package's text already in memory.
    bool LoadText(std::string text);

    // A file name from package data: relative, without ".." parts, no drive.
    static bool IsSafeDataPath(const std::string& path);

    void VisitPackage(MNU_CPackage* pPackage) override;
    void VisitMaterial(MNU_CMaterial* pMaterial) override;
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
    void VisitStateBase(MNU_CStateBase* pState) override;
    void VisitState(MNU_CState* pState) override;
    void VisitRectState(MNU_CRectState* pState) override;
    void VisitTextState(MNU_CTextState* pState) override;
    void VisitImageState(MNU_CImageState* pState) override;
    void VisitAreaInstance(MNU_CAreaInstance* pWidget) override;
    void VisitButtonInstance(MNU_CButtonInstance* pWidget) override;
    void VisitCheckBoxInstance(MNU_CCheckBoxInstance* pWidget) override;
    void VisitRadioButtonInstance(MNU_CRadioButtonInstance* pWidget) override;
    void VisitText(MNU_CText* pWidget) override;
    void VisitImage(MNU_CImage* pWidget) override;
    void VisitEditBox(MNU_CEditBox* pWidget) override;
    void VisitList(MNU_CList* pWidget) override;
    void VisitSlider(MNU_CSlider* pWidget) override;
    void VisitAreaLink(MNU_CAreaLink* pLink) override;
    void VisitGotoFrameAction(MNU_CAction* pAction) override;
    void VisitContinueAction(MNU_CAction* pAction) override;
    void VisitStopAction(MNU_CAction* pAction) override;
    void VisitExternalFont(FNT_CExternalFont* pFont) override;

    float GetVersion() const { return m_fVersion; }

    // Values as the tags hold them.
    static int32_t ParseInt(const std::string& text);
    static float ParseFloat(const std::string& text);
    static std::u16string Widen(const std::string& text);

protected:
    // Root folder + "\" (unless the name starts with one) + file name.
    std::string PathOf(const char* szFileName) const;
    // Reads a required tag: the text of the tag found last when it is absent.
    std::string Required(const char* szTag);
    // False, leaving the value alone, when the tag is absent.
    bool Optional(const char* szTag, std::string& value);
    // Finds and enters a container; false when it is absent.
    bool EnterContainer(const char* szTag);
    // The value of a kind name of a tag type; -1, reported, when unknown.
    int KindValue(int eTagType, const std::string& name);
    void ReadLink(const char* szTag, MNU_CAreaLink& link);
    void ReadTimings(MNU_CButton* pButton, int eTagType, bool bStatesToo);
    void ReadFonts();
    void ReadAreas();
    // Marks the object being read as bad: it is not added.
    void Reject(const char* szFormat, const char* szName);
    void DropCheckBoxesOnButtons();

    MNU_CXmlReader m_xml;
    MNU_CPackage* m_pPackage;
    std::string m_szRootPath;
    const std::list<MNU_CPackage*>* m_pPackages;
    float m_fVersion = 0.0f;
    bool m_bReject = false;
};
