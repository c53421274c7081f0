#include "varnholt/document/session/QORTyxNameFolder.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORIDocAlias.h"
#include "varnholt/document/session/QORDocumentsInSession.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Paths.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

namespace {

/// Up to this many names the folder never trims itself.
constexpr std::size_t kSmallFolder = 256;

struct Entry {
    QORTyxNameFolder::FileName fileName;
    std::int64_t hits = 0;
};

using Entries = std::unordered_map<QORUnicodeString, Entry>;

struct Folder {
    Entries entries;
    std::size_t requestsSincePurge = 0;
};

Folder& TheFolder()
{
    static auto* const folder = varnholt::NeverFreed<Folder>();  // a session may be deleted while the process exits
    return *folder;
}

void KeepMostUsed(Entries& entries, std::size_t count)
{
    std::erase_if(entries, [](const auto& entry) { return entry.second.hits == 0; });
    if (entries.size() <= count)
        return;

    std::vector<Entries::iterator> byHits;
    byHits.reserve(entries.size());
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
        byHits.push_back(entry);
    const auto firstKept = byHits.end() - static_cast<std::ptrdiff_t>(count);
    std::ranges::nth_element(byHits, firstKept, {}, [](Entries::iterator entry) { return entry->second.hits; });
    std::for_each(byHits.begin(), firstKept, [&](Entries::iterator entry) { entries.erase(entry); });
}

QORUnicodeString QORTyxGetDocSuffix(const QORUnicodeString& type)
{
    const char* lateType = type.ConvertToChar();
    const QORIDocAlias_var alias = QORMakeRef<QORObject>(lateType, QORTyxCheckDocumentInheritance(lateType));
    return alias ? alias->GiveDocSuffix() : type;
}

/// A new document's first save writes its bare name in the working directory: a file there, a link or a folder, holds
/// other work that the save would replace or that a path to it would mistake for the new document. A name that another
/// new document gave up as it took a file is still that document's for the links saved with it.
bool IsTaken(const QORUnicodeString& name)
{
    struct stat status;
    const QORTyxSessionPrivateData* data = QORTyxSessionPrivateData::Get();
    return GetDocumentFromStorageName(name) || (data && data->DocumentThatGaveUp(name))
           || ::lstat(name.ToStdString().c_str(), &status) == 0;
}

}  // namespace

QORTyxNameFolder::FileName QORTyxNameFolder::Intern(const QORUnicodeString& name)
{
    Folder& folder = TheFolder();
    ++folder.requestsSincePurge;
    if (const auto known = folder.entries.find(name); known != folder.entries.end()) {
        ++known->second.hits;
        return known->second.fileName;
    }

    // A large open interns many names that it needs again at its end.
    if (folder.requestsSincePurge > 2 * folder.entries.size() && QORIsOpenStarted() != S_OK) {
        Purge(false);
        folder.requestsSincePurge = 0;
    }

    FileName fileName;
    if (!name.IsEmpty()) {
        fileName.lowerCase = varnholt::FileNameOf(name);
        fileName.lowerCase.ToLower();
        fileName.hash = fileName.lowerCase.ComputeHashKey();
    }
    folder.entries.emplace(name, Entry{fileName});
    return fileName;
}

QORTyxNameFolder::FileName QORTyxNameFolder::InternDocument(const QORDocument* document)
{
    QOR_ASSERT_TEXT(document, "doc");
    return Intern(document->StorageName());
}

void QORTyxNameFolder::Purge(bool all)
{
    if (all) {
        TheFolder() = {};
        return;
    }

    Entries& entries = TheFolder().entries;
    const QORDocumentsInSession* documents = ListDocuments2();
    if (entries.size() <= kSmallFolder || !documents)
        return;
    const auto documentCount = static_cast<std::size_t>(documents->Size());
    if (entries.size() > 2 * documentCount)
        KeepMostUsed(entries, std::max(documentCount, kSmallFolder) / 2);
}

void QORTyxNameFolder::Forget(const QORUnicodeString& name)
{
    TheFolder().entries.erase(name);
}

std::size_t QORTyxNameFolder::Size()
{
    return TheFolder().entries.size();
}

HRESULT QORTyxBuildNewDocumentName(const QORUnicodeString& type, QORUnicodeString& name, QORUnicodeString* suffix,
                                   const std::function<bool(const QORUnicodeString&)>& alsoFree)
{
    const QORUnicodeString realType = QORTyxGetDocSuffix(type);
    const QORUnicodeString base = realType == "asm" ? "part" : type;
    unsigned number = 0;
    static_cast<void>(QORTyxSessionPrivateData::GetRef(true).GetNbDocsOfType(realType, number));  // always S_OK

    do {
        name = base + std::to_string(++number) + '.' + realType;
    } while (IsTaken(name) || (alsoFree && !alsoFree(name)));

    if (suffix)
        *suffix = realType;
    return S_OK;
}
