// The menu library, the front-end menu manager and the in-game interface as
// the engine starts, updates and closes them.
#pragma once

#include "CGUIAction.h"
#include "CGUIInput.h"
#include "CGUIItem.h"
#include "CGUIManager.h"
#include "CGUIPage.h"
#include "CGUITransition.h"
#include "CGUIVisualSet.h"
#include "MNU_MenuSystem.h"
#include "PCMenuGlue.h"
#include "PCMenuManager.h"

#include <cstdint>

// Lets the input devices feed the menu library's page stack (key and
// pointer events, the pointer position, whether a page is shown).
void PCMenu_ConnectInput();
