// How document types declare the secondary streams that follow their authoring stream.

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/exchange/import_export/QORTyxImportExportManager.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptorDefineContext.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

namespace {

using Context = QORITyxStreamDescriptorDefineContext;
using Dictionary = QORTyxSLDictionary;

struct CoreType {
    QORPLMCoreBehavior::Mask behavior;
    const char* name;
};

constexpr CoreType kCoreTypes[] = {
    {QORPLMCoreBehavior::Reference, PLMType_CoreReference},
    {QORPLMCoreBehavior::Instance, PLMType_CoreInstance},
    {QORPLMCoreBehavior::RepReference, PLMType_CoreRepReference},
    {QORPLMCoreBehavior::RepInstance, PLMType_CoreRepInstance},
    {QORPLMCoreBehavior::Connection, PLMType_CoreConnection},
    {QORPLMCoreBehavior::Port, PLMType_CorePort},
};

Dictionary::FormatRoleType KeyOf(const Dictionary::Qualifiers& qualifiers)
{
    return {qualifiers.GetFormat(), qualifiers.GetRole(), qualifiers.GetLateType()};
}

Dictionary::Definition& SecondaryDefinition(const Dictionary& dictionary, const Dictionary::Qualifiers& qualifiers)
{
    Dictionary::Definition* const SyncDef = dictionary.FindSDDefinitionExact(KeyOf(qualifiers));
    QOR_ASSERT(SyncDef);
    return *SyncDef;
}

const char* BuiltInContextOf(const QORUnicodeString& lateType)
{
    if (lateType == tyx_cst().fea)
        return "QORTyxSDefineContextForFea";
    return lateType == tyx_cst().QORPart ? "QORFrolmStreamUVDefineContext" : nullptr;
}

QORBaseUnknown_var SelectorOfType(const QORUnicodeString& lateType)
{
    QORBaseUnknown_var selector;
    // A type without a selector gives none.
    static_cast<void>(QORTyxImportExportManager::GetSelector(lateType, Context::ClassName(), selector));
    return selector;
}

/// The selector for the modeler of the component that the parameters name.
QORBaseUnknown_var SelectorOfComponent(const QORUnicodeString& lateType, const QORTyxImportExportParameters* parameters)
{
    QORQuvAny component;
    if (!parameters || FAILED(parameters->GetAnyParameterValue(tyx_cst().SYNCHRO_DEF_CTX_COMP, component))
        || !component.GetObject())
        return nullptr;

    QORUnicodeString modelerType, coreType;
    QORBaseUnknown_var selector;
    const QORTyxComponentStreamsAccess access(component.GetObject());
    if (SUCCEEDED(Dictionary::GetPLMTypeNames(access.GetComponentId(), modelerType, coreType))) {
        // A type without a selector gives none.
        static_cast<void>(
            QORTyxImportExportManager::GetSelector(modelerType, lateType, Context::ClassName(), selector));
    }
    return selector;
}

bool HasExportParameters(const QORTyxImportExportParameters* parameters)
{
    if (!parameters)
        return false;
    const QORQuvArray<QORUnicodeString> names = parameters->ListParameterKeys();
    return names.Size() > names.NbOccur(tyx_cst().SYNCHRO_DEF_CTX_COMP);
}

}  // namespace

HRESULT Dictionary::GetPLMTypeNames(const QORComponentId& component, QORUnicodeString& modelerType,
                                    QORUnicodeString& coreType)
{
    const auto fail = [&](const char* key, HRESULT code) {
        QORTyxErrorContext(component).LogTyxError(key, "QORDVSaveLoadError", QORErrorType::Critical);
        return code;
    };
    QORPLMID identifier;
    if (const HRESULT result = component.GetPLMID(identifier); FAILED(result))
        return fail("ERR_TYX_0204", result);
    const QORPLMTypeH type = identifier.GetType();
    if (!type.IsValid())
        return fail("ERR_TYX_0205", E_FAIL);

    QORPLMTypeH modelers;
    QOR_RETURN_IF_FAILED(QORPLMTypeDescriptor::GetModelerType(type, modelers));
    modelerType = modelers.GetName();
    for (const CoreType& core : kCoreTypes) {
        if (QORPLMTypeProtectedDescriptor::IsMatchingCoreBehavior(type, core.behavior) == S_OK) {
            coreType = core.name;
            return S_OK;
        }
    }
    if (QORPLMTypeProtectedDescriptor::IsERType(type) != S_OK)
        return fail("ERR_TYX_0206", E_FAIL);
    coreType = type.GetName();
    return S_OK;
}

HRESULT Dictionary::ApplyDefineContext(const Definition& definition, QORTyxImportExportParameters* parameters,
                                       QORITyxStreamDescriptorDefineContext_var& context) const
{
    QORITyxStreamDescriptorDefineContext_var found;
    {
        const QORRuzIncidentInhibitor silence;
        const QORBaseUnknown_var selector = SelectorOfComponent(definition.GetLateType(), parameters);
        found = selector ? selector : SelectorOfType(definition.GetLateType());
    }
    if (!found)
        return S_FALSE;

    unsigned char declared = 0;
    const HRESULT result = found->IsExternalSynchroDeclared(definition.GetDefinitionQualifiers(), parameters, declared);
    if (FAILED(result)) {
        QORQuv::LogError(1, "TYXxSYNC01",
                         "Secondary format synchro declaration failed for type " + definition.GetLateType());
        return result;
    }
    if (declared == 0)
        return S_FALSE;
    context = found;
    return S_OK;
}

HRESULT Dictionary::DeclareSynchronizedDefinitions(Definition& definition, QORTyxImportExportParameters* parameters,
                                                   const QORITyxStreamDescriptorDefineContext_var& context)
{
    if (definition.GetFormat() != QORTyxStreamDescriptorFormat_Authoring)
        return S_FALSE;
    if (const char* const contextName = BuiltInContextOf(definition.GetLateType())) {
        const bool isFirstTime = m_processed.insert(KeyOf(definition.GetDefinitionQualifiers())).second;
        return isFirstTime ? DeclareBuiltInSynchro(definition, contextName) : S_OK;
    }

    QORITyxStreamDescriptorDefineContext_var asked = context;
    if (!QORTyxVariables::ManageUDLFormat())
        asked = HasExportParameters(parameters) ? SelectorOfType(definition.GetLateType()) : nullptr;
    if (!asked)
        return S_FALSE;
    const QORRef<QORTyxImportExportParameters> given =
        parameters ? parameters : QORMakeRef<QORTyxImportExportParameters>();
    return DeclareExternalSynchro(definition, *given, *asked);
}

HRESULT Dictionary::DeclareBuiltInSynchro(Definition& definition, const char* contextName)
{
    QORITyxStreamDescriptorDefineContext_var context;
    if (const HRESULT oRC = QORInstantiateComponent(contextName, context); FAILED(oRC))
        return QOR_CHECK(oRC == E_NOINTERFACE) ? S_OK : oRC;

    std::vector<Qualifiers> secondaries;
    std::optional<Qualifiers> expected;
    const HRESULT result = context->DefineAsSynchronous(secondaries, expected);
    QOR_RETURN_IF_FAILED(result);
    if (!expected)
        return S_FALSE;
    const Definition* const authoring = FindSDDefinitionExact(KeyOf(*expected));
    if (!authoring || authoring->GetKey() != definition.GetKey())
        return E_INVALIDARG;

    for (const Qualifiers& secondary : secondaries)
        definition.SetSynchronizedWith(SecondaryDefinition(*this, secondary));
    return result;
}

HRESULT Dictionary::DeclareExternalSynchro(Definition& definition, QORTyxImportExportParameters& parameters,
                                           Context& context)
{
    std::vector<Qualifiers> secondaries;
    const HRESULT result = context.ProvideSynchronousSDs(definition.GetDefinitionQualifiers(), parameters, secondaries);
    QOR_RETURN_IF_FAILED(result);
    for (const Qualifiers& secondary : secondaries)
        definition.OverrideSynchronizedWith(SecondaryDefinition(*this, secondary));
    return secondaries.empty() ? S_FALSE : result;
}
