/*
 * Declares the two concrete kinds of output relation that a descriptor builds: one for a plain
 * relation, one for an input relation paired with a context relation. Both are bound to their
 * relation and descriptor on construction. Callers can work through the base class, where
 * IsContextual and GetContextualImpl tell the kinds apart without a cast. The private overrides
 * supply what differs between the kinds when links are built and the relation is synchronized.
 */
#pragma once

#include "varnholt/relations/access/QORTyxOutputRelation.h"

/// Stands for a relation that is no half of a contextual pair.
class QORTyxSingleOutputRelationImpl final : public QORTyxOutputRelation {
public:
    QORTyxSingleOutputRelationImpl(QORTyxRelationInterface& relation, QORTyxDescriptorAdaptorImpl& descriptor)
        : QORTyxOutputRelation(relation, descriptor)
    {
    }

    const char* GetNameClass() const override { return "QORTyxSingleOutputRelationImpl"; }
    bool IsContextual() const override { return false; }
    QORTyxContextualOutputRelationImpl* GetContextualImpl() override { return nullptr; }
    // Null is no error here, whereas the contextual kind reports a missing context.
    QORTyxRelationInterface* GetContextRelation() const override { return nullptr; }
    [[nodiscard]] HRESULT GetContext(QORTyxRelationContext*& context) const override;
    [[nodiscard]] HRESULT GetSynchronizationDomainStatus(DomainStatus& status) const override;
    /// True once the descriptor is no longer valid.
    bool IsSynchronizable() const override;
    bool IsBuildSpecSynchronizable() const override;
    [[nodiscard]] HRESULT SynchronizeBuildSpec() override;

private:
    void BuildLinks() override;
    [[nodiscard]] HRESULT SynchronizeRelation(bool withLinks) override;
};

/// Stands for an input relation together with its context relation. Its links are contextual links.
class QORTyxContextualOutputRelationImpl final : public QORTyxOutputRelation {
public:
    // Takes the input half; the context half is not passed in but found by GetContextRelation when
    // needed.
    QORTyxContextualOutputRelationImpl(QORTyxRelationInterface& input, QORTyxDescriptorAdaptorImpl& descriptor)
        : QORTyxOutputRelation(input, descriptor)
    {
    }

    const char* GetNameClass() const override { return "QORTyxContextualOutputRelationImpl"; }
    bool IsContextual() const override { return true; }
    QORTyxContextualOutputRelationImpl* GetContextualImpl() override { return this; }
    QORTyxRelationInterface* GetContextRelation() const override;
    [[nodiscard]] HRESULT GetContext(QORTyxRelationContext*& context) const override;
    [[nodiscard]] HRESULT GetSynchronizationDomainStatus(DomainStatus& status) const override;
    // Needs both halves to be synchronizable, and is false without access or without a context.
    bool IsSynchronizable() const override;
    bool IsBuildSpecSynchronizable() const override;
    [[nodiscard]] HRESULT SynchronizeBuildSpec() override;

private:
    void BuildLinks() override;
    [[nodiscard]] HRESULT SynchronizeRelation(bool withLinks) override;
};
