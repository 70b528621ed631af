// The front end's load and save pages: their handlers and registrations.
#include "PCMenuManager.h"

// No handler of these pages is built yet.
void PCMenuSavePages_Register(PCMenuManager&) {}
