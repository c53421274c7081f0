#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORHandle.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>

/// What an application decides about the working file of a foreign document.
class QORITyxNonZYREXDocumentApplicativeBehavior : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxNonZYREXDocumentApplicativeBehavior, QORBaseUnknown,
                          "861B4BB5-937C-4D9A-971E-6E7A1F3AD933");

public:
    /// Writes pending edits into the working file, before the document is saved.
    [[nodiscard]] virtual HRESULT SaveProjectedFile(const QORUnicodeString& path) = 0;
    virtual bool IsDirty() = 0;
    /// True lets the working file be replaced.
    virtual bool OnReplaceWorkingFile(const QORUnicodeString& currentPath, const QORUnicodeString& newPath) = 0;
    /// True lets a working file that the application has handed in be deleted.
    virtual bool OnRemoveWorkingFile(const QORUnicodeString& path) = 0;
};
QOR_HANDLE(QORITyxNonZYREXDocumentApplicativeBehavior);

/// The first half of that behaviour, for an application that only edits the working file.
class QORITyxNonZYREXSDPersistencyMngt : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxNonZYREXSDPersistencyMngt, QORBaseUnknown, "B0BD7AD9-5134-4A93-977C-7BA069AF7961");

public:
    [[nodiscard]] virtual HRESULT SaveProjectedFile(const QORUnicodeString& path) = 0;
    virtual bool IsDirty() = 0;
};

/// The class to derive an application's persistency management from, so that its objects answer the interface. The
/// library makes none.
class QORTyxNonZYREXSDPersistencyMngtImpl : public QORITyxNonZYREXSDPersistencyMngt {
    QOR_CLASS(QORTyxNonZYREXSDPersistencyMngtImpl, QORITyxNonZYREXSDPersistencyMngt);
};

/// The default behaviour: the working file may be replaced but not deleted. It is modified when the persistency
/// management says so or, without one, when it is newer than the reference time stamp.
class QORTyxNonZYREXDocumentApplicativeBehaviorAdapter : public QORITyxNonZYREXDocumentApplicativeBehavior {
    QOR_CLASS(QORTyxNonZYREXDocumentApplicativeBehaviorAdapter, QORITyxNonZYREXDocumentApplicativeBehavior);

public:
    QORTyxNonZYREXDocumentApplicativeBehaviorAdapter() = default;
    QORTyxNonZYREXDocumentApplicativeBehaviorAdapter(QORUnicodeString path, std::int64_t referenceTime);
    explicit QORTyxNonZYREXDocumentApplicativeBehaviorAdapter(QORITyxNonZYREXSDPersistencyMngt* management);

    /// A null management gives S_OK and no adapter.
    [[nodiscard]] static HRESULT Create(QORITyxNonZYREXSDPersistencyMngt* management,
                                        QORRef<QORTyxNonZYREXDocumentApplicativeBehaviorAdapter>& adapter);

    [[nodiscard]] HRESULT SaveProjectedFile(const QORUnicodeString& path) override;
    bool IsDirty() override;
    bool OnReplaceWorkingFile(const QORUnicodeString&, const QORUnicodeString&) override { return true; }
    bool OnRemoveWorkingFile(const QORUnicodeString&) override { return false; }

    /// E_FAIL for 0.
    [[nodiscard]] HRESULT SetRefProjectedFileTimeStamp(std::int64_t time);

private:
    QORUnicodeString m_path;
    std::int64_t m_referenceTime = 0;
    QORRef<QORITyxNonZYREXSDPersistencyMngt> m_management;
};
