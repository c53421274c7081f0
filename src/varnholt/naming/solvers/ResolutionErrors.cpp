/*
 * Turns the raw results of locators, naming contexts and document opens into link resolution
 * codes, and those codes into a number to store or a sentence for the user. The codes form one
 * contiguous block, so the text table and the stored numbers are both plain offsets into it. A
 * failed search passes through GetLocatorResult and then GetBrokenItem, whose answer a solver
 * keeps and later turns back with GetCode. No state is kept between calls, but GetLocatorResult
 * may remove a document.
 */
#include "varnholt/naming/solvers/ResolutionErrors.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/locating/QORIBindParameters.h"
#include "varnholt/naming/services/QORTyxLinkStatusServices.h"
#include "varnholt/platform/errors/QORMsgCatalog.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

#include <cstdio>

namespace {

using LoadDocStatus = QORDocumentEntity::LoadDocStatus;
using Item = QORTYXLinkPrivateResolutionError::LinkResolutionError;

// One below the first code, so that numbers start at 1 and 0 stays free for Item::None.
// HR_LINKSOLVE_InvalidLink becomes 1 and HR_LINKSOLVE_ContainerNotLoaded 23.
constexpr HRESULT kItemBase = HR_LINKSOLVE_InvalidLink - 1;

/// In the order of the codes.
constexpr const char* kReasons[] = {
    "Invalid Link",
    "DynamicTargetNotDefined",
    "Not such UUID ",
    "Not such UUID in given Doc",
    "Document pas charge",
    "No associated locator",
    "ComponentDoesNotExist",
    "ComponentInVRIMModee",
    "LInk Name Too long",
    "Object in container or document not loaded",
    "Object Does Not Exist (UUID is OK)",
    "Resolution Currently Impossible",
    "VOFactoryFailed",
    "No Document Found by Locator",
    "ProxyNotSynchronized",
    "Relation Broken(PLM Locator)",
    "Invalid PLMID (PLM Locator)",
    "Impossible Unix Resolution (Ole Link)",
    "Unloadable document",
    "Component Not Found In Session (Waiting To Be Deleted PLM Locator)",
    "Component Not in Session (PLM Locator)",
    "Link unset by system because it does not match Zil PLM rules.",
    "Container of the target is not loaded",
};
// Stops the build when a code is added without its text, since GetErrorReason indexes the table by
// code. It checks the count alone: two swapped texts go unnoticed.
static_assert(kItemBase + std::ssize(kReasons) == HR_LINKSOLVE_ContainerNotLoaded);

// Codes that GetNamingContextResult passes on unchanged; another failure is replaced there unless
// the context is a QORTyxVOF.
bool NamingContextMayAnswer(HRESULT code)
{
    // The range test relies on the numeric order of the codes, so a code inserted between these
    // two would pass as well.
    return SUCCEEDED(code) || code == E_NOINTERFACE || code == HR_LINKSOLVE_InvalidLink
           || (code >= HR_LINKSOLVE_NameTooLong && code <= HR_LINKSOLVE_VOFactoryFailed)
           || code == HR_LINKSOLVE_ContainerNotLoaded;
}

/// The document of the link is there, in session or opened, but the object is not.
bool IsMissingObject(HRESULT code)
{
    return code == HR_LINKSOLVE_NoSuchUuid || code == HR_LINKSOLVE_NoSuchUuidInDocument
           || code == HR_LINKSOLVE_ObjectNotLoaded || code == HR_LINKSOLVE_ObjectDoesNotExist;
}

// Goes from the most specific reason to the least: a missing object, a failed open, a missing
// file, a document never saved, then the bare code. Without an entity,
// HR_LINKSOLVE_NoDocumentFound also ends at the bare code.
QORUnicodeString WhyNotFollowed(const QORUnicodeString& pointed, const QORDocumentEntity* entity, HRESULT code)
{
    constexpr char kCatalog[] = "QORTyxLinkErrors";
    if (IsMissingObject(code))
        return QORMsgCatalog::BuildMessage(kCatalog, "ERR_LINK_NotHeld");
    if (code == HR_LINKSOLVE_NoDocumentFound && entity) {
        // The open told why before, in the words of the layer that knew.
        if (FAILED(entity->GetOpenFailure()))
            return QORMsgCatalog::BuildMessage(kCatalog, "ERR_LINK_NotOpened");
        // A document is named by a path once it has a file; before, by its name alone.
        const bool hadAFile = pointed.ToStdString().find('/') != std::string::npos;
        // For example "/parts/a" contains a slash and gives ERR_LINK_NotFound, while a bare "a"
        // gives ERR_LINK_NeverSaved.
        return QORMsgCatalog::BuildMessage(kCatalog, hadAFile ? "ERR_LINK_NotFound" : "ERR_LINK_NeverSaved");
    }
    // Room for "0x", eight digits and the terminator: E_FAIL gives 0x80004005.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return QORMsgCatalog::BuildMessage("QORDVSaveLoadError", "ERR_TYX_PathFailed", {{}, text});
}

}  // namespace

void varnholt::ReportUnfollowedLink(const QORDocument& pointing, const QORUnicodeString& pointed,
                                    const QORDocumentEntity* entity, HRESULT code)
{
    QORTyxErrorContext().LogTyxError(
        "ERR_LINK_NotFollowed", "QORTyxLinkErrors", QORErrorType::Error,
        {.message = {pointing.StorageName(), pointed, WhyNotFollowed(pointed, entity, code)}});
}

HRESULT QORTYXLinkResolutionError::GetErrorReason(HRESULT code, QORUnicodeString& reason)
{
    // The test comes first because the code serves as an index: HR_LINKSOLVE_InvalidLink reads
    // entry 0, HR_LINKSOLVE_ContainerNotLoaded entry 22.
    reason = IsALinkError(code) ? kReasons[code - HR_LINKSOLVE_InvalidLink] : "";
    return S_OK;
}

Item QORTYXLinkPrivateResolutionError::GetLinkErrorResult(HRESULT code)
{
    QOR_ASSERT_TEXT(IsALinkError(code), "IsALinkError(hr)");
    return static_cast<Item>(code - kItemBase);
}

HRESULT QORTYXLinkPrivateResolutionError::GetCode(Item item)
{
    // The inverse of GetLinkErrorResult. Item::None would give the value just below the first link
    // code, which is why CachedFailure tests for it beforehand.
    return kItemBase + static_cast<HRESULT>(item);
}

Item QORTYXLinkPrivateResolutionError::GetBrokenItem(HRESULT code)
{
    using enum QORTyxLinkStatusServices::LinkResolutionStatus;
    auto status = Resolved;
    if (!IsALinkError(code) || FAILED(QORTyxLinkStatusServices::GetLinkStatusFromRc(code, status)))
        return Item::None;
    // Only these three statuses count as lasting. The others give None, so that the next bind
    // searches again.
    return status == TargetNotFound || status == Broken || status == Invalid ? GetLinkErrorResult(code) : Item::None;
}

HRESULT QORTYXLinkPrivateResolutionError::GetLocatorResult(HRESULT code, LoadDocStatus status, QORDocument* document)
{
    // DocInSession is left out on purpose of the test: a document that was already there before
    // the search must stay.
    if (FAILED(code) && status == LoadDocStatus::DocLoaded && document) {
        // The document goes either way.
        static_cast<void>(QORTyxUndoRedoLifeCycleManager::UpdateUndoRedoEngineAboutTakenBackDocument(*document));
        // The undo engine is told first, since it is handed the document itself and needs it still
        // in place.
        document->remove();
    }

    // HR_LINKSOLVE_ObjectNotLoaded only fits a document that was not loaded. With DocInSession or
    // DocLoaded it becomes HR_LINKSOLVE_NoSuchUuid, as E_FAIL does; E_FAIL with DocNotLoaded
    // becomes HR_LINKSOLVE_NoDocumentFound.
    const bool contradictsStatus = code == HR_LINKSOLVE_ObjectNotLoaded && status != LoadDocStatus::DocNotLoaded;
    return code == E_FAIL || contradictsStatus ? ComputeZYREXNamingContextError(status) : code;
}

HRESULT QORTYXLinkPrivateResolutionError::GetNamingContextResult(HRESULT code, QORIBindParameters* parameters,
                                                                 QORINamingContext* context)
{
    if (NamingContextMayAnswer(code))
        return code;
    if (context && context->GetImpl()->IsAKindOf("QORTyxVOF")) {
        QOR_ASSERT_TEXT(IsALinkError(code), "IsALinkError(rc)");
        return code;
    }
    QOR_ASSERT_TEXT(parameters, "P");
    // With loading prohibited the object may merely be unloaded, so its absence can't be
    // concluded. The parameters are read only here, so the codes settled above don't need them.
    return parameters->IsLoadProhibited() ? HR_LINKSOLVE_ObjectNotLoaded : HR_LINKSOLVE_ObjectDoesNotExist;
}

HRESULT QORTYXLinkPrivateResolutionError::ComputeZYREXNamingContextError(LoadDocStatus status)
{
    const bool documentIsThere = status == LoadDocStatus::DocInSession || status == LoadDocStatus::DocLoaded;
    return documentIsThere ? HR_LINKSOLVE_NoSuchUuid : HR_LINKSOLVE_NoDocumentFound;
}
