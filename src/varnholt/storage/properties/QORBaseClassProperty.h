#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/Result.h"

#include <cstdint>
#include <span>
#include <vector>

class QORStream;

/// The base of objects that store themselves whole in one stream, through their QORMarshallableCorba.
class QORBaseClassProperty : public QORBaseUnknown {
    QOR_CLASS(QORBaseClassProperty, QORBaseUnknown);

public:
    /// A failed write also marks the session's data transfer aborted.
    [[nodiscard]] HRESULT SaveInStream(QORStream* stream);
    /// E_FAIL for a damaged record, or one of a class that this object is no kind of.
    [[nodiscard]] HRESULT LoadFromStream(QORStream* stream);

protected:
    /// As SaveInStream; the record goes also into `record`, once it is made, whatever the write answers.
    [[nodiscard]] HRESULT SaveInStream(QORStream& stream, std::vector<std::uint8_t>& record);
    /// Writes a record that SaveInStream made before, as it writes one.
    [[nodiscard]] static HRESULT WriteRecord(QORStream& stream, std::span<const std::uint8_t> record);

private:
    [[nodiscard]] HRESULT MarshalInStream(QORStream* stream, std::vector<std::uint8_t>* record);
};
