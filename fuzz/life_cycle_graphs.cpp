#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// Any graph of documents with links, cycles, locks, open editors and unsaved work: a removal takes every root that
// nothing holds, never a document that a locked one or one with an editor points at, however far, and takes or leaves
// a pointing document and the one that it points at together, unless the one pointed at stays for unsaved work, its
// own or that of one that points at it, which goes only with a root that it points at. A forced removal takes the
// roots and all that points at them, whatever holds them, and never a pointed document without those that point at it.
//
// The first byte gives the number of documents (1 to 12) and whether the removal is forced; a byte each then tells
// whether the document is locked, has an editor open, is a root or holds unsaved work; every pair of bytes after that
// is a link.

namespace {

using Document = QORRef<QORDocument>;

/// What the byte of a document says of it.
enum DocumentFlag : std::uint8_t { kLocked = 1, kEditorOpen = 2, kRoot = 4, kUnsaved = 8 };
constexpr std::size_t kMostDocuments = 12;
constexpr std::size_t kMostLinks = 40;

struct Shape {
    bool forced = false;
    std::vector<std::uint8_t> flags;
    std::vector<bool> held, isRoot, unsaved;
    std::vector<std::pair<std::size_t, std::size_t>> links;
};

Shape Read(const std::uint8_t* data, std::size_t size)
{
    Shape shape;
    const std::size_t count = data[0] % kMostDocuments + 1;
    shape.forced = data[0] / kMostDocuments % 2;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t flags = 1 + i < size ? data[1 + i] : 0;
        shape.flags.push_back(flags);
        shape.held.push_back(flags & (kLocked | kEditorOpen));
        shape.isRoot.push_back(flags & kRoot);
        shape.unsaved.push_back(flags & kUnsaved);
    }
    for (std::size_t at = 1 + count; at + 2 <= size && shape.links.size() < kMostLinks; at += 2)
        shape.links.emplace_back(data[at] % count, data[at + 1] % count);
    return shape;
}

std::vector<Document> Build(const Shape& shape)
{
    std::vector<Document> documents;
    std::vector<varnholt::host::Feature*> anchors;
    for (std::size_t i = 0; i < shape.held.size(); ++i) {
        QORDocument* document = nullptr;
        if (QORDocumentServices::New("QORPart", document) != S_OK)
            std::abort();
        documents.emplace_back(document);
        anchors.push_back(varnholt::host::FeatureContainer::Of(*document)->AddFeature("anchor"));
    }
    for (const auto& [from, to] : shape.links) {
        varnholt::host::Feature* const source = varnholt::host::FeatureContainer::Of(*documents[from])->AddFeature("s");
        if (source->SetLink("target", anchors[to]) != S_OK)
            std::abort();
    }
    for (std::size_t i = 0; i < documents.size(); ++i) {
        // The others stand for work that the user saved.
        if (!shape.unsaved[i]) {
            documents[i]->SetSaveFlag(true);
            documents[i]->SetDirty(false);
        }
        if (shape.flags[i] & kLocked)
            documents[i]->AddRefForLock();
        if (shape.flags[i] & kEditorOpen)
            documents[i]->IncreaseEditorMeter(1);
    }
    return documents;
}

/// Whether each document is marked, or points at a marked one, however far.
std::vector<bool> PointingAtMarked(const Shape& shape, std::vector<bool> marked)
{
    for (std::size_t pass = 0; pass < marked.size(); ++pass) {
        for (const auto& [from, to] : shape.links)
            marked[from] = marked[from] || marked[to];
    }
    return marked;
}

void CheckForced(const Shape& shape, const std::vector<Document>& documents)
{
    const std::vector<bool> forced = PointingAtMarked(shape, shape.isRoot);
    for (std::size_t i = 0; i < documents.size(); ++i)
        QOR_ASSERT(!forced[i] || documents[i]->IsNull());
    for (const auto& [from, to] : shape.links)
        QOR_ASSERT(!documents[to]->IsNull() || documents[from]->IsNull());
}

void Check(const Shape& shape, const std::vector<Document>& documents)
{
    if (shape.forced) {
        CheckForced(shape, documents);
        return;
    }

    // A document goes only with all that point at it: what a held document points at is held too, and so is what
    // unsaved work that stays points at.
    std::vector<bool> held = shape.held;
    std::vector<bool> keptUnsaved(documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i)
        keptUnsaved[i] = shape.unsaved[i] && !documents[i]->IsNull();
    for (std::size_t pass = 0; pass < held.size(); ++pass) {
        for (const auto& [from, to] : shape.links) {
            held[to] = held[to] || held[from];
            keptUnsaved[to] = keptUnsaved[to] || keptUnsaved[from];
        }
    }
    const std::vector<bool> pointsAtARoot = PointingAtMarked(shape, shape.isRoot);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        QOR_ASSERT(held[i] ? !documents[i]->IsNull() : !shape.isRoot[i] || documents[i]->IsNull());
        QOR_ASSERT(!shape.unsaved[i] || pointsAtARoot[i] || !documents[i]->IsNull());
    }
    for (const auto& [from, to] : shape.links) {
        QOR_ASSERT(!documents[to]->IsNull() || documents[from]->IsNull());
        QOR_ASSERT(held[to] || keptUnsaved[to] || documents[from]->IsNull() == documents[to]->IsNull());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});
    varnholt::host::StartModeler();
    QORSession::Create_Session("fuzz");

    const Shape shape = Read(data, size);
    if (shape.held.size() + 1 <= size) {
        const std::vector<Document> documents = Build(shape);
        QORLifeCycleTransaction* const transaction = QORLifeCycleTransaction::Create(
            shape.forced ? QORLifeCycleOperation::REMOVE_Forced : QORLifeCycleOperation::REMOVE);
        for (std::size_t i = 0; i < documents.size(); ++i) {
            if (shape.isRoot[i]) {
                // Any answer will do: only a crash is a finding.
                static_cast<void>(transaction->AddRootEntity(documents[i].Get()));
            }
        }
        if (transaction->Commit() != S_OK)
            std::abort();
        transaction->Remove();
        Check(shape, documents);
    }

    QORSession::Delete_Session("fuzz");
    return 0;
}
