#pragma once

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"

namespace varnholt {

/// Checks a caller's list of output relations or links. Working on one ends the validity of its descriptor, so
/// `descriptors` receives those that must stay alive meanwhile.
template <class Object>
[[nodiscard]] HRESULT HoldAccessible(const QORListPtr<Object>& objects, const char* expected, const char* reason,
                                     HeldDescriptors& descriptors)
{
    for (const Object* const object : objects) {
        if (!object) {
            QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Usage, reason, expected);
            return E_INVALIDARG;
        }
        if (!object->CanAccess())
            return E_ACCESSDENIED;
        if constexpr (std::is_same_v<Object, QORTyxLinkProperties>)
            descriptors.Insert(object->GetOutputRelation()->GetDescriptor());
        else
            descriptors.Insert(object->GetDescriptor());
    }
    return S_OK;
}

/// Stops at the first failure. Answers what the last step did; S_OK without one.
template <class Range, class Step>
[[nodiscard]] HRESULT UntilFailure(const Range& items, Step step)
{
    HRESULT result = S_OK;
    for (auto item = items.begin(); item != items.end() && SUCCEEDED(result); ++item)
        result = step(*item);
    return result;
}

}  // namespace varnholt
