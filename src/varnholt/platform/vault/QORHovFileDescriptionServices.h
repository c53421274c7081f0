#pragma once

#include "varnholt/platform/vault/QORHovUrl.h"

class QORILockBytes2;

namespace FD {

/// What a file description points at.
enum class FileDescriptionBehavior {
    LockedCopy = 1,  ///< A copy in the vault's folder, which its component locks.
    Copy = 2,        ///< A copy in the vault's folder.
    Reference = 3,   ///< The file itself.
};

}  // namespace FD

/// A file description is a small stream that stands for a local file.
class QORHovFileDescriptionServices {
public:
    /// Replaces the content of `target` by a description of the file at `url`.
    [[nodiscard]] static HRESULT CreateFileDescription(const QORHovUrl& url, FD::FileDescriptionBehavior behavior,
                                                       QORILockBytes2& target,
                                                       const QORUnicodeString* ownerId = nullptr);

    /// The address that the description at `url` points at. Ordinary content gives S_OK and an unset address; a damaged
    /// description gives STG_E_DOCFILECORRUPT.
    [[nodiscard]] static HRESULT GetPointedUrl(const QORHovUrl& url, QORHovUrl& pointed);
    [[nodiscard]] static HRESULT GetPointedUrl(QORILockBytes2& content, QORHovUrl& pointed);
};
