#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/dictionary/QORPLMRelationshipSemantics.h"

/// What a category of relations means, as the dictionary declares it.
class QORTyxPLMRelationshipSemantics {
public:
    using TyxSRPropagOnDelete = QORPLMRelationshipSemantics::PropagOnDelete;
    using TyxSRVisibility = QORPLMRelationshipSemantics::Visibility;
    using TyxSROrientation = QORPLMRelationshipSemantics::Orientation;
    using TyxSRSynchroSensitivity = QORPLMRelationshipSemantics::SynchroSensitivity;
    enum class TyxSRMinorSensitivity { Insensitive = 0, Sensitive = 1 };

    QORTyxPLMRelationshipSemantics() = default;
    /// The minor sensitivity belongs to a role, not to a category, and is not kept.
    QORTyxPLMRelationshipSemantics(const QORUnicodeString& name, TyxSRPropagOnDelete propagation,
                                   TyxSRVisibility visibility, TyxSROrientation orientation,
                                   TyxSRSynchroSensitivity sensitivity, TyxSRMinorSensitivity);

    /// On failure `semantics` is the default one.
    [[nodiscard]] static HRESULT GetSemanticsByName(const QORUnicodeString& name,
                                                    QORTyxPLMRelationshipSemantics& semantics);
    /// In place of the list's content.
    [[nodiscard]] static HRESULT ListAvailableRelationshipSemantics(QORListVal<QORTyxPLMRelationshipSemantics>& all);

    [[nodiscard]] HRESULT GetSemantics(QORUnicodeString& name, TyxSRPropagOnDelete& propagation,
                                       TyxSRVisibility& visibility, TyxSROrientation& orientation,
                                       TyxSRSynchroSensitivity& sensitivity) const;

    bool operator==(const QORTyxPLMRelationshipSemantics&) const = default;

private:
    explicit QORTyxPLMRelationshipSemantics(const QORPLMRelationshipSemantics& semantics)
        : m_semantics(semantics)
    {
    }

    QORPLMRelationshipSemantics m_semantics;
};
