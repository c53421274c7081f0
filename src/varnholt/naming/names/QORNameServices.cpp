#include "varnholt/naming/names/QORNameServices.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/naming/names/LengthPrefixed.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkNameHelper.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/platform/text/Hex.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::size_t kLongestTextName = 1024;

bool IsModelType(_SHAREDSEQUENCE_octet type)
{
    return type == theQORTyxKey._ModelSeq || type == theQORTyxKey._PlurnModelSeq;
}

}  // namespace

HRESULT QORAssembleName_B(_SEQUENCE_octet& name, _SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet relativeName,
                          _SHAREDSEQUENCE_octet locatorKey, _SHAREDSEQUENCE_octet hint)
{
    if (uuid.empty())
        return E_FAIL;
    return varnholt::JoinParts(name, {}, {{1, uuid}, {4, relativeName}, {1, locatorKey}, {4, hint}});
}

_SEQUENCE_octet QORAssembleName_B(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet relativeName,
                                  _SHAREDSEQUENCE_octet locatorKey, _SHAREDSEQUENCE_octet hint)
{
    _SEQUENCE_octet name;
    // A part too long for its length gives an empty name, which names nothing.
    static_cast<void>(QORAssembleName_B(name, uuid, relativeName, locatorKey, hint));
    return name;
}

bool QORSplitName_B(_SHAREDSEQUENCE_octet name, _SHAREDSEQUENCE_octet& uuid, _SHAREDSEQUENCE_octet& relativeName,
                    _SHAREDSEQUENCE_octet& locatorKey, _SHAREDSEQUENCE_octet& hint)
{
    return varnholt::SplitParts(name, {{1, uuid}, {4, relativeName}, {1, locatorKey}, {4, hint}}) && name.size() >= 2;
}

HRESULT QORAssembleHint_B(_SEQUENCE_octet& hint, _SHAREDSEQUENCE_octet tag, _SHAREDSEQUENCE_octet document,
                          _SHAREDSEQUENCE_octet additionalInfos, _SHAREDSEQUENCE_octet ts)
{
    return varnholt::JoinParts(hint, {}, {{1, tag}, {2, document}, {4, additionalInfos}, {1, ts}});
}

_SEQUENCE_octet QORAssembleHint_B(_SHAREDSEQUENCE_octet tag, _SHAREDSEQUENCE_octet document,
                                  _SHAREDSEQUENCE_octet additionalInfos, _SHAREDSEQUENCE_octet ts)
{
    _SEQUENCE_octet hint;
    // A part too long for its length gives an empty hint, which names nothing.
    static_cast<void>(QORAssembleHint_B(hint, tag, document, additionalInfos, ts));
    return hint;
}

bool QORSplitHint_B(_SHAREDSEQUENCE_octet hint, _SHAREDSEQUENCE_octet& tag, _SHAREDSEQUENCE_octet& document,
                    _SHAREDSEQUENCE_octet& additionalInfos, _SHAREDSEQUENCE_octet& ts)
{
    return varnholt::SplitParts(hint, {{1, tag}, {2, document}, {4, additionalInfos}, {1, ts}}) && hint.size() != 1;
}

bool QORSplitNewHint_B(_SHAREDSEQUENCE_octet hint, _SHAREDSEQUENCE_octet& environment, _SHAREDSEQUENCE_octet& type,
                       _SHAREDSEQUENCE_octet& identifier, _SHAREDSEQUENCE_octet& additionalInfos,
                       _SHAREDSEQUENCE_octet& ts)
{
    environment = {};
    if (!QORSplitHint_B(hint, type, identifier, additionalInfos, ts))
        return false;
    if (!QORIsDocId(type)) {
        environment = theQORTyxKey._FileSeq;
        return true;
    }
    _SHAREDSEQUENCE_octet format;
    return SUCCEEDED(QORSplitDocIdSequence(identifier, format, environment, type, identifier));
}

const _SEQUENCE_octet& QORGetDocIdId()
{
    return theQORTyxKey._DocIdSeq;
}

bool QORIsDocId(_SHAREDSEQUENCE_octet tag)
{
    return tag == QORGetDocIdId();
}

HRESULT QORReplaceDocInfo(_SEQUENCE_octet& newName, _SHAREDSEQUENCE_octet name, QORIDocId* docId)
{
    const QORLinkSequenceName stored(name);
    if (!docId || !stored.Validate() || !stored.IsANewSequence())
        return E_FAIL;
    _SHAREDSEQUENCE_octet format, storedEnvironment, storedType, storedIdentifier;
    QOR_RETURN_IF_FAILED(
        QORSplitDocIdSequence(stored.GetDocId(), format, storedEnvironment, storedType, storedIdentifier));

    const varnholt::DocIdTexts given = varnholt::ReadDocIdTexts(*docId);
    const _SHAREDSEQUENCE_octet givenType = varnholt::AsOctets(given.type);
    if (givenType != storedType && !(IsModelType(givenType) && IsModelType(storedType)))
        return E_FAIL;

    _SEQUENCE_octet document;
    QOR_RETURN_IF_FAILED(QORAssembleDocIdSequence(document, format, varnholt::AsOctets(given.environment), storedType,
                                                  varnholt::AsOctets(given.identifier)));
    return QORLinkNameHelper(stored).SetDocId(document).GetCompleteName(newName);
}

HRESULT QORReplaceDocStorageName(_SEQUENCE_octet& newName, _SHAREDSEQUENCE_octet name,
                                 const QORUnicodeString& storageName)
{
    _SHAREDSEQUENCE_octet uuid, relativeName, locatorKey, hint;
    if (!QORSplitName_B(name, uuid, relativeName, locatorKey, hint))
        return E_FAIL;
    _SEQUENCE_octet newHint;
    QOR_RETURN_IF_FAILED(QORLinkPrivateServices::ReplaceDocIdFromSequence(hint, storageName, newHint));
    return QORAssembleName_B(newName, uuid, relativeName, locatorKey, newHint);
}

_SEQUENCE_octet QORReplaceDocStorageName(_SHAREDSEQUENCE_octet name, const QORUnicodeString& storageName)
{
    _SEQUENCE_octet newName;
    // A name that cannot be rewritten is empty, which names nothing.
    static_cast<void>(QORReplaceDocStorageName(newName, name, storageName));
    return newName;
}

std::unique_ptr<char[]> QORAssembleName(const char* first, const char* second, const char* third, const char* fourth)
{
    if (varnholt::ViewOf(first).empty())
        return nullptr;
    QORUnicodeString text = QORUnicodeString("<") + first + ">" + second;
    if (!varnholt::ViewOf(third).empty() || !varnholt::ViewOf(fourth).empty())
        text += QORUnicodeString("<") + third + ">" + fourth;

    auto name = std::make_unique<char[]>(text.GetLengthInByte() + 1);
    std::ranges::copy(text.View(), name.get());
    return name;
}

bool QORSplitName(const char* text, const char*& first, const char*& second, const char*& third, const char*& fourth)
{
    constexpr std::string_view kOpeners = "<><>";
    static std::array<char, kLongestTextName + 1> buffer;

    const std::string_view name = varnholt::ViewOf(text);
    first = second = third = fourth = nullptr;
    if (!name.starts_with('<') || name.size() > kLongestTextName)
        return false;
    std::memmove(buffer.data(), name.data(), name.size() + 1);  // the text may be a part of the last one

    std::array<char*, kOpeners.size()> parts = {};
    std::size_t opened = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (buffer[i] == '\\') {
            ++i;
        } else if (buffer[i] == '<' || buffer[i] == '>') {
            if (opened == parts.size() || buffer[i] != kOpeners[opened])
                return false;
            buffer[i] = '\0';
            parts[opened++] = &buffer[i + 1];
        }
    }
    if (kOpeners[opened - 1] == '<')
        *parts[opened - 1] = '\0';  // a bracket that is never closed gives an empty part

    first = parts[0];
    second = parts[1];
    third = parts[2];
    fourth = parts[3];
    return true;
}

QORUnicodeString SequenceToUnicode(_SHAREDSEQUENCE_octet octets)
{
    return varnholt::AsChars(octets);  // a text is kept as UTF-8, so there is nothing to decode or to cache
}

_SEQUENCE_octet UnicodeToSequence(std::string_view text)
{
    return _SEQUENCE_octet(varnholt::AsOctets(text));
}

void UnicodeToSequence(std::string_view text, _SEQUENCE_octet& octets)
{
    if (!text.empty())
        octets = UnicodeToSequence(text);
}

void BinaryToPrintableUUID(const std::uint8_t* octets, char* text, int count)
{
    if (!octets || !text || count < 0)
        return;
    const std::string digits = QORQuv::BytesToHex({octets, static_cast<std::size_t>(count)});
    std::copy_n(digits.c_str(), digits.size() + 1, text);
}

int PrintableToBinaryUUID(const char* text, std::uint8_t* octets, int count)
{
    if (!text || !octets || count < 0)
        return 0;
    const std::size_t size = count;
    const auto read = QORQuv::HexToBytes({text, strnlen(text, 2 * size)});
    if (!read || read->size() != size)
        return 0;
    std::ranges::copy(*read, octets);
    return 1;
}
