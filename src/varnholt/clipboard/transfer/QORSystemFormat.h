#pragma once

#include "varnholt/platform/desktop/DataTransfer.h"
#include "varnholt/platform/object/QORImplementationAdapter.h"

#include <optional>
#include <string>

class QORFormat;

/// How the objects of one QORFormat become data of the system clipboard, and back. As it stands it carries nothing.
/// Once it serves a format, that format owns it; a copy serves the same format and is its maker's.
class QORSystemFormat {
public:
    explicit QORSystemFormat(QORFormat* format = nullptr);
    virtual ~QORSystemFormat() = default;

    /// Does nothing when either has another partner. Null ends the link, and the format's ownership.
    void SetFormat(QORFormat* format);
    QORFormat* Format() const { return m_format; }

    /// How the system knows the format: unless it was set, as a file under the format's name. Null without a name.
    virtual FORMATETC* SystemFormat();
    void SetSystemFormat(const FORMATETC& record) { m_record = record; }

    // The four below answer 1 when they did their work and 0 when not; here they do nothing.

    /// Renders an object into the medium.
    virtual int ProvideTempoData(QORBaseUnknown* /*object*/, FORMATETC* /*request*/, STGMEDIUM* /*medium*/)
    {
        return 0;
    }
    virtual int ReleaseTempoData(STGMEDIUM* /*medium*/) { return 0; }
    /// Makes an object from rendered data, with a reference for the caller.
    virtual int ProvideTempoObject(FORMATETC* /*request*/, STGMEDIUM* /*medium*/, QORBaseUnknown*& /*object*/)
    {
        return 0;
    }
    virtual int ReleaseTempoObject(QORBaseUnknown*& /*object*/) { return 0; }

private:
    QORFormat* m_format = nullptr;
    std::optional<FORMATETC> m_record;
};

/// Carries objects in a temporary file, which a derived class writes and reads. The file is written again at each
/// request, and deleted with this object.
class QORSystemFileFormat : public QORSystemFormat {
public:
    using QORSystemFormat::QORSystemFormat;
    ~QORSystemFileFormat() override;

    /// Writes the file, 1 when it did; may change the path.
    virtual int ObjectToTempoFile(QORBaseUnknown* /*object*/, QORUnicodeString& /*path*/) { return 0; }
    /// Reads the file into a new object, 1 when it did.
    virtual int FileToTempoObject(const QORUnicodeString& /*path*/, QORBaseUnknown*& /*object*/) { return 0; }
    /// Deletes the held file: 1, or 0 when there is none.
    virtual int ReleaseFile();

    /// The default path of the file, in a folder that only this user can enter; empty when there is no such folder.
    std::string AllocateDefaultSpace() const;
    /// 0 when another file is held, else 1.
    int HoldFile(const char* path);
    /// Null when none is held.
    const char* HoldedFile() const { return m_file.empty() ? nullptr : m_file.c_str(); }

    int ProvideTempoData(QORBaseUnknown* object, FORMATETC* request, STGMEDIUM* medium) override;
    int ReleaseTempoData(STGMEDIUM*) override { return ReleaseFile(); }
    /// Makes no object, and answers 1: the engine takes the one that this process put on the clipboard.
    int ProvideTempoObject(FORMATETC*, STGMEDIUM*, QORBaseUnknown*&) override { return 1; }

private:
    std::string m_file;
};

/// Carries the objects that answer QORIText as Unicode text.
class QORSystemTextFormat : public QORSystemFormat {
public:
    explicit QORSystemTextFormat(QORFormat* format = nullptr);

    /// Null unless it serves a format with a name, as for any system format.
    FORMATETC* SystemFormat() override;
    int ProvideTempoData(QORBaseUnknown* object, FORMATETC* request, STGMEDIUM* medium) override;
    int ProvideTempoObject(FORMATETC* request, STGMEDIUM* medium, QORBaseUnknown*& object) override;
    /// Removes an object that answers LifeCycleObject.
    int ReleaseTempoObject(QORBaseUnknown*& object) override;
};

/// A text that was pasted. It answers QORIText, and lives as long as it is referred to: `remove` breaks the contract.
class QORTextTempo : public QORImplementationAdapter {
    QOR_CLASS(QORTextTempo, QORImplementationAdapter);

public:
    explicit QORTextTempo(QORUnicodeString text = {})
        : m_text(std::move(text))
    {
    }

    virtual QORUnicodeString Text() { return m_text; }
    void SetText(const QORUnicodeString& text) { m_text = text; }
    virtual void remove(int mode = 0);

private:
    QORUnicodeString m_text;
};
