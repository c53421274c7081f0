/*
 * Removes one stream from a component and undoes what depends on it. DeleteSD first decides
 * whether the stream may go, then cancels its pending generation, releases its working file,
 * unloads its document, leaves a mode that needs it and deletes the streams derived from it. Only
 * then does the descriptor move from the mediator's live list to sdsUnderDeletion, and a new
 * master is elected. The table kOptionalStreams drives the permission, the generation and the mode
 * steps.
 */
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/foreign/QORITyxNonZYREXDocument.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/access/StreamOperations.h"

#include <algorithm>

namespace {

using Access = QORTyxComponentStreamsAccess;
using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;

// While one of these transactions runs, DeleteSD answers E_UNEXPECTED and changes nothing.
constexpr std::uint32_t kTransactionsOnStreams =
    QorPLMTransactionSave | QorPLMTransactionLocalSave | QorPLMTransactionSwitch | QorPLMTransactionOpen;

// One kind of stream that a component can do without. A null mode means that no loading mode has
// to be left when the last such stream goes.
struct OptionalStream {
    const QORTyxStreamDescriptorFormat* format;
    const char* role;
    /// A secondary format, which a pending request may be about to generate.
    bool isGenerated = false;
    /// The mode that needs at least one such stream, and the one that is left without them.
    const char* mode = nullptr;
    const char* lesserMode = nullptr;
};

// A row here is what lets DeleteSD take a stream without force, apart from those with the Archive
// role. The lookup stops at the first hit, so a pair of format and role should stand here once.
constexpr OptionalStream kOptionalStreams[] = {
    {&QORTyxStreamDescriptorFormat_Authoring, "EXTENDED", false, "AuthoringFullExtended_Mode",
     "AuthoringFullEdit_Mode"},
    {&QORTyxStreamDescriptorFormat_Authoring, "WebFormat", true},
    {&QORTyxStreamDescriptorFormat_Authoring, "Collaborative"},
    {&QORTyxStreamDescriptorFormat_Authoring, "InvalidCollaborative"},
    {&QORTyxStreamDescriptorFormat_Authoring, "DerivedFromCollaborative"},
    {&QORTyxStreamDescriptorFormat_AuthoringVisu, "EXTENDED", true, "AuthoringVisuExtended_Mode", "AuthoringVisu_Mode"},
    {&QORTyxStreamDescriptorFormat_AuthoringVisu, "ALTERNATIVE", true, "AuthoringVisuAlternative_Mode",
     "AuthoringVisu_Mode"},
    {&QORTyxStreamDescriptorFormat_AuthoringVisu, "ZYREXGubINZil", true},
    {&QORTyxStreamDescriptorFormat_NavRep, "DefaultNavRep"},
};

const OptionalStream* FindOptional(const Key& key)
{
    // The persistency name is not compared, so one row covers the streams of that format and role
    // under all names.
    const auto row = std::ranges::find_if(kOptionalStreams, [&](const OptionalStream& stream) {
        return key.GetFormat() == *stream.format && key.GetRole() == stream.role;
    });
    return row == std::end(kOptionalStreams) ? nullptr : row;
}

/// A secondary format that goes is no longer to be generated.
void CancelGeneration(QORTyxStreamDescriptorsMediator& mediator, const Key& key)
{
    const OptionalStream* const stream = FindOptional(key);
    QORTyxStreamDescriptorsMediatorData* const data = mediator.FindData();
    if (!stream || !stream->isGenerated || !data)
        return;
    // Requests wait in two lists. An AuthoringVisu stream with the EXTENDED role is looked for
    // among the delayed ones, one with the ZYREXGubINZil role among the synchronized ones.
    QORTyxStreamGenerationRequests& requests =
        key.GetRole() == tyx_cst().EXTENDED ? data->delayedGenerationRequests : data->synchronizedGenerationRequests;
    if (const auto found = std::ranges::find(requests, key, &QORTyxStreamGenerationRequest::key);
        found != requests.end())
        requests.erase(found);
}

[[nodiscard]] HRESULT ReleaseWorkingFile(const SD& descriptor)
{
    const QORITyxNonZYREXStreamDescriptor_var foreign = descriptor.IsExtended() ? descriptor.GetDocument() : nullptr;
    QORUnicodeString path;
    // Only an exact S_OK with a path leads to a removal; other answers count as having no file to
    // remove, and the deletion goes on.
    return foreign && foreign->GetProjectedFilePath(path) == S_OK ? foreign->RemoveProjectedFile(path) : S_OK;
}

[[nodiscard]] HRESULT LeaveModeThatNeeds(const Access& access, const Key& key, const QORUnicodeString& mode)
{
    const OptionalStream* const stream = FindOptional(key);
    if (!stream || !stream->mode || mode != stream->mode)
        return S_OK;
    const auto isAlike = [&](const QORRef<SD>& other) { return other->GetKey().MatchFormatAndRole(key); };
    // The stream to be deleted is still listed and counts itself. With two EXTENDED Authoring
    // streams the count is 2 and the mode stays; with one it is 1, and AuthoringFullExtended_Mode
    // gives way to AuthoringFullEdit_Mode.
    return std::ranges::count_if(access.GetSDs(), isAlike) > 1 ? S_OK : access.SwitchToLoadingMode(stream->lesserMode);
}

// Goes one level down and leaves the rest to the nested DeleteSD calls: a collaborative stream
// takes the authoring stream derived from it, and that one in turn takes its two visu streams.
[[nodiscard]] HRESULT DeleteDerivedStreams(const Access& access, const Key& key)
{
    const QORTyxStreamDescriptorsMediatorData* const data = access.GetMediator()->FindData();
    if (data && data->deletionCascadeSuppressed)
        return S_OK;

    std::vector<Key> derived;
    if (key.MatchFormatAndRole(Key::AuthoringDerivedFromCollaborative()))
        derived = {Key::AuthoringVisuDerivedFromCollaborative(), Key::AuthoringVisu2DerivedFromCollaborative()};
    else if (key.MatchFormatAndRole(Key::AuthoringCollaborative())
             || key.MatchFormatAndRole(Key::AuthoringInvalidCollaborative()))
        derived = {Key::AuthoringDerivedFromCollaborative()};
    for (const Key& derivedKey : derived) {
        // DeleteSD refuses a key without a stream, so absent ones are passed over. Force is set
        // because a derived stream need not have a row in kOptionalStreams.
        if (access.GetSDByKey(derivedKey))
            QOR_RETURN_IF_FAILED(access.DeleteSD(derivedKey, true));
    }
    return S_OK;
}

}  // namespace

HRESULT Access::DeleteSD(const Key& key, bool force) const
{
    QOR_ASSERT_TEXT(GetComponentId(), "!!CID");
    if (!force && key.GetRole() != tyx_cst().Archive && !FindOptional(key))
        return varnholt::RefuseStream(E_TYX_BadSDKey, *this, key, "SD_DELETE", "ERR_TYX_SD_003");
    // This reference keeps the descriptor alive between its removal from the live list and its
    // entry in sdsUnderDeletion.
    const QORRef<SD> descriptor = GetSDByKey(key);
    if (!descriptor)
        return varnholt::RefuseStream(E_TYX_BadSDKey, *this, key, "SD_DELETE", "ERR_TYX_SD_001");
    if (!descriptor->IsUnmodified() || QORProxyTransactionSearch::IsUnderTransaction(kTransactionsOnStreams))
        return E_UNEXPECTED;
    QORUnicodeString mode;
    if (FAILED(GetCurrentLoadingMode(mode)))
        return E_FAIL;

    QORTyxStreamDescriptorsMediator& mediator = *GetMediator();
    CancelGeneration(mediator, descriptor->GetKey());
    // Must come before UnloadDocument, since the working file is reached through the descriptor's
    // document.
    QOR_RETURN_IF_FAILED(ReleaseWorkingFile(*descriptor));
    QOR_RETURN_IF_FAILED(descriptor->UnloadDocument());
    // Must come before the descriptor leaves the list, because the count in LeaveModeThatNeeds
    // includes it.
    QOR_RETURN_IF_FAILED(LeaveModeThatNeeds(*this, key, mode));
    QOR_RETURN_IF_FAILED(DeleteDerivedStreams(*this, key));

    static_cast<void>(mediator.DispatchNotification(descriptor.Get()));  // answers only S_OK or S_FALSE
    std::erase(mediator.GetSDs(), descriptor);
    mediator.GetData().sdsUnderDeletion.push_back(descriptor);
    return mediator.ElectGlobalMaster();
}
