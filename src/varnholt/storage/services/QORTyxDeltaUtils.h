#pragma once

#include "varnholt/platform/object/Result.h"

class QORQuvTextStream;
class QORQuvUTF8String;

/// What a delta coder offers. An application registers `QORTyxDeltaCoder GetFunctions()` under the library name
/// "vcdiff" (see QORSetFunction) before the first delta or patch.
struct QORTyxDeltaCoder {
    using Function = HRESULT (*)(const QORQuvUTF8String& source, const QORQuvUTF8String& other,
                                 QORQuvTextStream& output);

    /// Writes what turns the source into the other text.
    Function delta = nullptr;
    /// Applies the other text, a delta, to the source.
    Function patch = nullptr;
};

/// The difference between two texts, and its application, in memory or on files. Without a delta coder each gives
/// E_FAIL. A failure leaves the result as it was.
class QORTyxDeltaUtils {
public:
    using Text = QORQuvUTF8String;

    [[nodiscard]] static HRESULT ComputeDelta(const Text& sourcePath, const Text& targetPath, Text& delta);
    [[nodiscard]] static HRESULT ComputeDeltaToFile(const Text& sourcePath, const Text& targetPath,
                                                    const Text& deltaPath);
    [[nodiscard]] static HRESULT ComputeStreamDelta(const Text& source, const Text& target, Text& delta);
    [[nodiscard]] static HRESULT ComputeStreamDelta(const Text& source, const Text& target, QORQuvTextStream& delta);

    [[nodiscard]] static HRESULT Patch(const Text& sourcePath, const Text& deltaPath, Text& result);
    [[nodiscard]] static HRESULT PatchToFile(const Text& sourcePath, const Text& deltaPath, const Text& resultPath);
    [[nodiscard]] static HRESULT PatchStream(const Text& source, const Text& delta, Text& result);
    [[nodiscard]] static HRESULT PatchStream(const Text& source, const Text& delta, QORQuvTextStream& result);

    [[nodiscard]] static HRESULT LoadFile(const Text& path, Text& text);
    /// S_FALSE when only a part of the text was written.
    [[nodiscard]] static HRESULT SaveFile(const Text& path, const Text& text);
    [[nodiscard]] static HRESULT Convert(const QORQuvTextStream& stream, Text& text);
};
