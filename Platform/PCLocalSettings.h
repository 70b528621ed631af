// The local text settings "kvt4pclocal.dat": the texts and switches of the
// country edition, by section and key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class PCLocalSettings
{
public:
    // The newest object made becomes the one Get answers with until it is
    // deleted.
    PCLocalSettings();
    ~PCLocalSettings();
    PCLocalSettings(const PCLocalSettings&) = delete;
    PCLocalSettings& operator=(const PCLocalSettings&) = delete;

    // The settings start-up loaded, or an empty set before that.
    static PCLocalSettings& Get();

    // "kvt4pclocal.dat" from the data archive when one exists, else from the
    // working folder; false when it is missing.
    bool Load();
    // Adds the settings of a text (used by Load).
    void LoadText(const char* text, size_t size);
    void ProcessLine(const char* line, size_t length);

    // The value, or " " when the section or key is missing.
    const char* GetText(const char* section, const char* key) const;
    // The same as UTF-16 in a shared buffer that the next call overwrites.
    const char16_t* GetWideText(const char* section, const char* key) const;
    void SetText(const char* section, const char* key, const char* value);

    // 0 English, 1 French, 2 German, 3 Spanish, 4 Italian.
    int32_t GetLanguage() const;
    void SetLanguage(int32_t language);
    // 1 for "NA", 0 otherwise.
    int32_t GetRegion() const;

    // The short or long name of an input control (device 0 keyboard, 1
    // mouse, 2 and above a joystick, 255 none), in a shared buffer.
    const char* GetControlName(uint32_t device, uint32_t control, bool shortName) const;
    const char16_t* GetWideControlName(uint32_t device, uint32_t control, bool shortName) const;

private:
    using Section = std::map<std::string, std::string>;
    std::map<std::string, Section> m_map_Sections;
    Section* m_p_Current = nullptr;
};

// The name of the control bound to the game action a button letter stands
// for in displayed texts, in a shared buffer.
const char* INO_GetButtonText(char letter);

// Where INO_GetButtonText finds the graphics library's button texts (the
// move keys fall back on text 2); set by the graphics library.
void INO_SetButtonTextSource(const char* (*source)(uint32_t index));
