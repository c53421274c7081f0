#include "varnholt/storage/properties/QORBaseClassProperty.h"

#include "varnholt/platform/binary/Marshalling.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/QORStream.h"
#include "varnholt/storage/managers/StorageReports.h"
#include "varnholt/storage/properties/PropertyStreams.h"

#include <string>
#include <utility>
#include <vector>

using namespace varnholt;

QOR_DEFINE_CLASS(QORBaseClassProperty);

namespace {

template <class... Pieces>
[[nodiscard]] HRESULT Fail(HRESULT result, const Pieces&... pieces)
{
    TraceStorage("QORBaseClassProperty", trace::kError, trace::kDeprecatedTag, pieces...);
    return result;
}

[[nodiscard]] HRESULT ImportClassName(int archive, std::size_t bufferSize, std::string& className)
{
    int length = 0;
    if (const int answer = ImportMarshalBuffer(archive, length))
        return Fail(E_FAIL, "LoadFromStream returns failure : 1st call ImportMarshalBuffer failed ", answer);
    if (!QOR_CHECK_TEXT(length >= 0 && std::cmp_less_equal(length, bufferSize), "uuname_to_demarshal != NULL"))
        return Fail(E_FAIL, "LoadFromStream returns failure : uuname_to_demarshal=NULL");

    className.resize(length);
    if (const int answer = ImportMarshalBuffer(archive, length, className.data()))
        return Fail(E_FAIL, "LoadFromStream returns failure : 2nd call ImportMarshalBuffer failed ", answer);
    return S_OK;
}

}  // namespace

HRESULT QORBaseClassProperty::SaveInStream(QORStream* stream)
{
    return MarshalInStream(stream, nullptr);
}

HRESULT QORBaseClassProperty::SaveInStream(QORStream& stream, std::vector<std::uint8_t>& record)
{
    return MarshalInStream(&stream, &record);
}

HRESULT QORBaseClassProperty::MarshalInStream(QORStream* stream, std::vector<std::uint8_t>* record)
{
    if (!stream)
        return Fail(E_FAIL, "SaveInStream returns failure : null stream");
    const QORMarshallableCorba_var marshaller = this;
    if (!marshaller)
        return Fail(E_FAIL, "SaveInStream returns failure : No adhesion to QORMashallableCorba");

    QORMarshal archive(QORMarshalMode::Archive);
    QOR_RETURN_IF_FAILED(marshaller->Marshal(archive.OpenArchiving()));
    if (archive.FlushBufferLength() == 0)
        return Fail(E_FAIL, "SaveInStream returns failure : NOTHING TO SAVE (QORBaseClassProperty)");

    const std::span<const std::uint8_t> made = archive.MarshalledBytes();
    if (record)
        record->assign(made.begin(), made.end());
    return WriteRecord(*stream, made);
}

HRESULT QORBaseClassProperty::WriteRecord(QORStream& stream, std::span<const std::uint8_t> record)
{
    const HRESULT result = WritePropertyStream(stream, record);
    if (SUCCEEDED(result))
        return result;
    AbortTransfer();
    if (result == STG_E_MEDIUMFULL)
        RecordSaveLoadError(kMediumFull, {}, result);
    return Fail(result, "SaveInStream returns failure :", result);
}

HRESULT QORBaseClassProperty::LoadFromStream(QORStream* stream)
{
    if (!stream)
        return Fail(E_FAIL, "LoadFromStream returns failure : null stream");
    STATSTG status;
    if (const HRESULT result = stream->Stat(&status, STATFLAG_NONAME); FAILED(result))
        return Fail(result, "LoadFromStream returns failure : cannot open stream");
    if (status.cbSize == 0)
        return Fail(E_FAIL, "LoadFromStream returns failure : The DataLength of the Stream is <=0");
    std::vector<std::uint8_t> buffer;
    if (const HRESULT result = ReadPropertyStream(*stream, buffer); FAILED(result))
        return Fail(result, "LoadFromStream returns failure : Can not read Property Stream");

    QORMarshal reader(QORMarshalMode::Memory);
    const int archive = reader.OpenMemoryBuffer(buffer);
    if (!QORMarshal::HasSignature(buffer)) {
        reader.InitHeader();
        reader.SetMachineType(QORMarshal::kMachineType);
    }
    std::string className;
    QOR_RETURN_IF_FAILED(ImportClassName(archive, buffer.size(), className));

    const QORMarshallableCorba_var marshaller = FindMarshaller(className);
    if (!marshaller) {
        return Fail(
            E_FAIL,
            "LoadFromStream returns failure : Marschalled Buffer doesn't implement QORMarshallableCorba Interface");
    }
    // The file chooses the marshaller, which would take this object for one of its own class.
    if (!IsAKindOf(className))
        return Fail(E_FAIL, "LoadFromStream returns failure : the buffer holds a ", className);
    return marshaller->Unmarshal(archive, this) ? S_OK : E_FAIL;
}
