#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORIDocId;

/// The names under which a document is shown: the record that an environment fills when it names documents in bulk.
class QORDocDisplayNames {
public:
    /// Which names are asked for.
    static constexpr unsigned QueryDocName = 1;
    static constexpr unsigned QueryDocShortName = 2;
    static constexpr unsigned QueryDocRepositoryName = 4;
    static constexpr unsigned QueryDocSaveAsFileName = 8;

    explicit QORDocDisplayNames(QORIDocId& id);
    QORDocDisplayNames(const QORDocDisplayNames&);
    QORDocDisplayNames& operator=(const QORDocDisplayNames&);
    ~QORDocDisplayNames();

    /// With a reference for the caller.
    void GetDocId(QORIDocId*& id) const;

    const QORUnicodeString& GetDocName() const { return m_names.name; }
    const QORUnicodeString& GetDocShortName() const { return m_names.shortName; }
    const QORUnicodeString& GetDocRepositoryName() const { return m_names.repositoryName; }
    const QORUnicodeString& GetDocSaveAsFileName() const { return m_names.saveAsFileName; }

    void SetDocName(const QORUnicodeString& name) { m_names.name = name; }
    void SetDocShortName(const QORUnicodeString& name) { m_names.shortName = name; }
    void SetDocRepositoryName(const QORUnicodeString& name) { m_names.repositoryName = name; }
    void SetDocSaveAsFileName(const QORUnicodeString& name) { m_names.saveAsFileName = name; }

    void ClearNames() { m_names = {}; }
    /// Makes the record stand for another document, without names.
    void Reinitialize(QORIDocId& id);

private:
    struct Names {
        QORUnicodeString name;
        QORUnicodeString shortName;
        QORUnicodeString repositoryName;
        QORUnicodeString saveAsFileName;
    };

    QORRef<QORIDocId> m_id;
    Names m_names;
};

using QORListPtrQORDocDisplayNames = QORListPtr<QORDocDisplayNames>;
