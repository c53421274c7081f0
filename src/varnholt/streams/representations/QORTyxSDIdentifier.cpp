/*
 * Converts between the key of a stream descriptor and the octets that stand for it in a link. Two
 * marks come first; behind them is either a single octet for the plain authoring key, or a binary
 * stream of format, role and persistency name. Encode and Decode must agree on the marks, the
 * short form and the order of the three fields.
 */
#include "varnholt/streams/representations/QORTyxSDIdentifier.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

namespace {

constexpr std::uint8_t kFirstMark = 0x97;
constexpr std::uint8_t kSecondMark = 0xCE;
constexpr std::size_t kMarkSize = 2;
constexpr std::uint8_t kAuthoringKey = 0x01;

}  // namespace

HRESULT QORTyxSDIdentifier::Encode(const QORTyxLoadableDataUniqueKey& key, _SEQUENCE_octet& identifier)
{
    identifier = {kFirstMark, kSecondMark};
    if (key == QORTyxLoadableDataUniqueKey::Authoring()) {
        identifier.Append(kAuthoringKey);
        return S_OK;
    }
    // The asserts admit one key besides the plain one, yet all three fields are written, because
    // Decode reads all three back.
    const QORTyxStreamDescriptorFormat& Format = key.GetFormat();
    const QORUnicodeString& Role = key.GetRole();
    const QORUnicodeString& PN = key.GetPersistencyName();
    QOR_ASSERT(Format == QORTyxStreamDescriptorFormat_Authoring);
    QOR_ASSERT(Role == tyx_cst().ZYREXGubINZil && QORTyxVariables::GubINZilFullAccess());
    QOR_ASSERT(PN.IsNull());

    QORWQuvBinaryStream stream;
    stream.WriteKeyString(Format).WriteString(Role).WriteString(PN);
    identifier.Append(stream.GetMemoryBytes());
    return stream.GetResult();
}

HRESULT QORTyxSDIdentifier::Decode(const _SEQUENCE_octet& identifier, QORTyxLoadableDataUniqueKey& key)
{
    // The marks alone (97 CE) also give S_FALSE, since nothing follows them to decode.
    if (identifier.size() <= kMarkSize || identifier[0] != kFirstMark || identifier[1] != kSecondMark)
        return S_FALSE;
    if (identifier.size() == kMarkSize + 1 && identifier[kMarkSize] == kAuthoringKey) {
        key = QORTyxLoadableDataUniqueKey::Authoring();
        return S_OK;
    }

    QORWQuvBinaryStream stream(
        QORWQuvBinaryStream::CreateMemoryStream(identifier.data() + kMarkSize, identifier.size() - kMarkSize));
    QORQuvKeyString format;
    QORUnicodeString role;
    QORUnicodeString persistencyName;
    stream.ReadKeyString(format).ReadString(role).ReadString(persistencyName);
    // The chained reads are checked once, here. Octets left over after the third field count as
    // damage too.
    if (stream.Failed() || stream.GetBytesLeft() != 0)
        return E_FAIL;
    // The key is overwritten before its check, so after E_FAIL its content means nothing.
    key = QORTyxLoadableDataUniqueKey(format, role, persistencyName);
    return key.IsValid(QORTyxKeyCheck::Rules) ? S_OK : E_FAIL;
}
