// The local text settings of the PC layer: texts by section and key, and
// the language. Reading the settings file comes with the PC layer's settings.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <strings.h>

class PCLocalSettings
{
public:
    static PCLocalSettings& Get()
    {
        static PCLocalSettings s;
        return s;
    }

    // Reads "kvt4pclocal.dat"; false when it is missing.
    bool Load();
    // The value, or " " when the section or key is missing.
    const char* GetText(const char* section, const char* key) const
    {
        auto s = m_map_Sections.find(section);
        if (s == m_map_Sections.end())
            return " ";
        auto k = s->second.find(key);
        return k == s->second.end() ? " " : k->second.c_str();
    }
    void SetText(const char* section, const char* key, const char* value) { m_map_Sections[section][key] = value; }

    // 0 English, 1 French, 2 German, 3 Spanish, 4 Italian.
    int32_t GetLanguage() const { return m_l_Language; }
    void SetLanguage(int32_t language) { m_l_Language = language; }
    // 1 for "NA", 0 otherwise.
    int32_t GetRegion() const { return strcasecmp(GetText("General", "Region"), "NA") == 0 ? 1 : 0; }

private:
    int32_t m_l_Language = 0;
    std::map<std::string, std::map<std::string, std::string>> m_map_Sections;
};
