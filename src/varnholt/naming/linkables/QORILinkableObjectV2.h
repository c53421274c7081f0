#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

class QORQuvKeyValueBlock;

/// An object that has several identifiers, among which a description chooses.
class QORILinkableObjectV2 : public QORBaseUnknown {
    QOR_INTERFACE(QORILinkableObjectV2, QORBaseUnknown);

public:
    struct GetIdentifier_Result {
        QORBaseUnknown_var namingContext;  ///< The object one level up; empty at the top.
        _SEQUENCE_octet identifier;
    };

    [[nodiscard]] virtual HRESULT GetIdentifier(const QORQuvKeyValueBlock& description,
                                                GetIdentifier_Result& result) = 0;
};
QOR_HANDLE(QORILinkableObjectV2);

class QORILinkableObjectV2Adapter : public QORILinkableObjectV2 {
    QOR_CLASS(QORILinkableObjectV2Adapter, QORILinkableObjectV2);

public:
    [[nodiscard]] HRESULT GetIdentifier(const QORQuvKeyValueBlock&, GetIdentifier_Result& result) override
    {
        result = {};
        return E_NOTIMPL;
    }
};

/// Finds the objects that QORILinkableObjectV2 identifies.
class QORINamingContextV2 : public QORBaseUnknown {
    QOR_INTERFACE(QORINamingContextV2, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT RetrieveLinkableObject(const QORQuvKeyValueBlock& description,
                                                         const _SEQUENCE_octet& identifier,
                                                         QORRef<QORBaseUnknown>& object) = 0;
};
