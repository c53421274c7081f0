/*
 * Resolves a binary link name through the link services and hands back the pointer they fill in,
 * reducing a failure code to an optional text reason.
 */
#include "varnholt/relations/complementary_data/QORBindInterface.h"

#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/platform/text/QORUnicodeString.h"

QORBaseUnknown* QORBindInterface_B(const _SEQUENCE_octet& name, const char* interfaceName,
                                   QORIBindParameters* parameters, QORUnicodeString* reason)
{
    QORBaseUnknown* object = nullptr;
    if (FAILED(QORLinkPrivateServices::BindFromLinkName(name, parameters, &object, interfaceName)) && reason)
        *reason = "Link resolution KO";
    return object;
}
