#include "varnholt/platform/object/QORMetaClass.h"

#include "varnholt/platform/object/Dictionary.h"

using varnholt::Dictionary;

QORMetaClass::QORMetaClass(std::string_view name)
    : m_name(name)
    , m_id(IID::FromName(name))
{
}

bool QORMetaClass::IsAKindOf(std::string_view name) const
{
    return m_name == name || (m_parent && m_parent->IsAKindOf(name));
}

bool QORMetaClass::IsAKindOf(const QORMetaClass* other) const
{
    return this == other || (m_parent && m_parent->IsAKindOf(other));
}

bool QORMetaClass::Answers(const IID& interfaceId) const
{
    return Dictionary::Find(*this, Dictionary::CompiledClassOf(*this), interfaceId) != nullptr;
}

void QORMetaClass::NotePartsRoom(std::size_t room) const
{
    m_partsRoom.store(static_cast<std::uint32_t>(room), std::memory_order_relaxed);
}

void QORMetaClass::SetExtensionOf(std::string_view lateType)
{
    Dictionary::Instance().Extend(*this, lateType);
}

std::vector<std::string> QORMetaClass::ListOfSupportedClass(std::string_view interfaceName)
{
    return Dictionary::Instance().ListImplementers(QueryMetaObject(interfaceName));
}

std::vector<std::string> QORMetaClass::ListOfSupportingClasses(const IID& interfaceId)
{
    return Dictionary::Instance().ListImplementers(QueryMetaObject(interfaceId));
}

QORMetaClass* fct_RetrieveMetaObject(std::string_view name, const IID& id, QORClassKind kind, const QORMetaClass* base)
{
    return Dictionary::Instance().DefineClass(name, id, kind, base);
}

QORMetaClass* fct_FindMetaObject(std::string_view name)
{
    return Dictionary::Instance().FindDefined(name);
}

QORMetaClass* QueryMetaObject(std::string_view name)
{
    return fct_FindMetaObject(name);
}

QORMetaClass* QueryMetaObject(const IID& id)
{
    return Dictionary::Instance().FindDefined(id);
}

const char* QueryDicoIIDNameByIID(const IID& id)
{
    const QORMetaClass* meta = QueryMetaObject(id);
    return meta ? meta->IsA() : nullptr;
}
