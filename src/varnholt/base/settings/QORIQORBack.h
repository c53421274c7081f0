#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORIDocId;
class QORIProperty;

/// The service that knows whether the session saves its documents back to an older release, and to which. An
/// application registers it as the component "QORDwcProperty".
class QORIQORBack : public QORBaseUnknown {
    QOR_INTERFACE(QORIQORBack, QORBaseUnknown);

public:
    /// Notes the save-back in the summary of a document that is being saved.
    [[nodiscard]] virtual HRESULT StampPropertySet(QORIProperty* summary) = 0;
    /// S_OK when a storage of this object type is to be written as the older generation wrote it, else S_FALSE.
    [[nodiscard]] virtual HRESULT NeedsOlderRecord(const QORUnicodeString& objectType) = 0;
    [[nodiscard]] virtual HRESULT IsSavedBack(QORIDocId* document, bool& savedBack) = 0;
    [[nodiscard]] virtual HRESULT IsActive(bool& active) = 0;
    /// "ZYREXV5R21", for one; empty when no release is named.
    virtual QORUnicodeString GetTargetRelease() = 0;
    virtual void SetActive(bool active) = 0;
    /// S_OK when the release is accepted.
    [[nodiscard]] virtual HRESULT SetTargetRelease(const QORUnicodeString& release) = 0;
};
QOR_HANDLE(QORIQORBack);

/// Answers that save-back is off. It serves when no component is registered.
class QORTyxDefaultDwcProperty : public QORIQORBack {
    QOR_CLASS(QORTyxDefaultDwcProperty, QORIQORBack);

public:
    /// A service made from this one stamps nothing, which a save of a summary relies on: one that stamps implements
    /// the interface itself.
    [[nodiscard]] HRESULT StampPropertySet(QORIProperty*) final { return E_NOTIMPL; }
    [[nodiscard]] HRESULT NeedsOlderRecord(const QORUnicodeString&) override { return S_FALSE; }
    [[nodiscard]] HRESULT IsSavedBack(QORIDocId* document, bool& savedBack) override;
    [[nodiscard]] HRESULT IsActive(bool& active) override;
    QORUnicodeString GetTargetRelease() override { return {}; }
    void SetActive(bool) override {}
    [[nodiscard]] HRESULT SetTargetRelease(const QORUnicodeString&) override { return S_OK; }
};

/// The service of the process, found at the first call. Never null; no reference is added.
QORIQORBack* QORTyxGetDwcProperty();

bool QORTyxIsDwcActive();

enum class QORSaveBack {
    Off = 0,
    OlderGeneration = 1,  ///< To version 5, or no release is named.
    OtherRelease = 2      ///< Also for a text that is not of the form "ZYREXV%dR%d".
};

/// The outputs are 0 or empty for whatever is not known.
QORSaveBack QORTyxIsQORBack(int& version, int& release);
QORSaveBack QORTyxIsQORBack(QORUnicodeString& target);
