// A small reader of tagged text: one pass builds a flat table of where each
// element's tags and content lie, then the owner walks it level by level and
// pulls an element's text only when it asks. No schema, no attributes.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class MNU_CXmlReader
{
public:
    // Deeper nesting fails the parse instead of exhausting the stack.
    static constexpr int MAX_DEPTH = 256;

    bool Parse(const char* szText);
    bool Parse(const std::string& text) { return Parse(text.c_str()); }
    bool FindNext(const char* szName, bool bPrefix = false);
    bool Enter();
    bool Leave();
    bool EnterTop(const char* szName = nullptr);
    std::string GetTagName() const;
    std::string GetLevelTagName() const;
    std::string GetText() const;
    const std::string& GetError() const { return m_Error; }

private:
    enum
    {
        START_LEFT,
        START_RIGHT,
        END_LEFT,
        END_RIGHT,
        AFTER,
        PARENT,
        FIRST_CHILD,
        NEXT_SIBLING,
        NB_FIELDS
    };

    struct SToken
    {
        bool m_bFound = false;  // a token exists
        bool m_bInside = false; // the offset after it lies inside the document
        bool m_bQuoted = false;
        int32_t m_iFirst = 0;
        int32_t m_iLast = 0;
        int32_t m_iAfter = 0;
    };

    SToken FindToken(int32_t iFrom) const;
    bool IsSpecial(const SToken& token, char c) const;
    bool Matches(const SToken& token, const char* szName, bool bPrefix) const;
    SToken TagNameToken(int32_t iRecord) const;
    std::string TokenText(const SToken& token) const;
    int32_t Find(const char* szText, int32_t iFrom) const;
    int32_t ReadElement(int32_t iParent, int iDepth);
    int32_t Fail(int32_t iRecord, const char* szMessage, const char* szName = nullptr);
    int32_t NewRecord();
    int32_t Top() const { return m_Records.empty() ? 0 : m_Records[0][FIRST_CHILD]; }

    std::string m_Document;
    int32_t m_iLength = 0;
    std::vector<std::array<int32_t, NB_FIELDS>> m_Records;
    int32_t m_iNextFree = 1;
    int32_t m_iLevel = 0;
    int32_t m_iCurrent = 0;
    std::string m_Error;
};
