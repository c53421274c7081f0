#pragma once

#include "varnholt/platform/object/Result.h"

// Why a link does not resolve. QORTYXLinkResolutionError has the texts.

inline constexpr HRESULT HR_LINKSOLVE_InvalidLink = MakeResult(0x80040A01);
inline constexpr HRESULT HR_LINKSOLVE_DynamicTargetNotDefined = MakeResult(0x80040A02);
inline constexpr HRESULT HR_LINKSOLVE_NoSuchUuid = MakeResult(0x80040A03);
inline constexpr HRESULT HR_LINKSOLVE_NoSuchUuidInDocument = MakeResult(0x80040A04);
inline constexpr HRESULT HR_LINKSOLVE_DocumentNotLoaded = MakeResult(0x80040A05);
inline constexpr HRESULT HR_LINKSOLVE_NoLocator = MakeResult(0x80040A06);
inline constexpr HRESULT HR_LINKSOLVE_ComponentDoesNotExist = MakeResult(0x80040A07);
inline constexpr HRESULT HR_LINKSOLVE_ComponentInVrimMode = MakeResult(0x80040A08);
inline constexpr HRESULT HR_LINKSOLVE_NameTooLong = MakeResult(0x80040A09);
inline constexpr HRESULT HR_LINKSOLVE_ObjectNotLoaded = MakeResult(0x80040A0A);
inline constexpr HRESULT HR_LINKSOLVE_ObjectDoesNotExist = MakeResult(0x80040A0B);
inline constexpr HRESULT HR_LINKSOLVE_CurrentlyImpossible = MakeResult(0x80040A0C);
inline constexpr HRESULT HR_LINKSOLVE_VOFactoryFailed = MakeResult(0x80040A0D);
inline constexpr HRESULT HR_LINKSOLVE_NoDocumentFound = MakeResult(0x80040A0E);
inline constexpr HRESULT HR_LINKSOLVE_ProxyNotSynchronized = MakeResult(0x80040A0F);
inline constexpr HRESULT HR_LINKSOLVE_RelationBroken = MakeResult(0x80040A10);
inline constexpr HRESULT HR_LINKSOLVE_InvalidPlmId = MakeResult(0x80040A11);
inline constexpr HRESULT HR_LINKSOLVE_OleLinkImpossible = MakeResult(0x80040A12);
inline constexpr HRESULT HR_LINKSOLVE_UnloadableDocument = MakeResult(0x80040A13);
inline constexpr HRESULT HR_LINKSOLVE_ComponentToBeDeleted = MakeResult(0x80040A14);
inline constexpr HRESULT HR_LINKSOLVE_ComponentNotInSession = MakeResult(0x80040A15);
inline constexpr HRESULT HR_LINKSOLVE_UnsetBySystem = MakeResult(0x80040A16);
inline constexpr HRESULT HR_LINKSOLVE_ContainerNotLoaded = MakeResult(0x80040A17);

constexpr bool IsALinkError(HRESULT code)
{
    return code >= HR_LINKSOLVE_InvalidLink && code <= HR_LINKSOLVE_ContainerNotLoaded;
}
