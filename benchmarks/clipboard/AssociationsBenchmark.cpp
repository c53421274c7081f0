/*
 * Enters pairs of new objects in a table and looks each up in both directions, so that the growth
 * covers insertion, listing and both look-ups.
 */
#include "support/Figures.h"
#include "varnholt/clipboard/transfer/QORBaseUnknown_Associations.h"

using namespace varnholt::bench;

QOR_FIGURE(associations_growth, 15)
{
    return Growth(10'000, [](std::size_t count) {
        QORBaseUnknown_Associations table;
        for (std::size_t i = 0; i < count; ++i)
            table.AddAssociation(QORMakeRef<QORBaseUnknown>(), QORMakeRef<QORBaseUnknown>());
        for (const QORBaseUnknown_var& copied : table.GetWasAssociatedTo())
            Require(table.WasAssociatedTo(table.IsAssociatedTo(copied)) == copied, "a pair is found both ways");
    });
}
