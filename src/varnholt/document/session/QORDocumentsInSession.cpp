#include "varnholt/document/session/QORDocumentsInSession.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORIUuid.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/QORTyxNameFolder.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"

#include <algorithm>

namespace {

/// The environments "File" and "Kestrup" name the same files.
QORUnicodeString EnvironmentFamily(const QORIDocEnvironment* environment)
{
    if (!environment || tyx_cst().Kestrup == environment->GetImpl()->IsA())
        return tyx_cst().File;
    return environment->GetImpl()->IsA();
}

bool IsOlderDocumentWithUuid(QORDocument& document, const QORIDocEnvironment* environment, const QORUuid& uuid)
{
    if (QORTyxPrivatePersistServices::IsGubDocument(&document) != S_OK)
        return false;

    const QORIUuid_var root = document.GetRootContainer(QORIUuid::ClassName());
    const QORUuid* own = root ? root->GetUuid() : nullptr;
    if (!uuid.IsNull() && !(own && *own == uuid))
        return false;

    QORIDocEnvironment_var ownEnvironment;
    // A document without its own environment gives the file one; none is of no family.
    static_cast<void>(document.GetDocEnvironment(ownEnvironment.Out()));
    return EnvironmentFamily(ownEnvironment.Get()) == EnvironmentFamily(environment);
}

}  // namespace

QORDocumentsInSession::QORDocumentsInSession(int dimension)
    : m_byFileName(std::max(dimension, 0))
{
}

void QORDocumentsInSession::Resize(int additional)
{
    // At least doubled, so that many small batches do not each move the whole table.
    const std::size_t needed = m_byFileName.size() + std::max(additional, 0);
    if (needed > m_byFileName.bucket_count())
        m_byFileName.reserve(std::max(needed, 2 * m_byFileName.size()));
    m_members.Reserve(m_members.size() + std::max(additional, 0));
}

void QORDocumentsInSession::Namesakes::Add(QORDocument* document)
{
    if (!m_first && m_more.empty()) {
        m_first = document;
        return;
    }
    if (m_more.empty())
        m_more = {m_first, document};
    else
        m_more.push_back(document);
    m_first = nullptr;
}

bool QORDocumentsInSession::Namesakes::Remove(QORDocument* document)
{
    if (m_more.empty()) {
        if (m_first == document)
            m_first = nullptr;
        return !m_first;
    }
    std::erase(m_more, document);
    return m_more.empty();
}

const QORUnicodeString& QORDocumentsInSession::FileUnder(const QORUnicodeString& key, QORDocument* document)
{
    const auto namesakes = m_byFileName.try_emplace(key).first;
    try {
        namesakes->second.Add(document);
    } catch (...) {
        if (namesakes->second.Documents().empty())
            m_byFileName.erase(namesakes);
        throw;
    }
    return namesakes->first;
}

bool QORDocumentsInSession::Insert(QORDocument* document)
{
    if (Contains(document))
        return false;
    m_members.Reserve(m_members.size() + 1);  // what can fail comes before the table changes
    const QORUnicodeString& key = FileUnder(QORTyxNameFolder::InternDocument(document).lowerCase, document);
    m_members.Insert({document, &key});
    return true;
}

bool QORDocumentsInSession::Remove(QORDocument* document)
{
    auto* const member = m_members.Find(document);
    if (!member)
        return false;
    const auto namesakes = m_byFileName.find(*member->value);
    if (namesakes->second.Remove(document))
        m_byFileName.erase(namesakes);
    m_members.EraseFound(member);
    return true;
}

bool QORDocumentsInSession::Refile(QORDocument* document, const QORUnicodeString& newName)
{
    auto* const member = m_members.Find(document);
    if (!member)
        return false;
    const QORUnicodeString& newKey = QORTyxNameFolder::Intern(newName).lowerCase;
    if (*member->value == newKey) {
        // Leaving its namesakes and coming back at their end takes no memory: the list keeps its room.
        Namesakes& namesakes = m_byFileName.find(newKey)->second;
        namesakes.Remove(document);
        namesakes.Add(document);
        return true;
    }
    const QORUnicodeString& key = FileUnder(newKey, document);
    const auto former = m_byFileName.find(*member->value);  // looked up after the insertion, which may rehash
    if (former->second.Remove(document))
        m_byFileName.erase(former);
    member->value = &key;
    return true;
}

QORDocument* QORDocumentsInSession::Locate(const QORUnicodeString& name) const
{
    for (QORDocument* document : WithFileNameOf(name)) {
        if (document->IsNamed(name))
            return document;
    }
    return nullptr;
}

QORDocument* QORDocumentsInSession::Locate(const QORUnicodeString& name, const QORUuid& uuid) const
{
    return QORDocumentsInSession_InternalLocate(*this, nullptr, name, uuid);
}

std::span<QORDocument* const> QORDocumentsInSession::WithFileNameOf(const QORUnicodeString& name) const
{
    const auto namesakes = m_byFileName.find(QORTyxNameFolder::Intern(name).lowerCase);
    return namesakes == m_byFileName.end() ? std::span<QORDocument* const>() : namesakes->second.Documents();
}

QORDocument* QORDocumentsInSession_InternalLocate(const QORDocumentsInSession& documents,
                                                  const QORIDocEnvironment* environment, const QORUnicodeString& name,
                                                  const QORUuid& uuid)
{
    // The document of that very name wins over a copy of it in another folder, whichever came first.
    if (QORDocument* named = documents.Locate(name))
        return named;
    for (QORDocument* document : documents.WithFileNameOf(name)) {
        if (IsOlderDocumentWithUuid(*document, environment, uuid))
            return document;
    }
    return nullptr;
}

HRESULT QORTyxListDocumentsInSessionMatchingName(const QORUnicodeString& name, bool fileNameOnly,
                                                 QORListPtrQORDocument* matches)
{
    const QORDocumentsInSession* documents = ListDocuments2();
    if (!documents)
        return E_FAIL;

    HRESULT result = S_FALSE;
    for (QORDocument* document : documents->WithFileNameOf(name)) {
        if (!fileNameOnly && !document->IsNamed(name))
            continue;
        if (!matches)
            return S_OK;
        matches->Append(document);
        result = S_OK;
    }
    return result;
}
