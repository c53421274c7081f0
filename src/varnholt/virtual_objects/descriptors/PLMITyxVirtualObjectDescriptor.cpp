/*
 * Carries the overloads that take lists of pointers, or a plain object pointer, over to the
 * virtual ones: a getter fills a local path and hands its references to the list, and a setter
 * copies the list into a path first.
 */
#include "varnholt/virtual_objects/descriptors/PLMITyxVirtualObjectDescriptor.h"

#include "varnholt/platform/components/QORIComponent.h"

namespace {

using Path = PLMITyxVirtualObjectDescriptor::Path;

// `Detach` moves the references out of the path without releasing them, so they now belong to
// whoever holds the list. A path left empty adds nothing.
[[nodiscard]] HRESULT HandOver(HRESULT result, Path& path, QORListPtrQORIPLMComponent& list)
{
    for (QORRef<QORIPLMComponent>& component : path)
        list.Append(component.Detach());
    return result;
}

}  // namespace

HRESULT PLMITyxVirtualObjectDescriptor::GetPathOfInstances(QORListPtrQORIPLMComponent& list)
{
    Path path;
    return list.IsEmpty() ? HandOver(GetPathOfInstances(path), path, list) : E_INVALIDARG;
}

HRESULT PLMITyxVirtualObjectDescriptor::GetPathOfContextInstances(QORListPtrQORIPLMComponent& list)
{
    Path path;
    return list.IsEmpty() ? HandOver(GetPathOfContextInstances(path), path, list) : E_INVALIDARG;
}

HRESULT PLMITyxVirtualObjectDescriptor::SetPathOfInstances(const QORListPtrQORIPLMComponent& list)
{
    return SetPathOfInstances(Path(list.begin(), list.end()));
}

HRESULT PLMITyxVirtualObjectDescriptor::SetPathOfContextInstances(const QORListPtrQORIPLMComponent& list)
{
    return SetPathOfContextInstances(Path(list.begin(), list.end()));
}

HRESULT PLMITyxVirtualObjectDescriptor::GetTarget(QORBaseUnknown*& target)
{
    return GetTarget(reinterpret_cast<void**>(&target), QORBaseUnknown::ClassId());
}
