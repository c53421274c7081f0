#pragma once

#include "varnholt/platform/errors/QORError.h"

QOR_HANDLE(QORILinkCreationError);

/// Says why a link could not be created.
class QORLinkCreationError : public QORInternalError {
    QOR_ERROR_CLASS(QORLinkCreationError, QORInternalError);
};

/// Answered by the session, which keeps the last such error for whoever asked for the link.
class QORILinkCreationError : public QORBaseUnknown {
    QOR_INTERFACE(QORILinkCreationError, QORBaseUnknown);

public:
    /// Lent; null when there is none.
    virtual QORLinkCreationError* GetLinkCreationError() = 0;
    /// Takes over the caller's reference. Null clears.
    virtual void SetLinkCreationError(QORLinkCreationError* error) = 0;
};
