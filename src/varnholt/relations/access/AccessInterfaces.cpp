/*
 * Holds the class definition of the adapter, whose methods are inline.
 */
#include "varnholt/relations/access/AccessInterfaces.h"

#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_CLASS(QORTyxUpdateOnCCMVariantsAdapter);
