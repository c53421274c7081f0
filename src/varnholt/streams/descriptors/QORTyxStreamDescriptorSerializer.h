#pragma once

#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

#include <optional>

class QORStreamDefinition;

/// The stored state of one stream descriptor, within the record of its representation (see docs/formats.md).
class QORTyxStreamDescriptorSerializer : public QORQuvSharable {
public:
    [[nodiscard]] static HRESULT Serialize(const QORTyxStreamDescriptorObjectImpl& descriptor,
                                           QORStreamDefinition& stream);
    /// E_INVALIDARG for an unknown version or tag, E_FAIL for a cut record. It forgets whatever was read before.
    [[nodiscard]] HRESULT Deserialize(QORStreamDefinition& stream);

    /// Needs a record that was read and not applied.
    const QORTyxLoadableDataUniqueKey& GetKey() const;
    /// A record applies once. E_FAIL, and no change, for a descriptor of another key or type; E_FAIL too, with the
    /// rest applied, when the record has foreign data and the descriptor no foreign document.
    [[nodiscard]] HRESULT ApplyTo(QORTyxStreamDescriptorObjectImpl& descriptor);

private:
    struct ForeignData {
        std::uint32_t referenceTimeStamp = 0;
        QORUnicodeString projectedFilePath{};
        bool projected = false;
        bool dirty = false;
        QORUnicodeString localStoragePath{};
    };

    struct Record {
        QORTyxLoadableDataUniqueKey key;
        QORUnicodeString lateType{};
        QORUnicodeString persistencyType{};
        QORTyxSDModificationStatus stamps{};
        std::optional<ForeignData> foreign;
        std::optional<FD::FileDescriptionBehavior> extendedKind;
    };

    static void ReadState(QORStreamDefinition& stream, Record& record);
    [[nodiscard]] static HRESULT ApplyForeignData(const ForeignData& foreign, QORDocument* document);

    std::optional<Record> m_record;
};
