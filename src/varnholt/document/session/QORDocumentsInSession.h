#pragma once

#include "varnholt/base/support/PointerIndex.h"
#include "varnholt/document/object/QORListPtrQORDocument.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <span>
#include <unordered_map>
#include <vector>

class QORIDocEnvironment;
class QORUuid;

/// The documents of the session by the file name of their storage name, without its case. It holds no references.
/// A document must be taken out while it is renamed; one renamed all the same is still taken out whole.
class QORDocumentsInSession {
public:
    explicit QORDocumentsInSession(int dimension);

    /// Makes room for that many more documents.
    void Resize(int additional);

    /// Both give false when nothing changed.
    bool Insert(QORDocument* document);
    bool Remove(QORDocument* document);
    /// Files a member under the name that it is about to take, among the namesakes of that name as though it came
    /// anew. When memory runs out, the table is as it was. False for a document that is no member.
    bool Refile(QORDocument* document, const QORUnicodeString& newName);
    /// Asks nothing of the document, which may be gone.
    bool Contains(const QORDocument* document) const { return m_members.Find(document) != nullptr; }
    int Size() const { return static_cast<int>(m_members.size()); }

    /// The document that has this name or another spelling of the same path, or null.
    QORDocument* Locate(const QORUnicodeString& name) const;
    /// Also finds an older-generation document of the same file name in another folder, by its uuid (the null uuid
    /// matches any) and its environment, which is "File" here.
    QORDocument* Locate(const QORUnicodeString& name, const QORUuid& uuid) const;

    /// The documents whose file name is that of `name`. Valid until the table changes.
    std::span<QORDocument* const> WithFileNameOf(const QORUnicodeString& name) const;

private:
    /// The documents of one file name, in the order they came. Names are mostly distinct: the first is kept in place,
    /// and a list is made only for the second.
    class Namesakes {
    public:
        std::span<QORDocument* const> Documents() const
        {
            return m_more.empty() ? std::span<QORDocument* const>(&m_first, m_first ? 1 : 0) : m_more;
        }
        void Add(QORDocument* document);
        /// True when none is left.
        bool Remove(QORDocument* document);

    private:
        QORDocument* m_first = nullptr;  ///< While m_more is empty.
        std::vector<QORDocument*> m_more;
    };

    /// Adds the document to the namesakes of that key and gives the key as the table holds it. When memory runs out,
    /// the table is as it was.
    const QORUnicodeString& FileUnder(const QORUnicodeString& key, QORDocument* document);

    std::unordered_map<QORUnicodeString, Namesakes> m_byFileName;
    /// Each member's key in m_byFileName, which taking it out needs whatever its name has become meanwhile. The key
    /// stays where it is while it files a document.
    varnholt::KeyedIndex<const QORUnicodeString> m_members;
};

using QORHashTabQORDocument = QORDocumentsInSession;

/// The lookup by name and uuid, in any environment; null stands for "File".
QORDocument* QORDocumentsInSession_InternalLocate(const QORDocumentsInSession& documents,
                                                  const QORIDocEnvironment* environment, const QORUnicodeString& name,
                                                  const QORUuid& uuid);

/// Appends the session's documents of that name, or of that file name in any folder, to `matches`, which may be null.
/// S_FALSE when there is none, E_FAIL without a session.
[[nodiscard]] HRESULT QORTyxListDocumentsInSessionMatchingName(const QORUnicodeString& name, bool fileNameOnly,
                                                               QORListPtrQORDocument* matches);
