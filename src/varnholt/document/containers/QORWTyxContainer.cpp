#include "varnholt/document/containers/QORWTyxContainer.h"

#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/document/containers/QORIUserId.h"
#include "varnholt/document/containers/QORIUuid.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/platform/errors/Assertions.h"

#include <string_view>

namespace {

constexpr std::string_view kRootType = "QOR_Model";
constexpr std::string_view kCompoundType = "QORCompoundCont";
constexpr std::string_view kContainerType = "QORContainer";
constexpr std::string_view kElementType = "QORElement";

/// Elements have plugs too. The nearer of the two ancestors decides.
bool IsContainer(const QORITyxPlug& plug)
{
    for (const QORMetaClass* type = plug.GetMetaObject(); type; type = type->GetParent()) {
        if (type->IsA() == kContainerType)
            return true;
        if (type->IsA() == kElementType)
            return false;
    }
    return true;
}

void AppendDirectSubContainers(QORITyxPlug& plug, std::vector<QORWTyxContainer>& containers)
{
    for (const QORITyxPlug_var& subContainer : plug.GetSubContainers()) {
        if (QORWTyxContainer wrapper(subContainer.Get()); wrapper.GetPlug())
            containers.push_back(std::move(wrapper));
    }
}

}  // namespace

QORWTyxContainer& QORWTyxContainer::operator=(QORBaseUnknown* object)
{
    m_plug = QORImplOf(object);
    if (m_plug && !IsContainer(*m_plug))
        m_plug.Reset();
    return *this;
}

QORWTyxContainer& QORWTyxContainer::BindToRootContainer(const QORDocument* document)
{
    const QORDocumentPrivateData* data = document ? document->GetPrivateData() : nullptr;
    m_plug = data ? data->GetRootContainer() : nullptr;
    return *this;
}

QORWTyxContainer& QORWTyxContainer::BindToCompoundContainer(const QORDocument* document)
{
    // The first of the root's own containers that is the compound one, without a list of them all: a save asks for it
    // several times.
    if (const QORWTyxContainer root = QORWTyxContainer().BindToRootContainer(document); root.IsValid()) {
        for (const QORITyxPlug_var& subContainer : root.m_plug->GetSubContainers()) {
            if (const QORWTyxContainer candidate(subContainer.Get()); candidate.GetPlug() && candidate.IsCompound())
                return *this = candidate;
        }
    }
    return *this = nullptr;
}

QORWTyxContainer& QORWTyxContainer::BindToApplicativeContainer(const QORDocument* document,
                                                               const QORUnicodeString& userId)
{
    for (const QORWTyxContainer& candidate : GetApplicativeContainers(document)) {
        if (const QORIUserId_var named = candidate.m_plug; named && named->GetUserId() == userId)
            return *this = candidate;
    }
    return *this = nullptr;
}

std::vector<QORWTyxContainer> QORWTyxContainer::GetApplicativeContainers(const QORDocument* document)
{
    return QORWTyxContainer().BindToCompoundContainer(document).GetSubContainers(QORSubContainers::Direct);
}

bool QORWTyxContainer::IsValid() const
{
    return m_plug && !GetImpl()->IsNull();
}

QORBaseUnknown* QORWTyxContainer::GetImpl() const
{
    return QORImplOf(m_plug.Get());
}

QORDocument* QORWTyxContainer::GetDocument() const
{
    return IsValid() ? m_plug->GetDocument() : nullptr;
}

QORRef<QORBaseUnknown> QORWTyxContainer::GetRootContainer() const
{
    return QORWTyxContainer().BindToRootContainer(GetDocument()).GetImpl();
}

QORRef<QORBaseUnknown> QORWTyxContainer::GetCompoundContainer() const
{
    return QORWTyxContainer().BindToCompoundContainer(GetDocument()).GetImpl();
}

QORWTyxContainer QORWTyxContainer::GetParent(bool exceptRoot) const
{
    if (!IsValid())
        return {};
    const QORWTyxContainer parent(m_plug->GetParent().Get());
    return exceptRoot && parent.GetLateType() == kRootType ? QORWTyxContainer() : parent;
}

std::vector<QORWTyxContainer> QORWTyxContainer::GetSubContainers(QORSubContainers which) const
{
    std::vector<QORWTyxContainer> containers;
    if (!IsValid())
        return containers;

    if (which == QORSubContainers::SelfAndDirect || which == QORSubContainers::SelfAndDescendants)
        containers.push_back(*this);
    const std::size_t firstChild = containers.size();
    AppendDirectSubContainers(*m_plug, containers);
    if (which == QORSubContainers::Descendants || which == QORSubContainers::SelfAndDescendants) {
        for (std::size_t i = firstChild; i < containers.size(); ++i)
            AppendDirectSubContainers(*containers[i].m_plug, containers);
    }
    return containers;
}

QORUuid QORWTyxContainer::GetUuid() const
{
    if (!IsValid())
        return QORUuid::Null();
    const QORIUuid_var identified = m_plug;
    const QORUuid* uuid = identified ? identified->GetUuid() : nullptr;
    QOR_ASSERT_TEXT(uuid, "pUuid");
    return *uuid;
}

QORUnicodeString QORWTyxContainer::GetUserId() const
{
    const QORIUserId_var named = m_plug;
    return IsValid() && named ? named->GetUserId() : QORUnicodeString();
}

QORUnicodeString QORWTyxContainer::GetLateType() const
{
    return IsValid() ? GetImpl()->IsA() : "";
}

bool QORWTyxContainer::IsRoot() const
{
    const QORRef<QORBaseUnknown> root = GetRootContainer();
    return root && m_plug->IsEqual(root.Get());
}

bool QORWTyxContainer::IsCompound() const
{
    return m_plug && GetImpl()->IsA() == kCompoundType;
}

bool QORWTyxContainer::IsApplicative(bool directOnly) const
{
    for (QORWTyxContainer parent = GetParent(false); parent.m_plug; parent = parent.GetParent(false)) {
        if (parent.IsCompound())
            return true;
        if (directOnly)
            break;
    }
    return false;
}

HRESULT QORWTyxContainer::IsLoaded() const
{
    if (!IsValid())
        return E_INVALIDARG;
    switch (m_plug->GetLoadState()) {
    case QORContainerLoadState::Loaded:
        return S_OK;
    case QORContainerLoadState::NotLoaded:
        return S_FALSE;
    case QORContainerLoadState::Denied:
        return E_ACCESSDENIED;
    case QORContainerLoadState::Failed:
        return E_FAIL;
    }
    QOR_FAIL("0");
}

HRESULT QORWTyxContainer::Load() const
{
    const HRESULT loaded = IsLoaded();
    if (loaded != S_FALSE)
        return loaded == S_OK ? S_FALSE : loaded;
    const QORIPersistStorage_var persistent = m_plug;
    return persistent && SUCCEEDED(persistent->Load(nullptr)) ? S_OK : E_FAIL;
}
