#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/virtual_objects/descriptors/PLMITyxVirtualObjectDescriptor.h"

QOR_HANDLE(QORITyxUniversalLink);
class QORTyxUniversalLinkImpl;
namespace varnholt {
struct TargetFaces;
}

/// Handles virtual objects without regard to their generation.
class QORTyxVOServices {
public:
    /// What `GetVODescriptor` leaves out.
    struct Exclusions {
        bool noVOPath = false;
        bool noContextualLink = false;
        /// An object that merely lies in a component gets no descriptor.
        bool voAndContextualLinkOnly = false;
    };
    /// Which face of a target that is a universal link result is checked.
    enum class ValidityKind { StaticTarget = 0, ResultTarget = 1 };

    /// E_FAIL when the object has none.
    [[nodiscard]] static HRESULT GetVODescriptor(QORBaseUnknown* object, PLMITyxVirtualObjectDescriptor_var& descriptor,
                                                 Exclusions exclusions);
    /// These two leave out what the feature switches say, the second also the objects that merely lie in a component.
    [[nodiscard]] static HRESULT GetVODescriptor_FullIfActivated(QORBaseUnknown* object,
                                                                 PLMITyxVirtualObjectDescriptor_var& descriptor);
    [[nodiscard]] static HRESULT
    GetVODescriptor_OnVOAndCtxLinkIfSnapshotActivated(QORBaseUnknown* object,
                                                      PLMITyxVirtualObjectDescriptor_var& descriptor);
    [[nodiscard]] static HRESULT GetVOSnapshotFromVODesc(const PLMITyxVirtualObjectDescriptor_var& descriptor,
                                                         QORILinkableObject*& snapshot);
    /// Empty when none can be made. The faces, when given, are those of the object (`varnholt::TargetFaces::Of`).
    static QORRef<QORTyxUniversalLinkImpl> ConvertToUniversalLink(QORILinkableObject& object);
    static QORRef<QORTyxUniversalLinkImpl> ConvertToUniversalLink(QORILinkableObject& object,
                                                                  const varnholt::TargetFaces& faces);

    /// The outputs must be empty on entry, and stay so on failure.
    [[nodiscard]] static HRESULT SplitListForVODescOrVO(const QORListPtrQORBaseUnknown& objects,
                                                        PLMITyxVirtualObjectDescriptor::Path& path,
                                                        QORRef<QORIPLMComponent>& repInstance,
                                                        QORBaseUnknown_var& target);
    /// A path that does not hold together gives the code of an error of "QORTyxVOCheckErrorCatalog".
    [[nodiscard]] static HRESULT CheckValidity(const PLMITyxVirtualObjectDescriptor::Path& path,
                                               QORIPLMComponent* repInstance, QORBaseUnknown* target,
                                               ValidityKind kind);
    /// The PLM owner of a component, asked for an interface.
    [[nodiscard]] static HRESULT GetOwner(QORBaseUnknown* object, void** owner, const IID& interfaceId);
    /// 0 for anything but a living snapshot.
    static std::uint32_t ComputeHashKey(QORBaseUnknown* object);
};
