#pragma once

#include "varnholt/exchange/foreign/QORTyxNonZYREXSDExtensionDefinition.h"
#include "varnholt/platform/vault/QORHovFileDescriptionServices.h"

class QORComponentId;
class QORPLMID;
class QORUuid;

/// Questions about the file extensions that the session holds as foreign documents.
class QORTyxNonZYREXStreamDescriptorServices {
public:
    /// E_TYX_ExtensionNotDeclared, E_TYX_ExtensionDeclarationInError, or E_FAIL when the files cannot be read.
    [[nodiscard]] static HRESULT
    CheckExtensionIsAvailableForNonZYREXStreamDescriptor(const QORUnicodeString& extension,
                                                         QORTyxNonZYREXSDExtensionDefinition& definition);
    /// A declared extension, or a late type that is a kind of "QORNonZYREXDocument".
    static bool IsANonZYREXSDType(const QORUnicodeString& type);
    /// The persistency type of the extension: S_FALSE when that is the extension itself, which a failure gives too.
    [[nodiscard]] static HRESULT RetrieveNonZYREXLateTypeFromExtension(const QORUnicodeString& extension,
                                                                       QORUnicodeString& type);

    /// Both append. The first answers S_FALSE when there are declarations in error too.
    [[nodiscard]] static HRESULT
    RetrieveAllNonZyrexSDExtensionDefinitions(QORListValQORTyxNonZYREXSDExtensionDefinition& valid);
    [[nodiscard]] static HRESULT RetrieveDeclarationErrors(QORListValQORTyxNonZYREXSDExtensionDefinition& inError);

    /// Reads the mark "LRMark|behaviour|type". Any other text is its own type; a damaged mark has none.
    static bool IsALocalStorageType(const QORUnicodeString& text, FD::FileDescriptionBehavior& behavior,
                                    QORUnicodeString& type);
    /// Makes that mark. False for a type that is not foreign.
    static bool SetAsLocalStorageType(const QORUnicodeString& type, FD::FileDescriptionBehavior behavior,
                                      QORUnicodeString& mark);

    /// E_UNEXPECTED unless the identifier is simple.
    [[nodiscard]] static HRESULT GetSerializedPhysicalId(const QORComponentId& component, QORUuid& uuid);
    [[nodiscard]] static HRESULT GetSerializedPhysicalId(const QORPLMID& identifier, QORUuid& uuid);
};

/// What only the library asks.
class QORTyxNonZYREXStreamDescriptorPrivateServices {
public:
    [[nodiscard]] static HRESULT
    CheckExtensionIsAvailableForNonZYREXStreamDescriptor(const QORUnicodeString& extension,
                                                         QORTyxNonZYREXSDExtensionDefinition& definition);
    /// Declares an extension for the rest of the session. S_FALSE when it is recorded with an error status.
    [[nodiscard]] static HRESULT NonZYREXSDDeclaration(const QORUnicodeString& persistencyType,
                                                       const QORUnicodeString& lateType,
                                                       const QORUnicodeString& extension);

    /// An empty late type stands for the declared one.
    static bool IsALargeFileSDType(const QORUnicodeString& extension, const QORUnicodeString& lateType);
    /// `lateType` is what a declared extension inherits, or the foreign late type itself.
    static bool IsANonZYREXSDType(const QORUnicodeString& type, QORUnicodeString& lateType);
    /// As RetrieveNonZYREXLateTypeFromExtension.
    [[nodiscard]] static HRESULT GetGenericExtension(const QORUnicodeString& extension,
                                                     QORUnicodeString& genericExtension);

    /// The foreign parent of a foreign late type. False for any other type. The output may be null.
    static bool GetInheritedTypeName(const QORUnicodeString& lateType, QORUnicodeString* name);
    /// The same; empty for any other type.
    static QORUnicodeString GetPersistencyTypeOfLateType(const QORUnicodeString& lateType);
};

namespace varnholt {

/// Whether the name is that of a late type that is a kind of "QORNonZYREXDocument".
bool IsForeignLateType(std::string_view name);

/// The late types that take undeclared extensions under TYX_FULL_DYNAMIC_PERSIST_TYPING.
inline constexpr const char* kDynamicForeignType = "XNonZYREXForPendrel";
inline constexpr const char* kDynamicLargeFileType = "XNonZYREXForPendrel_LF";

}  // namespace varnholt
