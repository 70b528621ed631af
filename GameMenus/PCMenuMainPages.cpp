// The front end's profile, main, level selection, pause entry, in-game, game-over and save-prompt pages: their handlers and registrations.
#include "PCMenuManager.h"

// No handler of these pages is built yet.
void PCMenuMainPages_Register(PCMenuManager&) {}
