#include "varnholt/clipboard/transfer/FormatSupport.h"

#include "varnholt/clipboard/transfer/QORFormat.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/object/Registration.h"

namespace {

constexpr const char* kSupportType = "QORCCPFormatSupport";

QORUnicodeString SupportTypeOf(const QORFormat& format, const QORBaseUnknown& object)
{
    return QORUnicodeString(format.Name()) + "_To_" + object.GetImpl()->IsA();
}

class QORCCPFormatSupportComponent : public QORObject {
public:
    QORCCPFormatSupportComponent(const QORFormat& pastedFormat, QORBaseUnknown& object)
        : QORObject(SupportTypeOf(pastedFormat, object), kSupportType)
        , format(&pastedFormat)
        , target(&object)
    {
    }

    const QORFormat* format;
    QORBaseUnknown* target;
};

}  // namespace

QOR_DEFINE_EXTENSION(QORECCPFormatSupport, kSupportType, QORExtensionKind::Data);

[[nodiscard]] HRESULT QORMatchCCPFormat(const QORFormat* format, QORBaseUnknown* object)
{
    if (!format || !object)
        return E_UNEXPECTED;
    return QORQueryLateType(SupportTypeOf(*format, *object), QORICCPFormatSupport::ClassId()) ? S_OK : E_FAIL;
}

[[nodiscard]] HRESULT QORCreateCCPFormatSupport(const QORFormat* format, QORBaseUnknown* object,
                                                QORICCPFormatSupport** support)
{
    if (!support)
        return E_UNEXPECTED;
    *support = nullptr;
    QOR_RETURN_IF_FAILED(QORMatchCCPFormat(format, object));
    *support = QORICCPFormatSupport_var(QORMakeRef<QORCCPFormatSupportComponent>(*format, *object)).Detach();
    return *support ? S_OK : E_NOINTERFACE;
}

[[nodiscard]] HRESULT QORDeleteCCPFormatSupport(QORICCPFormatSupport* support)
{
    if (!support)
        return E_UNEXPECTED;
    support->Release();
    return S_OK;
}

const QORFormat* QORECCPFormatSupport::GetFormat()
{
    const auto* component = QORSysDynamicCast<QORCCPFormatSupportComponent>(this);
    return component ? component->format : nullptr;
}

QORBaseUnknown* QORECCPFormatSupport::GetTarget()
{
    const auto* component = QORSysDynamicCast<QORCCPFormatSupportComponent>(this);
    return component ? component->target : nullptr;
}
