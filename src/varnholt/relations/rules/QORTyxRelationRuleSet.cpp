/*
 * Decides whether the links of a component can do without a stream and be made again from their
 * relations. The PDM rules judge a single link through ReasonAgainstLightMode and a whole
 * component through NeedsStream; both match the link's metadata with a declared relation and then
 * compare attribute names. The adaptative rules take the PDM answer on streaming first and then
 * search the link table for state that no relation records.
 */
#include "varnholt/relations/rules/QORTyxRelationRuleSet.h"

#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/relations/rules/QORTyxExternalsDictionaryCache.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

#include <algorithm>

using Entry = QORTyxExternalsDictionaryCacheEntry;

namespace {

/// Null when the link can be made again from its relation.
const char* ReasonAgainstLightMode(const QORTyxLinkInterface& link, const QORTyxRelationInterface* relation,
                                   const Entry& entry)
{
    // The order matters: the later tests dereference the relation and then the declaration, and
    // the first test that fails supplies the text for the log.
    if (!relation)
        return "no relation";
    if (relation->IsShareable())
        return "relation is not sharable";
    const QORPLMDeclaredRelation* const declared = entry.FindDeclaredRelationByMetaData(link.GetRelationMetaData());
    if (!declared)
        return "no associated relationship";
    // Matching metadata is not enough, as the link must also sit in the attribute that the
    // declaration names.
    if (link.GetSource()->GetAttributeName() != declared->name.View())
        return "relationship name mismatch";
    return link.HasNoStaticTarget() ? nullptr : "private part forbidden";
}

bool NeedsStream(const QORTyxRelationInterface& relation, const Entry& entry)
{
    // Two valid links on one relation already force a stream; with one or none the link itself
    // decides.
    if (relation.IsShareable() || relation.CountValidLinks() > 1)
        return true;
    const QORTyxLinkInterface* const link = relation.GetLinkIterator().Next();
    if (!link)
        return false;

    QOR_ASSERT_TEXT(link->GetSource(), "src && attribute");
    // An undeclared relation ends the test at once, so the name comparison below never meets a
    // null declaration.
    const QORPLMDeclaredRelation* const declared = entry.FindDeclaredRelationByMetaData(link->GetRelationMetaData());
    return !declared
           || !QOR_CHECK_TEXT(link->GetSource()->GetAttributeName() == declared->name.View(),
                              "attribute->Name.AsCUS() == src->GetPointingAttribute()")
           || !link->HasNoStaticTarget();
}

/// Whether the link has anything that its relation does not record.
bool HasOwnState(const QORTyxLinkInterface* link)
{
    // The last test relies on the order of the enumerators: Neutral and whatever follows it count
    // as state of the link's own.
    return !link->GetRelation() || link->GetBundle() || link->GetContextualLink()
           || link->GetVOLegacy() >= QORTyxVOLegacy::Neutral;
}

}  // namespace

bool QORTyxRelationPDMRuleSet::IsCreatedLinkConsistent(const QORTyxLinkInterface& link,
                                                       const QORTyxRelationInterface* relation,
                                                       const Entry& entry) const
{
    // A link that has no relation yet may be judged against the one proposed for it; a link that
    // has one must be passed with that same one.
    QOR_ASSERT_TEXT(!link.GetRelation() || link.GetRelation() == relation,
                    "!linkRelation || linkRelation == iRelation");
    QOR_ASSERT_TEXT(link.GetSource() && link.GetLinkTable(), "linkSource && CLT");

    const char* const reason = ReasonAgainstLightMode(link, relation, entry);
    if (reason) {
        QORQuv::LogError(1, "TYXILLSR",
                         "Link (relationship=" + link.GetSource()->GetAttributeName() + ", metadata="
                             + link.GetRelationMetaData().ToString() + ") is invalid because " + reason);
    }
    return !reason;
}

bool QORTyxRelationPDMRuleSet::IsStreamingMandatory(const QORComponentId& component, const Entry& entry) const
{
    // One relation that needs a stream settles it for the component; a component without relations
    // needs none.
    return std::ranges::any_of(QORTyxRelationAccess::GetRelations(component),
                               [&](const QORTyxRelationInterface* relation) { return NeedsStream(*relation, entry); });
}

bool QORTyxRelationAdaptativeRuleSet::IsLightModeComplientForOpen(bool unambiguous) const
{
    // Ambiguity does not switch light mode off here as it does in the other rule sets; an
    // unambiguous type is a precondition.
    QOR_ASSERT_TEXT(unambiguous, "IsSubRelationShipComplient");
    return true;
}

bool QORTyxRelationAdaptativeRuleSet::IsStreamingMandatory(const QORComponentId& component, const Entry& entry) const
{
    if (QORTyxRelationPDMRuleSet().IsStreamingMandatory(component, entry))
        return true;
    // The relation walk above cannot meet links without a relation, so the table is searched as
    // well. It is only looked up, and no table means no such links.
    const QORTyxComponentLinkTable* const table = QORTyxComponentLinkTable::GetLinkTable(component, false);
    return table && std::ranges::any_of(table->GetLinkIterator(), HasOwnState);
}
