#include "varnholt/platform/identifiers/QORIxoDevStatus.h"

QORIxoDevFlags& QORIxoDevStatus::env()
{
    static QORIxoDevFlags flags;
    return flags;
}
