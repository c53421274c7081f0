/*
 * Measures how creating links into a relation table, and saving and opening them, grow with their
 * number. Holder sets up the session and the components. CreateLinks must run before Save, and
 * Open needs both the memory and the relations that Save filled. The whole life of a Holder,
 * session included, lies within the measured work.
 */
#include "support/ComponentLinks.h"
#include "support/Figures.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/relations/formats/QORTyxRelationalFormat.h"
#include "varnholt/relations/tables/QORTyxComponentLinkSetStreamer.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

#include <deque>
#include <optional>

using namespace varnholt;
using namespace varnholt::bench;

namespace {

/// A session in which one component points at as many others, each through a relation of its own.
class Holder {
public:
    // The session has to exist before the document and the components are made. Components are put
    // under the guard as soon as they are created.
    explicit Holder(std::size_t count)
    {
        host::StartModeler();
        QORSession::Create_Session("bench");
        Require(QORDocumentServices::New("QORPart", m_document) == S_OK, "new document");
        m_product = ProductStructure::Authoring();
        holder = m_product.CreateRepresentation("Holder");
        Require(SUCCEEDED(m_guard.emplace().InsertRoot(holder)), "guard");
        for (std::size_t i = 0; i < count; ++i) {
            m_targets.push_back(m_product.CreateRepresentation("Target"));
            Require(SUCCEEDED(m_guard->InsertRoot(m_targets.back())), "guard");
        }
    }

    ~Holder()
    {
        // The guard must let go of the components while the session still exists. Left to itself,
        // it would be destroyed after this body, with the session already gone.
        m_guard.reset();
        QORSession::Delete_Session("bench");
    }

    // Adds one link for each target, so a second call would double them.
    void CreateLinks()
    {
        for (const QORComponentId& target : m_targets)
            Require(m_links.emplace_back(*m_document, holder).PointAt(target) == S_OK, "link");
    }

    /// Writes the links, and what the repository keeps of their relations.
    void Save(QORILockBytes2& memory, OwnedSemanticRelations& relations)
    {
        QORTyxComponentLinkSetStreamer streamer;
        // The streamer gathers all the links first, and Save then writes them in one go.
        for (test::ComponentLink& link : m_links)
            Require(SUCCEEDED(streamer.Append(link)), "append");
        QORRef<QORTyxVirtualStorage> storage;
        Require(QORTyxVirtualStorage::CreateSimpleStorage(memory, STGM_READWRITE, storage) == S_OK, "storage");
        Require(streamer.Save(*storage, true) == S_OK && storage->Commit() == S_OK, "save");
        // The storage is closed here because Open reads the same memory through another one.
        Require(storage->Close() == S_OK, "close");

        QORTyxRelationalExportFormat_SRList exported(relations);
        // The table is dereferenced without a check, so the holder must have one by now, which is
        // why the links come first.
        Require(QORTyxComponentLinkTable::GetLinkTable(holder, false)->ExportRelations(exported) == S_OK, "export");
    }

    /// Gives another component the relations, and then reads the links into them.
    void Open(QORILockBytes2& memory, const OwnedSemanticRelations& relations)
    {
        const QORComponentId copy = m_product.CreateRepresentation("Copy");
        Require(SUCCEEDED(m_guard->InsertRoot(copy)), "guard");
        QORTyxRelationalImportFormat_SRList imported(relations);
        // The links in the storage refer to relations by what the table holds, so the table of the
        // copy has to be filled before Load.
        Require(QORTyxComponentLinkTable::GetLinkTable(copy, true)->ImportRelations(imported) == S_OK, "import");

        QORRef<QORTyxVirtualStorage> storage;
        Require(QORTyxVirtualStorage::OpenForRead(memory, storage) == S_OK, "read");
        QORDocument* document = nullptr;
        Require(QORDocumentServices::New("QORPart", document) == S_OK, "new document");
        Require(QORTyxComponentLinkSetUnstreamer(copy, *document).Load(*storage) == S_OK, "open");
    }

    QORComponentId holder;

private:
    QORDocument* m_document = nullptr;
    // Only a placeholder with an empty space: members are initialised before the constructor body
    // starts the session, and the body then assigns the real one.
    ProductStructure m_product{QORProxySpace()};
    std::optional<QORPLMLifeGuard> m_guard;
    std::vector<QORComponentId> m_targets;
    // A deque, because growing it at the end does not move the links that are already there.
    std::deque<test::ComponentLink> m_links;
};

}  // namespace

QOR_FIGURE(create_links_into_relations_growth, 15)
{
    // Setting up the targets is measured too, and also grows with count. About 10 for ten times
    // the links is therefore the mark of proportional cost in both parts.
    return Growth(1'000, [](std::size_t count) {
        Holder holder(count);
        holder.CreateLinks();
    });
}

QOR_FIGURE(open_links_into_relations_growth, 15)
{
    return Growth(1'000, [](std::size_t count) {
        Holder holder(count);
        holder.CreateLinks();
        // Declared after the holder, so memory and relations are released first, while the session
        // still exists.
        QORRef<QORILockBytes2> memory;
        Require(SUCCEEDED(QORCreateMemILockBytes(memory)), "memory");
        OwnedSemanticRelations relations;
        holder.Save(*memory, relations);
        holder.Open(*memory, relations);
    });
}
