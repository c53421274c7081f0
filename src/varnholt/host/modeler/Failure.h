#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"

#include <string>
#include <string_view>
#include <vector>

namespace varnholt::host {

/// The sentences that the session's reporter gathered, which say why calls failed. Each comes with the key of its
/// message, which is the same in every language: an application acts on keys and shows sentences.
struct Failure {
    struct Sentence {
        std::string key;        ///< as in the message catalogs, such as "ERR_TYX_PathNotOpened"
        QORUnicodeString text;  ///< in the words of the message catalogs
    };

    /// The sentence to show a user: the first that names `path`, which, after a failed open or save of the path, also
    /// says why; the first of all when no path is given or none names it; empty when nothing was reported.
    QORUnicodeString Shown(const QORUnicodeString& path = {}) const;
    /// Whether one of the sentences has this key.
    bool Has(std::string_view key) const;

    std::vector<Sentence> sentences;  ///< Oldest first.
};

/// Takes the sentences that the session's reporter gathered since it was last emptied, and empties it, so that those
/// of the next failure stand alone. Empty without a session, and after a failure that reports nothing.
Failure TakeFailure();

}  // namespace varnholt::host
