// The menu library, the front-end menu manager and the in-game interface as
// the engine starts, updates and closes them.
#pragma once

#include "MNU_MenuSystem.h"

class PCMenuManager
{
public:
    PCMenuManager() = default;
    ~PCMenuManager();
    PCMenuManager(const PCMenuManager&) = delete;
    PCMenuManager& operator=(const PCMenuManager&) = delete;

    // Until the registry of page handlers exists, also what makes the
    // package reader hand every page read to AttachHandlers.
    void Start();
    // Attaches the registered handlers to a page just read.
    void AttachHandlers(MNU_CPage* page);
    // Either of the two release flags is set.
    bool HasPendingReleases() const;
    void ReleasePendingPages();
    // Front-end pages are shown over a running game.
    bool IsGameUnderMenu() const;
    // A message box of the front end is open, and the message it shows.
    bool IsMessageBoxOpen() const;
    const char* GetMessageName() const;
};

// Lets the input devices feed the menu library's page stack (key and
// pointer events, the pointer position, whether a page is shown).
void PCMenu_ConnectInput();

class CGUIManager
{
public:
    void Update();
    // Removes the elements of the owner (every ownerless one with null).
    void RemoveOwnerElements(void* owner);
};
