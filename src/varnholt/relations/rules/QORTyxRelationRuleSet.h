#pragma once

class QORComponentId;
class QORTyxExternalsDictionaryCacheEntry;
class QORTyxLinkInterface;
class QORTyxRelationInterface;

/// How the components of some types hold their relations. In light mode a component needs no stream for its links,
/// since each can be made again from its relation.
class QORTyxRelationRuleSet {
public:
    using Entry = QORTyxExternalsDictionaryCacheEntry;

    /// `unambiguous`: the type declares no two relations with the same role and category.
    virtual bool IsLightModeComplientForOpen(bool unambiguous) const = 0;
    virtual bool IsLightModeComplientForSave(bool unambiguous) const = 0;
    /// True only for the rules of the types for which light mode is mandatory. Nothing in the library asks it; it is
    /// there for the frameworks built on it.
    virtual bool IsForLightModeMandatoryTypes() const = 0;
    virtual bool IsStreamingMandatory(const QORComponentId& component, const Entry& entry) const = 0;
    /// `relation` is null for a link that stays inside its component.
    virtual bool IsCreatedLinkConsistent(const QORTyxLinkInterface& link, const QORTyxRelationInterface* relation,
                                         const Entry& entry) const = 0;
    virtual bool AreRelationsShareable() const = 0;
    /// Whether a link is synchronised exactly when its relation is, instead of keeping a stamp of its own.
    virtual bool AreLinksSynchronizedByRelation() const = 0;

protected:
    ~QORTyxRelationRuleSet() = default;
};

/// Any link, in shared relations, saved in a stream.
class QORTyxRelationDefaultRuleSet final : public QORTyxRelationRuleSet {
public:
    bool IsLightModeComplientForOpen(bool unambiguous) const override { return unambiguous; }
    bool IsLightModeComplientForSave(bool) const override { return false; }
    bool IsForLightModeMandatoryTypes() const override { return false; }
    bool IsStreamingMandatory(const QORComponentId&, const Entry&) const override { return true; }
    bool IsCreatedLinkConsistent(const QORTyxLinkInterface&, const QORTyxRelationInterface*,
                                 const Entry&) const override
    {
        return true;
    }
    bool AreRelationsShareable() const override { return true; }
    bool AreLinksSynchronizedByRelation() const override { return false; }
};

/// Light mode is mandatory: only declared links to whole components, each with a relation of its own.
class QORTyxRelationPDMRuleSet final : public QORTyxRelationRuleSet {
public:
    bool IsLightModeComplientForOpen(bool unambiguous) const override { return unambiguous; }
    bool IsLightModeComplientForSave(bool unambiguous) const override { return unambiguous; }
    bool IsForLightModeMandatoryTypes() const override { return true; }
    bool IsStreamingMandatory(const QORComponentId& component, const Entry& entry) const override;
    /// Logs "TYXILLSR" with the reason for a refusal.
    bool IsCreatedLinkConsistent(const QORTyxLinkInterface& link, const QORTyxRelationInterface* relation,
                                 const Entry& entry) const override;
    bool AreRelationsShareable() const override { return false; }
    bool AreLinksSynchronizedByRelation() const override { return true; }
};

/// For connections and ports: any link, and a stream only when one needs it.
class QORTyxRelationAdaptativeRuleSet final : public QORTyxRelationRuleSet {
public:
    bool IsLightModeComplientForOpen(bool unambiguous) const override;
    bool IsLightModeComplientForSave(bool unambiguous) const override
    {
        return IsLightModeComplientForOpen(unambiguous);
    }
    bool IsForLightModeMandatoryTypes() const override { return false; }
    bool IsStreamingMandatory(const QORComponentId& component, const Entry& entry) const override;
    bool IsCreatedLinkConsistent(const QORTyxLinkInterface&, const QORTyxRelationInterface*,
                                 const Entry&) const override
    {
        return true;
    }
    bool AreRelationsShareable() const override { return false; }
    bool AreLinksSynchronizedByRelation() const override { return false; }
};
