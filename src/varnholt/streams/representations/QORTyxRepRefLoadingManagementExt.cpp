/*
 * Answers questions about the streams of a representation reference: its descriptors and loaded
 * documents, its loading mode and the modes it could take, and whether it is modified. The methods
 * keep no state of their own; they build a short-lived streams access on GetImpl() and ask it, or
 * the mediator behind it. Declarations of secondary formats pass the same kind of access to the
 * secondary format services. The functions at the end lead from a specialised entity to its base
 * entity, or from a modeler's object to the rep-ref it exposes.
 */
#include "varnholt/streams/representations/QORTyxRepRefLoadingManagementExt.h"

#include "varnholt/base/diagnostics/QORITyxRepRefModelerExposition.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/access/StreamResults.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptor.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingMode.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"
#include "varnholt/streams/representations/QORTyxRepRefSecondaryFormats.h"

#include <cstdio>
#include <string>

namespace {

using Access = QORTyxComponentStreamsAccess;
using Ext = QORTyxRepRefLoadingManagementExt;
using Formats = QORTyxRepRefSecondaryFormats;
using Key = QORTyxLoadableDataUniqueKey;

constexpr const char* kSpecializedEntity = "QORWuddPLMSpecializedEntity";
constexpr const char* kMemoryRepReference = "QORWuddMemPLMRepReference";
constexpr const char* kMemoryBusinessType = "QORWuddMemPLMBusinessType";

// The outcome is read from `sd` after the assignment, so an object that yields no stream
// descriptor gives E_FAIL just as null does.
[[nodiscard]] HRESULT Give(QORBaseUnknown* found, QORITyxStreamDescriptor_var& sd)
{
    sd = found;
    return sd ? S_OK : E_FAIL;
}

// The function is looked up by library and name at run time. Without it, or when it fails, the
// result is empty, and callers must handle that.
QORBaseUnknown_var GetPrivateBaseEntity(QORBaseUnknown& entity)
{
    const auto QORWuddGetPrivateBaseEntity = QORGetFunction<QORWuddGetPrivateBaseEntityFunction>(
        kQORPrivateBaseEntityLibrary, kQORPrivateBaseEntityFunction);
    QORBaseUnknown_var base;
    if (!QOR_CHECK(QORWuddGetPrivateBaseEntity) || FAILED(QORWuddGetPrivateBaseEntity(&entity, base.Out())))
        return nullptr;
    return base;
}

}  // namespace

QOR_DEFINE_EXTENSION(QORTyxRepRefLoadingManagementExt, "QORRepresentationReference", QORExtensionKind::Cache);
QOR_ALSO_EXTENDS(QORTyxRepRefLoadingManagementExt, "QORTyxRepRefTST");
// This type name and the next are also what QORTyxIsSEOfBaseSupportingStreams tests for, so keep
// the two places in step.
QOR_ALSO_EXTENDS(QORTyxRepRefLoadingManagementExt, kMemoryRepReference);
QOR_ALSO_EXTENDS(QORTyxRepRefLoadingManagementExt, kMemoryBusinessType);
QOR_ALSO_EXTENDS(QORTyxRepRefLoadingManagementExt, "FoskRepReference");
QOR_ALSO_EXTENDS(QORTyxRepRefLoadingManagementExt, "LPPrivateRepReference");
QOR_ANSWERS(QORTyxRepRefLoadingManagementExt, QORITyxRepRefLoadingStatus, QORITyxRepRefFormatManagement,
            QORITyxRepRefLoadedDataAccess, QORITyxRepRefLoadingModeAccess);

QOR_DEFINE_EXTENSION(QORTyxSERepRefLoadingManagementExt, kSpecializedEntity, QORExtensionKind::Cache);
// QORITyxRepRefLoadedDataAccess is left out of this list although the base class has its methods.
QOR_ANSWERS(QORTyxSERepRefLoadingManagementExt, QORITyxRepRefLoadingStatus, QORITyxRepRefFormatManagement,
            QORITyxRepRefLoadingModeAccess);

QOR_DEFINE_CLASS(QORITyxRepRefModelerExposition);

HRESULT Ext::GetMainSD(QORITyxStreamDescriptor_var& sd)
{
    return Give(Access(GetImpl()).GetMainAuthoringSD(true), sd);
}

HRESULT Ext::GetSDs(QORListValQORBaseUnknown_var& sds)
{
    const Access access(GetImpl());
    // Appends without clearing, so entries already in the caller's list stay in front.
    for (const auto& sd : access.GetSDs())
        sds.Append(sd);
    return S_OK;
}

HRESULT Ext::GetSDByKey(const Key& key, QORITyxStreamDescriptor_var& sd)
{
    return Give(Access(GetImpl()).GetSDByKey(key), sd);
}

HRESULT Ext::NotSupported()
{
    QOR_FAIL("0");
}

HRESULT Ext::GetSDByFormatAndRole(const QORTyxStreamDescriptorFormat& format, const QORUnicodeString& role,
                                  QORITyxStreamDescriptor_var& sd)
{
    // Cleared first, so that the refusal of the EXTENDED role below also leaves the caller with
    // null.
    sd = nullptr;
    if (role == tyx_cst().EXTENDED)
        return E_INVALIDARG;
    return Give(Access(GetImpl()).GetSDByFormatAndRole(format, role), sd);
}

HRESULT Ext::SynchronizeSecondaryFormats(bool forSave)
{
    Access access(GetImpl());
    return Formats::SynchronizeSecondaryFormats(access, forSave, nullptr);
}

// True unless the mediator answers S_OK with a non-zero flag. No mediator, or another result code,
// counts as unmodified.
bool Ext::IsUnmodified()
{
    const Access access(GetImpl());
    access.CheckSDsAfterOperation();
    QORTyxStreamDescriptorsMediator* const mediator = access.FindMediator();
    unsigned char modified = 0;
    return !mediator || mediator->IsModified(modified) != S_OK || modified == 0;
}

HRESULT Ext::GetMainSDLateType(QORUnicodeString& lateType)
{
    return Access(GetImpl()).GetMainSDLateType(lateType);
}

HRESULT Ext::Dump(QORUnicodeString& text)
{
    QORUnicodeString mode;
    if (FAILED(GetCurrentLoadingMode(mode)))
        mode.Clear();
    QORUnicodeString lateType;
    static_cast<void>(GetMainSDLateType(lateType));  // none leaves it empty
    unsigned char pending = 0;
    static_cast<void>(IsSwitchPending(pending));  // always S_OK

    const std::string modeText = mode.ToStdString();
    const std::string typeText = lateType.ToStdString();
    // The cast keeps the bits that fit an unsigned, so with 64-bit pointers and a 32-bit unsigned
    // the dump shows the lower half of the address.
    const auto address = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(GetImpl()));
    const auto count = static_cast<int>(Access(GetImpl()).GetSDs().size());
    const auto print = [&](char* buffer, std::size_t size) {
        return std::snprintf(buffer, size, "RepRef Addr[0x%x] NbSD[%d] Mode[%s] MainSDType[%s] PendingSwitch[%s]",
                             address, count, modeText.c_str(), typeText.c_str(), pending != 0 ? "Yes" : "No");
    };
    // With a null buffer of size 0, snprintf returns the length needed without the terminator. For
    // a length of 90, the string gets 90 characters and the second call is told 91, so that the
    // terminator lands on the string's own final null instead of replacing the last character.
    std::string written(static_cast<std::size_t>(print(nullptr, 0)), '\0');
    print(written.data(), written.size() + 1);
    text = QORUnicodeString(written);
    return S_OK;
}

HRESULT Ext::DeclareSecondaryFormat(const Key& iKey, const QORUnicodeString& extension,
                                    QORTyxImportExportParameters* parameters, QORBaseUnknown* component)
{
    constexpr auto kKind = Formats::Kind::OtherFormat;
    Access access(GetImpl());
    QORUnicodeString checkedExtension = extension;
    QORRef<QORTyxStreamDescriptorDefinition> mainDefinition;
    QOR_RETURN_IF_FAILED(Formats::CreateSecondarySD(access, kKind, iKey, checkedExtension, component, mainDefinition));
    // An empty main definition skips the test. Otherwise the request is registered only if `iKey`
    // differs from the key of each synchronised definition.
    if (mainDefinition) {
        for (const auto& pStreamDescDef : mainDefinition->GetSynchronizedDefinitions(nullptr)) {
            QOR_ASSERT(pStreamDescDef);
            if (!QOR_CHECK(pStreamDescDef->GetKey() != iKey))
                return E_FAIL;
        }
    }
    return Formats::RegisterGenerationRequest(access, kKind, QORTyxStreamGenerationRequest::Declaration, iKey,
                                              checkedExtension, parameters, component);
}

// Unlike DeclareSecondaryFormat above, this passes no kind and makes no check of its own against
// the synchronised definitions.
HRESULT Ext::DeclareExtendedVisuFormat(const Key& key, const QORUnicodeString& extension,
                                       QORTyxImportExportParameters* parameters, QORBaseUnknown* component)
{
    Access access(GetImpl());
    return Formats::DeclareSecondaryFormat(access, QORTyxStreamGenerationRequest::Declaration, key, extension,
                                           parameters, component);
}

HRESULT Ext::DeclareAlternativeVisuFormat(const Key& key, const QORUnicodeString& extension,
                                          QORTyxImportExportParameters* parameters, QORBaseUnknown* component)
{
    return DeclareExtendedVisuFormat(key, extension, parameters, component);
}

HRESULT Ext::GetLoadedSDKeys(QORListValQORTyxLoadableDataUniqueKey& keys)
{
    const Access access(GetImpl());
    for (const auto& sd : access.GetSDs()) {
        if (sd->GetDocument())
            keys.Append(sd->GetKey());
    }
    return S_OK;
}

HRESULT Ext::GetLoadedDocument(const Key& key, QORDocument*& document)
{
    document = nullptr;
    const Access access(GetImpl());
    if (!access.IsUsable())
        return E_UNEXPECTED;
    // A key without a role stands for the derived stream when the rep-ref is in collaborative
    // access. All four conditions must hold; a key that names a role is looked up as given.
    const bool derived = key.GetRole().IsEmpty() && QORTyxVariables::CollaborativeAccess()
                         && access.HasCollaborativeSDs() && access.IsInCollaborativeAccess();
    // There is one lookup and no second try: if the derived document is not loaded, the result is
    // E_FAIL even when the plain key has a document.
    document = QORAddRefed(access.GetDocumentByKey(
        derived ? Key(key.GetFormat(), tyx_cst().DerivedFromCollaborative, key.GetPersistencyName()) : key));
    return document ? S_OK : E_FAIL;
}

HRESULT Ext::GetCurrentLoadingMode(QORUnicodeString& mode)
{
    return Access(GetImpl()).GetCurrentLoadingMode(mode);
}

HRESULT Ext::GetCurrentLoadingMode(QORUnicodeString& mode, unsigned char& initialized)
{
    const HRESULT result = GetCurrentLoadingMode(mode);
    // A mode not yet initialised is an answer here, not an error: it gives S_OK with `initialized`
    // 0. Any other failure is returned as it is, with `initialized` 1.
    const bool isInitialized = result != E_TYX_ModeNotInitialized;
    initialized = isInitialized ? 1 : 0;
    return isInitialized ? result : S_OK;
}

HRESULT Ext::IsSwitchPending(unsigned char& pending)
{
    const Access access(GetImpl());
    QORUnicodeString mode;
    // A non-empty target mode is a pending switch, and so is a mode not yet initialised. Other
    // failures of GetCurrentLoadingMode do not count.
    const bool isPending = !access.GetTransitionTargetModeName().IsEmpty()
                           || access.GetCurrentLoadingMode(mode) == E_TYX_ModeNotInitialized;
    pending = isPending ? 1 : 0;
    return S_OK;
}

HRESULT Ext::GetPossibleNextModes(QORListValQORUnicodeString& modes)
{
    const Access access(GetImpl());
    const QORTyxStreamDescriptorsMediator* const mediator = access.FindMediator();
    const QORTyxLoadingMode* const current = mediator ? mediator->GetCurrentMode() : nullptr;
    if (!current)
        return E_FAIL;
    for (const auto& next : QORTyxSLDictionary::Get().GetLoadingModes()) {
        // The current mode is left out, and a transition counts only on exactly S_OK, not on
        // another success code. The test passes UnloadModifiedData, whereas CanSwitchToMode by
        // default does not, so the two can differ on the same mode.
        if (next != current
            && current->ComputeTransitionResult(next->GetName(), access, QORTyxTransitionOption::UnloadModifiedData)
                   == S_OK)
            modes.Append(next->GetName());
    }
    return S_OK;
}

bool Ext::CanSwitchToMode(const QORUnicodeString& mode, bool keepModifiedData)
{
    const unsigned options = keepModifiedData ? 0 : QORTyxTransitionOption::UnloadModifiedData;
    return Access(GetImpl()).CheckTransitionToMode(mode, options) == S_OK;
}

QORBaseUnknown_var QORTyxSERepRefLoadingManagementExt::GetRepRefObject(QORBaseUnknown* object)
{
    QORBaseUnknown* const implementation = object ? object->GetImpl() : nullptr;
    if (implementation && implementation->IsAKindOf(kSpecializedEntity)) {
        if (QORBaseUnknown_var base = GetPrivateBaseEntity(*implementation))
            return base;
    }
    // Also reached by a specialised entity whose base entity could not be obtained; it is then
    // returned itself.
    return implementation;
}

QORBaseUnknown_var QORTyxSERepRefLoadingManagementExt::GetExposedRepRefObject(QORBaseUnknown* object)
{
    QORBaseUnknown* const implementation = object ? object->GetImpl() : nullptr;
    // The test is the reverse of that in GetRepRefObject: a specialised entity comes back as it
    // is, and other objects are asked for the rep-ref they expose.
    if (implementation && !implementation->IsAKindOf(kSpecializedEntity)) {
        const QORITyxRepRefModelerExposition_var exposition = implementation;
        if (QORBaseUnknown_var repRef = exposition ? exposition->GetRepRef() : nullptr)
            return repRef;
    }
    return implementation;
}

bool QORTyxIsSEOfBaseSupportingStreams(QORBaseUnknown* impl)
{
    QOR_ASSERT(impl);
    const QORBaseUnknown_var base = GetPrivateBaseEntity(*impl);
    if (!base)
        return false;
    const QORMetaClass* const type = base->GetImpl()->GetMetaObject();
    QOR_ASSERT_TEXT(type, "meta_of_base");
    QOR_CHECK_TEXT(fct_FindMetaObject(kMemoryRepReference) && fct_FindMetaObject(kMemoryBusinessType),
                   "sQORWuddMemPLMRepReferenceMetaObject && sQORWuddMemPLMBusinessTypeMetaObject");
    return type->IsAKindOf(kMemoryRepReference) || type->IsAKindOf(kMemoryBusinessType);
}
