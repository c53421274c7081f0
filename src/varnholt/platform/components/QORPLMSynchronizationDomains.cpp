/*
 * Accepts an extension outright; otherwise only S_OK from the kind test counts, so failures answer
 * false.
 */
#include "varnholt/platform/components/QORPLMSynchronizationDomains.h"

#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"

bool QORPLMSynchronizationDomainDatas::CheckMetaData(const QORPLMTypeH& componentType) const
{
    return type.IsExtension() || QORPLMTypeDescriptor::IsKindOf(componentType, type) == S_OK;
}
