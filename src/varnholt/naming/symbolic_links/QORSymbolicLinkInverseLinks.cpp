// What points at a symbolic link's object: link objects and virtual objects.

#include "varnholt/base/reporting/LinkContracts.h"
#include "varnholt/base/support/QORSysSet.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/naming/services/QORTyxFilterOnInverseLink.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLinkTable.h"
#include "varnholt/virtual_objects/paths/QORTyxVO.h"

#include "varnholt/links/objects/QORTyxLinkIterator.h"
#include "varnholt/links/services/QORTyxInverseLinksOnVOIterator.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"

namespace {

using LinkType = QORTyxFilterOnInverseLink::LinkType;

/// Hands on the links that pass the filter's rules on link types and on virtual objects.
QORInverseLinkVisitor Filtered(const QORTyxFilterOnInverseLink& filter, QORInverseLinkVisitor visitor)
{
    // The filter is held by reference and has to outlive the returned visitor, while the wrapped
    // visitor is moved in and kept.
    return [&filter, visitor = std::move(visitor)](QORTyxLinkInterface& link) {
        if (!QORSymbolicLink::IsFilteredByLinkType(link, filter)
            && !QORSymbolicLink::IsFilteredByVirtualObject(link, filter))
            visitor(link);
    };
}

}  // namespace

void QORTyxUntier::operator()(QORTyxLinkInterface& link) const
{
    static_cast<void>(link.ResetBinding());  // untying answers nobody
}

// The set is made with the first virtual object, so a null set means that none was ever added
// here. Adding the same object twice is reported.
void QORSymbolicLink::AddPointingVO(QORTyxVO& object)
{
    if (!m_pointingVOs)
        m_pointingVOs = std::make_shared<QORSysSet>();
    const bool isNew = m_pointingVOs->Insert(&object);
    QOR_LINK_DEV_REQUIRE(isNew, Usage, "res == 1", "gestion des liens inverses VO, 2 instances identiques", *this);
}

void QORSymbolicLink::RemovePointingVO(QORTyxVO& object)
{
    // With no set at all there is nothing to take out, and that counts as done. Only an object
    // missing from an existing set is reported. The set stays allocated when its last object
    // leaves.
    const bool isGone = !m_pointingVOs || m_pointingVOs->Remove(&object);
    QOR_LINK_DEV_REQUIRE(isGone, Usage, "res == 1", "gestion des liens inverses VO, 2 instances identiques", *this);
}

QORListValQORBaseUnknown_var QORSymbolicLink::GetInverseLinks()
{
    QORTyxLinkError::QORTyxBrokenContratLow(QORTyxLinkError::Usage,
                                            "QORISymbolicLink::GetInverseLinks method has been de-activated please "
                                            "migrate on QORTyxLinkApplicativeServices API",
                                            "0", *this);
    return {};
}

HRESULT QORSymbolicLink::GetInverseLinks(QORListValQORBaseUnknown_var& sources, const QORTyxFilterOnInverseLink& filter)
{
    return GetInverseLinks(sources, filter, QORComponentId());
}

HRESULT QORSymbolicLink::GetInverseLinks(QORListValQORBaseUnknown_var& sources, const QORTyxFilterOnInverseLink& filter,
                                         const QORComponentId& path)
{
    // The append step does not test the rule on virtual objects, which is why the visitor also
    // goes through Filtered below.
    const auto collect = [&](QORTyxLinkInterface& link) {
        AppendSourceToListIfNotFiltered(&link, filter, path, sources);
    };
    VisitInverLinks(Filtered(filter, collect), filter.GetIncludingVOFilter());
    // The answer is about the whole list, which is not cleared here: entries that the caller
    // passed in count as well.
    return YesOrNo(!sources.IsEmpty());
}

QORTyxLinkSourceIterator* QORSymbolicLink::GetPointingSources(const QORTyxFilterOnInverseLink& filter)
{
    // The filter goes to the iterator unapplied, so a non-null result does not promise that a
    // source matches.
    return m_inverseLinks.Size() > 0
               ? new QORTyxLinkSourceIterator(m_inverseLinks.ToVector<QORTyxLinkInterface>(), filter)
               : nullptr;
}

QORTyxInverseLinksOnVOIteratorImpl* QORSymbolicLink::CreateInverseLinksOnVOIterator(QORILinkableObject& linkable)
{
    const QORSymbolicLink* link = Locate(&linkable);
    // Null stands for an object without a symbolic link or without a set. A set that has been
    // emptied still gives an iterator, over nothing.
    if (!link || !link->m_pointingVOs)
        return nullptr;
    return new QORTyxInverseLinksOnVOIteratorImpl{link->m_pointingVOs->ToVector()};
}

void QORSymbolicLink::VisitInverLinks(const QORInverseLinkVisitor& visitor, bool throughVOs)
{
    // A visitor may let go of the last other reference to this link, whose members are still read
    // after each visit.
    const QORRef<QORSymbolicLink> self(this);
    if (m_inverseLinks.Size() > 0) {
        // A visit may rebuild this link under a new name, which takes the set along: the rest is visited there.
        QORRef<QORSymbolicLink> holder = self;
        // The loop runs over a copy, because a visitor such as the untier may change the set. Take
        // links A, B and C: if visiting A rebuilds this link, its own set is empty at B, the
        // rebuilt link is located through the pointed object, and B and C are looked up in that
        // one's set.
        for (QORTyxLinkInterface* link : m_inverseLinks.ToVector<QORTyxLinkInterface>()) {
            if (holder->m_inverseLinks.Size() == 0 && m_pointed.IsAlive()) {
                if (QORSymbolicLink* const rebuilt = Locate(m_pointed.Get()))
                    holder = rebuilt;
            }
            if (holder->m_inverseLinks.Locate(link))  // the visit of an earlier link may have destroyed this one
                visitor(*link);
        }
    }
    if (!throughVOs || !m_pointingVOs)
        return;
    const std::vector<QORBaseUnknown*> objects = m_pointingVOs->ToVector();
    // The copy into owning references keeps each object alive until the loop ends, whatever the
    // visits release.
    for (const QORBaseUnknown_var& object : std::vector<QORBaseUnknown_var>(objects.begin(), objects.end())) {
        // Passing false stops after one level: virtual objects that point at this virtual object
        // are not followed, so a cycle among them cannot recurse.
        if (QORSymbolicLink* link = Locate(object.Get()))
            link->VisitInverLinks(visitor, false);
    }
}

void QORSymbolicLink::OnInversesLinksOnDoc(QORDocument* document, const QORInverseLinkVisitor& visitor, bool throughVOs)
{
    // The filter and the visitor built on it are locals taken by reference, so the visit has to
    // run before VisitOnDocLinks returns.
    const QORTyxFilterOnInverseLink filter(nullptr, LinkType::All, throughVOs);
    const QORInverseLinkVisitor filtered = Filtered(filter, visitor);
    // A visit that may not run now is reported by the table.
    static_cast<void>(QORLinkResolutionSpace::GetLinkResolutionSpace(document)->GetSymbolicLinkTable().VisitOnDocLinks(
        document, [&](QORSymbolicLink& link) { link.VisitInverLinks(filtered, throughVOs); }));
}

void QORSymbolicLink::UntieLink()
{
    // Links that point at the virtual objects in the set stay tied, since the visit does not go
    // through them.
    VisitInverLinks(Filtered(QORTyxFilterOnInverseLink::DefaultFilter, QORTyxUntier()), false);
}

// True means that the link was filtered out. False covers both an appended source and a null link,
// so it does not prove that the list grew.
bool QORSymbolicLink::AppendSourceToListIfNotFiltered(QORTyxLinkInterface* link,
                                                      const QORTyxFilterOnInverseLink& filter,
                                                      const QORComponentId& path, QORListValQORBaseUnknown_var& sources)
{
    if (!link)
        return false;
    // A link without a source gives a null object and is filtered out by the next test.
    const QORBaseUnknown_var source = link->GetSource() ? link->GetPointingObject() : nullptr;
    if (!source.IsAlive() || (filter.GetLateTypeFilter() && !source->IsAKindOf(filter.GetLateTypeFilter())))
        return true;
    if (IsFilteredByLinkType(*link, filter) || IsFilteredByPathOfInstances(*link, path)
        || IsFilteredByAttributeName(*link, filter))
        return true;
    sources.Append(source);
    return false;
}

bool QORSymbolicLink::IsFilteredByLinkType(QORTyxLinkInterface& link, const QORTyxFilterOnInverseLink& filter)
{
    switch (filter.GetLinkTypeFilter()) {
    case LinkType::Attribute:
        return link.GetPointingLinkType() != QORTyxLinkPointingBehavior::kAttributeLink;
    case LinkType::Import:
        return link.GetPointingLinkType() != QORTyxLinkPointingBehavior::kImportLink;
    case LinkType::All:
        return false;
    }
    QOR_FAIL("0");
}

bool QORSymbolicLink::IsFilteredByVirtualObject(QORTyxLinkInterface& link, const QORTyxFilterOnInverseLink& filter)
{
    // A link is rejected only when three things hold together: the filter excludes virtual
    // objects, the link carries a virtual object legacy, and the environment does not ignore that
    // legacy.
    return !filter.GetIncludingVOFilter() && link.GetVOLegacy() != QORTyxVOLegacy::VO_None
           && !QORIxoDevStatus::env().ignoreVirtualObjectLegacy;
}

bool QORSymbolicLink::IsFilteredByAttributeName(QORTyxLinkInterface& link, const QORTyxFilterOnInverseLink& filter)
{
    const QORUnicodeString& wanted = filter.GetAttributeNameFilter();
    // A null name accepts every link. Once a name is wanted, a link without a source has none to
    // compare and is rejected.
    return !wanted.IsNull() && (!link.GetSource() || link.GetSource()->GetAttributeName() != wanted);
}

bool QORSymbolicLink::IsFilteredByPathOfInstances(QORTyxLinkInterface& link, const QORComponentId& path)
{
    if (path.IsNull())
        return false;
    // A link without a relation has no component to compare, so it passes for a simple path and is
    // rejected for a complex one.
    if (!link.GetRelation())
        return path.IsComplex();
    QORComponentId pointed;
    // A failure to get the component rejects the link even for a simple path; the comparison
    // itself counts only for a complex one.
    return FAILED(link.GetPointedComponent(pointed)) || (path.IsComplex() && pointed != path);
}
