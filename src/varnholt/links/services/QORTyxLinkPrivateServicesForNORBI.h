#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <vector>

class QORDocument;
class QORILinkableObject;
class QORIPLMComponent;
class QORQuvKeyValueBlock;

/// One link as the XML export shows it.
struct QORTyxLinksDataForXmlExport {
    static constexpr const char* kUndefined = "undefined";

    const QORUnicodeString& GetSourceAlias() const { return sourceAlias; }
    const QORUnicodeString& GetSourceInternalId() const { return sourceInternalId; }
    const QORUnicodeString& GetTargetAlias() const { return targetAlias; }
    const QORUnicodeString& GetSourceElement() const { return sourceElement; }
    const QORUnicodeString& GetApplicationType() const { return applicationType; }
    const QORPLMID& GetSourceId() const { return sourceId; }
    const QORPLMID& GetTargetId() const { return targetId; }
    unsigned GetTicketId() const { return ticketId; }

    QORUnicodeString sourceAlias = kUndefined;
    QORUnicodeString sourceInternalId = kUndefined;
    QORUnicodeString targetAlias = kUndefined;
    QORUnicodeString sourceElement = kUndefined;
    QORUnicodeString applicationType = kUndefined;
    QORPLMID sourceId;
    QORPLMID targetId;
    unsigned ticketId = 0;
};

class QORTyxLinksDataForXmlExport_Iter {
public:
    explicit QORTyxLinksDataForXmlExport_Iter(std::vector<QORTyxLinksDataForXmlExport> records = {})
        : m_records(std::move(records))
    {
    }

    /// Null after the last.
    const QORTyxLinksDataForXmlExport* Next() { return hasNext() ? &m_records[m_position++] : nullptr; }
    bool hasNext() const { return m_position < m_records.size(); }
    void Reset() { m_position = 0; }

private:
    std::vector<QORTyxLinksDataForXmlExport> m_records;
    std::size_t m_position = 0;
};

/// What the import of older-generation files, the NORBI mode, needs of links.
class QORTyxLinkPrivateServicesForNORBI {
public:
    /// Whether such an import is running.
    static bool GetIsInNORBI() { return m_isInNORBI; }
    static void SetIsInNORBI(bool running) { m_isInNORBI = running; }

    /// The name of a target that has moved into the component `id` and, in the second form, has a new root.
    [[nodiscard]] static HRESULT GetNewName(const _SEQUENCE_octet& name, const QORPLMID& id, _SEQUENCE_octet& newName);
    [[nodiscard]] static HRESULT GetNewName(const _SEQUENCE_octet& name, const _SEQUENCE_octet* uuid,
                                            const QORPLMID& id, _SEQUENCE_octet& newName);
    /// The name of a child of the named object.
    [[nodiscard]] static HRESULT GetNewSequenceFromAbsoluteAndRelativeName(const _SEQUENCE_octet& name,
                                                                           const _SEQUENCE_octet& child,
                                                                           _SEQUENCE_octet& newName);
    /// The moved target, with a reference.
    [[nodiscard]] static HRESULT GetPhase2ObjectInSession(const _SEQUENCE_octet& name, const QORPLMID& id,
                                                          QORILinkableObject*& object);

    /// Declares synchronised the component's relations that are out of date although none of their links is. S_FALSE
    /// when there is none.
    [[nodiscard]] static HRESULT PurgeFalseImpacts(QORIPLMComponent* component);

    /// Describes the document's links that have a relation and whose "class;attribute" is a key of `wanted`. The value
    /// gives the application type and then, if it has them, the source element and the source's internal id.
    [[nodiscard]] static HRESULT RetrieveLinksInfoFortrixelExport(QORDocument& document,
                                                                  const QORQuvKeyValueBlock& wanted,
                                                                  QORTyxLinksDataForXmlExport_Iter& records);

private:
    static inline bool m_isInNORBI = false;
};
