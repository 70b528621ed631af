// The local text settings of the PC layer. Only the language exists so far;
// reading the settings file comes with the PC layer's settings.
#pragma once

#include <cstdint>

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
    // The value of the key, " " when the section or the key is missing.
    const char* GetText(const char* section, const char* key) const;

    // 0 English, 1 French, 2 German, 3 Spanish, 4 Italian.
    int32_t GetLanguage() const { return m_l_Language; }
    void SetLanguage(int32_t language) { m_l_Language = language; }

private:
    int32_t m_l_Language = 0;
};
