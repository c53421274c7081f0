#pragma once

#include "varnholt/exchange/foreign/QORITyxNonZYREXDocument.h"
#include "varnholt/platform/object/QORRef.h"

class QORHovUrl;
class QORTyxStreamDescriptorObjectImpl;

inline constexpr HRESULT E_TYX_NotLargeFileCompliant = MakeResult(0x80040A4E);
inline constexpr HRESULT E_TYX_LargeFileIsModified = MakeResult(0x80040A4F);
inline constexpr HRESULT E_TYX_LargeFileIsNotModified = MakeResult(0x80040A50);

/// Shares the large foreign files of a representation by hard links, without a copy. Each lies in an extended stream:
/// the authoring stream of the role "EXTENDED" that has the given persistency name.
class QORTyxNonZYREXStreamAccess {
public:
    QORTyxNonZYREXStreamAccess() = delete;

    /// E_FAIL when there is none.
    [[nodiscard]] static HRESULT GetExtendedStreamDescriptor(QORBaseUnknown* representation,
                                                             const QORUnicodeString& persistencyName,
                                                             QORRef<QORTyxStreamDescriptorObjectImpl>& descriptor);
    /// Its foreign document; E_UNEXPECTED when that is not loaded.
    [[nodiscard]] static HRESULT GetExtendedStreamHandle(QORBaseUnknown* representation,
                                                         const QORUnicodeString& persistencyName,
                                                         QORITyxNonZYREXStreamDescriptor_var& document);

    /// S_OK or E_TYX_NotLargeFileCompliant, for a file name or an extension. The late type may be empty.
    [[nodiscard]] static HRESULT IsTypeLargeFileCompliant(const QORUnicodeString& name,
                                                          const QORUnicodeString& lateType);
    /// E_NOTIMPL in a repository that has no large files.
    [[nodiscard]] static HRESULT CompleteUrlPatternFromRepRef(QORBaseUnknown* representation,
                                                              const QORUnicodeString& persistencyName,
                                                              QORHovUrl& pattern);

    /// A fresh address, at which the caller writes the file that it then imports.
    [[nodiscard]] static HRESULT CreateLargeFileAccess(QORBaseUnknown* representation,
                                                       const QORUnicodeString& persistencyName, QORHovUrl& url);
    [[nodiscard]] static HRESULT ImportLargeFile(QORBaseUnknown* representation,
                                                 const QORUnicodeString& persistencyName, const QORHovUrl& hardLink);
    /// A new link to the saved file. E_TYX_LargeFileIsModified when the session has another.
    [[nodiscard]] static HRESULT ExportLargeFile(QORBaseUnknown* representation, const QORUnicodeString& sourceName,
                                                 const QORUnicodeString& targetName, QORHovUrl& hardLink);
    /// The address of the file that was imported and is not saved yet; else E_TYX_LargeFileIsNotModified.
    [[nodiscard]] static HRESULT GetLargeFileWorkingAccess(QORBaseUnknown* representation,
                                                           const QORUnicodeString& persistencyName, QORHovUrl& url);
};
