/*
 * Parses an XML text into a table of records holding character offsets and links, then lets a
 * cursor walk it. Parse copies the text and ReadElement fills one record per element, recursing
 * for children; names and text are cut from the copy only when asked for. Record 0 stands above
 * the top element, so index 0 doubles as "none" in the links and the cursor. The cursor is a pair:
 * m_iLevel is the element entered, m_iCurrent the child selected in it.
 */
#include "MNU_XmlReader.h"

#include <cstring>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsSpecialChar(char c)
{
    // strchr also finds the terminator of its set, so a zero character has to be excluded
    // separately.
    return std::strchr("<>=\\/?!", c) != nullptr && c != '\0';
}

// Names inside error texts are cut so that a message stays within 300 characters.
constexpr size_t MAX_MESSAGE = 300;
} // namespace

// Skips white space and returns a quoted string, a single special character or a run of other
// characters. In id="a b" the tokens are id, = and a b, the last without its quotes. An unclosed
// quote runs to the end of the document.
MNU_CXmlReader::SToken MNU_CXmlReader::FindToken(int32_t iFrom) const
{
    SToken token;
    int32_t i = iFrom < 0 ? 0 : iFrom;
    while (i < m_iLength && IsSpace(m_Document[i]))
        ++i;
    if (i >= m_iLength)
        return token;
    token.m_bFound = true;
    token.m_iFirst = i;
    const char c = m_Document[i];
    if (c == '"')
    {
        token.m_bQuoted = true;
        token.m_iFirst = i + 1;
        int32_t q = token.m_iFirst;
        while (q < m_iLength && m_Document[q] != '"')
            ++q;
        // An empty pair of quotes leaves m_iLast one below m_iFirst, which TokenText turns into an
        // empty string.
        token.m_iLast = q - 1;
        token.m_iAfter = q < m_iLength ? q + 1 : m_iLength;
    }
    else if (IsSpecialChar(c))
    {
        token.m_iLast = i;
        token.m_iAfter = i + 1;
    }
    else
    {
        int32_t e = i;
        while (e < m_iLength && !IsSpace(m_Document[e]) && !IsSpecialChar(m_Document[e]))
            ++e;
        token.m_iLast = e - 1;
        token.m_iAfter = e;
    }
    // False when the token reaches the end of the document, which ReadElement takes as a tag cut
    // short.
    token.m_bInside = token.m_iAfter < m_iLength;
    return token;
}

bool MNU_CXmlReader::IsSpecial(const SToken& token, char c) const
{
    return token.m_bFound && !token.m_bQuoted && token.m_iFirst == token.m_iLast && m_Document[token.m_iFirst] == c;
}

// In prefix mode the token must begin with szName, so "item" accepts item2. Otherwise the whole
// token must begin szName and be followed there by its end or a separator: "item id" accepts item,
// "items" does not. Case counts in both modes.
bool MNU_CXmlReader::Matches(const SToken& token, const char* szName, bool bPrefix) const
{
    if (!token.m_bFound)
        return false;
    const size_t tokenLength = static_cast<size_t>(token.m_iLast - token.m_iFirst + 1);
    const size_t nameLength = std::strlen(szName);
    if (bPrefix)
        return nameLength <= tokenLength && m_Document.compare(token.m_iFirst, nameLength, szName) == 0;
    // The name may go on with a separator after the token's characters.
    if (nameLength < tokenLength || m_Document.compare(token.m_iFirst, tokenLength, szName, tokenLength) != 0)
        return false;
    const char next = szName[tokenLength];
    return next == '\0' || next == ' ' || next == '=' || next == '/' || next == '[';
}

std::string MNU_CXmlReader::TokenText(const SToken& token) const
{
    if (!token.m_bFound || token.m_iLast < token.m_iFirst)
        return {};
    return m_Document.substr(token.m_iFirst, token.m_iLast - token.m_iFirst + 1);
}

MNU_CXmlReader::SToken MNU_CXmlReader::TagNameToken(int32_t iRecord) const
{
    return FindToken(m_Records[iRecord][START_LEFT] + 1);
}

int32_t MNU_CXmlReader::Find(const char* szText, int32_t iFrom) const
{
    if (iFrom < 0 || iFrom > m_iLength)
        return -1;
    const size_t at = m_Document.find(szText, static_cast<size_t>(iFrom));
    return at == std::string::npos ? -1 : static_cast<int32_t>(at);
}

// Growing can move the records, so callers keep indices, not references, across this call. A table
// of 8 grows to 13. The row is cleared because the table is reused between parses.
int32_t MNU_CXmlReader::NewRecord()
{
    if (m_iNextFree >= static_cast<int32_t>(m_Records.size()))
        m_Records.resize(m_Records.size() + m_Records.size() / 2 + 1);
    const int32_t iRecord = m_iNextFree++;
    m_Records[iRecord] = {};
    return iRecord;
}

// With szName given, szMessage must contain %s. The name is cut to fit: "End tag of %s element not
// found" has 29 characters besides the mark, leaving 270 for the name and 299 in all.
int32_t MNU_CXmlReader::Fail(int32_t iRecord, const char* szMessage, const char* szName)
{
    m_Error = szMessage;
    if (szName)
    {
        std::string name = szName;
        const size_t room = MAX_MESSAGE - 1 - (m_Error.size() - 2);
        if (name.size() > room)
            name.resize(room);
        m_Error.replace(m_Error.find("%s"), 2, name);
    }
    // The parse is abandoned: the records are given back with the table.
    (void)iRecord;
    return -1;
}

// Returns the new record's index, 0 when an end tag stands where an element could begin, or -1 on
// error. For <a>hi</a> the record gets START_LEFT 0, START_RIGHT 2, END_LEFT 5 and END_RIGHT 8.
int32_t MNU_CXmlReader::ReadElement(int32_t iParent, int iDepth)
{
    const int32_t R = NewRecord();
    m_Records[R][START_LEFT] = m_Records[iParent][END_LEFT];
    m_Records[R][PARENT] = iParent;
    // Bounds the recursion, and with it the stack used by deeply nested input.
    if (iDepth > MAX_DEPTH)
        return Fail(R, "Elements nested too deeply");

    std::string name;
    for (;;)
    {
        const int32_t iOpen = Find("<", m_Records[R][START_LEFT]);
        if (iOpen < 0)
            return Fail(R, "Element tag not found");
        // The parent's END_LEFT moves along with the search, so when an end tag turns up it
        // already marks that tag's '<'.
        m_Records[iParent][END_LEFT] = m_Records[R][START_LEFT] = iOpen;

        const SToken token = FindToken(iOpen + 1);
        if (!token.m_bInside)
            return Fail(R, "Abrupt end within tag");
        if (token.m_bQuoted)
            return Fail(R, "Tag starts with quote");
        const char* szEnding = ">";
        bool bSkipped = true;
        if (IsSpecial(token, '?'))
            szEnding = "?>";
        else if (IsSpecial(token, '!'))
        {
            const char next = token.m_iAfter < m_iLength ? m_Document[token.m_iAfter] : '\0';
            // CDATA sections and comments may contain '>', so each needs its own longer ending.
            szEnding = next == '[' ? "]]>" : next == '-' ? "-->" : ">";
        }
        else if (IsSpecial(token, '/'))
        {
            // No record has been taken since R, so stepping back releases exactly that one; the 0
            // ends the caller's child loop.
            --m_iNextFree;
            return 0;
        }
        else
        {
            bSkipped = false;
            name = TokenText(token);
        }

        const int32_t iEnd = Find(szEnding, token.m_iAfter);
        if (iEnd < 0)
            return Fail(R, "End of tag not found");
        if (bSkipped)
        {
            m_Records[R][START_LEFT] = iEnd;
            continue;
        }
        m_Records[R][START_RIGHT] = iEnd;
        break;
    }

    const int32_t iStartRight = m_Records[R][START_RIGHT];
    if (m_Document[iStartRight - 1] == '/')
    {
        // In <b/> END_LEFT becomes 2 and END_RIGHT 3. END_LEFT just before START_RIGHT is how
        // GetText knows an element without content.
        m_Records[R][END_LEFT] = iStartRight - 1;
        m_Records[R][END_RIGHT] = iStartRight;
    }
    else
    {
        m_Records[R][END_LEFT] = iStartRight + 1;
        int32_t iPrevious = 0;
        for (;;)
        {
            const int32_t iChild = ReadElement(R, iDepth + 1);
            if (iChild < 0)
                return -1; // the child's error stands
            if (iChild == 0)
                break;
            if (iPrevious == 0)
                m_Records[R][FIRST_CHILD] = iChild;
            else
                m_Records[iPrevious][NEXT_SIBLING] = iChild;
            iPrevious = iChild;
            // The next sibling is searched for after this child's closing '>'.
            m_Records[R][END_LEFT] = m_Records[iChild][END_RIGHT] + 1;
        }

        const int32_t iOpen = Find("<", m_Records[R][END_LEFT]);
        if (iOpen < 0)
            return Fail(R, "End tag of %s element not found", name.c_str());
        int nTokens = 0;
        int32_t iLast = -1;
        int32_t iEndRight = -1;
        // Reads the end tag token by token: a slash, the element's name, then anything up to an
        // unquoted '>'.
        for (int32_t iPos = iOpen + 1;;)
        {
            const SToken token = FindToken(iPos);
            if (!token.m_bFound)
                break;
            ++nTokens;
            iLast = token.m_iFirst;
            if (!token.m_bQuoted)
            {
                if (nTokens == 1 && !IsSpecial(token, '/'))
                    return Fail(R, "Expecting end tag of element %s", name.c_str());
                if (nTokens == 2 && !Matches(token, name.c_str(), false))
                    return Fail(R, "End tag does not correspond to %s", name.c_str());
                if (nTokens > 1 && IsSpecial(token, '>'))
                {
                    iEndRight = token.m_iFirst;
                    break;
                }
            }
            if (!token.m_bInside)
                break;
            iPos = token.m_iAfter;
        }
        // If the document stops before '>', a slash and a matching name are enough; END_RIGHT then
        // takes the start of the last token.
        if (iEndRight < 0)
        {
            if (nTokens < 2)
                return Fail(R, "End tag not completed for element %s", name.c_str());
            iEndRight = iLast;
        }
        m_Records[R][END_RIGHT] = iEndRight;
    }
    const int32_t iAfter = Find("<", m_Records[R][END_RIGHT]);
    m_Records[R][AFTER] = iAfter < 0 ? m_iLength : iAfter;
    return R;
}

// Null counts as empty text. The table starts with one record per 64 characters plus 8, so 6400
// characters ask for 108, and it is never shrunk here. Numbering starts at 1 to keep record 0 as
// the root.
bool MNU_CXmlReader::Parse(const char* szText)
{
    m_Document = szText ? szText : "";
    m_iLength = static_cast<int32_t>(m_Document.size());
    m_iNextFree = 1;
    m_iLevel = 0;
    m_iCurrent = 0;
    const size_t ulWanted = m_Document.size() / 64 + 8;
    if (m_Records.size() < ulWanted)
        m_Records.resize(ulWanted);
    m_Records[0] = {};
    // Offsets are held as int32_t, so a text above half that range is refused before any record is
    // read.
    if (m_iLength == 0 || m_Document.size() > static_cast<size_t>(INT32_MAX / 2))
    {
        m_Error = m_iLength == 0 ? "Element tag not found" : "Document too large";
        m_Document.clear();
        m_iLength = 0;
        return false;
    }
    const int32_t iTop = ReadElement(0, 1);
    if (iTop > 0)
    {
        m_Records[0][FIRST_CHILD] = iTop;
        return true;
    }
    // A lone end tag where the top element should stand.
    if (iTop == 0)
        m_Error = "Element tag not found";
    m_Records[0] = {};
    m_iNextFree = 1;
    return false;
}

bool MNU_CXmlReader::EnterTop(const char* szName)
{
    const int32_t iTop = Top();
    if (iTop == 0)
        return false;
    if (szName && !Matches(TagNameToken(iTop), szName, false))
        return false;
    m_iLevel = iTop;
    m_iCurrent = 0;
    return true;
}

// Searches forward from the current child, or from the first if none is selected. With children a,
// b, a, two calls for "a" select the first and third; another call returns false and leaves the
// third selected. A null or empty name accepts any element.
bool MNU_CXmlReader::FindNext(const char* szName, bool bPrefix)
{
    if (m_iLevel == 0 && !EnterTop(nullptr))
        return false;
    int32_t i = m_iCurrent ? m_Records[m_iCurrent][NEXT_SIBLING] : m_Records[m_iLevel][FIRST_CHILD];
    for (; i != 0; i = m_Records[i][NEXT_SIBLING])
    {
        if (!szName || !szName[0] || Matches(TagNameToken(i), szName, bPrefix))
        {
            m_iCurrent = i;
            return true;
        }
    }
    return false;
}

// Goes into the selected child, or the level's first child if none is selected. Clearing
// m_iCurrent makes the next FindNext start at the first child.
bool MNU_CXmlReader::Enter()
{
    int32_t iChild = m_iCurrent;
    if (iChild == 0)
        iChild = m_iLevel ? m_Records[m_iLevel][FIRST_CHILD] : 0;
    if (iChild == 0)
        return false;
    m_iLevel = iChild;
    m_iCurrent = 0;
    return true;
}

bool MNU_CXmlReader::Leave()
{
    if (m_iLevel == 0 || m_iLevel == Top())
        return false;
    // The element just left becomes the selected one, so FindNext goes on with its next sibling.
    m_iCurrent = m_iLevel;
    m_iLevel = m_Records[m_iLevel][PARENT];
    return true;
}

std::string MNU_CXmlReader::GetTagName() const
{
    return m_iCurrent ? TokenText(TagNameToken(m_iCurrent)) : std::string();
}

std::string MNU_CXmlReader::GetLevelTagName() const
{
    return m_iLevel ? TokenText(TagNameToken(m_iLevel)) : std::string();
}

std::string MNU_CXmlReader::GetText() const
{
    if (m_iCurrent == 0)
        return {};
    const auto& E = m_Records[m_iCurrent];
    // Only a childless element with separate start and end tags has text here.
    if (E[FIRST_CHILD] != 0 || E[START_RIGHT] == E[END_LEFT] + 1)
        return {};
    const int32_t iBegin = E[START_RIGHT] + 1;
    const int32_t iEnd = E[END_LEFT];
    const SToken token = FindToken(iBegin);
    // Twelve is the shortest section: nine characters of opening and three of "]]>". Its content
    // is returned as it stands, with no entity replaced.
    if (IsSpecial(token, '<') && iEnd - token.m_iFirst >= 12 &&
        m_Document.compare(token.m_iFirst + 1, 8, "![CDATA[") == 0)
    {
        const int32_t iClose = Find("]]>", token.m_iFirst + 1);
        if (iClose >= 0 && iClose < iEnd)
            return m_Document.substr(token.m_iFirst + 9, iClose - (token.m_iFirst + 9));
    }

    static const struct
    {
        const char* m_szName;
        char m_c;
    } s_Entities[] = {{"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};
    std::string text;
    for (int32_t i = iBegin; i < iEnd; ++i)
    {
        const char c = m_Document[i];
        bool bReplaced = false;
        if (c == '&')
            for (const auto& entity : s_Entities)
            {
                const int32_t n = static_cast<int32_t>(std::strlen(entity.m_szName));
                // Unknown entities are copied unchanged, and the bound keeps a match from running
                // into the end tag.
                if (i + 1 + n <= iEnd && m_Document.compare(i + 1, n, entity.m_szName) == 0)
                {
                    text += entity.m_c;
                    // Moves to the semicolon, and the loop's ++i steps past it: in a&lt;b, i goes
                    // from 1 to 4, then 5. Output is not scanned again, so &amp;lt; yields &lt;.
                    i += n;
                    bReplaced = true;
                    break;
                }
            }
        if (!bReplaced)
            text += c;
    }
    return text;
}
