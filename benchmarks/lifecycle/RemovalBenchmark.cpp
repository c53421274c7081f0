#include "support/Figures.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"

#include <vector>

using namespace varnholt::bench;

namespace {

/// The time to remove, through its head, a chain of documents that each point at the one before.
double RemoveChain(int count)
{
    varnholt::host::StartModeler();
    QORSession* const session = QORSession::Create_Session("bench");
    QORDocument* document = nullptr;
    varnholt::host::Feature* previous = nullptr;
    std::vector<QORDocument*> chain;
    for (int i = 0; i < count; ++i) {
        Require(QORDocumentServices::New("QORPart", document) == S_OK, "new document");
        chain.push_back(document);
        varnholt::host::Feature* const feature = varnholt::host::FeatureContainer::Of(*document)->AddFeature("link");
        Require(!previous || feature->SetLink("previous", previous) == S_OK, "link");
        previous = feature;
    }
    // As saved: a document with unsaved work stays in session when the one that points at it goes.
    for (QORDocument* const member : chain) {
        member->SetSaveFlag(true);
        member->SetDirty(false);
    }

    const double seconds = SecondsOnce([&] { Require(QORDocumentServices::Remove(*document) == S_OK, "remove"); });
    Require(session->SessionToDocuments()->IsEmpty(), "all documents gone");
    QORSession::Delete_Session("bench");
    return seconds;
}

}  // namespace

QOR_FIGURE(removal_growth, 15)
{
    return Median([] { return RemoveChain(20'000); }) / Median([] { return RemoveChain(2'000); });
}
