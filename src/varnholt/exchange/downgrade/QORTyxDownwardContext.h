#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/text/QORUnicodeString.h"

/// How a document goes back to the older generation.
enum class QORTyxDowngradeMode : std::int32_t {
    Unchanged = -1,  ///< The mode that the document, or the running downgrade, has already.
    AsSpec = 0,
    AsResult = 1,
};

/// The downgrades that are running. Each runs while its handler lives, and the documents that are made or opened
/// meanwhile are marked for it. Handlers nest: the newest of each kind is current.
class QORTyxDownwardContext {
public:
    QORTyxDownwardContext() = delete;

    [[nodiscard]] static QORRef<QORQuvSharable> CreateZilToGubRunningHandler(QORTyxDowngradeMode mode,
                                                                             const QORUnicodeString& release);
    [[nodiscard]] static QORRef<QORQuvSharable> CreateZilToZilRunningHandler(const QORUnicodeString& originLevel,
                                                                             const QORUnicodeString& minimalVersion);

    /// The outputs are only written when the answer is true.
    static bool isZilToGubDownwardRunning(QORTyxDowngradeMode& mode, QORUnicodeString& release);
    static bool isZilToZilDownwardRunning(QORUnicodeString& originLevel, QORUnicodeString& minimalVersion);
};
