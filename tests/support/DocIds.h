#pragma once

#include "varnholt/document/identity/QORDocIdServices.h"

namespace varnholt::test {

/// Empty when there is no such environment.
inline QORRef<QORIDocId> MakeDocId(const QORUnicodeString& identifier, const char* type = "",
                                   const char* environment = "File")
{
    QORRef<QORIDocId> docId;
    QORTyxDocIdFinder::RecoverDocId(environment, identifier, type, &docId.Out());
    return docId;
}

}  // namespace varnholt::test
