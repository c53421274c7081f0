/*
 * Reads and writes the record of a QORStorageProperty: storage type, object type, user id, object
 * uuid and, for a document, the uuid of the root container. Two layouts exist. The current one has
 * a one-byte type and uuids in place, the older one a 32-bit type and uuids as references to octet
 * arrays. Marshal chooses by WritesOlderRecord, Unmarshal by the version in front of the record.
 * Fields carry no names, so both directions must keep the same order.
 */
#include "varnholt/platform/binary/Marshalling.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/storage/properties/QOROctetArray.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <cstdint>
#include <optional>

using varnholt::UnmarshalAggregate;
using varnholt::UnmarshalReference;

/// The stored record of a storage property.
class QORStgPropertyExt : public QORMarshallableCorba {
    QOR_CLASS(QORStgPropertyExt, QORMarshallableCorba);

public:
    [[nodiscard]] HRESULT Marshal(int archive) override;
    QORRef<QORBaseUnknown> Unmarshal(int archive, QORBaseUnknown* object) override;

private:
    static bool UsesGubFormat();
    static void MarshalCurrentFormat(const QORStorageProperty& property, int archive);
    static void MarshalGubFormat(const QORStorageProperty& property, int archive);

    static bool UnmarshalTexts(QORStorageProperty& property, int archive);
    static bool UnmarshalCurrentFormat(QORStorageProperty& property, int archive);
    static bool UnmarshalGubFormat(QORStorageProperty& property, int archive, std::int32_t version);
};

QOR_DEFINE_EXTENSION(QORStgPropertyExt, "QORStorageProperty", QORExtensionKind::Code);
QOR_ANSWERS(QORStgPropertyExt, QORMarshallableCorba);

namespace {

constexpr char kClassName[] = "QORStorageProperty";
constexpr std::int32_t kCurrentVersion = 12;
/// What the older generation reads, and the first version with a root-container uuid.
constexpr std::int32_t kGubVersion = 1;
// Compared with the number read and not with m_type, since SetStorageTypeAsInt also makes a
// document of numbers it does not know, and a record with such a number is read without a
// root-container uuid.
constexpr int kStoredDocumentType = static_cast<int>(QORStorageType::Document);

void MarshalUuidAsReference(const QORUuid& uuid, int archive)
{
    QORMarshalReference(QORMakeRef<QOROctetArray>(uuid.get()).Get(), archive);
}

/// False when the record cannot go on. Anything but an array of 16 octets gives no uuid.
bool UnmarshalUuidReference(int archive, std::optional<QORUuid>& uuid)
{
    QORRef<QORBaseUnknown> object;
    if (!UnmarshalReference(archive, kClassName, object))
        return false;
    // Without a fitting array `uuid` stays as it came in. UnmarshalGubFormat relies on this to
    // keep a root-container uuid that the property already has.
    const auto* array = QORSysDynamicCast<QOROctetArray>(object.Get());
    if (array && array->GetOctets().size() == QORUuid::kSize)
        uuid.emplace(std::span(array->GetOctets()).first<QORUuid::kSize>());
    return true;
}

}  // namespace

bool QORStgPropertyExt::UsesGubFormat()
{
    return QORStorageProperty::WritesOlderRecord();
}

HRESULT QORStgPropertyExt::Marshal(int archive)
{
    auto* property = QORStorageProperty::Of(this);
    // When this answers false, neither fields nor an end are written, and the call still counts as
    // a success.
    if (!QORMakeMarshalIdent(archive, kClassName, property))
        return S_OK;
    if (UsesGubFormat())
        MarshalGubFormat(*property, archive);
    else
        MarshalCurrentFormat(*property, archive);
    QORMakeMarshalEnd(archive);
    return S_OK;
}

void QORStgPropertyExt::MarshalCurrentFormat(const QORStorageProperty& property, int archive)
{
    const bool isDocument = property.m_type == QORStorageType::Document;
    if (isDocument)
        property.ReportContradictoryHeader();

    QORMarshal stream(QORMarshalMode::Write, archive);
    stream << kCurrentVersion << static_cast<std::uint8_t>(property.GetStorageTypeInInt());
    QORMarshalAggregate(property.m_objectType, archive);
    QORMarshalAggregate(property.m_objectUserId, archive);
    stream << property.m_objectUuid;
    // Written for a document alone, so a reader has to look at the type before it knows whether
    // another uuid follows.
    if (isDocument)
        stream << property.m_rootContainerUuid;
}

void QORStgPropertyExt::MarshalGubFormat(const QORStorageProperty& property, int archive)
{
    // The type takes four bytes here and one in the current layout, so the version has to be known
    // before the type can be read.
    QORMarshal(QORMarshalMode::Write, archive) << kGubVersion << std::int32_t{property.GetStorageTypeInInt()};
    QORMarshalAggregate(property.m_objectType, archive);
    QORMarshalAggregate(property.m_objectUserId, archive);
    MarshalUuidAsReference(property.m_objectUuid, archive);
    if (property.m_type == QORStorageType::Document)
        MarshalUuidAsReference(property.m_rootContainerUuid, archive);
}

QORRef<QORBaseUnknown> QORStgPropertyExt::Unmarshal(int archive, QORBaseUnknown* object)
{
    int identity = 0;
    if (QORRef<QORBaseUnknown> known = QORCreateBegin(archive, identity, object))
        return known;

    // A storage property that is handed in is filled in place. For anything else a new one is made
    // and tied to the identity of the record before its fields are read.
    QORRef<QORStorageProperty> property = QORStorageProperty::Of(object);
    if (!property) {
        property = QORMakeRef<QORStorageProperty>();
        CreateUnmarshalIdent(archive, identity, property.Get());
    }

    std::int32_t version = 0;
    if ((QORMarshal(QORMarshalMode::Read, archive) >> version).Failed())
        return nullptr;
    // Versions 12 and above take the current layout; 11, 1 or 0 take the older one.
    const bool complete = version >= kCurrentVersion ? UnmarshalCurrentFormat(*property, archive)
                                                     : UnmarshalGubFormat(*property, archive, version);
    // The end is read only after complete fields. A failure gives no object, but one that was
    // handed in may be partly filled by then, which is why QORStorageProperty::Load forgets the
    // record after a failed read.
    return complete && QORMakeUnmarshalEnd(archive) == 0 ? property : nullptr;
}

bool QORStgPropertyExt::UnmarshalTexts(QORStorageProperty& property, int archive)
{
    return UnmarshalAggregate(archive, kClassName, property.m_objectType)
           && UnmarshalAggregate(archive, kClassName, property.m_objectUserId);
}

bool QORStgPropertyExt::UnmarshalCurrentFormat(QORStorageProperty& property, int archive)
{
    QORMarshal stream(QORMarshalMode::Read, archive);
    std::uint8_t type = 0;
    stream >> type;
    // Has to come before the root-container uuid, which SetRootContainerUuid takes for a document
    // alone.
    property.SetStorageTypeAsInt(type);
    if (!UnmarshalTexts(property, archive))
        return false;

    stream >> property.m_objectUuid;
    if (QORUuid rootUuid = QORUuid::Null(); type == kStoredDocumentType && !(stream >> rootUuid).Failed())
        static_cast<void>(property.SetRootContainerUuid(rootUuid));  // cannot fail: the type read is a document
    // Covers the root-container uuid too: when its read fails, the property keeps the one it had,
    // and the record counts as incomplete.
    return !stream.Failed();
}

bool QORStgPropertyExt::UnmarshalGubFormat(QORStorageProperty& property, int archive, std::int32_t version)
{
    std::int32_t type = 0;
    QORMarshal(QORMarshalMode::Read, archive) >> type;
    property.SetStorageTypeAsInt(type);

    std::optional<QORUuid> objectUuid;
    if (!UnmarshalTexts(property, archive) || !UnmarshalUuidReference(archive, objectUuid))
        return false;
    // A missing object uuid is tolerated and becomes the null uuid, unlike a missing
    // root-container uuid further down.
    property.m_objectUuid = objectUuid.value_or(QORUuid::Null());
    // A record of version 0 ends here even for a document, because root-container uuids start with
    // version 1.
    if (version < kGubVersion || type != kStoredDocumentType)
        return true;
    // Starts from the uuid that the property has, so a reference without a fitting array leaves
    // that one in place. The record fails only when there is none from either side.
    std::optional<QORUuid> rootContainerUuid = property.RootContainerUuid();
    const bool read = UnmarshalUuidReference(archive, rootContainerUuid);
    property.KeepRootContainerUuid(rootContainerUuid);
    return read && rootContainerUuid;
}
