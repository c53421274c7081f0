#include "varnholt/exchange/import_export/QORTyxImportExportBaseData.h"

namespace varnholt {

std::size_t DeclarationKey::ComputeHashKey() const
{
    std::size_t hash = 0;
    for (const QORUnicodeString* text : {&extension, &usage, &type, &role, &interfaceName, &source})
        hash = 31 * hash + text->ComputeHashKey();
    return hash;
}

bool DeclarationKey::Matches(const DeclarationKey& request) const
{
    return extension == request.extension && usage == request.usage && role == request.role
           && interfaceName == request.interfaceName && source == request.source
           && ServesType(request.type, request.dataType);
}

bool DeclarationKey::ServesType(const QORUnicodeString& requestedType, const QORUnicodeString& requestedDataType) const
{
    constexpr std::string_view kWildcard = "useless";
    return type == requestedType && (dataType == requestedDataType || dataType == kWildcard || type == kWildcard);
}

}  // namespace varnholt
