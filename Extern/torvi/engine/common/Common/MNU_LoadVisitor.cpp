/*
 * Builds a package from XML text. LoadFile or LoadText parses it, then VisitPackage reads
 * materials and fonts before the areas that look them up by name. The factory makes an object from
 * a tag name and its Accept calls back the Visit method that reads its fields, so objects and the
 * position in m_xml go down together, and each container entered has to be left again. m_bReject
 * carries a bad value up to the loops reading materials and elements, which discard the object.
 * Links and neighbours are read as names and solved afterwards.
 */
#include "MNU_LoadVisitor.h"

#include "FNT_Font.h"
#include "FNT_FontServer.h"
#include "MNU_Area.h"
#include "MNU_Button.h"
#include "MNU_Check.h"
#include "MNU_EditBox.h"
#include "MNU_Element.h"
#include "MNU_Factory.h"
#include "MNU_Image.h"
#include "MNU_Instance.h"
#include "MNU_Keyframe.h"
#include "MNU_Link.h"
#include "MNU_List.h"
#include "MNU_Material.h"
#include "MNU_Package.h"
#include "MNU_Slider.h"
#include "MNU_Text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
bool HasDoubledSeparator(const std::string& path)
{
    return path.find("//") != std::string::npos || path.find("\\\\") != std::string::npos;
}

// Keeps the low 16 bits, so numbers out of range wrap: 40000 becomes -25536. Callers that need a
// positive value have to test the result, as VisitPackage does for PAGESIZE.
int16_t Short(int32_t i)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(i)));
}

// Two or four integers separated by white space.
template <size_t N> void ParseInts(const std::string& text, int32_t (&values)[N])
{
    size_t at = 0;
    for (size_t i = 0; i < N; ++i)
    {
        // ParseInt skips leading white space and stops after the digits, so it reads just the next
        // number. For "640 480" it reads 640 from offset 0 and 480 from offset 3. Missing numbers
        // come out as 0, since the rest of the text is then empty.
        values[i] = MNU_CLoadVisitor::ParseInt(text.substr(at));
        // Past the number just read and the white space after it.
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    }
}

void ParseFloats(const std::string& text, float& a, float& b)
{
    // Finds the end of the first number, from where the second is read; ParseFloat skips white
    // space itself. With one number only, b becomes 0.
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    a = MNU_CLoadVisitor::ParseFloat(text);
    b = MNU_CLoadVisitor::ParseFloat(text.substr(at));
}

// Any number but zero counts as true. A word such as "true" starts with no digits and so gives
// false.
bool Bool(const std::string& text)
{
    return MNU_CLoadVisitor::ParseInt(text) != 0;
}
} // namespace

MNU_CLoadVisitor::MNU_CLoadVisitor(MNU_CPackage* pPackage, const std::string& szRootPath,
                                   const std::list<MNU_CPackage*>* pPackages)
    : m_pPackage(pPackage), m_szRootPath(szRootPath), m_pPackages(pPackages)
{
    MNU_ASSERT(pPackage);
    // PathOf puts its own backslash between root and file name, so a root path ending in one would
    // give a doubled separator, which LoadFile refuses.
    MNU_ASSERT(!szRootPath.empty() && szRootPath.back() != '\\' && !HasDoubledSeparator(szRootPath));
}

// Reads white space, one sign and digits, and stops at anything else: "12px" gives 12, and text
// without a number gives 0. There is no error result, so callers can't tell a missing number from
// a zero.
int32_t MNU_CLoadVisitor::ParseInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        bNegative = text[i++] == '-';
    // Unsigned arithmetic wraps on overflow, where signed would be undefined. It also lets full
    // 32-bit colours through: 4294967295 comes back as -1, which VisitImageState casts to the same
    // bits again.
    uint32_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    if (bNegative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

float MNU_CLoadVisitor::ParseFloat(const std::string& text)
{
    // Only a plain decimal number: no hexadecimal, infinities or NaN.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number.push_back(text[i++]);
    bool bDigits = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, bDigits = true)
        number.push_back(text[i]);
    if (i < text.size() && text[i] == '.')
        for (number.push_back(text[i++]); i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
             ++i, bDigits = true)
            number.push_back(text[i]);
    // A sign or a point alone is no number; ".5" and "5." both are.
    if (!bDigits)
        return 0.0f;
    // The exponent is taken over only if a digit follows, so "2e" reads as 2 and "2e3" as 2000.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            exponent.push_back(text[j++]);
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
        {
            for (; j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])); ++j)
                exponent.push_back(text[j]);
            number += exponent;
        }
    }
    const float f = std::strtof(number.c_str(), nullptr);
    // Out-of-range numbers would come back infinite.
    if (f > 3.0e38f)
        return 3.0e38f;
    if (f < -3.0e38f)
        return -3.0e38f;
    return f;
}

// Each byte becomes one character of the same code, 0xE9 for instance U+00E9; sequences of several
// bytes aren't joined into one character. The step through unsigned char keeps high bytes from
// being sign-extended.
std::u16string MNU_CLoadVisitor::Widen(const std::string& text)
{
    std::u16string wide;
    wide.reserve(text.size());
    for (char c : text)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return wide;
}

// Accepts relative paths only: no leading separator, no colon, which could introduce a drive, and
// no part that is exactly "..". Parts are compared whole, so "a..b" passes while "a/../b" doesn't.
bool MNU_CLoadVisitor::IsSafeDataPath(const std::string& path)
{
    if (path.empty() || path[0] == '\\' || path[0] == '/' || path.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // The loop includes start == size, the empty part after a trailing separator; compare accepts
    // that position and finds no match.
    while (start <= path.size())
    {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::string MNU_CLoadVisitor::PathOf(const char* szFileName) const
{
    std::string path = m_szRootPath;
    // Exactly one backslash joins the two: the name "menu.xml" and "\menu.xml" give the same path.
    if (szFileName[0] != '\\')
        path += '\\';
    return path + szFileName;
}

bool MNU_CLoadVisitor::LoadFile(const char* szFileName)
{
    if (!szFileName)
        return false;
    std::string path = PathOf(szFileName);
    if (path.size() >= 1024 || HasDoubledSeparator(path))
    {
        MNU_ReportError("[Error] MNU_CLoadVisitor::LoadFile() - Bad path '%s'\n", path.c_str());
        return false;
    }
    // The rest of the class joins paths with backslashes; forward slashes are taken as separators
    // by fopen on Windows and on POSIX systems alike.
    for (char& c : path)
        if (c == '\\')
            c = '/';
    FILE* pFile = std::fopen(path.c_str(), "rb");
    if (!pFile)
        return false;
    std::string text;
    // Each step counts only if the one before it worked, and ftell reports failure as -1. The file
    // is closed in either case before the result is judged.
    bool bRead = std::fseek(pFile, 0, SEEK_END) == 0;
    const long lSize = bRead ? std::ftell(pFile) : -1;
    bRead = bRead && lSize >= 0 && std::fseek(pFile, 0, SEEK_SET) == 0;
    if (bRead)
    {
        text.resize(static_cast<size_t>(lSize));
        // Cuts the text to what was really read, so a short read leaves no zero bytes at the end.
        text.resize(std::fread(text.data(), 1, text.size(), pFile));
    }
    if (std::fclose(pFile) != 0 || !bRead)
        return false;
    return LoadText(std::move(text));
}

bool MNU_CLoadVisitor::LoadText(std::string text)
{
    // Text mode: a Ctrl-Z ends the text, carriage returns before line feeds go.
    const size_t iEnd = text.find('\x1A');
    if (iEnd != std::string::npos)
        text.resize(iEnd);
    std::string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            clean.push_back(text[i]);
    if (!m_xml.Parse(clean))
        return false;
    // Turns away a document of another kind before any package is filled; VisitPackage enters the
    // top element again by itself.
    if (!m_xml.EnterTop("PACKAGE"))
    {
        MNU_ReportError("[Error] MNU_CLoadVisitor::LoadFile() - The top element is not PACKAGE\n");
        return false;
    }
    return true;
}

// A missing tag raises no error: the result of FindNext is dropped and the answer of GetText
// returned as it is. Testing the value is up to the caller.
std::string MNU_CLoadVisitor::Required(const char* szTag)
{
    m_xml.FindNext(szTag);
    return m_xml.GetText();
}

// Leaves value as it was when the tag is missing, so callers that reuse one string for several
// tags may look at it only after a true result.
bool MNU_CLoadVisitor::Optional(const char* szTag, std::string& value)
{
    if (!m_xml.FindNext(szTag))
        return false;
    value = m_xml.GetText();
    return true;
}

// After true the caller is inside the container and owes a Leave; after false it must not call
// one.
bool MNU_CLoadVisitor::EnterContainer(const char* szTag)
{
    return m_xml.FindNext(szTag) && m_xml.Enter();
}

// The index of a name in its table is the kind number itself, so a table has to keep the order of
// the enum stored from it, such as eLayout. An unknown name gives -1 and also sets m_bReject;
// while an element is being read, that costs the whole element, even if the caller carries on with
// a default.
int MNU_CLoadVisitor::KindValue(int eTagType, const std::string& name)
{
    for (int i = 0; i < MNU_CUtil::GetTagCount(eTagType); ++i)
        if (MNU_CUtil::NamesEqualNoCase(MNU_CUtil::GetTagName(eTagType, i), name.c_str()))
            return i;
    Reject("[Error] MNU_CLoadVisitor - Unknown kind name '%s'\n", name.c_str());
    return -1;
}

// Only raises a flag. Reading goes on, so that each Enter still meets its Leave, and the loop that
// made the object tests the flag at the end. szFormat needs exactly one %s, which is why messages
// without a name end in one and get an empty string.
void MNU_CLoadVisitor::Reject(const char* szFormat, const char* szName)
{
    MNU_ReportError(szFormat, szName);
    m_bReject = true;
}

void MNU_CLoadVisitor::VisitPackage(MNU_CPackage* pPackage)
{
    MNU_ASSERT(pPackage);
    m_pPackage = pPackage;
    if (!m_xml.EnterTop("PACKAGE"))
        return;
    pPackage->SetName(Required("NAME").c_str());
    // Needed before the fonts, as ReadFonts chooses between two forms of the FONTS list by it.
    m_fVersion = ParseFloat(Required("VERSION"));
    std::string value;
    if (Optional("PAGESIZE", value))
    {
        int32_t size[2];
        ParseInts(value, size);
        // Tested after narrowing, so a width of 40000 has become -25536 and is refused. Both sizes
        // are taken or neither.
        if (Short(size[0]) > 0 && Short(size[1]) > 0)
        {
            pPackage->m_wPageWidth = Short(size[0]);
            pPackage->m_wPageHeight = Short(size[1]);
        }
        else
        {
            MNU_ReportError("[Error] MNU_CLoadVisitor - PAGESIZE '%s' refused\n", value.c_str());
        }
    }
    if (EnterContainer("MATERIALS"))
    {
        while (m_xml.FindNext(nullptr))
        {
            m_xml.Enter();
            if (MNU_CMaterial* pMaterial = MNU_CFactory::GetInstance()->CreateMaterial())
            {
                // Cleared for each material, so that one rejected earlier doesn't take this one
                // with it.
                m_bReject = false;
                pMaterial->Accept(this);
                if (m_bReject)
                    delete pMaterial;
                else
                    pPackage->AddMaterial(pMaterial);
            }
            m_xml.Leave();
        }
        m_xml.Leave();
    }
    ReadFonts();
    ReadAreas();
    if (Optional("LASTACTIVEAREA", value))
    {
        // Accepted without effect.
    }
    if (Optional("DEFAULTMATERIAL", value))
        pPackage->SetDefaultMaterial(MNU_CUtil::FindMaterial(pPackage, value.c_str()));

    // A link may name an area further down in the document, so solving waits until all areas have
    // been added.
    MNU_CLinkSolverVisitor solver(m_pPackages);
    pPackage->Accept(&solver);
    // Runs after the solver, because it asks each check box for the area its link leads to.
    DropCheckBoxesOnButtons();
}

void MNU_CLoadVisitor::DropCheckBoxesOnButtons()
{
    // A check box's checked states have no pose in a plain button template.
    for (MNU_CArea* pArea : m_pPackage->GetAreas())
    {
        // A copy, since RemoveElement changes the area's own list while the loop runs.
        const std::vector<MNU_CElement*> elements = pArea->GetElements();
        for (MNU_CElement* pElement : elements)
        {
            if (pElement->GetWidget()->GetType() != MNU_WT_CHECKBOXINST)
                continue;
            MNU_CArea* pLinked = static_cast<MNU_CAreaInstance*>(pElement->GetWidget())->GetLinkedArea();
            // A check box without a linked area stays, as does one whose area is of any other
            // type.
            if (!pLinked || pLinked->GetType() != MNU_AREA_BUTTON)
                continue;
            MNU_ReportError("[Error] MNU_CLoadVisitor - CHECKBOXINST '%s' links to the BUTTON '%s'; skipped\n",
                            pElement->GetName(), pLinked->GetName());
            // Neighbour pointers to the element are cleared first, or focus could still move to an
            // element that is no longer in the area.
            for (MNU_CElement* pOther : pArea->GetElements())
                if (MNU_CFocusable* pFocusable = MNU_CUtil::AsFocusable(pOther))
                    for (int eDirection = 0; eDirection < MNU_NB_DIRECTIONS; ++eDirection)
                        if (pFocusable->GetNeighbor(eDirection) == pElement)
                            pFocusable->SetNeighbor(eDirection, nullptr);
            pArea->RemoveElement(pElement);
        }
    }
}

void MNU_CLoadVisitor::VisitMaterial(MNU_CMaterial* pMaterial)
{
    const std::string name = Required("NAME");
    // Widgets refer to materials by name, so one without a name could not be used; VisitPackage
    // deletes it.
    if (name.empty())
    {
        Reject("[Error] MNU_CLoadVisitor - A material has no name%s\n", "");
        return;
    }
    pMaterial->SetName(name.c_str());
    // A material without a STAGE is kept, with its name but no texture.
    if (!EnterContainer("STAGE"))
        return;
    pMaterial->m_ucBlendMode = static_cast<uint8_t>(ParseInt(Required("BLENDOP")));
    std::string file;
    // TGA is read only when FILE is missing.
    if (!Optional("FILE", file))
        file = Required("TGA");
    std::string value;
    if (Optional("REGION", value))
    {
        int32_t region[4];
        ParseInts(value, region);
        pMaterial->m_wU0 = Short(region[0]);
        pMaterial->m_wV0 = Short(region[1]);
        pMaterial->m_wU1 = Short(region[2]);
        pMaterial->m_wV1 = Short(region[3]);
    }
    // STAGE is left before the path is tested, so the early return below keeps the nesting right.
    // A refused path costs the material its texture, not its place in the package.
    m_xml.Leave();
    if (!IsSafeDataPath(file))
    {
        MNU_ReportError("[Error] MNU_CLoadVisitor - Texture path '%s' refused\n", file.c_str());
        return;
    }
    pMaterial->LoadTexture(m_szRootPath.c_str(), file.c_str());
}

// Reads the substitutes first, because the FONTS loop leaves out a font that has one.
void MNU_CLoadVisitor::ReadFonts()
{
    FNT_CFontServer* pServer = FNT_CFontServer::GetInstance();
    const std::string fontsFolder = m_szRootPath + "\\Fonts\\";
    // Font names are joined to a folder just like texture paths, so they pass the same test, and
    // they must also fit the length limit of FNT_CFont.
    auto nameOk = [](const std::string& name)
    {
        if (IsSafeDataPath(name) && name.size() <= FNT_CFont::MAX_NAME_STRLEN)
            return true;
        MNU_ReportError("[Error] MNU_CLoadVisitor - Font name '%s' refused\n", name.c_str());
        return false;
    };
    if (EnterContainer("FONTSUBST"))
    {
        while (m_xml.FindNext(nullptr))
        {
            m_bReject = false;
            const int eKind = KindValue(MNU_TAG_FONT_KIND, m_xml.GetTagName());
            m_xml.Enter();
            const std::string name = Required("NAME");
            const std::string replaces = Required("REPLACES");
            // An unknown kind or refused name only leaves pFont null; the code still reaches the
            // Leave below, so the next entry starts at the right level.
            FNT_CFont* pFont = eKind >= 0 && nameOk(name) ? pServer->CreateFont(eKind) : nullptr;
            if (pFont)
            {
                pFont->Load(fontsFolder.c_str(), name.c_str());
                // Lets the font read further tags of its entry, as VisitExternalFont does, and so
                // has to run before Leave.
                pFont->Accept(this);
                m_pPackage->AddSubstitute(replaces.c_str(), pFont);
            }
            m_xml.Leave();
        }
        m_xml.Leave();
    }
    if (!EnterContainer("FONTS"))
        return;
    pServer->SetFontPath(fontsFolder);
    while (m_xml.FindNext(nullptr))
    {
        // Up to version 4 an entry is plain text holding the name of a pixmap font. Later the tag
        // name gives the kind and NAME lies inside the entry. The old form is never entered, so it
        // continues without a Leave.
        if (m_fVersion <= 4.0f)
        {
            const std::string name = m_xml.GetText();
            if (nameOk(name))
                if (FNT_CFont* pFont = pServer->GetFont(name.c_str(), FNT_KIND_PIXMAP))
                    m_pPackage->AddFont(pFont);
            continue;
        }
        m_bReject = false;
        const int eKind = KindValue(MNU_TAG_FONT_KIND, m_xml.GetTagName());
        m_xml.Enter();
        const std::string name = Required("NAME");
        // A font with a substitute isn't loaded under its own name.
        if (eKind >= 0 && !m_pPackage->FindSubstitute(name.c_str()) && nameOk(name))
            if (FNT_CFont* pFont = pServer->GetFont(name.c_str(), eKind))
            {
                pFont->Accept(this);
                m_pPackage->AddFont(pFont);
            }
        m_xml.Leave();
    }
    m_xml.Leave();
}

void MNU_CLoadVisitor::VisitExternalFont(FNT_CExternalFont* pFont)
{
    // Only the low 8 bits of SIZE are kept.
    pFont->m_ucNominalSize = static_cast<uint8_t>(ParseInt(Required("SIZE")));
    pFont->m_iOffsetY = ParseInt(Required("OFFSETY"));
}

void MNU_CLoadVisitor::ReadAreas()
{
    if (!EnterContainer("CHILDREN"))
        return;
    while (m_xml.FindNext(nullptr))
    {
        m_bReject = false;
        const std::string kind = m_xml.GetTagName();
        const int eClass = KindValue(MNU_TAG_AREA_CLASS, kind);
        // Skipped before Enter, so no Leave is due. The loops over elements, keyframes and actions
        // skip in the same way.
        if (eClass < 0)
            continue;
        MNU_CArea* pArea = MNU_CFactory::GetInstance()->CreateArea(eClass);
        m_xml.Enter();
        pArea->Accept(this);
        m_xml.Leave();
        // An area is added whatever m_bReject says: bad values inside it cost single elements, not
        // the area.
        m_pPackage->AddArea(pArea);
    }
    m_xml.Leave();
}

void MNU_CLoadVisitor::VisitArea(MNU_CArea* pArea)
{
    MNU_ASSERT(pArea);
    pArea->SetName(Required("NAME").c_str());
    const int32_t iRate = ParseInt(Required("FRAMERATE"));
    // The duration is a whole number: a rate of 30 gives 1000 / 30 = 33. The limits rule out a
    // division by zero and a duration of 0. With a refused rate the area keeps the duration it was
    // made with.
    if (iRate >= 1 && iRate <= 1000)
        pArea->m_iFrameDuration = 1000 / iRate;
    else
        MNU_ReportError("[Error] MNU_CLoadVisitor - FRAMERATE %d of area '%s' refused\n", iRate, pArea->GetName());
    (void)ParseInt(Required("CURRENTFRAME"));
    if (EnterContainer("CHILDREN"))
    {
        while (m_xml.FindNext(nullptr))
        {
            // Each element starts with the flag cleared; its keyframes, actions and widget may all
            // set it while they are read.
            m_bReject = false;
            const int eType = KindValue(MNU_TAG_WIDGET_TYPE, m_xml.GetTagName());
            if (eType < 0)
                continue;
            if (eType == MNU_WT_MOVIE)
            {
                MNU_ReportError("[Error] MNU_CLoadVisitor - MOVIE elements are not made; skipped in '%s'\n",
                                pArea->GetName());
                continue;
            }
            MNU_CElement* pElement = MNU_CFactory::GetInstance()->CreateElement(eType);
            if (!pElement)
                continue;
            m_xml.Enter();
            pElement->Accept(this);
            m_xml.Leave();
            // A rejected element was never added to the area, so it is deleted here after its tags
            // have been read to the end.
            if (m_bReject)
            {
                MNU_ReportError("[Error] MNU_CLoadVisitor - Element '%s' of '%s' skipped\n", pElement->GetName(),
                                pArea->GetName());
                delete pElement;
            }
            else
            {
                pArea->AddElement(pElement);
            }
        }
        m_xml.Leave();
    }
    m_bReject = false;
    // Set to the start only now, when all elements and their keyframes are in place to take their
    // pose from it.
    pArea->SetTime(0.0f, false);
}

void MNU_CLoadVisitor::VisitPage(MNU_CPage* pPage)
{
    VisitArea(pPage);
    // An element may name a neighbour that comes later on the page, so the names are solved once
    // all elements exist.
    MNU_CUtil::SolveNeighbors(pPage);
}

// Stores each number at the index of its state's name in the tag table, so m_Timings must have
// room for the whole table. States without a tag keep their value. With bStatesToo, a STATES
// container is accepted when TIMINGS is missing.
void MNU_CLoadVisitor::ReadTimings(MNU_CButton* pButton, int eTagType, bool bStatesToo)
{
    if (!EnterContainer("TIMINGS") && !(bStatesToo && EnterContainer("STATES")))
        return;
    std::string value;
    for (int i = 0; i < MNU_CUtil::GetTagCount(eTagType); ++i)
        if (Optional(MNU_CUtil::GetTagName(eTagType, i), value))
            pButton->m_Timings[static_cast<size_t>(i)] = ParseInt(value);
    m_xml.Leave();
}

void MNU_CLoadVisitor::VisitButton(MNU_CButton* pButton)
{
    VisitArea(pButton);
    ReadTimings(pButton, MNU_TAG_FOCUSABLE_STATE, true);
}

void MNU_CLoadVisitor::VisitCheckBox(MNU_CCheckBox* pCheckBox)
{
    // Goes to VisitArea and not to VisitButton, which would read the timings under the state names
    // of a plain button.
    VisitArea(pCheckBox);
    ReadTimings(pCheckBox, MNU_TAG_CHECKABLE_STATE, false);
}

void MNU_CLoadVisitor::VisitCursor(MNU_CCursor* pCursor)
{
    VisitArea(pCursor);
    int32_t spot[2];
    ParseInts(Required("HOTSPOT"), spot);
    // The hot spot is stored negated: "4 6" becomes -4 and -6.
    pCursor->m_wHotSpotX = static_cast<int16_t>(-Short(spot[0]));
    pCursor->m_wHotSpotY = static_cast<int16_t>(-Short(spot[1]));
}

void MNU_CLoadVisitor::VisitElement(MNU_CElement* pElement)
{
    MNU_ASSERT(pElement);
    pElement->SetName(Required("NAME").c_str());
    // The widget's type decides which kind of keyframe is made, and with it which state reads the
    // tags.
    const int eType = pElement->GetWidget()->GetType();
    if (EnterContainer("KEYFRAMES"))
    {
        while (m_xml.FindNext(nullptr))
        {
            // The unique_ptr frees a keyframe that turns out to be a duplicate; release hands an
            // accepted one to the element.
            std::unique_ptr<MNU_CKeyframe> pKeyframe(MNU_CFactory::GetInstance()->CreateKeyframe(eType));
            if (!pKeyframe)
                continue;
            m_xml.Enter();
            pKeyframe->Accept(this);
            m_xml.Leave();
            bool bDuplicate = false;
            // Frame indices have to be unique within an element. Indices 0, 10, 10 reject the
            // whole element, not only the third keyframe.
            for (const MNU_CKeyframe* pOther : pElement->GetKeyframes())
                bDuplicate = bDuplicate || pOther->GetFrameIdx() == pKeyframe->GetFrameIdx();
            if (bDuplicate)
                Reject("[Error] MNU_CLoadVisitor - Frame index used twice in element '%s'\n", pElement->GetName());
            else
                pElement->AddKeyframe(pKeyframe.release());
        }
        m_xml.Leave();
    }
    pElement->GetWidget()->Accept(this);
}

void MNU_CLoadVisitor::VisitFocusable(MNU_CFocusable* pElement)
{
    VisitElement(pElement);
    if (EnterContainer("NEIGHBORS"))
    {
        auto& tags = *pElement->m_NeighborTags;
        // The direction's number is also its index in the tag table. Only names are stored here;
        // VisitPage has them solved.
        for (int eDirection = 0; eDirection < MNU_NB_DIRECTIONS; ++eDirection)
            tags[static_cast<size_t>(eDirection)] = Required(MNU_CUtil::GetTagName(MNU_TAG_DIRECTION, eDirection));
        m_xml.Leave();
    }
    std::string value;
    if (Optional("DEFAULT", value))
        pElement->SetDefault(Bool(value));
}

void MNU_CLoadVisitor::VisitCheckBoxElement(MNU_CCheckable* pElement)
{
    VisitFocusable(pElement);
}

void MNU_CLoadVisitor::VisitRadioButtonElement(MNU_CRadioButton* pElement)
{
    VisitFocusable(pElement);
}

void MNU_CLoadVisitor::VisitKeyframe(MNU_CKeyframe* pKeyframe)
{
    pKeyframe->SetFrameIdx(ParseInt(Required("IDX")));
    const int eKind = KindValue(MNU_TAG_INTERPOLATION, Required("INTERPOLATION"));
    // E_NONE just gives the field a defined value, since KindValue has already marked the element
    // for rejection.
    pKeyframe->m_eInterpolation = eKind < 0 ? E_NONE : eKind;
    // Leads to the Visit method for the state's own type, such as VisitTextState or
    // VisitImageState.
    pKeyframe->GetState()->Accept(this);
    if (!EnterContainer("ACTIONS"))
        return;
    while (m_xml.FindNext(nullptr))
    {
        const int eAction = KindValue(MNU_TAG_ACTION, m_xml.GetTagName());
        if (eAction < 0)
            continue;
        MNU_CAction* pAction = MNU_CFactory::GetInstance()->CreateAction(eAction);
        m_xml.Enter();
        pAction->Accept(this);
        m_xml.Leave();
        pKeyframe->AddAction(pAction);
    }
    m_xml.Leave();
}

// VisitState and VisitRectState both end here, and text and image states come through the latter,
// so ROTATION is read for all of them.
void MNU_CLoadVisitor::VisitStateBase(MNU_CStateBase* pState)
{
    std::string value;
    if (Optional("ROTATION", value))
        pState->SetRotation(ParseFloat(value));
}

void MNU_CLoadVisitor::VisitState(MNU_CState* pState)
{
    int32_t position[2];
    ParseInts(Required("POSITION"), position);
    pState->SetPosition(Short(position[0]), Short(position[1]));
    VisitStateBase(pState);
}

void MNU_CLoadVisitor::VisitRectState(MNU_CRectState* pState)
{
    pState->m_wX0 = Short(ParseInt(Required("LEFT")));
    pState->m_wX1 = Short(ParseInt(Required("RIGHT")));
    pState->m_wY0 = Short(ParseInt(Required("TOP")));
    pState->m_wY1 = Short(ParseInt(Required("BOTTOM")));
    VisitStateBase(pState);
}

void MNU_CLoadVisitor::VisitTextState(MNU_CTextState* pState)
{
    // Packs four numbers with the first in the lowest byte: "255 128 0 255" becomes 0xFF0080FF.
    // Each is cut to 8 bits, so 256 counts as 0.
    auto rgba = [](const std::string& text)
    {
        int32_t c[4];
        ParseInts(text, c);
        return static_cast<uint32_t>(c[0] & 0xFF) | static_cast<uint32_t>(c[1] & 0xFF) << 8 |
               static_cast<uint32_t>(c[2] & 0xFF) << 16 | static_cast<uint32_t>(c[3] & 0xFF) << 24;
    };
    pState->m_ulColor = rgba(Required("COLOR"));
    pState->m_ulShadowColor = rgba(Required("SHADOWCOLOR"));
    std::string value;
    if (Optional("HEIGHT", value))
        pState->m_fHeight = ParseFloat(value);
    // Keeps the low 8 bits and reads them as signed, so -2 and 254 both give -2.
    if (Optional("SHADOWOFFSETX", value))
        pState->m_cShadowX = static_cast<int8_t>(static_cast<uint8_t>(ParseInt(value)));
    if (Optional("SHADOWOFFSETY", value))
        pState->m_cShadowY = static_cast<int8_t>(static_cast<uint8_t>(ParseInt(value)));
    if (Optional("OFFSETY", value))
        pState->m_fVerticalOffset = ParseFloat(value);
    VisitRectState(pState);
}

void MNU_CLoadVisitor::VisitImageState(MNU_CImageState* pState)
{
    std::string value;
    if (Optional("ROTATIONCENTER", value))
    {
        int32_t centre[2];
        ParseInts(value, centre);
        pState->m_wCenterX = Short(centre[0]);
        pState->m_wCenterY = Short(centre[1]);
    }
    if (Optional("TILING", value))
        ParseFloats(value, pState->m_fTilingU, pState->m_fTilingV);
    if (Optional("OFFSET", value))
        ParseFloats(value, pState->m_fOffsetU, pState->m_fOffsetV);
    // Unlike the text colours, each of these is one number holding all 32 bits. A missing tag
    // leaves that colour as the state was made.
    static const char* const s_Colors[] = {"COLOR1", "COLOR2", "COLOR3", "COLOR4"};
    for (int i = 0; i < 4; ++i)
        if (Optional(s_Colors[i], value))
            pState->m_aulColors[i] = static_cast<uint32_t>(ParseInt(value));
    VisitRectState(pState);
}

void MNU_CLoadVisitor::VisitAreaLink(MNU_CAreaLink* pLink)
{
    MNU_SLinkTags* pTags = pLink->GetLinkTags();
    // The names are gone once the solver has run, so a link can be read only before that.
    MNU_ASSERT(pTags);
    pTags->m_Package = Required("PACKAGE");
    pTags->m_Area = Required("AREA");
}

void MNU_CLoadVisitor::ReadLink(const char* szTag, MNU_CAreaLink& link)
{
    // Without the tag both names stay empty, and the solver then leaves the link with no area.
    if (!EnterContainer(szTag))
        return;
    VisitAreaLink(&link);
    m_xml.Leave();
}

void MNU_CLoadVisitor::VisitAreaInstance(MNU_CAreaInstance* pWidget)
{
    std::string value;
    if (Optional("SYNCHRONIZED", value))
        pWidget->m_bSynchronized = Bool(value);
    ReadLink("LINK", pWidget->m_Link);
}

void MNU_CLoadVisitor::VisitButtonInstance(MNU_CButtonInstance* pWidget)
{
    std::string value;
    if (Optional("LABEL", value))
        pWidget->m_Label = Widen(value);
    // Searches only the package being read, whose materials are complete by now.
    if (Optional("MATERIAL", value))
        pWidget->m_pMaterial = MNU_CUtil::FindMaterial(m_pPackage, value.c_str());
    VisitAreaInstance(pWidget);
}

void MNU_CLoadVisitor::VisitCheckBoxInstance(MNU_CCheckBoxInstance* pWidget)
{
    VisitButtonInstance(pWidget);
}

void MNU_CLoadVisitor::VisitRadioButtonInstance(MNU_CRadioButtonInstance* pWidget)
{
    VisitButtonInstance(pWidget);
}

void MNU_CLoadVisitor::VisitImage(MNU_CImage* pWidget)
{
    // An unknown name leaves the image without a material: it draws nothing.
    pWidget->m_pMaterial = MNU_CUtil::FindMaterial(m_pPackage, Required("MATERIAL").c_str());
}

void MNU_CLoadVisitor::VisitText(MNU_CText* pWidget)
{
    std::string value;
    if (Optional("FONT", value))
        pWidget->m_pFont = m_pPackage->FindFont(value.c_str());
    if (Optional("ALIGNMENT", value))
    {
        const int eAlignment = KindValue(MNU_TAG_ALIGNMENT, value);
        // An unknown alignment leaves the field alone, though the element is then rejected anyway.
        // The mask keeps the value within three bits.
        if (eAlignment >= 0)
            pWidget->m_eAlignment = static_cast<uint8_t>(eAlignment) & 7u;
    }
    // A missing tag leaves the style bit as the widget was made with it; a tag that is present
    // sets or clears it.
    auto style = [&](const char* szTag, uint8_t ucStyle)
    {
        if (Optional(szTag, value))
            pWidget->m_ucStyle = Bool(value) ? static_cast<uint8_t>(pWidget->m_ucStyle | ucStyle)
                                             : static_cast<uint8_t>(pWidget->m_ucStyle & ~ucStyle);
    };
    style("BOLD", MNU_CText::BOLD);
    style("ITALICS", MNU_CText::ITALICS);
    style("UNDERLINED", MNU_CText::UNDERLINED);
    // The tag has two spellings, and WRAP is tried only when WRAPPING is missing.
    if (Optional("WRAPPING", value) || Optional("WRAP", value))
        pWidget->m_ucStyle = Bool(value) ? static_cast<uint8_t>(pWidget->m_ucStyle | MNU_CText::WRAPPING)
                                         : static_cast<uint8_t>(pWidget->m_ucStyle & ~MNU_CText::WRAPPING);
    style("CLIPPING", MNU_CText::CLIPPING);
    style("ELLIPSIS", MNU_CText::ELLIPSIS);
    style("AUTOSIZED", MNU_CText::AUTOSIZED);
    if (Optional("STRING", value))
        pWidget->SetText(Widen(value));
}

void MNU_CLoadVisitor::VisitEditBox(MNU_CEditBox* pWidget)
{
    std::string value;
    // A negative limit becomes 0.
    if (Optional("LIMIT", value))
        pWidget->m_wLimit = std::max<int16_t>(0, Short(ParseInt(value)));
    ReadLink("FIELDLINK", pWidget->m_FieldLink);
    ReadLink("CURSORLINK", pWidget->m_CaretLink);
}

void MNU_CLoadVisitor::VisitList(MNU_CList* pWidget)
{
    std::string value;
    // A negative count becomes 0, since Layout multiplies the row height by it.
    if (Optional("BUTTONCOUNT", value))
        pWidget->m_iRowCount = std::max<int32_t>(0, ParseInt(value));
    if (Optional("HEADERFOOTERPOS", value))
    {
        const int eLayout = KindValue(MNU_TAG_LIST_LAYOUT, value);
        if (eLayout >= 0)
            pWidget->m_eLayout = eLayout;
    }
    ReadLink("ITEMLINK", pWidget->m_ItemLink);
    ReadLink("HEADERLINK", pWidget->m_HeaderLink);
    ReadLink("FOOTERLINK", pWidget->m_FooterLink);
}

void MNU_CLoadVisitor::VisitSlider(MNU_CSlider* pWidget)
{
    const int32_t iMin = ParseInt(Required("RANGEMIN"));
    const int32_t iMax = ParseInt(Required("RANGEMAX"));
    // Equal limits are refused too. The remaining tags are still read, and VisitArea then drops
    // the slider.
    if (iMin < iMax)
        pWidget->SetRange(iMin, iMax);
    else
        Reject("[Error] MNU_CLoadVisitor - Slider range refused (min < max)%s\n", "");
    pWidget->m_iMargin = ParseInt(Required("MARGIN"));
    const int eOrientation = KindValue(MNU_TAG_SLIDER_ORIENTATION, Required("ORIENTATION"));
    if (eOrientation >= 0)
        pWidget->m_eOrientation = eOrientation;
    // The tag names are shared with lists; for a slider they lead to the areas that decrease and
    // increase its value.
    ReadLink("HEADERLINK", pWidget->m_DecreaseLink);
    ReadLink("FOOTERLINK", pWidget->m_IncreaseLink);
    ReadLink("HANDLELINK", pWidget->m_HandleLink);
    ReadLink("SURFACELINK", pWidget->m_TrackLink);
}

void MNU_CLoadVisitor::VisitGotoFrameAction(MNU_CAction* pAction)
{
    ReadLink("AREALINK", pAction->m_Link);
    // Valid only for an object that really is a MNU_CGotoFrameAction, so no other action's Accept
    // may lead here.
    static_cast<MNU_CGotoFrameAction*>(pAction)->m_iFrame = ParseInt(Required("FRAMEIDX"));
}

void MNU_CLoadVisitor::VisitContinueAction(MNU_CAction* pAction)
{
    ReadLink("AREALINK", pAction->m_Link);
}

void MNU_CLoadVisitor::VisitStopAction(MNU_CAction* pAction)
{
    // Both actions consist of nothing but the AREALINK.
    VisitContinueAction(pAction);
}
