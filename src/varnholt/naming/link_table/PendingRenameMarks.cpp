#include "varnholt/naming/link_table/PendingRenameMarks.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"

#include <algorithm>
#include <utility>

namespace varnholt {
namespace {

thread_local PendingRenameMarks* t_innermost = nullptr;

std::uint32_t SavesOf(QORDocument& document)
{
    const QORDocumentPrivateData* data = document.GetPrivateData();
    return data ? data->GetSaveCount() : 0;
}

}  // namespace

PendingRenameMarks::PendingRenameMarks(QORDocument& renamed)
    : m_renamed(&renamed)
    , m_formerFileStays(renamed.IsSaved())
    , m_outer(std::exchange(t_innermost, this))
{
}

PendingRenameMarks::~PendingRenameMarks()
{
    t_innermost = m_outer;
    for (const Held& held : m_held) {
        const bool savedMeanwhile = SavesOf(*held.document) != held.saves;
        if (savedMeanwhile != m_kept && !held.document->IsNull())
            // A document under removal, or whose stamps are off, is left as it is.
            static_cast<void>(QORTyxDocUpdateStampServices::TouchNonUndoableUpdateStamp(held.document.Get()));
    }
}

bool PendingRenameMarks::Hold(const QORDocument* renamed, QORDocument& pointing)
{
    PendingRenameMarks* scope = t_innermost;
    while (scope && scope->m_renamed != renamed)
        scope = scope->m_outer;
    if (!scope)
        return false;
    if (scope->m_formerFileStays && pointing.DocReadOnly())
        return true;
    if (std::ranges::none_of(scope->m_held, [&](const Held& held) { return held.document == &pointing; }))
        scope->m_held.push_back({QORRef(&pointing), SavesOf(pointing)});
    return true;
}

}  // namespace varnholt
