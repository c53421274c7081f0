#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

// What other libraries ask of a representation reference (rep-ref), without touching its stream descriptors (SDs).

class QORDocument;
class QORTyxImportExportParameters;
QOR_HANDLE(QORITyxStreamDescriptor);

/// The SDs of a rep-ref. A search that finds none gives E_FAIL and an empty handle.
class QORITyxRepRefLoadingStatus : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxRepRefLoadingStatus, QORBaseUnknown, "9B1D18A7-C967-4F07-94FF-31B02C31BDAD");

public:
    [[nodiscard]] virtual HRESULT GetMainSD(QORITyxStreamDescriptor_var& sd) = 0;
    /// Appends.
    [[nodiscard]] virtual HRESULT GetSDs(QORListValQORBaseUnknown_var& sds) = 0;
    [[nodiscard]] virtual HRESULT GetSDByKey(const QORTyxLoadableDataUniqueKey& key,
                                             QORITyxStreamDescriptor_var& sd) = 0;
    /// Calling it breaks the contract.
    [[nodiscard]] virtual HRESULT NotSupported() = 0;
    /// E_INVALIDARG for the role "EXTENDED", whose SDs differ only by their persistency names.
    [[nodiscard]] virtual HRESULT GetSDByFormatAndRole(const QORTyxStreamDescriptorFormat& format,
                                                       const QORUnicodeString& role,
                                                       QORITyxStreamDescriptor_var& sd) = 0;
    [[nodiscard]] virtual HRESULT ListSDs(QORListValQORBaseUnknown_var& sds) = 0;
    /// Marks the streams that derive from changed authoring data for regeneration. The declared formats are only
    /// served `forSave`.
    [[nodiscard]] virtual HRESULT SynchronizeSecondaryFormats(bool forSave) = 0;
    virtual bool IsUnmodified() = 0;
    [[nodiscard]] virtual HRESULT GetMainSDLateType(QORUnicodeString& lateType) = 0;
    [[nodiscard]] virtual HRESULT Dump(QORUnicodeString& text) = 0;
};
QOR_HANDLE(QORITyxRepRefLoadingStatus);

/// Asks for further streams to be generated at the next save. `parameters` may be null, and so may `component`, the
/// object to export from, when that is the rep-ref itself. A key whose SD exists is refused.
class QORITyxRepRefFormatManagement : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxRepRefFormatManagement, QORBaseUnknown, "A7442482-E748-4042-9151-3FD882F1AAE2");

public:
    /// For the formats other than Authoring and AuthoringVisu.
    [[nodiscard]] virtual HRESULT DeclareSecondaryFormat(const QORTyxLoadableDataUniqueKey& key,
                                                         const QORUnicodeString& extension,
                                                         QORTyxImportExportParameters* parameters,
                                                         QORBaseUnknown* component) = 0;
    [[nodiscard]] virtual HRESULT DeclareExtendedVisuFormat(const QORTyxLoadableDataUniqueKey& key,
                                                            const QORUnicodeString& extension,
                                                            QORTyxImportExportParameters* parameters,
                                                            QORBaseUnknown* component) = 0;
    [[nodiscard]] virtual HRESULT DeclareAlternativeVisuFormat(const QORTyxLoadableDataUniqueKey& key,
                                                               const QORUnicodeString& extension,
                                                               QORTyxImportExportParameters* parameters,
                                                               QORBaseUnknown* component) = 0;
};
QOR_HANDLE(QORITyxRepRefFormatManagement);
QOR_TIE(QORITyxRepRefFormatManagement, DeclareSecondaryFormat, DeclareExtendedVisuFormat, DeclareAlternativeVisuFormat);

/// The documents that are loaded for a rep-ref.
class QORITyxRepRefLoadedDataAccess : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxRepRefLoadedDataAccess, QORBaseUnknown, "64C6ED12-BAC0-4A13-AC00-BCD1FA4B722A");

public:
    /// Appends.
    [[nodiscard]] virtual HRESULT GetLoadedSDKeys(QORListValQORTyxLoadableDataUniqueKey& keys) = 0;
    /// With a reference for the caller. In collaborative access an empty role stands for the derived stream.
    [[nodiscard]] virtual HRESULT GetLoadedDocument(const QORTyxLoadableDataUniqueKey& key, QORDocument*& document) = 0;
};
QOR_HANDLE(QORITyxRepRefLoadedDataAccess);
QOR_TIE(QORITyxRepRefLoadedDataAccess, GetLoadedSDKeys, GetLoadedDocument);

/// The loading mode of a rep-ref, and where it can go from there.
class QORITyxRepRefLoadingModeAccess : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxRepRefLoadingModeAccess, QORBaseUnknown, "74FAC2DD-31B8-4E64-92BB-852610AF56EB");

public:
    /// Fails, yet gives the mode, while a switch has loaded or unloaded documents and is not committed.
    [[nodiscard]] virtual HRESULT GetCurrentLoadingMode(QORUnicodeString& mode) = 0;
    /// Tells of that state through `initialized` instead: 0 then, else 1.
    [[nodiscard]] virtual HRESULT GetCurrentLoadingMode(QORUnicodeString& mode, unsigned char& initialized) = 0;
    /// 1 while a switch is pending or the mode is not initialised, else 0.
    [[nodiscard]] virtual HRESULT IsSwitchPending(unsigned char& pending) = 0;
    /// Appends, modes that unload modified data included.
    [[nodiscard]] virtual HRESULT GetPossibleNextModes(QORListValQORUnicodeString& modes) = 0;
    virtual bool CanSwitchToMode(const QORUnicodeString& mode, bool keepModifiedData) = 0;
    /// Keeping modified data.
    virtual bool CanSwitchToMode(const QORUnicodeString& mode) = 0;
};
QOR_HANDLE(QORITyxRepRefLoadingModeAccess);

template <class Implementation>
class QORTyxRepRefLoadingModeAccessTie : public QORTie<QORITyxRepRefLoadingModeAccess, Implementation> {
public:
    [[nodiscard]] HRESULT GetCurrentLoadingMode(QORUnicodeString& mode) override
    {
        return this->Target().GetCurrentLoadingMode(mode);
    }
    [[nodiscard]] HRESULT GetCurrentLoadingMode(QORUnicodeString& mode, unsigned char& initialized) override
    {
        return this->Target().GetCurrentLoadingMode(mode, initialized);
    }
    [[nodiscard]] HRESULT IsSwitchPending(unsigned char& pending) override
    {
        return this->Target().IsSwitchPending(pending);
    }
    [[nodiscard]] HRESULT GetPossibleNextModes(QORListValQORUnicodeString& modes) override
    {
        return this->Target().GetPossibleNextModes(modes);
    }
    bool CanSwitchToMode(const QORUnicodeString& mode, bool keepModifiedData) override
    {
        return this->Target().CanSwitchToMode(mode, keepModifiedData);
    }
    bool CanSwitchToMode(const QORUnicodeString& mode) override { return this->Target().CanSwitchToMode(mode); }
};
QOR_TIE_CLASS(QORITyxRepRefLoadingModeAccess, QORTyxRepRefLoadingModeAccessTie);
