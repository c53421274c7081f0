#pragma once

#include "varnholt/base/support/Pooled.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORLinkHandler.h"

/// The static solver of a name that is resolved already. It holds the symbolic link through its handler, and so follows
/// it when the target is named anew.
class QORLinkBound : public QORLinkStaticSolver {
    VARNHOLT_POOLED;

public:
    /// The entity may be null.
    QORLinkBound(QORSymbolicLink& link, QORRef<QORDocumentEntity> entity);
    /// The same, made in the link's room when that is free.
    static QORRef<QORLinkBound> Make(QORSymbolicLink& link, QORRef<QORDocumentEntity> entity);

    const char* GetNameClass() const override { return "QORLinkBound"; }

    _SHAREDSEQUENCE_octet GetUUID() const override { return Name().GetUUID(); }
    QORLocatorDescriber& GetLD() const override { return Name().GetLD(); }
    _SHAREDSEQUENCE_octet GetRn() const override { return Name().GetRn(); }
    _SHAREDSEQUENCE_octet GetDocId() const override { return Name().GetDocId(); }
    _SHAREDSEQUENCE_octet GetAdd() const override { return Name().GetAdd(); }
    _SHAREDSEQUENCE_octet OldDocType() const override { return Name().OldDocType(); }
    [[nodiscard]] HRESULT GetHint(_SEQUENCE_octet& hint) const override { return Name().GetHint(hint); }
    bool IsANewSequence() const override { return Name().IsANewSequence(); }
    std::uint32_t GetImplKey() const override;

    Status GetStatus() const override { return Status::Bound; }
    [[nodiscard]] HRESULT Bind(QORIBindParameters* parameters, QORSymbolicLink*& link, bool& broken) override;
    [[nodiscard]] HRESULT IsSymbolRemoved() const override;
    QORSymbolicLink* GetSymbolicLink() const override { return m_handler->GetSymbolicLink(); }
    QORDocumentEntity* GetDocumentEntity() const override { return m_entity.Get(); }
    QORDocument* GetDocument() const override;
    [[nodiscard]] HRESULT ResetBrokenItem() override { return S_FALSE; }

    QORLinkHandler& GetHandler() const { return *m_handler; }

    /// The key that GetImplKey gives for a pointed object.
    static std::uint32_t ImplKeyOf(const QORBaseUnknown* implementation);

private:
    const QORLinkName& Name() const;

    QORRef<QORDocumentEntity> m_entity;
    QORLinkHandler_var m_handler;
};
