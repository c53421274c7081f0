/*
 * Keeps the one resolution space behind a file-level pointer: lookups create it on demand, and
 * Remove destroys it and clears the pointer, so that a later lookup makes a new one, while
 * RemoveAll and ReserveForTheEnd do nothing when no space exists.
 */
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"

#include "varnholt/platform/errors/Assertions.h"

namespace {

QORLinkResolutionSpace* theSpace = nullptr;

}  // namespace

QORLinkResolutionSpace* QORLinkResolutionSpace::GetUnicLinkResolutionSpace()
{
    if (!theSpace)
        theSpace = new QORLinkResolutionSpace;
    return theSpace;
}

QORLinkResolutionSpace* QORLinkResolutionSpace::GetLinkResolutionSpace(QORLinkResolutionContext context)
{
    QOR_ASSERT_TEXT(context == ZYREX3DLinkContext, "Context==ZYREX3DLinkContext");
    return GetUnicLinkResolutionSpace();
}

HRESULT QORLinkResolutionSpace::Remove()
{
    delete this;
    theSpace = nullptr;  // only now: what the tables release still asks for this space
    return S_OK;
}

HRESULT QORLinkResolutionSpace::RemoveAll()
{
    return theSpace ? theSpace->Remove() : S_OK;
}

void QORLinkResolutionSpace::ReserveForTheEnd()
{
    if (theSpace)
        theSpace->m_symbolicLinks.ReserveForTheEnd();
}

QORLinkResolutionSpace* QORLinkResolutionSpaceIterator::operator++(int)
{
    if (m_context == QORLinkResolutionContext::None)
        return nullptr;
    // The context is swapped for None as it is used: the first call gives the space, the second
    // null, so a while loop runs once.
    return QORLinkResolutionSpace::GetLinkResolutionSpace(std::exchange(m_context, QORLinkResolutionContext::None));
}
