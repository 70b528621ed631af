// The sample's menus: the three packages the front end loads from the
// folder "Menu" ("KVT4Common.MGM", "KVT4MainMenu.MGM", "KVT4InGameMenu.MGM")
// with the front-end pages by name, their font and textures, and the texts
// of their pages for the local text settings.
#pragma once

#include "DataArchiveWriter.h"

#include <string>
#include <vector>

namespace fix
{
// Archive entries under "menu/": packages, "fonts/kvtfont.mft" and the
// textures.
std::vector<ArchiveEntry> SampleMenuEntries();
// Sections named after the pages, keys after their elements.
std::string SampleMenuTexts();
} // namespace fix
