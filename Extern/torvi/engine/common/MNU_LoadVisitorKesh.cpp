/*
 * Reads a menu package and fills its texts and button labels from the local settings. A visited
 * widget stays pending until its element supplies the key, then waits in a queue until the
 * enclosing area or page supplies the section. Localise then writes the queue out and empties it.
 * Each override runs the base visit first and adds its own step after it.
 */
#include "MNU_LoadVisitorKesh.h"

#include "MNU_Area.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"
#include "MNU_KeshFiles.h"
#include "MNU_MenuSystem.h"
#include "MNU_Package.h"
#include "MNU_Text.h"
#include "PCLocalSettings.h"

// One hook shared by all readers; while it is null, pages are read without it.
MNU_CLoadVisitorKesh::PageHook MNU_CLoadVisitorKesh::m_pfnAttachHandlers = nullptr;

MNU_CLoadVisitorKesh::MNU_CLoadVisitorKesh(MNU_CPackage* pPackage, const std::string& szRootPath,
                                           MNU_CMenuSystem* pMenuSystem)
    : MNU_CLoadVisitor(pPackage, szRootPath, &pMenuSystem->GetPackages())
{
}

bool MNU_CLoadVisitorKesh::LoadFile(const char* szFileName)
{
    if (!szFileName)
        return false;
    std::vector<uint8_t> data;
    // An archive hit settles the result: if its text fails to load, the disk is not tried.
    if (mnukesh::ReadFromArchive(PathOf(szFileName), data))
        return LoadText(std::string(data.begin(), data.end()));
    return MNU_CLoadVisitor::LoadFile(szFileName);
}

void MNU_CLoadVisitorKesh::VisitText(MNU_CText* pWidget)
{
    MNU_CLoadVisitor::VisitText(pWidget);
    m_pPendingText = pWidget;
}

void MNU_CLoadVisitorKesh::VisitButtonInstance(MNU_CButtonInstance* pWidget)
{
    MNU_CLoadVisitor::VisitButtonInstance(pWidget);
    m_pPendingLabel = pWidget;
}

void MNU_CLoadVisitorKesh::VisitElement(MNU_CElement* pElement)
{
    MNU_CLoadVisitor::VisitElement(pElement);
    // Clearing both pointers after every element keeps a widget from being queued under a later
    // element's name.
    if (m_pPendingText)
        m_Texts.push_back({m_pPendingText, pElement->GetName()});
    else if (m_pPendingLabel)
        m_Labels.push_back({m_pPendingLabel, pElement->GetName()});
    m_pPendingText = nullptr;
    m_pPendingLabel = nullptr;
}

void MNU_CLoadVisitorKesh::VisitArea(MNU_CArea* pArea)
{
    MNU_CLoadVisitor::VisitArea(pArea);
    // Areas of other types leave the queue as it is, so their texts take the section of a later
    // area or page.
    if (pArea->GetType() == MNU_AREA_AREA)
        Localise(pArea->GetName(), pArea);
}

void MNU_CLoadVisitorKesh::VisitPage(MNU_CPage* pPage)
{
    MNU_CLoadVisitor::VisitPage(pPage);
    // The page's texts are in place before the hook sees it.
    Localise(pPage->GetName(), pPage);
    if (m_pfnAttachHandlers)
        m_pfnAttachHandlers(pPage);
}

// Compares addresses without following pWidget, so it can be asked about a deleted widget. The
// area just read is searched first and need not be in the package's list.
bool MNU_CLoadVisitorKesh::IsLive(const MNU_CWidget* pWidget, MNU_CArea* pArea) const
{
    auto holds = [pWidget](const MNU_CArea* pEach)
    {
        for (const MNU_CElement* pElement : pEach->GetElements())
            if (pElement->GetWidget() == pWidget)
                return true;
        return false;
    };
    if (holds(pArea))
        return true;
    for (const MNU_CArea* pEach : m_pPackage->GetAreas())
        if (holds(pEach))
            return true;
    return false;
}

void MNU_CLoadVisitorKesh::Localise(const char* szSection, MNU_CArea* pArea)
{
    const PCLocalSettings& settings = PCLocalSettings::Get();
    for (const SQueued& q : m_Texts)
        if (IsLive(q.m_pWidget, pArea))
            static_cast<MNU_CText*>(q.m_pWidget)->SetText(settings.GetWideText(szSection, q.m_Key.c_str()));
    for (const SQueued& q : m_Labels)
        if (IsLive(q.m_pWidget, pArea))
            static_cast<MNU_CButtonInstance*>(q.m_pWidget)->m_Label = settings.GetWideText(szSection, q.m_Key.c_str());
    // Entries that were not live are dropped too, so no stale pointer reaches the next section.
    m_Texts.clear();
    m_Labels.clear();
}
