#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"

#include "varnholt/links/universal/QORTyxUniversalLinkResult.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/path_objects/POIdentifier.h"
#include "varnholt/naming/path_objects/QORTPO.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/platform/object/QORIAlias.h"
#include "varnholt/virtual_objects/paths/QORTyxVOF.h"
#include "varnholt/virtual_objects/paths/VirtualObjectInterfaces.h"

namespace {

/// The path of a virtual object, and its last element when that is a universal link result.
struct Path {
    QORListPtrQORBaseUnknown elements;
    const QORTyxULRForPLO* result = nullptr;
};

/// Appends the path, but for a last element that is a universal link result, which it gives instead.
Path AppendUpToResult(QORBaseUnknown* object, QORListValQORBaseUnknown_var& list)
{
    Path path;
    QORPrivateServicesForVO::GetListForVO(object, path.elements);
    if (!path.elements.IsEmpty())
        path.result = QORSysDynamicCast<QORTyxULRForPLO>(path.elements[path.elements.Size()]);
    for (int i = 1; i <= path.elements.Size() - (path.result ? 1 : 0); ++i)
        list.Append(path.elements[i]);
    return path;
}

}  // namespace

void QORPrivateServicesForVO::GetListForVO(QORBaseUnknown* object, QORListPtrQORBaseUnknown& path)
{
    const QORIVO_var virtualObject(object);
    QOR_ASSERT_TEXT(virtualObject, "VO!=NULL_var");
    QORRef<QORIVOFactory> factory;
    const HRESULT found = virtualObject->GetVOFactory(factory.Out());
    QOR_ASSERT_TEXT(SUCCEEDED(found), "SUCCEEDED(hr)");
    QOR_ASSERT_TEXT(factory, "Fac");
    QORTyxVOUpdateFlavour flavour;
    const HRESULT listed = factory->GetListForVO(object->GetImpl(), path, flavour);
    QOR_ASSERT_TEXT(SUCCEEDED(listed), "SUCCEEDED(hr)");
}

HRESULT QORPrivateServicesForVO::GetListForVOWithStaticTarget(QORBaseUnknown* object,
                                                              QORListValQORBaseUnknown_var& path)
{
    const Path listed = AppendUpToResult(object, path);
    if (listed.result) {
        QORILinkableObject_var target;
        if (FAILED(listed.result->GetStaticTarget(target)) || !target)
            return S_FALSE;
        path.Append(target);
    }
    return YesOrNo(!listed.elements.IsEmpty());
}

HRESULT QORPrivateServicesForVO::GetListForVOWithULRResult(QORBaseUnknown* object, QORListValQORBaseUnknown_var& path)
{
    const Path listed = AppendUpToResult(object, path);
    if (listed.result) {
        QORBaseUnknown_var target;
        if (const HRESULT code = listed.result->GetResultTarget(target); FAILED(code) || !target)
            return code;
        path.Append(target);
    }
    return YesOrNo(!listed.elements.IsEmpty());
}

QORUnicodeString QORPrivateServicesForVO::JoinAliases(const QORListValQORBaseUnknown_var& path)
{
    QORUnicodeString text;
    const char* separator = "";
    for (const QORBaseUnknown_var& element : path) {
        const QORIAlias_var alias(element);
        text.Append(std::exchange(separator, "/")).Append(alias ? alias->GetAlias() : QORUnicodeString("???"));
    }
    return text;
}

HRESULT QORPrivateServicesForVO::GetListOfQORLinkNameFromRN(_SHAREDSEQUENCE_octet relativeName,
                                                            QORListPtr<const QORLinkName>& names)
{
    if (relativeName.empty())
        return E_FAIL;
    QORRnParser parser(relativeName);
    parser.GoToFirst();
    _SHAREDSEQUENCE_octet identifier;
    parser.GetSliceSequence(identifier);
    if (!QORTyxPODecoder::IsWellFormed(identifier))
        return E_FAIL;

    const QORTPO& table = QORTPO::OfSession();
    QORTyxPODecoder decoder(identifier);
    for (int i = 0; i < decoder.Size(); ++i, decoder++) {
        if (!table.HasKey(decoder.GetSequence())) {
            names.RemoveAll();
            return E_FAIL;
        }
        names.Append(&table.GetCouple(decoder.GetSequence()));
    }
    return S_OK;
}

HRESULT QORPrivateServicesForVO::GetLastQORLinkNameFromRN(_SHAREDSEQUENCE_octet relativeName, QORLinkSolver*& name)
{
    if (name)
        return E_INVALIDARG;
    _SHAREDSEQUENCE_octet identifier;
    if (!relativeName.empty()) {
        QORRnParser parser(relativeName);
        parser.GoToFirst();
        parser.GetSliceSequence(identifier);
    }
    if (!QORTyxPODecoder::IsWellFormed(identifier))
        return E_FAIL;
    QORTyxPODecoder decoder(identifier);
    if (decoder.Size() == 0)
        return E_FAIL;
    decoder.GoToLast();
    const QORTPO& table = QORTPO::OfSession();
    if (!table.HasKey(decoder.GetSequence()))
        return E_FAIL;
    name = &table.GetCouple(decoder.GetSequence());
    return S_OK;
}

void QORPrivateServicesForVO::RemoveOnDeleteSession()
{
    QORTyxVOF::PurgeVOFs();
}
