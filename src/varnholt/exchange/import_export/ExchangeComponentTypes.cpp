/*
 * Collects the type names of a component: its modeler and core types from the dictionary, and the
 * data type from its main authoring stream. Only the dictionary lookup can make GetComponentTypes
 * fail; a component without such a stream succeeds with empty data types. GetModelerTypeName takes
 * a separate path through the identifier and reads no streams.
 */
#include "varnholt/exchange/import_export/ExchangeComponentTypes.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/exchange/import_export/ExchangeErrors.h"
#include "varnholt/loading/technological/QORTyxTechnologicalRepStaticServices.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

namespace varnholt {
namespace {

void ReadDataTypes(const QORComponentId& component, ExchangeComponentTypes& types)
{
    const QORTyxStreamDescriptorObjectImpl* main = QORTyxComponentStreamsAccess(component).GetMainAuthoringSD();
    if (!main) {
        // A missing stream is worth a warning only for a representation reference; for other
        // components it passes silently.
        if (component.IsMatchingCoreBehavior(QORPLMCoreBehavior::RepReference) == S_OK)
            LogExchangeError({}, "ERR_TYX_0209", QORErrorType::Warning);
        return;
    }
    // The persistency type is preferred, with the late type as the fallback when it is empty.
    types.dataType = main->GetPersistencyType().IsEmpty() ? main->GetLateType() : main->GetPersistencyType();
    types.qualifiedDataType = types.dataType;
    if (types.dataType != tyx_cst().QORData)
        return;

    bool visualisation = false;
    bool thumbnail = false;
    QORUnicodeString secondaryFormat;
    const HRESULT result = QORTyxTechnologicalRepStaticServices::CheckSecondaryFormatGeneration(
        component, visualisation, thumbnail, secondaryFormat);
    // With a secondary format "X" the name becomes "QORData_X". If the check fails, or neither
    // output is generated, the qualified name stays equal to the plain one.
    if (SUCCEEDED(result) && (visualisation || thumbnail))
        types.qualifiedDataType += "_" + secondaryFormat;
}

}  // namespace

[[nodiscard]] HRESULT GetComponentTypes(const QORComponentId& component, ExchangeComponentTypes& types)
{
    // Cleared first, so that names from an earlier component do not survive a failure or a missing
    // stream.
    types = {};
    QOR_RETURN_IF_FAILED(QORTyxSLDictionary::GetPLMTypeNames(component, types.typeName, types.coreType));
    ReadDataTypes(component, types);
    return S_OK;
}

[[nodiscard]] HRESULT GetModelerTypeName(const QORComponentId& component, QORUnicodeString& typeName)
{
    QORPLMID identifier;
    QOR_RETURN_IF_FAILED(component.GetPLMID(identifier));
    QORPLMTypeH type;
    // Any failure here is reported as E_FAIL, whereas one from reading the identifier keeps its
    // own code. The output is not written in either case.
    if (FAILED(QORPLMTypeDescriptor::GetModelerType(identifier.GetType(), type)))
        return E_FAIL;
    typeName = type.GetName();
    return S_OK;
}

}  // namespace varnholt
