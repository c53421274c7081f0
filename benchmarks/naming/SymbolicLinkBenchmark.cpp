// The symbolic links of the session: made for objects in many documents, found again by object and by name, and taken
// out document by document. None of these may cost time in proportion to the links of the other documents.

#include "support/Figures.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLinkTable.h"

#include <vector>

using namespace varnholt::bench;

namespace {

// The larger run takes ten times this. As the objects per document stay the same, it is the number
// of documents that grows, from 100 to 1'000.
constexpr std::size_t kFewLinks = 10'000;
constexpr std::size_t kObjectsPerDocument = 100;
constexpr std::size_t kObjectsPerContainer = 10;

// Borrowed pointers: nothing here frees them, and they are not to be used once the session is
// deleted.
struct Document {
    QORDocument* document;
    std::vector<QORBaseUnknown*> objects;
};

std::vector<Document> MakeDocuments(std::size_t count)
{
    std::vector<Document> documents;
    for (std::size_t d = 0; d < count / kObjectsPerDocument; ++d) {
        // The reference holds until the next emplace_back, which comes only after this document
        // has been filled.
        Document& made = documents.emplace_back();
        Require(QORDocumentServices::New("QORPart", made.document) == S_OK, "New");
        for (std::size_t i = 0; i < kObjectsPerDocument; ++i) {
            // Of is asked for each object, by name: objects 0 to 9 go to body0, and 90 to 99 to
            // body9.
            auto* container =
                varnholt::host::FeatureContainer::Of(*made.document, "body" + std::to_string(i / kObjectsPerContainer));
            made.objects.push_back(container->AddFeature("face"));
        }
    }
    return documents;
}

// The passes must stay separate. With all links made before the first search, each search meets a
// full table, and each removal but the last leaves links of other documents behind. After the last
// pass the same documents can be used for another run.
void MakeFindAndRemove(const std::vector<Document>& documents)
{
    QORSymbolicLinkTable& table = QORLinkResolutionSpace::GetLinkResolutionSpace()->GetSymbolicLinkTable();
    for (const Document& document : documents) {
        for (QORBaseUnknown* object : document.objects)
            Require(QORSymbolicLink::create(object), "create");
    }
    for (const Document& document : documents) {
        for (QORBaseUnknown* object : document.objects) {
            QORSymbolicLink* link = QORSymbolicLink::Locate(object);
            Require(link, "Locate");
            QORRnParser parser(link->GetRn());
            // The name has to lead back to the very same link, not just to an equal one, so the
            // pointers are compared.
            Require(table.GetSymbolFromContext(*link->GetRootFather(), parser) == link, "GetSymbolFromContext");
        }
    }
    for (const Document& document : documents)
        QORSymbolicLink::RemoveLinksOnDoc(document.document);
}

double SecondsFor(std::size_t count)
{
    varnholt::host::StartModeler();
    QORSession* session = nullptr;
    Require(SUCCEEDED(Create_Session("bench", session)), "Create_Session");
    // Made before the clock starts: only the work on links is timed, not the creation of documents
    // and features.
    const std::vector<Document> documents = MakeDocuments(count);
    const double seconds = Seconds([&] { MakeFindAndRemove(documents); });
    Delete_Session("bench");
    return seconds;
}

}  // namespace

QOR_FIGURE(symbolic_link_growth, 15)
{
    // 100'000 links against 10'000, each number in a session of its own. Cost in proportion gives
    // about 10.
    return SecondsFor(10 * kFewLinks) / SecondsFor(kFewLinks);
}
