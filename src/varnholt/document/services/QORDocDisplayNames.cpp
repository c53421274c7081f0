/*
 * Ties four cached names to one document identity, held by reference, and drops them when the
 * identity changes.
 */
#include "varnholt/document/services/QORDocDisplayNames.h"

#include "varnholt/document/identity/QORIDocId.h"

QORDocDisplayNames::QORDocDisplayNames(QORIDocId& id)
    : m_id(&id)
{
}
QORDocDisplayNames::QORDocDisplayNames(const QORDocDisplayNames&) = default;
QORDocDisplayNames& QORDocDisplayNames::operator=(const QORDocDisplayNames&) = default;
QORDocDisplayNames::~QORDocDisplayNames() = default;

void QORDocDisplayNames::GetDocId(QORIDocId*& id) const
{
    // Detach hands the temporary's reference to the caller; m_id keeps its own.
    id = QORRef(m_id).Detach();
}

void QORDocDisplayNames::Reinitialize(QORIDocId& id)
{
    m_id = &id;
    ClearNames();
}
