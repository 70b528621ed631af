// Operations of the PC layer that are not built yet.
#include "PCApp.h"

// The input devices come with the PC layer's input: until then no button is
// bound, so none has a text.
#include "PCInput.h"

const char* PCInput_GetButtonText(uint32_t)
{
    return "";
}

// The data archive reader comes with the PC layer's archive: until then the
// archive holds nothing and every file falls back to the folder.
#include "PCDataArchive.h"

PCDataArchive::PCDataArchive(const char*, bool) {}
PCDataArchive::~PCDataArchive() = default;
void PCDataArchive::Close() {}

// The local text settings file is not read yet: every text is missing.
#include "PCLocalSettings.h"

bool PCLocalSettings::Load()
{
    return true;
}

// No profile is read or written yet: the settings keep their defaults.
#include "PCHD.h"

void PCHD_LoadDefaultProfile() {}
void PCHD_LoadSafeProfile() {}
void PCHD_SaveDefaultProfile() {}

