#pragma once

#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORSequence.h"

QOR_HANDLE(QORISymbolicLink);

/// The representative, in session, of one pointed object.
class QORISymbolicLink : public QORBaseUnknown {
    QOR_INTERFACE(QORISymbolicLink, QORBaseUnknown);

public:
    /// The object's identifier, its short name, or its complete name; that one without its document if `intraDocument`.
    [[nodiscard]] virtual HRESULT GetName_B(_SEQUENCE_octet& name, QORNameKind kind, bool intraDocument = false) = 0;
    virtual _SEQUENCE_octet GetName_B(QORNameKind kind, bool intraDocument = false) = 0;
    /// The object's implementation.
    virtual const QORBaseUnknown_var& GetPointedObject() const = 0;

    /// Withdrawn: the first two do nothing, the last reports its use and answers an empty list.
    virtual void AddInverseLink(const QORBaseUnknown_var& source) = 0;
    virtual void RemoveInverseLink(const QORBaseUnknown_var& source) = 0;
    virtual QORListValQORBaseUnknown_var GetInverseLinks() = 0;
};
