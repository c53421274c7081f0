/*
 * Keeps the relations that a reroute did not solve and walks them with a cursor. AddEntry looks
 * each relation up again in a descriptor of its pointing component and holds that descriptor in
 * m_descriptors, because the entries are bare pointers. Refresh empties both lists and passes the
 * old entries through AddEntry once more. The solution getters answer for the entry at m_cursor,
 * which must exist.
 */
#include "varnholt/reroute/user_actions/QORUFOServiceOutput.h"

#include "varnholt/platform/errors/QORMsgCatalog.h"
#include "varnholt/platform/object/Registration.h"

#include <utility>

QOR_DEFINE_CLASS(QORUFOServiceOutputError);

namespace {

constexpr unsigned kOutputErrorId = 1;
constexpr const char* kMessages = "QORTyxRerouteMessages";

}  // namespace

QORUFOServiceOutput* QORUFOServiceOutput::Create()
{
    return new QORUFOServiceOutputForEditLinksImpl;
}

QORUFOServiceOutput::QORUFOServiceOutput(std::string_view messageKey)
    : m_error(QORMakeRef<QORUFOServiceOutputError>(kOutputErrorId, messageKey, "QORUFOErrors"))
{
}

QORUnicodeString QORUFOServiceOutput::GetNLSMessage() const
{
    return m_error->GetNLSMessage();
}

QORTyxOutputRelation* QORUFOServiceOutputForEditLinksImpl::GetRelation() const
{
    // With two entries the cursor gives relations at 0 and 1 and null at 2, which ends the
    // caller's loop; an empty list gives null at once.
    return m_cursor < m_entries.size() ? Current().relation : nullptr;
}

void QORUFOServiceOutputForEditLinksImpl::GetSolution(QORComponentId& solutionContext, QORComponentId& solution) const
{
    solutionContext = Current().solutionContext;
    solution = Current().solution;
}

void QORUFOServiceOutputForEditLinksImpl::GetContextSolution(QORComponentId& solutionContext,
                                                             QORComponentId& solution) const
{
    solutionContext = Current().contextSolutionContext;
    solution = Current().contextSolution;
}

const QORUFOEditLinksOutputEntry& QORUFOServiceOutputForEditLinksImpl::Current() const
{
    QOR_ASSERT(m_cursor < m_entries.size());
    return m_entries[m_cursor];
}

QORUnicodeString QORUFOServiceOutputForEditLinksImpl::GetNLSMessage() const
{
    if (m_entries.empty())
        return QORMsgCatalog::BuildMessage(kMessages, "UFOOutput_RerouteUFOSucceed");
    return QORUnicodeString::FromNumber(std::ssize(m_entries))
           + QORMsgCatalog::BuildMessage(kMessages, "UFOOutput_RerouteUFOFail");
}

void QORUFOServiceOutputForEditLinksImpl::Refresh()
{
    // Entries may drop out below, so a cursor further on could end up at another relation.
    QOR_ASSERT(m_cursor == 0);
    // They own the relations of the old entries.
    const auto formerDescriptors = std::exchange(m_descriptors, {});
    // The member is emptied first, so AddEntry appends to a new list while the loop runs over the
    // old one.
    for (QORUFOEditLinksOutputEntry& entry : std::exchange(m_entries, {})) {
        if (entry.relation->GetRelationI())
            static_cast<void>(AddEntry(std::move(entry)));  // an entry whose relation has gone is left out
    }
}

HRESULT QORUFOServiceOutputForEditLinksImpl::AddEntry(QORUFOEditLinksOutputEntry entry)
{
    QOR_ASSERT(entry.relation);
    const QORComponentId pointing = entry.relation->GetPointingComponent();
    const auto descriptor = QORTyxLinksAndRelationsDescriptorImpl::GetLinksAndRelationsDescriptorImpl(pointing);
    QOR_ASSERT(descriptor && descriptor->IsValid());
    m_descriptors.Insert(descriptor);

    entry.relation = descriptor->GetRelationInCurrentDescriptor(*entry.relation);
    if (entry.relation)
        m_entries.push_back(std::move(entry));
    // Also the answer for a relation that was dropped, so success does not mean that the list
    // grew.
    return S_OK;
}

void QORUFOServiceOutputForEditLinksImpl::CheckDescriptors() const
{
    for (const auto& descriptor : m_descriptors)
        QOR_ASSERT(descriptor->IsValid());
}
