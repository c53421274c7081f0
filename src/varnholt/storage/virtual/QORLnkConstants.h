#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/platform/vault/QORHovUrl.h"

/// The names that the link layer uses in documents and link containers.
struct QORLnkConstantsStruct {
    QORUnicodeString linkContainer = "QORLnk";
    QORUnicodeString linkTableStorage = "LinkTable";
    QORUnicodeString relationsStream = "\003PLMRelations";
    QORUnicodeString linkHandlesStream = "\003LinkHandles";
    QORUnicodeString complementaryDataStream = "\003PLMComplementaryData";
    QORUnicodeString specsStream = "\003Specs";
    QORUnicodeString extraStream = "\003Extra";
    /// Marks a connection whose data does not come from a vault file.
    QORHovUrl placeholderUrl{"fake", "dummy", "phony"};
};

inline const QORLnkConstantsStruct& QORLnkConstants()
{
    static const QORLnkConstantsStruct constants;
    return constants;
}
