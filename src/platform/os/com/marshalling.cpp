// Passing objects between threads. There are no proxies: the stream holds a ticket, for which the other thread gets
// the very same pointer, once.

#include <map>
#include <mutex>

#include "oxar/com/interface_list.h"
#include "oxar/com/ole.h"
#include "oxar/com/runtime.h"
#include "platform/os/byte_stream.h"
#include "platform/os/com/stream_bytes.h"
#include "platform/os/kernel/posix.h"

using namespace oxar;
using namespace oxar::os;

namespace {

constexpr CLSID kFreeThreadedMarshallerClass = ParseGuid("0000033A-0000-0000-C000-000000000046");
constexpr auto kObjectNotConnected = static_cast<HRESULT>(0x800401FD);

using Ticket = uint64_t;

// Holds a reference to each object until its ticket is collected, so the giver may release its own
// in the meantime.
class Cloakroom {
public:
    Ticket Leave(ComPtr<IUnknown> object) {
        const std::lock_guard lock(mutex_);
        // The first ticket is 1, so the 0 that a new TicketStream starts with stands for no
        // object.
        objects_[++last_ticket_] = std::move(object);
        return last_ticket_;
    }

    /// Null for a ticket that was used before.
    ComPtr<IUnknown> Collect(Ticket ticket) {
        const std::lock_guard lock(mutex_);
        // Taking the entry out under the lock lets just one of several threads with the same
        // ticket have the object. The pointer is moved out, so a last release happens after the
        // mutex is free; a destructor that calls Collect, as that of TicketStream does, would
        // otherwise block on it.
        auto entry = objects_.extract(ticket);
        return entry ? std::move(entry.mapped()) : nullptr;
    }

private:
    std::mutex mutex_;
    std::map<Ticket, ComPtr<IUnknown>> objects_;
    Ticket last_ticket_ = 0;
};

HRESULT WriteTicket(IStream* stream, REFIID iid, IUnknown* object, Ticket& ticket) {
    if (!stream || !object) return E_INVALIDARG;
    ComPtr<IUnknown> face;
    // Asking for the interface now makes an unsupported one fail here, in the giving thread,
    // before a ticket exists.
    OXAR_RETURN_IF_FAILED(object->QueryInterface(iid, face.PutVoid()));
    ticket = Lasting<Cloakroom>().Leave(face);
    const HRESULT written = WriteExactly(stream, &ticket, sizeof ticket);
    // Without this the object would be held for good under a ticket that nobody can read.
    if (FAILED(written)) Lasting<Cloakroom>().Collect(ticket);
    return written;
}

/// Lets go of its object when nobody came for it.
class TicketStream final : public CountedObject<ByteStream<IStream>> {
public:
    // Does nothing when the ticket was already collected or is still 0, as neither is in the map.
    ~TicketStream() override { Lasting<Cloakroom>().Collect(ticket); }

    Ticket ticket = 0;
};

class FreeThreadedMarshaller final : public CountedObject<IMarshal> {
public:
    HRESULT GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID* id) override {
        OXAR_CLEAR_OUT(id);
        *id = kFreeThreadedMarshallerClass;
        return S_OK;
    }

    HRESULT GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD* size) override {
        OXAR_CLEAR_OUT(size);
        *size = sizeof(Ticket);
        return S_OK;
    }

    HRESULT MarshalInterface(IStream* stream, REFIID iid, void* object, DWORD context, void*, DWORD) override {
        Ticket ticket = 0;
        // A ticket has a meaning only within this process, so other contexts are refused. `object`
        // must be an interface pointer, since the cast from void* is unchecked.
        return context == MSHCTX_INPROC ? WriteTicket(stream, iid, static_cast<IUnknown*>(object), ticket) : E_FAIL;
    }

    HRESULT UnmarshalInterface(IStream* stream, REFIID iid, void** object) override {
        return CoUnmarshalInterface(stream, iid, object);
    }

    // Redeems the ticket into a local pointer, which drops the reference at once. The ticket
    // cannot be used after that.
    HRESULT ReleaseMarshalData(IStream* stream) override {
        ComPtr<IUnknown> dropped;
        return CoUnmarshalInterface(stream, IUnknown::kIid, dropped.PutVoid());
    }

    HRESULT DisconnectObject(DWORD) override { return S_OK; }  // There are no connections to break.
};

}  // namespace

HRESULT CoMarshalInterThreadInterfaceInStream(REFIID iid, IUnknown* object, IStream** stream) {
    if (!stream) return E_INVALIDARG;
    *stream = nullptr;
    const auto carrier = Make<TicketStream>();
    OXAR_RETURN_IF_FAILED(WriteTicket(carrier, iid, object, carrier->ticket));
    // Writing left the position behind the ticket, and the reader starts where the stream stands.
    carrier->Seek(0, STREAM_SEEK_SET, nullptr);
    return carrier.CopyTo(stream);
}

HRESULT CoUnmarshalInterface(IStream* stream, REFIID iid, void** object) {
    if (!stream || !object) return E_INVALIDARG;
    *object = nullptr;
    Ticket ticket = 0;
    OXAR_RETURN_IF_FAILED(ReadExactly(stream, &ticket, sizeof ticket));
    // The ticket is spent from here on, even if the object then refuses `iid`. The local reference
    // ends on return, and the caller keeps the one from QueryInterface.
    const ComPtr<IUnknown> collected = Lasting<Cloakroom>().Collect(ticket);
    return collected ? collected->QueryInterface(iid, object) : kObjectNotConnected;
}

HRESULT CoCreateFreeThreadedMarshaler(IUnknown* outer, IUnknown** marshaller) {
    OXAR_CLEAR_OUT(marshaller);
    return outer ? CLASS_E_NOAGGREGATION : Make<FreeThreadedMarshaller>().CopyTo(marshaller);
}
