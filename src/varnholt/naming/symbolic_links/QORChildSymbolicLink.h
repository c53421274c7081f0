#pragma once

#include "varnholt/base/support/Pooled.h"
#include "varnholt/naming/symbolic_links/QORLinkRoom.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

/// The link of an object inside a naming context: the name of its family's root, and a relative name of its own.
class QORChildSymbolicLink : public QORSymbolicLink {
    VARNHOLT_POOLED;

public:
    /// `father` is the link of the naming context, `pointed` the object's implementation.
    QORChildSymbolicLink(QORBaseUnknown* pointed, QORSymbolicLink& father, QORILinkableObject* linkable);

    _SHAREDSEQUENCE_octet GetUUID() const override { return m_root->GetUUID(); }
    QORLocatorDescriber& GetLD() const override { return m_root->GetLD(); }
    _SHAREDSEQUENCE_octet GetRn() const override { return std::span(Names(), m_relativeNameLength); }
    _SHAREDSEQUENCE_octet GetDocId() const override { return m_root->GetDocId(); }
    _SHAREDSEQUENCE_octet GetAdd() const override
    {
        return std::span(Names() + m_relativeNameLength, m_namesLength - m_relativeNameLength);
    }
    _SHAREDSEQUENCE_octet OldDocType() const override { return m_root->OldDocType(); }
    bool IsANewSequence() const override { return m_root->IsANewSequence(); }

    ClassType GetClassType() const override { return ClassType::Child; }
    QORSymbolicLink* GetRootFather() override { return m_root.Get(); }
    QORDocument* GetPointedDocument() const override { return m_root->GetPointedDocument(); }
    bool IsValid() const override { return m_isValid; }
    QORBaseUnknown* GetDocumentKey() const override { return m_root->GetDocumentKey(); }
    QORUnicodeString GetDocumentLinkableId() const override { return m_root->GetDocumentLinkableId(); }

    /// Where the link's handler and the bound static solver of its first binder (`QORLinkBound::Make`) are made. Only a
    /// child has them, since links point mostly at objects inside a naming context, such as features: the roots of
    /// documents and containers, which are seldom pointed at, take less memory, and their handler and solver take
    /// blocks of their own. Null for any other link.
    static QORLinkRooms* RoomsOf(QORSymbolicLink& link)
    {
        return link.IsChild() ? &static_cast<QORChildSymbolicLink&>(link).m_rooms : nullptr;
    }

private:
    /// Room for the names of an object a few levels down, such as a feature's, which then take no allocation of their
    /// own: a session's end frees every link's names.
    static constexpr std::size_t kNamesInPlace = 16;

    const std::uint8_t* Names() const { return m_namesOnHeap ? m_namesOnHeap.get() : m_namesInPlace.data(); }
    /// Writes the relative name, the father's with the step of that identifier, and the additional infos.
    void Name(QORSymbolicLink& father, _SHAREDSEQUENCE_octet identifier, QORILinkableObject& linkable);

    bool m_isValid = false;  // fills the end of the base
    std::uint32_t m_relativeNameLength = 0;
    QORRef<QORSymbolicLink> m_root;
    // The relative name, then the additional infos, neither of which changes; on the heap when they do not fit.
    std::uint32_t m_namesLength = 0;
    std::array<std::uint8_t, kNamesInPlace> m_namesInPlace{};
    std::unique_ptr<std::uint8_t[]> m_namesOnHeap;
    QORLinkRooms m_rooms;
};
