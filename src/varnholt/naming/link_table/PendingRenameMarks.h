#pragma once

#include "varnholt/platform/object/QORRef.h"

#include <cstdint>
#include <vector>

class QORDocument;

namespace varnholt {

/// While it lives on this thread, a change of the identifier of `renamed` makes the documents that point at it modified
/// only when the scope says whether the change stays. `Keep` makes modified those whose files still name the former
/// identifier; a scope that ends without it, the change having been taken back, makes modified only those that were
/// saved meanwhile and so name the identifier that was given up. Scopes nest; each holds the changes of its own
/// document. A document that had a file keeps it under its former identifier, which a read-only pointing document,
/// which no save may write, goes on naming: that document stays as its file holds it.
class PendingRenameMarks {
public:
    explicit PendingRenameMarks(QORDocument& renamed);
    PendingRenameMarks(const PendingRenameMarks&) = delete;
    PendingRenameMarks& operator=(const PendingRenameMarks&) = delete;
    ~PendingRenameMarks();

    void Keep() { m_kept = true; }

    /// Whether a scope holds the mark that a change of `renamed` gives `pointing`; it then notes it.
    static bool Hold(const QORDocument* renamed, QORDocument& pointing);

private:
    struct Held {
        QORRef<QORDocument> document;
        std::uint32_t saves;  // when the change reached it
    };

    QORDocument* m_renamed;
    bool m_formerFileStays;
    PendingRenameMarks* m_outer;
    std::vector<Held> m_held;
    bool m_kept = false;
};

}  // namespace varnholt
