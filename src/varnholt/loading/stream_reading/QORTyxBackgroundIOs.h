#pragma once

#include "varnholt/platform/storage/QORILockBytes.h"

#include <cstdint>
#include <source_location>
#include <vector>

class QORComponentId;
class QORHovURLConnection;
class QORTyxStreamDescriptorObjectImpl;

/// While the documents of a batch are loaded one after the other, reads the next stream into memory on another thread.
///
/// There is at most one plan, and it belongs to the loading thread. For each stream descriptor of the batch, in order,
/// its loader calls either `GetLockBytes` or `SkipStream`. A loader that strays from the plan only ends it. The loaders
/// of the storage reach the plan as `QORITyxStreamReadAhead`.
class QORTyxBackgroundIOs {
public:
    QORTyxBackgroundIOs() = delete;

    /// 1 when a plan was made, else 0: it takes four streams that are worth reading ahead.
    static std::uint8_t Start(std::vector<QORRef<QORTyxStreamDescriptorObjectImpl>> batch);
    /// Waits for a read that is under way, and gives the loaded documents their own streams back.
    static void Stop();

    /// The stream to read a document from. Without a plan, or for the null id, it is the connection's own.
    [[nodiscard]] static HRESULT GetLockBytes(const QORComponentId& component, const QORHovURLConnection& connection,
                                              QORRef<QORILockBytes2>& stream);
    /// Says that the next document is opened in another way.
    static void SkipStream(const QORComponentId& component, const QORHovURLConnection& connection);

    /// Logs a warning, and answers 0.
    static int SoftAssert(std::source_location place = std::source_location::current());
};
