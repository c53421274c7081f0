#pragma once

#include "varnholt/streams/representations/RepRefInterfaces.h"

/// Answers the four interfaces of a rep-ref from its streams access.
class QORTyxRepRefLoadingManagementExt : public QORITyxRepRefLoadingStatus {
    QOR_CLASS(QORTyxRepRefLoadingManagementExt, QORITyxRepRefLoadingStatus);

public:
    [[nodiscard]] HRESULT GetMainSD(QORITyxStreamDescriptor_var& sd) override;
    [[nodiscard]] HRESULT GetSDs(QORListValQORBaseUnknown_var& sds) override;
    [[nodiscard]] HRESULT GetSDByKey(const QORTyxLoadableDataUniqueKey& key, QORITyxStreamDescriptor_var& sd) override;
    [[nodiscard]] HRESULT NotSupported() override;
    [[nodiscard]] HRESULT GetSDByFormatAndRole(const QORTyxStreamDescriptorFormat& format, const QORUnicodeString& role,
                                               QORITyxStreamDescriptor_var& sd) override;
    [[nodiscard]] HRESULT ListSDs(QORListValQORBaseUnknown_var& sds) override { return GetSDs(sds); }
    [[nodiscard]] HRESULT SynchronizeSecondaryFormats(bool forSave) override;
    bool IsUnmodified() override;
    [[nodiscard]] HRESULT GetMainSDLateType(QORUnicodeString& lateType) override;
    [[nodiscard]] HRESULT Dump(QORUnicodeString& text) override;

    // QORITyxRepRefFormatManagement
    [[nodiscard]] HRESULT DeclareSecondaryFormat(const QORTyxLoadableDataUniqueKey& key,
                                                 const QORUnicodeString& extension,
                                                 QORTyxImportExportParameters* parameters, QORBaseUnknown* component);
    [[nodiscard]] HRESULT DeclareExtendedVisuFormat(const QORTyxLoadableDataUniqueKey& key,
                                                    const QORUnicodeString& extension,
                                                    QORTyxImportExportParameters* parameters,
                                                    QORBaseUnknown* component);
    [[nodiscard]] HRESULT DeclareAlternativeVisuFormat(const QORTyxLoadableDataUniqueKey& key,
                                                       const QORUnicodeString& extension,
                                                       QORTyxImportExportParameters* parameters,
                                                       QORBaseUnknown* component);

    // QORITyxRepRefLoadedDataAccess
    [[nodiscard]] HRESULT GetLoadedSDKeys(QORListValQORTyxLoadableDataUniqueKey& keys);
    [[nodiscard]] HRESULT GetLoadedDocument(const QORTyxLoadableDataUniqueKey& key, QORDocument*& document);

    // QORITyxRepRefLoadingModeAccess
    [[nodiscard]] HRESULT GetCurrentLoadingMode(QORUnicodeString& mode);
    [[nodiscard]] HRESULT GetCurrentLoadingMode(QORUnicodeString& mode, unsigned char& initialized);
    [[nodiscard]] HRESULT IsSwitchPending(unsigned char& pending);
    [[nodiscard]] HRESULT GetPossibleNextModes(QORListValQORUnicodeString& modes);
    bool CanSwitchToMode(const QORUnicodeString& mode, bool keepModifiedData = true);
};

/// The same for a specialised entity, whose streams are those of its base entity. It shares the code of its base class
/// but not its answers: it gives no access to loaded data.
class QORTyxSERepRefLoadingManagementExt : public QORTyxRepRefLoadingManagementExt {
    QOR_CLASS(QORTyxSERepRefLoadingManagementExt, QORITyxRepRefLoadingStatus);

public:
    /// The base entity of a specialised entity; for any other object, its implementation. Empty for null.
    static QORBaseUnknown_var GetRepRefObject(QORBaseUnknown* object);
    /// The rep-ref that a modeler's object exposes; for any other object, its implementation. Empty for null.
    static QORBaseUnknown_var GetExposedRepRefObject(QORBaseUnknown* object);
};

/// What a repository with specialised entities registers (see QORSetFunction). `base` comes with a reference.
using QORWuddGetPrivateBaseEntityFunction = HRESULT(QORBaseUnknown* entity, QORBaseUnknown*& base);
inline constexpr char kQORPrivateBaseEntityLibrary[] = "QORPLMClientCoreModel";
inline constexpr char kQORPrivateBaseEntityFunction[] = "QORWuddGetPrivateBaseEntity";

/// Whether the base of this specialised entity is of a type that has streams.
bool QORTyxIsSEOfBaseSupportingStreams(QORBaseUnknown* impl);
