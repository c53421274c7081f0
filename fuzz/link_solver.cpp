// The input is taken as the stored record of a solver, as a light name below a root, as a hint to rewrite, as the
// octets of a PLM identifier and as a name to look up.

#include "varnholt/document/files/DocumentLookup.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/naming/linkables/ComponentLinkables.h"
#include "varnholt/naming/locating/DocumentSearch.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORPLMID.h"

#include <cstdlib>

namespace {

void Use(const QORLinkSolver_var& solver)
{
    if (!solver)
        return;
    QORBaseUnknown_var target;
    auto type = QORLinkSolver::ULRTargetType::None;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(solver->GetResultTarget(target, nullptr, nullptr, type));
    solver->IsLastPathElementResolvable();
    solver->GetNameKey(QORLinkName::CompareMode::Full);
    _SEQUENCE_octet record;
    static_cast<void>(solver->GetLightNameStreamFor_CDATA_PLMDocID_Unknown(record));
    solver->Unbind();
}

void UseAsRecord(_SHAREDSEQUENCE_octet input, QORDocument& document)
{
    using enum QORLinkSplittedName::Version;
    QORRef<QORIDocId> docId;
    static_cast<void>(document.GetDocId(&docId.Out()));  // any answer will do: only a crash is a finding
    for (const auto version : {Older, Current}) {
        Use(QORLinkSolver::CreateFromRecord(input, true, false, version, {}, nullptr, nullptr));
        Use(QORLinkSolver::CreateFromRecordWithDocId(input, true, false, version, docId.Get(), nullptr, &document));
        Use(QORLinkSolver::CreateFromRecordWithLocator(input, true, false, version, docId.Get(), nullptr, nullptr));
    }

    varnholt::host::FeatureContainer* container = varnholt::host::FeatureContainer::Of(document);
    container->AddFeature("feature");
    const QORLinkSolver_var root = QORLinkSolver::CreateBinder(*QORSymbolicLink::create(container), true, false);
    Use(QORLinkSolver::CreateFromRoot(*root, QORLinkSequenceName(input), true, false));
    Use(QORLinkSolver::CreateFromRoot(*root, QORLinkName::GetNullLinkName(), true, false, input));
}

void UseAsName(const _SEQUENCE_octet& input)
{
    _SEQUENCE_octet hint;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORLinkPrivateServices::ReplaceDocIdFromSequence(input, "/other.QORPart", hint));
    QORPLMID id;
    static_cast<void>(QORPLMPrivateToolBox::GetPLMIDFromSequence(input, id));

    QORUnicodeString environment;
    QORUnicodeString identifier;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORFindDocId(input, environment, identifier));
    GetFileFromName_B(input);
    GetDocTypeFromName_B(input);
    BindInSession(input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    const varnholt::LogListener quiet([](const varnholt::LogRecord&) {});
    QORSession* session = nullptr;
    QORDocument* document = nullptr;
    if (FAILED(Create_Session("fuzz", session)) || FAILED(QORDocumentServices::New("QORPart", document)))
        std::abort();

    const _SHAREDSEQUENCE_octet input(data, size);
    UseAsRecord(input, *document);
    UseAsName(_SEQUENCE_octet(input));

    static_cast<void>(Delete_Session("fuzz"));  // always S_OK
    return 0;
}
