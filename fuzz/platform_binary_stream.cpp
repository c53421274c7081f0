// Reads values of every kind, each named by a byte of the input. What reads without failure must survive a rewrite.

#include "varnholt/platform/binary/QORFepStreamHelper.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/text/QORQuvKeyString.h"

#include <cstdlib>

namespace {

using Stream = QORWQuvBinaryStream;

// The writer's type is deduced separately from Value, so a writer may take its argument by value
// or by const reference, while the reader must fill a Value&.
template <class Value, class Write>
void ReadAndRewrite(Stream& input, Stream& (Stream::*read)(Value&), Write write)
{
    Value value;
    // A failed read ends here, so a value that was only partly filled is never written or
    // compared.
    if ((input.*read)(value).Failed())
        return;
    Stream copy;
    Value again;
    (copy.*write)(value).AbsoluteSeek(0);
    // Three things must hold: the copy reads without failure, it is used up to its last byte, and
    // the values compare equal. Bytes left over mean that the writer wrote more than the reader
    // takes.
    if ((copy.*read)(again).Failed() || copy.GetBytesLeft() != 0 || !(again == value))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QORFepStreamHelper input(Stream::CreateMemoryStream(data, size));
    input.ReadEndian();
    // Each round takes one byte for the kind, then a value of that kind; the loop ends when no
    // further byte can be read. Kinds 4 and 255 both read a string.
    for (std::uint8_t kind = 0; !input.ReadByte(kind).Failed();) {
        if (kind == 0)
            ReadAndRewrite(input, &Stream::ReadAny, &Stream::WriteAny);
        else if (kind == 1)
            ReadAndRewrite(input, &Stream::ReadCORBAAny, &Stream::WriteCORBAAny);
        else if (kind == 2)
            ReadAndRewrite(input, &Stream::ReadKeyString, &Stream::WriteKeyString);
        else if (kind == 3)
            ReadAndRewrite(input, &Stream::ReadSequence, &Stream::WriteSequence);
        else
            ReadAndRewrite(input, &Stream::ReadString, &Stream::WriteString);
    }
    return 0;
}
