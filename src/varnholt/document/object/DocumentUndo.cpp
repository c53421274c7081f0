#include "varnholt/document/object/DocumentUndo.h"

#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/undo/manager/UndoRedoTypes.h"
#include "varnholt/undo/recording/QORTyxSessionRecorder.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include <algorithm>

using varnholt::DocumentUndoWarning;

namespace {

/// Making any document or container raises one of these, so they are heard only by whoever debugs undo.
void Warn(TyxSessionUndoErrorKind kind, DocumentUndoWarning warning)
{
    if (UndoErrorManager().IsDebugging(SessionUndoDebug::Warning))
        UndoErrorManager().RaiseWarning(kind, static_cast<int>(warning));
}

bool WarnIfSessionUndoRuns(DocumentUndoWarning warning)
{
    if (!varnholt::IsSessionUndoRunning())
        return false;
    Warn(TyxSessionUndoErrorKind::OldService, warning);
    return true;
}

void Register(const QORIUndoTransaction_var& transaction, std::vector<QORContainerForUndo>& containers)
{
    if (std::ranges::any_of(containers, [&](const auto& known) { return known.transaction == transaction; }))
        return;
    const int firstStep =
        containers.empty() ? 0 : containers.back().firstStep + static_cast<int>(containers.back().steps.size());
    containers.push_back({.transaction = transaction, .steps = {}, .firstStep = firstStep});
}

}  // namespace

bool varnholt::IsSessionUndoRunning()
{
    return QORSessionUndoRunning != 0;
}

HRESULT varnholt::RunModelerInitStep(QORBaseUnknown* container, DocumentUndoWarning warning)
{
    HRESULT result = QORTyxSessionRecorder::StartModelerInitStep(container);
    if (SUCCEEDED(result))
        result = QORTyxSessionRecorder::EndModelerInitStep(container);
    Warn(TyxSessionUndoErrorKind::NewContainer, warning);
    return result;
}

void QORDocument::AddContainerForUndo(QORBaseUnknown* container)
{
    if (WarnIfSessionUndoRuns(DocumentUndoWarning::AddContainerForUndo) || !m_privateData || !container)
        return;
    if (const QORIUndoTransaction_var transaction = container)
        Register(transaction, m_privateData->GetUndoLists().containers);
    for (const QORBaseUnknown_var& member : QORTyxBaseListMembers(container, QORIContainer::ClassName()))
        AddContainerForUndo(member.Get());
}

void QORDocument::AddDocForUndo(QORDocument* document)
{
    if (WarnIfSessionUndoRuns(DocumentUndoWarning::AddDocForUndo) || !m_privateData || !document || document == this)
        return;
    auto& documents = m_privateData->GetUndoLists().documents;
    if (std::ranges::find(documents, document, &QORRef<QORDocument>::Get) == documents.end())
        documents.emplace_back(document);
}

void QORDocument::RemoveDocForUndo(QORDocument* document)
{
    if (WarnIfSessionUndoRuns(DocumentUndoWarning::RemoveDocForUndo) || !m_privateData || !m_privateData->m_undoLists)
        return;
    std::erase_if(m_privateData->m_undoLists->documents, [&](const auto& held) { return held.Get() == document; });
}

const std::vector<QORContainerForUndo>* QORDocument::GetContainersForUndo()
{
    if (WarnIfSessionUndoRuns(DocumentUndoWarning::GetContainersForUndo))
        return nullptr;
    return m_privateData && m_privateData->m_undoLists ? &m_privateData->m_undoLists->containers : nullptr;
}

const std::vector<QORRef<QORDocument>>& QORDocument::GetDocsForUndo()
{
    static const std::vector<QORRef<QORDocument>> none;
    WarnIfSessionUndoRuns(DocumentUndoWarning::GetDocsForUndo);
    return m_privateData && m_privateData->m_undoLists ? m_privateData->m_undoLists->documents : none;
}

HRESULT QORDocument::AddTransactionsOnNewContainers(QORBaseUnknown* container)
{
    return varnholt::RunModelerInitStep(container, DocumentUndoWarning::AddTransactionsOnNewContainers);
}
