// The engine's package reader: packages from the data archive before the
// disk, texts and button labels from the local text settings (section: the
// enclosing area or page, key: the element), and every page handed to the
// front end as soon as it is read.
#pragma once

#include "MNU_LoadVisitor.h"

#include <string>
#include <vector>

class MNU_CMenuSystem;
class MNU_CWidget;

class MNU_CLoadVisitorKesh : public MNU_CLoadVisitor
{
public:
    MNU_CLoadVisitorKesh(MNU_CPackage* pPackage, const std::string& szRootPath, MNU_CMenuSystem* pMenuSystem);

    bool LoadFile(const char* szFileName) override;
    void VisitText(MNU_CText* pWidget) override;
    void VisitButtonInstance(MNU_CButtonInstance* pWidget) override;
    void VisitElement(MNU_CElement* pElement) override;
    void VisitArea(MNU_CArea* pArea) override;
    void VisitPage(MNU_CPage* pPage) override;

    // The front end's handler attachment, called for every page read.
    using PageHook = void (*)(MNU_CPage* pPage);
    static PageHook m_pfnAttachHandlers;

private:
    struct SQueued
    {
        MNU_CWidget* m_pWidget;
        std::string m_Key;
    };
    void Localise(const char* szSection, MNU_CArea* pArea);
    // Elements refused by the reader are deleted: their widgets must not be
    // written to.
    bool IsLive(const MNU_CWidget* pWidget, MNU_CArea* pArea) const;

    MNU_CText* m_pPendingText = nullptr;
    MNU_CButtonInstance* m_pPendingLabel = nullptr;
    std::vector<SQueued> m_Texts;
    std::vector<SQueued> m_Labels;
};
