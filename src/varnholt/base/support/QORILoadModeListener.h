#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

class QORDocument;
class QORUnicodeString;

/// Hears of containers that are loaded and unloaded.
class QORILoadModeListener : public QORBaseUnknown {
    QOR_INTERFACE(QORILoadModeListener, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT ContainerLoaded(QORDocument* document, QORBaseUnknown* container) = 0;
    [[nodiscard]] virtual HRESULT ContainerLoaded(QORBaseUnknown* container) = 0;
    [[nodiscard]] virtual HRESULT ContainerUnloaded(QORDocument* document, QORBaseUnknown* container) = 0;
    [[nodiscard]] virtual HRESULT DocumentRemoved(QORDocument* document) = 0;
    [[nodiscard]] virtual HRESULT ModeChanged(QORDocument* document, const QORUnicodeString& from,
                                              const QORUnicodeString& to) = 0;
    [[nodiscard]] virtual HRESULT SpecificChange(QORDocument* document, QORBaseUnknown* container,
                                                 const char* change) = 0;
};
QOR_HANDLE(QORILoadModeListener);

/// Ignores every notification, so that a listener overrides only those it needs.
class QORLoadModeListenerAdapter : public QORILoadModeListener {
    QOR_CLASS(QORLoadModeListenerAdapter, QORILoadModeListener);

public:
    /// A new adapter, for the caller.
    static QORBaseUnknown* CreateItself() { return new QORLoadModeListenerAdapter; }

    [[nodiscard]] HRESULT ContainerLoaded(QORDocument*, QORBaseUnknown*) override { return S_OK; }
    [[nodiscard]] HRESULT ContainerLoaded(QORBaseUnknown*) override { return S_OK; }
    [[nodiscard]] HRESULT ContainerUnloaded(QORDocument*, QORBaseUnknown*) override { return S_OK; }
    [[nodiscard]] HRESULT DocumentRemoved(QORDocument*) override { return S_OK; }
    [[nodiscard]] HRESULT ModeChanged(QORDocument*, const QORUnicodeString&, const QORUnicodeString&) override
    {
        return S_OK;
    }
    [[nodiscard]] HRESULT SpecificChange(QORDocument*, QORBaseUnknown*, const char*) override { return S_OK; }
};
