#pragma once

#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/solvers/ResolutionErrors.h"
#include "varnholt/platform/components/QORComponentId.h"

/// A static solver that searches, and remembers why its last search failed for good.
class QORLinkSearchingSolver : public QORLinkStaticSolver {
public:
    [[nodiscard]] HRESULT ResetBrokenItem() override;

protected:
    using Item = QORTYXLinkPrivateResolutionError::LinkResolutionError;

    /// The remembered failure while the bind cache is on; else S_OK.
    [[nodiscard]] HRESULT CachedFailure() const;
    /// Remembers a code, tells whether it breaks the link, and gives it back.
    [[nodiscard]] HRESULT Record(HRESULT code, bool& broken);

    Item m_item = Item::None;
};

/// Resolves the root part of a name: finds, and when allowed opens, the pointed document, then the object of the UUID.
/// Given a context component it resolves through that component instead.
class QORLinkRootBinderBase : public QORLinkSearchingSolver {
public:
    _SHAREDSEQUENCE_octet GetUUID() const override { return m_uuid; }
    QORLocatorDescriber& GetLD() const override { return m_locator; }
    _SHAREDSEQUENCE_octet GetRn() const override { return {}; }
    _SHAREDSEQUENCE_octet GetAdd() const override { return m_additionalInfos; }
    void SetAdd(_SHAREDSEQUENCE_octet additionalInfos) { m_additionalInfos = _SEQUENCE_octet(additionalInfos); }

    Status GetStatus() const override { return Status::IsBinding; }
    [[nodiscard]] HRESULT Bind(QORIBindParameters* parameters, QORSymbolicLink*& link, bool& broken) override;

    void SetRelationalContext(QORIxoRelation& relation) override;
    void PushContextComponent(const QORComponentId& component, bool pointsGubFromZil) override;
    bool IsPointingGubFromZil() const override { return m_pointsGubFromZil; }

protected:
    using LoadDocStatus = QORDocumentEntity::LoadDocStatus;

    explicit QORLinkRootBinderBase(const QORLinkName& name);

    virtual QORSymbolicLink* LocateInSession() { return nullptr; }
    /// Opens the pointed document when that is allowed, and may then prohibit further loading in `parameters`.
    [[nodiscard]] virtual LoadDocStatus ComputeLoadStatus(QORIBindParameters&, QORDocument*&)
    {
        return LoadDocStatus::DocNotLoaded;
    }

    _SEQUENCE_octet m_uuid;

private:
    [[nodiscard]] HRESULT BindThroughLocator(QORIBindParameters& parameters, QORSymbolicLink*& link, bool& broken);
    [[nodiscard]] HRESULT SeekWithLocator(QORIBindParameters& parameters, QORSymbolicLink*& link);
    [[nodiscard]] HRESULT SeekInSession(QORIBindParameters& parameters, QORSymbolicLink*& link);

    [[nodiscard]] HRESULT BindThroughComponent(QORIBindParameters* parameters, QORSymbolicLink*& link);
    [[nodiscard]] HRESULT FindThroughComponent(QORIBindParameters* parameters, QORRef<QORBaseUnknown>& object);
    QORComponentId GetTargetComponent() const;

    _SEQUENCE_octet m_additionalInfos;
    QORLocatorDescriber& m_locator;
    QORComponentId m_contextComponent;
    std::uint32_t m_relationId = 0;
    bool m_pointsGubFromZil = false;
};

/// The root binder of a name whose document is known by an entity.
class QORLinkRootBinder final : public QORLinkRootBinderBase {
public:
    QORLinkRootBinder(const QORLinkName& name, QORDocumentEntity* entity);

    const char* GetNameClass() const override { return "QORLinkRootBinder"; }
    _SHAREDSEQUENCE_octet GetDocId() const override { return m_entity->GetDocIdSequence(); }
    QORDocumentEntity* GetDocumentEntity() const override { return m_entity.Get(); }
    QORDocument* GetDocument() const override { return m_entity->GetDocument(); }
    [[nodiscard]] HRESULT DynamicBindingUpdate(const QORLinkName& name) override;

private:
    QORSymbolicLink* LocateInSession() override { return m_entity->LocateSymbolicLink(m_uuid); }
    [[nodiscard]] LoadDocStatus ComputeLoadStatus(QORIBindParameters& parameters, QORDocument*& document) override;

    QORRef<QORDocumentEntity> m_entity;
};

/// The root binder of a name that has no document identifier. It hands the hint to the locator as it stands.
class QORLinkHintRootBinder final : public QORLinkRootBinderBase {
public:
    explicit QORLinkHintRootBinder(const QORLinkName& name);

    const char* GetNameClass() const override { return "QORLinkHintRootBinder"; }
    _SHAREDSEQUENCE_octet GetDocId() const override { return {}; }
    _SHAREDSEQUENCE_octet OldDocType() const override { return {}; }
    [[nodiscard]] HRESULT GetHint(_SEQUENCE_octet& hint) const override;
    bool IsANewSequence() const override { return false; }
    [[nodiscard]] HRESULT DynamicBindingUpdate(const QORLinkName& name) override;

private:
    _SEQUENCE_octet m_hint;
};
