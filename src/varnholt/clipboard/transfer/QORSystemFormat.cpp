/*
 * Moves objects to and from the system clipboard, as a temporary file or as Unicode text. A system
 * format and its format point at each other, and SetFormat and SetImpl keep both ends in step.
 * Rendering fills a medium that the caller supplies: the file variant remembers the path it wrote,
 * to delete that file later, while the text variant hands over a memory block.
 */
#include "varnholt/clipboard/transfer/QORSystemFormat.h"

#include "varnholt/clipboard/transfer/CopyPasteInterfaces.h"
#include "varnholt/clipboard/transfer/QORFormat.h"
#include "varnholt/platform/desktop/Desktop.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/vault/VaultFiles.h"

#include <algorithm>
#include <cstdio>

QOR_ANSWERS(QORTextTempo, QORIText);

QORSystemFormat::QORSystemFormat(QORFormat* format)
{
    SetFormat(format);
}

void QORSystemFormat::SetFormat(QORFormat* format)
{
    if (!format) {
        // Ownership is released, not reset, so this object survives the parting.
        if (QORFormat* former = std::exchange(m_format, nullptr); former && former->GetImpl() == this)
            static_cast<void>(former->m_system.release());  // the format lets go: this is its holder's again
    } else if (!m_format && (!format->GetImpl() || format->GetImpl() == this)) {
        // The link is set before SetImpl runs, so a call back into SetFormat would find a partner
        // and do nothing.
        m_format = format;
        format->SetImpl(this);
    }
}

FORMATETC* QORSystemFormat::SystemFormat()
{
    // Built at the first request and then kept, so a record set beforehand wins over the
    // registered name.
    if (!m_record && m_format && m_format->Name())
        m_record = {.cfFormat = varnholt::Desktop::Get().RegisterClipboardFormatA(m_format->Name()),
                    .tymed = TYMED_FILE};
    return m_record ? &*m_record : nullptr;
}

QORSystemFileFormat::~QORSystemFileFormat()
{
    QORSystemFileFormat::ReleaseFile();
}

int QORSystemFileFormat::ReleaseFile()
{
    if (m_file.empty())
        return 0;
    // The path is forgotten whether or not the removal succeeds, so a second call answers 0.
    std::remove(std::exchange(m_file, {}).c_str());
    return 1;
}

std::string QORSystemFileFormat::AllocateDefaultSpace() const
{
    std::string folder;
    if (FAILED(varnholt::vault::GetPrivateFolder("Clipboard", folder)))
        return {};
    // The address keeps the names of live objects apart: one at address 4096 gets a path ending in
    // "qorclipboard4096".
    return folder + "/qorclipboard" + std::to_string(reinterpret_cast<std::intptr_t>(this));
}

int QORSystemFileFormat::HoldFile(const char* path)
{
    if (m_file.empty())
        m_file = varnholt::ViewOf(path);
    return m_file == varnholt::ViewOf(path) ? 1 : 0;
}

int QORSystemFileFormat::ProvideTempoData(QORBaseUnknown* object, FORMATETC* /*request*/, STGMEDIUM* medium)
{
    if (!medium)
        return 0;
    if (m_file.empty())
        m_file = AllocateDefaultSpace();

    // The writer gets a copy of the path. If it changes "a" to "b", the old path is still known,
    // so "a" is deleted and "b" is held.
    QORUnicodeString path = m_file;
    const bool written = !m_file.empty() && ObjectToTempoFile(object, path) != 0;
    if (!written || path != m_file)
        QORSystemFileFormat::ReleaseFile();  // or what was written there before would stay behind
    m_file = written ? path.ToStdString() : "";

    medium->tymed = TYMED_FILE;
    medium->lpszFileName = QORUnicodeString(m_file).ToUtf16();
    return m_file.empty() ? 0 : 1;
}

QORSystemTextFormat::QORSystemTextFormat(QORFormat* format)
    : QORSystemFormat(format)
{
    SetSystemFormat({.cfFormat = CF_UNICODETEXT, .tymed = TYMED_HGLOBAL});
}

FORMATETC* QORSystemTextFormat::SystemFormat()
{
    // The constructor presets the record, which the base would return even for a format without a
    // name.
    return Format() && Format()->Name() ? QORSystemFormat::SystemFormat() : nullptr;
}

int QORSystemTextFormat::ProvideTempoData(QORBaseUnknown* object, FORMATETC* request, STGMEDIUM* medium)
{
    if (request && request->cfFormat == 0)
        request->cfFormat = CF_UNICODETEXT;
    const QORIText_var source = object;
    if (!source || !medium)
        return 0;

    const std::u16string text = source->Text().ToUtf16();
    medium->tymed = TYMED_HGLOBAL;
    // The null is copied too: "ab" takes 3 units, or 6 bytes, and an empty text still takes 2. The
    // medium then holds the block.
    medium->hGlobal = varnholt::CopyToGlobal(std::as_bytes(std::span(text.c_str(), text.size() + 1))).release();
    return medium->hGlobal ? 1 : 0;
}

int QORSystemTextFormat::ProvideTempoObject(FORMATETC* request, STGMEDIUM* medium, QORBaseUnknown*& object)
{
    object = nullptr;
    if (!request || request->cfFormat != CF_UNICODETEXT || !medium || medium->tymed != TYMED_HGLOBAL
        || !medium->hGlobal)
        return 0;

    // Another program's block may lack the terminating null.
    std::u16string text(GlobalSize(medium->hGlobal) / sizeof(char16_t), u'\0');
    // The division drops an odd last byte: a block of 7 bytes gives 3 units, so 6 bytes are
    // copied.
    std::copy_n(GlobalLock(medium->hGlobal).data(), text.size() * sizeof(char16_t),
                reinterpret_cast<std::uint8_t*>(text.data()));
    // Without a null, find gives npos and the minimum keeps the full length.
    text.resize(std::min(text.find(u'\0'), text.size()));  // the text ends at its first null
    object = QORIText_var(QORMakeRef<QORTextTempo>(QORUnicodeString::FromUtf16(text))).Detach();
    return 1;
}

int QORSystemTextFormat::ReleaseTempoObject(QORBaseUnknown*& object)
{
    const LifeCycleObject_var life = object;
    if (!life)
        return 0;
    life->remove(0);
    return 1;
}

void QORTextTempo::remove(int /*mode*/)
{
    QOR_FAIL("0");
}
