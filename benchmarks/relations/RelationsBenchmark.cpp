#include "support/Figures.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/relations/formats/QORTyxRelationalFormat.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

#include <vector>

using namespace varnholt;
using namespace varnholt::bench;

namespace {

void EndSession()
{
    QORVrimQORSessionListener::OnQORSessionDeleted("", QORVrimQORSessionListener::Phase::Ending, false);
}

}  // namespace

QOR_FIGURE(build_product_growth, 15)
{
    return Growth(1'000, [](std::size_t count) {
        const auto product = ProductStructure::Authoring();
        const QORComponentId root = product.CreateReference("Root");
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
        for (std::uint32_t id = 1; id <= count; ++id)
            stored.Append(new QORPLMSemanticRelation(product.NewIdentifier(PLMType_CoreRepReference),
                                                     {id, {"", "Default", "Reference"}, 1, 0}));

        QORTyxComponentLinkTable& table =
            *QORTyxComponentLinkTable::GetLinkTable(product.CreateRepresentation("Holder"), true);
        QORTyxRelationalImportFormat_SRList imported(stored);
        Require(table.ImportRelations(imported) == S_OK, "import");
        OwnedSemanticRelations written;
        QORTyxRelationalExportFormat_SRList exported(written);
        Require(table.ExportRelations(exported) == S_OK && written.Size() == stored.Size(), "export");
        EndSession();
    });
}
