#pragma once

#include "varnholt/platform/binary/QORFepStreamHelper.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"

#include <cstdint>
#include <map>

class QORDocument;
class QORIContainer;

/// Numbers the containers of one document, so that a link can say in which of them its source lies.
class QORContainerTable {
public:
    explicit QORContainerTable(QORDocument& document)
        : m_document(document)
    {
    }

    /// The container's id, from 1; a new container gets the next. Ids are never used again.
    unsigned GetContainerId(QORIContainer* container);

    /// Whether it has never been used nor read: there is then nothing to write but the count 0.
    bool IsUnused() const { return m_mode == Mode::None; }
    /// Writes the count and the entries. The table must not be unused.
    [[nodiscard]] HRESULT Marshalling(QORTyxStreamHelper& stream);
    /// Reads the entries after the count into an unused table, which a failure leaves unused. The containers are looked
    /// for only when the first id is asked.
    [[nodiscard]] HRESULT UnMarshalling(unsigned count, QORTyxStreamHelper& stream);

private:
    enum class Mode { Marshall, Session, None };

    void FinaliseUnMarshalling();
    [[nodiscard]] HRESULT MarshallingFromSession(QORTyxStreamHelper& stream);
    void Enter(unsigned id, QORBaseUnknown* container);

    QORDocument& m_document;
    Mode m_mode = Mode::None;
    unsigned m_lastId = 0;
    std::map<unsigned, _SEQUENCE_octet> m_sequences;          ///< In mode `Marshall`: the UUIDs as they were read.
    std::map<unsigned, QORRef<QORBaseUnknown>> m_containers;  ///< In mode `Session`.
    std::map<const QORBaseUnknown*, unsigned> m_ids;          ///< A tree costs less than a hash for a few containers.
};
