// A document type, a container, a link source and a link target of the application's own: a schematic whose netlist has
// a wire to a pin of a board. The netlist is made, renamed, connected and saved; in another session it is opened alone,
// and the wire is followed to the pin, which opens the board.

#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/DataContainer.h"
#include "varnholt/host/modeler/Failure.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/linkables/QORLinkableObjectAdapter.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/object/Registration.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
using namespace varnholt::host;

namespace {

/// Stops with the sentence of a failure when a step has failed.
void Check(HRESULT result, const char* step)
{
    if (SUCCEEDED(result))
        return;
    std::cerr << "Could not " << step << ": " << TakeFailure().Shown() << " (0x" << std::hex << result << ")\n";
    std::exit(EXIT_FAILURE);
}

class Netlist;

constexpr std::uint8_t kPinMark = 'P';

/// The mark and the pin's number, in four octets.
_SEQUENCE_octet PinIdentifier(std::uint32_t number)
{
    _SEQUENCE_octet identifier{kPinMark};
    for (int shift = 0; shift < 32; shift += 8)
        identifier.Append(static_cast<std::uint8_t>(number >> shift));
    return identifier;
}

std::optional<std::uint32_t> ParsePinIdentifier(_SHAREDSEQUENCE_octet identifier)
{
    if (identifier.size() != 5 || identifier.front() != kPinMark)
        return std::nullopt;
    std::uint32_t number = 0;
    for (int i = 4; i > 0; --i)
        number = number << 8 | identifier[i];
    return number;
}

/// A target of links. Its identifier never changes, and no other pin of its netlist ever gets it.
class Pin : public QORLinkableObjectImplementation {
    QOR_CLASS(Pin, QORLinkableObjectImplementation);

public:
    Pin(Netlist& netlist, std::uint32_t number);

    std::uint32_t GetNumber() const { return m_number; }

    HRESULT ComputeIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid) override
    {
        identifier = PinIdentifier(m_number);
        hasUuid = false;
        return S_OK;
    }
    QORBaseUnknown_var GetContainer() override;

private:
    QORRef<Netlist> m_netlist;  // which holds the pin until it is removed
    std::uint32_t m_number;
};

/// The pointing side of the netlist's one link. The netlist stores only the link's id.
class Wire final : public QORTyxLinkSource {
public:
    struct Unload {
        void operator()(Wire* wire) const
        {
            if (wire->m_link)
                static_cast<void>(wire->m_link->Unload());  // a garbaged link is removed; nobody waits for the answer
            wire->Release();
        }
    };
    using Owner = std::unique_ptr<Wire, Unload>;

    static Owner Make(Netlist& netlist, unsigned id = 0) { return Owner(new Wire(netlist, id)); }

    /// After the netlist is read back.
    HRESULT Attach() { return m_link ? S_FALSE : QORTyxLink::GetLink(m_id, *this); }
    void SetInUse(bool inUse)
    {
        if (m_link && inUse != (m_link->GetLifeCycleState() == QORTyxLink::LifeCycleState::Valid))
            static_cast<void>(inUse ? m_link->Restore() : m_link->Garbage());  // its state is the other one
    }
    QORTyxLink* GetLink() const { return m_link; }
    unsigned GetId() const { return m_id; }

    // The link holds a reference on its source.
    unsigned AddRef() override { return ++m_count; }
    unsigned Release() override
    {
        const unsigned count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

    HRESULT GetDisplayName(QORUnicodeString& name) const override
    {
        name = "wire";
        return S_OK;
    }
    bool IsSynchronizable() const override { return false; }
    unsigned GetType() const override { return kAttributeLink; }
    const QORTyxLinkMetaData& GetPrivateLinkMetaData() const override
    {
        return QORTyxLinkMetaData::GetDefaultLinkMetaData();
    }
    QORDocument* GetPointingDocument() const override;
    HRESULT GetPointingContainer(QORIContainer*& container) const override;
    QORBaseUnknown_var GetPointingObject() const override;
    QORUnicodeString GetAttributeName() const override { return "end"; }
    HRESULT GetKing(QORTyxBundleKingHandler*& king) const override
    {
        king = nullptr;  // in no bundle
        return S_FALSE;
    }
    bool GetSymbolRefFlag() const override { return true; }
    bool NeedsContextualLinkPreparation() const override { return false; }
    bool IsOwnerLocalCopy() const override { return false; }

    // The forms of these that take the link call the forms below, which are all that a wire needs.
    using QORTyxLinkSource::Break;
    using QORTyxLinkSource::OnBind;
    using QORTyxLinkSource::OnLinkUnavailable;
    using QORTyxLinkSource::OnReroute;
    using QORTyxLinkSource::OnUnload;
    using QORTyxLinkSource::OnUnset;
    using QORTyxLinkSource::PerformReroute;
    using QORTyxLinkSource::Synchronize;

    void OnLinkAttached(QORTyxLink& link) override
    {
        m_link = &link;
        m_id = link.GetId();
    }
    void OnLinkUnavailable() override { m_link = nullptr; }
    void OnReroute(QORTyxLink& newLink) override { OnLinkAttached(newLink); }
    void OnBind() override {}
    void OnUnload() override {}
    void OnUnset() override {}

    // A wire keeps nothing of its target, so it is always in step; and it only changes with the user's commands.
    HRESULT Synchronize() override { return m_link ? m_link->UpdateSynchroStamp() : E_FAIL; }
    HRESULT Break() override { return E_NOTIMPL; }
    HRESULT PerformReroute(const _SEQUENCE_octet&) override { return E_NOTIMPL; }

private:
    Wire(Netlist& netlist, unsigned id)
        : m_netlist(netlist)
        , m_id(id)
    {
    }
    ~Wire() = default;

    Netlist& m_netlist;
    QORTyxLink* m_link = nullptr;
    unsigned m_id;
    unsigned m_count = 1;
};

/// An applicative container with a title, pins and at most one wire.
class Netlist : public DataContainer {
    QOR_CLASS(Netlist, DataContainer);

public:
    /// Unlike the class, which the dictionary knows by its own name.
    static constexpr const char* kType = "SchematicNetlist";

    using DataContainer::DataContainer;

    const QORUnicodeString& GetTitle() const { return m_title; }
    HRESULT Rename(const QORUnicodeString& title)
    {
        // The function runs now, and again at each undo and redo.
        return Change("Rename", [self = QORRef(this), other = std::make_shared<QORUnicodeString>(title)] {
            std::swap(self->m_title, *other);
        });
    }

    /// Pins are numbered from 1, and never taken away.
    Pin* AddPin()
    {
        // Not undoable, for shortness: a real one would go through Change as well.
        m_pins.push_back(QORMakeRef<Pin>(*this, static_cast<std::uint32_t>(m_pins.size() + 1)));
        return m_pins.back().Get();
    }
    Pin* FindPin(std::uint32_t number) const
    {
        return number >= 1 && number <= m_pins.size() ? m_pins[number - 1].Get() : nullptr;
    }

    HRESULT Connect(QORBaseUnknown* target)
    {
        Wire::Owner wire = Wire::Make(*this);
        Check(QORTyxLink::CreateLink(QORILinkableObject_var(target).Get(), *wire), "make a link");
        const auto other = std::make_shared<Wire::Owner>(std::move(wire));
        const HRESULT result = Change("Connect", [self = QORRef(this), other] {
            std::swap(self->m_wire, *other);
            if (*other)
                (*other)->SetInUse(false);
            if (self->m_wire)
                self->m_wire->SetInUse(true);
        });
        if (FAILED(result))
            (*other)->SetInUse(false);
        return result;
    }

    /// The target of the wire, with a reference; its document is opened if need be.
    HRESULT Follow(QORILinkableObject*& target) const
    {
        target = nullptr;
        return m_wire && m_wire->GetLink() ? m_wire->GetLink()->Bind(target) : E_FAIL;
    }

    void Init(bool isNew) override
    {
        if (!isNew && m_wire)
            Check(m_wire->Attach(), "find the link of a wire");
    }

private:
    HRESULT Read(QORStreamDefinition& stream) override
    {
        unsigned id = 0;
        unsigned pins = 0;
        QOR_RETURN_IF_FAILED(stream.ReadString(m_title).ReadUInt(id).ReadUInt(pins).GetResult());
        if (id != 0)
            m_wire = Wire::Make(*this, id);
        while (m_pins.size() < pins)
            AddPin();
        return S_OK;
    }
    HRESULT Write(QORStreamDefinition& stream) override
    {
        stream.WriteString(m_title).WriteUInt(m_wire ? m_wire->GetId() : 0);
        return stream.WriteSize(m_pins.size()).GetResult();
    }

    void OnRemove() override { m_pins.clear(); }

    QORUnicodeString m_title;
    Wire::Owner m_wire;
    std::vector<QORRef<Pin>> m_pins;
};

/// What makes a netlist a naming context: a step of a link name that is a pin's identifier finds the pin.
class NetlistNaming : public QORINamingContextAdapter {
    QOR_CLASS(NetlistNaming, QORINamingContextAdapter);

public:
    QORBaseUnknown* FindObject_B(_SHAREDSEQUENCE_octet name, QORIBindParameters*, const char* interfaceName) override
    {
        Netlist& netlist = *QORSysDynamicCast<Netlist>(this);
        const std::optional<std::uint32_t> number = ParsePinIdentifier(name);
        Pin* pin = number && SUCCEEDED(netlist.Load()) ? netlist.FindPin(*number) : nullptr;
        return pin ? pin->QueryInterface(interfaceName) : nullptr;
    }
};

Pin::Pin(Netlist& netlist, std::uint32_t number)
    : m_netlist(&netlist)
    , m_number(number)
{
}

QORBaseUnknown_var Pin::GetContainer()
{
    return m_netlist;
}

QORDocument* Wire::GetPointingDocument() const
{
    return m_netlist.GetDocument();
}

HRESULT Wire::GetPointingContainer(QORIContainer*& container) const
{
    container = QORIContainer_var(&m_netlist).Detach();
    return S_OK;
}

QORBaseUnknown_var Wire::GetPointingObject() const
{
    return &m_netlist;
}

Netlist& NewNetlist(const char* name, QORDocument*& schematic)
{
    Check(QORDocumentServices::New("Schematic", schematic), "make a schematic");
    auto* netlist = static_cast<Netlist*>(DataContainer::Create(*schematic, Netlist::kType, name));
    Check(netlist ? S_OK : E_FAIL, "make a netlist");
    return *netlist;
}

void Design(const fs::path& folder)
{
    History history;
    Check(history.Begin("Draw the power supply"), "begin a command");
    QORDocument* board = nullptr;
    Netlist& pins = NewNetlist("Board", board);
    pins.AddPin();
    Pin* input = pins.AddPin();

    QORDocument* schematic = nullptr;
    Netlist* netlist = &NewNetlist("Power", schematic);
    Check(netlist->Rename("Power supply"), "name the netlist");
    Check(netlist->Connect(input), "connect the board");

    Check(history.Begin("Rename"), "begin a command");
    Check(netlist->Rename("Mains"), "rename the netlist");
    Check(history.Undo(), "undo");
    std::cout << "Undone: the netlist is \"" << netlist->GetTitle() << "\" again\n";

    Check(QORDocumentServices::SaveAs(*board, (folder / "board.Schematic").string()), "save the board");
    Check(QORDocumentServices::SaveAs(*schematic, (folder / "supply.Schematic").string()), "save the supply");
    std::cout << "Saved the board and the supply\n";
}

void Review(const fs::path& folder)
{
    QORDocument* schematic = nullptr;
    Check(QORDocumentServices::Open((folder / "supply.Schematic").string(), schematic), "open the schematic");
    const auto* netlist = static_cast<Netlist*>(DataContainer::Open(*schematic, "Power"));
    Check(netlist ? S_OK : E_FAIL, "open the netlist");
    std::cout << "Opened \"" << netlist->GetTitle() << "\" alone: " << ListDocuments()->Size()
              << " document in session\n";

    QORRef<QORILinkableObject> target;
    Check(netlist->Follow(target.Out()), "follow the wire");
    const QORHandle<Pin> pin(QORImplOf(target.Get()));
    Check(pin ? S_OK : E_NOINTERFACE, "read the pin");
    std::cout << "Followed the wire to pin " << pin->GetNumber() << " of the board: " << ListDocuments()->Size()
              << " documents in session\n";
}

void InSession(void (*work)(const fs::path&), const fs::path& folder)
{
    QORSession* session = nullptr;
    Check(Create_Session("example", session), "start a session");
    work(folder);
    Check(Delete_Session("example"), "end the session");
}

}  // namespace

int main()
{
    std::string scratch = fs::temp_directory_path() / "varnholt-XXXXXX";
    Check(mkdtemp(scratch.data()) ? S_OK : E_FAIL, "make a folder");

    // Once, before the first session: the host's types, then those of the application.
    StartModeler();
    QORObject::DefType("Schematic", "QORFeatureDocument");
    DataContainer::DefineType<Netlist>(Netlist::kType);
    QORFillDictionary::RegisterExtension<NetlistNaming, QORINamingContext>(Netlist::kType);

    InSession(Design, scratch);
    InSession(Review, scratch);
    fs::remove_all(scratch);
}
