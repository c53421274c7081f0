/*
 * Measures how building a product, and moving relations in and out of a link table, grow with
 * their number. The table is filled by an import and emptied into a format by an export. One
 * figure does this with lists in memory, another with a stream in a storage. No session is
 * started, so each run reports the end of one itself, after its last use of the tables.
 */
#include "support/Figures.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/relations/formats/QORTyxRelationalFormat.h"
#include "varnholt/relations/formats/QORTyxRelationalStream.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/storage/virtual/QORLnkConstants.h"
#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

#include <vector>

using namespace varnholt;
using namespace varnholt::bench;

namespace {

// Tells the listener directly that a session is ending, as no real session is there to do so.
// References to link tables should not be used after this call.
void EndSession()
{
    QORVrimQORSessionListener::OnQORSessionDeleted("", QORVrimQORSessionListener::Phase::Ending, false);
}

/// As many stored relations, each to a component of its own.
void FillStored(const ProductStructure& product, std::size_t count, OwnedSemanticRelations& stored)
{
    // Ids run from 1 to count inclusive, so they are distinct and never 0, and a count of 0
    // appends nothing. The new relation is handed to the list, and nothing here deletes it.
    for (std::uint32_t id = 1; id <= count; ++id)
        stored.Append(new QORPLMSemanticRelation(product.NewIdentifier(PLMType_CoreRepReference),
                                                 {id, {"", "Default", "Reference"}, 1, 0}));
}

}  // namespace

QOR_FIGURE(build_product_growth, 15)
{
    return Growth(1'000, [](std::size_t count) {
        const auto product = ProductStructure::Authoring();
        const QORComponentId root = product.CreateReference("Root");
        // Each pass makes two components, a reference and its instance: a count of 1'000 takes 500
        // passes and makes 1'000 components besides the root.
        for (std::size_t i = 0; i < count / 2; ++i)
            Require(!!product.CreateInstance(root, product.CreateReference("Part")), "create");
        EndSession();
    });
}

QOR_FIGURE(import_and_export_relations_growth, 15)
{
    return Growth(1'000, [](std::size_t count) {
        const auto product = ProductStructure::Authoring();
        OwnedSemanticRelations stored;
        FillStored(product, count, stored);

        // The table belongs to a new component, so it holds no relations from an earlier run.
        QORTyxComponentLinkTable& table =
            *QORTyxComponentLinkTable::GetLinkTable(product.CreateRepresentation("Holder"), true);
        QORTyxRelationalImportFormat_SRList imported(stored);
        Require(table.ImportRelations(imported) == S_OK, "import");
        OwnedSemanticRelations written;
        QORTyxRelationalExportFormat_SRList exported(written);
        // The list written starts empty, so equal sizes show that no relation was lost or doubled
        // on the way. The sizes are compared only once the export has succeeded.
        Require(table.ExportRelations(exported) == S_OK && written.Size() == stored.Size(), "export");
        EndSession();
    });
}

QOR_FIGURE(write_and_read_relational_stream_growth, 15)
{
    return Growth(1'000, [](std::size_t count) {
        const auto product = ProductStructure::Authoring();
        OwnedSemanticRelations stored;
        FillStored(product, count, stored);
        QORTyxComponentLinkTable& holder =
            *QORTyxComponentLinkTable::GetLinkTable(product.CreateRepresentation("Holder"), true);
        QORTyxRelationalImportFormat_SRList given(stored);
        Require(holder.ImportRelations(given) == S_OK, "import");

        // The document's storage, as a save and an open have it.
        QORRef<QORILockBytes2> memory;
        Require(SUCCEEDED(QORCreateMemILockBytes(memory)), "memory");
        // The virtual storage is built on this root, which is declared first and so is released
        // after it.
        QORStoragePtr root;
        Require(SUCCEEDED(QORStorage::OpenRootStg(memory.Get(), STGM_READWRITE, root)), "storage");
        const QORRef<QORTyxVirtualStorage> storage = QORTyxVirtualStorage::CreateOnQORStorage(*root);
        // Writing and reading share this name, which is how the second format finds the stream of
        // the first.
        const QORUnicodeString& name = QORLnkConstants().relationsStream;
        QORTyxRelationalExportFormat_QORStream written(storage, STGM_READWRITE, name);
        Require(holder.ExportRelations(written) == S_OK, "write");

        // A second component, so that the import fills a table of its own instead of meeting the
        // relations that holder already has.
        QORTyxComponentLinkTable& copy =
            *QORTyxComponentLinkTable::GetLinkTable(product.CreateRepresentation("Copy"), true);
        // Reads through the storage object that was just written, so opening the compound file
        // again is not part of the measurement.
        QORTyxRelationalImportFormat_QORStream read(storage, STGM_READ, name);
        Require(copy.ImportRelations(read) == S_OK, "read");
        EndSession();
    });
}
