#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

class QORIDocDescriptor;
class QORIDocId;
class QORUnicodeString;

/// One way of finding a pointed document again. It extends the late type that is its name in the "DocLocators" setting.
class QORIDocLocator : public QORBaseUnknown {
    QOR_INTERFACE(QORIDocLocator, QORBaseUnknown);

public:
    /// The name shown to a user.
    [[nodiscard]] virtual HRESULT GetName(QORUnicodeString& name) = 0;
    /// The descriptor of the pointed document, which the caller releases. `pointing` may be null.
    [[nodiscard]] virtual HRESULT RetrieveDocDescriptor(QORIDocId* pointed, QORIDocDescriptor** descriptor,
                                                        QORIDocId* pointing) = 0;
};
QOR_HANDLE(QORIDocLocator);
QOR_TIE(QORIDocLocator, GetName, RetrieveDocDescriptor);

/// Marks a locator that has options of its own.
class QORIConfigureDocLocator : public QORBaseUnknown {
    QOR_INTERFACE(QORIConfigureDocLocator, QORBaseUnknown);
};
QOR_HANDLE(QORIConfigureDocLocator);
