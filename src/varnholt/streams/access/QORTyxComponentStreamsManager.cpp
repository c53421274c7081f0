/*
 * Offers callers outside the streams code one object per component and forwards most questions to
 * the QORTyxComponentStreamsAccess it holds. Its own logic covers two areas. AddSD, LoadStream and
 * MoveSD handle archive streams, which are taken only by a component in PLM or Archive mode whose
 * streams all have the Archive role. CreateContainer and GetContainer work on the document of the
 * main authoring stream, by way of technological sets where the document supports them and of
 * plain containers otherwise.
 */
#include "varnholt/streams/access/QORTyxComponentStreamsManager.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/containers/ApplicativeContainers.h"
#include "varnholt/document/containers/QORICompoundContainer.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/loading/technological/QORITyxTechnologicalSet.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/open_save/QORTyxDocumentPersistService.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/access/StreamOperations.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

#include <algorithm>

namespace {

using Access = QORTyxComponentStreamsAccess;
using Key = QORTyxLoadableDataUniqueKey;
using Manager = QORTyxComponentStreamsManager;
using SD = QORTyxStreamDescriptorObjectImpl;

const Key& KeyOrDefault(const SD* descriptor)
{
    // Static, so the reference handed out for a missing descriptor stays valid after the call.
    static const Key none;
    return descriptor ? descriptor->GetKey() : none;
}

bool IsArchive(const Key& key)
{
    return key.GetRole() == tyx_cst().Archive;
}

// More than a test: it creates the mediator if there is none and puts a component without a mode
// into PLM_Mode, the one mode that SetCurrentLoadingMode accepts as a start.
[[nodiscard]] HRESULT CheckTakesArchives(const Access& access)
{
    const QORTyxStreamDescriptorsMediator* const mediator = access.FindOrCreateMediator();
    if (!mediator)
        return E_INVALIDARG;
    if (!mediator->GetCurrentMode()) {
        const HRESULT HR = access.SetCurrentLoadingMode(tyx_cst().PLM_Mode);
        QOR_ASSERT(HR == S_OK);
    }

    QORUnicodeString mode;
    QOR_RETURN_IF_FAILED(access.GetCurrentLoadingMode(mode));
    // A component without streams passes, since all_of holds for an empty list. One stream with
    // another role is enough for a refusal, even in PLM_Mode.
    return (mode == tyx_cst().PLM_Mode || mode == tyx_cst().Archive_Mode)
                   && std::ranges::all_of(access.GetSDs(), IsArchive, &SD::GetKey)
               ? S_OK
               : E_INVALIDARG;
}

[[nodiscard]] HRESULT DeclareArchiveExtension(const QORUnicodeString& extension)
{
    using Foreign = QORTyxNonZYREXStreamDescriptorPrivateServices;
    QOR_ASSERT_TEXT(QORObjectMetaType::IsAKindOf(tyx_cst().ArchiveDocument, tyx_cst().QORNonZYREXDocument),
                    "pMetaType && pMetaType->IsAKindOf(tyx_cst().QORNonZYREXDocument)");
    QORTyxNonZYREXSDExtensionDefinition declaration;
    const HRESULT declared = Foreign::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(extension, declaration);
    // Only an undeclared extension goes on to be declared; a success or another failure is already
    // the answer.
    if (declared != E_TYX_ExtensionNotDeclared)
        return declared;
    // An extension that the dictionary knows as a late type is accepted without a declaration.
    // Otherwise it is declared on the spot for ArchiveDocument, and a status other than S_OK, even
    // another success code, becomes E_TYX_ExtensionRefused.
    return QORTyxSLDictionary::Get().IsDeclaredLateType(extension)
                   || Foreign::NonZYREXSDDeclaration(extension, tyx_cst().ArchiveDocument, extension) == S_OK
               ? S_OK
               : E_TYX_ExtensionRefused;
}

// Opens the archive under the descriptor's own component and document ids and hands the document
// over to the descriptor. The descriptor must therefore have been added before this is called.
[[nodiscard]] HRESULT OpenArchive(SD& descriptor, const QORHovUrl& url)
{
    QORRef<QORIDocId> id;
    QOR_RETURN_IF_FAILED(descriptor.GetDocId(id));
    std::unique_ptr<QORHovURLConnection> connection;
    QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::OpenConnection(url, connection));
    QORDocument* pDoc = nullptr;
    QOR_RETURN_IF_FAILED(QORTyxDocumentPersistService().OpenDocumentFromComponentIdDocIdAndUrlConnection(
        pDoc, descriptor.GetComponentId(), *id, *connection, true));
    QOR_ASSERT(pDoc);
    return varnholt::AdoptOpenedDocument(descriptor, *pDoc, true);
}

QORDocument* MainDocumentOf(const Access& access, bool acceptZYREXGub)
{
    const SD* const main = access.GetMainAuthoringSD(acceptZYREXGub);
    return main ? main->GetDocument() : nullptr;
}

QORBaseUnknown_var ContainerOf(const QORHandle<QORITyxContainerBaseTechnoSet>& set)
{
    QORRef<QORIContainer> container;
    // Starts as null, so a missing set and a set without a container give the caller the same
    // answer.
    if (set)
        static_cast<void>(set->GetContainer(container.Out()));  // none leaves it null
    return container;
}

QORBaseUnknown_var MakeContainer(QORDocument& document, const QORUnicodeString& identifier,
                                 const QORUnicodeString& type, const QORUnicodeString& superType)
{
    // A document that offers the factory interface gets a technological set, and the set's
    // container is the result. If the set cannot be created the answer is null; the applicative
    // container below is not tried instead.
    if (const QORITyxTechnologicalStreamDescAsFactory_var factory = &document) {
        QORRef<QORITyxTechnologicalSet> set;
        return SUCCEEDED(factory->CreateSet(identifier, type, superType, set.Out())) ? ContainerOf(set) : nullptr;
    }

    QORIContainer_var container;
    // A failure leaves no container, which the next lines take as none.
    static_cast<void>(QORCreateApplicativeContainer(container.Out(), &document, type.ConvertToChar(),
                                                    QORIContainer::ClassId(), superType.ConvertToChar(), identifier));
    // Initialization runs before the container is passed to QORTyxPerformAfterContainerCreation,
    // and only for a container that offers QORInit.
    if (const QORInit_var init = container)
        init->Init(true);
    if (container)
        // The history's refusal is warned of, and the container stays.
        static_cast<void>(QORTyxPerformAfterContainerCreation(container.Get()));
    return container;
}

[[nodiscard]] HRESULT FindSetContainer(QORITyxTechnologicalStreamDescriptor& document,
                                       const QORUnicodeString& identifier, QORBaseUnknown_var& container)
{
    QORListPtrQORITyxTechnologicalSet listed;
    const HRESULT result = document.ListSets(listed, identifier, {});
    // The listed pointers are adopted before the status is looked at, so that their references are
    // released on the failure path as well.
    std::vector<QORRef<QORITyxTechnologicalSet>> sets;
    for (QORITyxTechnologicalSet* set : listed)
        sets.push_back(QORRef<QORITyxTechnologicalSet>::Adopt(set));
    if (FAILED(result))
        return E_FAIL;
    // No matching set is not an error: the answer is S_OK with a null container. Callers must test
    // the container as well as the status.
    if (sets.empty())
        return S_OK;
    // If several sets share the identifier, the first one listed is used; if that one has no
    // container, the answer is E_FAIL and the others are not tried.
    container = ContainerOf(sets.front());
    return container ? S_OK : E_FAIL;
}

}  // namespace

Manager::QORTyxComponentStreamsManager(const QORComponentId& component)
    : m_access(component)
{
}

Manager::QORTyxComponentStreamsManager(const QORBaseUnknown* repRef)
    : m_access(repRef)
{
}

QORComponentId Manager::GetComponentId() const
{
    return m_access.GetComponentId();
}

QORRef<QORBaseUnknown> Manager::GetGlobalMasterSD() const
{
    return m_access.GetGlobalMasterSD();
}

QORRef<QORBaseUnknown> Manager::GetMainAuthoringSD() const
{
    // The true argument lets a ZYREXGub stream count as the main one; CreateContainer passes false
    // for the same choice.
    return m_access.GetMainAuthoringSD(true);
}

QORRef<QORBaseUnknown> Manager::GetSDByKey(const Key& key) const
{
    return m_access.GetSDByKey(key);
}

QORRef<QORBaseUnknown> Manager::GetSDByFormatAndRole(const QORTyxStreamDescriptorFormat& format,
                                                     const QORUnicodeString& role) const
{
    return m_access.GetSDByFormatAndRole(format, role);
}

QORQuvIter<QORRef<QORBaseUnknown>> Manager::GetSDFamily(QORTyxSD::Family family) const
{
    return QORQuvIter<QORRef<QORBaseUnknown>>(m_access.GetSDFamily(family));
}

const Key& Manager::GetGlobalMasterSDKey() const
{
    return KeyOrDefault(m_access.GetGlobalMasterSD());
}

const Key& Manager::GetMainAuthoringSDKey() const
{
    return KeyOrDefault(m_access.GetMainAuthoringSD(true));
}

HRESULT Manager::GetMainAuthoringSDType(QORUnicodeString& lateType) const
{
    return m_access.GetMainSDLateType(lateType);
}

HRESULT Manager::GetSDMasterStatus(const Key& key, bool& isGlobalMaster, bool& isMasterCandidate,
                                   bool& isNotGlobalMaster) const
{
    const SD* const descriptor = m_access.GetSDByKey(key);
    if (!descriptor)
        return E_FAIL;
    // Each answer comes from a flag of its own, so none of them should be worked out from another.
    // Without a descriptor the three outputs keep their former values.
    isGlobalMaster = descriptor->HasFlag(SD::GlobalMaster);
    isMasterCandidate = descriptor->HasFlag(SD::MasterFamily);
    isNotGlobalMaster = descriptor->HasFlag(SD::NotGlobalMaster);
    return S_OK;
}

HRESULT Manager::GetSDsSyncStatus(QORQuvArray<QORTyxSDSyncStatus>& records) const
{
    return m_access.GetSDsSyncStatus(records);
}

QORDocument* Manager::GetDocumentByKey(const Key& key) const
{
    return m_access.GetDocumentByKey(key);
}

HRESULT Manager::GetLoadingMode(QORUnicodeString& mode) const
{
    return m_access.GetCurrentLoadingMode(mode);
}

HRESULT Manager::GetCurrentLoadingModeTransition(QORUnicodeString& source, QORUnicodeString& target) const
{
    const QORTyxLoadingModeTransitionRequest* const request = m_access.GetCurrentTransitionRequest();
    // Outside a transition both names are left as the caller passed them.
    if (!request)
        return E_FAIL;
    source = request->GetSourceMode().GetName();
    target = request->GetTargetMode().GetName();
    return S_OK;
}

HRESULT Manager::SwitchToLoadingMode(const QORUnicodeString& mode)
{
    return m_access.SwitchToLoadingMode(mode);
}

HRESULT Manager::SwitchToAlternativeVisu(const QORUnicodeString& persistencyName)
{
    return m_access.SwitchToAlternativeVisu(persistencyName);
}

HRESULT Manager::AddSD(const Key& key, const QORUnicodeString& persistencyType, const QORHovUrl& url,
                       const QORUnicodeString& lateType)
{
    // An empty late type stands for ArchiveDocument, which is how MoveSD calls this method.
    const QORUnicodeString& type = lateType.IsEmpty() ? tyx_cst().ArchiveDocument : lateType;
    // The role must be Archive unless the type is QORGubArchiveDocument. In both cases the key
    // must also pass the Declared check.
    if ((!IsArchive(key) && type != tyx_cst().QORGubArchiveDocument) || !key.IsValid(QORTyxKeyCheck::Declared))
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(CheckTakesArchives(m_access));
    QOR_RETURN_IF_FAILED(DeclareArchiveExtension(persistencyType));
    if (!url.IsSet() || key.GetPersistencyName().IsEmpty())
        return E_INVALIDARG;

    // Only now: a refused call must not cancel the pending deletion of the key's former stream.
    static_cast<void>(m_access.GetMediator()->ForgetSDUnderDeletion(key));  // never fails
    QORRef<SD> descriptor;
    QOR_RETURN_IF_FAILED(m_access.PrivAddStreamDescriptor({key, type, url, 0, 0, persistencyType}, descriptor));
    QOR_RETURN_IF_FAILED(OpenArchive(*descriptor, url));
    // A stream with another role is finished once its document is open; Archive_Mode is entered
    // only for the Archive role.
    if (!IsArchive(key))
        return S_OK;

    // Names the new descriptor as the one stream to load and none to unload. If another switch
    // with picked streams is running, E_ACCESSDENIED comes back from here.
    const HRESULT HR = m_access.SwitchToLoadingModeWithSDs(tyx_cst().Archive_Mode, 0, {descriptor}, {});
    QOR_CHECK(SUCCEEDED(HR));
    return HR;
}

HRESULT Manager::DeleteSD(const Key& key)
{
    // Called without force, so a stream goes only if it has the Archive role or a row in the table
    // of optional streams.
    return m_access.DeleteSD(key);
}

HRESULT Manager::LoadStream(const Key& key, QORDocument*& document)
{
    const QORRef<SD> descriptor = m_access.GetSDByKey(key);
    // Filled in before the tests, so the caller gets null for a missing stream and the present
    // document for one that is already loaded. The latter is told apart by S_FALSE, and no switch
    // is run for it.
    document = descriptor ? descriptor->GetDocument() : nullptr;
    if (!descriptor)
        return E_FAIL;
    if (document)
        return S_FALSE;

    const HRESULT result = m_access.SwitchToLoadingModeWithSDs(tyx_cst().Archive_Mode, 0, {descriptor}, {});
    // Read again after the switch, which is what attaches the document to the descriptor.
    document = descriptor->GetDocument();
    QOR_ASSERT_TEXT(SUCCEEDED(result) == (document != nullptr), "SUCCEEDED(hr) == (oLoadedDocument!=NULL)");
    return result;
}

HRESULT Manager::MoveSD(const Key& key, const QORComponentId& target)
{
    const QORRef<SD> descriptor = m_access.GetSDByKey(key);
    Manager receiver(target);
    // Checked before either component is changed. The late type must be ArchiveDocument because
    // AddSD is called below without one and falls back to it, and the receiver must not yet have a
    // stream under this key.
    if (!QORTyxVariables::StreamsOnEntities() || !descriptor || !IsArchive(descriptor->GetKey())
        || descriptor->GetLateType() != tyx_cst().ArchiveDocument || receiver.GetSDByKey(key))
        return E_FAIL;

    // The receiver opens the archive from the descriptor's index URL. The deletion comes second,
    // so when the receiver refuses the stream, the source still has it.
    QOR_RETURN_IF_FAILED(receiver.AddSD(key, descriptor->GetPersistencyType(), descriptor->GetIndexUrl()));
    return DeleteSD(key);
}

HRESULT Manager::CreateContainer(const QORUnicodeString& identifier, const QORUnicodeString& type,
                                 const QORUnicodeString& superType, QORBaseUnknown_var& container)
{
    // Emptied first, so a container left over from the caller cannot be taken for a result at the
    // end.
    container.Reset();
    QORDocument* const document = MainDocumentOf(m_access, false);
    if (!document)
        return E_INVALIDARG;
    try {
        // A QORError thrown here is logged under the component's id and ends as E_FAIL, because
        // the container is still null. Exceptions of other types pass through to the caller.
        container = MakeContainer(*document, identifier, type, superType);
    } catch (const QORError& error) {
        QORTyxErrorContext(m_access.GetComponentId())
            .LogTyxError("ERR_TYX_1013", "QORDVSaveLoadError", QORErrorType::Critical,
                         {.message = {error.GetNLSMessage()}});
    }
    return container ? S_OK : E_FAIL;
}

HRESULT Manager::GetContainer(const QORUnicodeString& identifier, QORBaseUnknown_var& container) const
{
    container.Reset();
    // Reading accepts a ZYREXGub stream as the main one, while creation does not.
    QORDocument* const document = MainDocumentOf(m_access, true);
    if (!document)
        return E_INVALIDARG;
    // For a technological document the answer comes from its sets alone, and an unknown identifier
    // gives S_OK with null. In the compound container below, the same miss gives E_FAIL.
    if (const QORITyxTechnologicalStreamDescriptor_var technological = document)
        return FindSetContainer(*technological, identifier, container);

    if (const QORICompoundContainer_var compound = document->GetCompoundContainer())
        container = compound->GetContainerByUserId(identifier);
    return container ? S_OK : E_FAIL;
}
