/*
 * Keeps one describer per locator key in a store for the whole process and sends searches for link
 * objects to the late-type locator of that key. A key is looked for first in a fixed array of ten,
 * then in a map where an unknown key is added on the spot, so callers get an address that they can
 * compare. A describer queries its locator on first need and holds the answer until
 * RemoveAllLocators.
 */
#include "varnholt/naming/locating/QORLocatorDescriber.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <unordered_map>

namespace {

struct Describers {
    /// The most used first. The empty key is that of every light name.
    QORLocatorDescriber builtIn[10] = {
        {theQORTyxKey._ProductSeq, QORLocatorType::Native},
        {theQORTyxKey._GenericLocateSeq, QORLocatorType::Generic},
        {theQORTyxKey._PLMIDLocatorSeq, QORLocatorType::PlmId},
        {theQORTyxKey._EmptySeq, QORLocatorType::UnSupported},
        {theQORTyxKey._VOLocatorSeq, QORLocatorType::VirtualObject},
        {theQORTyxKey._WinSeq, QORLocatorType::Window},
        {theQORTyxKey._SDMNSeq, QORLocatorType::Sdm},
        {theQORTyxKey._SDMSeq, QORLocatorType::Sdm},
        {theQORTyxKey._TestBedRelLocatorSeq, QORLocatorType::TestBedRelational},
        {theQORTyxKey._XMLGeometryLocatorSeq, QORLocatorType::XmlGeometry},
    };
    // A rehash does not move the elements of this map, so describers already handed out keep their
    // address as keys are added.
    std::unordered_map<_SEQUENCE_octet, QORLocatorDescriber> others;
};

Describers& TheDescribers()
{
    static auto* describers = varnholt::NeverFreed<Describers>();  // names may outlive static destructors
    return *describers;
}

}  // namespace

QORLocatorDescriber::QORLocatorDescriber(_SHAREDSEQUENCE_octet key, LocatorType type)
    : m_key(key)
    , m_type(type)
{
}

QORILocate* QORLocatorDescriber::GetLocator()
{
    // Tests the optional, not the handle in it: a null answer fills it too, so a key without a
    // locator is not queried again.
    if (!m_locator)
        m_locator = QORILocate_var(QORQueryLateType(varnholt::AsChars(m_key), QORILocate::ClassId()));
    return m_locator->Get();
}

bool QORLocatorDescriber::IsValid()
{
    // Keys outside the table are UnSupported, and so is the empty one: they are not valid even
    // with a locator, though Seek would still ask it.
    return GetLocator() && m_type != LocatorType::UnSupported;
}

HRESULT QORLocatorDescriber::Seek(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet hint, QORDocument* document,
                                  QORIBindParameters* parameters, const char* interfaceName, QORBaseUnknown** object)
{
    *object = nullptr;
    QORILocate* locator = GetLocator();
    if (!locator)
        return HR_LINKSOLVE_NoLocator;
    try {
        return locator->Seek(uuid, m_key, hint, document, parameters,
                             interfaceName ? interfaceName : QORILinkableObject::ClassName(), object);
    } catch (const QORError&) {
        return E_FAIL;
    }
}

QORLocatorDescriber* QORLocatorManager::GetLocatorDescriber(_SHAREDSEQUENCE_octet key)
{
    Describers& describers = TheDescribers();
    for (QORLocatorDescriber& describer : describers.builtIn)
        if (key == describer.GetLocatorName())
            return &describer;
    // Builds the describer in place, as it cannot be copied, and adds nothing when the key is
    // there already.
    return &describers.others.try_emplace(_SEQUENCE_octet(key), key, QORLocatorType::UnSupported).first->second;
}

QORLocatorDescriber* QORLocatorManager::GetZYREXLocatorDescriber()
{
    return GetLocatorDescriber(theQORTyxKey._ProductSeq);
}

QORLocatorDescriber* QORLocatorManager::GetGenericLocatorDescriber()
{
    return GetLocatorDescriber(theQORTyxKey._GenericLocateSeq);
}

QORLocatorDescriber* QORLocatorManager::GetPLMIDLocatorDescriber()
{
    return GetLocatorDescriber(theQORTyxKey._PLMIDLocatorSeq);
}

void QORLocatorManager::RemoveAllLocators()
{
    // Only the locators go here: these describers stay, and their next use queries again.
    for (QORLocatorDescriber& describer : TheDescribers().builtIn)
        describer.m_locator.reset();
    TheDescribers().others.clear();
}
