#pragma once

#include "varnholt/platform/collections/QORQuvSet.h"

class QORTyxStreamDescriptorObjectImpl;

/// Takes out of the set the descriptors whose streams are still those that the repository holds. It asks the
/// repository at most twice; without one, nothing is taken out.
void QORTyxCheckSDsAgainstDatabase(QORQuvSet<QORTyxStreamDescriptorObjectImpl*>& descriptors);
