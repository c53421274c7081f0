/*
 * Creates empty documents in a session, then finds or removes them, and reports how the work grows
 * with their number and what one document costs in time and heap memory. MakeDocuments starts the
 * session and leaves it open, so its caller must end it with Delete_Session once done with the
 * documents.
 */
#include "support/Figures.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"

#include <vector>

using namespace varnholt::bench;

namespace {

constexpr std::size_t kFew = 2'000;
constexpr const char* kSession = "benchmark";

std::vector<QORDocument*> MakeDocuments(std::size_t count)
{
    varnholt::host::StartModeler();
    QORSession::Create_Session(kSession);
    std::vector<QORDocument*> documents(count);
    for (QORDocument*& document : documents)
        Require(QORDocumentServices::New("QORPart", document) == S_OK, "New");
    return documents;
}

void MakeFindAndDelete(std::size_t count)
{
    for (const QORDocument* document : MakeDocuments(count)) {
        QORDocument* found = nullptr;
        const HRESULT result = QORDocumentServices::GetDocumentInSession(document->StorageName(), found);
        Require(result == S_OK && found == document, "GetDocumentInSession");
    }
    QORSession::Delete_Session(kSession);
}

}  // namespace

QOR_FIGURE(session_growth, 15)
{
    return Growth(kFew, MakeFindAndDelete);
}

QOR_FIGURE(remove_one_by_one_growth, 15)
{
    return Growth(kFew, [](std::size_t count) {
        for (QORDocument* document : MakeDocuments(count))
            Require(QORDocumentServices::Remove(*document) == S_OK, "Remove");
        QORSession::Delete_Session(kSession);
    });
}

QOR_FIGURE(empty_document_units, 150)
{
    return Units(Seconds([] { MakeFindAndDelete(kFew); }) / kFew);
}

QOR_FIGURE(empty_document_kib, 12)
{
    const std::size_t before = HeapBytes();
    // The returned vector dies with this statement while the documents stay in session, so the
    // list of pointers is not counted. The second reading must come before the session ends.
    MakeDocuments(kFew);
    const std::size_t used = HeapBytes() - before;
    QORSession::Delete_Session(kSession);
    // With 24,576,000 bytes used, 24,576,000 / 2,000 / 1,024 gives 12 KiB a document, just the
    // goal.
    return static_cast<double>(used) / kFew / 1024;
}
