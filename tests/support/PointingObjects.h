#pragma once

#include "varnholt/links/services/QORTyxLinkApplicativeServices.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"

#include <vector>

namespace varnholt::test {

/// What a search for pointing objects has put in its list, as the objects themselves.
inline std::vector<QORBaseUnknown*> ImplsOf(const QORListValQORBaseUnknown_var& pointing)
{
    std::vector<QORBaseUnknown*> objects;
    for (const QORBaseUnknown_var& object : pointing)
        objects.push_back(object->GetImpl());
    return objects;
}

/// The objects in session whose links through attributes point at `target`.
inline std::vector<QORBaseUnknown*> PointingAt(QORBaseUnknown* target)
{
    QORListValQORBaseUnknown_var pointing;
    // S_FALSE for none: the list tells.
    static_cast<void>(
        QORTyxLinkApplicativeServices::FindPointingObjectsInSession(QORILinkableObject_var(target).Get(), pointing));
    return ImplsOf(pointing);
}

}  // namespace varnholt::test
