#pragma once

#include <unordered_map>
#include <vector>

class QORDocument;

/// A set of documents tuned for very few members: one costs no allocation, a few are scanned, and more than the
/// threshold are hashed.
class QORSysSetOfQORDocument {
public:
    /// The threshold is at least 2.
    explicit QORSysSetOfQORDocument(unsigned short threshold = 6, bool holdsReferences = true);
    QORSysSetOfQORDocument(const QORSysSetOfQORDocument& other);
    QORSysSetOfQORDocument& operator=(const QORSysSetOfQORDocument& other);
    virtual ~QORSysSetOfQORDocument();

    /// Each gives 1 when it added, removed or found the document, else 0.
    int Insert(QORDocument* document);
    int Remove(QORDocument* document);
    int Locate(QORDocument* document) const { return PositionOf(document) >= 0 ? 1 : 0; }
    int Size() const;
    /// Counted from 0; null outside the set. Up to the threshold the order is that of insertion.
    QORDocument* operator[](int position) const;

private:
    enum class Form { Single, List, Hash };

    int PositionOf(QORDocument* document) const;
    void SwitchTo(Form form);

    unsigned short m_threshold;
    bool m_holdsReferences;
    Form m_form = Form::Single;
    QORDocument* m_single = nullptr;
    std::vector<QORDocument*> m_members;                // in the list and hash forms
    std::unordered_map<QORDocument*, int> m_positions;  // in the hash form
};
