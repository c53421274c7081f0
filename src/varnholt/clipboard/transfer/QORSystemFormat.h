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

    /// Renders an object into the medium.
    virtual bool ProvideTempoData(QORBaseUnknown* /*object*/, FORMATETC* /*request*/, STGMEDIUM* /*medium*/)
    {
        return false;
    }
    virtual bool ReleaseTempoData(STGMEDIUM* /*medium*/) { return false; }
    /// Makes an object from rendered data, with a reference for the caller.
    virtual bool ProvideTempoObject(FORMATETC* /*request*/, STGMEDIUM* /*medium*/, QORBaseUnknown*& /*object*/)
    {
        return false;
    }
    virtual bool ReleaseTempoObject(QORBaseUnknown*& /*object*/) { return false; }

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

    /// May change the path.
    virtual bool ObjectToTempoFile(QORBaseUnknown* /*object*/, QORUnicodeString& /*path*/) { return false; }
    virtual bool FileToTempoObject(const QORUnicodeString& /*path*/, QORBaseUnknown*& /*object*/) { return false; }
    /// Deletes the held file; false when there is none.
    virtual bool ReleaseFile();

    /// The default path of the file, in a folder that only this user can enter; empty when there is no such folder.
    std::string AllocateDefaultSpace() const;
    /// False when another file is held.
    bool HoldFile(const char* path);
    /// Null when none is held.
    const char* HoldedFile() const { return m_file.empty() ? nullptr : m_file.c_str(); }

    bool ProvideTempoData(QORBaseUnknown* object, FORMATETC* request, STGMEDIUM* medium) override;
    bool ReleaseTempoData(STGMEDIUM*) override { return ReleaseFile(); }
    /// Makes no object: the engine takes the one that this process put on the clipboard.
    bool ProvideTempoObject(FORMATETC*, STGMEDIUM*, QORBaseUnknown*&) override { return true; }

private:
    std::string m_file;
};

/// Carries the objects that answer QORIText as Unicode text.
class QORSystemTextFormat : public QORSystemFormat {
public:
    explicit QORSystemTextFormat(QORFormat* format = nullptr);

    FORMATETC* SystemFormat() override { return Format() ? QORSystemFormat::SystemFormat() : nullptr; }
    bool ProvideTempoData(QORBaseUnknown* object, FORMATETC* request, STGMEDIUM* medium) override;
    bool ProvideTempoObject(FORMATETC* request, STGMEDIUM* medium, QORBaseUnknown*& object) override;
    /// Removes an object that answers LifeCycleObject.
    bool ReleaseTempoObject(QORBaseUnknown*& object) override;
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
