#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/storage/FileStamp.h"
#include "varnholt/storage/properties/QORBaseClassProperty.h"
#include "varnholt/storage/properties/QORIStorageProperty.h"
#include "varnholt/storage/properties/QORPropertySet.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QORDocument;
class QORDocumentProperty;
class QORStorage;
class QORStream;
QOR_HANDLE(QORIContainer);

/// While it is not 0, the storage of a container with project flags gets the property set for them.
extern int ActiveFlags;

/// Describes one storage of a document file, and reads and writes itself there with its link table and property sets.
/// It answers QORIStorageProperty, QORIPersistStorage and LifeCycleObject, which describe most of its operations.
class QORStorageProperty final : public QORBaseClassProperty {
    QOR_CLASS(QORStorageProperty, QORBaseClassProperty);

public:
    QORStorageProperty();
    ~QORStorageProperty() override;

    /// The object, the extension behind it or its component, whichever is a storage property first; else null. Adds
    /// no reference.
    static QORStorageProperty* Of(const QORBaseUnknown* object);

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    /// Reads the record and the property sets, once; the link table is read apart. The result is that of the record,
    /// else that of the sets. Sets that cannot be read are none to ask for, none can be made beside them, and saves
    /// write them back as they were read.
    [[nodiscard]] HRESULT Load(QORStorage* storage);
    /// Whether the last load found property sets that it could not read.
    bool HasUnreadableSets() const { return m_unreadableSets.has_value(); }
    /// Writes the record, the link table and the property sets.
    [[nodiscard]] HRESULT Save(QORStorage* storage, bool sameAsLoad = true);
    /// For a property that its owner saves again and again: each save keeps what it writes of the property sets, and
    /// the next writes that again where nothing changed them since. A document's own property always does.
    void KeepWrittenSets() { m_keepsWrittenSets = true; }
    [[nodiscard]] HRESULT GetClassID(IID& /*classId*/) { return E_NOTIMPL; }
    [[nodiscard]] HRESULT IsDirty() { return E_NOTIMPL; }
    [[nodiscard]] HRESULT InitNew(QORStorage* /*storage*/) { return E_NOTIMPL; }
    [[nodiscard]] HRESULT SaveCompleted(QORStorage* /*storage*/) { return E_NOTIMPL; }
    [[nodiscard]] HRESULT HandsOffStorage() { return E_NOTIMPL; }
    [[nodiscard]] HRESULT IsLoaded() { return E_NOTIMPL; }

    QORStorageType GetStorageType() const { return m_type; }
    void SetStorageType(QORStorageType type) { m_type = type; }
    QORUnicodeString GetObjectType() const { return m_objectType; }
    void SetObjectType(const QORUnicodeString& type) { m_objectType = type; }
    QORUnicodeString GetObjectUserId() const { return m_objectUserId; }
    void SetObjectUserId(const QORUnicodeString& userId) { m_objectUserId = userId; }
    /// The user identifier as it is compared with the type: without its first "_1".
    QORUnicodeString GetPlainObjectUserId() const;
    QORUuid GetObjectUuid() const { return m_objectUuid; }
    void SetObjectUuid(const QORUuid& uuid) { m_objectUuid = uuid; }
    [[nodiscard]] HRESULT GetRootContainerUuid(QORUuid& uuid) const;
    /// E_FAIL for any other storage than a document's.
    [[nodiscard]] HRESULT SetRootContainerUuid(const QORUuid& uuid);

    [[nodiscard]] HRESULT GetDocumentProperty(QORIPointedSymbols_var& linkTable) const;
    /// The link table, or null: a property that was only read from a file has none.
    QORDocumentProperty* FindDocumentProperty() const;
    /// Null is ignored.
    void SetDocumentProperty(QORDocumentProperty* linkTable);
    /// Names the document in messages. It must be that of the link table; no reference is taken.
    void SetAssociatedData(QORDocument* document);

    /// For a document's own property: the version of the file that its containers not yet loaded are read from, the
    /// one it was read from or last saved to, and the path of that file, which a message names once the version is
    /// gone. Nothing for a document that came from memory, whose file is then empty too. Neither is stored.
    std::optional<varnholt::FileStamp> GetFileVersion() const;
    const QORUnicodeString& GetVersionedFile() const;
    void SetFileVersion(const std::optional<varnholt::FileStamp>& version, const QORUnicodeString& file);

    [[nodiscard]] HRESULT CreatePropertySet(const QORUnicodeString& name, QORIProperty_var& set);
    [[nodiscard]] HRESULT GetPropertySet(const QORUnicodeString& name, QORIProperty_var& set);
    [[nodiscard]] HRESULT RemovePropertySet(const QORUnicodeString& name);
    [[nodiscard]] HRESULT ListPropertySets(QORListValQORUnicodeString& names, QORListValQORBaseUnknown_var& sets);

    /// Adds the summary and the preview set, where they are missing.
    void CreateDocBasicProperties();
    /// Makes `property` describe the container. E_FAIL, with that done all the same, unless the container has project
    /// flags and the set for them was made.
    [[nodiscard]] static HRESULT CreateContBasicProperties(const QORIStorageProperty_var& property,
                                                           const QORIContainer_var& container);

    /// A copy that shares the link table, and has no property sets and no associated document.
    QORRef<QORStorageProperty> Duplicate() const;
    /// Drops the link table, the root-container uuid and the property sets.
    void remove(int flag = 0);

protected:
    [[nodiscard]] HRESULT LoadProperties(QORStorage* storage);
    [[nodiscard]] HRESULT SaveProperties(QORStorage* storage);
    /// The stored form of the type: 0 when it is unset. An unknown number reads as a document's storage.
    int GetStorageTypeInInt() const;
    void SetStorageTypeAsInt(int type);

private:
    friend class QORStgPropertyExt;

    /// What a save records of itself in the summary of a document.
    struct SummaryValues {
        std::optional<std::int32_t> documentStamp;
        QORUnicodeString environment;
        QORUnicodeString buildLevel;
        QORUnicodeString lastSaveVersion;
        bool firstStreamed = false;

        bool operator==(const SummaryValues&) const = default;
    };
    static SummaryValues SummaryValuesOf(QORDocument* document);
    /// Defines them in the summary, in the order in which the stored form has them.
    static void DefineSummary(QORIProperty& summary, const SummaryValues& values);

    /// Whether the record is written in the form that the older generation reads.
    static bool WritesOlderRecord();
    /// Reports the record of a document's storage whose type and user identifier disagree.
    void ReportContradictoryHeader() const;
    /// Writes the record into the stream: as it was written last on this thread for the same fields, if it was.
    [[nodiscard]] HRESULT SaveRecord(QORStream& stream);
    /// A record that was read only in part must not pass for a sound one.
    void ForgetRecord();
    /// In place of the sets that could not be read: their stream's bytes, if it can be read at all.
    void KeepUnreadableSets(QORStorage& storage);
    std::optional<QORUuid> RootContainerUuid() const;
    void KeepRootContainerUuid(const std::optional<QORUuid>& uuid);
    bool CarriesLinkTable() const;
    /// As FindDocumentProperty, but a storage that carries a link table must have one.
    QORDocumentProperty* GetDocumentProperty() const;

    QORStorageType m_type = QORStorageType::Unset;
    bool m_removed = false;
    bool m_loaded = false;
    bool m_hasRootContainerUuid = false;  // beside the flags rather than in an optional, which would pad it
    bool m_keepsWrittenSets = false;
    QORUnicodeString m_objectType;
    QORUnicodeString m_objectUserId;
    QORUuid m_objectUuid = QORUuid::Null();
    QORUuid m_rootContainerUuid = QORUuid::Null();  ///< null when there is none
    QORRef<QORDocumentProperty> m_linkTable;
    QORPropertySet m_propertySets;
    /// The bytes of sets that could not be read, empty when even these could not be; none while the sets are sound.
    std::optional<std::vector<std::uint8_t>> m_unreadableSets;
    QORDocument* m_document = nullptr;
    struct FileVersion {
        varnholt::FileStamp stamp;
        QORUnicodeString file;
    };
    /// Of a document that was read or written.
    struct Kept {
        std::optional<FileVersion> fileVersion;
        std::optional<SummaryValues> writtenSummary;  ///< those of the last save
    };
    std::unique_ptr<Kept> m_kept;  // apart: most documents in a session are new and have none
};
