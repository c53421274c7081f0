#include "varnholt/storage/properties/QOROctetArray.h"

#include "varnholt/platform/binary/Marshalling.h"
#include "varnholt/platform/object/Registration.h"

#include <utility>

/// Writes an octet array as its length and its octets.
class QOROctetArrayExt : public QORMarshallableCorba {
    QOR_CLASS(QOROctetArrayExt, QORMarshallableCorba);

public:
    [[nodiscard]] HRESULT Marshal(int archive) override
    {
        QOROctetArray* array = QORSysDynamicCast<QOROctetArray>(this);
        const _SEQUENCE_octet& octets = array->GetOctets();
        if (!std::in_range<std::int32_t>(octets.size()))
            return E_FAIL;
        if (!QORMakeMarshalIdent(archive, QOROctetArray::ClassName(), array))
            return S_OK;
        QORMarshal stream(QORMarshalMode::Write, archive);
        (stream << static_cast<std::int32_t>(octets.size())).Write(octets.data(), octets.size());
        QORMakeMarshalEnd(archive);
        return S_OK;
    }

    QORRef<QORBaseUnknown> Unmarshal(int archive, QORBaseUnknown* object) override
    {
        int identity = 0;
        if (QORRef<QORBaseUnknown> known = QORCreateBegin(archive, identity, object))
            return known;
        QORRef<QOROctetArray> array = QORSysDynamicCast<QOROctetArray>(object);
        if (!array) {
            array = QORMakeRef<QOROctetArray>();
            CreateUnmarshalIdent(archive, identity, array.Get());
        }

        QORMarshal stream(QORMarshalMode::Read, archive);
        std::int32_t length = 0;
        stream >> length;
        if (stream.Failed() || length < 0 || std::cmp_greater(length, stream.GetOctetsLeft()))
            return nullptr;
        array->m_octets.length(static_cast<std::size_t>(length));
        stream.Read(array->m_octets.data(), array->m_octets.size());
        return QORMakeUnmarshalEnd(archive) == 0 ? array : nullptr;
    }
};

QOR_DEFINE_CLASS(QOROctetArray);
QOR_DEFINE_EXTENSION(QOROctetArrayExt, "QOROctetArray", QORExtensionKind::Code);
QOR_ANSWERS(QOROctetArrayExt, QORMarshallableCorba);
