/*
 * Answers questions about file extensions and late types of foreign documents from one table of
 * declarations that the session holds. Extension lookups go through FindByExtension of that table,
 * and its result code usually passes straight to the caller. Where a name may be an extension or a
 * late type, the table is asked first and the class hierarchy second. Two methods write and read a
 * text mark that packs a file behaviour together with a type. The only method here that adds to
 * the table is NonZYREXSDDeclaration, and what it adds is visible to later lookups of both
 * classes.
 */
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorManagerServices.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/object/QORObject.h"

using varnholt::IsForeignLateType;
using Definition = QORTyxNonZYREXSDExtensionDefinition;
using Services = QORTyxNonZYREXStreamDescriptorServices;
using PrivateServices = QORTyxNonZYREXStreamDescriptorPrivateServices;

namespace {

// Fetched from the session at each call and returned by reference, so an addition made through it
// changes the table that the other methods read.
QORTyxNonZYREXStreamDescriptorManagerServices& Table()
{
    return QORTyxSessionPrivateData::GetRef().GetNonZYREXSDTable();
}

}  // namespace

bool varnholt::IsForeignLateType(std::string_view name)
{
    return QORObjectMetaType::IsAKindOf(name, tyx_cst().QORNonZYREXDocument);
}

HRESULT Services::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(const QORUnicodeString& extension,
                                                                       Definition& definition)
{
    return Table().FindByExtension(extension, definition);
}

bool Services::IsANonZYREXSDType(const QORUnicodeString& type)
{
    QORUnicodeString lateType;
    return PrivateServices::IsANonZYREXSDType(type, lateType);
}

// Gives the persistency type, not the late type. On failure the output still receives the
// extension, so a caller that uses it regardless has a usable name.
HRESULT Services::RetrieveNonZYREXLateTypeFromExtension(const QORUnicodeString& extension, QORUnicodeString& type)
{
    Definition definition;
    if (const HRESULT result = Table().FindByExtension(extension, definition); FAILED(result)) {
        type = extension;
        return result;
    }
    // Compared before the output is written: if the caller passes one string as both arguments,
    // the assignment below would overwrite the extension and the two would look equal.
    const bool differs = definition.GetPersistencyType() != extension;
    type = definition.GetPersistencyType();
    return YesOrNo(differs);
}

HRESULT Services::RetrieveAllNonZyrexSDExtensionDefinitions(QORListValQORTyxNonZYREXSDExtensionDefinition& valid)
{
    return Table().GetValidDeclarations(valid);
}

HRESULT Services::RetrieveDeclarationErrors(QORListValQORTyxNonZYREXSDExtensionDefinition& inError)
{
    return Table().GetDeclarationErrors(inError);
}

// False has two meanings, told apart by the output type: plain text comes back unchanged, while a
// damaged mark gives an empty type. The behaviour is LockedCopy in both cases.
bool Services::IsALocalStorageType(const QORUnicodeString& text, FD::FileDescriptionBehavior& behavior,
                                   QORUnicodeString& type)
{
    using enum FD::FileDescriptionBehavior;
    behavior = LockedCopy;
    const QORUnicodeString prefix = tyx_cst().LRMark + "|";
    if (!text.StartsWith(prefix)) {
        type = text;
        return false;
    }

    // For a mark that ends in "n|xls", rest is "n|xls" and the bar is at 1, so the number is read
    // from "n" and the type from position 2, "xls". Only the first bar counts, so a type may
    // itself contain bars.
    const std::string_view rest = text.View().substr(prefix.View().size());
    const std::size_t bar = rest.find('|');
    // Text that is no number becomes 0 and goes through the same range check as a real number.
    // Without a bar the whole rest is parsed, but the check for the bar below rejects it anyway.
    const int number = QORUnicodeString(rest.substr(0, bar)).ToInt().value_or(0);
    if (bar == std::string_view::npos || number < static_cast<int>(LockedCopy)
        || number > static_cast<int>(Reference)) {
        type.Clear();
        return false;
    }
    behavior = static_cast<FD::FileDescriptionBehavior>(number);
    type = rest.substr(bar + 1);
    return true;
}

// The layout must stay in step with IsALocalStorageType, which expects the same prefix, the
// behaviour as a decimal number and then the type. The mark is left untouched when the type is
// refused.
bool Services::SetAsLocalStorageType(const QORUnicodeString& type, FD::FileDescriptionBehavior behavior,
                                     QORUnicodeString& mark)
{
    if (!IsANonZYREXSDType(type))
        return false;
    mark = tyx_cst().LRMark + "|" + QORUnicodeString::FromNumber(static_cast<int>(behavior)) + "|" + type;
    return true;
}

HRESULT Services::GetSerializedPhysicalId(const QORComponentId& component, QORUuid& uuid)
{
    return GetSerializedPhysicalId(component.GetPLMID(), uuid);
}

HRESULT Services::GetSerializedPhysicalId(const QORPLMID& identifier, QORUuid& uuid)
{
    // A simple identifier with a null physical id is refused too, and the output is then left as
    // it was.
    if (!identifier.IsSimple() || identifier.GetPhysicalId().IsNull())
        return E_UNEXPECTED;
    uuid = identifier.GetPhysicalId().GetQORUuid();
    return S_OK;
}

HRESULT PrivateServices::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(const QORUnicodeString& extension,
                                                                              Definition& definition)
{
    return Table().FindByExtension(extension, definition);
}

HRESULT PrivateServices::NonZYREXSDDeclaration(const QORUnicodeString& persistencyType,
                                               const QORUnicodeString& lateType, const QORUnicodeString& extension)
{
    // The late type may be empty here; the persistency type and the extension may not.
    if (persistencyType.IsEmpty() || extension.IsEmpty())
        return E_INVALIDARG;
    static_cast<void>(Table().LoadIfEmpty());  // a definition that cannot be read is answered at its lookup
    return Table().AddDeclaration({"RuntimeDeclaration", persistencyType, lateType, {extension}}, true);
}

bool PrivateServices::IsALargeFileSDType(const QORUnicodeString& extension, const QORUnicodeString& lateType)
{
    Definition definition;
    // An extension that is merely undeclared can still count as a large file, if dynamic typing is
    // on and the caller names the dynamic large file type. A declaration in error, or files that
    // cannot be read, give false.
    if (const HRESULT result = Table().FindByExtension(extension, definition); FAILED(result)) {
        return result == E_TYX_ExtensionNotDeclared && QORTyxVariables::FullDynamicPersistTyping()
               && lateType == varnholt::kDynamicLargeFileType;
    }
    // The caller's late type takes precedence over the declared one. Whichever is used must be
    // foreign, and then either be a kind of the large file document or belong to an extension
    // whose persistency type is ZuftSim.
    const QORUnicodeString& type = lateType.IsEmpty() ? definition.GetLateType() : lateType;
    return IsForeignLateType(type)
           && (QORObjectMetaType::IsAKindOf(type, tyx_cst().LargeFileDoc)
               || definition.GetPersistencyType() == tyx_cst().ZuftSim);
}

bool PrivateServices::IsANonZYREXSDType(const QORUnicodeString& type, QORUnicodeString& lateType)
{
    // A declared extension wins over a late type of the same name. When neither test succeeds, the
    // output keeps its earlier value.
    if (Definition definition; SUCCEEDED(Table().FindByExtension(type, definition)))
        lateType = definition.GetLateType();
    else if (IsForeignLateType(type))
        lateType = type;
    else
        return false;
    return true;
}

HRESULT PrivateServices::GetGenericExtension(const QORUnicodeString& extension, QORUnicodeString& genericExtension)
{
    return Services::RetrieveNonZYREXLateTypeFromExtension(extension, genericExtension);
}

// Climbs one level only. When the direct parent is no longer foreign, the name given is the root
// foreign document type, so the answer never leaves the foreign hierarchy.
bool PrivateServices::GetInheritedTypeName(const QORUnicodeString& lateType, QORUnicodeString* name)
{
    // This test must stay ahead of the class lookup below, whose result is dereferenced directly.
    if (!IsForeignLateType(lateType))
        return false;
    if (name) {
        const char* parent = QORObjectMetaType::find(lateType)->GetParent()->IsA();
        *name = IsForeignLateType(parent) ? QORUnicodeString(parent) : tyx_cst().QORNonZYREXDocument;
    }
    return true;
}

QORUnicodeString PrivateServices::GetPersistencyTypeOfLateType(const QORUnicodeString& lateType)
{
    QORUnicodeString name;
    // The answer can be ignored because the name stays empty when the type is not foreign.
    GetInheritedTypeName(lateType, &name);
    return name;
}
