/*
 * Wraps the dictionary's relationship semantics in a type of this layer: calls go on to
 * QORPLMRelationshipSemantics, whose result codes are returned unchanged.
 */
#include "varnholt/naming/meta_data/QORTyxPLMRelationshipSemantics.h"

// Two objects that differ only in the unnamed last argument compare equal.
QORTyxPLMRelationshipSemantics::QORTyxPLMRelationshipSemantics(const QORUnicodeString& name,
                                                               TyxSRPropagOnDelete propagation,
                                                               TyxSRVisibility visibility, TyxSROrientation orientation,
                                                               TyxSRSynchroSensitivity sensitivity,
                                                               TyxSRMinorSensitivity)
    : m_semantics{name, propagation, visibility, orientation, sensitivity}
{
}

HRESULT QORTyxPLMRelationshipSemantics::GetSemanticsByName(const QORUnicodeString& name,
                                                           QORTyxPLMRelationshipSemantics& semantics)
{
    QORPLMRelationshipSemantics found;
    const HRESULT result = QORPLMRelationshipSemantics::GetSemanticsByName(name, found);
    // Copied whatever the result, so nothing of the caller's earlier value remains after a
    // failure.
    semantics.m_semantics = found;
    return result;
}

HRESULT
QORTyxPLMRelationshipSemantics::ListAvailableRelationshipSemantics(QORListVal<QORTyxPLMRelationshipSemantics>& all)
{
    // Emptied before the query, so a failure does not leave the old content either.
    all.RemoveAll();
    std::vector<QORPLMRelationshipSemantics> available;
    const HRESULT result = QORPLMRelationshipSemantics::ListAvailableRelationshipSemantics(available);
    // The result is not tested first: entries that the dictionary gave before failing are passed
    // on with the failure code.
    for (const QORPLMRelationshipSemantics& semantics : available)
        all.Append(QORTyxPLMRelationshipSemantics(semantics));
    return result;
}

HRESULT QORTyxPLMRelationshipSemantics::GetSemantics(QORUnicodeString& name, TyxSRPropagOnDelete& propagation,
                                                     TyxSRVisibility& visibility, TyxSROrientation& orientation,
                                                     TyxSRSynchroSensitivity& sensitivity) const
{
    return m_semantics.GetSemantics(name, propagation, visibility, orientation, sensitivity);
}
