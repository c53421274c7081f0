#include "varnholt/virtual_objects/paths/QORTyxVOF.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResult.h"
#include "varnholt/naming/locating/QORILocate.h"
#include "varnholt/naming/path_objects/POIdentifier.h"
#include "varnholt/naming/path_objects/QORTPO.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"
#include "varnholt/virtual_objects/paths/VirtualObjectInterfaces.h"

#include <algorithm>

namespace {

using Error = QORTyxLinkError;

QORTyxVOF* theNamingContext = nullptr;

void Require(bool holds, const char* expected, const char* reason, Error::LinkErrorType type = Error::Usage,
             Error::Check check = Error::Check::Always, Error::Place place = Error::Place::current())
{
    if (!holds)
        Error::QORTyxBrokenContratPanic(type, reason, expected, {}, check, place);
}

bool IsSamePathObject(QORBaseUnknown* ofObject, QORBaseUnknown* asked)
{
    Require(ofObject, "CB1", "A VO should not have a null SO in his path.");
    Require(asked, "CB2", "A VO should not have a null SO in his path.");
    const auto* const result = QORSysDynamicCast<QORTyxULRForPLO>(ofObject);
    if (!result)
        return QORComCmp(ofObject, asked);
    if (QORSysDynamicCast<QORTyxULRForPLO>(asked))
        return result->IsEqual(asked);

    QORBaseUnknown_var target;
    const HRESULT code = result->GetResultTarget(target);
    Require(code == S_OK && target, "RC==S_OK && !!target", "A VO should not have a invalid ULR in its path.");
    return QORComCmp(target.Get(), asked);
}

bool CheckObjectList(QORBaseUnknown& object, const QORListPtrQORBaseUnknown& path)
{
    QORListPtrQORBaseUnknown itsPath;
    QORPrivateServicesForVO::GetListForVO(&object, itsPath);
    return std::ranges::equal(itsPath, path, IsSamePathObject);
}

void CheckFactoryResult(const QORBaseUnknown_var& object, const QORListPtrQORBaseUnknown& path,
                        const QORTyxVOUpdateFlavour& flavour)
{
    Require(static_cast<bool>(object), "FactoryObjectResult", "Result should not be null", Error::Internal);
    Require(path.Size() >= flavour.GetLevelSensitivity(), "ListOfPO.Size()>=SizeOfPath",
            "LevelSensitivity problem for this object");
    Require(!Error::CheckEnabled(true) || !object->IsNull(), "!FactoryObjectResult->IsNull()",
            "Factories can not find null objects", Error::Usage, Error::Check::Development);
    Require(!Error::CheckEnabled() || CheckObjectList(*object, path), "CheckObjectList(FactoryObjectResult, ListOfPO)",
            "A VO can not have two associated path!", Error::Usage, Error::Check::Development);
}

class QORTyxVOLocator : public QORILocate {
    QOR_CLASS(QORTyxVOLocator, QORILocate);

public:
    [[nodiscard]] HRESULT Seek(_SHAREDSEQUENCE_octet, _SHAREDSEQUENCE_octet, _SHAREDSEQUENCE_octet, QORDocument*,
                               QORIBindParameters*, const char* interfaceName, QORBaseUnknown** object) override
    {
        *object = QORTyxVOF::FindOrCreateVOF()->QueryInterface(interfaceName);
        return S_OK;
    }
};

}  // namespace

QOR_ANSWERS(QORTyxVOF, QORILinkableObject, QORINamingContext);
QOR_DEFINE_EXTENSION(QORTyxVOLocator, "VOLocator", QORExtensionKind::Data);
QOR_ANSWERS(QORTyxVOLocator, QORILocate);

QORINamingContext_var QORTyxVOF::FindOrCreateVOF()
{
    if (!theNamingContext)
        theNamingContext = new QORTyxVOF;
    return static_cast<QORBaseUnknown*>(theNamingContext);
}

void QORTyxVOF::PurgeVOFs()
{
    if (QORTyxVOF* context = std::exchange(theNamingContext, nullptr))
        context->Release();
}

void QORTyxVOF::GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid)
{
    identifier = theQORTyxKey._OSeq;
    hasUuid = true;
}

_SEQUENCE_octet QORTyxVOF::GetLocatorType()
{
    return theQORTyxKey._VOLocatorSeq;
}

HRESULT QORTyxVOF::GetObject_B(_SHAREDSEQUENCE_octet identifier, QORIBindParameters* params, const char* interfaceName,
                               QORBaseUnknown** object)
{
    QOR_ASSERT(params);  // the caller's contract
    *object = nullptr;
    QORTyxPODecoder decoder(identifier);
    const QORTyxVOUpdateFlavour flavour = decoder.GetUpdateFlavour();

    std::vector<QORBaseUnknown_var> held(static_cast<std::size_t>(decoder.Size()));
    QORListPtrQORBaseUnknown path;
    for (QORBaseUnknown_var& element : held) {
        QOR_RETURN_IF_FAILED(QORTPO::OfSession().Bind(decoder.GetSequence(), params, element));
        QOR_ASSERT_TEXT(element, "!!Object");
        path.Append(element->GetImpl());
        decoder++;
    }
    if (path.IsEmpty())
        return HR_LINKSOLVE_VOFactoryFailed;

    const QORITyxVOBuilder_var builder(path[1]);
    Require(static_cast<bool>(builder), "(VOB!=NULL_var)", "Result should not be null");
    const QORIVOFactory_var factory = builder->GetVOFactory();
    Require(static_cast<bool>(factory), "VOFactory!=NULL", "Result should not be null");
    QORBaseUnknown_var built;
    if (FAILED(factory->CreateVO(path, flavour, built.Out())))
        return HR_LINKSOLVE_VOFactoryFailed;

    CheckFactoryResult(built, path, flavour);
    *object = built->QueryInterface(interfaceName);
    Require(*object, "Result!=NULL", "A VO Has to be a linkable object.");
    return S_OK;
}
