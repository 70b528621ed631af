#include "COLinit.h"
#include "COLlineevt.h"
#include "COLpass.h"
#include "COLstruct.h"
#include "DYNmain.h"

// The dynamics factors and the collision part's reset come with the
// component records: nothing reads the factors yet, and an object's
// collision part keeps nothing a reset would put back.
void DYN_InitFactors() {}
