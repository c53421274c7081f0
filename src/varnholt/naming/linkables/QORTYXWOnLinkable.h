#pragma once

#include "varnholt/naming/linkables/QORILinkableObject.h"

#include <cstdint>

/// Stands for one linkable object of a "QORData" document, either by the object or by its native name.
/// Any other object or name breaks the contract.
class QORTYXWOnLinkable {
public:
    /// `relativeName` is a binary name that has only a UUID and a relative name.
    QORTYXWOnLinkable(const _SEQUENCE_octet& docIdSequence, const _SEQUENCE_octet& relativeName);
    explicit QORTYXWOnLinkable(const _SEQUENCE_octet& name);
    explicit QORTYXWOnLinkable(QORILinkableObject* linkable);

    /// The complete name.
    [[nodiscard]] HRESULT GetIdentifier(_SEQUENCE_octet& identifier) const;
    [[nodiscard]] HRESULT GetHKeyOnIdentifier(std::uint32_t& key) const;

    /// The document part of the name, and the name without it. E_FAIL for a value made from a name.
    [[nodiscard]] HRESULT GetClusterIdentifier(_SEQUENCE_octet& identifier) const;
    [[nodiscard]] HRESULT GetObjectRelativeIdentifier(_SEQUENCE_octet& identifier) const;

    /// Only for two values made from names.
    bool IsTheSame(const QORTYXWOnLinkable& other) const;

private:
    _SEQUENCE_octet Name() const;

    QORILinkableObject_var m_linkable;
    _SEQUENCE_octet m_name;
};
