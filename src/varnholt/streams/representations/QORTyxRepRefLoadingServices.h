#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/Result.h"

class QORBaseUnknown;
class QORComponentId;
class QORHovUrl;
class QORITyxNonZYREXStreamDescriptor;
class QORRuzBepUrlUsageCtx;
class QORTyxComponentStreamsAccess;
class QORTyxLoadableDataUniqueKey;
class QORTyxStreamDescriptorQualifiers;
class QORUnicodeString;

/// Gives a rep-ref its stream descriptors and its first loading mode, and attaches foreign files to it.
class QORTyxRepRefLoadingServices {
public:
    QORTyxRepRefLoadingServices() = delete;

    /// For a rep-ref read from a repository: one SD an entry, no document, and "PLM_Mode". After a failure the SDs that
    /// were added stay.
    [[nodiscard]] static HRESULT
    InitLoadingStatusForOpenFactory(QORBaseUnknown* repRef, const QORQuvArray<QORTyxStreamDescriptorQualifiers>& sds,
                                    const QORComponentId& id);
    /// The same on a streams access, whose mediator the caller may have made.
    [[nodiscard]] static HRESULT InitLoadingStatusForOpen(QORTyxComponentStreamsAccess& access,
                                                          const QORQuvArray<QORTyxStreamDescriptorQualifiers>& sds,
                                                          bool mediatorExists);

    /// For a new rep-ref: an authoring SD with a document, in "AuthoringFullEdit_Mode". The document is new, unless
    /// there is a usage context or a set address to read it from. Without a late type: no SD, and "PLM_Mode".
    [[nodiscard]] static HRESULT InitLoadingStatusForCreationFactory(const QORComponentId& id,
                                                                     const QORUnicodeString& lateType,
                                                                     const QORHovUrl& url, QORRuzBepUrlUsageCtx* usage);
    /// The same for the part in a file.
    [[nodiscard]] static HRESULT InitLoadingStatusForJDPPartImport(QORBaseUnknown* repRef,
                                                                   const QORUnicodeString& filePath);

    // These add the SD (Authoring, "EXTENDED", persistency name) with the file as its document, and leave the rep-ref
    // in "AuthoringFullExtended_Mode". A failure is also logged. An SD whose document fails to open stays.

    /// The persistency type must be declared for foreign documents.
    [[nodiscard]] static HRESULT AddExtendedSDForRepRef(QORBaseUnknown* repRef, const QORUnicodeString& persistencyType,
                                                        const QORUnicodeString& persistencyName, const QORHovUrl& url,
                                                        int unused = 0);
    /// The persistency type need not be declared.
    [[nodiscard]] static HRESULT AddDynamicExtendedSD(QORBaseUnknown* repRef, const QORUnicodeString& persistencyType,
                                                      const QORUnicodeString& persistencyName, const QORHovUrl& url,
                                                      bool largeFile, QORTyxLoadableDataUniqueKey& key);
    [[nodiscard]] static HRESULT AddExtendedSDToRepRefForPendrel(QORBaseUnknown* repRef,
                                                                 const QORUnicodeString& persistencyType,
                                                                 const QORUnicodeString& persistencyName,
                                                                 const QORHovUrl& url);

    /// Loads the extended SDs, and gives the document of one with a reference.
    [[nodiscard]] static HRESULT GetExtendedContent(QORBaseUnknown* repRef, const QORTyxLoadableDataUniqueKey& key,
                                                    QORITyxNonZYREXStreamDescriptor*& content);

private:
    /// What the addition under way intends, and whether its persistency type turned out to be declared.
    enum class DynSDType { None = 0, Plain = 1, PlainDeclared = 2, LargeFile = 3, LargeFileDeclared = 4 };
    struct ExtendedFile;

    static void AdjustForeignLateTypeForOpen(QORTyxComponentStreamsAccess& access,
                                             QORTyxStreamDescriptorQualifiers& sd);
    static bool IsLateTypeAllowedForCreation(const QORUnicodeString& lateType);
    [[nodiscard]] static HRESULT AddExtendedSDToRepRef(QORBaseUnknown* repRef, const QORUnicodeString& lateType,
                                                       const ExtendedFile& file, QORTyxLoadableDataUniqueKey& key);
    [[nodiscard]] static HRESULT CheckAndAddDynExtendedSD(QORBaseUnknown* repRef, const QORUnicodeString& lateType,
                                                          const ExtendedFile& file);
    [[nodiscard]] static HRESULT CheckAndAddExtendedSD(QORBaseUnknown* repRef, const ExtendedFile& file);
    [[nodiscard]] static HRESULT CheckDeclaration(const ExtendedFile& file);
    static QORUnicodeString ChooseLateType(const ExtendedFile& file);
    [[nodiscard]] static HRESULT FormatSDCreationError(QORBaseUnknown* repRef, const ExtendedFile& file, HRESULT code);
    [[nodiscard]] static HRESULT SwitchARepRef(QORBaseUnknown& repRef, const QORUnicodeString& mode);

    static DynSDType _DynSDType;
};
