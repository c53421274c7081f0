/*
 * Collects the external links of a loaded container by asking each direct member whether it is a
 * link, holds links, or both.
 */
#include "varnholt/document/containers/QOREContExternalLinks.h"

#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/containers/QORIPersistStorage.h"

HRESULT QOREContExternalLinks::GetExternalLinks(std::vector<QORIExternalLink_var>& links)
{
    if (QORIPersistStorage_var(GetImpl())->IsLoaded() != S_OK)
        return S_OK;

    for (const QORBaseUnknown_var& member : QORIContainer_var(GetImpl())->ListMembers(QORBaseUnknown::ClassName())) {
        // Checked first, so a sub-container is skipped even if it answers one of the link
        // interfaces.
        if (QORIContainer_var(member))
            continue;
        if (const QORIExternalLink_var link = member)
            links.push_back(link);
        // Not an alternative to the test above: a member that answers both interfaces adds itself
        // and then its own links.
        if (const QORIExternalLinks_var holder = member)
            // Always S_OK: a member that is not loaded adds no links.
            static_cast<void>(holder->GetExternalLinks(links));
    }
    return S_OK;
}
