// The input is taken as the identifier of a virtual object's path, alone and as the relative name of a link to such an
// object, and read by the services that turn it back into the link names of the path objects. Three path objects are
// entered first, so that the keys 1 to 3 name them.

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/naming/names/QORLinkName.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/path_objects/POIdentifier.h"
#include "varnholt/naming/path_objects/QORTPO.h"
#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"

#include <cstdlib>

namespace {

void ReadIdentifier(_SHAREDSEQUENCE_octet identifier)
{
    if (!QORTyxPODecoder::IsWellFormed(identifier))
        return;
    QORTyxPODecoder decoder(identifier);
    decoder.GetVersion();
    decoder.GetUpdateFlavour();
    const QORTPO& table = QORTPO::OfSession();
    for (int i = 0; i < decoder.Size(); ++i, decoder++)
        table.HasKey(decoder.GetSequence());
    decoder.GoToLast();
}

void ReadNames(_SHAREDSEQUENCE_octet relativeName)
{
    QORListPtr<const QORLinkName> names;
    const HRESULT listed = QORPrivateServicesForVO::GetListOfQORLinkNameFromRN(relativeName, names);
    if (FAILED(listed) && !names.IsEmpty())
        std::abort();  // a refusal leaves nothing behind
    QORLinkSolver* last = nullptr;
    if (SUCCEEDED(QORPrivateServicesForVO::GetLastQORLinkNameFromRN(relativeName, last)) && !last)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    QORSession* session = nullptr;
    QORDocument* document = nullptr;
    if (FAILED(Create_Session("fuzz", session)) || FAILED(QORDocumentServices::New("QORPart", document)))
        std::abort();
    varnholt::host::FeatureContainer* features = varnholt::host::FeatureContainer::Of(*document);
    for (const char* name : {"first", "second", "third"})
        QORTPO::OfSession().GetKey(features->AddFeature(name));

    const _SHAREDSEQUENCE_octet input(data, size);
    ReadIdentifier(input);
    ReadNames(input);
    _SEQUENCE_octet relativeName;
    if (SUCCEEDED(QORLinkPrivateServices::ComputeNewRnFromFather({}, input, relativeName)))
        ReadNames(relativeName);

    static_cast<void>(Delete_Session("fuzz"));  // always S_OK
    return 0;
}
