#include "varnholt/storage/properties/PropertyStreams.h"

#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/storage/managers/DocumentFileNames.h"

#include <utility>

namespace varnholt {

const QORUnicodeString& StoragePropertyStreamName()
{
    static const QORUnicodeString name(kStoragePropertyStreamName);
    return name;
}

const QORUnicodeString& PropertySetsStreamName()
{
    static const QORUnicodeString name(kPropertySetsStreamName);
    return name;
}

const QORUnicodeString& PreviewStreamName()
{
    static const QORUnicodeString name(kPreviewStreamName);
    return name;
}

HRESULT ReadPropertyStream(QORStream& stream, std::vector<std::uint8_t>& bytes)
{
    const std::uint64_t size = stream.GetSize();
    if (size == 0 || !std::in_range<std::uint32_t>(size))
        return E_FAIL;
    QOR_RETURN_IF_FAILED(stream.ReadToEnd(bytes));
    return bytes.size() == size ? S_OK : E_FAIL;
}

HRESULT WritePropertyStream(QORStream& stream, std::span<const std::uint8_t> bytes)
{
    std::size_t written = 0;
    QOR_RETURN_IF_FAILED(stream.Write(bytes.data(), bytes.size(), &written));
    return written == bytes.size() ? S_OK : E_FAIL;
}

HRESULT WritePropertyStream(QORStorage& storage, const QORUnicodeString& name, std::span<const std::uint8_t> bytes)
{
    QORStreamPtr stream;
    if (FAILED(storage.OpenStream(name, STGM_READWRITE, stream)))
        return E_FAIL;
    return WritePropertyStream(*stream, bytes);
}

HRESULT DestroyPropertyStream(QORStorage& storage, const QORUnicodeString& name)
{
    const HRESULT result = storage.DestroyElement(name);
    return result == STG_E_FILENOTFOUND ? S_OK : result;
}

}  // namespace varnholt
