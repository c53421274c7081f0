#pragma once

// The binary grammar of link names (see docs/formats.md), and the conversions around it.
//
// A splitter hands out views into its input, clears them first, and may leave some of them set when it refuses. An
// assembler's output may be one of its inputs; it answers E_FAIL, and writes nothing, for a part that its length field
// cannot hold.

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>
#include <memory>
#include <string_view>

class QORIDocId;

/// E_FAIL for an empty UUID.
[[nodiscard]] HRESULT QORAssembleName_B(_SEQUENCE_octet& name, _SHAREDSEQUENCE_octet uuid,
                                        _SHAREDSEQUENCE_octet relativeName, _SHAREDSEQUENCE_octet locatorKey,
                                        _SHAREDSEQUENCE_octet hint);
/// The name, or the empty sequence when it cannot be assembled.
_SEQUENCE_octet QORAssembleName_B(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet relativeName,
                                  _SHAREDSEQUENCE_octet locatorKey, _SHAREDSEQUENCE_octet hint);
[[nodiscard]] bool QORSplitName_B(_SHAREDSEQUENCE_octet name, _SHAREDSEQUENCE_octet& uuid,
                                  _SHAREDSEQUENCE_octet& relativeName, _SHAREDSEQUENCE_octet& locatorKey,
                                  _SHAREDSEQUENCE_octet& hint);

/// In the current form `tag` is "DocId" and `document` a document-identifier sequence; in the older form they are the
/// document's type and file name.
[[nodiscard]] HRESULT QORAssembleHint_B(_SEQUENCE_octet& hint, _SHAREDSEQUENCE_octet tag,
                                        _SHAREDSEQUENCE_octet document, _SHAREDSEQUENCE_octet additionalInfos,
                                        _SHAREDSEQUENCE_octet ts);
_SEQUENCE_octet QORAssembleHint_B(_SHAREDSEQUENCE_octet tag, _SHAREDSEQUENCE_octet document,
                                  _SHAREDSEQUENCE_octet additionalInfos, _SHAREDSEQUENCE_octet ts);
[[nodiscard]] bool QORSplitHint_B(_SHAREDSEQUENCE_octet hint, _SHAREDSEQUENCE_octet& tag,
                                  _SHAREDSEQUENCE_octet& document, _SHAREDSEQUENCE_octet& additionalInfos,
                                  _SHAREDSEQUENCE_octet& ts);
/// Splits a hint of either form down to its document's terms. An older hint is of the "File" environment.
[[nodiscard]] bool QORSplitNewHint_B(_SHAREDSEQUENCE_octet hint, _SHAREDSEQUENCE_octet& environment,
                                     _SHAREDSEQUENCE_octet& type, _SHAREDSEQUENCE_octet& identifier,
                                     _SHAREDSEQUENCE_octet& additionalInfos, _SHAREDSEQUENCE_octet& ts);

/// The tag of a hint of the current form, "DocId".
const _SEQUENCE_octet& QORGetDocIdId();
bool QORIsDocId(_SHAREDSEQUENCE_octet tag);

/// `name` pointing at another document. E_FAIL for a name that is malformed or of the older form, and for a change of
/// type other than between "model" and "Plurnmodel"; the name keeps its own type, and loses its TS part.
[[nodiscard]] HRESULT QORReplaceDocInfo(_SEQUENCE_octet& newName, _SHAREDSEQUENCE_octet name, QORIDocId* docId);
/// `name` with another storage name for its document.
[[nodiscard]] HRESULT QORReplaceDocStorageName(_SEQUENCE_octet& newName, _SHAREDSEQUENCE_octet name,
                                               const QORUnicodeString& storageName);
/// The new name, or the empty sequence on failure.
_SEQUENCE_octet QORReplaceDocStorageName(_SHAREDSEQUENCE_octet name, const QORUnicodeString& storageName);

/// The older text form, "<first>second<third>fourth". Nothing is escaped. Null when `first` is null or empty.
std::unique_ptr<char[]> QORAssembleName(const char* first, const char* second, const char* third, const char* fourth);
/// The parts lie in one buffer, which the next call overwrites; those that the text does not reach are null.
[[nodiscard]] bool QORSplitName(const char* text, const char*& first, const char*& second, const char*& third,
                                const char*& fourth);

QORUnicodeString SequenceToUnicode(_SHAREDSEQUENCE_octet octets);
_SEQUENCE_octet UnicodeToSequence(std::string_view text);
/// An empty text leaves `octets` as it was.
void UnicodeToSequence(std::string_view text, _SEQUENCE_octet& octets);

/// Writes 2 * `count` digits and a terminating zero.
void BinaryToPrintableUUID(const std::uint8_t* octets, char* text, int count);
/// Reads 2 * `count` digits of either case; 1 on success, else 0.
int PrintableToBinaryUUID(const char* text, std::uint8_t* octets, int count);
