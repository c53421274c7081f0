/*
 * Computes and applies deltas by handing two texts to a coder that is looked up at run time. The
 * public methods differ in where the texts come from and where the result goes, and they meet in
 * one chain: files are loaded, texts are coded through a memory stream, and the result is returned
 * or saved. Delta and patch share this chain and differ just in the member pointer passed down it.
 * The coder is fetched once and shared by all calls.
 */
#include "varnholt/storage/services/QORTyxDeltaUtils.h"

#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/text/QORQuvTextFileReader.h"
#include "varnholt/platform/text/QORQuvTextStream.h"
#include "varnholt/platform/text/QORQuvUTF8String.h"
#include "varnholt/platform/text/QORUnicodeString.h"

namespace {

using Text = QORQuvUTF8String;
using Operation = QORTyxDeltaCoder::Function QORTyxDeltaCoder::*;

constexpr Operation kDelta = &QORTyxDeltaCoder::delta;
constexpr Operation kPatch = &QORTyxDeltaCoder::patch;

[[nodiscard]] HRESULT Code(Operation operation, const Text& source, const Text& other, QORQuvTextStream& output)
{
    // Initialised by the first call and kept for the life of the program, even when the lookup
    // finds nothing. A coder registered after that call is therefore not seen.
    static const QORTyxDeltaCoder coder = [] {
        const auto getFunctions = QORGetFunction<QORTyxDeltaCoder()>("vcdiff", "GetFunctions");
        return getFunctions ? getFunctions() : QORTyxDeltaCoder();
    }();
    // Both functions must be present, even though one call uses just one of them.
    return coder.delta && coder.patch ? (coder.*operation)(source, other, output) : E_FAIL;
}

[[nodiscard]] HRESULT CodeTexts(Operation operation, const Text& source, const Text& other, Text& output)
{
    QORQuvTextStream stream;
    stream.StartMemory();
    const HRESULT result = Code(operation, source, other, stream);
    // The output is filled after the coder has succeeded, so a failed coding leaves the caller's
    // text alone.
    if (SUCCEEDED(result))
        QOR_RETURN_IF_FAILED(QORTyxDeltaUtils::Convert(stream, output));
    return result;
}

[[nodiscard]] HRESULT CodeFiles(Operation operation, const Text& sourcePath, const Text& otherPath, Text& output)
{
    Text source;
    Text other;
    QOR_RETURN_IF_FAILED(QORTyxDeltaUtils::LoadFile(sourcePath, source));
    QOR_RETURN_IF_FAILED(QORTyxDeltaUtils::LoadFile(otherPath, other));
    return CodeTexts(operation, source, other, output);
}

[[nodiscard]] HRESULT CodeFilesToFile(Operation operation, const Text& sourcePath, const Text& otherPath,
                                      const Text& outputPath)
{
    Text output;
    // Coding comes before the output file is opened, because opening it for writing empties it. A
    // failure up to here leaves an existing file intact.
    QOR_RETURN_IF_FAILED(CodeFiles(operation, sourcePath, otherPath, output));
    return QORTyxDeltaUtils::SaveFile(outputPath, output);
}

}  // namespace

HRESULT QORTyxDeltaUtils::ComputeDelta(const Text& sourcePath, const Text& targetPath, Text& delta)
{
    return CodeFiles(kDelta, sourcePath, targetPath, delta);
}

HRESULT QORTyxDeltaUtils::ComputeDeltaToFile(const Text& sourcePath, const Text& targetPath, const Text& deltaPath)
{
    return CodeFilesToFile(kDelta, sourcePath, targetPath, deltaPath);
}

HRESULT QORTyxDeltaUtils::ComputeStreamDelta(const Text& source, const Text& target, Text& delta)
{
    return CodeTexts(kDelta, source, target, delta);
}

HRESULT QORTyxDeltaUtils::ComputeStreamDelta(const Text& source, const Text& target, QORQuvTextStream& delta)
{
    // The coder writes straight into the caller's stream, without the memory stream and conversion
    // of the other overload.
    return Code(kDelta, source, target, delta);
}

HRESULT QORTyxDeltaUtils::Patch(const Text& sourcePath, const Text& deltaPath, Text& result)
{
    return CodeFiles(kPatch, sourcePath, deltaPath, result);
}

HRESULT QORTyxDeltaUtils::PatchToFile(const Text& sourcePath, const Text& deltaPath, const Text& resultPath)
{
    return CodeFilesToFile(kPatch, sourcePath, deltaPath, resultPath);
}

HRESULT QORTyxDeltaUtils::PatchStream(const Text& source, const Text& delta, Text& result)
{
    return CodeTexts(kPatch, source, delta, result);
}

HRESULT QORTyxDeltaUtils::PatchStream(const Text& source, const Text& delta, QORQuvTextStream& result)
{
    return Code(kPatch, source, delta, result);
}

HRESULT QORTyxDeltaUtils::LoadFile(const Text& path, Text& text)
{
    return QORQuvTextFileReader(path, QORQuvTextFileReader::Verbatim).ReadAll(text);
}

HRESULT QORTyxDeltaUtils::SaveFile(const Text& path, const Text& text)
{
    QORFileNumber file = 0;
    // Binary mode keeps line ends as they are; a delta must come back byte for byte.
    QOR_RETURN_IF_FAILED(QORFOpen(path, "wb", file));
    const std::string_view bytes = text.View();
    std::size_t written = 0;
    const HRESULT writing = QORFWrite(file, bytes.data(), bytes.size(), &written);
    // Closed before either result is looked at, so a failed write still releases the file. The
    // write error takes precedence over the close error.
    const HRESULT closing = QORFClose(file);
    QOR_RETURN_IF_FAILED(writing);
    QOR_RETURN_IF_FAILED(closing);
    // With 10 bytes to write and 6 written the answer is S_FALSE, which SUCCEEDED accepts; compare
    // with S_OK to be sure of a whole file.
    return written < bytes.size() ? S_FALSE : writing;
}

HRESULT QORTyxDeltaUtils::Convert(const QORQuvTextStream& stream, Text& text)
{
    return stream.GetOutputUTF8(text);
}
