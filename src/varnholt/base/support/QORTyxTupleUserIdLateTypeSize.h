/*
 * Holds two strings and a size as one value, set by the constructor and afterwards only read or
 * assigned as a whole.
 */
#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>
#include <utility>

/// One container of a document, with the number of bytes that it takes in the file.
class QORTyxTupleUserIdLateTypeSize {
public:
    // The strings are taken by value and moved in, so temporaries cost no copy. The size is stored
    // unchecked.
    QORTyxTupleUserIdLateTypeSize(QORUnicodeString userId, QORUnicodeString lateType, std::int32_t size)
        : m_userId(std::move(userId))
        , m_lateType(std::move(lateType))
        , m_size(size)
    {
    }

    // The reference lasts no longer than this object.
    const QORUnicodeString& GetUserId() const { return m_userId; }
    const QORUnicodeString& GetLateType() const { return m_lateType; }
    std::int32_t GetContainerSize() const { return m_size; }

    // Compares both strings and the size.
    bool operator==(const QORTyxTupleUserIdLateTypeSize&) const = default;

private:
    QORUnicodeString m_userId;
    QORUnicodeString m_lateType;
    std::int32_t m_size;
};

using QORListValQORTyxTupleUserIdLateTypeSize = QORListVal<QORTyxTupleUserIdLateTypeSize>;
