#pragma once

#include "varnholt/platform/vault/QORHovFileDescriptionServices.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

#include <cstdint>

/// What a stream is: its key, and the late type of the document in it.
class QORTyxStreamDescriptorDefinitionQualifiers {
public:
    using Qualifiers = QORTyxStreamDescriptorDefinitionQualifiers;

    QORTyxStreamDescriptorDefinitionQualifiers() = default;
    QORTyxStreamDescriptorDefinitionQualifiers(QORTyxLoadableDataUniqueKey key, QORUnicodeString lateType);

    /// Qualifiers that the caller deletes; E_FAIL and null when the key is not valid.
    [[nodiscard]] static HRESULT Create(Qualifiers*& qualifiers, const QORTyxLoadableDataUniqueKey& key,
                                        const QORUnicodeString& lateType, QORTyxKeyCheck check);
    [[nodiscard]] static HRESULT Create(Qualifiers*& qualifiers, QORTyxStreamDescriptorFormat format,
                                        const QORUnicodeString& role, const QORUnicodeString& lateType,
                                        const QORUnicodeString& persistencyName, QORTyxKeyCheck check);
    [[nodiscard]] static HRESULT Create(Qualifiers*& qualifiers, QORTyxStreamDescriptorFormat format,
                                        const QORUnicodeString& role, const QORUnicodeString& lateType,
                                        QORTyxKeyCheck check);

    const QORTyxLoadableDataUniqueKey& GetKey() const { return m_key; }
    const QORTyxStreamDescriptorFormat& GetFormat() const { return m_key.GetFormat(); }
    const QORUnicodeString& GetRole() const { return m_key.GetRole(); }
    const QORUnicodeString& GetLateType() const { return m_lateType; }
    void SetLateType(const QORUnicodeString& lateType) { m_lateType = lateType; }

    unsigned ComputeHashKey() const { return 31 * m_key.ComputeHashKey() + m_lateType.ComputeHashKey(); }
    bool operator==(const QORTyxStreamDescriptorDefinitionQualifiers&) const = default;
    std::strong_ordering operator<=>(const Qualifiers& other) const;

private:
    QORTyxLoadableDataUniqueKey m_key;
    QORUnicodeString m_lateType;
};

/// Where one stream is, and which stamps it carries.
class QORTyxStreamDescriptorObjectQualifiers {
public:
    static constexpr std::int64_t kUnknownSize = -1;

    QORTyxStreamDescriptorObjectQualifiers() = default;
    QORTyxStreamDescriptorObjectQualifiers(QORHovUrl url, int watermarkStamp, int synchroStamp,
                                           QORUnicodeString persistencyType, QORUnicodeString persistencyName,
                                           QORUnicodeString watermarkStampMD5 = {},
                                           std::int64_t streamSize = kUnknownSize);

    const QORHovUrl& GetURL() const { return m_url; }
    /// The stamp that was stored with the stream.
    int GetWatermarkStamp() const { return m_watermarkStamp; }
    const int& GetWatermarkStampRef() const { return m_watermarkStamp; }
    /// The stamp of the authoring stream from which this one was made.
    int GetSynchroStamp() const { return m_synchroStamp; }
    const QORUnicodeString& GetPersistencyType() const { return m_persistencyType; }
    const QORUnicodeString& GetPersistencyName() const { return m_persistencyName; }
    const QORUnicodeString& GetWatermarkStampMD5() const { return m_watermarkStampMD5; }
    std::int64_t GetStreamSize() const { return m_streamSize; }

    void SetURL(const QORHovUrl& url) { m_url = url; }
    void SetWatermarkStamp(int stamp) { m_watermarkStamp = stamp; }
    void SetSynchroStamp(int stamp) { m_synchroStamp = stamp; }
    void SetPersistencyType(const QORUnicodeString& type) { m_persistencyType = type; }
    void SetPersistencyName(const QORUnicodeString& name) { m_persistencyName = name; }
    void SetWatermarkStampMD5(const QORUnicodeString& md5) { m_watermarkStampMD5 = md5; }
    void SetStreamSize(std::int64_t size) { m_streamSize = size; }

private:
    QORHovUrl m_url;
    int m_watermarkStamp = 0;
    int m_synchroStamp = 0;
    QORUnicodeString m_persistencyType;
    QORUnicodeString m_persistencyName;
    QORUnicodeString m_watermarkStampMD5;
    std::int64_t m_streamSize = kUnknownSize;
};

/// All that is needed to make the descriptor of a stream.
class QORTyxStreamDescriptorQualifiers {
public:
    QORTyxStreamDescriptorQualifiers() = default;
    QORTyxStreamDescriptorQualifiers(QORTyxStreamDescriptorDefinitionQualifiers definition,
                                     QORTyxStreamDescriptorObjectQualifiers object);
    /// The persistency name is that of the key.
    QORTyxStreamDescriptorQualifiers(const QORTyxLoadableDataUniqueKey& key, const QORUnicodeString& lateType,
                                     const QORHovUrl& url, int watermarkStamp, int synchroStamp,
                                     const QORUnicodeString& persistencyType);

    const QORTyxStreamDescriptorDefinitionQualifiers& GetDefinitionQualifiers() const { return m_definition; }
    QORTyxStreamDescriptorDefinitionQualifiers& GetDefinitionQualifiers() { return m_definition; }
    const QORTyxStreamDescriptorObjectQualifiers& GetObjectQualifiers() const { return m_object; }
    QORTyxStreamDescriptorObjectQualifiers& GetObjectQualifiers() { return m_object; }

    const QORTyxLoadableDataUniqueKey& GetKey() const { return m_definition.GetKey(); }
    const QORUnicodeString& GetLateType() const { return m_definition.GetLateType(); }
    const QORUnicodeString& GetPersistencyType() const { return m_object.GetPersistencyType(); }

    /// Says that the stream is the description of a local file.
    void UseAsLocalStorage(FD::FileDescriptionBehavior behavior);
    bool UsedAsLocalStorage(FD::FileDescriptionBehavior& behavior) const;

private:
    QORTyxStreamDescriptorDefinitionQualifiers m_definition;
    QORTyxStreamDescriptorObjectQualifiers m_object;
    bool m_usedAsLocalStorage = false;
    FD::FileDescriptionBehavior m_behavior = FD::FileDescriptionBehavior::LockedCopy;
};

/// What a caller knows of a stream that it wants made.
class QORTyxStreamDescriptorProperties {
public:
    QORTyxStreamDescriptorProperties() = default;
    QORTyxStreamDescriptorProperties(QORTyxStreamDescriptorFormat format, QORUnicodeString role,
                                     QORUnicodeString lateType, QORUnicodeString persistencyType = {});

    QORTyxStreamDescriptorFormat GetFormat() const { return m_format; }
    QORUnicodeString GetRole() const { return m_role; }
    QORUnicodeString GetLateType() const { return m_lateType; }
    QORUnicodeString GetPersistencyType() const { return m_persistencyType; }
    /// Whether anything is known.
    bool IsSet() const;

private:
    QORTyxStreamDescriptorFormat m_format;
    QORUnicodeString m_role;
    QORUnicodeString m_lateType;
    QORUnicodeString m_persistencyType;
};
