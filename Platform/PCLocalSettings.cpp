/*
 * Parses "[section]" and "key=value" text into nested maps and answers look-ups from them, with "
 * " standing in for a missing entry so that callers never get null. Load fetches the bytes,
 * LoadText splits them into lines, and ProcessLine files each pair under the section m_p_Current
 * points to, so a header has to come before its keys. Language, region and control names are
 * look-ups through GetText, and the button texts at the end join those names with the current
 * input bindings. Several getters return static buffers, so a result must be copied before the
 * same getter is called again.
 */
#include "PCLocalSettings.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "PCApp.h"
#include "PCDataArchive.h"
#include "PCHD_Files.h"
#include "PCInput.h"
#include "PCLog.h"
#include "Win32.h"

namespace
{
PCLocalSettings* s_po_Instance = nullptr;
const char* (*s_pfn_ButtonTexts)(uint32_t) = nullptr;

constexpr char c_sz_FileName[] = "kvt4pclocal.dat";
constexpr char c_sz_Blank[] = " ";
// Longer lines are cut; the rest of the line is dropped.
constexpr size_t c_ul_MaxLine = 2047;
// Counted in UTF-16 units with the terminator, so a widened text keeps at most 511 characters.
constexpr size_t c_ul_WideSize = 512;
constexpr size_t c_ul_ControlNameSize = 264;
constexpr size_t c_ul_ButtonTextSize = 256;
// A long name of up to 15 characters is shown whole; one of 16 or more becomes its first 13 and
// "..", which is 15 again.
constexpr size_t c_ul_LongNameShown = 15;
constexpr size_t c_ul_LongNameCut = 13;

// The position in this list is the language number, so the order must match the numbers used
// elsewhere and the length must match the 5 in GetLanguage and SetLanguage.
constexpr const char* c_asz_Languages[] = {"English", "French", "German", "Spanish", "Italian"};

// Narrows the range without copying. Only spaces are removed, tabs stay, and a range of spaces
// alone ends with begin equal to end, which ProcessLine tests for.
void Trim(const char*& begin, const char*& end)
{
    while (begin < end && *begin == ' ')
        ++begin;
    while (end > begin && end[-1] == ' ')
        --end;
}

// Single-byte text to UTF-16: the byte values are the code points.
const char16_t* Widen(const char* text, char16_t (&out)[c_ul_WideSize])
{
    // Clearing the whole buffer first supplies the terminator, since the loop stops one unit short
    // of the end.
    std::memset(out, 0, sizeof out);
    for (size_t i = 0; text[i] && i < c_ul_WideSize - 1; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    return out;
}

// Cuts to size - 1 characters and always terminates. The text goes through "%s", so a percent sign
// in a setting is copied as it is.
void CopyCut(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text);
}

} // namespace

PCLocalSettings::PCLocalSettings()
{
    s_po_Instance = this;
}

PCLocalSettings::~PCLocalSettings()
{
    // Deleting an older object must not unregister a newer one.
    if (s_po_Instance == this)
        s_po_Instance = nullptr;
}

PCLocalSettings& PCLocalSettings::Get()
{
    if (s_po_Instance)
        return *s_po_Instance;
    // Kept apart from the instance chain: it answers only while no other
    // settings exist.
    static PCLocalSettings* s_po_Empty = []
    {
        auto* empty = new PCLocalSettings;
        // The constructor has just registered the empty set as the instance; this takes it back.
        s_po_Instance = nullptr;
        return empty;
    }();
    return *s_po_Empty;
}

bool PCLocalSettings::Load()
{
    std::vector<uint8_t> text;
    if (PCDataArchive* archive = PCDataArchive::GetInstance())
    {
        const int32_t codeBefore = PCApp_GetErrorCode();
        // While an archive exists the working folder is not tried, even when the archive lacks the
        // entry.
        PCArchiveFile* file = archive->OpenFile(c_sz_FileName);
        if (!file)
            return false;
        // An entry the archive could not read has set its error code and
        // carries no data: that is a failure, not an empty text.
        const bool read = PCApp_GetErrorCode() == codeBefore;
        if (read && file->GetSize() > 0)
            text.assign(file->GetData(), file->GetData() + file->GetSize());
        PCArchiveFile::Release(file);
        if (!read)
            return false;
    }
    else if (!pchd::ReadWholeFile(c_sz_FileName, text, FILE_SHARE_READ))
        return false;
    // Control bytes other than tab, carriage return and line feed only cause a warning; the text
    // is still parsed.
    size_t notText = 0;
    for (const uint8_t c : text)
        notText += c < 0x20 && c != '\t' && c != '\r' && c != '\n';
    if (notText)
        PCLog_Printf("[Warning] PCLocalSettings::Load() - '%s' is damaged: %u bytes of %u are not text\n",
                     c_sz_FileName, static_cast<unsigned>(notText), static_cast<unsigned>(text.size()));
    LoadText(reinterpret_cast<const char*>(text.data()), text.size());
    PCLog_Printf("Version: %s\n", GetText("P_MainMenu", "Version"));
    return true;
}

void PCLocalSettings::LoadText(const char* text, size_t size)
{
    // Without a current section, pairs that stand before the first header are dropped instead of
    // joining the section of an earlier text.
    m_p_Current = nullptr;
    if (!text || size == 0)
        return;
    // The text ends at its first zero byte, as a C string would.
    const char* end = static_cast<const char*>(std::memchr(text, 0, size));
    if (!end)
        end = text + size;
    const char* line = text;
    // Runs up to and including end, so a last line without a line feed is processed too. A CR LF
    // pair yields an extra empty line, which ProcessLine ignores.
    for (const char* p = text; p <= end; ++p)
    {
        if (p == end || *p == '\n' || *p == '\r')
        {
            ProcessLine(line, static_cast<size_t>(p - line));
            line = p + 1;
        }
    }
    m_p_Current = nullptr;
}

void PCLocalSettings::ProcessLine(const char* line, size_t length)
{
    if (length > c_ul_MaxLine)
        length = c_ul_MaxLine;
    const char* end = line + length;
    if (length == 0 || line[0] == ';')
        return;

    const char* open = static_cast<const char*>(std::memchr(line, '[', length));
    const char* close = nullptr;
    // Searches backwards for the last ']', so "[a]b]" names the section "a]b". An empty "[]" is
    // found here but rejected below, and goes on to the key test.
    for (const char* p = end; open && p > open + 1; --p)
        if (p[-1] == ']')
        {
            close = p - 1;
            break;
        }
    if (open && close && close > open + 1)
    {
        const char* begin = open + 1;
        const char* stop = close;
        Trim(begin, stop);
        // Creates the section or reopens an existing one. Map nodes do not move, so the pointer
        // stays valid while further sections are added.
        m_p_Current = &m_map_Sections[std::string(begin, stop)];
        return;
    }

    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
    const char* equals = static_cast<const char*>(std::memchr(line, '=', length));
    if (!m_p_Current || !equals)
        return;
    const char* keyBegin = line;
    const char* keyEnd = equals;
    Trim(keyBegin, keyEnd);
    if (keyBegin == keyEnd)
        return;
    const char* valueBegin = equals + 1;
    const char* valueEnd = end;
    Trim(valueBegin, valueEnd);
    std::string key(keyBegin, keyEnd);
    // An empty value is stored as " ", so it reads the same as a missing key.
    std::string value = valueBegin == valueEnd ? std::string(c_sz_Blank) : std::string(valueBegin, valueEnd);
    // The value is passed as a copy because a duplicate key still needs it below: the last
    // definition wins, also over one from an earlier text.
    auto [at, added] = m_p_Current->try_emplace(key, value);
    if (!added)
    {
        PCLog_Printf("[Warning] PCLocalSettings::ProcessLine() - Key '%s' is already defined\n", key.c_str());
        at->second = std::move(value);
    }
}

// The pointer refers to the stored string, so it lasts only until that entry is changed or the
// object is deleted.
const char* PCLocalSettings::GetText(const char* section, const char* key) const
{
    if (!section || !key)
        return c_sz_Blank;
    const auto s = m_map_Sections.find(section);
    if (s == m_map_Sections.end())
        return c_sz_Blank;
    const auto k = s->second.find(key);
    return k == s->second.end() ? c_sz_Blank : k->second.c_str();
}

const char16_t* PCLocalSettings::GetWideText(const char* section, const char* key) const
{
    static char16_t s_ac_Wide[c_ul_WideSize];
    return Widen(GetText(section, key), s_ac_Wide);
}

// Creates the section and key when needed. A null or empty value is stored as "", unlike in
// ProcessLine, and GetText then returns "" and not " ".
void PCLocalSettings::SetText(const char* section, const char* key, const char* value)
{
    if (!section || !key)
        return;
    m_map_Sections[section][key] = value ? value : "";
}

int32_t PCLocalSettings::GetLanguage() const
{
    // A missing setting reads as " ", matches no name and so gives 0, English.
    const char* value = GetText("General", "Language");
    for (int32_t i = 0; i < 5; ++i)
        if (strcasecmp(value, c_asz_Languages[i]) == 0)
            return i;
    return 0;
}

void PCLocalSettings::SetLanguage(int32_t language)
{
    SetText("General", "Language", c_asz_Languages[language >= 0 && language < 5 ? language : 0]);
}

int32_t PCLocalSettings::GetRegion() const
{
    return strcasecmp(GetText("General", "Region"), "NA") == 0 ? 1 : 0;
}

const char* PCLocalSettings::GetControlName(uint32_t device, uint32_t control, bool shortName) const
{
    static char s_ac_Name[c_ul_ControlNameSize];
    if (device == 255)
        return c_sz_Blank;
    char key[32];
    // All joysticks share one set of names: device 4 with control 7 looks up "IOD_2_7".
    std::snprintf(key, sizeof key, "IOD_%u_%u", device > 2 ? 2u : device, control);
    const char* text = GetText(shortName ? "Keys" : "KeysLong", key);
    if (!shortName && std::strlen(text) > c_ul_LongNameShown)
        std::snprintf(s_ac_Name, sizeof s_ac_Name, "%.*s..", static_cast<int>(c_ul_LongNameCut), text);
    else
        CopyCut(s_ac_Name, sizeof s_ac_Name, text);
    return s_ac_Name;
}

const char16_t* PCLocalSettings::GetWideControlName(uint32_t device, uint32_t control, bool shortName) const
{
    static char16_t s_ac_Wide[c_ul_WideSize];
    return Widen(GetControlName(device, control, shortName), s_ac_Wide);
}

void INO_SetButtonTextSource(const char* (*source)(uint32_t index))
{
    s_pfn_ButtonTexts = source;
}

namespace
{
// The move keys W, A, S, D on forward, left, back and right.
struct MoveKey
{
    int32_t l_Action;
    uint8_t uc_Key;
};
// The order here is also the order in which the names are listed for the letter 'M'.
constexpr MoveKey c_ast_MoveKeys[] = {{39, 17}, {37, 30}, {40, 31}, {38, 32}};

bool HasKeyboardBinding(int32_t action, uint8_t key)
{
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        uint8_t device = 0, control = 0;
        // The return value must be tested first: device and control start at 0, which would
        // otherwise pass for a keyboard binding.
        if (PCInput_GetBinding(action, slot, device, control) && device == 0 && control == key)
            return true;
    }
    return false;
}
} // namespace

const char* INO_GetButtonText(char letter)
{
    static char s_ac_Text[c_ul_ButtonTextSize];
    const PCLocalSettings& settings = PCLocalSettings::Get();
    // The index of a letter is its action number: 'D' is action 3, and 'l' (4) differs from 'L'
    // (6).
    static constexpr char c_ac_Letters[] = {'A', 'B', 'C', 'D', 'l', 'r', 'L', 'R'};
    for (int32_t action = 0; action < 8; ++action)
    {
        if (c_ac_Letters[action] != letter)
            continue;
        // The first bound slot supplies the name, whatever its device; with no slot bound the text
        // is " ".
        for (int32_t slot = 0; slot < 3; ++slot)
        {
            uint8_t device = 0, control = 0;
            if (PCInput_GetBinding(action, slot, device, control))
            {
                CopyCut(s_ac_Text, sizeof s_ac_Text, settings.GetControlName(device, control, false));
                return s_ac_Text;
            }
        }
        return c_sz_Blank;
    }
    if (letter != 'M')
        return c_sz_Blank;

    // One move key missing from its action is enough to replace the whole list with the general
    // text.
    for (const MoveKey& k : c_ast_MoveKeys)
        if (!HasKeyboardBinding(k.l_Action, k.uc_Key))
        {
            const char* fallback = s_pfn_ButtonTexts ? s_pfn_ButtonTexts(2) : nullptr;
            CopyCut(s_ac_Text, sizeof s_ac_Text, fallback ? fallback : c_sz_Blank);
            return s_ac_Text;
        }
    // Each name is copied before the next lookup reuses the shared buffer.
    std::string joined;
    for (const MoveKey& k : c_ast_MoveKeys)
    {
        if (!joined.empty())
            joined += ", ";
        joined += settings.GetControlName(0, k.uc_Key, false);
    }
    // Four names of at most 15 characters and three separators make at most 66 characters, so the
    // buffer does not cut the list.
    CopyCut(s_ac_Text, sizeof s_ac_Text, joined.c_str());
    return s_ac_Text;
}

const char* PCInput_GetButtonText(uint32_t character)
{
    // Only the low byte counts, so 321 is read as 65, 'A'.
    return INO_GetButtonText(static_cast<char>(character));
}
