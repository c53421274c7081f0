#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>
#include <memory>

inline constexpr HRESULT E_TYX_ExtensionNotDeclared = MakeResult(0x80040A49);
inline constexpr HRESULT E_TYX_ExtensionDeclarationInError = MakeResult(0x80040A4A);

enum class QORTyxNonZYREXStreamDesciptorDefinitionStatus : std::uint32_t {
    Valid = 1,                    ///< The declaration has defined its persistency type.
    MultiplePersistencyType = 2,  ///< The extension is declared more than once.
    InvalidLateType = 3,
    ValidOnExistingType = 4,  ///< The persistency type was a late type already, with the declared parent.
};

/// The declaration of one file extension whose files may be held as foreign documents. Copies share it. Only `IsSet`
/// and the comparison may be asked of one that no query has filled.
class QORTyxNonZYREXSDExtensionDefinition {
public:
    using Status = QORTyxNonZYREXStreamDesciptorDefinitionStatus;

    bool IsSet() const { return m_record != nullptr; }

    const QORUnicodeString& GetExtension() const { return Read().extension; }
    /// The late type of the documents: the value of "RegisteredAs".
    const QORUnicodeString& GetPersistencyType() const { return Read().persistencyType; }
    const QORUnicodeString& GetGenericExtension() const { return GetPersistencyType(); }
    /// The late type that the persistency type inherits.
    const QORUnicodeString& GetLateType() const { return Read().lateType; }
    /// The declaring file's name without its extension, or "RuntimeDeclaration".
    const QORUnicodeString& GetFilePath() const { return Read().filePath; }
    const QORUnicodeString& GetComments() const { return Read().comments; }
    /// 1 visible, 0 not.
    std::uint8_t GetVisibility() const { return Read().visible ? 1 : 0; }
    Status GetStatus() const { return Read().status; }
    bool IsValid() const { return GetStatus() == Status::Valid || GetStatus() == Status::ValidOnExistingType; }
    /// What a later declaration has done to this one. E_FAIL when there is no such error.
    [[nodiscard]] HRESULT GetAssociatedError(QORRef<QORError>& error) const;

    /// Prints it on the standard output.
    void DumpExtension() const;

    bool operator==(const QORTyxNonZYREXSDExtensionDefinition&) const = default;

private:
    friend class QORTyxNonZYREXStreamDescriptorManagerServices;

    struct Record {
        QORUnicodeString filePath;
        QORUnicodeString persistencyType;
        QORUnicodeString lateType;
        QORUnicodeString extension;
        QORUnicodeString comments;
        bool visible;
        Status status;
        QORRef<QORError> error;
    };

    const Record& Read() const;

    std::shared_ptr<Record> m_record;
};

using QORListValQORTyxNonZYREXSDExtensionDefinition = QORListVal<QORTyxNonZYREXSDExtensionDefinition>;
