#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstddef>
#include <functional>

class QORDocument;

/// The cache through which each distinct storage name is split, lower-cased and hashed once.
class QORTyxNameFolder {
public:
    struct FileName {
        unsigned hash = 0;
        QORUnicodeString lowerCase;
    };

    static FileName Intern(const QORUnicodeString& name);
    static FileName InternDocument(const QORDocument* document);

    /// Forgets all names, or the least used ones when they far outnumber the session's documents.
    static void Purge(bool all);
    /// Forgets one name. The end of a session, after which the folder is emptied, forgets each document's name as the
    /// document leaves, rather than all of them once every document is gone and their entries long out of the cache.
    static void Forget(const QORUnicodeString& name);
    static std::size_t Size();
};

/// A name that no document of the session has or gave up, nor anything in the working directory, such as
/// "Part3.QORPart". Always S_OK.
/// `suffix`, unless it is null, receives the real document type, which differs from `type` when that is an alias.
/// `alsoFree`, when given, turns down names too: those that lead to something where the document is about to be saved.
[[nodiscard]] HRESULT QORTyxBuildNewDocumentName(const QORUnicodeString& type, QORUnicodeString& name,
                                                 QORUnicodeString* suffix,
                                                 const std::function<bool(const QORUnicodeString&)>& alsoFree = {});
