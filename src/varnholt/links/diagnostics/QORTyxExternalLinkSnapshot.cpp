/*
 * Hands out the pointed document with a reference, and links snapshots into a chain that is
 * released in a loop, so that a long chain does not nest one destructor call per snapshot.
 */
#include "varnholt/links/diagnostics/QORTyxExternalLinkSnapshot.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <vector>

HRESULT QORTyxPointedEntitySnapshot::GetPointedDocId(QORIDocId*& documentId) const
{
    if (documentId)
        return E_INVALIDARG;
    documentId = QORRef(m_documentId).Detach();
    return documentId ? S_OK : E_FAIL;
}

QORTyxExternalLinkSnapshot::~QORTyxExternalLinkSnapshot()
{
    // The outermost destructor releases the chain in a loop; the others hand it their successors.
    static std::vector<QORRef<QORTyxExternalLinkSnapshot>>* toRelease = nullptr;
    if (toRelease) {
        toRelease->push_back(std::move(m_next));
        return;
    }

    std::vector<QORRef<QORTyxExternalLinkSnapshot>> rest;
    const varnholt::ScopedValue releasing(toRelease, &rest);
    rest.push_back(std::move(m_next));
    while (!rest.empty()) {
        // `next` dies at the end of each turn. If it was the last reference, its destructor
        // appends its own successor to `rest` and the loop goes on.
        const QORRef<QORTyxExternalLinkSnapshot> next = std::move(rest.back());
        rest.pop_back();
    }
}

void QORTyxExternalLinkSnapshot::Next(QORTyxExternalLinkSnapshot* next)
{
    QOR_ASSERT_TEXT(!m_next, "! _pNext");
    m_next = next;
}
