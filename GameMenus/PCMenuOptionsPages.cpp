// The front end's options pages: their handlers and registrations.
#include "PCMenuManager.h"

// No handler of these pages is built yet.
void PCMenuOptionsPages_Register(PCMenuManager&) {}
