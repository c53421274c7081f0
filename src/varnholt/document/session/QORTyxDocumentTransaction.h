#pragma once

#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/platform/collections/QORQuvSharable.h"

#include <cstdint>

/// Remembers when an application's modification of one document was saved.
class QORTyxDocumentTransaction : public QORQuvSharable {
public:
    /// Takes the current time, at the first call only. Always S_OK.
    [[nodiscard]] HRESULT ContainerHasBeenSaved(const QORIContainer_var& container);
    /// In seconds since 1970. E_FAIL while nothing has been saved.
    [[nodiscard]] HRESULT LastTimeModificationOfDocument(std::int64_t& time) const;

private:
    std::int64_t m_lastModification = 0;
};
