#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

#include <vector>

class QORStreamDefinition;
class QORTyxComponentStreamsAccess;
class QORTyxStreamDescriptorSerializer;
class QORTyxStreamDescriptorsMediator;
class QORUnicodeString;

/// The loading status of a rep-ref as a record (see docs/formats.md): its loading mode and the state of each stream
/// descriptor. A record that was read is kept here until it is applied.
class QORTyxRepRefSerializer {
public:
    QORTyxRepRefSerializer();
    ~QORTyxRepRefSerializer();

    [[nodiscard]] static HRESULT Serialize(QORTyxComponentStreamsAccess& component, QORStreamDefinition& stream);
    /// Forgets the former record, also when it fails: E_INVALIDARG for another kind of record, E_FAIL for a cut one.
    [[nodiscard]] HRESULT Deserialize(QORStreamDefinition& stream, QORUnicodeString& modeName);
    bool IsDeserialized() const { return m_deserialized; }
    /// Once a record. An entry that fits no SD fails and the others are applied; the result is the last failure.
    [[nodiscard]] HRESULT Apply(QORTyxComponentStreamsAccess& component);

    /// The mediators that have read a record, in that order, for the restoring of a session to apply.
    static std::vector<QORTyxStreamDescriptorsMediator*> GetPendingRepRefs();
    static void AddPendingRepRef(QORTyxStreamDescriptorsMediator& mediator);
    /// A mediator calls it when it dies.
    static void RemovePendingRepRef(QORTyxStreamDescriptorsMediator& mediator);
    static void ClearPendingRepRefs();

private:
    std::vector<QORRef<QORTyxStreamDescriptorSerializer>> m_records;
    bool m_deserialized = false;
};
