#include "varnholt/platform/components/QORIComponent.h"

#include "varnholt/platform/components/ComponentData.h"
#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_CLASS(QORComponentAdaptor);

HRESULT QORComponentAdaptor::GetPublicAttributes(QORListVal<QORUnicodeString>&, QORListVal<QORUnicodeString>&)
{
    return E_NOTIMPL;
}

HRESULT QORComponentAdaptor::HasAlias(QORUnicodeString&)
{
    return E_NOTIMPL;
}

HRESULT QORComponentAdaptor::HasFunctionalName(QORUnicodeString&)
{
    return E_NOTIMPL;
}

HRESULT QORComponentAdaptor::IsOnceInstantiable()
{
    return E_NOTIMPL;
}

HRESULT QORIComponentSafeAccess::ListExtensions(const QORBaseUnknown* object, std::vector<QORPLMTypeH>& extensions)
{
    const varnholt::ComponentData* const component = varnholt::ComponentData::OfObject(object);
    if (!component)
        return E_INVALIDARG;
    extensions.insert(extensions.end(), component->properties.extensions.begin(),
                      component->properties.extensions.end());
    return S_OK;
}

namespace {

class QORPlainComponentExt : public QORComponentAdaptor {
    QOR_CLASS(QORPlainComponentExt, QORComponentAdaptor);

public:
    [[nodiscard]] HRESULT GetPublicAttributes(QORListVal<QORUnicodeString>& names,
                                              QORListVal<QORUnicodeString>& values) override
    {
        const varnholt::ComponentData* const component = varnholt::ComponentData::OfObject(this);
        if (!component)
            return E_FAIL;
        for (const auto& [name, value] : component->properties.attributes) {
            names.Append(name.View());
            values.Append(value.GetString());
        }
        return S_OK;
    }
};

class QORPlainPLMComponentExt : public QORIPLMComponent {
    QOR_CLASS(QORPlainPLMComponentExt, QORIPLMComponent);
};

}  // namespace

QOR_LATE_TYPE(varnholt::ProductStructure::kComponentLateType, "QORObject");
QOR_DEFINE_EXTENSION(QORPlainComponentExt, varnholt::ProductStructure::kComponentLateType, QORExtensionKind::Code);
QOR_ANSWERS(QORPlainComponentExt, QORIComponent);
QOR_DEFINE_EXTENSION(QORPlainPLMComponentExt, varnholt::ProductStructure::kComponentLateType, QORExtensionKind::Code);
QOR_ANSWERS(QORPlainPLMComponentExt, QORIPLMComponent);
