/*
 * Answers both solver callbacks with a failed assertion, so a link that listens to a solver must
 * override them.
 */
#include "varnholt/links/objects/QORTyxGenericLinkInterface.h"

#include "varnholt/platform/errors/Assertions.h"

QORLinkSolverListener::ListnerType QORTyxGenericLinkInterface::GetListenerType() const
{
    QOR_FAIL("0");
}

void QORTyxGenericLinkInterface::OnEvent(QORLinkSolver&, const QORLinkSolverEvent&)
{
    QOR_FAIL("0");
}
