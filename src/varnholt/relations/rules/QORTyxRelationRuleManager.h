#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORQuvKeyString.h"

class QORTyxExternalsDictionaryCacheEntry;
class QORTyxLinkInterface;
class QORTyxRelationInterface;
class QORTyxRelationMetaData;

/// Answers for one component what its type allows. Make one on the stack.
class QORTyxRelationRuleManager {
public:
    explicit QORTyxRelationRuleManager(QORComponentId component);
    QORTyxRelationRuleManager(const QORTyxRelationRuleManager& other);
    ~QORTyxRelationRuleManager();

    /// The name under which the type declares such a relation; E_FAIL, and nothing written, when it does not.
    [[nodiscard]] HRESULT GetSubRelationshipName(const QORTyxRelationMetaData& metaData, QORQuvKeyString& name) const;

    bool IsLightModeComplientForOpen() const;
    bool IsLightModeComplientForSave() const;
    bool IsLightModeMandatory() const;
    bool IsStreamingMandatory() const;
    /// Without a relation, the link's own counts.
    bool IsCreatedLinkConsistent(const QORTyxLinkInterface& link,
                                 const QORTyxRelationInterface* relation = nullptr) const;
    bool AreRelationsShareable() const;
    bool AreRelationsPositioned() const;
    /// Whether a link that is made again from its relation goes through a virtual object.
    bool GetFourthTypeFlag() const;
    /// Whether a link is synchronised exactly when its relation is.
    bool AskTypeRuleObjectB() const;

protected:
    const QORTyxExternalsDictionaryCacheEntry& DictionaryEntry() const;

private:
    QORComponentId m_component;
    mutable QORRef<const QORTyxExternalsDictionaryCacheEntry> m_entry;
};
