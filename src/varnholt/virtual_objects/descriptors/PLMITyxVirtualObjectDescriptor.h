#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

#include <vector>

class QORILinkableObject;
class QORIPLMComponent;
class QORTyxObjectInContext;
QOR_HANDLE(PLMITyxVirtualObjectDescriptor);
QOR_HANDLE(PLMITyxVirtualObjectDescriptorFactory);
QOR_HANDLE(QORITyxCtxSnapshotFactory);
QOR_HANDLE(QORITyxVOSnapshotFactory);

/// Designates an object as seen through a path: instances, then perhaps an instance of a representation, then perhaps
/// a target. It may also have a context, which is such a path without a target.
///
/// A getter refuses an output that is filled already (E_INVALIDARG), answers S_FALSE when there is nothing to give,
/// and gives references, also in a list of pointers.
class PLMITyxVirtualObjectDescriptor : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(PLMITyxVirtualObjectDescriptor, QORBaseUnknown, "4018CCA6-2B02-46FA-A610-2212F3EA3FAE");

public:
    using Path = std::vector<QORRef<QORIPLMComponent>>;

    /// Which parts a descriptor has.
    struct Kind {
        bool hasPath = false;
        bool hasInstanceOfRepresentation = false;
        bool hasTarget = false;
        bool hasPathOfContextInstances = false;
        bool hasContextInstanceOfRepresentation = false;

        bool HasInstances() const { return hasPath || hasInstanceOfRepresentation; }
        bool HasContext() const { return hasPathOfContextInstances || hasContextInstanceOfRepresentation; }
    };

    [[nodiscard]] virtual HRESULT GetPathOfInstances(Path& path) = 0;
    [[nodiscard]] virtual HRESULT GetInstanceOfRepresentation(QORIPLMComponent*& instance) = 0;
    [[nodiscard]] virtual HRESULT GetTarget(void** target, const IID& interfaceId) = 0;
    [[nodiscard]] virtual HRESULT GetPathOfContextInstances(Path& path) = 0;
    [[nodiscard]] virtual HRESULT GetContextInstanceOfRepresentation(QORIPLMComponent*& instance) = 0;
    /// The reference in which the path begins.
    [[nodiscard]] virtual HRESULT GetRootReference(QORIPLMComponent*& root) = 0;
    [[nodiscard]] virtual HRESULT GetObjectInContext(QORTyxObjectInContext*& object) = 0;
    /// The target counts when it answers that interface.
    virtual Kind GetKind(const IID& interfaceId = QORBaseUnknown::ClassId()) = 0;

    /// E_INVALIDARG unless every element is an instance.
    [[nodiscard]] virtual HRESULT SetPathOfInstances(const Path& path) = 0;
    [[nodiscard]] virtual HRESULT SetPathOfContextInstances(const Path& path) = 0;
    /// These three take null for none, and answer E_FAIL for an object of the wrong sort.
    [[nodiscard]] virtual HRESULT SetInstanceOfRepresentation(QORIPLMComponent* instance) = 0;
    [[nodiscard]] virtual HRESULT SetContextInstanceOfRepresentation(QORIPLMComponent* instance) = 0;
    [[nodiscard]] virtual HRESULT SetTarget(QORBaseUnknown* target) = 0;
    [[nodiscard]] virtual HRESULT Reset() = 0;

    /// Whether each element lies in what the one before it instantiates. `QORError::QORGetLastError` tells why not.
    [[nodiscard]] virtual HRESULT CheckValidity() = 0;

    /// S_OK for equal, S_FALSE for different, E_INVALIDARG for an empty handle.
    [[nodiscard]] virtual HRESULT Compare(const PLMITyxVirtualObjectDescriptor_var& other) = 0;
    virtual bool ArePathsOfInstancesIdentical(const PLMITyxVirtualObjectDescriptor_var& other) = 0;
    virtual bool AreInstancesOfRepresentationIdentical(const PLMITyxVirtualObjectDescriptor_var& other) = 0;
    virtual bool AreTargetsIdentical(const PLMITyxVirtualObjectDescriptor_var& other) = 0;
    virtual bool ArePathsOfContextInstancesIdentical(const PLMITyxVirtualObjectDescriptor_var& other) = 0;
    virtual bool AreContextInstancesOfRepresentationIdentical(const PLMITyxVirtualObjectDescriptor_var& other) = 0;

    // The same with lists of pointers.
    [[nodiscard]] HRESULT GetPathOfInstances(QORListPtr<QORIPLMComponent>& path);
    [[nodiscard]] HRESULT GetPathOfContextInstances(QORListPtr<QORIPLMComponent>& path);
    [[nodiscard]] HRESULT SetPathOfInstances(const QORListPtr<QORIPLMComponent>& path);
    [[nodiscard]] HRESULT SetPathOfContextInstances(const QORListPtr<QORIPLMComponent>& path);
    [[nodiscard]] HRESULT GetTarget(QORBaseUnknown*& target);
};

/// Made by the name "PLMTyxVirtualObjectDescriptorFactory".
class PLMITyxVirtualObjectDescriptorFactory : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(PLMITyxVirtualObjectDescriptorFactory, QORBaseUnknown,
                          "7D06CD63-4784-4072-A628-F944879FEFCE");

public:
    [[nodiscard]] virtual HRESULT Create(PLMITyxVirtualObjectDescriptor_var& descriptor) = 0;
    /// The descriptor of a virtual object, or of an object that lies in a component; E_FAIL for any other.
    [[nodiscard]] virtual HRESULT Create(QORBaseUnknown* object, PLMITyxVirtualObjectDescriptor_var& descriptor) = 0;
};

/// Answered by a component with which a path may begin: makes the object that stands for a descriptor.
class QORITyxVOSnapshotFactory : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxVOSnapshotFactory, QORBaseUnknown);

public:
    /// May give a snapshot that exists already.
    [[nodiscard]] virtual HRESULT GetVOSnapshot2(PLMITyxVirtualObjectDescriptor* descriptor,
                                                 QORILinkableObject*& snapshot) = 0;
    /// Always a new one.
    [[nodiscard]] virtual HRESULT GetVOSnapshot(PLMITyxVirtualObjectDescriptor* descriptor,
                                                QORILinkableObject*& snapshot) = 0;
};

/// The same for a descriptor that has a context.
class QORITyxCtxSnapshotFactory : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxCtxSnapshotFactory, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT GetCtxSnapshot(PLMITyxVirtualObjectDescriptor* descriptor,
                                                 QORILinkableObject*& snapshot) = 0;
};
