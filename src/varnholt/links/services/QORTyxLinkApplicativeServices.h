#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"

class QORILinkableObject;
class QORTyxFilterOnInverseLink;
QOR_HANDLE(PLMITyxVirtualObjectDescriptor);

/// Finds the objects in session whose links point at a target. Each search appends to the list, and answers S_FALSE
/// when the list is empty afterwards.
class QORTyxLinkApplicativeServices {
public:
    /// The second form below or, with the switch ApplicativeFilterOnInverseLink off, the filter as it stands.
    [[nodiscard]] static HRESULT FindPointingObjectsInSession(QORILinkableObject* target,
                                                              QORListValQORBaseUnknown_var& pointing,
                                                              const QORTyxFilterOnInverseLink& filter);
    /// Links through attributes only. The late type may be null.
    [[nodiscard]] static HRESULT FindPointingObjectsInSession(QORILinkableObject* target,
                                                              QORListValQORBaseUnknown_var& pointing,
                                                              const char* lateType = nullptr, bool includingVO = false);
    /// A light object of a product structure is reported as the component that it stands for. The filter's attribute
    /// name is not applied.
    [[nodiscard]] static HRESULT FindPointingObjectsInSessionV2(QORILinkableObject* target,
                                                                QORListValQORBaseUnknown_var& pointing,
                                                                const QORTyxFilterOnInverseLink& filter);
    /// For a target that is seen through a path.
    [[nodiscard]] static HRESULT FindPointingObjectsInSessionV3(const PLMITyxVirtualObjectDescriptor_var& target,
                                                                QORListValQORBaseUnknown_var& pointing,
                                                                const QORTyxFilterOnInverseLink& filter);

    /// The component that a light object stands for, which may be missing; any other object stands for itself.
    static QORBaseUnknown_var GetWuddSpecializedEntity(const QORBaseUnknown_var& object);
};
