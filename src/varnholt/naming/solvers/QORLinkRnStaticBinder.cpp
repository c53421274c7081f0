/*
 * Binds a relative name in two stages: Bind first has the root solver give its symbolic link, then
 * BindBelow searches under that link and gives back the link of the object found. Both stages
 * share m_item, where a lasting failure is kept so that later calls fail at once without
 * searching. The other questions about the name are handed to the root solver, apart from the
 * relative part, which is held here.
 */
#include "varnholt/naming/solvers/QORLinkRnStaticBinder.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/symbolic_links/QORRootSymbolicLinks.h"

using Errors = QORTYXLinkPrivateResolutionError;

namespace {

// A link with root behaviour supplies its own naming context; for another link the pointed object
// is asked for that interface, and the result is empty when it has none.
QORINamingContext_var NamingContextOf(QORSymbolicLink& link)
{
    if (const QORRootSymbolicLinkBehaviour* root = link.GetRootBehaviour())
        return root->GetNamingContext();
    return link.GetPointedObject();
}

}  // namespace

QORLinkRnStaticBinder::QORLinkRnStaticBinder(QORLinkSolver_var root, const QORLinkName& name)
    : m_relativeName(name.GetRn())
    , m_root(std::move(root))
{
    QOR_ASSERT_TEXT(m_root, "_Solver");
    // A constructor has no result to return, so a name that is too long is noted in m_item, which
    // Bind looks at before anything else.
    if (m_relativeName.length() > QORLinkPrivateServices::kMaxRelativeNameSize)
        m_item = Errors::GetLinkErrorResult(HR_LINKSOLVE_NameTooLong);
}

HRESULT QORLinkRnStaticBinder::Bind(QORIBindParameters* parameters, QORSymbolicLink*& link, bool& broken)
{
    link = nullptr;
    broken = m_item != Item::None;
    QOR_RETURN_IF_FAILED(CachedFailure());

    QORSymbolicLink* root = nullptr;
    if (const HRESULT result = m_root->BindSymbolicLink(parameters, root, &broken); FAILED(result)) {
        // Only a lasting link error is remembered, and only while the cache setting is active;
        // after another failure the next Bind asks the root again.
        if (broken && IsALinkError(result) && QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Bind_Cache_Activated))
            m_item = Errors::GetLinkErrorResult(result);
        return result;
    }
    QOR_ASSERT_TEXT(root, "Root");
    const QORRef<QORSymbolicLink> keptRoot = root;  // naming contexts may load and unload
    return BindBelow(*root, parameters, link, broken);
}

HRESULT QORLinkRnStaticBinder::BindBelow(QORSymbolicLink& root, QORIBindParameters* parameters, QORSymbolicLink*& link,
                                         bool& broken)
{
    QORINamingContext_var context = NamingContextOf(root);
    if (!context) {
        m_item = Errors::GetLinkErrorResult(HR_LINKSOLVE_InvalidLink);
        return HR_LINKSOLVE_InvalidLink;
    }

    QORRnParser parser(m_relativeName);
    // The lookup may leave the parser part of the way through the name. With three elements of
    // which two are in session, the search goes on from the second one's object with one element
    // left; with none in session, the parser is rewound and the search starts at the root's
    // context.
    if (QORSymbolicLink* known = QORSymbolicLink::GetSymbolFromContext(root, parser); !known) {
        parser.GoToFirst();
    } else if (parser.IsEnded()) {
        link = known;
        return S_OK;
    } else {
        context = known->GetPointedObject();
        if (!context)
            return Record(HR_LINKSOLVE_InvalidLink, broken);
    }

    QORBaseUnknown_var object;
    const HRESULT result = QORLinkPrivateServices::GetObjectFromDumpedRn(
        context.Get(), parser, parameters, QORILinkableObject::ClassName(), &object.Out());
    if (!object && result != E_NOINTERFACE)
        return Record(result, broken);
    // E_NOINTERFACE is reported as broken to this caller but not put in m_item, so the next Bind
    // searches again.
    if (!object) {
        broken = true;
        return result;
    }

    QOR_ASSERT_TEXT(SUCCEEDED(result), "SUCCEEDED(rc)");
    link = QORSymbolicLink::create(object.Get());
    QOR_ASSERT_TEXT(link, "CSL");
    // The link is handed out even when the roots differ; S_FALSE is still a success code, so a
    // caller that cares has to compare with S_OK.
    return YesOrNo(link->GetRootFather() == root.GetRootFather());
}

HRESULT QORLinkRnStaticBinder::DynamicBindingUpdate(const QORLinkName& name)
{
    if (name.IsVOLocator())
        m_relativeName = _SEQUENCE_octet(name.GetRn());
    return S_OK;
}

void QORLinkRnStaticBinder::SetRelationalContext(QORIxoRelation& relation)
{
    m_root->GetStaticSolver()->SetRelationalContext(relation);
}

void QORLinkRnStaticBinder::PushContextComponent(const QORComponentId& component, bool pointsGubFromZil)
{
    m_root->GetStaticSolver()->PushContextComponent(component, pointsGubFromZil);
}
