#pragma once

#include <unordered_map>

class QORBaseUnknown;
class QORCoupleForHTOnDoc;

/// Pairs documents with records that the caller owns.
class QORPrivateDocHashTable {
public:
    explicit QORPrivateDocHashTable(int size);

    /// The document must not be in the table yet.
    void Insert(const QORBaseUnknown* document, QORCoupleForHTOnDoc& couple);
    /// Null when the document is not in the table.
    QORCoupleForHTOnDoc* GetHTForDoc(const QORBaseUnknown* document) const;
    /// The document must be in the table.
    void Remove(const QORBaseUnknown* document);
    void RemoveAll() { m_couples.clear(); }

private:
    std::unordered_map<const QORBaseUnknown*, QORCoupleForHTOnDoc*> m_couples;
};
