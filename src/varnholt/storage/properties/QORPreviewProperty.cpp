/*
 * Stores a thumbnail and its format number in one stream: the first four bytes are the format, the
 * octets after them up to the end are the image. Save takes both values from the set that this
 * extension answers for, and Load defines them there again. Save turns to Remove when either value
 * is missing.
 */
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/properties/PropertyStreams.h"
#include "varnholt/storage/properties/QORIPersistProperty.h"
#include "varnholt/storage/properties/QORIProperty.h"

#include <cstdint>
#include <vector>

using varnholt::PreviewStreamName;

/// Keeps a document's thumbnail in a stream of its own, so that it can be shown without decoding anything else.
class QORPreviewProperty : public QORIPersistProperty {
    QOR_CLASS(QORPreviewProperty, QORIPersistProperty);

public:
    [[nodiscard]] HRESULT Save(QORStorage* storage) override;
    [[nodiscard]] HRESULT Load(QORStorage* storage) override;
    [[nodiscard]] HRESULT Remove(QORStorage* storage) override;
};

QOR_DEFINE_EXTENSION(QORPreviewProperty, "QORPreview", QORExtensionKind::Cache);
QOR_ANSWERS(QORPreviewProperty, QORIPersistProperty);

HRESULT QORPreviewProperty::Save(QORStorage* storage)
{
    if (!storage)
        return E_INVALIDARG;

    const QORIProperty_var set = GetImpl();
    CORBAAny format;
    CORBAAny thumbnail;
    if (FAILED(set->get_property_value(theQORTyxKey._ThumbnailFormat, format))
        || FAILED(set->get_property_value(theQORTyxKey._Thumbnail, thumbnail))) {
        // A stream left from an earlier save would bring the deleted values back.
        QOR_RETURN_IF_FAILED(Remove(storage));
        // Still a success code, so QORPropertySet::save goes on to its next set after it.
        return S_FALSE;
    }

    QORWQuvBinaryStream image;
    const auto* formatNumber = format.Get<std::uint16_t>();
    // Zero stands in when the value holds no 16-bit number, because Load takes the front of the
    // stream as the format in any case.
    image.WriteUInt(formatNumber ? *formatNumber : 0);
    if (const auto* octets = thumbnail.Get<_SEQUENCE_octet>())
        image.WriteBytes(octets->data(), octets->size());
    return varnholt::WritePropertyStream(*storage, PreviewStreamName(), image.GetMemoryBytes());
}

HRESULT QORPreviewProperty::Load(QORStorage* storage)
{
    if (!storage)
        return E_FAIL;
    QORStreamPtr stream;
    if (FAILED(storage->OpenStream(PreviewStreamName(), STGM_READ, stream)))
        return S_FALSE;

    std::vector<std::uint8_t> bytes;
    QOR_RETURN_IF_FAILED(varnholt::ReadPropertyStream(*stream, bytes));
    std::uint32_t format = 0;
    // Four bytes alone are accepted: they give a format and no thumbnail. Three or fewer cannot
    // hold the format.
    if (bytes.size() < sizeof format)
        return E_FAIL;
    QORWQuvBinaryStream(QORWQuvBinaryStream::CreateMemoryStream(bytes.data(), sizeof format)).ReadUInt(format);
    // What remains is the image: a stream of 1004 bytes leaves 1000 octets here.
    bytes.erase(bytes.begin(), bytes.begin() + sizeof format);

    const QORIProperty_var set = GetImpl();
    set->define_property(theQORTyxKey._ThumbnailFormat, CORBAAny(static_cast<std::uint16_t>(format)));
    if (!bytes.empty())
        set->define_property(theQORTyxKey._Thumbnail, CORBAAny(_SEQUENCE_octet(std::move(bytes))));
    return S_OK;
}

HRESULT QORPreviewProperty::Remove(QORStorage* storage)
{
    return storage ? varnholt::DestroyPropertyStream(*storage, PreviewStreamName()) : E_INVALIDARG;
}
