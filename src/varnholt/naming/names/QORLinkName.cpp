/*
 * Builds the common behaviour of link names on the few parts that a derived class supplies: UUID,
 * locator, relative name, document part and additional infos. `DocumentOf` reads the document part
 * of either form into the same three terms, so comparison, hashing and the text getters need not
 * know the form. The assembling methods first make a hint and then join it with the UUID, relative
 * name and locator key. What `IsSameName` ignores, such as a file's directory, must stay out of
 * `GetNameKey` too.
 */
#include "varnholt/naming/names/QORLinkName.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/naming/linkables/ComponentLinkables.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"

#include <optional>

namespace {

class NullLinkName final : public QORLinkName {
public:
    _SHAREDSEQUENCE_octet GetUUID() const override { return {}; }
    // A reference has to be returned, so this relies on a describer being there for the empty key.
    QORLocatorDescriber& GetLD() const override { return *QORLocatorManager::GetLocatorDescriber({}); }
    _SHAREDSEQUENCE_octet GetRn() const override { return {}; }
    _SHAREDSEQUENCE_octet GetDocId() const override { return {}; }
    _SHAREDSEQUENCE_octet GetAdd() const override { return {}; }
    // The inherited method would put the document-identifier marker in the first part, so an empty
    // hint needs this override.
    [[nodiscard]] HRESULT GetHint(_SEQUENCE_octet& hint) const override
    {
        hint.clear();
        return S_OK;
    }
};

/// The pointed document of a name of either form.
struct DocumentTerms {
    // Views into the name or the shared key texts, so the terms must not outlive the name or a
    // change to it.
    _SHAREDSEQUENCE_octet environment;
    _SHAREDSEQUENCE_octet type;
    _SHAREDSEQUENCE_octet identifier;

    /// These two environments have no files: their identifiers are compared as they stand.
    bool HasOpaqueIdentifier() const
    {
        const std::string_view name = varnholt::AsChars(environment);
        return name == theQORTyxKey._Veldra5 || name == theQORTyxKey._TestDocEnv;
    }

    // Drops the directory as well as the case: "D:\Parts\Wheel.Part" becomes "wheel.part".
    QORUnicodeString LowerCaseFileName() const { return varnholt::FileNameOf(SequenceToUnicode(identifier)).Lowered(); }
};

std::optional<DocumentTerms> DocumentOf(const QORLinkName& name)
{
    // The older form carries no environment and stands for a file. Its type is the hint's first
    // part, and its whole document part is the file name.
    if (!name.IsANewSequence())
        return DocumentTerms{theQORTyxKey._FileSeq, name.OldDocType(), name.GetDocId()};
    DocumentTerms terms;
    _SHAREDSEQUENCE_octet format;
    if (FAILED(QORSplitDocIdSequence(name.GetDocId(), format, terms.environment, terms.type, terms.identifier)))
        return std::nullopt;
    return terms;
}

bool HaveSameFile(const QORLinkName& first, const QORLinkName& second)
{
    // A malformed document part counts as three empty terms, as it does in `GetNameKey`.
    const DocumentTerms one = DocumentOf(first).value_or(DocumentTerms());
    const DocumentTerms other = DocumentOf(second).value_or(DocumentTerms());
    if (one.environment != other.environment)
        return false;
    // Equal octets settle it without any conversion to text. The document type is not compared.
    return one.identifier == other.identifier
           || (!one.HasOpaqueIdentifier() && one.LowerCaseFileName() == other.LowerCaseFileName());
}

bool HaveSameRelativePart(const QORLinkName& first, const QORLinkName& second)
{
    // Proxy specs on either side rule out equality, even when the relative names match.
    if (first.GetRn() != second.GetRn() || first.HasProxySpecs() || second.HasProxySpecs())
        return false;
    _SEQUENCE_octet firstData, secondData;
    // `S_FALSE` also passes `SUCCEEDED`, so two ordinary names compare two empty records, which
    // are equal.
    const bool haveData =
        SUCCEEDED(first.GetComplementaryULRData(firstData)) && SUCCEEDED(second.GetComplementaryULRData(secondData));
    QOR_ASSERT_TEXT(haveData, "lightNameSequence && inputLightNameSequence");
    return firstData == secondData;
}

[[nodiscard]] HRESULT AssembleWithoutDocument(const QORLinkName& source, _SHAREDSEQUENCE_octet uuid,
                                              _SHAREDSEQUENCE_octet locatorKey, _SEQUENCE_octet& name)
{
    _SEQUENCE_octet hint;
    // The document's type and identifier are left empty; of the source's hint only the additional
    // infos remain.
    QOR_RETURN_IF_FAILED(QORLinkPrivateServices::GetHint(hint, {}, {}, source.GetAdd()));
    return QORAssembleName_B(name, uuid, source.GetRn(), locatorKey, hint);
}

[[nodiscard]] HRESULT PackLightName(const QORLinkName& name, _SHAREDSEQUENCE_octet uuid,
                                    _SHAREDSEQUENCE_octet locatorKey, _SEQUENCE_octet& record)
{
    // An empty `uuid` or `locatorKey` is how the callers ask for a record without it. `record` is
    // written only once all four parts have been accepted.
    QORTyxStreamInfo parts;
    QOR_RETURN_IF_FAILED(parts.SetPart(name.GetRn(), QORTyxStreamInfo::RelativeName));
    QOR_RETURN_IF_FAILED(parts.SetPart(uuid, QORTyxStreamInfo::Uuid));
    QOR_RETURN_IF_FAILED(parts.SetPart(name.GetAdd(), QORTyxStreamInfo::AdditionalInfos));
    QOR_RETURN_IF_FAILED(parts.SetPart(locatorKey, QORTyxStreamInfo::LocatorKey));
    record = parts.Pack();
    return S_OK;
}

}  // namespace

const QORLinkName& QORLinkName::GetNullLinkName()
{
    // Made on the first call and shared by all callers afterwards; C++ makes this initialisation
    // thread-safe.
    static const NullLinkName name;
    return name;
}

_SHAREDSEQUENCE_octet QORLinkName::OldDocType() const
{
    return QORGetDocIdId();
}

HRESULT QORLinkName::GetHint(_SEQUENCE_octet& hint) const
{
    // A name of the current form gets the fixed marker even where a derived class overrides
    // `OldDocType`; only the older form puts its own type there.
    return QORLinkPrivateServices::GetHint(
        hint, IsANewSequence() ? _SHAREDSEQUENCE_octet(QORGetDocIdId()) : OldDocType(), GetDocId(), GetAdd());
}

HRESULT QORLinkName::GetCompleteName(_SEQUENCE_octet& name) const
{
    _SEQUENCE_octet hint;
    QOR_RETURN_IF_FAILED(GetHint(hint));
    return QORAssembleName_B(name, GetUUID(), GetRn(), GetType(), hint);
}

bool QORLinkName::IsACatalog() const
{
    QORUnicodeString type;
    GetDocTypeFromName_B(type);
    // The text stays empty for a malformed document part, so that is what gets judged then.
    return varnholt::IsCatalog(type);
}

bool QORLinkName::IsASpecClip() const
{
    const std::optional<DocumentTerms> document = DocumentOf(*this);
    return document && document->type == theQORTyxKey._SpecClipSeq;
}

HRESULT QORLinkName::GetLightNameStreamFor_CDATA_PLMUUID(_SEQUENCE_octet& record) const
{
    return PackLightName(*this, {}, {}, record);
}

HRESULT QORLinkName::GetLightNameStreamFor_CDATA_PLMDocId_ZYREX(_SEQUENCE_octet& record) const
{
    return PackLightName(*this, GetUUID(), {}, record);
}

HRESULT QORLinkName::GetLightNameStreamFor_CDATA_PLMDocID_Unknown(_SEQUENCE_octet& record) const
{
    return PackLightName(*this, GetUUID(), GetType(), record);
}

HRESULT QORLinkName::GetComplementaryULRData(_SEQUENCE_octet& record) const
{
    record.clear();
    // A success code: callers that test with `SUCCEEDED` go on with the empty record.
    return S_FALSE;
}

HRESULT QORLinkName::GetCompementaryDataStreamFor_CData_CompleteName(_SEQUENCE_octet& record) const
{
    record.clear();
    return S_FALSE;
}

HRESULT QORLinkName::GetFunctionCallAndProxyIdentifier(_SEQUENCE_octet& identifier) const
{
    return identifier.empty() ? S_FALSE : E_INVALIDARG;
}

bool QORLinkName::HasProxy(bool& isValid) const
{
    isValid = false;
    return false;
}

bool QORLinkName::IsSameName(const QORLinkName& other, CompareMode mode) const
{
    if (this == &other)
        return true;
    // Two comparisons of octets that rule out most pairs before any document part is split. Past
    // this point both names have the same locator, so asking this one is enough.
    if (GetUUID() != other.GetUUID() || GetType() != other.GetType())
        return false;

    const QORLocatorType locator = GetLocatorType();
    // A virtual object is told apart by its relative name, so that counts even in `Root` mode.
    if ((mode == CompareMode::Full || locator == QORLocatorType::VirtualObject) && !HaveSameRelativePart(*this, other))
        return false;
    if (locator == QORLocatorType::Native || locator == QORLocatorType::TestBedRelational)
        return HaveSameFile(*this, other);
    // The UUID of a PLM name is the component's own identifier, as `GetPLMID` reads it, so equal
    // UUIDs suffice. Other locators need the same document octets.
    return locator == QORLocatorType::PlmId || GetDocId() == other.GetDocId();
}

std::uint32_t QORLinkName::GetNameKey(CompareMode mode) const
{
    constexpr auto Hash = QORLinkPrivateServices::ComputeHashKeyFromSequence;

    std::uint32_t key = 0;
    const QORLocatorType locator = GetLocatorType();
    // A native "D:\A\Wheel.Part" and "E:\B\WHEEL.PART" both start from the hash of "wheel.part".
    // For locators not listed here the document stays out of the key, so names that differ only
    // there collide and `IsSameName` must separate them.
    if (locator == QORLocatorType::Native || locator == QORLocatorType::Generic) {
        const DocumentTerms document = DocumentOf(*this).value_or(DocumentTerms());
        key = document.HasOpaqueIdentifier() ? Hash(GetDocId(), 0) : document.LowerCaseFileName().ComputeHashKey();
    }
    // Each step feeds the key so far into the next hash, so the order of the steps is part of the
    // result.
    key = Hash(GetUUID(), key);
    // The same condition as in `IsSameName`: a `Root` key must not depend on a relative name that
    // the comparison skips.
    if (mode == CompareMode::Full || locator == QORLocatorType::VirtualObject)
        key = Hash(GetRn(), key);

    _SEQUENCE_octet functionCall;
    // The sequence must be empty on entry, hence the fresh local. As the setting decides whether
    // this step runs, keys taken with it on and off should not be compared.
    if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::FunctionCallAndProxyHash)
        && SUCCEEDED(GetFunctionCallAndProxyIdentifier(functionCall)))
        key = Hash(functionCall, key);
    return key;
}

_SHAREDSEQUENCE_octet QORLinkName::GetType() const
{
    return GetLD().GetLocatorName();
}

QORLocatorType QORLinkName::GetLocatorType() const
{
    return GetLD().GetType();
}

void QORLinkName::GetDocTypeFromName_B(QORUnicodeString& type) const
{
    if (const std::optional<DocumentTerms> document = DocumentOf(*this))
        type = SequenceToUnicode(document->type);
}

void QORLinkName::GetFileFromName_B(QORUnicodeString& identifier) const
{
    if (const std::optional<DocumentTerms> document = DocumentOf(*this))
        identifier = SequenceToUnicode(document->identifier);
}

void QORLinkName::GetEnvName(QORUnicodeString& environment) const
{
    if (const std::optional<DocumentTerms> document = DocumentOf(*this))
        environment = SequenceToUnicode(document->environment);
}

QORIDocEnvironment* QORLinkName::GetEnvFromName_B() const
{
    QORUnicodeString environment;
    // Stays empty for a malformed document part; the manager is then asked for an environment with
    // an empty name.
    GetEnvName(environment);
    return QORDocEnvManager::GetEnvironment(environment);
}

HRESULT QORLinkName::GetCompleteNameFromRoot(const QORLinkSequenceName& root, _SEQUENCE_octet& name) const
{
    _SEQUENCE_octet hint;
    QOR_RETURN_IF_FAILED(QORAssembleHint_B(hint, OldDocType(), GetDocId(), root.GetAdd(), root.GetTS()));
    // This name's own locator key wins; the root's only fills a gap.
    const _SHAREDSEQUENCE_octet locatorKey = GetType().empty() ? root.GetType() : GetType();
    // The root's relative name is used even when empty, except for a virtual object, which would
    // lose its path. With "abc" here and nothing in the root, a virtual object keeps "abc" and any
    // other name gets an empty one.
    const _SHAREDSEQUENCE_octet relativeName = IsVOLocator() && root.GetRn().empty() ? GetRn() : root.GetRn();
    const bool areWellFormed = IsEverythingOk() && root.IsEverythingOk();
    QOR_RETURN_IF_FAILED(QORAssembleName_B(name, GetUUID(), relativeName, locatorKey, hint));
    return areWellFormed ? S_OK : E_FAIL;
}

HRESULT QORLinkName::GetIntraDocName(_SEQUENCE_octet& name) const
{
    return AssembleWithoutDocument(*this, GetUUID(), GetType(), name);
}

HRESULT QORLinkName::GetLigthName(_SEQUENCE_octet& name) const
{
    if (!IsVOLocator())
        return AssembleWithoutDocument(*this, GetUUID(), {}, name);
    name = theQORTyxKey._OSeq;
    return S_OK;
}

HRESULT QORLinkName::GetPrivatePartPersistency(_SEQUENCE_octet& name) const
{
    const bool isPlmId = GetLocatorType() == QORLocatorType::PlmId;
    // The cast gives both branches of the conditional the same view type.
    return AssembleWithoutDocument(*this, isPlmId ? _SHAREDSEQUENCE_octet(theQORTyxKey._UndefSeq) : GetUUID(),
                                   GetType(), name);
}

HRESULT QORLinkName::GetShortNameName(_SEQUENCE_octet& name) const
{
    return QORAssembleName_B(name, GetUUID(), GetRn(), {}, {});
}

QORPLMID QORLinkName::GetPLMID() const
{
    QORPLMID id;
    // A PLM name holds the component's identifier in its UUID; any other name can offer only that
    // of its document.
    if (GetLocatorType() == QORLocatorType::PlmId)
        static_cast<void>(QORPLMPrivateToolBox::GetPLMIDFromSequence(GetUUID(), id));  // no identifier reads as none
    else
        static_cast<void>(GetDocumentPLMID(id));  // no identifier reads as none
    return id;
}

HRESULT QORLinkName::GetDocumentPLMID(QORPLMID& id) const
{
    // A default component stands in for the pointing one, so its proxy space is the one searched.
    return GetDocumentPLMID(QORComponentId(), id);
}

HRESULT QORLinkName::GetDocumentPLMID(const QORComponentId& pointing, QORPLMID& id) const
{

    QORRef<QORIDocId> docId;
    // The order matters: in the older form the document part is a file name, not a sequence, so it
    // must not reach the parser. `S_FALSE` passes `SUCCEEDED` although `id` was not set.
    if (!IsANewSequence() || !IsEverythingOk() || FAILED(QORCreateDocIdFromSequence(&docId.Out(), GetDocId()))
        || !docId)
        return S_FALSE;

    QORProxySpace space = pointing.GetProxySpace();
    // Received apart from `id`, so that other failures leave the caller's value as it was.
    QORPLMID found;
    QORComponentId component;
    const HRESULT result =
        QORPLMDocEnvToolBox::GetComponentIdAndPLMIDFromProxySpaceAndDocId(space, docId.Get(), found, component);
    // "Not in session" is a failure code that still comes with a usable identifier, so it is
    // passed on along with the code.
    if (SUCCEEDED(result) || result == QORPLMDocEnvToolBox::kComponentNotInSession)
        id = found;
    return result;
}
