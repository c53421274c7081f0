// Names, hints and document identifiers. The other services are in the sources that share this one's name, and those
// of the session in naming/solvers.

#include "varnholt/naming/names/QORLinkPrivateServices.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/files/QORTyxPrivateDocPathServices.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/linkables/QORILinkableObjectV2.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/names/LengthPrefixed.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORISessionLinkDebugLinkAllowed.h"
#include "varnholt/naming/names/QORLinkCreationError.h"
#include "varnholt/naming/names/QORLinkNameHelper.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/text/QORSysBuildFromUTF8.h"

#include <ranges>

namespace {

void PostNameTooLong()
{
    if (const QORILinkCreationError_var holder = QORSession::GetPtrSession())
        holder->SetLinkCreationError(new QORLinkCreationError(1, "ERR_LINK_0", "QORTyxLinkErrors"));
}

constexpr std::size_t kStepLengthWidth = 2;

/// The answer for a relative name just made from its father's: too long a name is kept, and told.
[[nodiscard]] HRESULT CheckLength(HRESULT joined, bool isStepEmpty, std::size_t relativeNameSize)
{
    if (SUCCEEDED(joined) && (isStepEmpty || relativeNameSize <= QORLinkPrivateServices::kMaxRelativeNameSize))
        return S_OK;
    PostNameTooLong();
    return FAILED(joined) ? joined : S_FALSE;
}

/// Older writers stored file names in their own 8-bit encoding.
[[nodiscard]] HRESULT RecoverOlderDocId(const QORUnicodeString& environmentName, _SHAREDSEQUENCE_octet type,
                                        _SHAREDSEQUENCE_octet fileName, QORIDocId** docId)
{
    const QORRef<QORIDocEnvironment> environment = QORDocEnvManager::FindEnvironment(environmentName);
    if (!environment)
        return E_FAIL;
    QORUnicodeString identifier;
    QOR_RETURN_IF_FAILED(QORLinkPrivateServices::ConvertSequenceToUnicode(identifier, fileName));
    return environment->RecoverDocId(identifier, SequenceToUnicode(type), docId);
}

[[nodiscard]] HRESULT CheckCurrentName(const QORLinkName& name, _SEQUENCE_octet& rewritten)
{
    _SHAREDSEQUENCE_octet format, environment, type, identifier;
    QOR_RETURN_IF_FAILED(QORSplitDocIdSequence(name.GetDocId(), format, environment, type, identifier));
    QORUnicodeString text;
    if (QORLinkPrivateServices::ConvertSequenceToUnicode(text, identifier) != S_FALSE)
        return S_OK;

    _SEQUENCE_octet document;
    QOR_RETURN_IF_FAILED(
        QORAssembleDocIdSequence(document, theQORTyxKey._DocIdFormatSeq, environment, type, varnholt::AsOctets(text)));
    QOR_RETURN_IF_FAILED(QORLinkNameHelper(name).SetDocId(document).GetCompleteName(rewritten));
    return S_FALSE;
}

[[nodiscard]] HRESULT CheckOlderName(const QORLinkName& name, _SEQUENCE_octet& rewritten)
{
    if (name.GetDocId().empty())
        return S_FALSE;
    _SEQUENCE_octet hint;
    QOR_RETURN_IF_FAILED(name.GetHint(hint));
    // A hint that cannot be updated is left empty, tested below.
    static_cast<void>(QORLinkPrivateServices::QORUpdateHint(hint, theQORTyxKey._FileEnv));
    if (!hint.empty())
        QOR_RETURN_IF_FAILED(QORAssembleName_B(rewritten, name.GetUUID(), name.GetRn(), name.GetType(), hint));
    return S_FALSE;
}

/// The identifier of an object, and the object one level up, of which the top object has none.
[[nodiscard]] HRESULT Identify(const QORQuvKeyValueBlock& description, const QORBaseUnknown_var& object,
                               _SEQUENCE_octet& identifier, QORBaseUnknown_var& father)
{
    if (const QORILinkableObjectV2_var linkable = object) {
        QORILinkableObjectV2::GetIdentifier_Result result;
        QOR_RETURN_IF_FAILED(linkable->GetIdentifier(description, result));
        identifier = std::move(result.identifier);
        father = result.namingContext;
        return S_OK;
    }
    const QORILinkableObject_var linkable = object;
    if (!linkable)
        return E_FAIL;
    bool hasUuid = false;
    linkable->GetIdentifier(identifier, hasUuid);
    father = linkable->GetNamingContext(QORINamingContext::ClassName());
    return father || hasUuid ? S_OK : E_FAIL;
}

}  // namespace

std::uint32_t QORLinkPrivateServices::ComputeHashKeyFromSequence(_SHAREDSEQUENCE_octet octets, std::uint32_t seed)
{
    std::uint32_t hash = seed;
    for (const std::uint8_t octet : octets) {
        hash = (hash << 4) + octet;
        const std::uint32_t overflow = hash & 0xF0000000;
        hash ^= overflow >> 24 ^ overflow;
    }
    return hash;
}

HRESULT QORLinkPrivateServices::ComputeNewRnFromFather(_SHAREDSEQUENCE_octet father, _SHAREDSEQUENCE_octet step,
                                                       _SEQUENCE_octet& relativeName)
{
    const HRESULT joined = varnholt::JoinParts(relativeName, father, {{kStepLengthWidth, step}});
    return CheckLength(joined, step.empty(), relativeName.size());
}

std::size_t QORLinkPrivateServices::SizeOfNewRn(_SHAREDSEQUENCE_octet father, _SHAREDSEQUENCE_octet step)
{
    return varnholt::JoinedSize(father.size(), step.size(), kStepLengthWidth).value_or(0);
}

HRESULT QORLinkPrivateServices::WriteNewRn(_SHAREDSEQUENCE_octet father, _SHAREDSEQUENCE_octet step,
                                           std::span<std::uint8_t> relativeName)
{
    if (!varnholt::JoinedSize(father.size(), step.size(), kStepLengthWidth))
        return CheckLength(E_FAIL, step.empty(), 0);
    varnholt::WriteJoined(relativeName, father, step, kStepLengthWidth);
    return CheckLength(S_OK, step.empty(), relativeName.size());
}

HRESULT QORLinkPrivateServices::GetHint(_SEQUENCE_octet& hint, _SHAREDSEQUENCE_octet tag,
                                        _SHAREDSEQUENCE_octet document, _SHAREDSEQUENCE_octet additionalInfos)
{
    return QORAssembleHint_B(hint, tag, document, additionalInfos, {});
}

HRESULT QORLinkPrivateServices::GetDocumentLinkableHint(QORIDocId* docId, _SEQUENCE_octet& hint,
                                                        _SHAREDSEQUENCE_octet additionalInfos, _SHAREDSEQUENCE_octet ts)
{
    _SEQUENCE_octet document;
    QOR_RETURN_IF_FAILED(QORCreateSequenceFromDocId(document, docId));
    return QORAssembleHint_B(hint, QORGetDocIdId(), document, additionalInfos, ts);
}

HRESULT QORLinkPrivateServices::GetDocumentLinkableName(QORIDocId* docId, _SEQUENCE_octet& name,
                                                        _SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet locatorKey,
                                                        _SHAREDSEQUENCE_octet additionalInfos, _SHAREDSEQUENCE_octet ts)
{
    _SEQUENCE_octet hint;
    QOR_RETURN_IF_FAILED(GetDocumentLinkableHint(docId, hint, additionalInfos, ts));
    return QORAssembleName_B(name, uuid, {}, locatorKey, hint);
}

HRESULT QORLinkPrivateServices::GetLightName(const QORQuvKeyValueBlock& description, QORBaseUnknown* object,
                                             bool withoutLocatorKey, _SEQUENCE_octet& name)
{
    std::vector<_SEQUENCE_octet> identifiers;  // from the object up to the top
    QORBaseUnknown_var top;
    for (QORBaseUnknown_var father = object; father || identifiers.empty();) {
        top = father;
        QOR_RETURN_IF_FAILED(Identify(description, top, identifiers.emplace_back(), father));
    }

    const QORILinkableObject_var linkableTop = top;
    const _SEQUENCE_octet locatorKey = linkableTop ? linkableTop->GetLocatorType() : _SEQUENCE_octet();
    if (locatorKey == theQORTyxKey._VOLocatorSeq) {
        name = theQORTyxKey._OSeq;
        return S_OK;
    }

    _SEQUENCE_octet relativeName;
    for (const _SEQUENCE_octet& step : identifiers | std::views::reverse | std::views::drop(1))
        QOR_RETURN_IF_FAILED(ComputeNewRnFromFather(relativeName, step, relativeName));
    _SEQUENCE_octet hint;
    if (const QORILinkableObject_var linkable = object)
        QOR_RETURN_IF_FAILED(GetHint(hint, {}, {}, linkable->GetAdditionalInfos()));
    return QORAssembleName_B(name, identifiers.back(), relativeName,
                             withoutLocatorKey ? _SHAREDSEQUENCE_octet() : _SHAREDSEQUENCE_octet(locatorKey), hint);
}

HRESULT QORLinkPrivateServices::GetInternalIdentifier(const QORBaseUnknown_var& object, std::uint32_t& id)
{
    constexpr std::uint8_t kFeatureNumberFormat = 9;

    id = 0;
    const QORILinkableObjectV2_var linkable = object;
    if (!linkable)
        return E_FAIL;
    QORQuvKeyValueBlock description;
    description.Set("FeatureIdentification", QORQuvAny(QORUnicodeString("#ele")));
    QORILinkableObjectV2::GetIdentifier_Result result;
    QOR_RETURN_IF_FAILED(linkable->GetIdentifier(description, result));

    const _SHAREDSEQUENCE_octet identifier = result.identifier;
    if (identifier.size() != 1 + sizeof id || identifier[0] != kFeatureNumberFormat)
        return E_FAIL;
    id = static_cast<std::uint32_t>(varnholt::ReadLittleEndian(identifier.subspan(1), sizeof id));
    return S_OK;
}

HRESULT QORLinkPrivateServices::CheckSequence(const QORLinkName& name, _SEQUENCE_octet& rewritten)
{
    rewritten.clear();
    const bool isCurrent = name.IsANewSequence();  // asked first: it makes a stored name find out that it is malformed
    if (!name.IsEverythingOk())
        return E_FAIL;
    return isCurrent ? CheckCurrentName(name, rewritten) : CheckOlderName(name, rewritten);
}

HRESULT QORLinkPrivateServices::QORUpdateHint(_SEQUENCE_octet& hint, const QORUnicodeString& environmentName)
{
    _SHAREDSEQUENCE_octet type, fileName, additionalInfos, ts;
    const bool isWellFormed = QORSplitHint_B(hint, type, fileName, additionalInfos, ts);
    if (isWellFormed && QORIsDocId(type))
        return S_FALSE;

    _SEQUENCE_octet updated;
    QORRef<QORIDocId> docId;
    // A hint that cannot be written anew is left empty, which the caller takes as none.
    if (isWellFormed && SUCCEEDED(RecoverOlderDocId(environmentName, type, fileName, &docId.Out())))
        static_cast<void>(GetDocumentLinkableHint(docId.Get(), updated, additionalInfos, ts));
    hint = std::move(updated);
    return S_OK;
}

HRESULT QORLinkPrivateServices::ConvertSequenceToUnicode(QORUnicodeString& text, _SHAREDSEQUENCE_octet octets)
{
    bool converted = false;
    if (!octets.empty())
        QOR_RETURN_IF_FAILED(QORSysBuildFromUTF8(octets, text, converted));
    return converted ? S_FALSE : S_OK;
}

HRESULT QORLinkPrivateServices::CreateDocIdSequence(_SEQUENCE_octet& sequence, _SHAREDSEQUENCE_octet environment,
                                                    _SHAREDSEQUENCE_octet type, _SHAREDSEQUENCE_octet identifier,
                                                    _SHAREDSEQUENCE_octet format)
{
    return QORAssembleDocIdSequence(sequence, format, environment, type, identifier);
}

HRESULT QORLinkPrivateServices::CreateIdsFromSequence(_SHAREDSEQUENCE_octet sequence, QORUnicodeString& identifier,
                                                      QORUnicodeString& type, QORIDocEnvironment** environment)
{
    _SHAREDSEQUENCE_octet format, environmentName, typeOctets, identifierOctets;
    QOR_RETURN_IF_FAILED(QORSplitDocIdSequence(sequence, format, environmentName, typeOctets, identifierOctets));
    identifier = SequenceToUnicode(identifierOctets);
    type = SequenceToUnicode(typeOctets);
    *environment = QORDocEnvManager::GetEnvironment(SequenceToUnicode(environmentName));
    return *environment ? S_OK : E_FAIL;
}

HRESULT QORLinkPrivateServices::CreateDocIdFromSequence(QORIDocId** docId, _SHAREDSEQUENCE_octet sequence)
{
    QORUnicodeString identifier, type;
    QORRef<QORIDocEnvironment> environment;
    QOR_RETURN_IF_FAILED(CreateIdsFromSequence(sequence, identifier, type, &environment.Out()));
    return environment->RecoverDocId(identifier, type, docId);
}

HRESULT QORLinkPrivateServices::CreateDocIdFromNameB(QORIDocId** docId, _SHAREDSEQUENCE_octet name)
{
    const QORLinkSequenceName stored(name);
    if (!stored.Validate())
        return E_FAIL;
    if (stored.IsANewSequence())
        return CreateDocIdFromSequence(docId, stored.GetDocId());
    return RecoverOlderDocId(theQORTyxKey._FileEnv, stored.OldDocType(), stored.GetDocId(), docId);
}

void QORLinkPrivateServices::GetCompleteIdentifierFromDocIdSequence(_SHAREDSEQUENCE_octet sequence,
                                                                    QORUnicodeString& identifier)
{
    if (sequence.empty())
        return;
    _SHAREDSEQUENCE_octet format, environment, type, identifierOctets;
    // A damaged sequence gives an empty identifier.
    static_cast<void>(QORSplitDocIdSequence(sequence, format, environment, type, identifierOctets));
    identifier = SequenceToUnicode(identifierOctets);
}

void QORLinkPrivateServices::GetIdentifierFromEnvTypeAndId(QORIDocEnvironment* environment,
                                                           const QORUnicodeString& type,
                                                           const QORUnicodeString& identifier, QORUnicodeString& key)
{
    if (!environment)
        return;
    if (!QORComCmp(environment, QORTyxGetFileDocEnvironment())) {
        key = identifier;
        return;
    }
    QORUnicodeString file;
    if (varnholt::IsCatalog(type))
        file = QORTyxPrivateDocPathServices::GetFileNameInRTV(identifier, type, true);
    key = (file.IsNull() ? varnholt::FileNameOf(identifier) : file).Lowered();
}

HRESULT QORLinkPrivateServices::CheckChangeLinkCompatibility(const QORUnicodeString& oldIdentifier,
                                                             const QORUnicodeString& type,
                                                             const QORUnicodeString& newPath)
{
    if (type.IsNull() || type == theQORTyxKey._Unloadable || type == theQORTyxKey._LinkNotChecked || type == "QORExact")
        return S_OK;
    const QORUnicodeString extension = GetFileExtensionName(newPath);
    return extension.EqualsIgnoringCase(type) || extension.EqualsIgnoringCase(GetFileExtensionName(oldIdentifier))
               ? S_OK
               : E_FAIL;
}

HRESULT QORLinkPrivateServices::GetFwResponsible(const char* lateType, QORUnicodeString& framework)
{
    const QORISessionLinkDebugLinkAllowed_var debugging = QORSession::GetPtrSession();
    return debugging ? debugging->GetFwResponsible(lateType, framework) : E_FAIL;
}
