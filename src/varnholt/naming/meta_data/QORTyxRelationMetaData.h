#pragma once

#include "varnholt/naming/meta_data/QORTyxPLMRelationshipSemantics.h"
#include "varnholt/platform/identifiers/QORSemanticRelationMetaData.h"

/// The role and the category of a relation, with what the dictionary derives from them.
/// Each pair exists once in the process, never changes, and is compared by identity.
class QORTyxRelationMetaData : public QORSemanticRelationMetaData {
public:
    using Semantics = QORTyxPLMRelationshipSemantics;

    /// S_FALSE, and null, when the dictionary does not know the role or the category.
    [[nodiscard]] static HRESULT GetRelationMetaData(const QORSemanticRelationMetaData& semantic,
                                                     const QORTyxRelationMetaData*& metaData);
    /// Mind the order: the category comes before the role.
    [[nodiscard]] static HRESULT GetRelationMetaData(const QORUnicodeString& typeName, const QORUnicodeString& category,
                                                     const QORUnicodeString& role,
                                                     const QORTyxRelationMetaData*& metaData);
    /// Role "Default", category "Reference".
    static const QORTyxRelationMetaData& GetDefaultRelationMetaData();
    static bool ComputeWeakness(const QORSemanticRelationMetaData& semantic);

    QORTyxRelationMetaData(const QORTyxRelationMetaData&) = delete;
    QORTyxRelationMetaData& operator=(const QORTyxRelationMetaData&) = delete;

    const QORSemanticRelationMetaData& GetSemanticRelationMetaData() const { return *this; }
    /// The role as it is shown to the user.
    const QORUnicodeString& GetNLSRole() const { return m_nlsRole; }
    /// A weak relation follows the others of its bundle in a reroute.
    bool IsWeak() const { return m_weak; }
    /// Always true: only what the dictionary knows is ever made.
    bool IsValidForSave() const { return true; }
    bool IsDeclaredAsPermanentlyUnsynch() const;

    Semantics::TyxSRVisibility GetVisibility() const { return m_visibility; }
    Semantics::TyxSROrientation GetOrientation() const { return m_orientation; }
    Semantics::TyxSRSynchroSensitivity GetSynchroSensitivity() const { return m_synchroSensitivity; }
    Semantics::TyxSRMinorSensitivity GetMinorSensitivity() const { return m_minorSensitivity; }

    bool operator==(const QORTyxRelationMetaData& other) const { return this == &other; }

private:
    friend class QORTyxLinkMetaData;

    QORTyxRelationMetaData(const QORSemanticRelationMetaData& semantic, const QORUnicodeString& nlsRole);
    static void RemoveAll();

    QORUnicodeString m_nlsRole;
    Semantics::TyxSRVisibility m_visibility{};
    Semantics::TyxSROrientation m_orientation{};
    Semantics::TyxSRSynchroSensitivity m_synchroSensitivity{};
    Semantics::TyxSRMinorSensitivity m_minorSensitivity;
    bool m_weak;
};
