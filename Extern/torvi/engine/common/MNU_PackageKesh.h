// The engine's package: the library's, made by the engine's factory so that
// the engine can give packages behaviour of their own.
#pragma once

#include "MNU_Package.h"

class MNU_CPackageKesh : public MNU_CPackage
{
public:
    using MNU_CPackage::MNU_CPackage;
};
