/*
 * Sorts documents into those that take part in undo and those that are filtered out, and
 * implements the records that the undo manager keeps of documents and containers. The outcome of
 * the filter goes into a container's flags, while its document is found through its plug on
 * demand.
 */
#include "varnholt/undo/manager/UndoRedoRecords.h"

#include "varnholt/base/support/SlotPool.h"
#include "varnholt/document/containers/QORITyxPlug.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxSessionUndoInternalServices.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct FilteredType {
    const char* name;
    /// The variable that has the type observed after all.
    const char* exemption = nullptr;
};

constexpr FilteredType kFilteredTypes[] = {
    {"QORSpecClip"},
    {"vmz"},
    {"QORfct"},
    {"feat"},
    {"dbfeat"},
    {"uvr", "TYX_DontFilterUVRLikeVMZ"},
    {"drwLight", "TYX_DontFilterDrwLight"},
    {"ArchiveDocument", "TYX_DontFilterArchiveDocument"},
};

std::vector<std::string_view> ListFilteredTypes()
{
    std::vector<std::string_view> names;
    for (const FilteredType& type : kFilteredTypes) {
        if (!type.exemption || !QORGetEnv(type.exemption))
            names.push_back(type.name);
    }
    return names;
}

}  // namespace

bool IsObservedDocumentType(const QORDocument& document)
{
    // Built on the first call and kept for the rest of the process, so an exemption variable that
    // is set later changes nothing.
    static const std::vector<std::string_view>& filtered =
        *varnholt::NeverFreed<std::vector<std::string_view>>(ListFilteredTypes());
    return std::ranges::none_of(filtered, [&](std::string_view name) { return document.IsAKindOf(name); });
}

VARNHOLT_DEFINE_POOLED(UndoRedoDocument);
VARNHOLT_DEFINE_POOLED(UndoRedoContainer);

UndoRedoDocument::UndoRedoDocument(QORDocument& document, State initialState)
    : state(initialState)
    , m_document(&document)
{
}

UndoRedoDocument::~UndoRedoDocument() = default;

QORDocument* UndoRedoContainer::GetDocument() const
{
    // `exchange` hands back the old value, so the plug is sought on the first call alone. A
    // container without one is remembered as such, and later calls give null without asking again.
    if (!std::exchange(m_plugSought, true))
        m_plug = QORITyxPlug_var(m_container).Get();  // a reference to the container, which the record holds anyway
    return m_plug ? m_plug->GetDocument() : nullptr;
}

void UndoRedoContainer::SetContainerTypeFlag(const QORDocument& document)
{
    // Both bits, 0x100 and 0x1000, lie within the mask 0xFF00 of `CONT_F_CONTYPE`, so the choice
    // outlives `MarkDeleted`, which clears the state flags.
    m_flags |= IsObservedDocumentType(document) ? CONT_F_DESIGNCONT : CONT_F_FILTEREDCONT;
}

void QORTyxManageUndoRedoOnRemovedObject(QORDocument* document, QORBaseUnknown* container)
{
    // Does nothing when no manager is running.
    if (QOREModelUndoRedoManager* const manager = QORTyxSessionUndoInternalServices::FindRunningManager())
        manager->RemoveRegistrations(document, container);
}
