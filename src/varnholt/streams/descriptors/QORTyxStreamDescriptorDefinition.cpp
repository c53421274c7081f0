#include "varnholt/streams/descriptors/QORTyxStreamDescriptorDefinition.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/platform/errors/QORMsgCatalog.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptorDefineContext.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

#include <algorithm>
#include <tuple>

using Definition = QORTyxStreamDescriptorDefinition;

Definition::QORTyxStreamDescriptorDefinition(QORTyxStreamDescriptorDefinitionQualifiers qualifiers, bool isAbstract,
                                             QORTyxSupportedLoadingType loading)
    : m_qualifiers(std::move(qualifiers))
    , m_abstract(isAbstract)
    , m_partialLoading(loading == QORPartialLoad)
{
}

const Definition& Definition::GetMatchingDefinition() const
{
    return m_matchingDef ? *m_matchingDef : *this;
}

void Definition::SetMatchingDefinition(Definition& definition)
{
    QOR_ASSERT_TEXT(!m_matchingDef, "m_matchingDef == this");
    if (&definition != this)
        m_matchingDef = &definition;
}

void Definition::CheckCanBeFollowedBy(const Definition& iSyncSDDef) const
{
    QOR_ASSERT(GetFormat() == QORTyxStreamDescriptorFormat_Authoring);
    QOR_ASSERT(iSyncSDDef.GetFormat() != QORTyxStreamDescriptorFormat_Authoring);
}

QORRef<Definition> Definition::TakeSynchronized(const QORTyxLoadableDataUniqueKey& key)
{
    const auto listed = std::ranges::find(m_synchronized, key, &Definition::GetKey);
    if (listed == m_synchronized.end())
        return nullptr;
    QORRef<Definition> taken = std::move(*listed);
    m_synchronized.erase(listed);
    return taken;
}

void Definition::SetSynchronizedWith(Definition& secondary)
{
    CheckCanBeFollowedBy(secondary);
    for (const QORRef<Definition>& listed : m_synchronized)
        QOR_ASSERT_TEXT(listed->GetKey() != secondary.GetKey(), "Key != iSyncSDDef.GetKey()");
    m_synchronized.emplace_back(&secondary);
}

void Definition::OverrideSynchronizedWith(Definition& secondary)
{
    CheckCanBeFollowedBy(secondary);

    // A define context is asked at every save. Only what its first answer replaced is the declared definition.
    const bool overriddenAlready =
        std::ranges::find(m_overridden, secondary.GetKey(), &Definition::GetKey) != m_overridden.end();
    if (QORRef<Definition> replaced = TakeSynchronized(secondary.GetKey()); replaced && !overriddenAlready)
        m_overridden.push_back(std::move(replaced));
    secondary.m_externalSynchro = true;
    SetSynchronizedWith(secondary);
}

void Definition::RestoreSynchronizedWith()
{
    for (QORRef<Definition>& declared : std::exchange(m_overridden, {})) {
        TakeSynchronized(declared->GetKey());
        m_synchronized.push_back(std::move(declared));
    }
}

Definition::Definitions Definition::GetSynchronizedDefinitions(QORTyxImportExportParameters* parameters)
{
    if (!m_synchroContextResolved)
        ResolveSynchroContext(parameters);
    return m_synchronized;
}

void Definition::ResolveSynchroContext(QORTyxImportExportParameters* parameters)
{
    QORTyxSLDictionary& dictionary = QORTyxSLDictionary::Get();
    QORITyxStreamDescriptorDefineContext_var context;
    HRESULT finding = S_OK;
    if (QORTyxVariables::ManageUDLFormat()) {
        finding = dictionary.ApplyDefineContext(*this, parameters, context);
        m_synchroContextResolved = FAILED(finding) || !context;
    } else {
        m_synchroContextResolved = !parameters;
    }
    const HRESULT declaring = dictionary.DeclareSynchronizedDefinitions(*this, parameters, context);
    if (SUCCEEDED(finding) && SUCCEEDED(declaring))
        return;

    const char* const step = FAILED(finding) ? "SD_GET_SYNCHRO_CTX" : "SD_APPLI_SYNCHRO_CTX";
    QORTyxErrorContext().LogSDError(FAILED(finding) ? finding : declaring, GetKey(), GetLateType(), "SD_UPD_VISU",
                                    "ERR_TYX_SD_014", QORErrorType::Critical,
                                    QORMsgCatalog::BuildMessage("QORTyxSessionErrors", step));
}

QORTyxInternedDefinition::QORTyxInternedDefinition(QORTyxStreamDescriptorDefinitionQualifiers streamQualifiers,
                                                   Definition& declaringDefinition,
                                                   QORUnicodeString streamPersistencyType)
    : qualifiers(std::move(streamQualifiers))
    , definition(&declaringDefinition)
    , persistencyType(std::move(streamPersistencyType))
{
}

unsigned QORTyxInternedDefinition::Hash() const
{
    return qualifiers.ComputeHashKey() + definition->Hash();
}

int QORTyxInternedDefinition::Cmp(const QORQuvSharable& other) const
{
    const auto& record = dynamic_cast<const QORTyxInternedDefinition&>(other);
    if (const int order = definition->Cmp(*record.definition))
        return order;
    if (qualifiers != record.qualifiers)
        return qualifiers < record.qualifiers ? -1 : 1;
    return persistencyType.SortCompare(record.persistencyType);
}
