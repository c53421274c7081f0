#include "varnholt/naming/services/QORTyxLinkStatusServices.h"

#include "varnholt/platform/system/Environment.h"

#include <cstdint>
#include <iterator>

namespace {

using Status = QORTyxLinkStatusServices::LinkResolutionStatus;

constexpr std::uint32_t kFirstResolutionCode = 0x80040A01;

constexpr Status kStatusOfCode[] = {
    Status::Invalid,                // 0x80040A01
    Status::NotLoaded,              // 0x80040A02
    Status::Broken,                 // 0x80040A03
    Status::NotLoaded,              // 0x80040A04
    Status::NotLoaded,              // 0x80040A05
    Status::Invalid,                // 0x80040A06
    Status::TargetNotFound,         // 0x80040A07
    Status::NotLoaded,              // 0x80040A08
    Status::Invalid,                // 0x80040A09
    Status::NotLoaded,              // 0x80040A0A
    Status::Broken,                 // 0x80040A0B
    Status::NotLoaded,              // 0x80040A0C
    Status::Invalid,                // 0x80040A0D
    Status::NotLoaded,              // 0x80040A0E
    Status::NotLoaded,              // 0x80040A0F
    Status::TargetNotFound,         // 0x80040A10
    Status::Invalid,                // 0x80040A11
    Status::NotLoaded,              // 0x80040A12
    Status::Broken,                 // 0x80040A13
    Status::TargetNotFound,         // 0x80040A14
    Status::ComponentNotInSession,  // 0x80040A15
    Status::Invalid,                // 0x80040A16
    Status::NotLoaded,              // 0x80040A17
};

}  // namespace

HRESULT QORTyxLinkStatusServices::GetLinkStatusFromRc(HRESULT code, LinkResolutionStatus& status)
{
    static const bool anySuccessIsResolved = QORGetEnv("GETLINKSTATUSFROMRC_OLD") != nullptr;
    if (!anySuccessIsResolved)
        status = Status::Invalid;

    if (anySuccessIsResolved ? SUCCEEDED(code) : code == S_OK) {
        status = Status::Resolved;
        return S_OK;
    }
    const std::uint32_t row = static_cast<std::uint32_t>(code) - kFirstResolutionCode;
    if (row >= std::size(kStatusOfCode))
        return E_INVALIDARG;
    status = kStatusOfCode[row];
    return S_OK;
}
