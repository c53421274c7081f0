/*
 * Tests, while development checks are active, whether a component's loading modes and streams suit
 * its late type. CheckSDsAfterOperation looks at the current mode and at the target of a running
 * transition, then hands over to CheckTypedRepRefRules for the streams of a Fosk RepRef. No status
 * comes back: a broken rule goes to QORSysLogAbend with a text that names it.
 */
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace {

// A late type must equal an entry. QORSimulation stands here but not in kTypesWithVisuRep, so it
// may be in AuthoringVisu_Mode and is refused for VisuRep_Mode.
constexpr std::string_view kTypesWithAuthoringVisu[] = {
    "QORPart",
    "fea",
    "model",
    "vmz",
    "QORDrawing",
    "KrevDwDocument",
    "QORData",
    "QORSimulation",
    "QORShape",
    "QOROlvix3DDocument",
    "QOROlvix2DDocument",
};
constexpr std::string_view kTypesWithVisuRep[] = {
    "QORPart", "fea", "model", "vmz", "QORDrawing", "QORDMURepSpec", "QORShape",
};
constexpr std::string_view kFoskTypes[] = {"QORData", "vmz", "QORNonZYREXDocument"};
constexpr std::size_t kMostFoskStreams = 3;

bool IsAmong(std::span<const std::string_view> types, const QORUnicodeString& type)
{
    return std::ranges::find(types, type.View()) != types.end();
}

/// Null when the stream suits a Fosk representation that has `count` streams.
const char* FoskObjection(const QORTyxStreamDescriptorObjectImpl& descriptor, std::size_t count)
{
    const QORTyxStreamDescriptorFormat& format = descriptor.GetFormat();
    if (format == QORTyxStreamDescriptorFormat_NavRep || format == QORTyxStreamDescriptorFormat_JpegThumbnail
        || format == QORTyxStreamDescriptorFormat_AuthoringVisu)
        return nullptr;
    if (format != QORTyxStreamDescriptorFormat_Authoring)
        return "Fosk Representation Reference may have only Authoring, NavRep, jpeg Sds";
    if (!IsAmong(kFoskTypes, descriptor.GetLateType()))
        return "Fosk Representation Reference must be using QORData, QORNonZYREXDocument or vmz documents";
    // The count covers streams of all formats, yet it is weighed only for an Authoring stream of a
    // fitting type: vmz, navrep and jpeg make 3 and pass, and a fourth stream makes the vmz one
    // draw this objection.
    if (count > kMostFoskStreams)
        return "Fosk Representation Reference must have one SD vmz/QORData/NonZYREX and may have a navrep and jpeg sd";
    return nullptr;
}

}  // namespace

void QORTyxComponentStreamsAccess::CheckModeAllowedForType(const QORUnicodeString& mode,
                                                           const QORUnicodeString& lateType)
{
    if (!QORTyxAreDevelopmentChecksActive())
        return;
    // Only these two modes are tied to a list; another mode name passes for every late type.
    if ((mode == tyx_cst().AuthoringVisu_Mode && !IsAmong(kTypesWithAuthoringVisu, lateType))
        || (mode == tyx_cst().VisuRep_Mode && !IsAmong(kTypesWithVisuRep, lateType)))
        QORSysLogAbend(mode + " is forbidden for " + lateType + " RepRef");
}

void QORTyxComponentStreamsAccess::CheckTypedRepRefRules() const
{
    if (!QORTyxAreDevelopmentChecksActive() || !IsFoskRepRef(GetRepRef()))
        return;
    for (const QORRef<SD>& descriptor : GetSDs()) {
        if (const char* const objection = FoskObjection(*descriptor, GetSDs().size()))
            QORSysLogAbend(objection);
    }
}

void QORTyxComponentStreamsAccess::CheckSDsAfterOperation() const
{
    if (!QORTyxAreDevelopmentChecksActive())
        return;
    // Without a readable main type there is nothing to hold the modes against, so both mode checks
    // are skipped, while the Fosk rules below still run.
    if (QORUnicodeString lateType; SUCCEEDED(GetMainSDLateType(lateType))) {
        QORUnicodeString mode;
        static_cast<void>(GetCurrentLoadingMode(mode));  // no mode reads as none
        CheckModeAllowedForType(mode, lateType);
        CheckModeAllowedForType(GetTransitionTargetModeName(), lateType);
    }
    CheckTypedRepRefRules();
}
