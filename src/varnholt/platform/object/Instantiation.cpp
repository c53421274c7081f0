/*
 * Makes components by class name: a registered creation function comes first, then a factory that
 * extends the name, and the new object is asked for the wanted interface. QORQueryLateType reaches
 * such extensions without a real object, by querying a placeholder that bears the type.
 */
#include "varnholt/platform/object/Instantiation.h"

#include "varnholt/platform/object/Dictionary.h"

using varnholt::Dictionary;

namespace {

/// Stands in for an object of a late type, to carry that type's extensions.
class Placeholder : public QORBaseUnknown {
public:
    explicit Placeholder(const QORMetaClass& type)
        : m_type(type)
    {
    }

    // The C++ class stays QORBaseUnknown, so a query finds the type's extensions but not its own
    // rows.
    const QORMetaClass* GetMetaObject() const override { return &m_type; }

private:
    const QORMetaClass& m_type;
};

HRESULT Create(std::string_view className, QORBaseUnknown_var& object)
{
    if (const auto function = Dictionary::Instance().FindCreationFunction(className)) {
        object = QORBaseUnknown_var::Adopt(function());
    } else if (const QORICreateInstance_var factory = QORQueryLateType(className, QORICreateInstance::ClassId())) {
        void* made = nullptr;
        QOR_RETURN_IF_FAILED(factory->CreateInstance(&made));
        object = QORBaseUnknown_var::Adopt(static_cast<QORBaseUnknown*>(made));
    } else {
        return REGDB_E_CLASSNOTREG;
    }
    // A maker that gave null without an error counts as a failure.
    return object ? S_OK : E_FAIL;
}

}  // namespace

HRESULT QORCreateClassInstance(std::string_view className, const IID& interfaceId, void** instance)
{
    if (!instance)
        return E_POINTER;
    *instance = nullptr;

    QORBaseUnknown_var object;
    QOR_RETURN_IF_FAILED(Create(className, object));
    // The local handle drops its reference on return, so an object without the interface dies
    // here.
    return object->QueryInterface(interfaceId, instance);
}

HRESULT QORInstantiateComponent(std::string_view className, const IID& interfaceId, void** instance)
{
    const HRESULT result = QORCreateClassInstance(className, interfaceId, instance);
    return result == REGDB_E_CLASSNOTREG ? E_NOINTERFACE : result;
}

QORBaseUnknown_var QORQueryLateType(std::string_view lateType, const IID& interfaceId)
{
    void* answer = nullptr;
    // A part attached by ToCreateBOA counts its references on the placeholder, which therefore
    // outlives the temporary handle.
    if (const QORMetaClass* type = Dictionary::Instance().FindMentioned(lateType))
        // None leaves the answer null.
        static_cast<void>(QORMakeRef<Placeholder>(*type)->QueryInterface(interfaceId, &answer));
    return QORBaseUnknown_var::Adopt(static_cast<QORBaseUnknown*>(answer));
}
