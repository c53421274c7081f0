#include "varnholt/platform/object/QORObject.h"

#include "varnholt/platform/object/Dictionary.h"
#include "varnholt/platform/object/Registration.h"

using varnholt::Dictionary;

template class varnholt::WithLinkableDefaults<QOREventSubscriber>;

QOR_DEFINE_CLASS(QORObject);

QORObject::QORObject(std::string_view lateType, std::string_view superType)
{
    if (!lateType.empty())
        m_lateType = superType.empty() ? Dictionary::Instance().Mention(lateType) : DefType(lateType, superType);
}

const QORMetaClass* QORObject::GetMetaObject() const
{
    return m_lateType ? m_lateType : GetCompiledClass();
}

const QORMetaClass* QORObject::DefType(std::string_view lateType, std::string_view parent)
{
    return Dictionary::Instance().DefineLateType(lateType, parent);
}

const QORMetaClass* QORObjectMetaType::find(std::string_view name)
{
    const QORMetaClass* type = fct_FindMetaObject(name);
    const bool isOtherClass =
        type && &Dictionary::CompiledClassOf(*type) == type && !type->IsAKindOf(QORObject::MetaObject());
    return isOtherClass ? nullptr : type;
}

bool QORObjectMetaType::IsAKindOf(std::string_view name, std::string_view ancestor)
{
    const QORMetaClass* type = find(name);
    return type && type->IsAKindOf(ancestor);
}

void QORObjectMetaType::RemoveAllMeta()
{
    Dictionary::Instance().FreeSupersededTables();
}

void QORObjectMetaType::Forget(std::string_view lateType)
{
    Dictionary::Instance().ForgetLateType(lateType);
}
