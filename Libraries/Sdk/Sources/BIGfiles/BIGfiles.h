// The data bigfile reader: one include for its users.
#pragma once

#include "BIGcomp.h"
#include "BIGdefs.h"
#include "BIGfat.h"
#include "BIGio.h"
#include "BIGopen.h"
#include "BIGread.h"
