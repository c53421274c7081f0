#pragma once

#include "varnholt/naming/solvers/RootBinders.h"

/// Resolves the relative part of a name below the target of a root solver: through the symbolic links that are in
/// session as far as they go, then through naming contexts.
class QORLinkRnStaticBinder final : public QORLinkSearchingSolver {
public:
    /// The name's relative part must not be empty.
    QORLinkRnStaticBinder(QORLinkSolver_var root, const QORLinkName& name);

    const char* GetNameClass() const override { return "QORLinkRnStaticBinder"; }

    _SHAREDSEQUENCE_octet GetUUID() const override { return m_root->GetUUID(); }
    QORLocatorDescriber& GetLD() const override { return m_root->GetLD(); }
    _SHAREDSEQUENCE_octet GetRn() const override { return m_relativeName; }
    _SHAREDSEQUENCE_octet GetDocId() const override { return m_root->GetDocId(); }
    _SHAREDSEQUENCE_octet GetAdd() const override { return m_root->GetAdd(); }
    _SHAREDSEQUENCE_octet OldDocType() const override { return m_root->OldDocType(); }
    [[nodiscard]] HRESULT GetHint(_SEQUENCE_octet& hint) const override { return m_root->GetHint(hint); }
    bool IsANewSequence() const override { return m_root->IsANewSequence(); }

    Status GetStatus() const override { return Status::NotBound; }
    /// S_FALSE when the object that is found belongs to another root.
    [[nodiscard]] HRESULT Bind(QORIBindParameters* parameters, QORSymbolicLink*& link, bool& broken) override;
    QORDocumentEntity* GetDocumentEntity() const override { return m_root->GetDocumentEntity(); }
    QORDocument* GetDocument() const override { return m_root->GetDocument(); }
    [[nodiscard]] HRESULT DynamicBindingUpdate(const QORLinkName& name) override;
    void SetRelationalContext(QORIxoRelation& relation) override;
    void PushContextComponent(const QORComponentId& component, bool pointsGubFromZil) override;

private:
    [[nodiscard]] HRESULT BindBelow(QORSymbolicLink& root, QORIBindParameters* parameters, QORSymbolicLink*& link,
                                    bool& broken);

    _SEQUENCE_octet m_relativeName;
    QORLinkSolver_var m_root;
};
