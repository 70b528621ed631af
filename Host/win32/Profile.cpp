// INI files ("profile" files): [section] headers and key=value lines; names
// are matched without regard to case, the first of a repeated section or key
// counts, lines starting with ';' are comments. A file named without a
// folder is looked up in the current folder (there is no Windows folder).
#include "Path.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <strings.h>

namespace
{
// Readers hold this while loading, and the writer holds it across its whole load, edit and save.
// Without it a reader could load a file that Save has just truncated, or two writers could drop
// each other's change. It covers the threads of this process only.
std::mutex g_profileLock;

// One line of the file. Save writes back only text; the other fields are what Parse read out of
// it, so an edit must replace the whole Line through Parse. Blank lines, comments and lines
// without '=' have neither flag set and are kept, so a rewrite preserves them.
struct Line
{
    std::string text; // without its line end
    bool section = false;
    bool entry = false;
    std::string name;  // section name or key
    std::string value; // entries: the value, blanks and quotes removed
};

struct Profile
{
    std::vector<Line> lines;
    // Line end that Save puts after every line; it stays true for a file that does not exist yet.
    bool crlf = true;
};

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// Classifies one line and keeps its text untouched. For example, ` Key = "a b" ` becomes an entry
// named Key with the value a b, the blanks inside the quotes surviving.
Line Parse(const std::string& text)
{
    Line l;
    l.text = text;
    const std::string t = Trim(text);
    if (t.empty() || t[0] == ';')
        return l;
    if (t[0] == '[')
    {
        const size_t close = t.find(']');
        l.section = true;
        // The name starts at index 1, so its length is close - 1: in "[abc]" close is 4 and three
        // characters are taken. Without a ']' the rest of the line is the name.
        l.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return l;
    }
    // Only the first '=' splits, so "a=b=c" is key a with value b=c.
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return l;
    l.entry = true;
    l.name = Trim(t.substr(0, eq));
    std::string v = Trim(t.substr(eq + 1));
    // One matching pair of quotes is removed. The size check keeps a lone quote from counting as
    // both ends of a pair.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        v = v.substr(1, v.size() - 2);
    l.value = v;
    return l;
}

bool PathOf(const char* fileName, std::string& out)
{
    if (fileName == nullptr || *fileName == '\0')
        return false;
    return host::path::ToLinux(fileName, out);
}

// A file that cannot be opened gives an empty Profile, so readers fall back to their defaults and
// the writer can create the file.
Profile Load(const std::string& path)
{
    Profile p;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return p;
    std::string all;
    char buf[8192];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        all.append(buf, n);
    std::fclose(f);
    // One CRLF anywhere, or no line end at all, selects CRLF; a file with mixed ends therefore
    // becomes uniform at the next Save.
    p.crlf = all.find("\r\n") != std::string::npos || all.find('\n') == std::string::npos;
    size_t i = 0;
    while (i < all.size())
    {
        size_t j = all.find('\n', i);
        const bool last = j == std::string::npos;
        if (last)
            j = all.size();
        std::string text = all.substr(i, j - i);
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        p.lines.push_back(Parse(text));
        // For the last line j is all.size(), so this ends the loop. "a\r\nb\r\n" gives exactly two
        // lines: the final line end adds no empty one.
        i = j + 1;
    }
    return p;
}

bool Save(const std::string& path, const Profile& p)
{
    // Written in place, as Windows does: a read-only file stays refused.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const char* end = p.crlf ? "\r\n" : "\n";
    bool ok = true;
    for (const Line& l : p.lines)
        ok = ok && std::fputs(l.text.c_str(), f) >= 0 && std::fputs(end, f) >= 0;
    // fclose runs even after a failed write, to release the file, and its own result counts
    // because buffered text may reach the disk only here.
    return std::fclose(f) == 0 && ok;
}

// Index of the first section header of that name, or -1; end: one past its last line.
long FindSection(const Profile& p, const char* name, size_t& end)
{
    for (size_t i = 0; i < p.lines.size(); ++i)
        if (p.lines[i].section && strcasecmp(p.lines[i].name.c_str(), name) == 0)
        {
            // Set only when the section is found, so callers must check the returned index before
            // relying on end.
            end = i + 1;
            while (end < p.lines.size() && !p.lines[end].section)
                ++end;
            return static_cast<long>(i);
        }
    return -1;
}

// Looks in [from, end) and returns an index into p.lines, not one relative to the section. Callers
// pass the line after the header and the end from FindSection, which keeps the search inside one
// section.
long FindKey(const Profile& p, size_t from, size_t end, const char* key)
{
    for (size_t i = from; i < end; ++i)
        if (p.lines[i].entry && strcasecmp(p.lines[i].name.c_str(), key) == 0)
            return static_cast<long>(i);
    return -1;
}

// A list of texts, each ended by a zero, the list by one more. When it does
// not fit, what fits is kept, ended by two zeros, and size - 2 returned.
DWORD CopyList(const std::vector<std::string>& items, LPSTR out, DWORD size)
{
    if (size == 0)
        return 0;
    if (size == 1)
    {
        out[0] = '\0';
        return 0;
    }
    DWORD at = 0;
    for (const std::string& s : items)
    {
        // size - 1 reserves the byte for the list's final zero. "ab" and "cde" need 3 + 4 bytes,
        // so size 8 just holds them and 7 is returned; with size 7 the second is cut to "cd" and 5
        // is returned.
        if (at + s.size() + 1 > size - 1)
        {
            // at can already be size - 1 after an exact fit, where the unsigned subtraction would
            // wrap; room is then 0.
            const DWORD room = size - 2 > at ? size - 2 - at : 0;
            std::memcpy(out + at, s.data(), std::min<size_t>(room, s.size()));
            out[size - 2] = '\0';
            out[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(out + at, s.c_str(), s.size() + 1);
        at += static_cast<DWORD>(s.size() + 1);
    }
    out[at] = '\0';
    // An empty list still ends in two zeros, for callers that look for the double zero.
    if (at == 0 && size > 1)
        out[1] = '\0';
    return at;
}

// Cuts the text to size - 1 characters and returns the length without the closing zero.
DWORD CopyText(const std::string& s, LPSTR out, DWORD size)
{
    if (size == 0)
        return 0;
    const size_t n = std::min<size_t>(s.size(), size - 1);
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}
} // namespace

// A null section name lists all section names, a null key lists the section's keys, and otherwise
// one value is copied. An unusable path leaves the profile empty and so behaves like a missing
// file.
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName)
{
    if (lpReturnedString == nullptr || nSize == 0)
        return 0;
    std::string path;
    Profile p;
    if (PathOf(lpFileName, path))
    {
        // Only the load needs the lock; everything after it works on this call's own copy.
        std::lock_guard<std::mutex> guard(g_profileLock);
        p = Load(path);
    }
    if (lpAppName == nullptr)
    {
        std::vector<std::string> names;
        for (const Line& l : p.lines)
            if (l.section)
                names.push_back(l.name);
        return CopyList(names, lpReturnedString, nSize);
    }
    size_t end = 0;
    const long section = FindSection(p, lpAppName, end);
    if (lpKeyName == nullptr)
    {
        std::vector<std::string> keys;
        if (section >= 0)
            for (size_t i = static_cast<size_t>(section) + 1; i < end; ++i)
                if (p.lines[i].entry)
                    keys.push_back(p.lines[i].name);
        return CopyList(keys, lpReturnedString, nSize);
    }
    const long key = section >= 0 ? FindKey(p, static_cast<size_t>(section) + 1, end, lpKeyName) : -1;
    // A key with nothing after '=' counts as found and gives an empty string, not the default.
    if (key >= 0)
    {
        SetLastError(ERROR_SUCCESS);
        return CopyText(p.lines[static_cast<size_t>(key)].value, lpReturnedString, nSize);
    }
    // The default loses its trailing blanks.
    std::string def = lpDefault != nullptr ? lpDefault : "";
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t'))
        def.pop_back();
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyText(def, lpReturnedString, nSize);
}

// Reads the value as text and converts its leading number. Text without digits, or an empty value,
// gives 0; nDefault is returned only when the key is missing or a name is null.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    if (lpAppName == nullptr || lpKeyName == nullptr)
        return static_cast<UINT>(nDefault);
    char buf[256];
    // A marker default that no value can equal tells "missing" from "empty".
    static const char kMissing[] = "\x01\x02missing";
    GetPrivateProfileStringA(lpAppName, lpKeyName, kMissing, buf, sizeof buf, lpFileName);
    if (std::strcmp(buf, kMissing) == 0)
        return static_cast<UINT>(nDefault);
    const char* s = buf;
    while (*s == ' ' || *s == '\t')
        ++s;
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    // Unsigned, so too large a number wraps modulo 2^32 instead of being undefined. Conversion
    // stops at the first character that is no digit: "12abc" gives 12, and "0x1F" gives 1 * 16 +
    // 15 = 31.
    uint32_t v = 0;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    {
        for (s += 2; std::isxdigit(static_cast<unsigned char>(*s)); ++s)
            v = v * 16u + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(*s))
                                                    ? *s - '0'
                                                    : std::tolower(static_cast<unsigned char>(*s)) - 'a' + 10);
    }
    else
    {
        for (; std::isdigit(static_cast<unsigned char>(*s)); ++s)
            v = v * 10u + static_cast<uint32_t>(*s - '0');
    }
    // Negation is modulo 2^32 as well: "-1" returns 0xFFFFFFFF, which is -1 again once cast to
    // INT.
    return negative ? 0u - v : v;
}

// Items are rebuilt from the parsed parts, so blanks around '=' and enclosing quotes are gone, and
// comments are left out. A missing section gives an empty list.
DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName)
{
    if (lpReturnedString == nullptr || nSize == 0 || lpAppName == nullptr)
        return 0;
    std::string path;
    Profile p;
    if (PathOf(lpFileName, path))
    {
        std::lock_guard<std::mutex> guard(g_profileLock);
        p = Load(path);
    }
    size_t end = 0;
    const long section = FindSection(p, lpAppName, end);
    std::vector<std::string> items;
    if (section >= 0)
        for (size_t i = static_cast<size_t>(section) + 1; i < end; ++i)
            if (p.lines[i].entry)
                items.push_back(p.lines[i].name + "=" + p.lines[i].value);
    return CopyList(items, lpReturnedString, nSize);
}

// Loads the file, edits its lines and saves it whole. A null key deletes the section and a null
// string deletes the key; deleting something absent succeeds without writing the file.
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName)
{
    if (lpAppName == nullptr && lpKeyName == nullptr && lpString == nullptr)
        return TRUE; // "flush the cache": nothing is cached
    std::string path;
    if (lpAppName == nullptr || !PathOf(lpFileName, path))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(g_profileLock);
    Profile p = Load(path);
    size_t end = 0;
    const long section = FindSection(p, lpAppName, end);
    if (lpKeyName == nullptr)
    {
        // The whole section goes.
        if (section < 0)
            return TRUE;
        // end is the next header or the end of the file, so comments and blank lines below the
        // section go with it.
        p.lines.erase(p.lines.begin() + section, p.lines.begin() + static_cast<long>(end));
    }
    else if (section >= 0)
    {
        const long key = FindKey(p, static_cast<size_t>(section) + 1, end, lpKeyName);
        if (lpString == nullptr)
        {
            if (key < 0)
                return TRUE;
            p.lines.erase(p.lines.begin() + key);
        }
        else if (key >= 0)
        {
            Line& l = p.lines[static_cast<size_t>(key)];
            // Keeps the key as the file spells it, not as the caller does; the old spacing and
            // quotes are replaced.
            l = Parse(l.name + "=" + lpString);
        }
        else
        {
            // After the section's last non-blank line.
            size_t at = end;
            // Keeps the blank lines before the next header below the new key. With [A], a=1, an
            // empty line and [B], end is 3 and the key goes in at 2. The bound stops the search at
            // the section's own header.
            while (at > static_cast<size_t>(section) + 1 && Trim(p.lines[at - 1].text).empty())
                --at;
            p.lines.insert(p.lines.begin() + static_cast<long>(at), Parse(std::string(lpKeyName) + "=" + lpString));
        }
    }
    else
    {
        if (lpString == nullptr)
            return TRUE;
        // A trailing empty line is the file's last line end, not a blank line.
        if (!p.lines.empty() && p.lines.back().text.empty())
            p.lines.pop_back();
        p.lines.push_back(Parse(std::string("[") + lpAppName + "]"));
        p.lines.push_back(Parse(std::string(lpKeyName) + "=" + lpString));
    }
    // Deleting the last section can leave the empty line that stood before it; one such line is
    // dropped. Save still ends the final line.
    if (!p.lines.empty() && p.lines.back().text.empty())
        p.lines.pop_back();
    if (!Save(path, p))
    {
        SetLastError(host::path::ErrorFromErrno(errno, path));
        return FALSE;
    }
    return TRUE;
}
