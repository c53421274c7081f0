/*
 * Answers questions about relation categories from the dictionary that GetTrelmIDicMgr gives, and
 * unpacks one category's semantics into separate values.
 */
#include "varnholt/platform/dictionary/QORPLMRelationshipSemantics.h"

#include "varnholt/platform/dictionary/TrelmIDicMgr.h"

#include <algorithm>

HRESULT QORPLMRelationshipSemantics::GetSemantics(QORUnicodeString& category, PropagOnDelete& onDelete,
                                                  Visibility& visible, Orientation& oriented,
                                                  SynchroSensitivity& sensitivity) const
{
    category = name;
    onDelete = propagOnDelete;
    visible = visibility;
    oriented = orientation;
    sensitivity = synchroSensitivity;
    return S_OK;
}

HRESULT QORPLMRelationshipSemantics::GetSemanticsByName(const QORUnicodeString& category,
                                                        QORPLMRelationshipSemantics& semantics)
{
    const std::vector<QORPLMRelationshipSemantics>& all = GetTrelmIDicMgr()->GetCategories();
    // Searches the full semantics by exact name. FindCategory would not do, as its enumerator
    // carries no orientation or sensitivity.
    const auto found = std::ranges::find(all, category, &QORPLMRelationshipSemantics::name);
    semantics = found == all.end() ? QORPLMRelationshipSemantics() : *found;
    return found == all.end() ? E_FAIL : S_OK;
}

HRESULT QORPLMRelationshipSemantics::ListAvailableRelationshipSemantics(std::vector<QORPLMRelationshipSemantics>& all)
{
    // The caller gets its own copy, so changing it does not alter the dictionary.
    all = GetTrelmIDicMgr()->GetCategories();
    return S_OK;
}
