#pragma once

#include "varnholt/naming/names/QORLinkName.h"

/// The root part of another name, which must outlive it: no relative name, unless it names a virtual object.
class QORLinkRootName : public QORLinkName {
public:
    explicit QORLinkRootName(const QORLinkName& name)
        : m_name(name)
    {
    }

    _SHAREDSEQUENCE_octet GetUUID() const override { return m_name.GetUUID(); }
    QORLocatorDescriber& GetLD() const override { return m_name.GetLD(); }
    _SHAREDSEQUENCE_octet GetRn() const override { return IsVOLocator() ? m_name.GetRn() : _SHAREDSEQUENCE_octet(); }
    _SHAREDSEQUENCE_octet GetDocId() const override { return m_name.GetDocId(); }
    _SHAREDSEQUENCE_octet GetAdd() const override { return m_name.GetAdd(); }
    _SHAREDSEQUENCE_octet OldDocType() const override { return m_name.OldDocType(); }
    bool IsANewSequence() const override { return m_name.IsANewSequence(); }

private:
    const QORLinkName& m_name;
};
