#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/platform/object/NeverFreed.h"

const QORTyxKey& QORTyxKey::Instance()
{
    static const auto* const keys = varnholt::NeverFreed<QORTyxKey>();
    return *keys;
}

_SEQUENCE_octet QORTyxKey::Octets(std::string_view word)
{
    return _SEQUENCE_octet(varnholt::AsOctets(word));
}
