/*
 * Collects the relations of one object, checks each against the dictionary entry of the object's
 * type, and lets a reader turn them into relation data. `Init` fetches the entry that
 * `SetSubRelationship` needs, and `Complete` turns the outcome into a status. Violations pass
 * through `Report`, which marks the shared body; a reader built afterwards on any copy of the
 * handle then refuses every read.
 */
#include "varnholt/relations/transfer/QORTyxRelationTransferAssistant.h"

#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/components/QORPLMSemanticRelation.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"
#include "varnholt/relations/rules/QORTyxExternalsDictionaryCache.h"

#include <unordered_set>

using Assistant = QORTyxRelationTransferAssistant;
using Reader = QORTyxRelationTransferRecordReadHelper;
using SubRelationship = QORTyxRelationTransferSubRelationship;
using Violation = QORTyxRelationTransferViolation;

struct QORTyxRelationTransferAssistant::Impl {
    struct Record {
        SubRelationship subRelationship;
        /// Null for one that is not declared.
        const QORTyxRelationMetaData* metaData = nullptr;
        /// 0 unless the relations of the type are positioned.
        unsigned position = 0;

        bool operator==(const Record& other) const
        {
            // Name and descriptions do not count. If the type positions its relations, the same
            // declaration and path at positions 1 and 2 are two relations; otherwise both records
            // hold position 0 and the second is a duplicate.
            return metaData == other.metaData && position == other.position
                   && subRelationship.GetPath() == other.subRelationship.GetPath();
        }
    };

    struct RecordHash {
        std::size_t operator()(const Record& record) const
        {
            // Uses only the fields that `operator==` compares, so that equal records get equal
            // hashes. A field added here must be added there too.
            return record.subRelationship.GetPath().ComputeHashKey() ^ std::hash<const void*>()(record.metaData)
                   ^ record.position;
        }
    };

    /// Null when the type declares no such relation.
    const QORTyxRelationMetaData* FindSubRelationship(const QORUnicodeString& name) const
    {
        const QORTyxRelationMetaData* metaData = nullptr;
        // An unknown kind has none.
        if (const QORPLMDeclaredRelation* const declared = entry->FindDeclaredRelation(QORQuvKeyString(name)))
            static_cast<void>(QORTyxRelationMetaData::GetRelationMetaData(declared->metaData, metaData));
        return metaData;
    }

    [[nodiscard]] HRESULT Report(const char* message, const SubRelationship& subRelationship = {})
    {
        // Set before the listener is asked: a listener that does not abort lets the call succeed,
        // but the transfer still ends with violations and cannot be read.
        hasViolations = true;
        if (!listener)
            return E_FAIL;
        listener->OnViolation(QORTyxRelationTransferSubRelationshipViolation(object, subRelationship, message));
        return listener->MustAbort() ? E_FAIL : S_OK;
    }

    QORPLMID object;
    QORRef<QORTyxRelationTransferListener> listener;
    QORRef<const QORTyxExternalsDictionaryCacheEntry> entry;
    // In the order of the calls, undeclared and duplicate ones included; the reader's index refers
    // to this order.
    std::vector<Record> records;
    // Serves only to detect duplicates; undeclared records never enter it.
    std::unordered_set<Record, RecordHash> declared;
    AssistantStatus status = AssistantWaitingInit;
    bool hasViolations = false;
};

Assistant::QORTyxRelationTransferAssistant(const QORPLMID& object, QORTyxRelationTransferListener* listener)
    : m_body(std::make_shared<Impl>())
{
    m_body->object = object;
    m_body->listener = listener;
}

Assistant::AssistantStatus Assistant::GetStatus() const
{
    return m_body ? m_body->status : AssistantInvalid;
}

HRESULT Assistant::Init()
{
    if (!m_body)
        return E_UNEXPECTED;
    QOR_ASSERT(GetStatus() == AssistantWaitingInit);
    // Set before the lookup, so a failed `Init` also leaves the status running; the null entry is
    // what makes later calls fail.
    m_body->status = AssistantRunning;
    m_body->entry = QORTyxExternalsDictionaryCache::Get()->GetEntry(m_body->object.GetType());
    if (!m_body->entry)
        return E_FAIL;
    return m_body->entry->lightModeForSave ? S_OK : m_body->Report(Violation::kNotLightMode);
}

HRESULT Assistant::SetSubRelationship(const SubRelationship& subRelationship)
{
    if (!m_body)
        return E_UNEXPECTED;
    QOR_ASSERT(GetStatus() == AssistantRunning);
    if (!subRelationship)
        return E_INVALIDARG;
    if (!m_body->entry)
        return E_FAIL;

    // The records share this body and the set hashes its path, so a later `Append` would change a
    // key already stored. The checks above come first, so a relation that they reject can still be
    // extended.
    subRelationship.Body().frozen = true;
    const Impl::Record record{subRelationship, m_body->FindSubRelationship(subRelationship.GetDictionaryName()),
                              m_body->entry->relationsPositioned ? subRelationship.GetPosition() : 0};
    m_body->records.push_back(record);
    if (!record.metaData)
        return m_body->Report(Violation::kUndeclared, subRelationship);
    return m_body->declared.insert(record).second ? S_OK : m_body->Report(Violation::kDuplicated, subRelationship);
}

HRESULT Assistant::Complete()
{
    if (!m_body)
        return E_UNEXPECTED;
    // Violations show in the status, not in the result, which is S_OK either way.
    m_body->status = m_body->hasViolations ? AssistantCompletedWithViolations : AssistantCompleted;
    return S_OK;
}

Reader::QORTyxRelationTransferRecordReadHelper(const Assistant& assistant)
    : m_assistant(assistant)
{
    QOR_ASSERT(!!assistant);  // a completed assistant: the caller's contract
    // Decided once and not updated later, so the reader should be built after the last
    // `SetSubRelationship`.
    m_state = assistant.m_body->hasViolations ? State::Refused : State::Readable;
}

HRESULT Reader::SemanticRelationCount(unsigned& count) const
{
    if (m_state == State::Refused)
        return E_ACCESSDENIED;
    count = static_cast<unsigned>(m_assistant.m_body->records.size());
    return S_OK;
}

HRESULT Reader::GetSemanticRelation(unsigned index, QORPLMID& path, QORPLMSemanticRelationData& data) const
{
    if (m_state == State::Refused)
        return E_ACCESSDENIED;
    const auto& records = m_assistant.m_body->records;
    QOR_ASSERT(index >= 1 && index <= records.size());
    // Index 1 is `records[0]`; 0 is out of range.
    const auto& [subRelationship, metaData, position] = records[index - 1];
    if (!metaData)
        return E_ACCESSDENIED;

    const std::vector<QORQuvAny>& descriptions = subRelationship.GetDescriptions();
    path = subRelationship.GetPath();
    data = QORPLMSemanticRelationData(index, *metaData, descriptions.size(), static_cast<std::int32_t>(position));
    // The second argument of `IsCompared` marks the last element: for a path of three it is false,
    // false, true. `Append` keeps one description per element, which makes `descriptions[i]`
    // valid. On a failure inside the loop, `path` and `data` have already been overwritten.
    for (int i = 0; i < path.Size(); ++i) {
        const bool compared =
            QORTyxRelationProperties::IsCompared(metaData->GetSynchroSensitivity(), i + 1 == path.Size());
        QOR_RETURN_IF_FAILED(data.SetIndexedSynchInfo(i, !compared, descriptions[i]));
    }
    return S_OK;
}
