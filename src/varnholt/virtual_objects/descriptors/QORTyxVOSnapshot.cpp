#include "varnholt/virtual_objects/descriptors/QORTyxVOSnapshot.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/platform/components/ComponentInterfaces.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORITyxVOSnapshotAbstract.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/object/QORIAlias.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/QORQuvMlkTracker.h"
#include "varnholt/virtual_objects/paths/QORLinkableObjectAdapterForVO.h"
#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"

using Descriptor = PLMTyxVirtualObjectDescriptorImpl;
using varnholt::DescribedVirtualObject;

namespace {

constinit QORQuvMlkTracker tracker("QORTyxVOSnapshot");

class QORTyxVOSnapshotLinkableObject : public QORLinkableObjectAdapterForVO {
    QOR_CLASS(QORTyxVOSnapshotLinkableObject, QORLinkableObjectAdapterForVO);

public:
    bool IsEqual(const QORBaseUnknown* other) const override { return GetImpl()->IsEqual(other); }

    void SetAlias(const QORUnicodeString&) {}

    QORUnicodeString GetAlias()
    {
        QORListValQORBaseUnknown_var path;
        // A path without its target gives the aliases it has.
        static_cast<void>(QORPrivateServicesForVO::GetListForVOWithULRResult(GetImpl(), path));
        return QORPrivateServicesForVO::JoinAliases(path);
    }
};

class QORTyxCtxSnapshotLinkableObject : public QORLinkableObjectAdapterForVO {
    QOR_CLASS(QORTyxCtxSnapshotLinkableObject, QORLinkableObjectAdapterForVO);
};

/// A snapshot never changes; the stamp of a link to it comes from the link's relation.
class SnapshotStamp : public QORITyxLinkSynchroStamp {
public:
    [[nodiscard]] HRESULT GetSynchroStamp(QORQuvAny&, QORQuvAny&) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT Update() { return S_FALSE; }
    bool IsUpToDate() { return true; }
    int GetUpdateStamp() { return 0; }
};

class QORTyxVOSnapshotLinkSynchroStamp : public SnapshotStamp {
    QOR_CLASS(QORTyxVOSnapshotLinkSynchroStamp, QORITyxLinkSynchroStamp);
};

class QORTyxCtxSnapshotLinkSynchroStamp : public SnapshotStamp {
    QOR_CLASS(QORTyxCtxSnapshotLinkSynchroStamp, QORITyxLinkSynchroStamp);
};

class QORPLMLinkable : public QORIPLMLinkable {
    QOR_CLASS(QORPLMLinkable, QORIPLMLinkable);

public:
    [[nodiscard]] HRESULT GetPLMComponent(QORBaseUnknown* linkable, QORIPLMComponent*& component) override
    {
        component = nullptr;
        if (!linkable)
            return E_INVALIDARG;
        try {
            QORComponentId id;
            static_cast<void>(QORComponentId::FindAlreadyAssociatedComponentObject(linkable, id));  // null for none
            component = QORIPLMComponent_var(id.GetObjectInSession()).Detach();
        } catch (const QORError&) {
            return E_INVALIDARG;
        }
        return component ? S_OK : E_INVALIDARG;
    }
};

}  // namespace

QOR_ANSWERS(QORTyxVOSnapshot, QORITyxVirtualObject, QORITyxVOSnapshotAbstract, QORIVO);
QOR_DEFINE_EXTENSION(QORTyxVOSnapshotLinkableObject, "QORTyxVOSnapshot", QORExtensionKind::Cache);
QOR_ANSWERS(QORTyxVOSnapshotLinkableObject, QORILinkableObject, QORIAlias);
QOR_DEFINE_EXTENSION(QORTyxVOSnapshotLinkSynchroStamp, "QORTyxVOSnapshot", QORExtensionKind::Data);
QOR_ANSWERS(QORTyxVOSnapshotLinkSynchroStamp, QORITyxLinkSynchroStamp, QORITyxUpdate);

QOR_ANSWERS(QORTyxCtxSnapshot, QORITyxVirtualObject);
QOR_DEFINE_EXTENSION(QORTyxCtxSnapshotLinkableObject, "QORTyxCtxSnapshot", QORExtensionKind::Cache);
QOR_ANSWERS(QORTyxCtxSnapshotLinkableObject, QORILinkableObject);
QOR_DEFINE_EXTENSION(QORTyxCtxSnapshotLinkSynchroStamp, "QORTyxCtxSnapshot", QORExtensionKind::Data);
QOR_ANSWERS(QORTyxCtxSnapshotLinkSynchroStamp, QORITyxLinkSynchroStamp, QORITyxUpdate);

QOR_CREATABLE(QORPLMLinkable);
QOR_ANSWERS(QORPLMLinkable, QORIPLMLinkable);

DescribedVirtualObject::DescribedVirtualObject(PLMITyxVirtualObjectDescriptor* iVODescriptor)
{
    QOR_ASSERT(iVODescriptor);  // the caller's contract
    m_descriptor = QORMakeRef<Descriptor>(*Descriptor::Of(iVODescriptor));
}

HRESULT DescribedVirtualObject::GetPathOfFirstInstances(QORListPtrQORIPLMComponent& instances)
{
    return m_descriptor->GetPathOfInstances(instances);
}

HRESULT DescribedVirtualObject::GetRepInstance(QORIPLMComponent*& instance)
{
    return m_descriptor->GetInstanceOfRepresentation(instance);
}

HRESULT DescribedVirtualObject::GetTarget(QORBaseUnknown*& target)
{
    return m_descriptor->GetTarget(target);
}

HRESULT DescribedVirtualObject::GetRoot(QORIPLMComponent*& root)
{
    return m_descriptor->GetRootReference(root);
}

HRESULT DescribedVirtualObject::GetObjectInContext(QORTyxObjectInContext*& object)
{
    return m_descriptor->GetObjectInContext(object);
}

QORTyxVOSnapshot::QORTyxVOSnapshot(PLMITyxVirtualObjectDescriptor* descriptor)
    : DescribedVirtualObject(descriptor)
    , m_hashKey(GetDescriptor().ComputeHashKey())
{
    tracker.ReportConstruction(this);
}

QORTyxVOSnapshot::~QORTyxVOSnapshot()
{
    tracker.ReportDestruction(this);
}

std::uint32_t QORTyxVOSnapshot::AddRef()
{
    const std::uint32_t count = QORBaseUnknown::AddRef();
    tracker.ReportAddRef(this, count - 1);
    return count;
}

std::uint32_t QORTyxVOSnapshot::Release()
{
    if (QORQuvMlkTracker::IsActive()) {
        // The hooks are told the count before the release, read by a reference taken and given back.
        tracker.ReportRelease(this, QORBaseUnknown::AddRef() - 1);
        QORBaseUnknown::Release();
    }
    return QORBaseUnknown::Release();
}

bool QORTyxVOSnapshot::IsEqual(const QORBaseUnknown* other) const
{
    const auto* const snapshot = QORSysDynamicCast<QORTyxVOSnapshot>(other);
    return snapshot && GetDescriptor().Compare(&snapshot->GetDescriptor()) == S_OK;
}

bool QORTyxVOSnapshot::IsNull() const
{
    return GetDescriptor().ComputeIsNull();
}

HRESULT QORTyxVOSnapshot::GetVOFactory(QORIVOFactory*& factory) const
{
    factory = new QORVOSnapshotFactory;
    return S_OK;
}

HRESULT QORVOSnapshotFactory::CreateVO(const QORListPtrQORBaseUnknown&, const QORTyxVOUpdateFlavour&, QORBaseUnknown*&)
{
    return E_NOTIMPL;
}

HRESULT QORVOSnapshotFactory::CreateVOForList(const QORListPtrQORBaseUnknown& path,
                                              const QORTyxVOUpdateFlavour& flavour, QORBaseUnknown*& object)
{
    return CreateVO(path, flavour, object);
}

HRESULT QORVOSnapshotFactory::GetName(QORUnicodeString&)
{
    QOR_FAIL("0");
}

HRESULT QORVOSnapshotFactory::GetListForVO(QORBaseUnknown* object, QORListPtrQORBaseUnknown& path,
                                           QORTyxVOUpdateFlavour& flavour)
{
    const QORITyxVirtualObject_var virtualObject(object);
    QORRef<QORIPLMComponent> repInstance;
    QORBaseUnknown_var target;
    if (!path.IsEmpty() || !virtualObject || FAILED(virtualObject->GetRepInstance(repInstance.Out()))
        || FAILED(virtualObject->GetTarget(target.Out())))
        return E_FAIL;

    flavour.SetUpdateFlavour(QORTyxVOUpdateFlavour::UpdateFlavour::TargetInContext);
    QORListPtrQORIPLMComponent instances;
    if (FAILED(virtualObject->GetPathOfFirstInstances(instances)))
        return E_FAIL;

    // The session keeps the components alive, and the snapshot its target.
    for (QORIPLMComponent* instance : instances) {
        if (const auto held = QORRef<QORIPLMComponent>::Adopt(instance))
            path.Append(held->GetImpl());
    }
    if (repInstance)
        path.Append(repInstance->GetImpl());
    if (target)
        path.Append(target.Get());
    return S_OK;
}

HRESULT QORTyxVOSnapshotFactoryAdapter::GetVOSnapshot2(PLMITyxVirtualObjectDescriptor* descriptor,
                                                       QORILinkableObject*& snapshot)
{
    if (!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLO_Absorption_Unicity))
        return GetVOSnapshot(descriptor, snapshot);
    if (!descriptor)
        return E_INVALIDARG;

    QORILinkableObject_var made;
    static_cast<void>(GetVOSnapshot(descriptor, made.Out()));  // asserted below
    QOR_ASSERT_TEXT(made, "!!TempVOSnapshot");
    if (QORComponentId keeper; SUCCEEDED(Descriptor::Of(descriptor)->GetFactory(keeper, true))) {
        const QORITyxVOSnapshotAbstract_var face(made);
        if (!face)
            return E_FAIL;
        if (QORITyxVOSnapshotAbstract* kept = keeper.LocateVOSnapshot(*face))
            made = kept;
        else
            static_cast<void>(keeper.InsertVOSnapshot(*face));  // a keeper that cannot keep it leaves it unshared
    }
    snapshot = made.Detach();
    return snapshot ? S_OK : E_FAIL;
}
